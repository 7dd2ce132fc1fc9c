// The indexes of a table that are no keys, and their CREATE INDEX scripts:
//  * over a catalog built by hand: statistics rows, keys, unique
//    constraints and XML indexes are no such index; key order, DESC,
//    UNIQUE, CLUSTERED and INCLUDE columns come from the status bits and
//    the key ordinals;
//  * over Northwind as built by Microsoft's public script: the indexes equal
//    the script's CREATE INDEX statements (table, name, column).

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "catalog/Database.h"
#include "catalog/TableConstraints.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"

namespace pw {
namespace {

constexpr int32_t kTable = 1000;

IndexRow indexRow(int32_t indexId, const std::string& name, int32_t status, uint8_t type) {
    IndexRow row;
    row.objectId = kTable;
    row.indexId = indexId;
    row.name = name;
    row.status = status;
    row.indexType = type;
    return row;
}

IndexColumnRow indexColumn(int32_t indexId, int32_t columnId, uint8_t keyOrdinal, int32_t status) {
    IndexColumnRow row;
    row.objectId = kTable;
    row.indexId = indexId;
    row.columnId = columnId;
    row.keyOrdinal = keyOrdinal;
    row.status = status;
    return row;
}

CatalogContents handBuiltCatalog() {
    CatalogContents c;
    CatalogObject table;
    table.objectId = kTable;
    table.name = "Stock";
    table.schemaId = 1;
    table.type = "U ";
    c.objects.push_back(table);
    int32_t id = 0;
    for (const char* name : {"Item", "Store", "Count", "Note"}) {
        ColumnRow column;
        column.objectId = kTable;
        column.number = 0;
        column.columnId = ++id;
        column.name = name;
        c.columns.push_back(column);
    }
    // status: 0x01 index, 0x08 unique, 0x20 primary key, 0x40 unique constraint.
    c.indexes = {indexRow(1, "PK_Stock", 0x2B, 1),      indexRow(2, "IX_Store_Count", 0x03, 2),
                 indexRow(3, "UX_Item_Store", 0x0B, 2), indexRow(4, "_WA_Sys_00000004_12345678", 0x2002, 0),
                 indexRow(5, "UQ_Note", 0x4B, 2),       indexRow(6, "XML_Note", 0x03, 3),
                 indexRow(7, "IX_Unknown", 0x03, 2)};
    // Column status: 0x04 descending, 0x10 included.
    c.indexColumns = {indexColumn(1, 1, 1, 0x03), indexColumn(2, 3, 2, 0x07),  // Count DESC, second key
                      indexColumn(2, 2, 1, 0x03),                              // Store, first key
                      indexColumn(2, 4, 0, 0x11),                              // Note included
                      indexColumn(2, 1, 0, 0x11),                              // Item included
                      indexColumn(3, 1, 1, 0x03), indexColumn(3, 2, 2, 0x03),
                      indexColumn(4, 4, 0, 0x01), indexColumn(5, 4, 1, 0x03),
                      indexColumn(6, 4, 1, 0x03), indexColumn(7, 9, 1, 0x03)};  // a column the table does not have
    return c;
}

TEST(CatalogIndexScripts, IndexesThatAreNoKeysWithTheirScripts) {
    Database database(handBuiltCatalog());
    const std::vector<IndexDefinition> indexes = indexesOf(database, kTable);
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(createIndexScript("dbo", "Stock", indexes[0]),
              "CREATE NONCLUSTERED INDEX [IX_Store_Count] ON [dbo].[Stock] ([Store] ASC, [Count] DESC) "
              "INCLUDE ([Item], [Note])");
    EXPECT_EQ(createIndexScript("sales", "Stock", indexes[1]),
              "CREATE UNIQUE NONCLUSTERED INDEX [UX_Item_Store] ON [sales].[Stock] ([Item] ASC, [Store] ASC)");
    EXPECT_TRUE(indexesOf(database, kTable + 1).empty());
}

TEST(CatalogIndexScripts, ClusteredIndexThatIsNoKey) {
    CatalogContents c = handBuiltCatalog();
    c.indexes = {indexRow(1, "CX_Store", 0x03, 1)};
    c.indexColumns = {indexColumn(1, 2, 1, 0x03)};
    Database database(std::move(c));
    const std::vector<IndexDefinition> indexes = indexesOf(database, kTable);
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(createIndexScript("dbo", "Stock", indexes[0]),
              "CREATE CLUSTERED INDEX [CX_Store] ON [dbo].[Stock] ([Store] ASC)");
}

// "CREATE  INDEX "City" ON "dbo"."Customers"("City")" lines of the public script.
std::set<std::string> scriptedIndexes(const std::filesystem::path& script) {
    std::ifstream in(script);
    std::set<std::string> found;
    const std::regex statement(R"re(CREATE\s+INDEX\s+"([^"]+)"\s+ON\s+"dbo"\."([^"]+)"\("([^"]+)"\))re");
    std::string line;
    std::smatch match;
    while (std::getline(in, line))
        if (std::regex_search(line, match, statement))
            found.insert(match[2].str() + "|" + match[1].str() + "|" + match[3].str());
    return found;
}

TEST(CatalogIndexScripts, NorthwindIndexesAreTheScriptsIndexes) {
    PW_REQUIRE_CORPUS();
    const std::set<std::string> expected =
        scriptedIndexes(test::corpusDir() / "truth" / "scripts" / "mssamples_instnwnd.sql");
    ASSERT_EQ(expected.size(), 26u);
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(test::corpusFile("v655_northwind_script2008.mdf").string(), context);
    ASSERT_TRUE(database);
    std::set<std::string> found;
    for (const CatalogObject& object : database->catalog().objects()) {
        if (object.type != "U ") continue;
        for (const IndexDefinition& index : indexesOf(database->catalog(), object.objectId)) {
            EXPECT_FALSE(index.unique) << index.name;
            EXPECT_FALSE(index.clustered) << index.name;
            EXPECT_TRUE(index.included.empty()) << index.name;
            ASSERT_EQ(index.columns.size(), 1u) << index.name;
            EXPECT_FALSE(index.columns[0].descending) << index.name;
            found.insert(object.name + "|" + index.name + "|" + index.columns[0].name);
        }
    }
    EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace pw
