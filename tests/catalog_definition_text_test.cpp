// Rebuilding definition texts from the pieces of the object definition table.

#include <gtest/gtest.h>

#include "catalog/DefinitionText.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;

// The bytes of `text` as UTF-16LE (ASCII only).
ByteVector wide(const std::string& text) {
    ByteVector bytes;
    for (char c : text) {
        bytes.push_back(uint8_t(c));
        bytes.push_back(0);
    }
    return bytes;
}

ByteVector narrow(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// The rows keep the stored bytes themselves: the text of hexadecimal digits
// the rows once carried, and its parser, are gone.

TEST(CatalogDefinitionText, PiecesOfOneObjectAreJoinedInOrder) {
    std::vector<DefinitionRow> rows = {
        {10, 0, wide("CREATE PROCEDURE p ")},
        {11, 0, wide("other object")},
        {10, 0, wide("AS SELECT 1 ")},
        {10, 0, wide("-- end")},
    };
    EXPECT_EQ(definitionTextFor(rows, 10), "CREATE PROCEDURE p AS SELECT 1 -- end");
    EXPECT_EQ(definitionTextFor(rows, 1), "");  // object ids compare exactly
    EXPECT_EQ(definitionTextFor(rows, 99), "");
}

TEST(CatalogDefinitionText, WideAndSingleBytePieces) {
    // A zero byte only at the start keeps a piece single-byte.
    std::vector<DefinitionRow> leadingZero = {{5, 0, {0x00, 0x41, 0x42, 0x43}}};
    EXPECT_EQ(definitionTextFor(leadingZero, 5), std::string("\0ABC", 4));
    // Single-byte text of code page 1252.
    std::vector<DefinitionRow> ansi = {{6, 0, {0x43, 0x61, 0x66, 0x80}}};
    EXPECT_EQ(definitionTextFor(ansi, 6), "Caf\xE2\x82\xAC");
    // A single-byte piece equal to the text so far is dropped.
    std::vector<DefinitionRow> repeated = {{7, 0, narrow("same")}, {7, 0, narrow("same")}, {7, 0, narrow("!")}};
    EXPECT_EQ(definitionTextFor(repeated, 7), "same!");
    // Non-Latin UTF-16 text (recognised by the zero bytes of its ASCII part).
    std::vector<DefinitionRow> wideText = {{8, 0, {0x28, 0x00, 0x63, 0x67, 0xE1, 0x54, 0x29, 0x00}}};
    EXPECT_EQ(definitionTextFor(wideText, 8), "(\xE6\x9D\xA3\xE5\x93\xA1)");
    // Empty values contribute nothing.
    std::vector<DefinitionRow> empty = {{9, 0, {}}, {9, 0, {}}, {9, 0, wide("x")}};
    EXPECT_EQ(definitionTextFor(empty, 9), "x");
}

TEST(CatalogDefinitionText, ComputedColumnTextsAreFilteredBySubId) {
    std::vector<DefinitionRow> rows = {
        {20, 1, wide("([a]+(1))")},
        {20, 2, wide("([b]*(2))")},
        {20, 2, {}},
        {21, 2, wide("other")},
    };
    EXPECT_EQ(definitionTextFor(rows, 20, 2), "([b]*(2))");
    EXPECT_EQ(definitionTextFor(rows, 20, 3), "");
}

}  // namespace
}  // namespace pw
