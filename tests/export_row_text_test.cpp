// Rows as TSV, CSV and JSON lines: NULL against empty against the text
// "NULL", the escapes of each format, typed JSON values and provenance.

#include <gtest/gtest.h>

#include <climits>

#include "export/RowText.h"
#include "values/ValueText.h"

namespace pw {
namespace {

RowBatch sampleRows() {
    RowBatch rows(5);
    Value* values = rows.beginRow(RowOrigin{});
    values[0] = Value::makeText("plain");
    values[2] = Value::makeText("");
    values[3] = Value::makeText("NULL");
    values[4] = Value::makeText("tab\there\nline\rback\\slash \"quoted\", comma");
    return rows;
}

TEST(ExportRowText, TsvEscapesAndWritesNullAsBackslashN) {
    std::string out;
    appendRowLine(out, sampleRows().row(0), RowTextFormat::Tsv);
    EXPECT_EQ(out, "plain\t\\N\t\tNULL\ttab\\there\\nline\\rback\\\\slash \"quoted\", comma\n");
}

// The command line's CSV quoted every value and ended lines with LF while
// the CSV export quoted only what needed it and ended lines with CR LF:
// two dialects. Both now write the one RFC 4180 dialect.
TEST(ExportRowText, CsvQuotesWhatNeedsItAndWritesNullAsNothing) {
    std::string out;
    appendRowLine(out, sampleRows().row(0), RowTextFormat::Csv);
    EXPECT_EQ(out, "plain,,\"\",NULL,\"tab\there\nline\rback\\slash \"\"quoted\"\", comma\"\r\n");
}

// Another delimiter: a field holding it is quoted, a comma no longer is.
TEST(ExportRowText, CsvFieldWithAnotherDelimiter) {
    struct Case {
        const char* text;
        char delimiter;
        const char* field;
    } cases[] = {{"a;b", ';', "\"a;b\""}, {"a,b", ';', "a,b"},       {"a\tb", '\t', "\"a\tb\""},
                 {"", ';', "\"\""},       {"q\"", ';', "\"q\"\"\""}, {"a,b", ',', "\"a,b\""}};
    for (const Case& c : cases) {
        std::string out;
        appendCsvField(out, c.text, c.delimiter);
        EXPECT_EQ(out, c.field) << c.text;
    }
}

TEST(ExportRowText, JsonWritesNullAsNull) {
    std::string out;
    appendRowLine(out, sampleRows().row(0), RowTextFormat::Json);
    EXPECT_EQ(out, "[\"plain\",null,\"\",\"NULL\",\"tab\\there\\nline\\rback\\\\slash \\\"quoted\\\", comma\"]\n");
}

TEST(ExportRowText, JsonNumbersWhereJsonHoldsThemExactly) {
    static const char kBytes[] = "\x00\xAB";
    Value decimal;
    decimal.kind = ValueKind::Decimal;
    decimal.negative = true;
    decimal.setMagnitude(12345);
    decimal.scale = 2;
    Value money;
    money.kind = ValueKind::Money;
    money.integer = 10000;
    Value real;
    real.kind = ValueKind::Real;
    real.floating = double(0.1f);
    Value invalid;
    invalid.kind = ValueKind::Invalid;
    struct Case {
        Value value;
        std::string json;
    } cases[] = {
        {Value::makeBoolean(true), "true"},
        {Value::makeBoolean(false), "false"},
        {Value::makeInteger(9007199254740992), "9007199254740992"},  // 2^53
        {Value::makeInteger(-9007199254740992), "-9007199254740992"},
        {Value::makeInteger(9007199254740993), "\"9007199254740993\""},  // past 2^53: a string
        {Value::makeInteger(INT64_MIN), "\"-9223372036854775808\""},
        {real, "0.1"},
        {decimal, "\"-123.45\""},
        {money, "\"1.0000\""},
        {Value::makeBinary(std::string_view(kBytes, 2)), "\"0x00AB\""},
        {Value::makeText(std::string_view("a\0b", 3)), "\"a\\u0000b\""},
        {Value::null(), "null"},
        {invalid, "null"},
    };
    for (const Case& c : cases) {
        std::string out;
        appendJsonValue(out, c.value);
        EXPECT_EQ(out, c.json);
    }
}

TEST(ExportRowText, HeaderLines) {
    std::string tsv, csv, json;
    appendHeaderLine(tsv, {"Order ID", "Ship\tVia"}, RowTextFormat::Tsv);
    appendHeaderLine(csv, {"Order ID", "x"}, RowTextFormat::Csv);
    appendHeaderLine(json, {"Order ID", "x"}, RowTextFormat::Json);
    EXPECT_EQ(tsv, "Order ID\tShip\\tVia\n");
    EXPECT_EQ(csv, "Order ID,x\r\n");
    EXPECT_EQ(json, "[\"Order ID\",\"x\"]\n");
}

TEST(ExportRowText, ProvenanceFollowsTheValues) {
    RowBatch rows(1);
    RowOrigin origin;
    origin.page = {1, 153};
    origin.slot = 7;
    origin.state = RowState::Ghost;
    rows.beginRow(origin)[0] = Value::makeInteger(5);
    RowOrigin carved;
    carved.page = {3, 20};
    carved.state = RowState::Carved;
    rows.beginRow(carved);
    std::string header, tsv, csv, json;
    appendHeaderLine(header, {"Id"}, RowTextFormat::Tsv, true);
    appendRowLine(tsv, rows.row(0), RowTextFormat::Tsv, true);
    appendRowLine(csv, rows.row(1), RowTextFormat::Csv, true);
    appendRowLine(json, rows.row(0), RowTextFormat::Json, true);
    EXPECT_EQ(header, "Id\t_file\t_page\t_slot\t_state\n");
    EXPECT_EQ(tsv, "5\t1\t153\t7\tghost\n");
    EXPECT_EQ(csv, ",3,20,-1,carved\r\n");
    EXPECT_EQ(json, "[5,1,153,7,\"ghost\"]\n");
}

// Formerly a decoded row of texts with NULL flags; now a row of typed
// values: it keeps its values, NULL apart from empty and from "NULL".
TEST(ExportRowText, RowsKeepValuesAndNulls) {
    RowBatch rows = sampleRows();
    RowView row = rows.row(0);
    ASSERT_EQ(row.size(), 5u);
    EXPECT_TRUE(row[1].isNull());
    EXPECT_FALSE(row[3].isNull());
    EXPECT_EQ(valueText(row[3]), "NULL");
    EXPECT_EQ(valueText(row[2]), "");
    EXPECT_FALSE(row[2].isNull());
}

}  // namespace
}  // namespace pw
