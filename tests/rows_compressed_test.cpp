// Row- and page-compressed records rebuilt into the ordinary layout: every
// fixed-length type re-expanded as its uncompressed form, empty values,
// bits, Unicode compression, anchor prefixes and the page dictionary.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/RowsFixtureFile.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"
#include "tools/fixtures/TableFixtures.h"
#include "values/ColumnPlan.h"
#include "values/CompressedValues.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;
using fixtures::CompressedRecord;
using fixtures::PageBuilder;
using fixtures::storedColumn;
using test::layoutOf;

ByteVector bytesOf(const std::string& text) { return ByteVector(text.begin(), text.end()); }

ByteVector le(uint64_t value, size_t width) {
    ByteVector out(width);
    for (size_t i = 0; i < width; ++i) out[i] = uint8_t(value >> (8 * i));
    return out;
}

// What the column plan gives the re-expansion of a column of this type.
CompressedColumnType column(TypeCode code, int16_t maxLength, uint8_t precision = 0, uint8_t scale = 0) {
    TableLayout layout =
        layoutOf({storedColumn(code, maxLength, "c", 1, isFixedLengthType(code) ? 4 : -1, 1, precision, scale)});
    return makeTablePlan(layout, TextDecoding{}).columns[0].compressed;
}

struct ExpansionCase {
    const char* label;
    CompressedColumnType column;
    ByteVector stored;
    ByteVector expected;
};

