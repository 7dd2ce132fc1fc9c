// Values of columns by SQL type: rows of bytes -> the decoded value's text.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "catalog/SqlType.h"
#include "rows/RowDecoder.h"
#include "tools/fixtures/RecordBuilder.h"
#include "tools/fixtures/TableFixtures.h"
#include "values/ColumnPlan.h"
#include "values/ValueDecoder.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;

struct Case {
    const char* label;
    TypeCode code;
    int16_t maxLength;  // the catalog's max length in bytes
    uint8_t precision;
    uint8_t scale;
    ByteVector bytes;
    std::string expected;
};

// A one-column table of the case's type, planned as the decoder plans it.
TableLayout layoutOf(TypeCode code, int16_t maxLength, uint8_t precision = 0, uint8_t scale = 0,
                     uint32_t collationId = 0) {
    TableLayout layout;
    layout.columns = {
        fixtures::storedColumn(code, maxLength, "c", 1, isFixedLengthType(code) ? 4 : -1, 1, precision, scale)};
    layout.columns[0].schema.collationId = collationId;
    return layout;
}

std::string textOf(const TablePlan& plan, const ByteVector& bytes) {
    ByteArena arena;
    ValueDecoder decoder(arena);
    ValueNotes notes;
    const ColumnPlan& column = plan.columns[0];
    Bytes view(bytes.data(), bytes.size());
    Value value = column.storage == ColumnStorage::Variable ? decoder.decodeVariable(column, view, notes)
                                                            : decoder.decodeFixed(column, view, notes);
    return valueText(value);
}

std::string format(const Case& c) {
    TableLayout layout = layoutOf(c.code, c.maxLength, c.precision, c.scale);
    return textOf(makeTablePlan(layout, TextDecoding{}), c.bytes);
}

