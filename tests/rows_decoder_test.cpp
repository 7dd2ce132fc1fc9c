// Records decoded into rows: every type code in the row, NULL against the
// text "NULL", bit columns, fixed and variable placement, sparse columns,
// computed columns, typed payloads at the ends of their ranges, ghost,
// carved and forwarded records, legacy placement.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "rows/DefinitionReader.h"
#include "rows/RowDecoder.h"
#include "tests/RowsFixtureFile.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"
#include "tools/fixtures/TableFixtures.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;
using fixtures::OrdinaryRecord;
using fixtures::PageBuilder;
using fixtures::storedColumn;
using test::decodeRecords;
using test::kFixtureTableId;
using test::layoutOf;

ByteVector bytesOf(const std::string& text) { return ByteVector(text.begin(), text.end()); }

ByteVector le(uint64_t value, size_t width) {
    ByteVector out(width);
    for (size_t i = 0; i < width; ++i) out[i] = uint8_t(value >> (8 * i));
    return out;
}

ByteVector concat(std::initializer_list<ByteVector> parts) {
    ByteVector out;
    for (const ByteVector& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// <a/> in binary xml: name "a", qualified name 1, element, end of
// attributes, end of element.
ByteVector smallXml() {
    return {0xDF, 0xFF, 0x01, 0xB0, 0x04, 0xF0, 0x01, 'a', 0x00, 0xEF, 0x00, 0x00, 0x01, 0xF8, 0x01, 0xF5, 0xF7};
}

TableColumn intColumn(const std::string& name, int32_t columnId, int16_t leafOffset, int32_t nullBit) {
    return storedColumn(TypeCode::Int, 4, name, columnId, leafOffset, nullBit);
}

// (id int, value) with the value's bytes in the fixed part at 8 or as the
// first variable column.
ByteVector recordWith(bool variable, const ByteVector& bytes) {
    OrdinaryRecord record;
    record.columnCount = 2;
    record.fixed = le(7, 4);
    if (variable) record.variable.push_back({bytes, false});
    else record.fixed.insert(record.fixed.end(), bytes.begin(), bytes.end());
    return record.build();
}

struct TypeCase {
    const char* label;
    int16_t maxLength;
    TypeCode code;
    bool variable;  // stored as a variable column
    ByteVector bytes;
    const char* expected;
    uint8_t precision = 0;
    uint8_t scale = 0;
};

std::vector<TypeCase> typeCases() {
    float real = 0.15f;
    uint32_t realBits;
    std::memcpy(&realBits, &real, 4);
    double half = 0.5;
    uint64_t halfBits;
    std::memcpy(&halfBits, &half, 8);
    return {
        {"bigint", 8, TypeCode::BigInt, false, le(~0ull, 8), "-1"},
        {"binary", 4, TypeCode::Binary, false, {1, 2, 3, 4}, "0x01020304"},
        {"bit", 1, TypeCode::Bit, false, {1}, "True"},
        {"char", 5, TypeCode::Char, false, bytesOf("ab   "), "ab   "},
        {"datetime", 8, TypeCode::DateTime, false, concat({le(300, 4), le(0, 4)}), "1900-01-01 00:00:01.000"},
        {"date", 3, TypeCode::Date, false, le(0, 3), "0001-01-01"},
        {"time", 5, TypeCode::Time, false, le(123456789, 5), "00:00:12.3456789", 16, 7},
        {"datetime2", 8, TypeCode::DateTime2, false, concat({le(0, 5), le(1, 3)}), "0001-01-02 00:00:00.0000000", 27,
         7},
        {"int", 4, TypeCode::Int, false, le(42, 4), "42"},
        {"nchar", 8, TypeCode::NChar, false, fixtures::utf16le("AB  "), "AB  "},
        {"nvarchar", 40, TypeCode::NVarChar, true, fixtures::utf16le("Привет 你好"), "Привет 你好"},
        {"smallint", 2, TypeCode::SmallInt, false, le(0xFFFE, 2), "-2"},
        {"tinyint", 1, TypeCode::TinyInt, false, {255}, "255"},
        {"uniqueidentifier",
         16,
         TypeCode::UniqueIdentifier,
         false,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         "03020100-0504-0706-0809-0A0B0C0D0E0F"},
        {"varbinary", 10, TypeCode::VarBinary, true, {0x00, 0xFF}, "0x00FF"},
        {"varbinary empty", 10, TypeCode::VarBinary, true, {}, "0x"},
        {"varchar", 20, TypeCode::VarChar, true, bytesOf("hello"), "hello"},
        {"varchar empty", 20, TypeCode::VarChar, true, {}, ""},
        {"sql_variant int", 8016, TypeCode::SqlVariant, true, concat({{56, 1}, le(42, 4)}), "42"},
        {"money", 8, TypeCode::Money, false, le(12345678, 8), "1234.5678"},
        {"float", 8, TypeCode::Float, false, le(halfBits, 8), "0.5"},
        {"numeric", 5, TypeCode::Numeric, false, concat({{1}, le(55, 4)}), "0.55", 5, 2},
        {"decimal", 5, TypeCode::Decimal, false, concat({{0}, le(555, 4)}), "-5.55", 5, 2},
        {"smalldatetime", 4, TypeCode::SmallDateTime, false, concat({le(61, 2), le(1, 2)}), "1900-01-02 01:01:00"},
        {"real", 4, TypeCode::Real, false, le(realBits, 4), "0.15"},
        {"smallmoney", 4, TypeCode::SmallMoney, false, le(uint32_t(-123), 4), "-0.0123"},
        {"timestamp", 8, TypeCode::Timestamp, false, le(1ull << 56, 8), "0x0000000000000001"},
        {"hierarchyid", 892, TypeCode::HierarchyId, true, {0x58}, "0x58"},
        // Every binary type shows "0x" and its digits (geometry once showed the digits alone).
        {"geometry", -1, TypeCode::Geometry, true, {0xE6, 0x10}, "0xE610"},
        {"geography", -1, TypeCode::ClrType, true, {0xE6, 0x10}, "0xE610"},
    };
}

TEST(RowsDecoder, EveryTypeCodeInTheRow) {
    for (const TypeCase& c : typeCases()) {
        SCOPED_TRACE(c.label);
        TableColumn column =
            storedColumn(c.code, c.maxLength, c.label, 2, c.variable ? -1 : 8, 2, c.precision, c.scale);
        auto decoded = decodeRecords({recordWith(c.variable, c.bytes)}, layoutOf({intColumn("id", 1, 4, 1), column}));
        ASSERT_EQ(decoded->rows.size(), 1u);
        ASSERT_EQ(decoded->rows.columnCount(), 2u);
        EXPECT_EQ(decoded->text(0, 0), "7");
        EXPECT_FALSE(decoded->value(0, 1).isNull());
        EXPECT_EQ(decoded->text(0, 1), c.expected);
        EXPECT_TRUE(decoded->damage.empty()) << decoded->damage.summary();
    }
}

TEST(RowsDecoder, TypedPayloadsAtTheEndsOfTheirRanges) {
    // decimal(38,0): 10^38 - 1, all 38 digits kept in the 128-bit magnitude.
    unsigned __int128 nines = 1;
    for (int i = 0; i < 38; ++i) nines *= 10;
    nines -= 1;
    ByteVector nineBytes = {1};
    for (int i = 0; i < 16; ++i) nineBytes.push_back(uint8_t(nines >> (8 * i)));
    // Money and smallmoney at their ends: the stored integers themselves.
    const int64_t moneyMax = std::numeric_limits<int64_t>::max();
    const int64_t moneyMin = std::numeric_limits<int64_t>::min();
    // datetime2(7): 0001-01-01 00:00:00 and 9999-12-31 23:59:59.9999999
    // (day 3652058, 863999999999 units of 100 ns).
    const uint64_t lastUnit = 86400ull * 10000000ull - 1;
    float tenth = 0.1f;
    uint32_t tenthBits;
    std::memcpy(&tenthBits, &tenth, 4);

    struct Payload {
        const char* label;
        TableColumn column;
        ByteVector bytes;
        ValueKind kind;
        const char* text;
    } cases[] = {
        {"decimal 38 nines", storedColumn(TypeCode::Decimal, 17, "d", 2, 8, 2, 38, 0), nineBytes, ValueKind::Decimal,
         "99999999999999999999999999999999999999"},
        {"money max", storedColumn(TypeCode::Money, 8, "m", 2, 8, 2), le(uint64_t(moneyMax), 8), ValueKind::Money,
         "922337203685477.5807"},
        {"money min", storedColumn(TypeCode::Money, 8, "m", 2, 8, 2), le(uint64_t(moneyMin), 8), ValueKind::Money,
         "-922337203685477.5808"},
        {"smallmoney max", storedColumn(TypeCode::SmallMoney, 4, "m", 2, 8, 2), le(0x7FFFFFFF, 4), ValueKind::Money,
         "214748.3647"},
        {"smallmoney min", storedColumn(TypeCode::SmallMoney, 4, "m", 2, 8, 2), le(0x80000000u, 4), ValueKind::Money,
         "-214748.3648"},
        {"datetime2 first", storedColumn(TypeCode::DateTime2, 8, "t", 2, 8, 2, 27, 7), le(0, 8), ValueKind::DateTime2,
         "0001-01-01 00:00:00.0000000"},
        {"datetime2 last", storedColumn(TypeCode::DateTime2, 8, "t", 2, 8, 2, 27, 7),
         concat({le(lastUnit, 5), le(3652058, 3)}), ValueKind::DateTime2, "9999-12-31 23:59:59.9999999"},
        {"datetime2 day past the last", storedColumn(TypeCode::DateTime2, 8, "t", 2, 8, 2, 27, 7),
         concat({le(0, 5), le(3652059, 3)}), ValueKind::Invalid, ""},
        {"datetime2 time past midnight", storedColumn(TypeCode::DateTime2, 8, "t", 2, 8, 2, 27, 7),
         concat({le(lastUnit + 1, 5), le(0, 3)}), ValueKind::Invalid, ""},
        {"real 0.1", storedColumn(TypeCode::Real, 4, "r", 2, 8, 2), le(tenthBits, 4), ValueKind::Real, "0.1"},
    };
    for (const Payload& c : cases) {
        SCOPED_TRACE(c.label);
        auto decoded = decodeRecords({recordWith(false, c.bytes)}, layoutOf({intColumn("id", 1, 4, 1), c.column}));
        ASSERT_EQ(decoded->rows.size(), 1u);
        const Value& value = decoded->value(0, 1);
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(decoded->text(0, 1), c.text);
        // A value that does not fit its type is counted.
        EXPECT_EQ(decoded->damage.count(DamageKind::ValueUndecodable), c.kind == ValueKind::Invalid ? 1u : 0u);
    }

    auto payload = [&](const TableColumn& column, const ByteVector& bytes) {
        auto decoded = decodeRecords({recordWith(false, bytes)}, layoutOf({intColumn("id", 1, 4, 1), column}));
        return decoded->value(0, 1);
    };
    // Plain values (no bytes): each decode keeps its own rows.
    Value decimal = payload(cases[0].column, nineBytes);
    EXPECT_TRUE(decimal.magnitude() == nines);
    EXPECT_FALSE(decimal.negative);
    EXPECT_EQ(decimal.precision, 38);
    EXPECT_EQ(decimal.scale, 0);
    EXPECT_EQ(payload(cases[1].column, le(uint64_t(moneyMax), 8)).integer, moneyMax);
    EXPECT_EQ(payload(cases[2].column, le(uint64_t(moneyMin), 8)).integer, moneyMin);
    EXPECT_EQ(payload(cases[4].column, le(0x80000000u, 4)).integer, -2147483648LL);
    Value last = payload(cases[6].column, cases[6].bytes);
    EXPECT_EQ(last.days, 3652058);
    EXPECT_EQ(uint64_t(last.integer), lastUnit);
    EXPECT_EQ(last.scale, 7);
    // A real stays the 32-bit value it was: 0.1f, not the double 0.1.
    Value real = payload(cases[9].column, le(tenthBits, 4));
    EXPECT_EQ(real.floating, double(0.1f));
    EXPECT_NE(real.floating, 0.1);
}

TEST(RowsDecoder, XmlInTheRowGoesThroughTheConverter) {
    OrdinaryRecord record;
    record.columnCount = 1;
    record.variable.push_back({smallXml(), false});
    OrdinaryRecord empty = record;
    empty.variable = {{{}, false}};
    auto decoded =
        decodeRecords({record.build(), empty.build()}, layoutOf({storedColumn(TypeCode::Xml, -1, "doc", 1, -1, 1)}));
    ASSERT_EQ(decoded->rows.size(), 2u);
    EXPECT_EQ(decoded->value(0, 0).kind, ValueKind::Xml);
    EXPECT_EQ(decoded->text(0, 0), "<a />");
    // An empty xml value is an empty text (it was one blank).
    EXPECT_EQ(decoded->value(1, 0).kind, ValueKind::Xml);
    EXPECT_EQ(decoded->text(1, 0), "");
    EXPECT_TRUE(decoded->damage.empty()) << decoded->damage.summary();
}

TEST(RowsDecoder, NullIsToldFromTheTextNull) {
    TableLayout layout = layoutOf({
        intColumn("id", 1, 4, 1),
        intColumn("count", 2, 8, 2),
        storedColumn(TypeCode::VarChar, 10, "word", 3, -1, 3),
        storedColumn(TypeCode::VarChar, 10, "other", 4, -2, 4),
    });
    OrdinaryRecord nulls;
    nulls.columnCount = 4;
    nulls.fixed = concat({le(1, 4), le(0, 4)});
    nulls.nulls = {false, true, false, true};
    nulls.variable.push_back({bytesOf("NULL"), false});  // the trailing NULL column is not stored
    auto decoded = decodeRecords({nulls.build()}, layout);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_TRUE(decoded->value(0, 1).isNull());
    EXPECT_EQ(decoded->text(0, 1), "");  // the formatter writes nothing for NULL: callers say "NULL" themselves
    EXPECT_FALSE(decoded->value(0, 2).isNull());
    EXPECT_EQ(decoded->text(0, 2), "NULL");
    EXPECT_TRUE(decoded->value(0, 3).isNull());
}

TEST(RowsDecoder, BitColumnsShareBytesLeastSignificantFirst) {
    std::vector<TableColumn> columns;
    for (int i = 0; i < 9; ++i)
        columns.push_back(storedColumn(TypeCode::Bit, 1, "b" + std::to_string(i), i + 1, i < 8 ? 4 : 5, i + 1));
    OrdinaryRecord record;
    record.columnCount = 9;
    record.fixed = {0xA5, 0x01};          // 1010 0101, then the ninth bit set
    record.nulls = {false, false, true};  // the third bit column is NULL
    auto decoded = decodeRecords({record.build()}, layoutOf(columns));
    ASSERT_EQ(decoded->rows.size(), 1u);
    const char* expected[] = {"True", "False", "", "False", "False", "True", "False", "True", "True"};
    for (size_t i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded->text(0, i), expected[i]);
        EXPECT_EQ(decoded->value(0, i).isNull(), i == 2);
    }
}

TEST(RowsDecoder, ColumnsAreFoundByLeafOffsetWhateverTheirOrder) {
    // The physical order differs from the column order: the char column
    // lies first, the variable columns are numbered backwards.
    TableLayout layout = layoutOf({
        intColumn("id", 1, 7, 2),
        storedColumn(TypeCode::Char, 3, "code", 2, 4, 1),
        storedColumn(TypeCode::VarChar, 9, "first", 3, -2, 3),
        storedColumn(TypeCode::VarChar, 9, "second", 4, -1, 4),
    });
    OrdinaryRecord record;
    record.columnCount = 4;
    record.fixed = concat({bytesOf("abc"), le(99, 4)});
    record.variable = {{bytesOf("two"), false}, {bytesOf("one"), false}};
    auto decoded = decodeRecords({record.build()}, layout);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->texts(0), (std::vector<std::string>{"99", "abc", "one", "two"}));
}