TEST(RowsCompressed, EveryFixedLengthTypeIsReExpandedToItsOrdinaryBytes) {
    double half = 0.5;
    uint64_t halfBits;
    std::memcpy(&halfBits, &half, 8);
    float quarter = -0.25f;
    uint32_t quarterBits;
    std::memcpy(&quarterBits, &quarter, 4);
    const std::vector<ExpansionCase> cases = {
        {"int 5 in one byte", column(TypeCode::Int, 4), {0x85}, le(5, 4)},
        {"int -1 in one byte", column(TypeCode::Int, 4), {0x7F}, le(0xFFFFFFFF, 4)},
        {"int 300", column(TypeCode::Int, 4), {0x81, 0x2C}, le(300, 4)},
        {"int zero is empty", column(TypeCode::Int, 4), {}, le(0, 4)},
        {"bigint -2", column(TypeCode::BigInt, 8), {0x7E}, le(~1ull, 8)},
        {"smallint", column(TypeCode::SmallInt, 2), {0x80, 0xFF}, le(255, 2)},
        {"tinyint keeps its byte", column(TypeCode::TinyInt, 1), {0xC8}, {0xC8}},
        {"money", column(TypeCode::Money, 8), {0x81, 0xE2, 0x40}, le(123456, 8)},
        {"smallmoney", column(TypeCode::SmallMoney, 4), {0x7F, 0x85}, le(uint32_t(-123), 4)},
        {"datetime days and ticks",
         column(TypeCode::DateTime, 8),
         {0x80, 0x8C, 0xA0, 0x00, 0x00, 0x01, 0x2C},
         {0x2C, 0x01, 0x00, 0x00, 0xA0, 0x8C, 0x00, 0x00}},
        {"smalldatetime", column(TypeCode::SmallDateTime, 4), {0x80, 0x01, 0x00, 0x3D}, {0x3D, 0x00, 0x01, 0x00}},
        {"date", column(TypeCode::Date, 3), {0x80, 0x01}, le(1, 3)},
        {"time", column(TypeCode::Time, 5), {0x80, 0x10}, le(16, 5)},
        {"datetime2", column(TypeCode::DateTime2, 8), {0x81}, le(1, 8)},
        {"float 0.5", column(TypeCode::Float, 8), {0x3F, 0xE0}, le(halfBits, 8)},
        {"real -0.25", column(TypeCode::Real, 4), {0xBE, 0x80}, le(quarterBits, 4)},
        {"decimal 12.50", column(TypeCode::Decimal, 5, 5, 2), {0xC1, 0x03, 0x1F, 0x40}, {1, 0xE2, 0x04, 0, 0}},
        {"decimal zero", column(TypeCode::Decimal, 9, 10, 2), {}, {1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"char padded with blanks", column(TypeCode::Char, 5), bytesOf("ab"), bytesOf("ab   ")},
        {"char all blanks is empty", column(TypeCode::Char, 3), {}, bytesOf("   ")},
        {"binary padded with zeros", column(TypeCode::Binary, 4), {1}, {1, 0, 0, 0}},
        {"nchar from SCSU, padded", column(TypeCode::NChar, 8), bytesOf("ABC"), {'A', 0, 'B', 0, 'C', 0, ' ', 0}},
        {"nvarchar of even length is UTF-16", column(TypeCode::NVarChar, 20), {0x41, 0x04}, {0x41, 0x04}},
        {"nvarchar from SCSU", column(TypeCode::NVarChar, 20), bytesOf("Hi!"), {'H', 0, 'i', 0, '!', 0}},
        {"uniqueidentifier", column(TypeCode::UniqueIdentifier, 16), ByteVector(16, 7), ByteVector(16, 7)},
        {"varchar keeps its bytes", column(TypeCode::VarChar, 9), bytesOf("x y"), bytesOf("x y")},
    };
    for (const ExpansionCase& c : cases) {
        SCOPED_TRACE(c.label);
        ByteVector out;
        expandCompressedValue(Bytes(c.stored.data(), c.stored.size()), c.column, out);
        EXPECT_EQ(out, c.expected);
    }
}

TableLayout mixedLayout() {
    return layoutOf({
        storedColumn(TypeCode::Int, 4, "id", 1, 4, 1),
        storedColumn(TypeCode::VarChar, 20, "name", 2, -1, 2),
        storedColumn(TypeCode::Int, 4, "missing", 3, 8, 3),
        storedColumn(TypeCode::Bit, 1, "yes", 4, 12, 4),
        storedColumn(TypeCode::Bit, 1, "no", 5, 12, 5),
        storedColumn(TypeCode::Char, 4, "code", 6, 13, 6),
        storedColumn(TypeCode::NVarChar, 40, "city", 7, -2, 7),
        storedColumn(TypeCode::Decimal, 5, "rate", 8, 17, 8, 5, 2),
        storedColumn(TypeCode::DateTime, 8, "stamp", 9, 22, 9),
    });
}

TEST(RowsCompressed, ARowCompressedRecordDecodesAsItsUncompressedForm) {
    CompressedRecord record;
    // id 5 · name "abc" · NULL · bit 1 · bit 0 · "ab" · long SCSU city · 12.50 · 1900-01-02 00:00:01
    record.codes = {2, 4, 0, 11, 1, 3, 10, 5, 6};
    record.shortData = {0x85, 'a', 'b', 'c', 'a', 'b', 0xC1, 0x03, 0x1F, 0x40, 0x81, 0x00, 0x00, 0x01, 0x2C};
    record.longValues.push_back({bytesOf("Cologne, Germany"), false});  // 16 bytes: even, plain UTF-16 would
    record.longValues.back().bytes.push_back('!');                      // be 34; odd length: SCSU
    auto decoded = test::decodeRecords({record.build()}, mixedLayout());
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->text(0, 0), "5");
    EXPECT_EQ(decoded->text(0, 1), "abc");
    EXPECT_TRUE(decoded->value(0, 2).isNull());
    EXPECT_EQ(decoded->text(0, 3), "True");
    EXPECT_EQ(decoded->text(0, 4), "False");
    EXPECT_EQ(decoded->text(0, 5), "ab  ");
    EXPECT_EQ(decoded->text(0, 6), "Cologne, Germany!");
    EXPECT_EQ(decoded->text(0, 7), "12.50");
    // 81 00 00 01 2C: the sign bit restored, 0x01_0000_012C: day 1, 300 ticks
    EXPECT_EQ(decoded->text(0, 8), "1900-01-02 00:00:01.000");
    EXPECT_TRUE(decoded->damage.empty()) << decoded->damage.summary();
}

