// Large values: text pointers and in-row roots followed through SMALL_ROOT,
// INTERNAL, DATA and large-root records at two levels; row overflow; xml
// off the row; listing placeholders; character data never narrowed; a
// link cycle and absurd nesting end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows/LargeValueReader.h"
#include "tests/RowsFixtureFile.h"
#include "tools/fixtures/LobFixtures.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"
#include "tools/fixtures/TableFixtures.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;
using fixtures::LobLink;
using fixtures::OrdinaryRecord;
using fixtures::PageBuilder;
using fixtures::rowId;
using fixtures::storedColumn;

constexpr int32_t kObject = test::kFixtureTableId;
constexpr int32_t kDataPage = 20;

ByteVector bytesOf(const std::string& text) { return ByteVector(text.begin(), text.end()); }

// <a/> in binary xml: name "a", qualified name 1, element, end of
// attributes, end of element.
ByteVector smallXml() {
    return {0xDF, 0xFF, 0x01, 0xB0, 0x04, 0xF0, 0x01, 'a', 0x00, 0xEF, 0x00, 0x00, 0x01, 0xF8, 0x01, 0xF5, 0xF7};
}

// A fixture file with large-value pages and one data page at page 20 whose
// single record holds an int and one complex column.
class RowsLargeValues : public ::testing::Test {
protected:
    // Places records on large-value page `page`, slot by slot.
    void textPage(int32_t page, const std::vector<ByteVector>& records) {
        PageBuilder builder(page, kObject, 3, 1, 256);
        for (const ByteVector& record : records) builder.addRecord(record);
        fixture.image.setPage(uint32_t(page), builder.build());
    }

    // Reads the table whose one row's second column holds `complexBytes`.
    std::unique_ptr<test::TableRows> read(const TableColumn& column, const ByteVector& complexBytes) {
        OrdinaryRecord record;
        record.columnCount = 2;
        record.fixed = {7, 0, 0, 0};
        record.variable.push_back({complexBytes, true});
        PageBuilder page(kDataPage, kObject, 1);
        page.addRecord(record.build());
        fixture.image.setPage(kDataPage, page.build());
        fixture.open();
        TableLayout layout = test::layoutOf({storedColumn(TypeCode::Int, 4, "id", 1, 4, 1), column});
        auto rows = fixture.readTable(layout, options, {}, text);
        EXPECT_EQ(rows->rows.size(), 1u);
        return rows;
    }
    // The text of the second column of that row.
    std::string row(const TableColumn& column, const ByteVector& complexBytes) {
        auto rows = read(column, complexBytes);
        return rows->rows.empty() ? std::string("<no row>") : rows->text(0, 1);
    }

    static TableColumn column(TypeCode code, int16_t maxLength) {
        return storedColumn(code, maxLength, "value", 2, -1, 2);
    }

    test::RowsFixtureFile fixture;
    TableReadOptions options;
    TextDecoding text;
};

TEST_F(RowsLargeValues, TextPointerToASmallRootOfNtext) {
    textPage(30, {fixtures::smallRootRecord(fixtures::utf16le("AB"))});
    auto rows = read(column(TypeCode::NText, 16), fixtures::textPointer(rowId(30, 0)));
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->value(0, 1).kind, ValueKind::Text);
    EXPECT_EQ(rows->text(0, 1), "AB");
    EXPECT_TRUE(rows->damage.empty()) << rows->damage.summary();
}

TEST_F(RowsLargeValues, UnicodeIsNeverNarrowedAndSurvivesAnOddSplit) {
    ByteVector text16 = fixtures::utf16le("Ωμέγα 中文 AZ");
    ByteVector first(text16.begin(), text16.begin() + 3);  // the split falls inside a character
    ByteVector second(text16.begin() + 3, text16.end());
    textPage(30, {fixtures::largeRootRecord({{rowId(31, 0), 3}, {rowId(32, 0), uint32_t(second.size())}})});
    textPage(31, {fixtures::dataRecord(first)});
    textPage(32, {fixtures::dataRecord(second)});
    EXPECT_EQ(row(column(TypeCode::NText, 16), fixtures::textPointer(rowId(30, 0))), "Ωμέγα 中文 AZ");
}

