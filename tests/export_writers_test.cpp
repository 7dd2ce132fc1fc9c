// The export writers: T-SQL literals and CREATE TABLE text, CSV fields, a
// SQLite file read back, values at the limits of their types read back
// exactly from every target, and the same bytes under a locale whose
// decimal point is a comma.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "catalog/SqlName.h"
#include "export/CsvWriter.h"
#include "export/RowText.h"
#include "export/SqlLiteral.h"
#include "export/SqlScriptWriter.h"
#include "export/SqliteWriter.h"
#include "tests/TestSupport.h"
#include "tests/ValueBuilders.h"

namespace pw {
namespace {

using test::column;
using test::dateTimeValue;
using test::kindValue;
using test::moneyValue;

// Tests the export writers by building Value objects of each kind, loading them into RowBatch rows
// and driving each writer through beginTable, writeRow for every row, endTable, then finish, in
// that order. Every result is compared against exact bytes: literal text for single values, and
// whole files read back from a temporary folder for the T-SQL script, CSV and SQLite targets.
// LimitsTable and writeEveryTarget are shared by two tests, so the same rows reach every writer.
// The locale test changes process-wide locale state and LOCPATH and restores both before comparing
// files.
Value floatingValue(ValueKind kind, double number) {
    Value v = kindValue(kind);
    v.floating = number;
    return v;
}

// The magnitude and the sign are set separately, so a negative decimal is passed as its absolute
// value with negative set to true; precision and scale go into the Value unchanged.
Value decimalValue(bool negative, unsigned __int128 magnitude, uint8_t precision, uint8_t scale) {
    Value v = kindValue(ValueKind::Decimal);
    v.negative = negative;
    v.setMagnitude(magnitude);
    v.precision = precision;
    v.scale = scale;
    return v;
}

// Fills only the bytes of a kind-only Value; callers pass an explicit length wherever the data
// holds a 0x00 byte.
Value bytesValue(ValueKind kind, std::string_view bytes) {
    Value v = kindValue(kind);
    v.bytes = bytes;
    return v;
}

// 10^38 - 1: the largest decimal(38,0).
unsigned __int128 thirtyEightNines() {
    // Multiply-and-add 38 times gives 99...9 with 38 digits, which still fits in unsigned 128 bits
    // (whose maximum is about 3.4e38).
    unsigned __int128 value = 0;
    for (int i = 0; i < 38; ++i) value = value * 10 + 9;
    return value;
}
// The same number as decimal text, for comparing against writer output.
const std::string kThirtyEightNines(38, '9');

// Ticks per second at scale 7 (100 ns units): 86400 * kSevenDigits - 1 is the last tick of a day,
// 23:59:59.9999999.
constexpr int64_t kSevenDigits = 10000000;

TEST(ExportWriters, SqlLiteralsAreExact) {
    // Each array's length is given explicitly at its use, because each contains a 0x00 byte that
    // strlen would stop at.
    static const char kTwoBytes[] = "\x00\xFF";
    static const char kGuid[] = "\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F";
    static const char kTextWithNul[] = "a\0b";
    // The variantType codes chosen here decide the cast: per the expectations below, 127 gives
    // CAST(... AS bigint), 56 gives a bare 42, and 40 gives CAST(... AS date).
    Value bigintVariant = Value::makeInteger(42);
    bigintVariant.variantType = 127;
    Value intVariant = Value::makeInteger(42);
    intVariant.variantType = 56;
    Value dateVariant = dateTimeValue(ValueKind::Date, 738915, 0);  // 2024-01-31
    dateVariant.variantType = 40;
    // written is what appendSqlLiteral must return: false whenever the value cannot be written
    // exactly and NULL is emitted in its place.
    struct Case {
        const char* what;
        Value value;
        std::string literal;
        bool written;
    } cases[] = {
        {"int", Value::makeInteger(42), "42", true},
        {"NULL", Value::null(), "NULL", true},
        // Formerly an empty text in an int column: now a value whose bytes did not fit.
        {"undecodable", kindValue(ValueKind::Invalid), "NULL", false},
        {"quote", Value::makeText("It's"), "N'It''s'", true},
        {"the text NULL", Value::makeText("NULL"), "N'NULL'", true},
        {"varbinary", bytesValue(ValueKind::Binary, std::string_view(kTwoBytes, 2)), "0x00FF", true},
        // Formerly the text " " stood for an empty large value; now it is an empty binary value.
        {"empty image", bytesValue(ValueKind::Binary, {}), "0x", true},
        {"bit", Value::makeBoolean(true), "1", true},
        // 1996-07-04 is day 35248 after 1900-01-01.
        {"datetime", dateTimeValue(ValueKind::DateTime, 35248, 0), "'1996-07-04T00:00:00.000'", true},
        // 03:04:05.1234567 at +05:30 is 21:34:05.1234567 UTC on 2020-01-01 (day 737424).
        {"datetimeoffset",
         dateTimeValue(ValueKind::DateTimeOffset, 737424, (21 * 3600 + 34 * 60 + 5) * kSevenDigits + 1234567, 7, 330),
         "'2020-01-02T03:04:05.1234567+05:30'", true},
        {"money", moneyValue(-123), "-0.0123", true},
        {"guid", bytesValue(ValueKind::Guid, std::string_view(kGuid, 16)), "'03020100-0504-0706-0809-0A0B0C0D0E0F'",
         true},
        {"decimal(38,0)", decimalValue(false, thirtyEightNines(), 38, 0), kThirtyEightNines, true},
        {"smallest money", moneyValue(INT64_MIN), "-922337203685477.5808", true},
        {"largest money", moneyValue(INT64_MAX), "922337203685477.5807", true},
        {"smallest smallmoney", moneyValue(INT32_MIN), "-214748.3648", true},
        {"largest smallmoney", moneyValue(INT32_MAX), "214748.3647", true},
        // A float literal without an exponent would be read as a decimal.
        {"float 0.1", floatingValue(ValueKind::Float, 0.1), "0.1E0", true},
        {"real 0.1", floatingValue(ValueKind::Real, double(0.1f)), "0.1", true},
        {"float NaN", floatingValue(ValueKind::Float, std::numeric_limits<double>::quiet_NaN()), "NULL", false},
        {"first datetime2", dateTimeValue(ValueKind::DateTime2, 0, 0, 7), "'0001-01-01T00:00:00.0000000'", true},
        {"last datetime2", dateTimeValue(ValueKind::DateTime2, 3652058, 86400 * kSevenDigits - 1, 7),
         "'9999-12-31T23:59:59.9999999'", true},
        // Formerly a datetime2 past 9999-12-31 became a broken literal.
        {"datetime2 out of range", dateTimeValue(ValueKind::DateTime2, 3652059, 0, 7), "NULL", false},
        {"datetime2 time out of range", dateTimeValue(ValueKind::DateTime2, 0, 86400 * kSevenDigits, 7), "NULL", false},
        {"text with U+0000", Value::makeText(std::string_view(kTextWithNul, 3)),
         "CAST(N'a' AS nvarchar(max)) + NCHAR(0) + N'b'", true},
        {"variant bigint", bigintVariant, "CAST(42 AS bigint)", true},
        {"variant int", intVariant, "42", true},
        {"variant date", dateVariant, "CAST('2024-01-31' AS date)", true},
        {"large value left unread", bytesValue(ValueKind::LargeValueReference, "\x01"), "NULL", false},
    };
    // SCOPED_TRACE tags any failure with the case name, because one loop checks every case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string literal;
        // Both the return flag and the appended text are checked, so a case that prints NULL while
        // reporting success fails.
        EXPECT_EQ(appendSqlLiteral(literal, c.value), c.written);
        EXPECT_EQ(literal, c.literal);
    }
}

TEST(ExportWriters, TypeDeclarations) {
    // A length of 40 for type 231 declares nvarchar(20): judged by this expectation, the length
    // counts bytes at two per character.
    EXPECT_EQ(column("", 231, 40).schema.declaredType(), "nvarchar(20)");
    // A length of -1 becomes max; when false is passed, it becomes 4000 for this type and 8000 for
    // type 165.
    EXPECT_EQ(scriptColumnType(column("", 231, -1).schema), "nvarchar(max)");
    EXPECT_EQ(scriptColumnType(column("", 231, -1).schema, false), "nvarchar(4000)");
    EXPECT_EQ(scriptColumnType(column("", 165, -1).schema, false), "varbinary(8000)");
    EXPECT_EQ(scriptColumnType(column("", 167, 50).schema), "varchar(50)");
    // The arguments after the length are precision and scale: 10 and 2 give decimal(10,2), while
    // the 9 is the length.
    EXPECT_EQ(scriptColumnType(column("", 106, 9, 10, 2).schema), "decimal(10,2)");
    EXPECT_EQ(scriptColumnType(column("", 56, 4).schema), "int");
    // A closing bracket inside a name is doubled, so the bracketed name cannot end early.
    EXPECT_EQ(bracketName("Order]Details"), "[Order]]Details]");
}

// Three columns: an identity key, a nullable text column, and a computed column that is not
// stored. The script scripts the computed column as AS (expression) and leaves it out of INSERT
// column lists.
TableSchema sampleTable() {
    TableSchema table;
    table.objectId = 301;
    table.name = "Order Details";
    table.outputName = "Order Details";
    TableColumn id = column("OrderID", 56, 4);
    id.schema.nullable = false;
    id.schema.identity = true;
    id.schema.identityText = "identity(1,1)";
    TableColumn name = column("Name", 231, 80);
    TableColumn total = column("Total", 60, 8);
    total.schema.computed = true;
    total.schema.computedText = "([Price]*(2))";
    total.placement.stored = false;
    table.columns = {id, name, total};
    // The key is scripted inside CREATE TABLE, while the check constraint is added afterwards by
    // ALTER TABLE ... WITH NOCHECK, as the expected script below shows.
    table.keys.push_back({"PK_Order", true, true, {{"OrderID", false}}});
    table.checks.push_back({"CK_Name", "([Name]<>'')"});
    return table;
}

TEST(ExportWriters, ScriptCreatesTableAndBatchesInserts) {
    test::TempDir dir;
    ExportOptions options;
    options.outputPath = dir.path().string();
    options.databaseName = "Shop";
    SqlScriptWriter writer(options, {}, 0);
    TableSchema table = sampleTable();
    ASSERT_EQ(writer.beginTable(table), TableStart::Ready);
    // Three slots per row to match the table, but only the first two are filled; the computed
    // third column is never inserted.
    RowBatch rows(3);
    for (int i = 1; i <= 1001; ++i) {
        Value* values = rows.beginRow(RowOrigin{});
        values[0] = Value::makeInteger(i);
        // Row 2 carries a NULL name so the batch shows NULL next to quoted text; every other name
        // has a quote that must come out doubled.
        values[1] = i == 2 ? Value::null() : Value::makeText("x'y");
    }
    for (size_t r = 0; r < rows.size(); ++r) ASSERT_TRUE(writer.writeRow(rows.row(r)));
    ASSERT_TRUE(writer.endTable());
    // Views are written after the tables and each view text is followed by GO; the CRLF already
    // ending the view text is not doubled.
    ASSERT_TRUE(writer.finish({table}, {{"dbo", "V1", "V ", "CREATE VIEW V1 AS SELECT 1\r\n"}}));
    auto bytes = test::readFileBytes(dir.file("Shop.sql"));
    std::string script(bytes.begin(), bytes.end());
    // The expected length 80 becomes nvarchar(40), the computed column has no type or nullability,
    // and each statement ends with CRLF and GO.
    EXPECT_NE(
        script.find(
            "CREATE TABLE [dbo].[Order Details] (\r\n    [OrderID] int IDENTITY(1,1) NOT NULL,\r\n"
            "    [Name] nvarchar(40) NULL,\r\n    [Total] AS ([Price]*(2)),\r\n"
            "    CONSTRAINT [PK_Order] PRIMARY KEY CLUSTERED ([OrderID] ASC)\r\n)\r\nGO\r\n"
            "ALTER TABLE [dbo].[Order Details] WITH NOCHECK ADD CONSTRAINT [CK_Name] CHECK ([Name]<>'')\r\nGO\r\n"),
        std::string::npos)
        << script.substr(0, 600);
    // The identity column is given explicit values, so the script must switch IDENTITY_INSERT on
    // before the inserts.
    EXPECT_NE(script.find("SET IDENTITY_INSERT [dbo].[Order Details] ON"), std::string::npos);
    EXPECT_NE(
        script.find("INSERT INTO [dbo].[Order Details] ([OrderID], [Name]) VALUES\r\n(1, N'x''y'),\r\n(2, NULL),"),
        std::string::npos);
    // 1001 rows: a full batch of 1000, then one more statement.
    EXPECT_NE(script.find("(1000, N'x''y')\r\nGO\r\nINSERT INTO [dbo].[Order Details] ([OrderID], [Name]) "
                          "VALUES\r\n(1001, N'x''y')\r\nGO"),
              std::string::npos);
    EXPECT_NE(script.find("CREATE VIEW V1 AS SELECT 1\r\nGO"), std::string::npos);

    // A second writer with the same options aims at the same Shop.sql, which now exists.
    SqlScriptWriter again(options, {}, 0);
    EXPECT_EQ(again.beginTable(table), TableStart::Failed);  // the script exists and --force was not given
    EXPECT_NE(again.error().find("exists"), std::string::npos);
}

TEST(ExportWriters, ScriptCreatesOtherSchemasAndReferencesThem) {
    test::TempDir dir;
    ExportOptions options;
    options.outputPath = dir.path().string();
    options.databaseName = "Shop";
    // With schemaOnly no rows are written; the writer is still driven through beginTable and
    // endTable for each table.
    options.schemaOnly = true;
    SqlScriptWriter writer(options, {}, 0);
    TableSchema customers;
    customers.objectId = 11;
    customers.schemaName = "sales";
    customers.name = "Customers";
    customers.columns = {column("Id", 56, 4)};
    TableSchema orders = customers;
    orders.objectId = 12;
    orders.name = "Orders";
    orders.columns = {column("Id", 56, 4), column("CustomerId", 56, 4)};
    ForeignKey key;
    key.name = "FK_Orders_Customers";
    key.columns = {"CustomerId"};
    // The key names its target by object id and by schema and table name; the script uses the
    // names.
    key.referencedTableId = 11;
    key.referencedSchema = "sales";
    key.referencedTable = "Customers";
    key.referencedColumns = {"Id"};
    orders.foreignKeys = {key};
    for (const TableSchema* table : {&customers, &orders}) {
        ASSERT_EQ(writer.beginTable(*table), TableStart::Ready);
        ASSERT_TRUE(writer.endTable());
    }
    ASSERT_TRUE(writer.finish({customers, orders}, {}));
    auto bytes = test::readFileBytes(dir.file("Shop.sql"));
    std::string script(bytes.begin(), bytes.end());
    const std::string createSchema = "IF SCHEMA_ID(N'sales') IS NULL EXEC(N'CREATE SCHEMA [sales]')\r\nGO\r\n";
    // The first IF SCHEMA_ID in the script must be this exact statement, so nothing creates the
    // schema in another form before it.
    EXPECT_EQ(script.find(createSchema), script.find("IF SCHEMA_ID"));
    EXPECT_LT(script.find(createSchema), script.find("CREATE TABLE [sales].[Customers]"));
    // Searching again from one past the first hit finds nothing: two tables in sales still create
    // the schema once.
    EXPECT_EQ(script.find(createSchema, script.find(createSchema) + 1), std::string::npos);  // once
    // The foreign key is added after both tables exist, so the order in which tables are created
    // does not matter.
    EXPECT_NE(script.find("ALTER TABLE [sales].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY "
                          "([CustomerId]) REFERENCES [sales].[Customers] ([Id])\r\nGO\r\n"),
              std::string::npos);
}

std::string csvField(std::string_view text) {
    std::string out;
    appendCsvField(out, text);
    return out;
}

// A field is quoted when it is empty or contains a comma, a quote, CR or LF; quotes inside are
// doubled, and line breaks stay inside the quotes.
TEST(ExportWriters, CsvQuotesOnlyWhatNeedsIt) {
    EXPECT_EQ(csvField("plain"), "plain");
    EXPECT_EQ(csvField(""), "\"\"");
    EXPECT_EQ(csvField("a,b"), "\"a,b\"");
    EXPECT_EQ(csvField("say \"hi\"\r\n"), "\"say \"\"hi\"\"\r\n\"");
    // NULL is an empty unquoted field.
    RowBatch rows(2);
    // values[0] keeps whatever beginRow gives it, which the expected line treats as NULL;
    // values[1] is set to empty text, so the two fields come out as nothing and "".
    Value* values = rows.beginRow(RowOrigin{});
    values[1] = Value::makeText("");
    std::string line;
    appendRowLine(line, rows.row(0), RowTextFormat::Csv);
    // A row line ends with CRLF.
    EXPECT_EQ(line, ",\"\"\r\n");
}

TEST(ExportWriters, SqliteRoundTrip) {
    test::TempDir dir;
    ExportOptions options;
    options.outputPath = dir.file("out.sqlite").string();
    SqliteWriter writer(options);
    TableSchema table = sampleTable();
    // Two more columns extend the sample table to five; the computed Total at index 2 is never
    // set.
    table.columns.push_back(column("Blob", 165, 10));
    table.columns.push_back(column("Flag", 104, 1));
    ASSERT_EQ(writer.beginTable(table), TableStart::Ready);
    static const char kTwoBytes[] = "\x00\xFF";
    RowBatch rows(5);
    Value* first = rows.beginRow(RowOrigin{});
    first[0] = Value::makeInteger(7);
    first[1] = Value::makeText("Ä");
    first[3] = bytesValue(ValueKind::Binary, std::string_view(kTwoBytes, 2));
    first[4] = Value::makeBoolean(true);
    // Formerly the text "oops" in an int column; now a value whose bytes did not fit.
    rows.beginRow(RowOrigin{})[0] = kindValue(ValueKind::Invalid);
    ASSERT_TRUE(writer.writeRow(rows.row(0)));
    ASSERT_TRUE(writer.writeRow(rows.row(1)));
    ASSERT_TRUE(writer.endTable());
    ASSERT_TRUE(writer.finish({table}, {}));
    // Exactly one value could not be written: the Invalid one in row 1.
    EXPECT_EQ(writer.undecodableValues(), 1u);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(options.outputPath.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT OrderID, Name, hex(Blob), Flag FROM \"Order Details\" ORDER BY rowid", -1,
                                 &query, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(query, 0), 7);
    // Non-ASCII text must come back as the same UTF-8 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 1))), "Ä");
    // hex() shows the binary value kept both bytes, including the leading 0x00.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(query, 2))), "00FF");
    EXPECT_EQ(sqlite3_column_int(query, 3), 1);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(query, 0), SQLITE_NULL);
    sqlite3_finalize(query);
    sqlite3_close(db);
}

