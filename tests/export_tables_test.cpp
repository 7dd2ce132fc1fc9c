// The export of a whole database: tables chosen by object id, same-named
// tables of two schemas both written under names of their own, a table
// without recoverable columns left out with its reason, and column names a
// target cannot hold (U+0000, empty, repeated) replaced, while every other
// table is written.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <optional>

#include "export/Exporter.h"
#include "export/SqlScriptWriter.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"

namespace pw {
namespace {

using fixtures::CatalogWriter;
using fixtures::ColumnSpec;
using fixtures::TableSpec;
using Cell = std::optional<std::vector<uint8_t>>;

constexpr int32_t kSalesSchema = 5;
constexpr int32_t kOrders = 2001;
constexpr int32_t kSalesOrders = 2011;
constexpr int32_t kSalesCustomers = 2021;
constexpr int32_t kNoColumns = 2031;
constexpr int32_t kOddNames = 2041;

ColumnSpec intColumn(const std::string& name, bool nullable = true) {
    ColumnSpec column;
    column.name = name;
    column.systemTypeId = 56;
    column.maxLength = 4;
    column.precision = 10;
    column.nullable = nullable;
    return column;
}

ColumnSpec textColumn(const std::string& name) {
    ColumnSpec column;
    column.name = name;
    column.systemTypeId = 231;
    column.maxLength = 80;
    return column;
}

Cell intCell(int32_t value) {
    std::vector<uint8_t> bytes(4);
    fixtures::putU32(bytes, 0, uint32_t(value));
    return bytes;
}

Cell textCell(const std::string& text) { return fixtures::utf16le(text); }

void addRows(TableSpec& table, const std::vector<std::vector<Cell>>& rows) {
    for (const auto& row : rows) table.rows.push_back(CatalogWriter::rowRecord(table, row));
}

std::filesystem::path writeShopDatabase(const std::filesystem::path& folder) {
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    writer.addSchema(kSalesSchema, "sales");

    TableSpec orders;
    orders.objectId = kOrders;
    orders.name = "Orders";
    orders.columns = {intColumn("Id", false), textColumn("Label")};
    orders.primaryKey = {1};
    orders.primaryKeyName = "PK_Orders";
    addRows(orders, {{intCell(1), textCell("one")}, {intCell(2), textCell("two, too")}, {intCell(3), std::nullopt}});
    writer.addTable(orders);

    TableSpec customers;
    customers.objectId = kSalesCustomers;
    customers.schemaId = kSalesSchema;
    customers.name = "Customers";
    customers.columns = {intColumn("Id", false), textColumn("Name")};
    customers.primaryKey = {1};
    customers.primaryKeyName = "PK_Customers";
    addRows(customers, {{intCell(1), textCell("Ann")}, {intCell(2), textCell("")}});
    writer.addTable(customers);

    TableSpec salesOrders;
    salesOrders.objectId = kSalesOrders;
    salesOrders.schemaId = kSalesSchema;
    salesOrders.name = "Orders";
    salesOrders.columns = {intColumn("Id", false), intColumn("CustomerId")};
    salesOrders.primaryKey = {1};
    salesOrders.primaryKeyName = "PK_SalesOrders";
    addRows(salesOrders, {{intCell(10), intCell(1)}, {intCell(11), intCell(2)}});
    writer.addTable(salesOrders);
    writer.addForeignKey(2015, "FK_Orders_Customers", kSalesOrders, {2}, kSalesCustomers, {1});

    TableSpec noColumns;
    noColumns.objectId = kNoColumns;
    noColumns.name = "NoColumns";
    writer.addTable(noColumns);

    TableSpec oddNames;
    oddNames.objectId = kOddNames;
    oddNames.name = "OddNames";
    // The catalog names a column without a name itself ("RepairColumn0").
    oddNames.columns = {intColumn(std::string("a\0b", 3)), intColumn(""), intColumn("X"), intColumn("x")};
    addRows(oddNames, {{intCell(1), intCell(2), intCell(3), intCell(4)}});
    writer.addTable(oddNames);

    fixtures::DatabaseImage image = fixtures::catalogImage(writer, "Shop");
    const std::filesystem::path path = folder / "shop.mdf";
    image.writeTo(path);
    return path;
}

struct ShopExport {
    ShopExport(ExportTarget target, const std::filesystem::path& out, std::vector<int32_t> tableIds = {},
               const std::function<void(ExportOptions&)>& adjust = {}) {
        context.sink = &sink;
        database = OpenedDatabase::open(writeShopDatabase(folder.path()).string(), context);
        if (!database) return;
        ExportOptions options;
        options.target = target;
        options.outputPath = out.string();
        options.databaseName = "Shop";
        options.tableIds = std::move(tableIds);
        if (adjust) adjust(options);
        summary = exportDatabase(*database, context, options);
    }
    const TableExportSummary* table(int32_t objectId) const {
        for (const TableExportSummary& entry : summary.tables)
            if (entry.objectId == objectId) return &entry;
        return nullptr;
    }
    test::TempDir folder;
    test::RecordingSink sink;
    fixtures::JobOwner context;
    std::unique_ptr<OpenedDatabase> database;
    ExportSummary summary;
};

std::string fileText(const std::filesystem::path& path) {
    auto bytes = test::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Every table but the one without columns is written; the summary says
// what happened to each.
void expectSummary(const ShopExport& shop) {
    ASSERT_TRUE(shop.summary.ok) << shop.summary.error;
    ASSERT_EQ(shop.summary.tables.size(), 5u);
    const TableExportSummary* noColumns = shop.table(kNoColumns);
    ASSERT_NE(noColumns, nullptr);
    EXPECT_TRUE(noColumns->skipped);
    EXPECT_EQ(noColumns->note, "no columns could be recovered from the catalog");
    EXPECT_EQ(noColumns->damage.count(DamageKind::CatalogDamaged), 1u);
    const TableExportSummary* odd = shop.table(kOddNames);
    ASSERT_NE(odd, nullptr);
    EXPECT_FALSE(odd->skipped);
    EXPECT_EQ(odd->rows, 1u);
    EXPECT_EQ(
        odd->note,
        "column 1 written as _col1 (its name holds U+0000); column 4 written as _col4 (its name repeats another)");
    EXPECT_EQ(shop.table(kOrders)->rows, 3u);
    EXPECT_EQ(shop.table(kOrders)->outputName, "Orders");
    EXPECT_EQ(shop.table(kSalesOrders)->rows, 2u);
    EXPECT_EQ(shop.table(kSalesOrders)->outputName, "sales.Orders");
    EXPECT_EQ(shop.table(kSalesOrders)->table, "sales.Orders");
    EXPECT_EQ(shop.table(kSalesCustomers)->rows, 2u);
    for (int32_t id : {kOrders, kSalesOrders, kSalesCustomers}) {
        EXPECT_FALSE(shop.table(id)->skipped);
        EXPECT_TRUE(shop.table(id)->damage.empty()) << shop.table(id)->damage.summary();
        EXPECT_EQ(shop.table(id)->undecodableValues, 0u);
    }
    // The database's tally received what the export met.
    EXPECT_EQ(shop.database->damage().count(DamageKind::CatalogDamaged), 2u);
}

TEST(ExportTables, CsvWritesEveryTableItCan) {
    test::TempDir out;
    ShopExport shop(ExportTarget::Csv, out.path());
    ASSERT_TRUE(shop.database);
    expectSummary(shop);
    EXPECT_EQ(fileText(out.file("Orders.csv")), "Id,Label\r\n1,one\r\n2,\"two, too\"\r\n3,\r\n");
    EXPECT_EQ(fileText(out.file("sales.Orders.csv")), "Id,CustomerId\r\n10,1\r\n11,2\r\n");
    EXPECT_EQ(fileText(out.file("sales.Customers.csv")), "Id,Name\r\n1,Ann\r\n2,\"\"\r\n");
    EXPECT_EQ(fileText(out.file("OddNames.csv")), "_col1,RepairColumn0,X,_col4\r\n1,2,3,4\r\n");
    EXPECT_FALSE(std::filesystem::exists(out.file("NoColumns.csv")));
    // One file per table written (NoColumns is not), and the manifest.
    EXPECT_EQ(shop.summary.tables.size(), std::size_t(std::distance(std::filesystem::directory_iterator(out.path()),
                                                                    std::filesystem::directory_iterator())));
    EXPECT_EQ(fileText(out.file("_export.csv"))
                  .substr(0, 200)
                  .find("table,output_name,status,rows_written,undecodable_values,damage_count,damage,stopped_at,"
                        "columns_left_out,note\r\ndbo.Orders,Orders,complete,3,0,0,\"\",\"\",\"\",\"\"\r\n"),
              0u);
}

TEST(ExportTables, SqliteWritesEveryTableItCan) {
    test::TempDir out;
    ShopExport shop(ExportTarget::Sqlite, out.file("shop.sqlite"));
    ASSERT_TRUE(shop.database);
    expectSummary(shop);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(out.file("shop.sqlite").c_str(), &db), SQLITE_OK);
    auto rowsOf = [&](const std::string& sql) {
        std::vector<std::string> rows;
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) return rows;
        while (sqlite3_step(query) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(query); ++c) {
                const unsigned char* text = sqlite3_column_text(query, c);
                row += (c ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : "NULL");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(query);
        return rows;
    };
    EXPECT_EQ(rowsOf("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
              (std::vector<std::string>{"OddNames", "Orders", "_export", "pagewright_definitions", "sales.Customers",
                                        "sales.Orders"}));
    // The export's account: one row per table, the one without columns skipped with its reason.
    EXPECT_EQ(rowsOf("SELECT \"table\", output_name, status, rows_written, damage_count, stopped_at, note FROM _export "
                     "ORDER BY rowid"),
              (std::vector<std::string>{
                  "dbo.Orders|Orders|complete|3|0||", "sales.Customers|sales.Customers|complete|2|0||",
                  "sales.Orders|sales.Orders|complete|2|0||",
                  "dbo.NoColumns|NoColumns|skipped|0|1||no columns could be recovered from the catalog",
                  "dbo.OddNames|OddNames|complete|1|1||column 1 written as _col1 (its name holds U+0000); column 4 "
                  "written as _col4 (its name repeats another)"}));
    EXPECT_EQ(rowsOf("SELECT * FROM \"Orders\" ORDER BY Id"),
              (std::vector<std::string>{"1|one", "2|two, too", "3|NULL"}));
    EXPECT_EQ(rowsOf("SELECT * FROM \"sales.Orders\" ORDER BY Id"), (std::vector<std::string>{"10|1", "11|2"}));
    EXPECT_EQ(rowsOf("SELECT _col1, RepairColumn0, X, _col4 FROM \"OddNames\""), (std::vector<std::string>{"1|2|3|4"}));
    sqlite3_close(db);
}

TEST(ExportTables, ScriptWritesEveryTableItCanWithSchemasAndKeys) {
    test::TempDir out;
    ShopExport shop(ExportTarget::SqlScript, out.path());
    ASSERT_TRUE(shop.database);
    expectSummary(shop);
    const std::string script = fileText(out.file("Shop.sql"));
    EXPECT_NE(script.find("IF SCHEMA_ID(N'sales') IS NULL EXEC(N'CREATE SCHEMA [sales]')\r\nGO\r\n"),
              std::string::npos);
    EXPECT_NE(
        script.find("CREATE TABLE [dbo].[OddNames] (\r\n    [_col1] int NULL,\r\n    [RepairColumn0] int NULL,\r\n"
                    "    [X] int NULL,\r\n    [_col4] int NULL\r\n)\r\nGO\r\n"),
        std::string::npos);
    EXPECT_NE(script.find("INSERT INTO [sales].[Orders] ([Id], [CustomerId]) VALUES\r\n(10, 1),\r\n(11, 2)\r\nGO\r\n"),
              std::string::npos);
    EXPECT_NE(script.find("INSERT INTO [dbo].[Orders] ([Id], [Label]) VALUES\r\n(1, N'one'),\r\n(2, N'two, too'),\r\n"
                          "(3, NULL)\r\nGO\r\n"),
              std::string::npos);
    EXPECT_NE(script.find("ALTER TABLE [sales].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY "
                          "([CustomerId]) REFERENCES [sales].[Customers] ([Id])\r\nGO\r\n"),
              std::string::npos);
    // No statement for the table without columns; the closing comment names it.
    EXPECT_EQ(script.find("[NoColumns]"), std::string::npos);
    EXPECT_TRUE(
        script.ends_with("\r\n-- Export complete: 5 tables\r\n-- Skipped: dbo.NoColumns (no columns could be "
                         "recovered from the catalog)\r\n"));
    EXPECT_EQ(script.find('\0'), std::string::npos);
}

TEST(ExportTables, TablesChosenByObjectId) {
    test::TempDir out;
    ShopExport shop(ExportTarget::Csv, out.path(), {kSalesOrders});
    ASSERT_TRUE(shop.database);
    ASSERT_TRUE(shop.summary.ok) << shop.summary.error;
    ASSERT_EQ(shop.summary.tables.size(), 1u);
    EXPECT_EQ(shop.summary.tables[0].table, "sales.Orders");
    EXPECT_EQ(fileText(out.file("sales.Orders.csv")), "Id,CustomerId\r\n10,1\r\n11,2\r\n");
    EXPECT_FALSE(std::filesystem::exists(out.file("Orders.csv")));

    test::TempDir none;
    ShopExport unknown(ExportTarget::Csv, none.path(), {kSalesOrders + 1});  // its primary key, not a table
    ASSERT_TRUE(unknown.database);
    EXPECT_FALSE(unknown.summary.ok);
    EXPECT_EQ(unknown.summary.error, "no table with object id 2012");
}

TEST(ExportTables, ScriptFileNamesTheOneScript) {
    test::TempDir out;
    const std::filesystem::path script = out.file("sub") / "shop-schema.txt";
    ShopExport shop(ExportTarget::SqlScript, out.file("unused"), {},
                    [&](ExportOptions& options) { options.scriptFile = script.string(); });
    ASSERT_TRUE(shop.database);
    expectSummary(shop);
    EXPECT_NE(fileText(script).find("CREATE TABLE [dbo].[Orders] ("), std::string::npos);
    EXPECT_EQ(shop.table(kOrders)->path, script.string());
    EXPECT_FALSE(std::filesystem::exists(out.file("unused")));
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(out.file("sub")), std::filesystem::directory_iterator()), 1);
}

TEST(ExportTables, RefusedOverwriteNamesTheExistingOutput) {
    struct Case {
        ExportTarget target;
        std::string out;       // the output path given, below the folder
        std::string existing;  // the file that exists already
    };
    for (const Case& c : {Case{ExportTarget::Csv, "csv", "csv/sales.Orders.csv"},
                          Case{ExportTarget::Sqlite, "shop.sqlite", "shop.sqlite"},
                          Case{ExportTarget::SqlScript, "sql", "sql/Shop.sql"}}) {
        test::TempDir out;
        std::filesystem::create_directories(out.file(c.existing).parent_path());
        test::writeFileBytes(out.file(c.existing), {'x'});
        ShopExport shop(c.target, out.file(c.out));
        ASSERT_TRUE(shop.database);
        EXPECT_FALSE(shop.summary.ok) << c.existing;
        EXPECT_EQ(shop.summary.existingOutput, out.file(c.existing).string());
        EXPECT_EQ(shop.summary.error, out.file(c.existing).string() + " exists; not overwritten");
        EXPECT_EQ(fileText(out.file(c.existing)), "x");
    }
}

// The plan is what the export writes: the same tables in the same order,
// the same CREATE TABLE text and foreign keys, the same table left out.
TEST(ExportTables, PlanIsWhatTheScriptHolds) {
    test::TempDir out;
    ShopExport shop(ExportTarget::SqlScript, out.path(), {}, [](ExportOptions& options) { options.schemaOnly = true; });
    ASSERT_TRUE(shop.database);
    ASSERT_TRUE(shop.summary.ok) << shop.summary.error;
    const std::vector<PlannedTableSchema> plan = planExportTables(*shop.database, ExportTarget::SqlScript);
    ASSERT_EQ(plan.size(), shop.summary.tables.size());
    SqlScriptWriter writer(ExportOptions{}, {}, shop.database->catalog().databaseCollationId());
    std::string expected;
    std::string foreignKeys;
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].schema.objectId, shop.summary.tables[i].objectId);
        EXPECT_EQ(plan[i].skipReason.empty(), !shop.summary.tables[i].skipped);
        if (!plan[i].skipReason.empty()) continue;
        if (plan[i].schema.schemaName == "sales" && expected.find("SCHEMA_ID") == std::string::npos)
            expected += createSchemaText("sales");
        expected += writer.createTableText(plan[i].schema) + "\r\n";
        foreignKeys += foreignKeysText(plan[i].schema);
    }
    EXPECT_EQ(foreignKeys,
              "ALTER TABLE [sales].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY "
              "([CustomerId]) REFERENCES [sales].[Customers] ([Id])\r\nGO\r\n");
    EXPECT_EQ(plan[3].skipReason, "no columns could be recovered from the catalog");
    const std::string header =
        "-- Recovered by Pagewright\r\nSET ANSI_NULLS ON\r\nGO\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n\r\n";
    const std::string closing =
        "\r\n-- Export complete: 5 tables\r\n-- Skipped: dbo.NoColumns (no columns could be recovered from the "
        "catalog)\r\n";
    EXPECT_EQ(fileText(out.file("Shop.sql")), header + expected + foreignKeys + closing);
}

}  // namespace
}  // namespace pw