TEST(RowsDecoder, AColumnAddedAfterTheRecordWasWrittenIsNull) {
    TableLayout layout = layoutOf({
        intColumn("id", 1, 4, 1),
        intColumn("added", 2, 8, 2),
        storedColumn(TypeCode::VarChar, 9, "note", 3, -1, 3),
    });
    OrdinaryRecord old;
    old.columnCount = 1;
    old.fixed = le(5, 4);
    auto decoded = decodeRecords({old.build()}, layout);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->text(0, 0), "5");
    EXPECT_TRUE(decoded->value(0, 1).isNull());
    EXPECT_TRUE(decoded->value(0, 2).isNull());
}

TEST(RowsDecoder, AVariableColumnPastTheStoredOnesIsEmptyWhenItsNullBitSaysPresent) {
    // The record stores one variable column of the table's two; the null
    // bit of the second says "present": an empty value, not NULL (it was
    // NULL). With its null bit set it is NULL.
    TableLayout layout = layoutOf({
        intColumn("id", 1, 4, 1),
        storedColumn(TypeCode::VarChar, 9, "first", 2, -1, 2),
        storedColumn(TypeCode::VarChar, 9, "second", 3, -2, 3),
    });
    OrdinaryRecord present;
    present.columnCount = 3;
    present.fixed = le(1, 4);
    present.variable = {{bytesOf("x"), false}};
    OrdinaryRecord null = present;
    null.nulls = {false, false, true};
    auto decoded = decodeRecords({present.build(), null.build()}, layout);
    ASSERT_EQ(decoded->rows.size(), 2u);
    EXPECT_EQ(decoded->text(0, 1), "x");
    EXPECT_EQ(decoded->value(0, 2).kind, ValueKind::Text);
    EXPECT_EQ(decoded->text(0, 2), "");
    EXPECT_TRUE(decoded->value(1, 2).isNull());
}

