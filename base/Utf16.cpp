/*
 * Converts between UTF-16LE byte spans and UTF-8 text. Decoding reads little-endian units in
 * writeUnits, joins valid surrogate pairs and writes each code point through putUtf8 into a raw
 * buffer. decodeInto drives writeUnits in bounded chunks through a stack buffer and appends each
 * chunk to a string; decode wraps that for the two public string decoders. writeUtf16leAsUtf8
 * calls writeUnits directly on the caller's buffer. utf8ToUtf16le walks the text byte by byte,
 * checking lead and continuation bytes, and writes U+FFFD for malformed input.
 */
#include "base/Utf16.h"

#include <algorithm>

namespace pw {

// Writes one code point as one to four bytes, chosen by range. Values past U+10FFFF and lone
// surrogate values are first replaced by U+FFFD. For example, U+00E9 becomes 0xC3 0xA9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

namespace {

// Uses the same encoding as appendUtf8 but writes into a raw buffer and returns the position after
// the bytes written. The caller must leave room for up to four bytes.
char* putUtf8(char* out, uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        *out++ = char(cp);
    } else if (cp < 0x800) {
        *out++ = char(0xC0 | (cp >> 6));
        *out++ = char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = char(0xE0 | (cp >> 12));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    } else {
        *out++ = char(0xF0 | (cp >> 18));
        *out++ = char(0x80 | ((cp >> 12) & 0x3F));
        *out++ = char(0x80 | ((cp >> 6) & 0x3F));
        *out++ = char(0x80 | (cp & 0x3F));
    }
    return out;
}

// Writes the units of `bytes` up to the first zero unit when `stopAtNul`;
// `stopped` tells whether one was met.
char* writeUnits(char* out, std::span<const uint8_t> bytes, bool stopAtNul, size_t& replaced, bool& stopped) {
    const size_t units = bytes.size() / 2;
    const uint8_t* in = bytes.data();
    for (size_t i = 0; i < units; ++i) {
        // Units are little-endian: bytes 0x3D 0xD8 give the unit 0xD83D.
        const uint32_t unit = uint32_t(in[2 * i]) | (uint32_t(in[2 * i + 1]) << 8);
        if (unit < 0x80) {
            if (unit == 0 && stopAtNul) {
                stopped = true;
                return out;
            }
            *out++ = char(unit);
            continue;
        }
        // A high surrogate joins only with an immediately following low one. For example, D83D
        // then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600, and the low unit is skipped.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units) {
            const uint32_t low = uint32_t(in[2 * i + 2]) | (uint32_t(in[2 * i + 3]) << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out = putUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        // Any unit in the surrogate range that reaches here is unpaired; it is counted, and
        // putUtf8 writes it as U+FFFD.
        if (unit >= 0xD800 && unit <= 0xDFFF) ++replaced;
        out = putUtf8(out, unit);
    }
    return out;
}

size_t decodeInto(std::string& out, std::span<const uint8_t> bytes, bool stopAtNul) {
    // Through a buffer on the stack, a bounded number of units at a time
    // (a surrogate pair is never split: a chunk ends on an even unit count
    // that leaves the pair's high unit to the next chunk).
    constexpr size_t kChunkUnits = 256;
    char buffer[kChunkUnits * kMostUtf8BytesPerUtf16Unit + 4];
    size_t replaced = 0;
    size_t at = 0;
    // An odd trailing byte is dropped: 7 bytes give 3 units.
    const size_t length = bytes.size() & ~size_t(1);
    while (at < length) {
        size_t take = std::min(kChunkUnits * 2, length - at);
        // Only an inner chunk is shortened; a high surrogate that ends the whole input stays and
        // becomes U+FFFD.
        if (at + take < length) {
            const uint32_t last = uint32_t(bytes[at + take - 2]) | (uint32_t(bytes[at + take - 1]) << 8);
            if (last >= 0xD800 && last <= 0xDBFF) take -= 2;  // keep the pair together
        }
        bool stopped = false;
        char* end = writeUnits(buffer, bytes.subspan(at, take), stopAtNul, replaced, stopped);
        out.append(buffer, size_t(end - buffer));
        // A zero unit ends the whole decode, not just this chunk.
        if (stopped) break;
        at += take;
    }
    return replaced;
}

std::string decode(std::span<const uint8_t> bytes, bool stopAtNul) {
    std::string out;
    // One byte per unit fits ASCII-only text exactly; longer output grows the string.
    out.reserve(bytes.size() / 2);
    decodeInto(out, bytes, stopAtNul);
    return out;
}

}  // namespace

char* writeUtf16leAsUtf8(char* out, std::span<const uint8_t> bytes, size_t& replaced) {
    bool stopped = false;
    // There is no chunking here, because the caller's buffer is sized for every unit.
    return writeUnits(out, bytes, false, replaced, stopped);
}

std::string utf16leToUtf8(std::span<const uint8_t> bytes) { return decode(bytes, false); }
std::string utf16leToUtf8UntilNul(std::span<const uint8_t> bytes) { return decode(bytes, true); }

std::vector<uint8_t> utf8ToUtf16le(std::string_view text) {
    std::vector<uint8_t> out;
    out.reserve(text.size() * 2);
    auto put = [&](uint32_t unit) {
        out.push_back(uint8_t(unit & 0xFF));
        out.push_back(uint8_t(unit >> 8));
    };
    size_t i = 0;
    while (i < text.size()) {
        uint8_t c = uint8_t(text[i]);
        uint32_t cp = 0xFFFD;
        size_t need = 0;
        if (c < 0x80) {
            cp = c;
            need = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            need = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            need = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            need = 3;
        } else {
            ++i;
            put(0xFFFD);
            continue;
        }
        // Counts the bytes left after the lead. Too few ends the conversion with a single U+FFFD,
        // and the remaining bytes are not converted.
        if (text.size() - i - 1 < need) {
            put(0xFFFD);
            break;
        }
        bool ok = true;
        for (size_t k = 1; k <= need; ++k) {
            uint8_t cc = uint8_t(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            put(0xFFFD);
            // Only the lead byte is consumed, so the byte that broke the sequence is read again as
            // a possible lead.
            ++i;
            continue;
        }
        i += need + 1;
        // Above U+FFFF a surrogate pair is written: U+1F600 minus 0x10000 is 0xF600, which gives
        // D83D and DE00.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            // Four-byte leads can assemble values past U+10FFFF; those become U+FFFD.
            put(cp > 0x10FFFF ? 0xFFFD : cp);
        }
    }
    return out;
}

}  // namespace pw
