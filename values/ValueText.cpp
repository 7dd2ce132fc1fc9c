#include "values/ValueText.h"

#include <charconv>
#include <cstring>

#include "values/DateTimeText.h"
#include "values/DecimalText.h"
#include "values/FloatText.h"
#include "values/GuidText.h"
#include "values/HexText.h"
#include "values/MoneyText.h"

namespace pw {

char* putValueText(char* p, const Value& value) {
    switch (value.kind) {
        case ValueKind::Null:
        case ValueKind::Invalid:
        case ValueKind::Text:
        case ValueKind::Xml:
        case ValueKind::Binary: return p;
        case ValueKind::Boolean:
            if (value.integer != 0) {
                std::memcpy(p, "True", 4);
                return p + 4;
            }
            std::memcpy(p, "False", 5);
            return p + 5;
        case ValueKind::Integer: return std::to_chars(p, p + 24, value.integer).ptr;
        case ValueKind::Real: return putFloatText(p, float(value.floating));
        case ValueKind::Float: return putDoubleText(p, value.floating);
        case ValueKind::Decimal: return putDecimalText(p, value.negative, value.magnitude(), value.scale);
        case ValueKind::Money: return putMoneyText(p, value.integer);
        case ValueKind::Date: return putDateText(p, value.days);
        case ValueKind::Time: return putTimeText(p, uint64_t(value.integer), value.scale);
        case ValueKind::DateTime: return putDateTimeText(p, value.days, value.integer);
        case ValueKind::SmallDateTime: return putSmallDateTimeText(p, value.days, value.integer);
        case ValueKind::DateTime2: return putDateTime2Text(p, value.days, uint64_t(value.integer), value.scale);
        case ValueKind::DateTimeOffset:
            return putDateTimeOffsetText(p, value.days, uint64_t(value.integer), value.scale, value.offsetMinutes);
        case ValueKind::Guid: return putGuidText(p, asBytes(value.bytes));
        case ValueKind::LargeValueReference: {
            const char* text = value.largeForm == LargeValueForm::LargeRoot ? kUnreadLargeValueText : kUnreadValueText;
            const size_t length = std::strlen(text);
            std::memcpy(p, text, length);
            return p + length;
        }
    }
    return p;
}

void appendValueText(std::string& out, const Value& value) {
    switch (value.kind) {
        case ValueKind::Binary:
            out += "0x";
            appendHexUpper(out, asBytes(value.bytes));
            return;
        case ValueKind::Text:
        case ValueKind::Xml: out += value.bytes; return;
        case ValueKind::Decimal:
            if (value.scale > 38) {
                appendDecimalText(out, value.negative, value.magnitude(), value.scale);
                return;
            }
            break;
        default: break;
    }
    char text[kMostBoundedTextBytes];
    out.append(text, size_t(putValueText(text, value) - text));
}

std::string valueText(const Value& value) {
    std::string out;
    appendValueText(out, value);
    return out;
}

}  // namespace pw