TEST(RowsDecoder, AComputedColumnKeepsItsExpression) {
    TableColumn computed;
    computed.schema.columnId = 2;
    computed.schema.name = "total";
    computed.schema.typeCode = TypeCode::Int;
    computed.schema.computed = true;
    computed.schema.computedText = "([a]+[b])";
    TableLayout layout = layoutOf({intColumn("a", 1, 4, 1), computed, intColumn("b", 3, 8, 2)});
    OrdinaryRecord record;
    record.columnCount = 2;
    record.fixed = concat({le(1, 4), le(2, 4)});
    auto decoded = decodeRecords({record.build()}, layout);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->texts(0), (std::vector<std::string>{"1", "([a]+[b])", "2"}));
}

// A sparse vector: complex column of type 5 holding (column id, value) pairs.
ByteVector sparseVector(const std::vector<std::pair<uint16_t, ByteVector>>& entries) {
    ByteVector out = {5, 0};
    fixtures::appendU16(out, uint16_t(entries.size()));
    for (const auto& entry : entries) fixtures::appendU16(out, entry.first);
    size_t end = 4 + 4 * entries.size();
    for (const auto& entry : entries) {
        end += entry.second.size();
        fixtures::appendU16(out, uint16_t(end));
    }
    for (const auto& entry : entries) out.insert(out.end(), entry.second.begin(), entry.second.end());
    return out;
}

