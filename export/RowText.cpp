#include "export/RowText.h"

#include <charconv>

#include "app/Json.h"
#include "export/ExportModel.h"
#include "values/ValueText.h"

namespace pw {
namespace {

// Integers of larger magnitude cannot be held exactly by a JSON reader
// that keeps numbers as doubles.
constexpr int64_t kLargestExactJsonInteger = int64_t(1) << 53;

const char* const kProvenanceNames[] = {"_file", "_page", "_slot", "_state"};

char separatorOf(RowTextFormat format) { return format == RowTextFormat::Tsv ? '\t' : ','; }

void appendField(std::string& out, std::string_view text, RowTextFormat format) {
    switch (format) {
        case RowTextFormat::Tsv: appendTsvField(out, text); break;
        case RowTextFormat::Csv: appendCsvField(out, text); break;
        case RowTextFormat::Json: appendJsonString(out, text); break;
    }
}

void appendNumber(std::string& out, int64_t number) {
    char buffer[24];
    out.append(buffer, size_t(std::to_chars(buffer, buffer + sizeof buffer, number).ptr - buffer));
}

void appendProvenance(std::string& out, const RowOrigin& origin, RowTextFormat format) {
    const char separator = separatorOf(format);
    out.push_back(separator);
    appendNumber(out, origin.page.fileNumber);
    out.push_back(separator);
    appendNumber(out, origin.page.pageNumber);
    out.push_back(separator);
    appendNumber(out, origin.slot);
    out.push_back(separator);
    appendField(out, rowStateName(origin.state), format);
}

}  // namespace

std::string_view lineEnd(RowTextFormat format) { return format == RowTextFormat::Csv ? "\r\n" : "\n"; }

void appendTsvField(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\\': out += "\\\\"; break;
            default: out.push_back(c); break;
        }
    }
}

void appendCsvField(std::string& out, std::string_view text, char delimiter) {
    const char special[] = {delimiter, '"', '\r', '\n'};
    if (!text.empty() && text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
        out += text;
        return;
    }
    out.push_back('"');
    for (char c : text) {
        out.push_back(c);
        if (c == '"') out.push_back('"');
    }
    out.push_back('"');
}

bool shownAsNull(const Value& value) { return value.isNull() || !isWritableValue(value); }

void appendJsonValue(std::string& out, const Value& value) {
    if (shownAsNull(value)) {
        out += "null";
        return;
    }
    switch (value.kind) {
        case ValueKind::Boolean:
            out += value.integer != 0 ? "true" : "false";
            return;
        case ValueKind::Integer:
            if (value.integer >= -kLargestExactJsonInteger && value.integer <= kLargestExactJsonInteger) {
                appendNumber(out, value.integer);
                return;
            }
            break;
        case ValueKind::Real:
        case ValueKind::Float:
            appendValueText(out, value);  // shortest digits; finite (shownAsNull took the others)
            return;
        default:
            break;
    }
    appendJsonString(out, valueText(value));
}

void appendHeaderLine(std::string& out, const std::vector<std::string>& names, RowTextFormat format,
                      bool provenance) {
    if (format == RowTextFormat::Json) out.push_back('[');
    bool first = true;
    auto add = [&](std::string_view name) {
        if (!first) out.push_back(separatorOf(format));
        first = false;
        appendField(out, name, format);
    };
    for (const std::string& name : names) add(name);
    if (provenance)
        for (const char* name : kProvenanceNames) add(name);
    if (format == RowTextFormat::Json) out.push_back(']');
    out += lineEnd(format);
}

void appendRowLine(std::string& out, const RowView& row, RowTextFormat format, bool provenance) {
    if (format == RowTextFormat::Json) out.push_back('[');
    std::string text;
    for (size_t c = 0; c < row.size(); ++c) {
        if (c > 0) out.push_back(separatorOf(format));
        const Value& value = row[c];
        if (format == RowTextFormat::Json) {
            appendJsonValue(out, value);
            continue;
        }
        if (shownAsNull(value)) {
            if (format == RowTextFormat::Tsv) out += "\\N";
            continue;
        }
        text.clear();
        appendValueText(text, value);
        appendField(out, text, format);
    }
    if (provenance) {
        if (row.size() == 0) {
            // No separator before the first provenance field.
            std::string fields;
            appendProvenance(fields, row.origin(), format);
            out.append(fields, 1, std::string::npos);
        } else {
            appendProvenance(out, row.origin(), format);
        }
    }
    if (format == RowTextFormat::Json) out.push_back(']');
    out += lineEnd(format);
}

}  // namespace pw
