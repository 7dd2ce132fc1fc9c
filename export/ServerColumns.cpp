#include "export/ServerColumns.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "base/Json.h"
#include "export/ExportNames.h"
#include "export/RowText.h"
#include "values/DateTimeText.h"
#include "values/DecimalText.h"
#include "values/FloatText.h"
#include "values/GuidText.h"
#include "values/MoneyText.h"

namespace pw {
namespace {

std::string scaled(const char* name, int scale) { return std::string(name) + "(" + std::to_string(scale) + ")"; }

// The seventh digit of a temporal value is kept beside it: both servers
// hold microseconds.
bool hasSeventhDigit(const ColumnSchema& column) {
    switch (column.typeCode) {
        case TypeCode::Time:
        case TypeCode::DateTime2:
        case TypeCode::DateTimeOffset: return column.scale >= 7;
        default: return false;
    }
}

int serverScale(const ColumnSchema& column) { return std::min<int>(column.scale, 6); }

// The declared length in characters when it is small enough for a
// bounded server type (MariaDB: up to 255; PostgreSQL: any).
int32_t boundedLength(const ColumnSchema& column, int32_t most) {
    const int32_t length = column.declaredLength();
    return length > 0 && length <= most ? length : 0;
}

void typeOf(const ColumnSchema& column, ServerKind kind, ServerColumn& out) {
    const bool pg = kind == ServerKind::Postgres;
    const std::string p = std::to_string(column.precision), s = std::to_string(column.scale);
    switch (column.typeCode) {
        case TypeCode::Bit:
            out.type = pg ? "boolean" : "BOOLEAN";
            out.measure = CheckMeasure::Sum;
            return;
        case TypeCode::TinyInt:
            out.type = pg ? "smallint" : "TINYINT UNSIGNED";
            out.measure = CheckMeasure::Sum;
            return;
        case TypeCode::SmallInt:
            out.type = pg ? "smallint" : "SMALLINT";
            out.measure = CheckMeasure::Sum;
            return;
        case TypeCode::Int:
            out.type = pg ? "integer" : "INT";
            out.measure = CheckMeasure::Sum;
            return;
        case TypeCode::BigInt:
            out.type = pg ? "bigint" : "BIGINT";
            out.measure = CheckMeasure::Sum;
            return;
        case TypeCode::Real: out.type = pg ? "real" : "FLOAT"; return;
        case TypeCode::Float: out.type = pg ? "double precision" : "DOUBLE"; return;
        case TypeCode::Decimal:
        case TypeCode::Numeric:
            out.type = (pg ? "numeric(" : "DECIMAL(") + p + "," + s + ")";
            out.measure = CheckMeasure::Sum;
            out.sumScale = column.scale;
            return;
        case TypeCode::Money:
            out.type = pg ? "numeric(19,4)" : "DECIMAL(19,4)";
            out.measure = CheckMeasure::Sum;
            out.sumScale = 4;
            return;
        case TypeCode::SmallMoney:
            out.type = pg ? "numeric(10,4)" : "DECIMAL(10,4)";
            out.measure = CheckMeasure::Sum;
            out.sumScale = 4;
            return;
        case TypeCode::Date: out.type = pg ? "date" : "DATE"; return;
        case TypeCode::Time: out.type = scaled(pg ? "time" : "TIME", serverScale(column)); return;
        case TypeCode::DateTime: out.type = pg ? "timestamp(3)" : "DATETIME(3)"; return;
        case TypeCode::SmallDateTime: out.type = pg ? "timestamp(0)" : "DATETIME"; return;
        case TypeCode::DateTime2: out.type = scaled(pg ? "timestamp" : "DATETIME", serverScale(column)); return;
        case TypeCode::DateTimeOffset: out.type = scaled(pg ? "timestamptz" : "DATETIME", serverScale(column)); return;
        case TypeCode::UniqueIdentifier:
            // MariaDB's UUID type refuses values whose variant bits are not
            // RFC 4122's, which SQL Server holds: the text there.
            out.type = pg ? "uuid" : "CHAR(36) CHARACTER SET ascii";
            return;
        case TypeCode::Char:
        case TypeCode::VarChar:
        case TypeCode::NChar:
        case TypeCode::NVarChar:
        case TypeCode::Text:
        case TypeCode::NText: {
            const int32_t length = boundedLength(column, pg ? 10485760 : 255);
            out.type =
                length ? (pg ? "varchar(" : "VARCHAR(") + std::to_string(length) + ")" : (pg ? "text" : "LONGTEXT");
            out.measure = CheckMeasure::Length;
            return;
        }
        case TypeCode::Xml:
            // PostgreSQL: loaded as text, converted to xml after the check
            // (a value that is not well-formed moves to "<name>_text").
            out.type = pg ? "text" : "LONGTEXT";
            out.xml = pg;
            out.measure = CheckMeasure::Length;
            return;
        case TypeCode::SqlVariant: out.type = pg ? "jsonb" : "JSON"; return;
        case TypeCode::Timestamp:
            out.type = pg ? "bytea" : "BINARY(8)";
            out.bytes = true;
            out.measure = CheckMeasure::Length;
            return;
        default: {
            // binary, varbinary, image, hierarchyid, geometry, geography,
            // other CLR types and columns of unknown type: their bytes.
            const int32_t length = boundedLength(column, 255);
            out.type = pg ? "bytea" : length ? "VARBINARY(" + std::to_string(length) + ")" : "LONGBLOB";
            out.bytes = true;
            out.measure = CheckMeasure::Length;
            return;
        }
    }
}

}  // namespace

bool isLeftOut(const TableColumn& column) { return column.schema.computed && !column.placement.stored; }

std::string leftOutColumnsNote(const TableSchema& table) {
    std::string names;
    for (const TableColumn& column : table.columns)
        if (isLeftOut(column)) names += (names.empty() ? "" : ", ") + column.schema.name;
    return names.empty() ? names : "computed columns without a stored value left out: " + names;
}

std::vector<ServerColumn> serverColumnsOf(const TableSchema& table, ServerKind kind) {
    const bool pg = kind == ServerKind::Postgres;
    std::vector<ServerColumn> columns;
    NameRegistry names;
    for (const TableColumn& column : table.columns) names.reserve(column.schema.name);
    for (size_t i = 0; i < table.columns.size(); ++i) {
        if (isLeftOut(table.columns[i])) continue;
        ServerColumn value;
        value.name = table.columns[i].schema.name;
        value.source = i;
        typeOf(table.columns[i].schema, kind, value);
        columns.push_back(value);
    }
    for (size_t i = 0; i < table.columns.size(); ++i) {
        const ColumnSchema& column = table.columns[i].schema;
        if (isLeftOut(table.columns[i])) continue;
        if (hasSeventhDigit(column)) {
            ServerColumn exact;
            exact.name = names.claim(column.name + "_exact");
            exact.type = pg ? "text" : "VARCHAR(40)";
            exact.source = i;
            exact.part = ServerPart::ExactText;
            exact.measure = CheckMeasure::Length;
            columns.push_back(exact);
        }
        if (column.typeCode == TypeCode::DateTimeOffset) {
            ServerColumn offset;
            offset.name = names.claim(column.name + "_offset");
            offset.type = pg ? "smallint" : "SMALLINT";
            offset.source = i;
            offset.part = ServerPart::OffsetMinutes;
            offset.measure = CheckMeasure::Sum;
            columns.push_back(offset);
        }
    }
    return columns;
}

ServerColumn nulBytesColumnOf(const ServerColumn& text, const std::vector<ServerColumn>& taken) {
    NameRegistry names;
    for (const ServerColumn& column : taken) names.reserve(column.name);
    ServerColumn bytes;
    bytes.name = names.claim(text.name + "_bytes");
    bytes.type = "bytea";
    bytes.source = text.source;
    bytes.part = ServerPart::NulBytes;
    bytes.measure = CheckMeasure::Length;
    bytes.bytes = true;
    return bytes;
}

bool holdsNul(const Value& value) {
    // An empty value may have no bytes at all (a null data pointer, which
    // memchr must not be given).
    return (value.kind == ValueKind::Text || value.kind == ValueKind::Xml) && !value.bytes.empty() &&
           std::memchr(value.bytes.data(), 0, value.bytes.size()) != nullptr;
}

namespace {

std::string_view between(const char* start, const char* end) { return {start, size_t(end - start)}; }

// Units of 10^-7 s at scale 7 become microseconds (the seventh digit goes
// to the exact column); other scales stay.
uint64_t serverUnits(const Value& value) {
    return value.scale >= 7 ? uint64_t(value.integer) / 10 : uint64_t(value.integer);
}
int unitScale(const Value& value) { return std::min<int>(value.scale, 6); }

std::string_view temporalText(const Value& value, ServerKind kind, char* p) {
    char* start = p;
    switch (value.kind) {
        case ValueKind::Date: return between(start, putDateText(p, value.days));
        case ValueKind::Time: return between(start, putTimeText(p, serverUnits(value), unitScale(value)));
        case ValueKind::DateTime: return between(start, putDateTimeText(p, value.days, value.integer));
        case ValueKind::SmallDateTime: return between(start, putSmallDateTimeText(p, value.days, value.integer));
        case ValueKind::DateTime2:
            return between(start, putDateTime2Text(p, value.days, serverUnits(value), unitScale(value)));
        case ValueKind::DateTimeOffset: {
            // The UTC instant; the offset has a column of its own.
            p = putDateTime2Text(p, value.days, serverUnits(value), unitScale(value));
            if (kind == ServerKind::Postgres) {
                std::memcpy(p, "+00", 3);
                p += 3;
            }
            return between(start, p);
        }
        default: return {};
    }
}

std::string_view exactText(const Value& value, char* p) {
    if (value.scale < 7 || value.integer % 10 == 0) return {};
    char* start = p;
    switch (value.kind) {
        case ValueKind::Time: return between(start, putTimeText(p, uint64_t(value.integer), value.scale));
        case ValueKind::DateTime2:
            return between(start, putDateTime2Text(p, value.days, uint64_t(value.integer), value.scale));
        case ValueKind::DateTimeOffset:
            return between(
                start, putDateTimeOffsetText(p, value.days, uint64_t(value.integer), value.scale, value.offsetMinutes));
        default: return {};
    }
}

}  // namespace

ServerCell serverCellOf(const Value& value, const ServerColumn& column, ServerKind kind, char* scratch,
                        std::string& textScratch) {
    ServerCell cell;
    if (value.isNull()) return cell;
    if (!isWritableValue(value)) {
        // Counted once, through the column that carries the value.
        cell.unwritable = column.part == ServerPart::Value;
        return cell;
    }
    const bool pg = kind == ServerKind::Postgres;
    auto text = [&](std::string_view data) {
        cell.null = false;
        cell.data = data;
        return cell;
    };
    switch (column.part) {
        case ServerPart::ExactText: {
            const std::string_view exact = exactText(value, scratch);
            return exact.empty() ? cell : text(exact);
        }
        case ServerPart::OffsetMinutes:
            if (value.kind != ValueKind::DateTimeOffset) return cell;
            return text(between(scratch, std::to_chars(scratch, scratch + 24, value.offsetMinutes).ptr));
        case ServerPart::NulBytes: return holdsNul(value) ? text(value.bytes) : cell;
        case ServerPart::Value: break;
    }
    if (value.variantType != 0) {
        // sql_variant: {"type": base type, "value": the value as JSON}.
        if (pg && holdsNul(value)) {
            cell.unwritable = true;  // jsonb refuses \u0000
            return cell;
        }
        textScratch = "{\"type\": ";
        textScratch += jsonQuote(systemTypeName(value.variantType));
        textScratch += ", \"value\": ";
        appendJsonValue(textScratch, value);
        textScratch += "}";
        return text(textScratch);
    }
    if (column.bytes) {
        if (value.kind != ValueKind::Binary && value.kind != ValueKind::Text) {
            cell.unwritable = true;
            return cell;
        }
        return text(value.bytes);
    }
    switch (value.kind) {
        case ValueKind::Boolean: return text(value.integer ? (pg ? "t" : "1") : (pg ? "f" : "0"));
        case ValueKind::Integer: return text(between(scratch, std::to_chars(scratch, scratch + 24, value.integer).ptr));
        case ValueKind::Real: return text(between(scratch, putFloatText(scratch, float(value.floating))));
        case ValueKind::Float: return text(between(scratch, putDoubleText(scratch, value.floating)));
        case ValueKind::Decimal:
            if (value.scale > 38) {
                cell.unwritable = true;
                return cell;
            }
            return text(between(scratch, putDecimalText(scratch, value.negative, value.magnitude(), value.scale)));
        case ValueKind::Money: return text(between(scratch, putMoneyText(scratch, value.integer)));
        case ValueKind::Guid: {
            char* end = putGuidText(scratch, asBytes(value.bytes));
            for (char* c = scratch; c != end; ++c)
                if (*c >= 'A' && *c <= 'F') *c = char(*c - 'A' + 'a');
            return text(between(scratch, end));
        }
        case ValueKind::Text:
        case ValueKind::Xml:
            if (pg && holdsNul(value)) {
                // PostgreSQL text cannot hold U+0000: the value without it
                // here, its exact bytes in the companion column.
                textScratch.clear();
                for (char c : value.bytes)
                    if (c != '\0') textScratch.push_back(c);
                cell.nulRemoved = true;
                return text(textScratch);
            }
            return text(value.bytes);
        case ValueKind::Binary: {
            // Bytes in a text column (a column of unknown type): as text
            // they could be invalid; sent as NULL and counted.
            cell.unwritable = true;
            return cell;
        }
        default: {
            const std::string_view temporal = temporalText(value, kind, scratch);
            if (temporal.empty()) {
                cell.unwritable = true;
                return cell;
            }
            return text(temporal);
        }
    }
}

}  // namespace pw
