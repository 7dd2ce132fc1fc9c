#include "export/ServerLoadCheck.h"

#include "values/DecimalText.h"

namespace pw {

void ServerLoadCheck::reset(const std::vector<ServerColumn>& columns) {
    tallies_.clear();
    rows_ = 0;
    for (const ServerColumn& column : columns) addColumn(column);
}

void ServerLoadCheck::addColumn(const ServerColumn& column) {
    Tally tally;
    tally.column = column;
    tallies_.push_back(tally);
}

void ServerLoadCheck::add(size_t column, const ServerColumn& server, const Value& value, const ServerCell& cell) {
    if (cell.null || column >= tallies_.size()) return;
    Tally& tally = tallies_[column];
    ++tally.count;
    switch (server.measure) {
        case CheckMeasure::Count: break;
        case CheckMeasure::Length: tally.length += cell.data.size(); break;
        case CheckMeasure::Sum: {
            __int128 term = 0;
            if (server.part == ServerPart::OffsetMinutes) term = value.offsetMinutes;
            else if (value.kind == ValueKind::Integer || value.kind == ValueKind::Boolean ||
                     value.kind == ValueKind::Money)
                term = value.integer;
            else if (value.kind == ValueKind::Decimal && value.scale == server.sumScale && value.high >> 63 == 0) {
                term = __int128(value.magnitude());
                if (value.negative) term = -term;
            } else {
                tally.sumLost = true;
            }
            // Integer columns sum at scale 0, money at 4, decimal at its own.
            if (value.kind == ValueKind::Money && server.sumScale != 4) tally.sumLost = true;
            if (__builtin_add_overflow(tally.sum, term, &tally.sum)) tally.sumLost = true;
            break;
        }
    }
}

std::string ServerLoadCheck::checkQuery(ServerKind kind, const std::string& qualifiedTable,
                                        std::string (*quote)(const std::string&)) const {
    const bool pg = kind == ServerKind::Postgres;
    std::string query = pg ? "SELECT count(*)" : "SELECT COUNT(*)";
    for (const Tally& tally : tallies_) {
        const std::string name = quote(tally.column.name);
        query += (pg ? ", count(" : ", COUNT(") + name + ")";
        switch (tally.column.measure) {
            case CheckMeasure::Count: break;
            case CheckMeasure::Sum:
                query += pg ? (tally.column.type == "boolean" ? ", sum(" + name + "::int)" : ", sum(" + name + ")")
                            : ", SUM(" + name + ")";
                break;
            case CheckMeasure::Length:
                query += pg ? ", sum(octet_length(" + name + "))" : ", SUM(LENGTH(" + name + "))";
                break;
        }
    }
    return query + " FROM " + qualifiedTable;
}

std::vector<std::string> ServerLoadCheck::expected() const {
    std::vector<std::string> figures{std::to_string(rows_)};
    for (const Tally& tally : tallies_) {
        figures.push_back(std::to_string(tally.count));
        if (tally.column.measure == CheckMeasure::Count) continue;
        if (tally.count == 0) {
            figures.emplace_back();
        } else if (tally.column.measure == CheckMeasure::Length) {
            figures.push_back(std::to_string(tally.length));
        } else if (tally.sumLost) {
            figures.emplace_back("*");
        } else {
            std::string digits;
            const bool negative = tally.sum < 0;
            appendDecimalText(digits, negative,
                              negative ? (unsigned __int128)(-tally.sum) : (unsigned __int128)tally.sum,
                              uint8_t(tally.column.sumScale));
            figures.push_back(digits);
        }
    }
    return figures;
}

std::string ServerLoadCheck::compare(const std::vector<std::string>& got) const {
    const std::vector<std::string> want = expected();
    if (got.size() != want.size())
        return "the check returned " + std::to_string(got.size()) + " figures, not " + std::to_string(want.size());
    if (got[0] != want[0]) return "the server holds " + got[0] + " rows, " + want[0] + " were sent";
    size_t at = 1;
    for (const Tally& tally : tallies_) {
        if (got[at] != want[at])
            return "column " + tally.column.name + ": the server holds " + got[at] + " values, " + want[at] +
                   " were sent";
        ++at;
        if (tally.column.measure == CheckMeasure::Count) continue;
        if (want[at] != "*" && got[at] != want[at])
            return "column " + tally.column.name + ": the server's " +
                   (tally.column.measure == CheckMeasure::Sum ? "sum" : "total length") + " is " + got[at] +
                   ", the values sent give " + want[at];
        ++at;
    }
    return {};
}

}  // namespace pw
