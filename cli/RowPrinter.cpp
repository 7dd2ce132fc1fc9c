#include "cli/RowPrinter.h"

#include <charconv>
#include <set>

#include "base/Json.h"
#include "catalog/SqlName.h"
#include "cli/DateFormat.h"
#include "export/ExportModel.h"
#include "export/RowText.h"
#include "export/SqlLiteral.h"
#include "values/NumberKind.h"
#include "values/ValueText.h"

namespace pw::cli {
namespace {

const char* const kProvenanceNames[] = {"_file", "_page", "_slot", "_state"};

void appendBase64(std::string& out, std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    size_t i = 0;
    for (; bytes.size() - i >= 3; i += 3) {
        const uint32_t group =
            (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out.push_back(kAlphabet[(group >> shift) & 63]);
    }
    const size_t rest = bytes.size() - i;
    if (rest == 0) return;
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    if (rest == 2) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out.push_back(kAlphabet[group >> 18]);
    out.push_back(kAlphabet[(group >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(group >> 6) & 63] : '=');
    out.push_back('=');
}

void appendNumber(std::string& out, int64_t number) {
    char buffer[24];
    out.append(buffer, size_t(std::to_chars(buffer, buffer + sizeof buffer, number).ptr - buffer));
}

// The columns the export writes (the layout may also hold physical
// positions the column table does not know).
bool isSchemaColumn(const TableColumn& column) { return column.schema.systemTypeId != 0 || column.placement.stored; }

}  // namespace

RowPrinter::RowPrinter(RowPrinterOptions options, const TableSelection& selection) : options_(std::move(options)) {
    std::set<std::string> keys;
    const std::vector<TableColumn>& columns = selection.layout.columns;
    for (const TableColumn& column : columns) {
        names_.push_back(column.schema.name);
        expressionOnly_.push_back(column.schema.computed && !column.placement.stored);
        std::string key = column.schema.name;
        if (key.empty() || !keys.insert(key).second) {
            key = "_col" + std::to_string(column.schema.columnId);
            keys.insert(key);
        }
        std::string quoted;
        appendJsonString(quoted, key);
        jsonKeys_.push_back(quoted + ":");
    }
    const std::string table = bracketName(selection.schemaName.empty() ? "dbo" : selection.schemaName) + "." +
                              bracketName(selection.object.name);
    std::string list;
    bool identity = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!isSchemaColumn(columns[i]) || !isInsertableColumn(columns[i])) continue;
        list += (insertColumns_.empty() ? "" : ", ") + bracketName(columns[i].schema.name);
        insertColumns_.push_back(i);
        if (!columns[i].schema.identityText.empty()) identity = true;
    }
    insertHead_ = "INSERT INTO " + table + " (" + list + ") VALUES (";
    if (identity) identityTable_ = table;
}

std::string RowPrinter::begin() const {
    std::string out;
    switch (options_.format) {
        case RowFormat::Tsv:
        case RowFormat::Csv: {
            if (!options_.header) break;
            const bool csv = options_.format == RowFormat::Csv;
            bool first = true;
            auto add = [&](std::string_view name) {
                if (!first) out.push_back(csv ? options_.delimiter : '\t');
                first = false;
                if (csv) appendCsvField(out, name, options_.delimiter);
                else appendTsvField(out, name);
            };
            for (const std::string& name : names_) add(name);
            if (options_.provenance)
                for (const char* name : kProvenanceNames) add(name);
            out += lineEnd(csv ? RowTextFormat::Csv : RowTextFormat::Tsv);
            break;
        }
        case RowFormat::Json: out = "["; break;
        case RowFormat::JsonLines: break;
        case RowFormat::Insert:
            if (!identityTable_.empty()) out = "SET IDENTITY_INSERT " + identityTable_ + " ON;\n";
            break;
    }
    return out;
}

std::string RowPrinter::end() const {
    switch (options_.format) {
        case RowFormat::Json: return "]\n";
        case RowFormat::Insert:
            return identityTable_.empty() ? std::string() : "SET IDENTITY_INSERT " + identityTable_ + " OFF;\n";
        default: return {};
    }
}

bool RowPrinter::plainText(const Value& value) const {
    if (isNumberKind(value.kind)) return true;
    switch (value.kind) {
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::DateTime:
        case ValueKind::SmallDateTime:
        case ValueKind::DateTime2:
        case ValueKind::DateTimeOffset:
        case ValueKind::Guid: return true;
        case ValueKind::Binary: return options_.binary == BinaryText::Hex;  // "0x" and hex digits
        default: return false;
    }
}

void RowPrinter::appendText(std::string& out, const Value& value, bool& replaced) const {
    replaced = true;
    if (!options_.dateFormat.empty() && takesDateFormat(value.kind)) {
        appendFormattedDate(out, value, options_.dateFormat);
        return;
    }
    if (value.kind == ValueKind::Binary && options_.binary != BinaryText::Hex) {
        if (options_.binary == BinaryText::Base64) appendBase64(out, value.bytes);
        else out += value.bytes;
        return;
    }
    replaced = false;
    appendValueText(out, value);
}

void RowPrinter::appendProvenance(std::string& out, const RowOrigin& origin) const {
    const bool json = options_.format == RowFormat::Json || options_.format == RowFormat::JsonLines;
    const char separator = options_.format == RowFormat::Csv ? options_.delimiter : '\t';
    const int64_t numbers[] = {origin.page.fileNumber, origin.page.pageNumber, origin.slot};
    for (size_t i = 0; i < 3; ++i) {
        if (json) out += std::string(",\"") + kProvenanceNames[i] + "\":";
        else out.push_back(separator);
        appendNumber(out, numbers[i]);
    }
    const std::string_view state = rowStateName(origin.state);
    if (json) {
        out += ",\"_state\":";
        appendJsonString(out, state);
    } else {
        out.push_back(separator);
        if (options_.format == RowFormat::Csv) appendCsvField(out, state, options_.delimiter);
        else appendTsvField(out, state);
    }
}

void RowPrinter::appendRow(std::string& out, const RowView& row) {
    if (options_.format == RowFormat::Json && rows_ > 0) out += rowSeparator();
    appendLine(out, row, text_);
    ++rows_;
}

std::string_view RowPrinter::rowSeparator() const { return options_.format == RowFormat::Json ? ",\n" : ""; }

void RowPrinter::appendLine(std::string& out, const RowView& row, std::string& scratch) const {
    const RowFormat format = options_.format;
    if (format == RowFormat::Insert) {
        out += insertHead_;
        for (size_t k = 0; k < insertColumns_.size(); ++k) {
            if (k) out += ", ";
            const size_t i = insertColumns_[k];
            if (i < row.size()) appendSqlLiteral(out, row[i]);
            else out += "NULL";
        }
        out += ");\n";
        return;
    }
    const bool json = format == RowFormat::Json || format == RowFormat::JsonLines;
    if (json) out.push_back('{');
    const char separator = format == RowFormat::Csv ? options_.delimiter : '\t';
    // Values whose text cannot need escaping are written straight into the
    // line: tsv, and csv with its comma (a date's '-' or a number's '.'
    // could be a chosen delimiter); not with a date pattern of the user's.
    const bool directText = options_.dateFormat.empty() &&
                            (format == RowFormat::Tsv || (format == RowFormat::Csv && options_.delimiter == ','));
    bool replaced = false;
    for (size_t c = 0; c < row.size(); ++c) {
        const Value& value = row[c];
        if (json) {
            if (c) out.push_back(',');
            out += c < jsonKeys_.size() ? jsonKeys_[c] : "\"_col" + std::to_string(c + 1) + "\":";
            if (shownAsNull(value)) {
                out += "null";
                continue;
            }
            if (c < expressionOnly_.size() && expressionOnly_[c] && value.kind == ValueKind::Text) {
                // Not the column's value: the expression that computes it.
                out += "{\"computed\":";
                appendJsonString(out, value.bytes);
                out.push_back('}');
                continue;
            }
            scratch.clear();
            appendText(scratch, value, replaced);
            if (replaced) appendJsonString(out, scratch);
            else appendJsonValue(out, value);
            continue;
        }
        if (c) out.push_back(separator);
        if (shownAsNull(value)) {
            if (options_.nullText) out += *options_.nullText;
            else if (format == RowFormat::Tsv) out += "\\N";
            continue;
        }
        if (directText && plainText(value)) {
            // Numbers, dates and guids never hold a byte either format escapes.
            appendValueText(out, value);
            continue;
        }
        scratch.clear();
        appendText(scratch, value, replaced);
        if (format == RowFormat::Csv) appendCsvField(out, scratch, options_.delimiter);
        else appendTsvField(out, scratch);
    }
    if (options_.provenance) {
        if (row.size() == 0) {
            // No separator before the first provenance field.
            std::string fields;
            appendProvenance(fields, row.origin());
            out.append(fields, 1, std::string::npos);
        } else {
            appendProvenance(out, row.origin());
        }
    }
    if (json) out.push_back('}');
    if (format == RowFormat::JsonLines) out.push_back('\n');
    else if (format == RowFormat::Csv) out += lineEnd(RowTextFormat::Csv);
    else if (format == RowFormat::Tsv) out += lineEnd(RowTextFormat::Tsv);
}

}  // namespace pw::cli