TEST(ExportWriters, SqliteColumnTypesKeepEveryDigit) {
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 106, 17, 38, 0).schema), "REAL DECIMAL(38,0)");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 60, 8).schema), "REAL DECIMAL(19,4)");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 122, 4).schema), "REAL DECIMAL(10,4)");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 62, 8).schema), "REAL");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 104, 1).schema), "INTEGER");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 165, -1).schema), "BLOB");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 42, 8, 27, 7).schema), "TEXT");
    EXPECT_EQ(SqliteWriter::sqliteType(column("", 98, 8016).schema), "");
}

// Values at the limits of their types, in two rows, written by every
// writer and read back.
struct LimitsTable {
    // Nine columns, each filled with values at or near its type's limits: the largest and smallest
    // where the type has them, 0.1 for the binary floating types, and an empty value beside a
    // NULL.
    LimitsTable() : rows(9) {
        table.objectId = 501;
        table.name = "Limits";
        table.outputName = "Limits";
        table.columns = {column("dec38", 106, 17, 38, 0), column("money", 60, 8),  column("smallmoney", 122, 4),
                         column("float", 62, 8),          column("real", 59, 4),   column("dt2", 42, 8, 27, 7),
                         column("blob", 165, -1),         column("text", 231, -1), column("int", 56, 4)};
        megabyte.resize(1 << 20);
        // Fills a deterministic byte pattern, so a byte lost or moved anywhere in the megabyte
        // changes the comparison.
        for (size_t i = 0; i < megabyte.size(); ++i) megabyte[i] = char((i * 7 + i / 251) & 0xFF);
        Value* first = rows.beginRow(RowOrigin{});
        first[0] = decimalValue(false, thirtyEightNines(), 38, 0);
        first[1] = moneyValue(INT64_MAX);
        first[2] = moneyValue(INT32_MAX);
        first[3] = floatingValue(ValueKind::Float, 0.1);
        first[4] = floatingValue(ValueKind::Real, double(0.1f));
        first[5] = dateTimeValue(ValueKind::DateTime2, 0, 0, 7);
        // One mebibyte, so the binary value is far longer than any fixed-length binary type
        // allows.
        first[6] = bytesValue(ValueKind::Binary, megabyte);
        // The text holds a NUL: the script must write it as NCHAR(0), while CSV and SQLite keep
        // the byte.
        first[7] = Value::makeText(std::string_view("a\0b", 3));
        first[8] = Value::makeInteger(1);
        Value* second = rows.beginRow(RowOrigin{});
        second[0] = decimalValue(true, thirtyEightNines(), 38, 0);
        second[1] = moneyValue(INT64_MIN);
        second[2] = moneyValue(INT32_MIN);
        second[3] = floatingValue(ValueKind::Float, -1.5);
        second[4] = floatingValue(ValueKind::Real, -2.5);
        second[5] = dateTimeValue(ValueKind::DateTime2, 3652058, 86400 * kSevenDigits - 1, 7);  // 9999-12-31
        // The empty binary must stay an empty value, not NULL, in every target.
        second[6] = bytesValue(ValueKind::Binary, {});                                          // an empty large value
        second[7] = Value::makeText({});
        second[8] = Value::null();
    }

