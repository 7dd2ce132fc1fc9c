// Lost and found: pages no table of the catalog owns come back as rows.
// - A dropped table's pages left among the file's pages are an orphan unit
//   whose records fit a catalog table's layout: read with it, state orphan;
//   the table itself reads only its own rows.
// - Records that fit no table are read raw: the fixed part and each
//   variable column as bytes.
// - A real file whose column pages are zeroed: every user table's rows
//   come back through lost and found, from the same pages and slots.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "catalog/Database.h"
#include "rows/LostAndFound.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/LostAndFoundFixture.h"
#include "values/ValueText.h"

namespace pw {
namespace {

// Reads an orphan unit as the programs do: the table reader over its
// selection.
TableReadResult readLostUnit(const OpenedDatabase& database, const LostUnit& unit,
                             const std::function<bool(const RowBatch& rows)>& onPage) {
    const TableSelection selection = lostUnitSelection(database, unit);
    return database.readTable(selection, database.readOptions())->read(onPage);
}

std::vector<std::string> rowTexts(const OpenedDatabase& database, const LostUnit& unit) {
    std::vector<std::string> texts;
    readLostUnit(database, unit, [&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line;
            for (const Value& value : rows.row(r)) line += (value.isNull() ? "NULL" : valueText(value)) + "|";
            line += rows.origin(r).state == RowState::Orphan ? "orphan" : "other";
            texts.push_back(line);
        }
        return true;
    });
    return texts;
}

TEST(LostAndFound, ADroppedTablesPagesComeBackWithTheLayoutTheyFit) {
    test::TempDir dir;
    // Customers (1, "Ada"); a dropped table of the same shape left two
    // records in its own unit, and a third unit holds records of another
    // shape (tools/fixtures/LostAndFoundFixture.h).
    ASSERT_TRUE(fixtures::writeLostAndFoundDatabase(dir.file("lost.mdf")));
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("lost.mdf").string(), context);
    ASSERT_TRUE(database);
    std::vector<LostUnit> lost = surveyLostAndFound(*database);
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].unit.name(), "#orphan:" + std::to_string((uint64_t(256) << 48) | (uint64_t(77) << 16)));
    EXPECT_EQ(lost[0].records, 2u);
    EXPECT_EQ(lost[0].layoutTableId, 2000);
    EXPECT_EQ(lost[0].fittingTables, 1u);
    EXPECT_EQ(rowTexts(*database, lost[0]), (std::vector<std::string>{"7|Grace|orphan", "8|NULL|orphan"}));
    const TableSelection matched = lostUnitSelection(*database, lost[0]);
    EXPECT_EQ(matched.object.name, lost[0].unit.name());
    ASSERT_EQ(matched.layout.columns.size(), 2u);
    EXPECT_EQ(matched.layout.columns[1].schema.name, "Name");

    EXPECT_EQ(lost[1].layoutTableId, -1);
    EXPECT_EQ(lost[1].variableColumns, 2u);
    const TableSelection raw = lostUnitSelection(*database, lost[1]);
    ASSERT_EQ(raw.layout.columns.size(), 3u);
    EXPECT_EQ(raw.layout.columns[0].schema.name, "_fixed");
    EXPECT_EQ(raw.layout.columns[2].schema.name, "_var2");
    EXPECT_EQ(rowTexts(*database, lost[1]), (std::vector<std::string>{"0xAABB|0x7879|0x7A|orphan"}));

    // The table itself reads its own row only.
    TableSelection selection = database->selectTable(2000);
    auto reader = database->readTable(selection, database->readOptions());
    TableReadResult result = reader->read([](const RowBatch&) { return true; });
    EXPECT_EQ(result.rows, 1u);
}