TEST(RowsDecoder, SparseColumnsFindTheirOwnValuesInAnyOrder) {
    TableColumn first = intColumn("s1", 2, 0, 0);
    TableColumn second = storedColumn(TypeCode::VarChar, 10, "s2", 3, 0, 0);
    TableColumn third = intColumn("s3", 4, 0, 0);
    first.schema.sparse = second.schema.sparse = third.schema.sparse = true;
    OrdinaryRecord record;
    record.columnCount = 2;
    record.fixed = le(1, 4);
    record.variable.push_back({sparseVector({{3, bytesOf("xyz")}, {2, le(77, 4)}}), true});
    auto decoded = decodeRecords({record.build()}, layoutOf({intColumn("id", 1, 4, 1), first, second, third}));
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->text(0, 1), "77");
    EXPECT_EQ(decoded->text(0, 2), "xyz");
    EXPECT_TRUE(decoded->value(0, 3).isNull());  // no entry: the sparse column is NULL
}

TEST(RowsDecoder, GhostRecordsOnlyWithGhostsIncluded) {
    OrdinaryRecord live;
    live.columnCount = 1;
    live.fixed = le(1, 4);
    OrdinaryRecord ghost = live;
    ghost.recordType = 6;
    ghost.fixed = le(2, 4);
    test::RowsFixtureFile fixture;
    PageBuilder page(20, kFixtureTableId, 1);
    page.addRecord(live.build());
    page.addRecord(ghost.build());
    fixture.image.setPage(20, page.build());
    const TableLayout layout = layoutOf({intColumn("id", 1, 4, 1)});
    EXPECT_EQ(fixture.readTable(layout)->rows.size(), 1u);
    TableReadOptions options;
    options.includeGhosts = true;
    auto read = fixture.readTable(layout, options);
    ASSERT_EQ(read->rows.size(), 2u);
    EXPECT_EQ(read->text(1, 0), "2");
    EXPECT_EQ(read->origin(1).state, RowState::Ghost);
    EXPECT_EQ(read->origin(1).slot, 1);
    EXPECT_EQ(read->origin(0).state, RowState::Live);
    EXPECT_TRUE(read->damage.empty()) << read->damage.summary();  // a ghost is no damage
}

