#pragma once
// Columns and typed values built by hand for the writer tests (one home for
// the export writers' and the server targets' tests).

#include <cstdint>
#include <string>

#include "catalog/SqlType.h"
#include "catalog/TableColumn.h"
#include "values/Value.h"

namespace pw::test {

// A nullable stored column of `systemType`.
inline TableColumn column(const std::string& name, uint8_t systemType, int16_t maxLength, uint8_t precision = 0,
                          uint8_t scale = 0) {
    TableColumn c;
    c.schema.name = name;
    c.schema.systemTypeId = systemType;
    c.schema.userTypeId = systemType;
    c.schema.typeCode = typeCodeFor(systemType);
    c.schema.maxLength = maxLength;
    c.schema.precision = precision;
    c.schema.scale = scale;
    c.schema.nullable = true;
    c.placement.stored = true;
    return c;
}

inline Value kindValue(ValueKind kind) {
    Value v;
    v.kind = kind;
    return v;
}

// A date/time value from its parts (days, units of 10^-scale s, offset).
inline Value dateTimeValue(ValueKind kind, int32_t days, int64_t units, uint8_t scale = 0, int16_t offset = 0) {
    Value v = kindValue(kind);
    v.days = days;
    v.integer = units;
    v.scale = scale;
    v.offsetMinutes = offset;
    return v;
}

inline Value moneyValue(int64_t tenThousandths) {
    Value v = kindValue(ValueKind::Money);
    v.integer = tenThousandths;
    return v;
}

}  // namespace pw::test