    // Formats the megabyte the way the script and CSV write binary: 0x followed by two uppercase
    // hex digits per byte.
    std::string megabyteHex() const {
        std::string hex = "0x";
        char pair[3];
        for (char c : megabyte) {
            // The cast through uint8_t keeps bytes above 0x7F from being sign-extended into a
            // longer hex string.
            std::snprintf(pair, sizeof pair, "%02X", unsigned(uint8_t(c)));
            hex += pair;
        }
        return hex;
    }

    // Writes the table with `writer`; false when a call failed.
    bool writeWith(TableWriter& writer) const {
        // Stops at the first failing call, so the writer's error text explains the false result.
        if (writer.beginTable(table) != TableStart::Ready) return false;
        for (size_t r = 0; r < rows.size(); ++r)
            if (!writer.writeRow(rows.row(r))) return false;
        return writer.endTable() && writer.finish({table}, {});
    }

    TableSchema table;
    std::string megabyte;
    RowBatch rows;
};

// Script and CSV share a folder: the script is named after databaseName (limits.sql) and the CSV
// after the table's outputName (Limits.csv). SQLite then gets its own file path.
void writeEveryTarget(const LimitsTable& limits, const std::filesystem::path& folder) {
    ExportOptions options;
    options.outputPath = folder.string();
    options.databaseName = "limits";
    SqlScriptWriter script(options, {}, 0);
    ASSERT_TRUE(limits.writeWith(script)) << script.error();
    // None of these limit values may be counted as undecodable by any writer.
    EXPECT_EQ(script.undecodableValues(), 0u);
    CsvWriter csv(options);
    ASSERT_TRUE(limits.writeWith(csv)) << csv.error();
    EXPECT_EQ(csv.undecodableValues(), 0u);
    options.outputPath = (folder / "limits.sqlite").string();
    SqliteWriter sqlite(options);
    ASSERT_TRUE(limits.writeWith(sqlite)) << sqlite.error();
    EXPECT_EQ(sqlite.undecodableValues(), 0u);
}