TEST_F(RowsLargeValues, TextGoesThroughItsCollationCodePage) {
    text.databaseCollationId = 53250;
    text.databaseCodePage = 1251;
    textPage(30, {fixtures::smallRootRecord({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})});
    TableColumn narrow = column(TypeCode::Text, 16);
    narrow.schema.collationId = 53250;
    EXPECT_EQ(row(narrow, fixtures::textPointer(rowId(30, 0))), "Привет");
}

TEST_F(RowsLargeValues, ImageThroughALargeRootWithTwoDataPieces) {
    textPage(30, {fixtures::largeRootRecord({{rowId(31, 0), 2}, {rowId(31, 1), 3}})});
    textPage(31, {fixtures::dataRecord({0x00, 0x01}), fixtures::dataRecord({0x02, 0x03, 0xFF})});
    EXPECT_EQ(row(column(TypeCode::Image, 16), fixtures::textPointer(rowId(30, 0))), "0x00010203FF");
}

TEST_F(RowsLargeValues, TreesOfTwoLevelsThroughInternalNodes) {
    // root -> INTERNAL (two DATA) and INTERNAL (one DATA)
    textPage(30, {fixtures::largeRootRecord({{rowId(31, 0), 4}, {rowId(31, 1), 2}}, 1)});
    textPage(31, {fixtures::internalRecord({{rowId(32, 0), 2}, {rowId(32, 1), 4}}),
                  fixtures::internalRecord({{rowId(33, 0), 2}})});
    textPage(32, {fixtures::dataRecord(bytesOf("ab")), fixtures::dataRecord(bytesOf("cd"))});
    textPage(33, {fixtures::dataRecord(bytesOf("ef"))});
    EXPECT_EQ(row(column(TypeCode::Text, 16), fixtures::textPointer(rowId(30, 0))), "abcdef");
}

TEST_F(RowsLargeValues, MissingPartsGiveAnEmptyValueNotNull) {
    textPage(30, {fixtures::smallRootRecord({})});
    // No record at slot 5: a value that cannot be read, shown empty and counted.
    auto beyond = read(column(TypeCode::Text, 16), fixtures::textPointer(rowId(30, 5)));
    ASSERT_EQ(beyond->rows.size(), 1u);
    EXPECT_FALSE(beyond->value(0, 1).isNull());
    EXPECT_EQ(beyond->value(0, 1).kind, ValueKind::Invalid);
    EXPECT_EQ(beyond->text(0, 1), "");
    EXPECT_EQ(beyond->damage.count(DamageKind::LargeValueIncomplete), 1u);
    // A root holding no bytes: an empty value.
    auto empty = read(column(TypeCode::Image, 16), fixtures::textPointer(rowId(30, 0)));
    ASSERT_EQ(empty->rows.size(), 1u);
    EXPECT_EQ(empty->value(0, 1).kind, ValueKind::Binary);
    EXPECT_EQ(empty->text(0, 1), "0x");
    EXPECT_TRUE(empty->damage.empty()) << empty->damage.summary();
}

TEST_F(RowsLargeValues, RowOverflowRootWithAStrayFileNumber) {
    textPage(30, {fixtures::dataRecord(bytesOf("overflowing text"))});
    ByteVector root = fixtures::inRowRoot(2, {{rowId(30, 0, 1500), 16}});
    EXPECT_EQ(row(column(TypeCode::VarChar, 8000), root), "overflowing text");
}

TEST_F(RowsLargeValues, MaxValueOutOfTheRowSkipsEmptyLinks) {
    textPage(30, {fixtures::dataRecord({0xDE, 0xAD}), fixtures::dataRecord({0xBE, 0xEF})});
    ByteVector root = fixtures::inRowRoot(4, {{rowId(30, 0), 2}, {rowId(30, 9), 0}, {rowId(30, 1), 2}});
    EXPECT_EQ(row(column(TypeCode::VarBinary, -1), root), "0xDEADBEEF");
}

