#include "values/CompressedValues.h"

#include <algorithm>

#include "base/Utf16.h"
#include "values/Scsu.h"

namespace pw {
namespace {

constexpr uint8_t kBlank = 0x20;
constexpr size_t kMaximumWidth = 8000;  // no fixed-length column is wider

size_t decimalWidth(uint8_t precision) {
    if (precision <= 9) return 5;
    if (precision <= 19) return 9;
    if (precision <= 28) return 13;
    return 17;
}

// Big-endian bytes with the sign bit inverted back into a little-endian
// two's-complement integer of `width` bytes.
void integerForm(Bytes stored, size_t width, std::vector<uint8_t>& out) {
    out.assign(width, 0);
    if (stored.empty() || width == 0) return;
    Bytes bytes = stored.size() > width ? stored.last(width) : stored;
    const size_t count = bytes.size();
    for (size_t i = 0; i < count; ++i) out[i] = bytes[count - 1 - i];
    out[count - 1] ^= 0x80;
    if (out[count - 1] & 0x80)
        for (size_t i = count; i < width; ++i) out[i] = 0xFF;  // sign extension
}

// Big-endian leading bytes of a floating-point number, zero-filled.
void floatForm(Bytes stored, size_t width, std::vector<uint8_t>& out) {
    out.assign(width, 0);
    for (size_t i = 0; i < stored.size() && i < width; ++i) out[width - 1 - i] = stored[i];
}

void padded(Bytes stored, size_t width, uint8_t pad, std::vector<uint8_t>& out) {
    out.assign(stored.begin(), stored.begin() + long(std::min(stored.size(), width)));
    out.resize(width, pad);
}

void unicodeForm(Bytes stored, std::vector<uint8_t>& out) {
    if (stored.size() % 2 == 0) {
        out.assign(stored.begin(), stored.end());
        return;
    }
    out = utf8ToUtf16le(decodeScsu(stored));
}

// 128-bit unsigned arithmetic for decimals, as two 64-bit halves.
struct Wide {
    uint64_t low = 0;
    uint64_t high = 0;
    bool multiplyAdd(uint64_t factor, uint64_t addend) {
        unsigned __int128 value = (static_cast<unsigned __int128>(high) << 64) | low;
        unsigned __int128 limit = ~static_cast<unsigned __int128>(0);
        if (factor != 0 && value > (limit - addend) / factor) return false;
        value = value * factor + addend;
        low = uint64_t(value);
        high = uint64_t(value >> 64);
        return true;
    }
};

}  // namespace

bool expandVarDecimal(Bytes stored, uint8_t precision, uint8_t scale, std::vector<uint8_t>& out) {
    const size_t width = decimalWidth(precision);
    out.assign(width, 0);
    out[0] = 1;
    if (stored.empty()) return true;  // zero
    // Byte 0: bit 7 the sign (1 positive), bits 0-6 the exponent biased by
    // 64, counting groups of three digits before the decimal point. Then
    // 10-bit groups, each three decimal digits (0-999), most significant
    // first; a negative number has every bit inverted.
    const bool positive = (stored[0] & 0x80) != 0;
    auto bitAt = [&](size_t index) -> int {
        size_t byte = index / 8;
        int bit = (stored[byte] >> (7 - index % 8)) & 1;
        return positive ? bit : 1 - bit;
    };
    const int exponent = int(positive ? (stored[0] & 0x7F) : (~stored[0] & 0x7F)) - 64;
    const size_t groupCount = (stored.size() - 1) * 8 / 10;
    std::vector<int> digits;  // decimal digits of the mantissa, most significant first
    for (size_t g = 0; g < groupCount; ++g) {
        int group = 0;
        for (size_t b = 0; b < 10; ++b) group = (group << 1) | bitAt(8 + g * 10 + b);
        if (group > 999) return false;
        digits.push_back(group / 100);
        digits.push_back(group / 10 % 10);
        digits.push_back(group % 10);
    }
    // value = 0.d1d2d3... x 10^(3 x exponent); scaled by 10^scale.
    const int pointAt = 3 * exponent;  // digits before the decimal point
    Wide magnitude;
    const int lastDigit = pointAt + int(scale);
    for (int i = 0; i < lastDigit; ++i) {
        int digit = (i >= 0 && size_t(i) < digits.size()) ? digits[size_t(i)] : 0;
        if (!magnitude.multiplyAdd(10, uint64_t(digit))) return false;
    }
    out[0] = positive ? 1 : 0;
    for (size_t i = 0; i + 1 < width && i < 16; ++i)
        out[1 + i] = uint8_t((i < 8 ? magnitude.low >> (8 * i) : magnitude.high >> (8 * (i - 8))) & 0xFF);
    return true;
}

void expandCompressedValue(Bytes stored, const CompressedColumnType& type, std::vector<uint8_t>& out) {
    const size_t width = std::min<size_t>(type.width, kMaximumWidth);
    switch (type.code) {
        case TypeCode::BigInt:
        case TypeCode::Int:
        case TypeCode::SmallInt:
        case TypeCode::Money:
        case TypeCode::SmallMoney:
        case TypeCode::DateTime:
        case TypeCode::SmallDateTime:
        case TypeCode::Date:
        case TypeCode::Time:
        case TypeCode::DateTime2:
        case TypeCode::DateTimeOffset: integerForm(stored, width, out); return;
        case TypeCode::Float:
        case TypeCode::Real: floatForm(stored, width, out); return;
        case TypeCode::TinyInt:
        case TypeCode::Bit:
        case TypeCode::UniqueIdentifier:
        case TypeCode::Timestamp: padded(stored, std::max<size_t>(width, 1), 0, out); return;
        case TypeCode::Decimal:
        case TypeCode::Numeric:
            if (!expandVarDecimal(stored, type.precision, type.scale, out)) out.assign(decimalWidth(type.precision), 0);
            return;
        case TypeCode::Char: padded(stored, width, kBlank, out); return;
        case TypeCode::Binary: padded(stored, width, 0, out); return;
        case TypeCode::NChar: {
            unicodeForm(stored, out);
            if (out.size() > width) out.resize(width);
            while (out.size() + 2 <= width) {
                out.push_back(kBlank);
                out.push_back(0);
            }
            out.resize(width, 0);
            return;
        }
        case TypeCode::NVarChar: unicodeForm(stored, out); return;
        default: out.assign(stored.begin(), stored.end()); return;
    }
}

}  // namespace pw
