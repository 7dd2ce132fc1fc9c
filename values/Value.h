#pragma once
// One decoded column value with its kind and a typed payload. Values are
// made by the row decoder and turned into text only at the edge (the value
// formatter, the writers), so no precision is lost on the way and nothing
// depends on the process locale.
//
// Bytes (text as UTF-8, binary data, a GUID's 16 bytes) are views into the
// row batch that holds the value; they live as long as that batch.

#include <cstdint>
#include <string_view>

namespace pw {

enum class ValueKind : uint8_t {
    Null,
    Boolean,              // bit: integer 0 or 1
    Integer,              // tinyint, smallint, int, bigint: integer
    Real,                 // real: floating (a 32-bit value widened exactly)
    Float,                // float: floating
    Decimal,              // decimal, numeric: negative + magnitude (128 bits) at scale
    Money,                // money, smallmoney: integer ten-thousandths
    Date,                 // date: days since 0001-01-01
    Time,                 // time(scale): integer units of 10^-scale s since midnight
    DateTime,             // datetime: days since 1900-01-01, integer 1/300 s of the day
    SmallDateTime,        // smalldatetime: days since 1900-01-01, integer minutes of the day
    DateTime2,            // datetime2(scale): days since 0001-01-01, integer 10^-scale s of the day
    DateTimeOffset,       // datetimeoffset(scale): as DateTime2 in UTC, plus offsetMinutes
    Guid,                 // uniqueidentifier: its 16 bytes as stored
    Binary,               // binary types: bytes
    Text,                 // character types: UTF-8 bytes
    Xml,                  // xml: its text as UTF-8
    LargeValueReference,  // a large value left unread (listing mode); bytes: the pointer or root
    Invalid,              // bytes that do not fit the column's type; bytes: the raw bytes
};

// How a large value left unread was stored.
enum class LargeValueForm : uint8_t { TextPointer, InRowRoot, LargeRoot };

struct Value {
    ValueKind kind = ValueKind::Null;
    uint8_t scale = 0;
    uint8_t precision = 0;
    bool negative = false;  // Decimal: the sign
    LargeValueForm largeForm = LargeValueForm::TextPointer;
    // Non-zero when the value came out of a sql_variant: the system type id
    // of the variant's base type.
    uint8_t variantType = 0;
    int16_t offsetMinutes = 0;  // DateTimeOffset
    int32_t days = 0;
    int64_t integer = 0;  // Integer, Boolean, Money, time parts; Decimal: low 64 bits
    uint64_t high = 0;    // Decimal: high 64 bits of the magnitude
    double floating = 0;  // Real, Float
    std::string_view bytes;

    bool isNull() const { return kind == ValueKind::Null; }

    static Value null() { return {}; }
    static Value makeInteger(int64_t v) {
        Value x;
        x.kind = ValueKind::Integer;
        x.integer = v;
        return x;
    }
    static Value makeBoolean(bool v) {
        Value x;
        x.kind = ValueKind::Boolean;
        x.integer = v ? 1 : 0;
        return x;
    }
    static Value makeText(std::string_view utf8) {
        Value x;
        x.kind = ValueKind::Text;
        x.bytes = utf8;
        return x;
    }
    static Value makeBinary(std::string_view raw) {
        Value x;
        x.kind = ValueKind::Binary;
        x.bytes = raw;
        return x;
    }

    // The decimal magnitude as one number.
    unsigned __int128 magnitude() const { return (static_cast<unsigned __int128>(high) << 64) | uint64_t(integer); }
    void setMagnitude(unsigned __int128 m) {
        integer = int64_t(uint64_t(m));
        high = uint64_t(m >> 64);
    }
};

}  // namespace pw
