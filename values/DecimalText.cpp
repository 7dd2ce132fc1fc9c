#include "values/DecimalText.h"

#include <array>
#include <bit>
#include <charconv>

namespace pw {
namespace {

// 10^0 … 10^38 (10^38 < 2^128).
constexpr std::array<unsigned __int128, 39> kPowersOfTen = [] {
    std::array<unsigned __int128, 39> powers{};
    powers[0] = 1;
    for (size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
}();

int bitWidth(unsigned __int128 value) {
    const uint64_t high = uint64_t(value >> 64);
    // libstdc++ 12 returns the argument's type from bit_width (C++20 says int).
    return high != 0 ? 64 + int(std::bit_width(high)) : int(std::bit_width(uint64_t(value)));
}

// The digits of `magnitude`, most significant first, into `out` (room for
// 39); returns their count (0 for zero).
int formatDigits(unsigned __int128 magnitude, char* out) {
    if (magnitude == 0) return 0;
    if ((magnitude >> 64) == 0) return int(std::to_chars(out, out + 40, uint64_t(magnitude)).ptr - out);
    // Two 19-digit halves at most; the low half keeps its leading zeros.
    constexpr uint64_t kTenToThe19 = 10000000000000000000ull;
    char low[20];
    const unsigned __int128 highPart = magnitude / kTenToThe19;
    const uint64_t lowPart = uint64_t(magnitude % kTenToThe19);
    int count = formatDigits(highPart, out);
    const int lowCount = int(std::to_chars(low, low + sizeof low, lowPart).ptr - low);
    for (int i = lowCount; i < 19; ++i) out[count++] = '0';
    for (int i = 0; i < lowCount; ++i) out[count++] = low[i];
    return count;
}

}  // namespace

size_t decimalMagnitudeWidth(uint8_t precision) {
    if (precision <= 9) return 4;
    if (precision <= 19) return 8;
    if (precision <= 28) return 12;
    return 16;
}

int decimalDigitCount(unsigned __int128 magnitude) {
    if (magnitude == 0) return 0;
    // floor(bits * log10(2)) is the digit count or one less.
    const int guess = (bitWidth(magnitude) * 1233) >> 12;
    return guess + 1 - (magnitude < kPowersOfTen[size_t(guess)] ? 1 : 0);
}

char* putDecimalText(char* p, bool negative, unsigned __int128 magnitude, uint8_t scale) {
    char digits[40];
    const int digitCount = formatDigits(magnitude, digits);
    if (digitCount == 0) negative = false;  // no "-0"
    if (negative) *p++ = '-';
    if (digitCount <= int(scale)) {
        *p++ = '0';
        if (scale > 0) {
            *p++ = '.';
            for (int i = digitCount; i < int(scale); ++i) *p++ = '0';
            for (int i = 0; i < digitCount; ++i) *p++ = digits[i];
        }
        return p;
    }
    const int whole = digitCount - int(scale);
    for (int i = 0; i < whole; ++i) *p++ = digits[i];
    if (scale > 0) *p++ = '.';
    for (int i = whole; i < digitCount; ++i) *p++ = digits[i];
    return p;
}

bool decimalHasAtMostDigits(unsigned __int128 magnitude, int digits) {
    if (digits < 0) return false;
    if (size_t(digits) >= kPowersOfTen.size()) return true;
    return magnitude < kPowersOfTen[size_t(digits)];
}

void appendDecimalText(std::string& out, bool negative, unsigned __int128 magnitude, uint8_t scale) {
    char text[42 + 256];
    out.append(text, size_t(putDecimalText(text, negative, magnitude, scale) - text));
}

}  // namespace pw