TEST(RowsDecoder, RemovedRecordsFoundByThePageBodyScan) {
    // A removed record lies in the page body without a slot; it is carved
    // only when asked for, and only when it has the table's shape.
    const TableLayout layout = layoutOf({intColumn("id", 1, 4, 1), storedColumn(TypeCode::Char, 124, "pad", 2, 8, 2),
                                         storedColumn(TypeCode::VarChar, 9, "name", 3, -1, 3)});
    auto record = [](uint32_t id, const std::string& name) {
        OrdinaryRecord r;
        r.columnCount = 3;
        r.fixed = concat({le(id, 4), ByteVector(124, ' ')});
        r.variable.push_back({bytesOf(name), false});
        return r.build();
    };
    OrdinaryRecord otherShape;  // two columns and 8 fixed bytes: not one of the table's
    otherShape.columnCount = 2;
    otherShape.fixed = le(3, 8);
    test::RowsFixtureFile fixture;
    PageBuilder builder(20, kFixtureTableId, 1);
    builder.addRecord(record(1, "kept"));
    const uint16_t removedAt = builder.addUnslotted(record(2, "removed"));
    builder.addUnslotted(otherShape.build());
    fixture.image.setPage(20, builder.build());
    for (bool carve : {false, true}) {
        SCOPED_TRACE(carve);
        TableReadOptions options;
        options.includeGhosts = true;
        options.carveDeleted = carve;
        auto read = fixture.readTable(layout, options);
        ASSERT_EQ(read->rows.size(), carve ? 2u : 1u);
        EXPECT_EQ(read->text(0, 2), "kept");
        if (carve) {
            EXPECT_EQ(read->text(1, 0), "2");
            EXPECT_EQ(read->text(1, 2), "removed");
            EXPECT_EQ(read->origin(1).state, RowState::Carved);
            EXPECT_EQ(read->origin(1).slot, -1);
            EXPECT_EQ(read->origin(1).offset, removedAt);
        }
        EXPECT_TRUE(read->damage.empty()) << read->damage.summary();
    }
}

