// The command line's text pieces, each over a table of hand-derived cases:
//  * display width: East Asian wide and fullwidth characters take two
//    columns, combining marks none, malformed bytes one;
//  * letter case folded as case-insensitive collations compare names;
//  * typed names matched to candidates (exact first, then any case; dbo
//    first among equals typed without a schema; quoted and bracketed parts;
//    table.index);
//  * --date-format over every date and time type (day counts worked out
//    from the calendar);
//  * a row line with no row option set is the byte-exact line of the one
//    row-text dialect (export/RowText.h) the CSV export writes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/DateFormat.h"
#include "cli/DisplayWidth.h"
#include "cli/ObjectLookup.h"
#include "cli/RowPrinter.h"
#include "export/RowText.h"

namespace pw {
namespace {

TEST(CliText, DisplayWidth) {
    struct Case {
        const char* text;
        size_t width;
    } cases[] = {
        {"", 0},
        {"Orders", 6},
        {"會員編號", 8},                              // CJK ideographs
        {"한국어", 6},                                // Hangul syllables
        {"ｶﾀｶﾅ", 4},                                  // halfwidth katakana: one column each
        {"\xEF\xBC\xA1", 2},                          // U+FF21 fullwidth A
        {"e\xCC\x81", 1},                             // e and a combining acute accent
        {"\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", 3},  // Thai: three letters
        {"\xE0\xB8\x81\xE0\xB8\xB1", 1},              // Thai ko kai and a vowel mark above
        {"\xF0\x9F\x98\x80", 2},                      // U+1F600, an emoji
        {"\xFF", 1},                                  // a byte that starts nothing: U+FFFD
        {"\xE6\x9C", 2},                              // a cut sequence: two replacement characters
        {"Caf\xC3\xA9", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::displayWidth(c.text), c.width) << c.text;
    EXPECT_EQ(cli::padRight("姓名", 8), "姓名    ");
    EXPECT_EQ(cli::padRight("會員編號", 8), "會員編號");
    EXPECT_EQ(cli::padRight("會員編號長", 8), "會員編號長");
    EXPECT_EQ(cli::padLeft("42", 4), "  42");
}

TEST(CliText, LetterCaseFolding) {
    struct Case {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Order Details", "order details"},
        {"ÄÖÜ ß À×", "äöü ß à×"},  // × is no letter
        {"ПРИВЕТ Ёж", "привет ёж"},
        {"ΣΟΦΊΑ", "σοφία"},
        {"ŁÓDŹ", "łódź"},
        {"ＡＢＣ", "ａｂｃ"},
        {"會員", "會員"},
        {"a\xFF"
         "B",
         "a\xFF"
         "b"},  // a malformed byte stays as it was
    };
    for (const Case& c : cases) EXPECT_EQ(cli::foldLetterCase(c.text), c.folded) << c.text;
}

TEST(CliText, TypedNamesMatchCandidates) {
    const std::vector<cli::NameCandidate> candidates = {
        {"dbo", "", "Orders"},         // 0
        {"sales", "", "Orders"},       // 1
        {"dbo", "", "ORDERS"},         // 2 (a case-sensitive database)
        {"dbo", "Orders", "IX_Date"},  // 3 an index of dbo.Orders
        {"hr", "", "Order.Lines"},     // 4 a name with a dot
        {"dbo", "", "a\"b]c"},         // 5 quotes and brackets in a name
        {"sales", "", "Régions"},      // 6
    };
    struct Case {
        const char* typed;
        std::vector<size_t> found;
    } cases[] = {
        {"Orders", {0}},  // exact: dbo's among equals
        {"ORDERS", {2}},
        {"orders", {0, 1, 2}},  // any case: two in dbo, so no choice
        {"sales.orders", {1}},
        {"[sales].[Orders]", {1}},
        {"\"sales\".\"Orders\"", {1}},
        {"SALES.[orders]", {1}},
        {"IX_Date", {3}},
        {"orders.ix_date", {3}},
        {"dbo.Orders.IX_Date", {3}},
        {"[dbo].[Orders].[IX_Date]", {3}},
        {"Order.Lines", {4}},  // the whole as one name
        {"hr.[Order.Lines]", {4}},
        {"hr.Order.Lines", {4}},
        {"\"a\"\"b]c\"", {5}},
        {"[a\"b]]c]", {5}},
        {"RÉGIONS", {6}},
        {"sales", {}},
        {"", {}},
        {"dbo.", {}},
        {".Orders", {}},
        {"[Orders", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(cli::matchNames(candidates, c.typed), c.found) << c.typed;
    EXPECT_EQ(cli::typedFormOf(candidates[3]), "dbo.Orders.IX_Date");
    EXPECT_EQ(cli::typedFormOf(candidates[4]), "hr.[Order.Lines]");
    EXPECT_EQ(cli::typedFormOf(candidates[5]), "dbo.[a\"b]]c]");
    EXPECT_EQ(cli::typedFormOf({"dbo", "", "Order Details"}), "dbo.[Order Details]");
}

Value dateValue(ValueKind kind, int32_t days, int64_t units, uint8_t scale = 0, int16_t offsetMinutes = 0) {
    Value value;
    value.kind = kind;
    value.days = days;
    value.integer = units;
    value.scale = scale;
    value.offsetMinutes = offsetMinutes;
    return value;
}

TEST(CliText, DateFormats) {
    // Day counts: 2024-01-31 is day 738915 after 0001-01-01, 1999-12-31 day
    // 730118; 1996-07-04 is day 35248 after 1900-01-01, 2024-02-29 day 45349.
    const Value datetime2 = dateValue(ValueKind::DateTime2, 738915, (13 * 3600 + 5 * 60 + 9) * 10000000LL + 1234567, 7);
    // 23:30 UTC at +02:00 is 01:30 the next day.
    const Value offset = dateValue(ValueKind::DateTimeOffset, 738915, (23 * 3600 + 30 * 60) * 1000LL, 3, 120);
    const Value small = dateValue(ValueKind::SmallDateTime, 45349, 12 * 60);
    const Value date = dateValue(ValueKind::Date, 730118, 0);
    const Value datetime = dateValue(ValueKind::DateTime, 35248, 1);  // one 1/300 s tick: .003
    struct Case {
        const Value* value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {&datetime2, "%F %T.%f", "2024-01-31 13:05:09.1234567"},
        {&datetime2, "%d %b %Y %I:%M %p", "31 Jan 2024 01:05 PM"},
        {&datetime2, "%y%m%d", "240131"},
        {&datetime2, "100%% on %Y", "100% on 2024"},
        {&offset, "%F %T %z", "2024-02-01 01:30:00 +02:00"},
        {&offset, "%H:%M:%S.%f", "01:30:00.000"},
        {&small, "%I%p %d/%m", "12PM 29/02"},
        {&small, "%f|%z", "|"},
        {&date, "%F %T", "1999-12-31 00:00:00"},
        {&date, "%I %p", "12 AM"},
        {&datetime, "%H:%M:%S.%f", "00:00:00.003"},
    };
    for (const Case& c : cases) {
        std::string out;
        cli::appendFormattedDate(out, *c.value, c.pattern);
        EXPECT_EQ(out, c.text) << c.pattern;
    }
    EXPECT_FALSE(cli::takesDateFormat(ValueKind::Time));
    EXPECT_FALSE(cli::takesDateFormat(ValueKind::Text));
    std::string error;
    EXPECT_TRUE(cli::checkDateFormat("%Y-%m-%d %%", error));
    for (const char* bad : {"%Q", "%", "%Y%"}) EXPECT_FALSE(cli::checkDateFormat(bad, error)) << bad;
}

TEST(CliText, RowLinesWithoutOptionsAreTheOneDialect) {
    TableSelection selection;
    selection.schemaName = "dbo";
    selection.object.name = "T";
    for (const char* name : {"a,b", "quote\"d", "tab\there", "n"}) {
        TableColumn column;
        column.schema.name = name;
        column.schema.systemTypeId = 231;
        selection.layout.columns.push_back(column);
    }
    RowBatch rows(4);
    const RowOrigin origin{{1, 9}, 3, 96, RowState::Ghost};
    Value* first = rows.beginRow(origin);
    first[0] = Value::makeText("plain");
    first[1] = Value::null();
    first[2] = Value::makeText("");
    first[3] = Value::makeText("line\nbreak, \"quoted\"\ttab\\");
    Value* second = rows.beginRow(origin);
    second[0] = Value::makeInteger(-42);
    second[1] = Value::makeBoolean(true);
    second[2] = Value::makeBinary(std::string_view("\x00\xAB", 2));
    second[3] = Value::makeText("NULL");
    const std::vector<std::string> names = {"a,b", "quote\"d", "tab\there", "n"};
    for (RowTextFormat dialect : {RowTextFormat::Tsv, RowTextFormat::Csv}) {
        for (bool provenance : {false, true}) {
            cli::RowPrinterOptions options;
            options.format = dialect == RowTextFormat::Tsv ? cli::RowFormat::Tsv : cli::RowFormat::Csv;
            options.provenance = provenance;
            cli::RowPrinter printer(options, selection);
            std::string printed = printer.begin(), expected;
            appendHeaderLine(expected, names, dialect, provenance);
            for (size_t r = 0; r < rows.size(); ++r) {
                printer.appendRow(printed, rows.row(r));
                appendRowLine(expected, rows.row(r), dialect, provenance);
            }
            printed += printer.end();
            EXPECT_EQ(printed, expected);
        }
    }
}

}  // namespace
}  // namespace pw
