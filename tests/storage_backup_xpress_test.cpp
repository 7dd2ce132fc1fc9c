// The Xpress Huffman decoder of compressed backups, on inputs derived by hand
// from the coding rules: canonical codes from the 4-bit code lengths, bits
// read most significant first from 16-bit little-endian words, matches with
// distance bits and length escapes; and on damaged inputs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/backup/XpressHuffmanDecoder.h"
#include "tools/fixtures/BackupFixture.h"

namespace pw {
namespace {

// A 256-byte code length table with the given (symbol, length) pairs.
std::vector<uint8_t> table(std::initializer_list<std::pair<unsigned, unsigned>> lengths) {
    std::vector<uint8_t> bytes(256, 0);
    for (auto [symbol, length] : lengths) bytes[symbol / 2] |= uint8_t((symbol & 1) ? length << 4 : length);
    return bytes;
}

std::vector<uint8_t> concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Decoded {
    XpressStatus status;
    std::string text;
    size_t consumed;
};

Decoded expand(const std::vector<uint8_t>& input, size_t size) {
    XpressHuffmanDecoder decoder;
    std::vector<uint8_t> out(size, 0);
    XpressResult result = decoder.expand(input, out);
    return {result.status, std::string(out.begin(), out.begin() + long(result.produced)), result.consumed};
}

// 'a' = 0, 'b' = 10, match symbol 272 (one distance bit, length 3) = 11.
// Bits 0 0 10 11 0 -> "aab", then 3 bytes from distance 2: "aababa".
TEST(XpressHuffman, LiteralsAndAMatchWithDistanceBits) {
    auto input = concat(table({{'a', 1}, {'b', 2}, {272, 2}}), {0x00, 0x2C, 0x00, 0x00});
    Decoded d = expand(input, 6);
    EXPECT_EQ(d.status, XpressStatus::Ok);
    EXPECT_EQ(d.text, "aababa");
    EXPECT_EQ(d.consumed, input.size());
}

// 'a' = 0, symbol 271 (no distance bits, length escape) = 1. Bits 0 1, then
// the length byte 2 read after the two loaded words: length 2 + 15 + 3.
TEST(XpressHuffman, LengthEscapeByte) {
    auto input = concat(table({{'a', 1}, {271, 1}}), {0x00, 0x40, 0x00, 0x00, 0x02});
    Decoded d = expand(input, 21);
    EXPECT_EQ(d.status, XpressStatus::Ok);
    EXPECT_EQ(d.text, std::string(21, 'a'));
}

// 'a' = 0, 'b' = 1: seventeen zero bits and a one need a third word.
TEST(XpressHuffman, RefillsAWordAfterSixteenBits) {
    auto input = concat(table({{'a', 1}, {'b', 1}}), {0x00, 0x00, 0x00, 0x40, 0x00, 0x00});
    Decoded d = expand(input, 18);
    EXPECT_EQ(d.status, XpressStatus::Ok);
    EXPECT_EQ(d.text, std::string(17, 'a') + "b");
    EXPECT_EQ(d.consumed, input.size());
}

TEST(XpressHuffman, DamagedInputsEndWithTheirStatus) {
    const auto good = concat(table({{'a', 1}, {'b', 2}, {272, 2}}), {0x00, 0x2C, 0x00, 0x00});
    struct Case {
        const char* name;
        std::vector<uint8_t> input;
        size_t size;
        XpressStatus status;
    };
    std::vector<uint8_t> trailing = good;
    trailing.resize(good.size() + 20, 0);
    const std::vector<Case> cases = {
        {"no input", {}, 1, XpressStatus::TruncatedInput},
        {"table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), 6, XpressStatus::TruncatedInput},
        {"no code at all", concat(std::vector<uint8_t>(256, 0), {0, 0, 0, 0}), 6, XpressStatus::BadTable},
        {"oversubscribed lengths", concat(std::vector<uint8_t>(256, 0x11), {0, 0, 0, 0}), 6, XpressStatus::BadTable},
        // Only 'a' = 0: the bit 1 names nothing.
        {"code naming nothing", concat(table({{'a', 1}}), {0x00, 0x80, 0x00, 0x00}), 2, XpressStatus::BadCode},
        // 272 first: distance 2 before any output.
        {"distance before the start", concat(table({{'a', 1}, {'b', 2}, {272, 2}}), {0x00, 0xC0, 0x00, 0x00}), 6,
         XpressStatus::BadMatch},
        // 'a' then a match of 20 bytes into an output of 5.
        {"match past the end", concat(table({{'a', 1}, {271, 1}}), {0x00, 0x40, 0x00, 0x00, 0x02}), 5,
         XpressStatus::OutputOverrun},
        // The length byte is missing.
        {"length escape cut off", concat(table({{'a', 1}, {271, 1}}), {0x00, 0x40, 0x00, 0x00}), 21,
         XpressStatus::TruncatedInput},
        // Seventeen bits need a third word that is not there.
        {"word cut off", concat(table({{'a', 1}, {'b', 1}}), {0x00, 0x00, 0x00, 0x40}), 18,
         XpressStatus::TruncatedInput},
        {"input left over", trailing, 6, XpressStatus::TrailingInput},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(expand(c.input, c.size).status, c.status);
    }
}

TEST(XpressHuffman, FixtureCodingRoundTrips) {
    std::vector<uint8_t> input(65536);
    uint32_t state = 12345;
    for (size_t i = 0; i < input.size();) {
        state = state * 1103515245u + 12345u;
        // Stretches of random bytes and runs of every length class.
        size_t run = (state >> 8) % 400;
        uint8_t value = uint8_t(state >> 20);
        if ((state >> 4) % 3 == 0) run = 1;
        for (size_t k = 0; k < run && i < input.size(); ++k, ++i)
            input[i] = run == 1 ? uint8_t(state >> (k % 24)) : value;
    }
    std::vector<uint8_t> coded = fixtures::encodeXpressHuffmanFixture(input);
    XpressHuffmanDecoder decoder;
    std::vector<uint8_t> out(input.size());
    XpressResult result = decoder.expand(coded, out);
    EXPECT_EQ(result.status, XpressStatus::Ok);
    EXPECT_EQ(result.consumed, coded.size());
    EXPECT_EQ(out, input);
}

}  // namespace
}  // namespace pw