TEST(RowsDecoder, ForwardedRecordsAreReadThroughTheirStubs) {
    const TableLayout layout = layoutOf({intColumn("id", 1, 4, 1)});
    OrdinaryRecord forwarded;
    forwarded.recordType = 1;
    forwarded.columnCount = 1;
    forwarded.fixed = le(3, 4);
    {
        // A moved record whose stub is nowhere: still one of the table's
        // rows, counted as unresolved (it once gave no row).
        test::RowsFixtureFile fixture;
        PageBuilder page(20, kFixtureTableId, 1);
        page.addRecord(forwarded.build());
        fixture.image.setPage(20, page.build());
        auto read = fixture.readTable(layout);
        ASSERT_EQ(read->rows.size(), 1u);
        EXPECT_EQ(read->text(0, 0), "3");
        EXPECT_EQ(read->origin(0).state, RowState::Forwarded);
        EXPECT_EQ(read->damage.count(DamageKind::ForwardingUnresolved), 1u);
    }
    {
        // A stub whose target cannot be read gives no row.
        test::RowsFixtureFile fixture;
        PageBuilder page(20, kFixtureTableId, 1);
        page.addRecord(fixtures::forwardingStub(1, 9999, 0));
        fixture.image.setPage(20, page.build());
        auto read = fixture.readTable(layout);
        EXPECT_EQ(read->rows.size(), 0u);
        EXPECT_EQ(read->damage.count(DamageKind::ForwardingUnresolved), 1u);
    }
}

