#pragma once
// decimal and numeric: a sign and an unsigned magnitude at a scale. On
// disk: a sign byte (0 negative, anything else positive) followed by a
// little-endian magnitude of 4, 8, 12 or 16 bytes chosen by the precision.

#include <cstdint>
#include <string>

#include "storage/ByteReader.h"

namespace pw {

// Magnitude width in bytes for a precision (1-9: 4, 10-19: 8, 20-28: 12,
// 29 and above: 16; 0 counts as 1).
size_t decimalMagnitudeWidth(uint8_t precision);
// The number of decimal digits of `magnitude` (0 for zero).
int decimalDigitCount(unsigned __int128 magnitude);
// Whether `magnitude` has at most `digits` decimal digits (digits >= 39:
// always).
bool decimalHasAtMostDigits(unsigned __int128 magnitude, int digits);
// The text of the number: at least one digit before the point ("0.05"),
// exactly `scale` digits after it, no "-0".
void appendDecimalText(std::string& out, bool negative, unsigned __int128 magnitude, uint8_t scale);
// The same text at `p`, which has room for 42 + scale bytes; returns its end.
char* putDecimalText(char* p, bool negative, unsigned __int128 magnitude, uint8_t scale);

}  // namespace pw
