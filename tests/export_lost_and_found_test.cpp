// The export writes lost and found: each orphan allocation unit the
// whole-file pass found becomes a table lost_and_found_<n>, read with the
// layout of the table its records fit or as raw parts. A table chosen by
// name, or a file whose pages were not mapped, writes none.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "export/Exporter.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/LostAndFoundFixture.h"

namespace pw {
namespace {

std::vector<std::string> rowsOf(sqlite3* db, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) return {"error: " + sql};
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
}

TEST(ExportLostAndFound, OrphanUnitsBecomeTablesOfTheirOwn) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeLostAndFoundDatabase(dir.file("lost.mdf")));
    struct Case {
        const char* label;
        bool scan;
        std::vector<int32_t> tableIds;
        std::vector<std::string> tables;
    };
    const std::vector<Case> cases = {
        {"scanned, whole database",
         true,
         {},
         {"Customers", "_export", "lost_and_found_1", "lost_and_found_2", "pagewright_definitions"}},
        {"scanned, one table named",
         true,
         {fixtures::kLostAndFoundTableId},
         {"Customers", "_export", "pagewright_definitions"}},
    };
    for (const Case& c : cases) {
        fixtures::JobOwner context;
        OpenOptions open;
        open.wholeFilePass = c.scan;
        auto database = OpenedDatabase::open(dir.file("lost.mdf").string(), context, open);
        ASSERT_TRUE(database) << c.label;
        ExportOptions options;
        options.target = ExportTarget::Sqlite;
        options.outputPath = dir.file(std::string(c.label) + ".sqlite").string();
        options.tableIds = c.tableIds;
        const ExportSummary summary = exportDatabase(*database, context, options);
        ASSERT_TRUE(summary.ok) << c.label << ": " << summary.error;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(options.outputPath.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(rowsOf(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), c.tables) << c.label;
        if (c.tableIds.empty()) {
            // The fixture's dropped table: two records of the Customers shape;
            // the other unit: one record read raw (fixed part, two variable parts).
            EXPECT_EQ(rowsOf(db, "SELECT Id, Name FROM lost_and_found_1 ORDER BY Id"),
                      (std::vector<std::string>{"7|Grace", "8|NULL"}));
            EXPECT_EQ(rowsOf(db, "SELECT hex(_fixed), hex(_var1), hex(_var2) FROM lost_and_found_2"),
                      (std::vector<std::string>{"AABB|7879|7A"}));
            bool named = false;
            for (const TableExportSummary& table : summary.tables)
                if (table.table == "dbo.lost_and_found_1")
                    named = table.note.find("read with the layout of dbo.Customers") != std::string::npos;
            EXPECT_TRUE(named);
        }
        sqlite3_close(db);
    }
}

// --provenance: every table, lost and found too, gains where each row was
// found. The fixture's pages follow its catalog writer's order from page
// 16: Customers' one data page, then the dropped table's, then the odd
// records'.
TEST(ExportLostAndFound, ProvenanceNamesEachRowsPageSlotAndState) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeLostAndFoundDatabase(dir.file("lost.mdf")));
    fixtures::JobOwner context;
    OpenOptions open;
    open.wholeFilePass = true;
    auto database = OpenedDatabase::open(dir.file("lost.mdf").string(), context, open);
    ASSERT_TRUE(database);
    ExportOptions options;
    options.target = ExportTarget::Sqlite;
    options.outputPath = dir.file("origins.sqlite").string();
    options.provenance = true;
    const ExportSummary summary = exportDatabase(*database, context, options);
    ASSERT_TRUE(summary.ok) << summary.error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(options.outputPath.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(rowsOf(db, "SELECT * FROM Customers"), (std::vector<std::string>{"1|Ada|1|16|0|live"}));
    EXPECT_EQ(rowsOf(db, "SELECT * FROM lost_and_found_1 ORDER BY Id"),
              (std::vector<std::string>{"7|Grace|1|17|0|orphan", "8|NULL|1|17|1|orphan"}));
    EXPECT_EQ(rowsOf(db, "SELECT _file, _page, _slot, _state FROM lost_and_found_2"),
              (std::vector<std::string>{"1|18|0|orphan"}));
    sqlite3_close(db);
}

}  // namespace
}  // namespace pw
