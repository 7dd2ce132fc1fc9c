#pragma once
// 8-bit character data of a collation's code page turned into UTF-8.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/Collations.h"
#include "storage/ByteReader.h"

namespace pw {

constexpr int32_t kDefaultCodePage = 1252;

// What decoding one value met.
struct TextDecodeResult {
    // Bytes or byte sequences the code page cannot decode; each became one
    // U+FFFD in the text.
    size_t replaced = 0;
};

// The code pages the decoder knows: 437, 850, 874, 932, 936, 949, 950,
// 1250-1258 and 65001 (UTF-8), ascending.
std::span<const int32_t> supportedCodePages();
bool isSupportedCodePage(int32_t codePage);

// Appends the UTF-8 text of `bytes` in `codePage` to `out`; allocates
// nothing beyond the growth of `out` (the tables of a code page are built
// once per process, at its first use, and shared by every thread).
//  * Single-byte pages (437, 850, 874, 1250-1258): a byte the page leaves
//    undefined in 0x80-0x9F becomes the C1 control of the same number (as
//    Windows converts it); an undefined byte from 0xA0 on becomes U+FFFD.
//  * Double-byte pages (932, 936, 949, 950): a lead byte is decoded together
//    with its trail byte, never alone. A lead byte at the end of the value
//    or before a byte that cannot follow it becomes U+FFFD (an ASCII byte
//    after it is kept as itself); an unassigned pair becomes one U+FFFD.
//  * 65001: UTF-8; each maximal invalid subsequence becomes one U+FFFD
//    (overlong forms, surrogates and values past U+10FFFF are invalid).
// An unknown code page decodes as 1252. Every U+FFFD made is counted.
TextDecodeResult appendCodePageText(std::string& out, Bytes bytes, int32_t codePage);
// Whether every byte is below 0x80: text every supported code page decodes
// to the same characters.
bool isAsciiText(Bytes bytes);
// The text alone.
std::string decodeCodePage(Bytes bytes, int32_t codePage);

}  // namespace pw