TEST(RowsCompressed, ARecordWhoseColumnCountDiffersIsRejected) {
    // Two columns where the table has nine: no row, one record rejected (it
    // was once kept, its short data taken for the fixed part).
    CompressedRecord record;
    record.codes = {2, 4};
    record.shortData = {0x85, 'a', 'b', 'c'};
    auto decoded = test::decodeRecords({record.build()}, mixedLayout());
    EXPECT_EQ(decoded->accepted, (std::vector<bool>{false}));
    EXPECT_EQ(decoded->rows.size(), 0u);
    EXPECT_EQ(decoded->damage.count(DamageKind::RecordRejected), 1u);
    EXPECT_EQ(decoded->damage.total(), 1u);
}

// A page-compressed page: the compression information after the header
// (flags, modification count, dictionary offset, size), the anchor record
// in CD form, then the dictionary.
PageBytes pageCompressedPage(const ByteVector& anchor, const std::vector<ByteVector>& dictionary,
                             const std::vector<ByteVector>& records) {
    ByteVector dict;
    fixtures::appendU16(dict, uint16_t(dictionary.size()));
    size_t end = 2 + 2 * dictionary.size();
    for (const ByteVector& entry : dictionary) {
        end += entry.size();
        fixtures::appendU16(dict, uint16_t(end));
    }
    for (const ByteVector& entry : dictionary) dict.insert(dict.end(), entry.begin(), entry.end());
    ByteVector info = {0x06};  // anchor and dictionary
    fixtures::appendU16(info, 0);
    fixtures::appendU16(info, uint16_t(7 + anchor.size()));  // the dictionary, from byte 96
    fixtures::appendU16(info, uint16_t(7 + anchor.size() + dict.size()));
    info.insert(info.end(), anchor.begin(), anchor.end());
    info.insert(info.end(), dict.begin(), dict.end());
    PageBuilder builder(20, test::kFixtureTableId, 1);
    builder.setTypeFlagBits(0x80);
    builder.addUnslotted(info);
    for (const ByteVector& record : records) builder.addRecord(record);
    return builder.build();
}

TEST(RowsCompressed, AnchorPrefixesAndDictionarySymbols) {
    TableLayout layout = layoutOf({
        storedColumn(TypeCode::VarChar, 20, "prefixed", 1, -1, 1),
        storedColumn(TypeCode::Int, 4, "plain", 2, 4, 2),
        storedColumn(TypeCode::VarChar, 20, "symbol", 3, -2, 3),
        storedColumn(TypeCode::VarChar, 20, "asAnchor", 4, -3, 4),
        storedColumn(TypeCode::Int, 4, "symbolInt", 5, 8, 5),
    });
    CompressedRecord anchor;
    anchor.codes = {7, 0, 1, 4, 0};
    anchor.shortData = {'A', 'B', 'C', 'D', 'E', 'F', 'Q', 'R', 'S'};
    CompressedRecord row;
    row.codes = {4, 2, 12, 1, 12};
    row.shortData = {3, 'X', 'Y', 0x85, 0, 1};
    CompressedRecord unknownSymbol = row;
    unknownSymbol.codes = {3, 2, 12, 1, 12};
    unknownSymbol.shortData = {0, 'Z', 0x86, 7, 1};
    test::RowsFixtureFile fixture;
    fixture.image.setPage(
        20, pageCompressedPage(anchor.build(), {bytesOf("Hello"), {0x82}}, {row.build(), unknownSymbol.build()}));
    auto read = fixture.readTable(layout);
    ASSERT_EQ(read->rows.size(), 2u);
    std::vector<std::string> first;
    for (size_t c = 0; c < 5; ++c) first.push_back(read->text(0, c));
    EXPECT_EQ(first, (std::vector<std::string>{"ABCXY", "5", "Hello", "QRS", "2"}));
    EXPECT_EQ(read->text(1, 0), "Z");
    EXPECT_EQ(read->text(1, 1), "6");
    EXPECT_TRUE(read->value(1, 2).isNull());  // symbol 7: the page has two
    EXPECT_EQ(read->text(1, 4), "2");
    EXPECT_EQ(read->damage.count(DamageKind::ValueUndecodable), 1u);  // the missing symbol is counted
    EXPECT_EQ(read->damage.total(), 1u) << read->damage.summary();
}

}  // namespace
}  // namespace pw
