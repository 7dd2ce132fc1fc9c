// sql_variant values: the base type in the header decides the value.

#include <gtest/gtest.h>

#include <vector>

#include "tools/fixtures/TableFixtures.h"
#include "values/ColumnPlan.h"
#include "values/ValueDecoder.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;

Value variantValue(const ByteVector& bytes, ByteArena& arena) {
    ValueDecoder decoder(arena);
    ValueNotes notes;
    return decoder.decodeVariant(Bytes(bytes.data(), bytes.size()), 1252, notes);
}

std::string variantText(const ByteVector& bytes) {
    ByteArena arena;
    return valueText(variantValue(bytes, arena));
}

TEST(ValuesVariant, TextsByBaseType) {
    struct Case {
        const char* label;
        ByteVector bytes;
        const char* expected;
    } cases[] = {
        {"int", {56, 1, 42, 0, 0, 0}, "42"},
        {"int wrong length", {56, 1, 42, 0, 0}, ""},
        {"tinyint", {48, 1, 200}, "200"},
        {"smallint", {52, 1, 0xFF, 0xFF}, "-1"},
        {"bigint", {127, 1, 1, 0, 0, 0, 0, 0, 0, 0}, "1"},
        {"bit", {104, 1, 1}, "True"},
        {"money", {60, 1, 0x7B, 0, 0, 0, 0, 0, 0, 0}, "0.0123"},
        {"smallmoney", {122, 1, 0x40, 0x0D, 0x03, 0}, "20.0000"},
        {"datetime", {61, 1, 0x2C, 1, 0, 0, 0, 0, 0, 0}, "1900-01-01 00:00:01.000"},
        {"date", {40, 1, 0, 0, 0}, "0001-01-01"},
        {"time scale 2", {41, 1, 2, 0x39, 0x30, 0}, "00:02:03.45"},
        {"decimal", {106, 1, 5, 2, 0, 0x2B, 2, 0, 0}, "-5.55"},
        {"guid", {36, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, "03020100-0504-0706-0809-0A0B0C0D0E0F"},
        {"varbinary", {165, 1, 8, 0, 0xCA, 0xFE}, "0xCAFE"},
        {"binary", {173, 1, 2, 0, 0x00, 0x01}, "0x0001"},
        {"nvarchar", {231, 1, 8, 0xD0, 0, 0, 16, 0, 0x48, 0, 0x69, 0}, "Hi"},
        {"clr", {240, 1, 0xAB}, "0xAB"},
        {"unknown base type", {99, 1, 0, 0}, ""},
        {"too short", {56}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(variantText(c.bytes), c.expected) << c.label;
}

TEST(ValuesVariant, ValuesKeepTheirBaseTypeAndPayload) {
    ByteArena arena;
    Value integer = variantValue({56, 1, 42, 0, 0, 0}, arena);
    EXPECT_EQ(integer.kind, ValueKind::Integer);
    EXPECT_EQ(integer.integer, 42);
    EXPECT_EQ(integer.variantType, 56);
    Value decimal = variantValue({106, 1, 5, 2, 0, 0x2B, 2, 0, 0}, arena);
    EXPECT_EQ(decimal.kind, ValueKind::Decimal);
    EXPECT_TRUE(decimal.negative);
    EXPECT_EQ(uint64_t(decimal.magnitude()), 555u);
    EXPECT_EQ(decimal.scale, 2);
    EXPECT_EQ(decimal.variantType, 106);
    Value wrong = variantValue({56, 1, 42, 0, 0}, arena);
    EXPECT_EQ(wrong.kind, ValueKind::Invalid);
    EXPECT_EQ(wrong.variantType, 0);
}

TEST(ValuesVariant, CharacterDataUsesTheVariantCollation) {
    // varchar, version, collation id 53269 (0xD015, Cyrillic_General_CI_AS:
    // code page 1251), maximum length, data.
    ByteVector cyrillic = {167, 1, 0x15, 0xD0, 0, 0, 10, 0, 0xCF, 0xF0};
    EXPECT_EQ(variantText(cyrillic), "\xD0\x9F\xD1\x80");
    // An unknown collation falls back to the database code page.
    ByteVector unknown = {175, 1, 0x01, 0x00, 0, 0, 10, 0, 0xE9};
    EXPECT_EQ(variantText(unknown), "\xC3\xA9");
}

TEST(ValuesVariant, AVariantColumnHandsItsBytesToTheVariantDecoder) {
    TableLayout layout;
    layout.columns = {fixtures::storedColumn(TypeCode::SqlVariant, 8016, "v", 1, -1, 1)};
    TablePlan plan = makeTablePlan(layout, TextDecoding{});
    ASSERT_EQ(plan.columns[0].storage, ColumnStorage::Variable);
    ByteArena arena;
    ValueDecoder decoder(arena);
    ValueNotes notes;
    ByteVector bytes = {56, 1, 7, 0, 0, 0};
    EXPECT_EQ(valueText(decoder.decodeVariable(plan.columns[0], Bytes(bytes.data(), bytes.size()), notes)), "7");
}

}  // namespace
}  // namespace pw
