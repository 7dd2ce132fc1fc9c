// Decoded rows as TSV, CSV and JSON lines: NULL against empty against the
// text "NULL", the escapes of each format, typed values through the one
// formatter.

#include <gtest/gtest.h>

#include "values/RowTextFormat.h"
#include "values/ValueText.h"

namespace pw {
namespace {

// plain · NULL · "" · "NULL" · a text full of characters to escape.
void addSampleRow(RowBatch& batch) {
    batch.reset(5);
    Value* values = batch.beginRow(RowOrigin{});
    ByteArena& arena = batch.arena();
    values[0] = Value::makeText(arena.copy("plain"));
    values[1] = Value::null();
    values[2] = Value::makeText(arena.copy(""));
    values[3] = Value::makeText(arena.copy("NULL"));
    values[4] = Value::makeText(arena.copy("tab\there\nline\rback\\slash \"quoted\", comma"));
}

TEST(RowsTextFormat, TsvEscapesAndWritesNullAsBackslashN) {
    RowBatch batch;
    addSampleRow(batch);
    std::string out;
    appendRowLine(out, batch.row(0), RowTextFormat::Tsv);
    EXPECT_EQ(out, "plain\t\\N\t\tNULL\ttab\\there\\nline\\rback\\\\slash \"quoted\", comma\n");
}

TEST(RowsTextFormat, CsvQuotesEveryValueButNull) {
    RowBatch batch;
    addSampleRow(batch);
    std::string out;
    appendRowLine(out, batch.row(0), RowTextFormat::Csv);
    EXPECT_EQ(out, "\"plain\",,\"\",\"NULL\",\"tab\there\nline\rback\\slash \"\"quoted\"\", comma\"\n");
}

TEST(RowsTextFormat, JsonWritesNullAsNull) {
    RowBatch batch;
    addSampleRow(batch);
    std::string out;
    appendRowLine(out, batch.row(0), RowTextFormat::Json);
    EXPECT_EQ(out, "[\"plain\",null,\"\",\"NULL\",\"tab\\there\\nline\\rback\\\\slash \\\"quoted\\\", comma\"]\n");
    std::string control;
    appendJsonString(control, std::string("\x01", 1));
    EXPECT_EQ(control, "\"\\u0001\"");
}

TEST(RowsTextFormat, TypedValuesGoThroughTheFormatter) {
    RowBatch batch(4);
    Value* values = batch.beginRow(RowOrigin{});
    values[0] = Value::makeInteger(-42);
    values[1] = Value::makeBoolean(true);
    values[2].kind = ValueKind::Money;
    values[2].integer = -123;
    values[3] = Value::makeBinary(batch.arena().copy(std::string("\x00\xAB", 2)));
    std::string tsv, json;
    appendRowLine(tsv, batch.row(0), RowTextFormat::Tsv);
    appendRowLine(json, batch.row(0), RowTextFormat::Json);
    EXPECT_EQ(tsv, "-42\tTrue\t-0.0123\t0x00AB\n");
    EXPECT_EQ(json, "[\"-42\",\"True\",\"-0.0123\",\"0x00AB\"]\n");
}

TEST(RowsTextFormat, HeaderLines) {
    std::string tsv, csv, json;
    appendHeaderLine(tsv, {"Order ID", "Ship\tVia"}, RowTextFormat::Tsv);
    appendHeaderLine(csv, {"Order ID", "x"}, RowTextFormat::Csv);
    appendHeaderLine(json, {"Order ID", "x"}, RowTextFormat::Json);
    EXPECT_EQ(tsv, "Order ID\tShip\\tVia\n");
    EXPECT_EQ(csv, "\"Order ID\",\"x\"\n");
    EXPECT_EQ(json, "[\"Order ID\",\"x\"]\n");
}

TEST(RowsTextFormat, RowsKeepTextsAndNulls) {
    RowBatch batch;
    addSampleRow(batch);
    RowView row = batch.row(0);
    ASSERT_EQ(row.size(), 5u);
    // NULL has no text of its own: whoever shows it says "NULL" (the row
    // once did).
    EXPECT_TRUE(row[1].isNull());
    EXPECT_EQ(valueText(row[1]), "");
    EXPECT_FALSE(row[3].isNull());
    EXPECT_EQ(valueText(row[3]), "NULL");
    EXPECT_FALSE(row[2].isNull());
    EXPECT_EQ(valueText(row[2]), "");
}

}  // namespace
}  // namespace pw
