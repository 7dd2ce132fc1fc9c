#include "presentation/RecordPage.h"

#include <cinttypes>
#include <cstdio>

#include "values/ValueText.h"

namespace pw {
namespace {

bool isNumericType(TypeCode type) {
    switch (type) {
        case TypeCode::BigInt:
        case TypeCode::Int:
        case TypeCode::SmallInt:
        case TypeCode::TinyInt:
        case TypeCode::Money:
        case TypeCode::SmallMoney:
        case TypeCode::Float:
        case TypeCode::Real:
        case TypeCode::Numeric:
        case TypeCode::Decimal: return true;
        default: return false;
    }
}

// U+2014 EM DASH and U+2013 EN DASH.
constexpr const char* kEmDash = "\xE2\x80\x94";
constexpr const char* kEnDash = "\xE2\x80\x93";

}  // namespace

bool isListedColumn(const TableColumn& column, bool legacyCatalog) { return legacyCatalog || column.placement.stored; }

std::vector<RecordColumn> recordColumnsOf(const TableLayout& layout) {
    std::vector<RecordColumn> columns;
    for (size_t c = 0; c < layout.columns.size(); ++c) {
        const TableColumn& column = layout.columns[c];
        if (!isListedColumn(column, layout.legacyCatalog)) continue;
        columns.push_back(
            RecordColumn{column.schema.name, column.schema.declaredType(), c, isNumericType(column.schema.typeCode)});
    }
    return columns;
}

bool isBlankValue(const Value& value) {
    switch (value.kind) {
        case ValueKind::Null: return false;
        case ValueKind::Invalid: return true;
        case ValueKind::Text:
        case ValueKind::Xml: return value.bytes.empty();
        default: {
            // Every other kind formats to a non-empty text today; the
            // formatter decides should that change.
            std::string text;
            appendValueText(text, value);
            return text.empty();
        }
    }
}

bool isUnlistedRow(const RowView& row, const std::vector<RecordColumn>& columns) {
    bool first = true;
    for (const RecordColumn& column : columns) {
        if (column.valueIndex >= row.size()) continue;
        const Value& value = row[column.valueIndex];
        const bool empty = isBlankValue(value) || (first && value.isNull());
        first = false;
        if (!empty) return false;
    }
    return true;
}

std::string listedText(const Value& value) { return value.isNull() ? std::string(kNullText) : valueText(value); }

std::vector<std::string> listedValues(const RowView& row, const std::vector<RecordColumn>& columns,
                                      bool withRecordState) {
    std::vector<std::string> values;
    values.reserve(columns.size() + 1);
    for (const RecordColumn& column : columns)
        values.push_back(column.valueIndex < row.size() ? listedText(row[column.valueIndex]) : std::string());
    if (withRecordState) values.emplace_back(rowStateName(row.origin().state));
    return values;
}

std::vector<std::vector<std::string>> listedRows(const RecordPage& page) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(page.rows.size());
    for (size_t r = 0; r < page.rows.size(); ++r)
        rows.push_back(listedValues(page.rows.row(r), page.columns, page.withRecordState));
    return rows;
}

bool isEmptyRow(const std::vector<std::string>& values) {
    size_t empty = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].empty() || (i == 0 && values[i] == kNullText)) ++empty;
    return empty == values.size();
}

std::string formatPageLabel(const RecordPage& page, const ListingTotals& totals) {
    char text[160];
    std::string label;
    if (totals.known)
        std::snprintf(text, sizeof text, "Page %d of %d", page.pageNumber, totals.pages < 1 ? 1 : totals.pages);
    else std::snprintf(text, sizeof text, "Page %d", page.pageNumber);
    label = text;
    label += " ";
    label += kEmDash;
    if (page.rows.empty()) {
        label += " no rows";
    } else {
        std::snprintf(text, sizeof text, " rows %" PRId64 "%s%" PRId64, page.firstRow, kEnDash, page.lastRow());
        label += text;
        if (totals.known) {
            std::snprintf(text, sizeof text, " of %" PRId64, totals.rows);
            label += text;
        }
    }
    if (!page.sortedBy.empty()) {
        label += ", sorted by " + page.sortedBy;
        if (page.sortedDescending) label += " descending";
    }
    if (page.stopped) label += " (stopped)";
    return label;
}

}  // namespace pw