TEST(LostAndFound, OnlyTheUnitsPagesAtTheirPlaceGiveRowsAndNothingIsCountedAsLoss) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeLostAndFoundDatabase(dir.file("lost.mdf")));
    int32_t copyPage = 0;
    {
        // A copy of the dropped table's page at the end of the file: its
        // header names the unit but another place.
        fixtures::JobOwner context;
        auto database = OpenedDatabase::open(dir.file("lost.mdf").string(), context);
        ASSERT_TRUE(database);
        const std::vector<LostUnit> lost = surveyLostAndFound(*database);
        ASSERT_EQ(lost.size(), 2u);
        std::vector<uint8_t> bytes = test::readFileBytes(dir.file("lost.mdf"));
        copyPage = int32_t(bytes.size() / 8192);
        const size_t from = size_t(lost[0].pages.at(0).pageNumber) * 8192;
        bytes.insert(bytes.end(), bytes.begin() + long(from), bytes.begin() + long(from + 8192));
        test::writeFileBytes(dir.file("copy.mdf"), bytes);
    }
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("copy.mdf").string(), context);
    ASSERT_TRUE(database);
    std::vector<LostUnit> lost = surveyLostAndFound(*database);
    ASSERT_EQ(lost.size(), 2u);
    ASSERT_EQ(lost[0].pages.size(), 1u);  // the copy is not at its place
    // Given the copy and the other unit's page as well, the unit still
    // gives its two rows, on one thread or several.
    LostUnit widened = lost[0];
    widened.pages.push_back(lost[1].pages.at(0));
    widened.pages.push_back(PagePointer{1, copyPage});
    const uint64_t damageBefore = database->damage().total();
    const TableSelection selection = lostUnitSelection(*database, widened);
    for (unsigned threads : {1u, 4u}) {
        ReadChoices choices;
        choices.decodeThreads = threads;
        TableReadOptions options = database->readOptions(choices);
        auto reader = database->readTable(selection, options);
        std::vector<std::string> origins;
        TableReadResult result = reader->read([&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r)
                origins.push_back(std::to_string(rows.origin(r).page.pageNumber) + "/" +
                                  std::to_string(rows.origin(r).slot));
            return true;
        });
        EXPECT_EQ(result.rows, 2u) << threads << " threads";
        EXPECT_EQ(result.pagesRead, 1u) << threads << " threads";
        const std::string page = std::to_string(lost[0].pages[0].pageNumber);
        EXPECT_EQ(origins, (std::vector<std::string>{page + "/0", page + "/1"})) << threads << " threads";
        RowBatch rows;
        EXPECT_FALSE(reader->readPage(PagePointer{1, copyPage}, rows));
        EXPECT_FALSE(reader->readPage(lost[1].pages[0], rows));
        EXPECT_TRUE(reader->readPage(lost[0].pages[0], rows));
        EXPECT_EQ(rows.size(), 2u);
    }
    EXPECT_EQ(database->damage().total(), damageBefore);
}

TEST(LostAndFound, ARealFileWhoseColumnsAreLostGivesItsRowsBack) {
    PW_REQUIRE_CORPUS();
    const std::string name = "v904_airesume.mdf";
    // The pristine rows by origin, and the pages of the column table.
    std::map<int32_t, std::set<std::pair<int32_t, int32_t>>> pristine;  // table -> (page, slot)
    std::vector<int32_t> columnPages;
    {
        fixtures::JobOwner context;
        auto database = OpenedDatabase::open(test::corpusFile(name).string(), context);
        ASSERT_TRUE(database);
        for (const CatalogObject& object : database->catalog().objects()) {
            if (object.type != "U ") continue;
            TableSelection selection = database->selectTable(object.objectId);
            auto reader = database->readTable(selection, database->readOptions());
            reader->read([&](const RowBatch& rows) {
                for (size_t r = 0; r < rows.size(); ++r)
                    pristine[object.objectId].insert({rows.origin(r).page.pageNumber, rows.origin(r).slot});
                return true;
            });
        }
        for (const PageEntry& entry : database->catalog().systemPagesOf(systemTable::kColumns))
            columnPages.push_back(entry.pageNumber);
    }
    ASSERT_EQ(pristine.size(), 3u);
    ASSERT_FALSE(columnPages.empty());

    test::TempDir dir;
    std::vector<uint8_t> bytes = test::readFileBytes(test::corpusFile(name));
    for (int32_t page : columnPages)
        std::fill(bytes.begin() + long(page) * 8192, bytes.begin() + long(page + 1) * 8192, uint8_t(0));
    test::writeFileBytes(dir.file("copy.mdf"), bytes);
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("copy.mdf").string(), context);
    ASSERT_TRUE(database);

    std::set<std::pair<int32_t, int32_t>> found, expected;
    for (const auto& [table, origins] : pristine) expected.insert(origins.begin(), origins.end());
    for (const LostUnit& unit : surveyLostAndFound(*database))
        readLostUnit(*database, unit, [&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r) {
                EXPECT_EQ(rows.origin(r).state, RowState::Orphan);
                found.insert({rows.origin(r).page.pageNumber, rows.origin(r).slot});
            }
            return true;
        });
    EXPECT_EQ(expected.size(), 14u);  // rowcounts.tsv: 8 + 3 + 3
    for (const auto& origin : expected) EXPECT_TRUE(found.count(origin)) << origin.first << "/" << origin.second;
}

}  // namespace
}  // namespace pw
