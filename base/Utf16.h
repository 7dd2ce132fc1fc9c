#pragma once
// Conversions between UTF-16LE bytes and UTF-8 text. Unpaired surrogates
// become U+FFFD; nothing here throws or reads past the given bytes.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// Decodes little-endian UTF-16 code units (an odd trailing byte is ignored).
std::string utf16leToUtf8(std::span<const uint8_t> bytes);
// Decodes up to the first zero code unit.
std::string utf16leToUtf8UntilNul(std::span<const uint8_t> bytes);
// The most UTF-8 bytes one UTF-16 code unit becomes (a surrogate pair of
// two units becomes four).
constexpr size_t kMostUtf8BytesPerUtf16Unit = 3;
// Writes the UTF-8 of little-endian UTF-16 code units at `out`, which has
// room for kMostUtf8BytesPerUtf16Unit bytes per unit (an odd trailing byte
// is ignored, zero code units are kept); returns the end of what was
// written. Unpaired surrogates become U+FFFD and are added to `replaced`.
char* writeUtf16leAsUtf8(char* out, std::span<const uint8_t> bytes, size_t& replaced);
// Appends one code point as UTF-8.
void appendUtf8(std::string& out, uint32_t codePoint);
// Encodes UTF-8 text as UTF-16LE bytes (invalid sequences become U+FFFD).
std::vector<uint8_t> utf8ToUtf16le(std::string_view text);

}  // namespace pw
