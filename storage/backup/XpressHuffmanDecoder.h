#pragma once
// Decoder of the LZ77+Huffman ("Xpress Huffman") compression of [MS-XCA],
// the coding of the chunks of a compressed backup.
//
// Format: the output is produced in blocks of 65,536 bytes. Each block opens
// with 256 bytes holding the 4-bit code lengths of the 512 symbols (low
// nibble = even symbol); canonical codes follow from the lengths. Then comes
// a bit stream read as 16-bit little-endian words, most significant bit
// first. Symbols 0..255 are literals; symbol 256 + (d << 4 | l) is a match
// whose distance has d bits below its leading one and whose length is l + 3,
// where l = 15 escapes to a length byte (255 escapes to a 16-bit length, 0
// there to a 32-bit length) read from the byte stream at its current
// position.
//
// Hostile input: every read is bounds-checked, code lengths that oversubscribe
// the code space, codes that name no symbol, matches that reach before the
// start of the output or past its end, input that runs out, and more than a
// few bytes of input left over all end the decoding with a status. Memory is
// the 64 KiB table held by the decoder; nothing is allocated from the input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace pw {

enum class XpressStatus {
    Ok,
    TruncatedInput,  // the input ended before the output was complete
    BadTable,        // code lengths oversubscribe the code space, or name no symbol
    BadCode,         // the bits name no symbol of the table
    BadMatch,        // a distance before the start of the output, or a bad length escape
    OutputOverrun,   // a match runs past the end of the output
    TrailingInput,   // input left over after the output was complete
};

const char* xpressStatusText(XpressStatus status);

struct XpressResult {
    XpressStatus status = XpressStatus::Ok;
    size_t produced = 0;  // output bytes written (all of them when Ok)
    size_t consumed = 0;  // input bytes read
};

class XpressHuffmanDecoder {
public:
    static constexpr size_t kBlockSize = 65536;
    static constexpr size_t kTableBytes = 256;
    static constexpr size_t kSymbols = 512;
    static constexpr unsigned kMaxCodeLength = 15;
    // Input bytes tolerated after the output is complete (encoders flush the
    // last partial word and its lookahead).
    static constexpr size_t kMaxTrailingBytes = 16;

    // Decodes `input` to fill `output` exactly (its size is the decoded size
    // the container announces).
    XpressResult expand(std::span<const uint8_t> input, std::span<uint8_t> output);

private:
    bool buildTable(std::span<const uint8_t> lengths);

    // Entry: symbol in the low 9 bits, code length in the next 4; kNoSymbol
    // where no code leads.
    static constexpr uint16_t kNoSymbol = 0xFFFF;
    std::array<uint16_t, size_t(1) << kMaxCodeLength> table_{};
};

}  // namespace pw
