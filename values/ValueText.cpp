#include "values/ValueText.h"

#include <charconv>

#include "values/DateTimeText.h"
#include "values/DecimalText.h"
#include "values/FloatText.h"
#include "values/GuidText.h"
#include "values/HexText.h"
#include "values/MoneyText.h"

namespace pw {

void appendIntegerText(std::string& out, int64_t value) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, size_t(result.ptr - buffer));
}

void appendValueText(std::string& out, const Value& value) {
    switch (value.kind) {
        case ValueKind::Null:
        case ValueKind::Invalid:
            return;
        case ValueKind::Boolean:
            out += value.integer != 0 ? "True" : "False";
            return;
        case ValueKind::Integer:
            appendIntegerText(out, value.integer);
            return;
        case ValueKind::Real:
            appendFloatText(out, float(value.floating));
            return;
        case ValueKind::Float:
            appendDoubleText(out, value.floating);
            return;
        case ValueKind::Decimal:
            appendDecimalText(out, value.negative, value.magnitude(), value.scale);
            return;
        case ValueKind::Money:
            appendMoneyText(out, value.integer);
            return;
        case ValueKind::Date:
            appendDateText(out, value.days);
            return;
        case ValueKind::Time:
            appendTimeText(out, uint64_t(value.integer), value.scale);
            return;
        case ValueKind::DateTime:
            appendDateTimeText(out, value.days, value.integer);
            return;
        case ValueKind::SmallDateTime:
            appendSmallDateTimeText(out, value.days, value.integer);
            return;
        case ValueKind::DateTime2:
            appendDateTime2Text(out, value.days, uint64_t(value.integer), value.scale);
            return;
        case ValueKind::DateTimeOffset:
            appendDateTimeOffsetText(out, value.days, uint64_t(value.integer), value.scale, value.offsetMinutes);
            return;
        case ValueKind::Guid:
            appendGuidText(out, asBytes(value.bytes));
            return;
        case ValueKind::Binary:
            out += "0x";
            appendHexUpper(out, asBytes(value.bytes));
            return;
        case ValueKind::Text:
        case ValueKind::Xml:
            out += value.bytes;
            return;
        case ValueKind::LargeValueReference:
            out += value.largeForm == LargeValueForm::LargeRoot ? kUnreadLargeValueText : kUnreadValueText;
            return;
    }
}

std::string valueText(const Value& value) {
    std::string out;
    appendValueText(out, value);
    return out;
}

}  // namespace pw