std::string fileText(const std::filesystem::path& path) {
    auto bytes = test::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(ExportWriters, LimitsOfEveryTypeReadBackExactly) {
    LimitsTable limits;
    test::TempDir dir;
    writeEveryTarget(limits, dir.path());
    const std::string hex = limits.megabyteHex();

    // T-SQL
    const std::string script = fileText(dir.file("limits.sql"));
    // Row one runs from 38 nines through the megabyte hex to the NUL split into NCHAR(0); row two
    // has negative limits, an empty binary written as 0x, empty text as N'' and NULL for the int.
    const std::string expectedValues =
        "INSERT INTO [dbo].[Limits] ([dec38], [money], [smallmoney], [float], [real], [dt2], [blob], [text], [int]) "
        "VALUES\r\n(" +
        kThirtyEightNines +
        ", 922337203685477.5807, 214748.3647, 0.1E0, 0.1, "
        "'0001-01-01T00:00:00.0000000', " +
        hex +
        ", CAST(N'a' AS nvarchar(max)) + NCHAR(0) + N'b', 1),\r\n"
        "(-" +
        kThirtyEightNines +
        ", -922337203685477.5808, -214748.3648, -1.5E0, -2.5, "
        "'9999-12-31T23:59:59.9999999', 0x, N'', NULL)\r\nGO\r\n";
    EXPECT_NE(script.find(expectedValues), std::string::npos);
    // No raw NUL may reach the script; it has to appear as NCHAR(0).
    EXPECT_EQ(script.find('\0'), std::string::npos);

    // CSV
    const std::string csv = fileText(dir.file("Limits.csv"));
    // Unlike the script, CSV writes float 0.1 without E0, puts a space between date and time,
    // writes the NUL byte raw, quotes empty text, and writes NULL as nothing.
    const std::string expectedCsv =
        "dec38,money,smallmoney,float,real,dt2,blob,text,int\r\n" + kThirtyEightNines +
        ",922337203685477.5807,214748.3647,0.1,0.1,0001-01-01 00:00:00.0000000," + hex + "," + std::string("a\0b", 3) +
        ",1\r\n-" + kThirtyEightNines +
        ",-922337203685477.5808,-214748.3648,-1.5,-2.5,9999-12-31 23:59:59.9999999,0x,\"\",\r\n";
    // EXPECT_TRUE with == is used so a failure prints only the first 300 bytes rather than a
    // megabyte of hex.
    EXPECT_TRUE(csv == expectedCsv) << csv.substr(0, 300);

    // SQLite
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("limits.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* query = nullptr;
    // dec38_exact and money_exact are the text companions the SQLite writer adds; dec38 and money
    // are the REAL columns beside them.
    ASSERT_EQ(
        sqlite3_prepare_v2(db,
                           "SELECT dec38_exact, money_exact, smallmoney, float, real, dt2, blob, text, int, dec38, "
                           "money FROM \"Limits\" ORDER BY rowid",
                           -1, &query, nullptr),
        SQLITE_OK);
    auto text = [&](int c) {
        const unsigned char* bytes = sqlite3_column_text(query, c);
        // The length comes from sqlite3_column_bytes, so the embedded NUL and the bytes after it
        // are kept.
        return std::string(bytes ? reinterpret_cast<const char*>(bytes) : "", size_t(sqlite3_column_bytes(query, c)));
    };
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_type(query, 0), SQLITE_TEXT);
    EXPECT_EQ(text(0), kThirtyEightNines);
    EXPECT_EQ(sqlite3_column_type(query, 1), SQLITE_TEXT);
    EXPECT_EQ(text(1), "922337203685477.5807");
    EXPECT_EQ(sqlite3_column_type(query, 2), SQLITE_FLOAT);
    EXPECT_EQ(sqlite3_column_double(query, 2), 214748.3647);
    // 10^38 - 1 has no exact double; it is stored as the nearest one, 1e38, and only the companion
    // keeps every digit.
    EXPECT_EQ(sqlite3_column_double(query, 9), 1e38);
    // Compared against the double the compiler makes of the same literal, so both sides round
    // alike.
    EXPECT_EQ(sqlite3_column_double(query, 10), 922337203685477.5807);
    EXPECT_EQ(sqlite3_column_type(query, 3), SQLITE_FLOAT);
    EXPECT_EQ(sqlite3_column_double(query, 3), 0.1);
    EXPECT_EQ(sqlite3_column_double(query, 4), double(0.1f));
    EXPECT_EQ(text(5), "0001-01-01 00:00:00.0000000");
    EXPECT_EQ(sqlite3_column_type(query, 6), SQLITE_BLOB);
    ASSERT_EQ(size_t(sqlite3_column_bytes(query, 6)), limits.megabyte.size());
    EXPECT_EQ(std::memcmp(sqlite3_column_blob(query, 6), limits.megabyte.data(), limits.megabyte.size()), 0);
    EXPECT_EQ(sqlite3_column_type(query, 7), SQLITE_TEXT);
    EXPECT_EQ(text(7), std::string("a\0b", 3));
    EXPECT_EQ(sqlite3_column_int64(query, 8), 1);
    ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
    EXPECT_EQ(text(0), "-" + kThirtyEightNines);
    EXPECT_EQ(text(1), "-922337203685477.5808");
    EXPECT_EQ(sqlite3_column_double(query, 2), -214748.3648);
    EXPECT_EQ(sqlite3_column_double(query, 9), -1e38);
    EXPECT_EQ(sqlite3_column_double(query, 10), -922337203685477.5808);
    EXPECT_EQ(sqlite3_column_double(query, 3), -1.5);
    EXPECT_EQ(sqlite3_column_double(query, 4), -2.5);
    EXPECT_EQ(text(5), "9999-12-31 23:59:59.9999999");
    // An empty binary stays a zero-length BLOB, not NULL.
    EXPECT_EQ(sqlite3_column_type(query, 6), SQLITE_BLOB);  // empty, not NULL
    EXPECT_EQ(sqlite3_column_bytes(query, 6), 0);
    EXPECT_EQ(sqlite3_column_type(query, 7), SQLITE_TEXT);
    EXPECT_EQ(sqlite3_column_bytes(query, 7), 0);
    EXPECT_EQ(sqlite3_column_type(query, 8), SQLITE_NULL);
    EXPECT_EQ(sqlite3_step(query), SQLITE_DONE);
    sqlite3_finalize(query);
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT type FROM pragma_table_info('Limits') ORDER BY cid", -1, &query, nullptr),
              SQLITE_OK);
    std::vector<std::string> types;
    while (sqlite3_step(query) == SQLITE_ROW)
        types.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
    // The nine declared columns come first in order, then the two TEXT companions for dec38 and
    // money.
    EXPECT_EQ(types, (std::vector<std::string>{"REAL DECIMAL(38,0)", "REAL DECIMAL(19,4)", "REAL DECIMAL(10,4)", "REAL",
                                               "REAL", "TEXT", "BLOB", "TEXT", "INTEGER", "TEXT", "TEXT"}));
    sqlite3_finalize(query);
    sqlite3_close(db);
}