ByteVector le(uint64_t value, size_t width) {
    ByteVector bytes;
    for (size_t i = 0; i < width; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
    return bytes;
}

ByteVector concat(ByteVector a, const ByteVector& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

ByteVector doubleBytes(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return le(bits, 8);
}

ByteVector floatBytes(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return le(bits, 4);
}

constexpr uint32_t kDays2000 = 730119;  // 2000-01-01 counted from 0001-01-01

TEST(ValuesFormatter, TextsByType) {
    const Case cases[] = {
        {"bigint -1", TypeCode::BigInt, 8, 0, 0, le(~0ull, 8), "-1"},
        {"bigint one byte short", TypeCode::BigInt, 8, 0, 0, le(1, 7), ""},
        {"int", TypeCode::Int, 4, 0, 0, le(42, 4), "42"},
        {"int min", TypeCode::Int, 4, 0, 0, le(0x80000000u, 4), "-2147483648"},
        {"smallint", TypeCode::SmallInt, 2, 0, 0, le(0xFFFE, 2), "-2"},
        {"tinyint 255", TypeCode::TinyInt, 1, 0, 0, {0xFF}, "255"},
        {"guid",
         TypeCode::UniqueIdentifier,
         16,
         0,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
         "03020100-0504-0706-0809-0A0B0C0D0E0F"},
        {"binary", TypeCode::Binary, 3, 0, 0, {0x00, 0xAB, 0x10}, "0x00AB10"},
        // Every binary type shows "0x" and its digits (varbinary once showed the digits alone).
        {"varbinary", TypeCode::VarBinary, 3, 0, 0, {0xDE, 0xAD}, "0xDEAD"},
        {"timestamp", TypeCode::Timestamp, 8, 0, 0, le(0x0102, 8), "0x0201000000000000"},
        {"datetime zero", TypeCode::DateTime, 8, 0, 0, le(0, 8), "1900-01-01 00:00:00.000"},
        {"datetime 300 ticks", TypeCode::DateTime, 8, 0, 0, le(300, 8), "1900-01-01 00:00:01.000"},
        {"datetime 299 ticks", TypeCode::DateTime, 8, 0, 0, le(299, 8), "1900-01-01 00:00:00.997"},
        {"datetime 1 tick", TypeCode::DateTime, 8, 0, 0, le(1, 8), "1900-01-01 00:00:00.003"},
        {"datetime 2 ticks", TypeCode::DateTime, 8, 0, 0, le(2, 8), "1900-01-01 00:00:00.007"},
        {"datetime day -1", TypeCode::DateTime, 8, 0, 0, concat(le(0, 4), le(0xFFFFFFFFu, 4)),
         "1899-12-31 00:00:00.000"},
        {"datetime hour 24", TypeCode::DateTime, 8, 0, 0, le(25920000, 8), ""},
        {"smalldatetime", TypeCode::SmallDateTime, 4, 0, 0, concat(le(61, 2), le(1, 2)), "1900-01-02 01:01:00"},
        {"date first day", TypeCode::Date, 3, 0, 0, le(0, 3), "0001-01-01"},
        {"date 2000", TypeCode::Date, 3, 0, 0, le(kDays2000, 3), "2000-01-01"},
        {"date 2000-03-01", TypeCode::Date, 3, 0, 0, le(kDays2000 + 60, 3), "2000-03-01"},
        {"time scale 7", TypeCode::Time, 5, 0, 7, le(123456789, 5), "00:00:12.3456789"},
        {"time fraction 500", TypeCode::Time, 5, 0, 7, le(500, 5), "00:00:00.0000500"},
        {"time scale 0", TypeCode::Time, 3, 0, 0, le(3661, 3), "01:01:01"},
        {"datetime2 scale 7", TypeCode::DateTime2, 8, 0, 7, concat(le(10000000ull * 3600 + 5, 5), le(kDays2000, 3)),
         "2000-01-01 01:00:00.0000005"},
        // A time of day past midnight is no value (it once showed the fraction alone, ".005").
        {"datetime2 out of range", TypeCode::DateTime2, 7, 0, 3, concat(le(86400ull * 1000 + 5, 4), le(kDays2000, 3)),
         ""},
        {"datetimeoffset +5:30", TypeCode::DateTimeOffset, 8, 0, 0,
         concat(concat(le(0, 3), le(kDays2000, 3)), le(330, 2)), "2000-01-01 05:30:00 +05:30"},
        {"datetimeoffset -5:30 carries the date", TypeCode::DateTimeOffset, 8, 0, 0,
         concat(concat(le(0, 3), le(kDays2000, 3)), le(uint16_t(-330), 2)), "1999-12-31 18:30:00 -05:30"},
        {"datetimeoffset scale 3", TypeCode::DateTimeOffset, 9, 0, 3,
         concat(concat(le(1500, 4), le(kDays2000, 3)), le(60, 2)), "2000-01-01 01:00:01.500 +01:00"},
        {"decimal 5", TypeCode::Decimal, 5, 5, 2, {1, 5, 0, 0, 0}, "0.05"},
        {"decimal 55", TypeCode::Decimal, 5, 5, 2, {1, 55, 0, 0, 0}, "0.55"},
        {"decimal 555", TypeCode::Decimal, 5, 5, 2, {1, 0x2B, 2, 0, 0}, "5.55"},
        {"decimal -555", TypeCode::Decimal, 5, 5, 2, {0, 0x2B, 2, 0, 0}, "-5.55"},
        {"decimal zero", TypeCode::Numeric, 5, 5, 2, {1, 0, 0, 0, 0}, "0.00"},
        {"decimal scale 0", TypeCode::Numeric, 5, 5, 0, {1, 7, 0, 0, 0}, "7"},
        {"decimal 38 digits",
         TypeCode::Decimal,
         17,
         38,
         0,
         {1, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0x22, 0x8A, 0x09, 0x7A, 0xC4, 0x86, 0x5A, 0xA8, 0x4C, 0x3B, 0x4B},
         "99999999999999999999999999999999999999"},
        {"money 0", TypeCode::Money, 8, 0, 0, le(0, 8), "0.0000"},
        {"money 123", TypeCode::Money, 8, 0, 0, le(123, 8), "0.0123"},
        {"money -5000", TypeCode::Money, 8, 0, 0, le(uint64_t(-5000), 8), "-0.5000"},
        {"money 12345678", TypeCode::Money, 8, 0, 0, le(12345678, 8), "1234.5678"},
        {"smallmoney -123", TypeCode::SmallMoney, 4, 0, 0, le(uint32_t(-123), 4), "-0.0123"},
        {"smallmoney 20", TypeCode::SmallMoney, 4, 0, 0, le(200000, 4), "20.0000"},
        {"float 0.5", TypeCode::Float, 8, 0, 0, doubleBytes(0.5), "0.5"},
        {"float 0", TypeCode::Float, 8, 0, 0, doubleBytes(0.0), "0"},
        {"float small", TypeCode::Float, 8, 0, 0, doubleBytes(1e-5), "1e-05"},
        {"float third", TypeCode::Float, 8, 0, 0, doubleBytes(1.0 / 3), "0.3333333333333333"},
        {"real small", TypeCode::Real, 4, 0, 0, floatBytes(0.00001f), "1e-05"},
        {"real 0.1", TypeCode::Real, 4, 0, 0, floatBytes(0.1f), "0.1"},
        {"real large", TypeCode::Real, 4, 0, 0, floatBytes(123456789.0f), "123456792"},
        {"real huge", TypeCode::Real, 4, 0, 0, floatBytes(3.0e38f), "3e+38"},
        // Text keeps U+0000 (it was cut at the first one: "A").
        {"nvarchar keeps zero", TypeCode::NVarChar, 6, 0, 0, {0x41, 0, 0, 0, 0x42, 0}, std::string("A\0B", 3)},
        {"nchar", TypeCode::NChar, 4, 0, 0, {0x41, 0, 0x42, 0}, "AB"},
        {"ntext without zero bytes", TypeCode::NText, 16, 0, 0, {0x2D, 0x4E, 0x87, 0x65}, "\xE4\xB8\xAD\xE6\x96\x87"},
        {"nvarchar surrogate pair", TypeCode::NVarChar, 4, 0, 0, {0x3D, 0xD8, 0x00, 0xDE}, "\xF0\x9F\x98\x80"},
        {"varchar 1252", TypeCode::VarChar, 3, 0, 0, {0x41, 0x80, 0xE9}, "A\xE2\x82\xAC\xC3\xA9"},
        {"varchar undefined byte", TypeCode::VarChar, 1, 0, 0, {0x81}, "\xC2\x81"},
        {"char", TypeCode::Char, 2, 0, 0, {0x61, 0x20}, "a "},
        // Image bytes held whole show as binary (an image value once showed nothing here).
        {"image", TypeCode::Image, 16, 0, 0, {1, 2}, "0x0102"},
        {"hierarchyid", TypeCode::HierarchyId, 2, 0, 0, {0x58}, "0x58"},
        {"geometry", TypeCode::Geometry, -1, 0, 0, {0xE6, 0x10}, "0xE610"},
    };
    for (const Case& c : cases) EXPECT_EQ(format(c), c.expected) << c.label;
}

TEST(ValuesFormatter, AbsentBytesAreNoValue) {
    TableLayout layout = layoutOf(TypeCode::Int, 4);
    EXPECT_EQ(textOf(makeTablePlan(layout, TextDecoding{}), {}), "");
    ByteArena arena;
    ValueDecoder decoder(arena);
    ValueNotes notes;
    TablePlan plan = makeTablePlan(layout, TextDecoding{});
    EXPECT_EQ(decoder.decodeFixed(plan.columns[0], Bytes(), notes).kind, ValueKind::Invalid);
}

TEST(ValuesFormatter, FixedWidthsFollowTheDeclaredLength) {
    struct Width {
        TypeCode code;
        int16_t maxLength;
        uint32_t width;
    } widths[] = {
        {TypeCode::Int, 4, 4},       {TypeCode::DateTime, 8, 8},
        {TypeCode::DateTime2, 6, 6},  // datetime2(0..2) takes six bytes
        {TypeCode::Time, 3, 3},      {TypeCode::Money, 8, 8},
    };
    for (const Width& w : widths) {
        TableLayout layout = layoutOf(w.code, w.maxLength);
        EXPECT_EQ(makeTablePlan(layout, TextDecoding{}).columns[0].width, w.width) << typeCodeName(w.code);
    }
}

TEST(ValuesFormatter, BitColumnsWithoutAPlaceShareOneByte) {
    // Nine bit columns the catalog gives no position: each group of eight
    // takes one byte, least significant bit first; the ninth starts the next
    // byte. The record's fixed part: 0xA5, then 0x01.
    TableLayout layout;
    layout.form = LayoutForm::Legacy;
    for (int i = 0; i < 9; ++i)
        layout.columns.push_back(fixtures::storedColumn(TypeCode::Bit, 1, "b" + std::to_string(i), i + 1, 0, i + 1));
    TablePlan plan = makeTablePlan(layout, TextDecoding{});
    fixtures::OrdinaryRecord record;
    record.columnCount = 9;
    record.fixed = {0xA5, 0x01};
    const ByteVector bytes = record.build();
    RowDecoder decoder(plan, DecodeOptions{}, nullptr);
    RowBatch rows(plan.columns.size());
    ASSERT_TRUE(decoder.decode(Bytes(bytes.data(), bytes.size()), RowOrigin{}, rows, nullptr));
    const char* expected[] = {"True", "False", "True", "False", "False", "True", "False", "True", "True"};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(valueText(rows.row(0)[i]), expected[i]) << i;
}

TEST(ValuesFormatter, CharacterDataUsesTheColumnCollation) {
    // From the shipped collation list: 53272 Cyrillic_General_CI_AS (1251),
    // 53255 Greek_CI_AS (1253); 99999 and 777 are in no line of it.
    const ByteVector bytes = {0xC1};
    struct Collated {
        uint32_t collationId;
        bool databaseCollation;  // the database's collation is 777, code page 1253
        const char* expected;
        bool unknown;
    } cases[] = {
        {53269, false, "\xD0\x91", false},  // Cyrillic_General_CI_AS: capital be
        {53255, false, "\xCE\x91", false},  // Greek_CI_AS: capital alpha
        {99999, false, "\xC3\x81", true},   // unknown id: the database code page, 1252
        {0xFFFFFFFFu, false, "\xC3\x81", false},
        {777, true, "\xCE\x91", false},  // the database collation: its code page
    };
    for (const Collated& c : cases) {
        TextDecoding decoding;
        decoding.databaseCollationId = c.databaseCollation ? 777 : 872468488;
        decoding.databaseCodePage = c.databaseCollation ? 1253 : 1252;
        for (TypeCode code : {TypeCode::Char, TypeCode::VarChar, TypeCode::Text}) {
            TableLayout layout = layoutOf(code, 1, 0, 0, c.collationId);
            TablePlan plan = makeTablePlan(layout, decoding);
            EXPECT_EQ(textOf(plan, bytes), c.expected) << c.collationId << " " << typeCodeName(code);
            EXPECT_EQ(plan.columns[0].unknownCollation, c.unknown) << c.collationId;
        }
    }
}

TEST(ValuesFormatter, DeclaredLengthsInTheTypesUnits) {
    // Declared types come from the catalog's numbers; no type text is parsed
    // any more ("varchar(50)" once gave 50 back, "varchar(-1)" 0).
    EXPECT_EQ(declaredLengthOf(TypeCode::VarChar, 50), 50);
    EXPECT_EQ(declaredLengthOf(TypeCode::VarChar, -1), -1);
    EXPECT_EQ(declaredLengthOf(TypeCode::Int, 4), 0);
    EXPECT_EQ(declaredLengthOf(TypeCode::NChar, 24), 12);
    EXPECT_EQ(declaredTypeText(TypeCode::VarChar, "", 50, 0, 0), "varchar(50)");
    EXPECT_EQ(declaredTypeText(TypeCode::NVarChar, "", -1, 0, 0), "nvarchar(max)");
    EXPECT_EQ(declaredTypeText(TypeCode::Decimal, "", 9, 12, 2), "decimal(12,2)");
    EXPECT_EQ(declaredTypeText(TypeCode::DateTime2, "", 8, 27, 7), "datetime2(7)");
    EXPECT_EQ(declaredTypeText(TypeCode::Int, "", 4, 10, 0), "int");
}

TEST(ValuesDescribe, StorageAndWidthByTypeCode) {
    struct Row {
        TypeCode code;
        int16_t maxLength;
        uint32_t width;
        ColumnStorage storage;
    } rows[] = {
        {TypeCode::BigInt, 8, 8, ColumnStorage::Fixed},
        {TypeCode::DateTime2, 8, 8, ColumnStorage::Fixed},
        {TypeCode::Binary, 5, 5, ColumnStorage::Fixed},
        {TypeCode::Date, 3, 3, ColumnStorage::Fixed},
        {TypeCode::Time, 5, 5, ColumnStorage::Fixed},
        {TypeCode::DateTimeOffset, 10, 10, ColumnStorage::Fixed},
        {TypeCode::Int, 4, 4, ColumnStorage::Fixed},
        {TypeCode::NChar, 20, 20, ColumnStorage::Fixed},
        {TypeCode::NVarChar, 20, 0, ColumnStorage::Variable},
        {TypeCode::SmallInt, 2, 2, ColumnStorage::Fixed},
        {TypeCode::TinyInt, 1, 1, ColumnStorage::Fixed},
        {TypeCode::UniqueIdentifier, 16, 16, ColumnStorage::Fixed},
        {TypeCode::VarBinary, 30, 0, ColumnStorage::Variable},
        {TypeCode::VarChar, 30, 0, ColumnStorage::Variable},
        // numeric follows its catalog length like decimal (it was always 19 bytes).
        {TypeCode::Numeric, 9, 9, ColumnStorage::Fixed},
        {TypeCode::Xml, -1, 0, ColumnStorage::Variable},
        {TypeCode::Bit, 1, 1, ColumnStorage::Bit},
    };
    for (const Row& r : rows) {
        TableLayout layout = layoutOf(r.code, r.maxLength);
        TablePlan plan = makeTablePlan(layout, TextDecoding{});
        const ColumnPlan& column = plan.columns[0];
        EXPECT_EQ(column.width, r.width) << typeCodeName(r.code);
        EXPECT_EQ(column.storage, r.storage) << typeCodeName(r.code);
        EXPECT_EQ(column.type, r.code) << typeCodeName(r.code);
    }
}

}  // namespace
}  // namespace pw
