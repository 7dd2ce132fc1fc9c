#include "export/SqlLiteral.h"

#include <algorithm>
#include <cstring>

#include "catalog/SqlType.h"
#include "export/ExportModel.h"
#include "values/DecimalText.h"
#include "values/ValueText.h"

namespace pw {
namespace {

void appendQuoted(std::string& out, std::string_view text) {
    out.push_back('\'');
    // Runs without a quote are appended whole; a quote is doubled.
    size_t start = 0;
    for (size_t quote = text.find('\''); quote != std::string_view::npos; quote = text.find('\'', start)) {
        out.append(text.data() + start, quote + 1 - start);
        out.push_back('\'');
        start = quote + 1;
    }
    out.append(text.data() + start, text.size() - start);
    out.push_back('\'');
}

// Text that may hold U+0000: N'a' + NCHAR(0) + N'b'. The first part is
// cast to nvarchar(max) so that joining never cuts a long text short.
void appendTextLiteral(std::string& out, std::string_view text) {
    size_t nul = text.find('\0');
    if (nul == std::string_view::npos) {
        out.push_back('N');
        appendQuoted(out, text);
        return;
    }
    out += "CAST(N";
    appendQuoted(out, text.substr(0, nul));
    out += " AS nvarchar(max))";
    size_t start = nul;
    while (start < text.size()) {
        // `start` is at a U+0000.
        out += " + NCHAR(0)";
        size_t next = text.find('\0', start + 1);
        std::string_view part =
            text.substr(start + 1, next == std::string_view::npos ? std::string_view::npos : next - start - 1);
        if (!part.empty()) {
            out += " + N";
            appendQuoted(out, part);
        }
        if (next == std::string_view::npos) break;
        start = next;
    }
}

// The formatter writes date-times as "yyyy-mm-dd hh:mm:ss[.f…]" (the year
// always four digits) and a datetimeoffset's offset as " +hh:mm" at the
// end. The literal takes the ISO 8601 forms: 'T' between date and time and
// no space before the offset, which the server reads the same under every
// DATEFORMAT and language.
void appendDateTimeLiteral(std::string& out, const Value& value) {
    char text[kMostBoundedTextBytes + 2];
    text[0] = '\'';
    char* end = putValueText(text + 1, value);
    constexpr size_t kDateLength = 10;
    char* date = text + 1;
    if (size_t(end - date) > kDateLength && date[kDateLength] == ' ') date[kDateLength] = 'T';
    if (value.kind == ValueKind::DateTimeOffset) {
        constexpr size_t kOffsetLength = 7;  // " +hh:mm"
        if (size_t(end - date) > kOffsetLength && end[-long(kOffsetLength)] == ' ') {
            std::memmove(end - kOffsetLength, end - kOffsetLength + 1, kOffsetLength - 1);
            --end;
        }
    }
    *end++ = '\'';
    out.append(text, size_t(end - text));
}

// A quoted formatter text that holds no quote (dates, times, GUIDs).
void appendQuotedValueText(std::string& out, const Value& value) {
    char text[kMostBoundedTextBytes + 2];
    text[0] = '\'';
    char* end = putValueText(text + 1, value);
    *end++ = '\'';
    out.append(text, size_t(end - text));
}

// Whether the bare literal of `value` already has the variant's base type.
bool literalKeepsVariantType(const Value& value, TypeCode base) {
    switch (value.kind) {
        case ValueKind::Integer: return base == TypeCode::Int;
        case ValueKind::Text:
        case ValueKind::Xml:
        case ValueKind::Binary: return true;
        default: return false;
    }
}

void appendBareLiteral(std::string& out, const Value& value) {
    switch (value.kind) {
        case ValueKind::Boolean: out += value.integer != 0 ? "1" : "0"; return;
        case ValueKind::Float: {
            const size_t start = out.size();
            appendValueText(out, value);
            if (out.find_first_of("eE", start) == std::string::npos) out += "E0";
            return;
        }
        case ValueKind::Integer:
        case ValueKind::Real:
        case ValueKind::Decimal:
        case ValueKind::Money:
        case ValueKind::Binary: appendValueText(out, value); return;
        case ValueKind::Date:
        case ValueKind::Time:
        case ValueKind::Guid: appendQuotedValueText(out, value); return;
        case ValueKind::DateTime:
        case ValueKind::SmallDateTime:
        case ValueKind::DateTime2:
        case ValueKind::DateTimeOffset: appendDateTimeLiteral(out, value); return;
        case ValueKind::Text:
        case ValueKind::Xml: appendTextLiteral(out, value.bytes); return;
        case ValueKind::Null:
        case ValueKind::LargeValueReference:
        case ValueKind::Invalid: out += "NULL"; return;
    }
}

}  // namespace

std::string unicodeStringLiteral(std::string_view text) {
    std::string out = "N";
    appendQuoted(out, text);
    return out;
}

bool appendSqlLiteral(std::string& out, const Value& value) {
    if (value.isNull()) {
        out += "NULL";
        return true;
    }
    if (!isWritableValue(value)) {
        out += "NULL";
        return false;
    }
    const TypeCode base = value.variantType != 0 ? typeCodeFor(value.variantType) : TypeCode::Unknown;
    if (value.variantType == 0 || base == TypeCode::Unknown || literalKeepsVariantType(value, base)) {
        appendBareLiteral(out, value);
        return true;
    }
    out += "CAST(";
    appendBareLiteral(out, value);
    // A precision that holds the digits (the variant's own may be damaged).
    int precision = std::max({int(value.precision), int(value.scale) + 1, 1});
    if (value.kind == ValueKind::Decimal) precision = std::max(precision, decimalDigitCount(value.magnitude()));
    precision = std::min(precision, 38);
    out += " AS " + declaredTypeText(base, {}, 0, uint8_t(precision), value.scale) + ")";
    return true;
}

}  // namespace pw