TEST_F(RowsLargeValues, XmlOffTheRowIsConverted) {
    const ByteVector xml = smallXml();
    ByteVector head(xml.begin(), xml.begin() + 7), tail(xml.begin() + 7, xml.end());
    textPage(30, {fixtures::dataRecord(head), fixtures::dataRecord(tail)});
    ByteVector root = fixtures::inRowRoot(4, {{rowId(30, 0), 7}, {rowId(30, 1), uint32_t(tail.size())}});
    auto rows = read(column(TypeCode::Xml, -1), root);
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->value(0, 1).kind, ValueKind::Xml);
    EXPECT_EQ(rows->text(0, 1), "<a />");
}

TEST_F(RowsLargeValues, ListingShowsPlaceholdersButReadsRowOverflow) {
    options.decode.readLargeValues = false;
    textPage(30, {fixtures::dataRecord(bytesOf("read anyway"))});
    auto image = read(column(TypeCode::Image, 16), fixtures::textPointer(rowId(30, 0)));
    ASSERT_EQ(image->rows.size(), 1u);
    EXPECT_EQ(image->value(0, 1).kind, ValueKind::LargeValueReference);
    EXPECT_EQ(image->value(0, 1).largeForm, LargeValueForm::TextPointer);
    EXPECT_EQ(image->text(0, 1), "<BINARY DATA>");
    auto large = read(column(TypeCode::VarBinary, -1), fixtures::inRowRoot(4, {{rowId(30, 0), 11}}));
    ASSERT_EQ(large->rows.size(), 1u);
    EXPECT_EQ(large->value(0, 1).largeForm, LargeValueForm::LargeRoot);
    EXPECT_EQ(large->text(0, 1), "<BIG BINARY DATA>");
    EXPECT_EQ(row(column(TypeCode::VarChar, 8000), fixtures::inRowRoot(2, {{rowId(30, 0), 11}})), "read anyway");
}

TEST_F(RowsLargeValues, ALinkCycleEnds) {
    // root -> INTERNAL A -> (DATA, INTERNAL B) ; B -> (A, root, itself)
    textPage(30, {fixtures::largeRootRecord({{rowId(31, 0), 1}}, 2)});
    textPage(31, {fixtures::internalRecord({{rowId(32, 0), 1}, {rowId(31, 1), 2}}),
                  fixtures::internalRecord({{rowId(31, 0), 1}, {rowId(30, 0), 1}, {rowId(31, 1), 1}})});
    textPage(32, {fixtures::dataRecord(bytesOf("x"))});
    auto rows = read(column(TypeCode::Text, 16), fixtures::textPointer(rowId(30, 0)));
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_EQ(rows->text(0, 1), "x");
    EXPECT_EQ(rows->damage.count(DamageKind::LargeValueIncomplete), 1u);  // the link back is counted once
}

TEST_F(RowsLargeValues, AbsurdNestingEnds) {
    // Forty INTERNAL nodes, each linking to the next, the last to a DATA piece.
    const int depth = 40;
    fixture.image = fixtures::DatabaseImage(96);
    fixture.image.addStandardPages("rows", 661, 872468488);
    for (int k = 0; k < depth; ++k) textPage(30 + k, {fixtures::internalRecord({{rowId(31 + k, 0), 1}})});
    textPage(30 + depth, {fixtures::dataRecord(bytesOf("deep"))});
    auto rows = read(column(TypeCode::Text, 16), fixtures::textPointer(rowId(30, 0)));
    ASSERT_EQ(rows->rows.size(), 1u);
    EXPECT_FALSE(rows->value(0, 1).isNull());
    EXPECT_EQ(rows->text(0, 1), "");  // deeper than any real tree: not followed
    EXPECT_EQ(rows->damage.count(DamageKind::LargeValueIncomplete), 1u);
}

