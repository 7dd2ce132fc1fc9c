#include "values/ValueDecoder.h"

#include <algorithm>
#include <cstring>

#include "base/Utf16.h"
#include "values/BinaryXml.h"
#include "values/CodePageText.h"
#include "values/DateTimeText.h"
#include "values/DecimalText.h"

namespace pw {
namespace {

constexpr uint32_t kMinutesPerDay = 1440;
constexpr uint32_t kTicksPerDay = 300u * 86400u;  // datetime counts 1/300 s

double doubleFromBits(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

float floatFromBits(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

Value timeParts(ValueKind kind, int64_t days, uint64_t units, int scale) {
    Value v;
    v.kind = kind;
    v.days = int32_t(days);
    v.integer = int64_t(units);
    v.scale = uint8_t(scale);
    return v;
}

}  // namespace

Value ValueDecoder::binary(Bytes bytes, ValueKind kind) {
    Value v;
    v.kind = kind;
    v.bytes = arena_->copy(asChars(bytes));
    return v;
}

Value ValueDecoder::narrowText(Bytes bytes, int32_t codePage, ValueNotes& notes) {
    if (isAsciiText(bytes)) return Value::makeText(arena_->copy(asChars(bytes)));
    scratch_.clear();
    notes.replacedCharacters += appendCodePageText(scratch_, bytes, codePage).replaced;
    return Value::makeText(arena_->copy(scratch_));
}

Value ValueDecoder::unicodeText(Bytes bytes, ValueNotes& notes) {
    // Decoded straight into the arena, in the most room the text can take.
    const size_t room = bytes.size() / 2 * kMostUtf8BytesPerUtf16Unit;
    if (room == 0) return Value::makeText(std::string_view());
    char* at = arena_->allocate(room);
    char* end = writeUtf16leAsUtf8(at, bytes, notes.replacedCharacters);
    arena_->giveBack(room - size_t(end - at));
    return Value::makeText(std::string_view(at, size_t(end - at)));
}

Value ValueDecoder::decodeFixed(const ColumnPlan& plan, Bytes bytes, ValueNotes& notes) {
    const size_t width = plan.width;
    if (width == 0 || bytes.size() < width) return invalid(bytes);
    Bytes value = bytes.first(width);
    Value v;
    switch (plan.type) {
        case TypeCode::BigInt: return Value::makeInteger(readI64(value, 0));
        case TypeCode::Int: return Value::makeInteger(readI32(value, 0));
        case TypeCode::SmallInt: return Value::makeInteger(readI16(value, 0));
        case TypeCode::TinyInt: return Value::makeInteger(value[0]);
        case TypeCode::Bit: return Value::makeBoolean((value[0] & 1) != 0);
        case TypeCode::Float:
            if (width == 4) {
                v.kind = ValueKind::Real;
                v.floating = double(floatFromBits(readU32(value, 0)));
            } else {
                v.kind = ValueKind::Float;
                v.floating = doubleFromBits(readU64(value, 0));
            }
            return v;
        case TypeCode::Real:
            v.kind = ValueKind::Real;
            v.floating = double(floatFromBits(readU32(value, 0)));
            return v;
        case TypeCode::Money:
            v.kind = ValueKind::Money;
            v.integer = readI64(value, 0);
            return v;
        case TypeCode::SmallMoney:
            v.kind = ValueKind::Money;
            v.integer = readI32(value, 0);
            return v;
        case TypeCode::Decimal:
        case TypeCode::Numeric: {
            unsigned __int128 magnitude = 0;
            const size_t magnitudeWidth = decimalMagnitudeWidth(plan.precision);
            for (size_t i = magnitudeWidth; i-- > 0;) magnitude = (magnitude << 8) | readU8(value, 1 + i);
            // At most 38 digits, and no more than precision + scale.
            int most = 38;
            if (plan.scale > 0) most = std::min(most, int(plan.precision) + int(plan.scale));
            if (!decimalHasAtMostDigits(magnitude, most)) return invalid(value);
            v.kind = ValueKind::Decimal;
            v.negative = value[0] == 0 && magnitude != 0;
            v.setMagnitude(magnitude);
            v.precision = plan.precision;
            v.scale = plan.scale;
            return v;
        }
        case TypeCode::DateTime: {
            const int64_t ticks = readI32(value, 0);
            const int64_t days = readI32(value, 4);
            if (ticks < 0 || uint64_t(ticks) >= kTicksPerDay || days + kDaysFrom0001To1900 < 0 ||
                days + kDaysFrom0001To1900 > kLastDay)
                return invalid(value);
            v = timeParts(ValueKind::DateTime, days, uint64_t(ticks), 3);
            return v;
        }
        case TypeCode::SmallDateTime: {
            const uint32_t minutes = readU16(value, 0);
            const int64_t days = readU16(value, 2);
            if (minutes >= kMinutesPerDay) return invalid(value);
            return timeParts(ValueKind::SmallDateTime, days, minutes, 0);
        }
        case TypeCode::Date: {
            const int64_t days = int64_t(readUnsigned(value, 0, 3));
            if (days > kLastDay) return invalid(value);
            v.kind = ValueKind::Date;
            v.days = int32_t(days);
            return v;
        }
        case TypeCode::Time: {
            const uint64_t units = readUnsigned(value, 0, width);
            if (!dateTimePartsValid(0, units, plan.scale)) return invalid(value);
            return timeParts(ValueKind::Time, 0, units, plan.scale);
        }
        case TypeCode::DateTime2: {
            if (width < 6) return invalid(value);
            const uint64_t units = readUnsigned(value, 0, width - 3);
            const int64_t days = int64_t(readUnsigned(value, width - 3, 3));
            if (!dateTimePartsValid(days, units, plan.scale)) return invalid(value);
            return timeParts(ValueKind::DateTime2, days, units, plan.scale);
        }
        case TypeCode::DateTimeOffset: {
            if (width < 8) return invalid(value);
            const uint64_t units = readUnsigned(value, 0, width - 5);
            const int64_t days = int64_t(readUnsigned(value, width - 5, 3));
            const int16_t offset = readI16(value, width - 2);
            if (!dateTimePartsValid(days, units, plan.scale) || offset < -14 * 60 || offset > 14 * 60)
                return invalid(value);
            v = timeParts(ValueKind::DateTimeOffset, days, units, plan.scale);
            v.offsetMinutes = offset;
            return v;
        }
        case TypeCode::UniqueIdentifier: return binary(value, ValueKind::Guid);
        case TypeCode::Binary:
        case TypeCode::Timestamp: return binary(value);
        case TypeCode::Char: return narrowText(value, plan.codePage, notes);
        case TypeCode::NChar: return unicodeText(value, notes);
        default: return binary(value);
    }
}

Value ValueDecoder::decodeVariable(const ColumnPlan& plan, Bytes bytes, ValueNotes& notes) {
    if (plan.storage == ColumnStorage::Fixed || plan.storage == ColumnStorage::Bit) {
        // A fixed-length type met outside the fixed part (a sparse column,
        // a value rebuilt from the compressed form): its bytes are whole.
        if (plan.type == TypeCode::Bit) return bytes.empty() ? invalid(bytes) : Value::makeBoolean((bytes[0] & 1) != 0);
        if (bytes.size() != plan.width) return invalid(bytes);
        return decodeFixed(plan, bytes, notes);
    }
    switch (plan.type) {
        case TypeCode::VarChar:
        case TypeCode::Text:
        case TypeCode::Char: return narrowText(bytes, plan.codePage, notes);
        case TypeCode::NVarChar:
        case TypeCode::NText:
        case TypeCode::NChar: return unicodeText(bytes, notes);
        case TypeCode::Xml: {
            if (bytes.empty()) {
                Value v;
                v.kind = ValueKind::Xml;
                return v;
            }
            std::string text = convertValueBytes(bytes);
            if (text.empty()) return invalid(bytes);
            Value v;
            v.kind = ValueKind::Xml;
            v.bytes = arena_->copy(text);
            return v;
        }
        case TypeCode::SqlVariant: return decodeVariant(bytes, plan.codePage, notes);
        default: return binary(bytes);
    }
}

Value ValueDecoder::decodeVariant(Bytes bytes, int32_t fallbackCodePage, ValueNotes& notes) {
    // Byte 0 is the base type's system type id, byte 1 a version; then the
    // type's properties and the data.
    // No bytes at all: NULL. Every variant holds at least its two header
    // bytes, and the server writes a NULL variant whose null bit is not
    // read (the definition table's value column) as an empty column.
    if (bytes.empty()) return Value::null();
    if (bytes.size() < 2) return invalid(bytes);
    const uint8_t base = bytes[0];
    ColumnPlan inner;
    inner.type = typeCodeForSystemType(base);
    inner.storage = ColumnStorage::Fixed;
    Bytes data = bytes.subspan(2);
    Value v;
    switch (base) {
        case 36:
        case 40:
        case 48:
        case 52:
        case 56:
        case 58:
        case 59:
        case 60:
        case 61:
        case 62:
        case 104:
        case 122:
        case 127:
            inner.width = fixedWidthOf(inner.type, int16_t(data.size()), 0);
            if (base == 104) inner.width = 1;
            if (data.size() != inner.width) return invalid(bytes);
            v = inner.type == TypeCode::Bit ? Value::makeBoolean((data[0] & 1) != 0) : decodeFixed(inner, data, notes);
            break;
        case 41:
        case 42:
        case 43: {  // time, datetime2, datetimeoffset: a scale byte first
            inner.scale = readU8(bytes, 2);
            Bytes value = bytes.subspan(3);
            inner.width = uint32_t(value.size());
            if (inner.scale > 7) return invalid(bytes);
            v = decodeFixed(inner, value, notes);
            break;
        }
        case 106:
        case 108: {  // decimal, numeric: precision, scale, then sign and magnitude
            if (bytes.size() < 5) return invalid(bytes);
            inner.precision = readU8(bytes, 2);
            inner.scale = readU8(bytes, 3);
            Bytes value = bytes.subspan(4);
            inner.width = uint32_t(value.size());
            v = decodeFixed(inner, value, notes);
            break;
        }
        case 165:
        case 173:  // varbinary, binary: a 2-byte maximum length first
            if (bytes.size() < 4) return invalid(bytes);
            v = binary(bytes.subspan(4));
            break;
        case 167:
        case 175: {  // varchar, char: collation id (4), maximum length (2), data
            if (bytes.size() < 8) return invalid(bytes);
            TextDecoding decoding;
            decoding.databaseCodePage = fallbackCodePage;
            const uint32_t collation = readU32(bytes, 2);
            v = narrowText(bytes.subspan(8), codePageForCollation(collation, decoding).codePage, notes);
            break;
        }
        case 231:
        case 239:  // nvarchar, nchar
            if (bytes.size() < 8) return invalid(bytes);
            v = unicodeText(bytes.subspan(8), notes);
            break;
        case 240:  // a CLR type
            v = binary(data);
            break;
        default: return invalid(bytes);
    }
    if (v.kind != ValueKind::Invalid) v.variantType = base;
    return v;
}

}  // namespace pw