// Decimal and money columns in SQLite: numbers that compare, sort and
// aggregate as the server's do, with every digit beside them where a
// double cannot hold it. Expected digits are the values' own, written by
// hand; expected numbers the doubles the compiler makes of the literals.
TEST(ExportWriters, SqliteNumbersQueryAsNumbersAndKeepEveryDigit) {
    TableSchema table;
    table.name = table.outputName = "Numbers";
    table.columns = {column("m", 60, 8),
                     column("sm", 122, 4),
                     column("d38", 106, 17, 38, 0),
                     column("d3838", 106, 17, 38, 38),
                     column("d18", 106, 9, 18, 2),
                     column("d9", 106, 5, 9, 4)};
    // Each case fills one row: money, smallmoney, two decimal(38) columns sharing one sign, then
    // decimal(18,2) and decimal(9,4) from signed integers whose sign is split off below.
    unsigned __int128 nines = thirtyEightNines();
    struct Case {
        int64_t money;
        int32_t smallMoney;
        bool negative;
        unsigned __int128 d38, d3838;
        int64_t d18, d9;
        // The companions' digits; empty: NULL (the number gives them back).
        const char *moneyDigits, *d38Digits, *d3838Digits, *d18Digits;
        double moneyNumber, d3838Number, d18Number, d9Number;
    };
    // In the second case a null d38Digits stands for minus 38 nines, which a literal pointer
    // cannot build. d3838 = 5 at scale 38 is -5e-38 there, and the third case's 2635000 money is
    // 263.5 once divided by 10^4.
    const Case cases[] = {
        {INT64_MAX, INT32_MAX, false, nines, nines, 123456789012345678, 99999999, "922337203685477.5807",
         kThirtyEightNines.c_str(), "0.99999999999999999999999999999999999999", "1234567890123456.78",
         922337203685477.5807, 1.0, 1234567890123456.78, 9999.9999},
        {INT64_MIN, INT32_MIN, true, nines, 5, -123456789012345678, -99999999, "-922337203685477.5808", nullptr, "",
         "-1234567890123456.78", -922337203685477.5808, -5e-38, -1234567890123456.78, -9999.9999},
        {2635000, 2635000, false, 263, 1, 26350, 2635000, "", "", "", "", 263.5, 1e-38, 263.5, 263.5},
        {180000, 180000, false, 18, 18, 1800, 180000, "", "", "", "", 18.0, 1.8e-37, 18.0, 18.0},
    };
    RowBatch rows(table.columns.size());
    for (const Case& c : cases) {
        Value* row = rows.beginRow(RowOrigin{});
        row[0] = moneyValue(c.money);
        row[1] = moneyValue(c.smallMoney);
        row[2] = decimalValue(c.negative, c.d38, 38, 0);
        row[3] = decimalValue(c.negative, c.d3838, 38, 38);
        // The sign is split from the magnitude; negating is fine here because no case uses
        // INT64_MIN.
        row[4] = decimalValue(c.d18 < 0, static_cast<unsigned __int128>(c.d18 < 0 ? -c.d18 : c.d18), 18, 2);
        row[5] = decimalValue(c.d9 < 0, static_cast<unsigned __int128>(c.d9 < 0 ? -c.d9 : c.d9), 9, 4);
    }
    test::TempDir dir;
    ExportOptions options;
    options.outputPath = dir.file("numbers.sqlite").string();
    SqliteWriter writer(options);
    ASSERT_EQ(writer.beginTable(table), TableStart::Ready) << writer.error();
    for (size_t r = 0; r < rows.size(); ++r) ASSERT_TRUE(writer.writeRow(rows.row(r))) << writer.error();
    ASSERT_TRUE(writer.endTable());
    ASSERT_TRUE(writer.finish({table}, {}));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(options.outputPath.c_str(), &db), SQLITE_OK);
    auto column = [&](const std::string& sql) {
        std::vector<std::string> values;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sql;
        // Checking query first keeps a failed prepare, already reported by the EXPECT, from
        // stepping a null statement.
        while (query && sqlite3_step(query) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(query, 0);
            // NULL is shown as the text NULL so it can be compared like any other value.
            values.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
        }
        sqlite3_finalize(query);
        return values;
    };
    // No companion where every value fits 15 digits (smallmoney, decimal(9,4)).
    EXPECT_EQ(column("SELECT name FROM pragma_table_info('Numbers') ORDER BY cid"),
              (std::vector<std::string>{"m", "sm", "d38", "d3838", "d18", "d9", "m_exact", "d38_exact", "d3838_exact",
                                        "d18_exact"}));
    // A NULL companion reads back as empty text, which is why the cases use "" for a companion
    // expected to be NULL.
    sqlite3_stmt* query = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT typeof(m), m, m_exact, d38_exact, d3838, d3838_exact, d18, d18_exact, d9, "
                                 "typeof(d9) FROM Numbers ORDER BY rowid",
                                 -1, &query, nullptr),
              SQLITE_OK);
    auto textAt = [&](int c) {
        const unsigned char* text = sqlite3_column_text(query, c);
        return std::string(text ? reinterpret_cast<const char*>(text) : "");
    };
    for (const Case& c : cases) {
        ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
        EXPECT_EQ(textAt(0), "real");
        EXPECT_EQ(sqlite3_column_double(query, 1), c.moneyNumber);
        EXPECT_EQ(textAt(2), c.moneyDigits);
        EXPECT_EQ(textAt(3), c.d38Digits ? std::string(c.d38Digits) : "-" + kThirtyEightNines);
        EXPECT_EQ(sqlite3_column_double(query, 4), c.d3838Number);
        EXPECT_EQ(textAt(5), c.d3838Digits);
        EXPECT_EQ(sqlite3_column_double(query, 6), c.d18Number);
        EXPECT_EQ(textAt(7), c.d18Digits);
        EXPECT_EQ(sqlite3_column_double(query, 8), c.d9Number);
        // Every stored decimal is REAL. An INTEGER 18 would make d9 / 4 give 4 under SQLite
        // integer division, but the check below gets 4.5.
        EXPECT_EQ(textAt(9), "real");  // 18.0000 is a REAL too: 18/4 divides as the server's decimal does
    }
    sqlite3_finalize(query);
    // As the server compares, sorts and adds them.
    EXPECT_EQ(column("SELECT sm FROM Numbers ORDER BY sm DESC"),
              (std::vector<std::string>{"214748.3647", "263.5", "18.0", "-214748.3648"}));
    EXPECT_EQ(column("SELECT count(*) FROM Numbers WHERE d9 > 100"), (std::vector<std::string>{"2"}));
    EXPECT_EQ(column("SELECT max(m) = 922337203685477.5807 FROM Numbers"), (std::vector<std::string>{"1"}));
    // 214748.3647 + 263.5 + 18 = 215029.8647, the three positive smallmoney values.
    EXPECT_EQ(column("SELECT sum(sm) FROM Numbers WHERE sm > 0"), (std::vector<std::string>{"215029.8647"}));
    EXPECT_EQ(column("SELECT d9 / 4 FROM Numbers WHERE rowid = 4"), (std::vector<std::string>{"4.5"}));
    // Every digit back: the companion, or the number at 15 significant digits.
    EXPECT_EQ(column("SELECT coalesce(m_exact, printf('%.15g', m)) FROM Numbers ORDER BY m"),
              (std::vector<std::string>{"-922337203685477.5808", "18", "263.5", "922337203685477.5807"}));
    EXPECT_EQ(column("SELECT coalesce(d3838_exact, printf('%.15g', d3838)) FROM Numbers ORDER BY rowid"),
              (std::vector<std::string>{"0.99999999999999999999999999999999999999", "-5e-38", "1e-38", "1.8e-37"}));
    sqlite3_close(db);
}

