#include "export/ExportModel.h"

#include <cmath>

#include "values/DateTimeText.h"
#include "values/DecimalText.h"

namespace pw {
namespace {

constexpr int kMaximumDecimalDigits = 38;
constexpr int kMaximumTimeScale = 7;
constexpr int64_t kTicksPerDay = 300 * kSecondsPerDay;  // datetime: 1/300 s
constexpr int64_t kMinutesPerDay = int64_t{24} * 60;    // smalldatetime
constexpr int64_t kLastSmallDateTimeDay = 65535;        // 2079-06-06, days since 1900-01-01
constexpr int kLargestOffsetMinutes = 14 * 60;          // datetimeoffset: -14:00 .. +14:00
// datetime starts at 1753-01-01: days since 0001-01-01 of that date.
constexpr int64_t kFirstDateTimeDay = 639905;

bool timeOfDayValid(int64_t units, int scale) {
    return scale >= 0 && scale <= kMaximumTimeScale && units >= 0 &&
           uint64_t(units) / powerOfTen(scale) < uint64_t(kSecondsPerDay);
}

}  // namespace

bool isScriptedAsComputed(const TableColumn& column) {
    return column.schema.computed && (!column.schema.computedText.empty() || !column.placement.stored);
}

bool isInsertableColumn(const TableColumn& column) {
    return !isScriptedAsComputed(column) && column.schema.typeCode != TypeCode::Timestamp;
}

bool isWritableValueOfRangedKind(const Value& value) {
    switch (value.kind) {
        case ValueKind::Null:
        case ValueKind::Boolean:
        case ValueKind::Integer:
        case ValueKind::Money:
        case ValueKind::Binary:
        case ValueKind::Text:
        case ValueKind::Xml: return true;
        case ValueKind::Real:
        case ValueKind::Float: return std::isfinite(value.floating);
        case ValueKind::Decimal:
            return value.scale <= kMaximumDecimalDigits &&
                   decimalHasAtMostDigits(value.magnitude(), kMaximumDecimalDigits);
        case ValueKind::Date: return value.days >= 0 && value.days <= kLastDay;
        case ValueKind::Time: return timeOfDayValid(value.integer, value.scale);
        case ValueKind::DateTime: {
            // 1753-01-01 .. 9999-12-31
            const int64_t day = int64_t(value.days) + kDaysFrom0001To1900;
            return day >= kFirstDateTimeDay && day <= kLastDay && value.integer >= 0 && value.integer < kTicksPerDay;
        }
        case ValueKind::SmallDateTime:
            return value.days >= 0 && value.days <= kLastSmallDateTimeDay && value.integer >= 0 &&
                   value.integer < kMinutesPerDay;
        case ValueKind::DateTime2:
            return value.days >= 0 && value.days <= kLastDay && timeOfDayValid(value.integer, value.scale);
        case ValueKind::DateTimeOffset: {
            if (value.days < 0 || value.days > kLastDay || !timeOfDayValid(value.integer, value.scale)) return false;
            if (value.offsetMinutes < -kLargestOffsetMinutes || value.offsetMinutes > kLargestOffsetMinutes)
                return false;
            // The local time the text shows must be a date of the calendar too.
            const int64_t localSeconds = int64_t(value.days) * kSecondsPerDay +
                                         int64_t(uint64_t(value.integer) / powerOfTen(value.scale)) +
                                         int64_t(value.offsetMinutes) * 60;
            return localSeconds >= 0 && localSeconds < (kLastDay + 1) * kSecondsPerDay;
        }
        case ValueKind::Guid: return value.bytes.size() == 16;
        case ValueKind::LargeValueReference:
        case ValueKind::Invalid: return false;
    }
    return false;
}

}  // namespace pw
