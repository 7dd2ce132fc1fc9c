#include "storage/backup/XpressHuffmanDecoder.h"

#include <algorithm>

namespace pw {

const char* xpressStatusText(XpressStatus status) {
    switch (status) {
        case XpressStatus::Ok: return "ok";
        case XpressStatus::TruncatedInput: return "compressed data ends early";
        case XpressStatus::BadTable: return "invalid Huffman code lengths";
        case XpressStatus::BadCode: return "bits that name no symbol";
        case XpressStatus::BadMatch: return "match before the start of the data";
        case XpressStatus::OutputOverrun: return "match runs past the decoded size";
        case XpressStatus::TrailingInput: return "compressed data left over";
    }
    return "unknown";
}

bool XpressHuffmanDecoder::buildTable(std::span<const uint8_t> lengths) {
    // Canonical codes: by increasing length, and by symbol within a length.
    std::array<uint16_t, kMaxCodeLength + 1> counts{};
    for (size_t symbol = 0; symbol < kSymbols; ++symbol) {
        uint8_t packed = lengths[symbol / 2];
        unsigned length = (symbol & 1) ? (packed >> 4) : (packed & 0x0F);
        ++counts[length];
    }
    if (counts[0] == kSymbols) return false;
    uint32_t used = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        used += uint32_t(counts[length]) << (kMaxCodeLength - length);
        if (used > table_.size()) return false;
    }
    size_t next = 0;
    for (unsigned length = 1; length <= kMaxCodeLength; ++length) {
        if (counts[length] == 0) continue;
        const size_t span = size_t(1) << (kMaxCodeLength - length);
        for (size_t symbol = 0; symbol < kSymbols; ++symbol) {
            uint8_t packed = lengths[symbol / 2];
            unsigned symbolLength = (symbol & 1) ? (packed >> 4) : (packed & 0x0F);
            if (symbolLength != length) continue;
            std::fill_n(table_.begin() + long(next), span, uint16_t(symbol | (length << 9)));
            next += span;
        }
    }
    std::fill(table_.begin() + long(next), table_.end(), kNoSymbol);
    return true;
}

XpressResult XpressHuffmanDecoder::expand(std::span<const uint8_t> input, std::span<uint8_t> output) {
    XpressResult result;
    size_t in = 0;
    size_t out = 0;
    auto fail = [&](XpressStatus status) {
        result.status = status;
        result.produced = out;
        result.consumed = in;
        return result;
    };
    auto word = [&](size_t at) { return uint32_t(input[at]) | (uint32_t(input[at + 1]) << 8); };

    while (out < output.size()) {
        if (input.size() - in < kTableBytes + 4) return fail(XpressStatus::TruncatedInput);
        if (!buildTable(input.subspan(in, kTableBytes))) return fail(XpressStatus::BadTable);
        in += kTableBytes;
        // A 32-bit window: its top 16 + `extra` bits are unread stream bits.
        uint32_t bits = (word(in) << 16) | word(in + 2);
        in += 4;
        int extra = 16;
        auto refill = [&]() -> bool {
            if (extra >= 0) return true;
            if (input.size() - in < 2) return false;
            bits |= word(in) << unsigned(-extra);
            in += 2;
            extra += 16;
            return true;
        };
        const size_t blockEnd = out + std::min(kBlockSize, output.size() - out);
        while (out < blockEnd) {
            uint16_t entry = table_[bits >> (32 - kMaxCodeLength)];
            if (entry == kNoSymbol) return fail(XpressStatus::BadCode);
            unsigned length = entry >> 9;
            unsigned symbol = entry & 0x1FF;
            bits <<= length;
            extra -= int(length);
            if (!refill()) return fail(XpressStatus::TruncatedInput);
            if (symbol < 256) {
                output[out++] = uint8_t(symbol);
                continue;
            }
            symbol -= 256;
            size_t matchLength = symbol & 0x0F;
            unsigned distanceBits = symbol >> 4;
            if (matchLength == 15) {
                if (input.size() - in < 1) return fail(XpressStatus::TruncatedInput);
                matchLength = input[in++];
                if (matchLength == 255) {
                    if (input.size() - in < 2) return fail(XpressStatus::TruncatedInput);
                    matchLength = word(in);
                    in += 2;
                    if (matchLength == 0) {
                        if (input.size() - in < 4) return fail(XpressStatus::TruncatedInput);
                        matchLength = size_t(word(in)) | (size_t(word(in + 2)) << 16);
                        in += 4;
                    }
                    if (matchLength < 15) return fail(XpressStatus::BadMatch);
                    matchLength -= 15;
                }
                matchLength += 15;
            }
            matchLength += 3;
            size_t distance = size_t(1) << distanceBits;
            if (distanceBits > 0) {
                distance |= bits >> (32 - distanceBits);
                bits <<= distanceBits;
                extra -= int(distanceBits);
                if (!refill()) return fail(XpressStatus::TruncatedInput);
            }
            if (distance > out) return fail(XpressStatus::BadMatch);
            if (matchLength > output.size() - out) return fail(XpressStatus::OutputOverrun);
            // Byte by byte: the source may overlap what is being written.
            for (size_t i = 0; i < matchLength; ++i, ++out) output[out] = output[out - distance];
        }
    }
    if (input.size() - in > kMaxTrailingBytes) return fail(XpressStatus::TrailingInput);
    result.produced = out;
    result.consumed = in;
    return result;
}

}  // namespace pw