// Switches the process to a German locale (decimal comma). Generates it
// into a temporary folder when the system lacks it (glibc reads LOCPATH).
bool useGermanLocale(const std::filesystem::path& scratch) {
    // Tries the installed spellings of the name first; success leaves the locale set.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_ALL, name)) return true;
    const std::filesystem::path target = scratch / "de_DE.UTF-8";
    const std::string command = "localedef -i de_DE -f UTF-8 '" + target.string() + "' >/dev/null 2>&1";
    // Goes on when the command failed but the locale folder already exists, for example from an
    // earlier run.
    if (std::system(command.c_str()) != 0 && !std::filesystem::exists(target)) return false;
    // glibc looks for locales under LOCPATH, so the generated one under scratch can be found by
    // name.
    setenv("LOCPATH", scratch.c_str(), 1);
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    // LOCPATH is cleared again if the switch failed, so later tests are unaffected.
    if (!switched) unsetenv("LOCPATH");
    return switched;
}

TEST(ExportWriters, SameBytesUnderADecimalCommaLocale) {
    LimitsTable limits;
    test::TempDir plain, german, localeFolder;
    // The reference files are written first, before the locale changes.
    writeEveryTarget(limits, plain.path());
    if (!useGermanLocale(localeFolder.path())) {
        // When CI is set, a missing locale fails the test instead of silently skipping it.
        if (std::getenv("CI")) FAIL() << "de_DE.UTF-8 is not available (tools/install-deps.sh generates it)";
        GTEST_SKIP() << "de_DE.UTF-8 is not available and could not be generated; locale test skipped";
    }
    char probe[16];
    // The probe is formatted while the German locale is active; it shows whether printf-style
    // formatting really uses a comma.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    const std::string shown = probe;
    writeEveryTarget(limits, german.path());
    // The locale and LOCPATH are restored before any EXPECT can fail, so later tests run in the C
    // locale.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    EXPECT_EQ(shown, "0,5");  // the locale was in force
    for (const char* name : {"limits.sql", "Limits.csv", "limits.sqlite"}) {
        SCOPED_TRACE(name);
        // Every target must be byte-for-byte identical, so no writer's number formatting may
        // depend on the locale.
        EXPECT_TRUE(test::readFileBytes(plain.file(name)) == test::readFileBytes(german.file(name)));
    }
}

}  // namespace
}  // namespace pw