TEST(RowsDecoder, LegacyPlacementUsesTheRowOffsets) {
    std::vector<TableColumn> columns = {
        intColumn("id", 1, 0, 0),
        storedColumn(TypeCode::VarChar, 9, "a", 2, 0, 0),
        storedColumn(TypeCode::SmallInt, 2, "n", 3, 0, 0),
        storedColumn(TypeCode::VarChar, 9, "b", 4, 0, 0),
    };
    columns[0].placement.legacyRowOffset = 6;
    columns[1].placement.legacyRowOffset = -2;  // the second variable column
    columns[2].placement.legacyRowOffset = 4;
    columns[3].placement.legacyRowOffset = -1;
    TableLayout layout = layoutOf(columns, LayoutForm::Legacy);
    layout.legacyCatalog = true;
    OrdinaryRecord record;
    record.columnCount = 4;
    record.fixed = concat({le(12, 2), le(34, 4)});
    record.variable = {{bytesOf("bee"), false}, {bytesOf("ay"), false}};
    record.nulls = {false, false, false, false};
    auto decoded = decodeRecords({record.build()}, layout);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->texts(0), (std::vector<std::string>{"34", "ay", "12", "bee"}));
}

TEST(RowsDecoder, DefinitionRowsTakeColumnsInOrderWithoutNullTests) {
    OrdinaryRecord record;
    record.columnCount = 6;
    record.fixed = concat({{1}, le(123, 4), le(0, 4), le(0, 4)});
    record.nulls = {true, true, true, true, true, false};  // a definition read ignores the bitmap
    record.variable = {{{}, false}, {fixtures::utf16le("AS"), false}};
    auto decoded = decodeRecords({record.build()}, objectValuesLayout(), TextDecoding{}, true);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->text(0, 1), "123");
    EXPECT_EQ(decoded->text(0, 5), "0x41005300");
}

TEST(RowsDecoder, APageThatIsNoDataPageOfTheTableGivesNoRows) {
    test::RowsFixtureFile fixture;
    const TableLayout layout = layoutOf({intColumn("id", 1, 4, 1)});
    OrdinaryRecord record;
    record.columnCount = 1;
    record.fixed = le(1, 4);
    PageBuilder data(20, kFixtureTableId, 1);
    data.addRecord(record.build());
    PageBuilder index(21, kFixtureTableId, 2);
    index.addRecord(record.build());
    fixture.image.setPage(20, data.build());
    fixture.image.setPage(21, index.build());
    DatabaseFile& file = fixture.open();
    Database database(CatalogContents{}, &file);
    TableSelection selection;
    selection.object.objectId = kFixtureTableId;
    selection.object.type = "U ";
    selection.layout = layout;
    selection.unit.allocationUnitId = allocationUnitIdOf(kFixtureTableId, 0);
    PageStore store(file);
    TableReader reader(database, store, selection, TextDecoding{}, TableReadOptions{});
    RowBatch rows;
    EXPECT_TRUE(reader.readPage({1, 20}, rows));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_FALSE(reader.readPage({1, 21}, rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_FALSE(reader.readPage({1, 999}, rows));
    EXPECT_TRUE(rows.empty());
}

TEST(RowsDecoder, CharacterDataTakesTheCodePageOfItsCollation) {
    TextDecoding text;
    text.databaseCollationId = 53250;
    text.databaseCodePage = 1251;
    TableColumn column = storedColumn(TypeCode::VarChar, 9, "word", 1, -1, 1);
    column.schema.collationId = 53250;
    OrdinaryRecord record;
    record.columnCount = 1;
    record.variable.push_back({{0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2}, false});
    auto decoded = decodeRecords({record.build()}, layoutOf({column}), text);
    ASSERT_EQ(decoded->rows.size(), 1u);
    EXPECT_EQ(decoded->text(0, 0), "Привет");
}

}  // namespace
}  // namespace pw