TEST_F(RowsLargeValues, OverlappingRecordsCannotInflateAValue) {
    // A damaged page whose fifty slots all point at one 7000-byte piece:
    // every slot after the first repeats it and is rejected, so the value
    // holds the piece once and is counted as cut short (the bound was once
    // the bytes of the pages read, which let the piece in twice).
    std::vector<LobLink> links;
    for (int16_t slot = 0; slot < 50; ++slot) links.push_back({rowId(31, slot), 7000});
    textPage(30, {fixtures::largeRootRecord(links)});
    PageBuilder damaged(31, kObject, 3, 1, 256);
    damaged.addRecord(fixtures::dataRecord(ByteVector(7000, 0xAB)));
    for (int slot = 1; slot < 50; ++slot) damaged.addSlot(96);
    fixture.image.setPage(31, damaged.build());
    auto rows = read(column(TypeCode::Image, 16), fixtures::textPointer(rowId(30, 0)));
    ASSERT_EQ(rows->rows.size(), 1u);
    std::string expected = "0x";
    for (int i = 0; i < 7000; ++i) expected += "AB";
    EXPECT_EQ(rows->text(0, 1), expected);
    EXPECT_EQ(rows->damage.count(DamageKind::LargeValueIncomplete), 1u);
}

// The structures read by themselves: a reader over the fixture file
// assembles one record's data (from the blob id on) and follows its links.
class RowsLargeValueStructures : public RowsLargeValues {
protected:
    LargeValueOutcome assemble(const ByteVector& record, size_t dropAtEnd, std::string& out) {
        if (!fixture.file) fixture.open();
        PageStore store(*fixture.file);
        LargeValueReader reader(&store);
        Bytes data = Bytes(record.data(), record.size()).subspan(4);
        return reader.assemble(data.first(data.size() - dropAtEnd), out);
    }
};

TEST_F(RowsLargeValueStructures, PartsAreReadOnlyWithinTheRecordData) {
    textPage(30, {fixtures::dataRecord(bytesOf("12345678")), fixtures::dataRecord(bytesOf("abc"))});
    textPage(31, {fixtures::dataRecord(bytesOf("ignored")), fixtures::dataRecord(bytesOf("WXYZ"))});
    fixture.open();

    const ByteVector smallRoot = fixtures::lobRecord(0, fixtures::smallRootBody(bytesOf("hello")));
    std::string out;
    assemble(smallRoot, 0, out);
    EXPECT_EQ(out, "hello");
    // A length beyond the record: only what the record holds.
    out.clear();
    assemble(smallRoot, 2, out);
    EXPECT_EQ(out, "hel");
    ByteVector tooLong = smallRoot;
    tooLong[14] = 0x01;
    tooLong[15] = 0x30;  // 0x3001 > 8192
    out.clear();
    assemble(tooLong, 0, out);
    EXPECT_EQ(out, "");

    // INTERNAL: links of 16 bytes from data byte 16, row id at +8.
    const ByteVector internal = fixtures::internalRecord({{rowId(30, 1), 3}, {rowId(31, 1), 7}});
    out.clear();
    EXPECT_TRUE(assemble(internal, 0, out).complete);
    EXPECT_EQ(out, "abcWXYZ");
    out.clear();
    assemble(internal, 1, out);  // the second link cut short: not followed
    EXPECT_EQ(out, "abc");

    // Large root: links of 12 bytes from data byte 20, row id at +4.
    const ByteVector root = fixtures::largeRootRecord({{rowId(31, 1), 100}, {rowId(30, 0), 8}});
    out.clear();
    assemble(root, 0, out);
    EXPECT_EQ(out, "WXYZ12345678");

    // DATA: every byte after the structure type.
    const ByteVector data = fixtures::dataRecord({0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF});
    out.clear();
    assemble(data, 0, out);
    EXPECT_EQ(out, std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\xFF", 10));
    out.clear();
    assemble(data, 8, out);
    EXPECT_EQ(out, std::string("\x00\x01", 2));
}

}  // namespace
}  // namespace pw
