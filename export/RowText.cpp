#include "export/RowText.h"

#include <charconv>
#include <cstring>

#include "base/Json.h"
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

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

// Whether a byte of `word` equals `c` (exact: no false positives).
inline bool hasByte(uint64_t word, uint8_t c) {
    const uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighBits) != 0;
}

// The first position from `from` whose byte `special` accepts; bytes are
// skipped eight at a time while `maybe` says a word holds none.
template <typename Maybe, typename Special>
size_t findSpecial(std::string_view text, size_t from, Maybe maybe, Special special) {
    size_t i = from;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        if (maybe(word)) break;
    }
    for (; i < text.size(); ++i)
        if (special(text[i])) return i;
    return text.size();
}

bool isTsvSpecial(char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\\'; }
bool mayHoldTsvSpecial(uint64_t word) {
    return hasByte(word, '\t') || hasByte(word, '\n') || hasByte(word, '\r') || hasByte(word, '\\');
}
bool isCsvSpecial(char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }
bool mayHoldCsvSpecial(uint64_t word) {
    return hasByte(word, ',') || hasByte(word, '"') || hasByte(word, '\r') || hasByte(word, '\n');
}

}  // namespace

void appendTsvField(std::string& out, std::string_view text) {
    // Runs of characters that need no escape are appended whole.
    size_t start = 0;
    for (;;) {
        const size_t i = findSpecial(text, start, mayHoldTsvSpecial, isTsvSpecial);
        out.append(text.data() + start, i - start);
        if (i == text.size()) return;
        const char c = text[i];
        out.push_back('\\');
        out.push_back(c == '\t' ? 't' : c == '\n' ? 'n' : c == '\r' ? 'r' : '\\');
        start = i + 1;
    }
}

void appendCsvField(std::string& out, std::string_view text, char delimiter) {
    const char special[] = {delimiter, '"', '\r', '\n'};
    // The common delimiter is looked for eight bytes at a time.
    const bool plain = delimiter == ','
                           ? findSpecial(text, 0, mayHoldCsvSpecial, isCsvSpecial) == text.size()
                           : text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos;
    if (!text.empty() && plain) {
        out += text;
        return;
    }
    out.push_back('"');
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '"') continue;
        out.append(text.data() + start, i + 1 - start);
        out.push_back('"');
        start = i + 1;
    }
    out.append(text.data() + start, text.size() - start);
    out.push_back('"');
}

bool shownAsNull(const Value& value) { return value.isNull() || !isWritableValue(value); }

void appendJsonValue(std::string& out, const Value& value) {
    if (shownAsNull(value)) {
        out += "null";
        return;
    }
    switch (value.kind) {
        case ValueKind::Boolean: out += value.integer != 0 ? "true" : "false"; return;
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
        default: break;
    }
    if (value.kind == ValueKind::Text || value.kind == ValueKind::Xml) {
        appendJsonString(out, value.bytes);
        return;
    }
    // The formatter's other texts hold no quote, backslash or control
    // character: quoted as they are.
    out.push_back('"');
    appendValueText(out, value);
    out.push_back('"');
}

void appendHeaderLine(std::string& out, const std::vector<std::string>& names, RowTextFormat format, bool provenance) {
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
    const char separator = separatorOf(format);
    // Values of a bounded text are gathered here and appended together.
    char line[2048];
    char* p = line;
    auto flush = [&] {
        out.append(line, size_t(p - line));
        p = line;
    };
    for (size_t c = 0; c < row.size(); ++c) {
        if (size_t(line + sizeof line - p) < kMostBoundedTextBytes + 4) flush();
        if (c > 0) *p++ = separator;
        const Value& value = row[c];
        if (format == RowTextFormat::Json) {
            flush();
            appendJsonValue(out, value);
            continue;
        }
        if (shownAsNull(value)) {
            if (format == RowTextFormat::Tsv) {
                *p++ = '\\';
                *p++ = 'N';
            }
            continue;
        }
        if (hasBoundedText(value)) {
            // These texts hold no separator, quote, backslash or line
            // break, so they need no escape; an empty one is quoted in csv
            // (only NULL is an empty unquoted field).
            char* start = p;
            p = putValueText(p, value);
            if (format == RowTextFormat::Csv && p == start) {
                *p++ = '"';
                *p++ = '"';
            }
            continue;
        }
        flush();
        if (value.kind == ValueKind::Text || value.kind == ValueKind::Xml) {
            appendField(out, value.bytes, format);
        } else {
            // Binary ("0x…") and the longest decimals: no escape either.
            appendValueText(out, value);
        }
    }
    flush();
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
