// The two ways into a database give the same database: every real data file
// and backup read through its allocation from the boot page (no whole-file
// pass) and read after the whole-file mapping pass give the same catalog,
// the same rows of every user table in the same order with the same
// origins, and the same damage. A data file whose catalog the truth finds
// sound (no table without its rowset row) is read without the pass.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalog/Database.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "values/ValueText.h"

namespace pw {
namespace {

struct Reading {
    bool opened = false;
    bool throughAllocation = false;
    bool mapped = false;
    std::vector<std::string> objects;  // id, type, parent, schema.name
    std::vector<std::string> rows;     // table, page, slot, state, values
    std::string damage;
};

Reading readAll(const std::string& path, bool wholeFilePass) {
    Reading reading;
    fixtures::JobOwner context;
    OpenOptions options;
    options.wholeFilePass = wholeFilePass;
    auto opened = OpenedDatabase::open(path, context, options);
    if (!opened) return reading;
    reading.opened = true;
    reading.throughAllocation = opened->catalog().readThroughAllocation();
    const Database& catalog = opened->catalog();
    for (const CatalogObject& object : catalog.objects()) {
        reading.objects.push_back(std::to_string(object.objectId) + " " + object.type + " " +
                                  std::to_string(object.parentObjectId) + " " + catalog.qualifiedNameOf(object));
        if (object.type != "U ") continue;
        TableSelection selection = opened->selectTable(object.objectId);
        for (const TableColumn& column : selection.layout.columns)
            reading.objects.push_back("  " + column.schema.name + " " + std::to_string(int(column.schema.typeCode)) +
                                      " " + std::to_string(column.schema.maxLength));
        auto reader = opened->readTable(selection, opened->readOptions());
        reader->read([&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r) {
                const RowOrigin& origin = rows.origin(r);
                std::string line = std::to_string(object.objectId) + " " + std::to_string(origin.page.fileNumber) +
                                   ":" + std::to_string(origin.page.pageNumber) + "/" + std::to_string(origin.slot) +
                                   " " + std::to_string(int(origin.state));
                for (const Value& value : rows.row(r)) line += "\x1f" + (value.isNull() ? "\\N" : valueText(value));
                reading.rows.push_back(std::move(line));
            }
            return true;
        });
    }
    reading.damage = opened->damage().summary();
    reading.mapped = opened->file().isMapped();
    return reading;
}

TEST(FastOpenCorpus, TheAllocationAndTheWholeFilePassGiveTheSameDatabase) {
    PW_REQUIRE_CORPUS();
    std::vector<std::string> files = test::corpusFilesOfKind("data");
    const size_t dataFiles = files.size();
    for (const std::string& backup : test::corpusFilesOfKind("backup")) files.push_back(backup);
    ASSERT_GT(dataFiles, 40u);
    std::set<std::string> damagedCatalogs;
    for (const auto& row : test::readTsv(test::corpusDir() / "truth" / "rowcounts.tsv"))
        if (row.at("note").find("no sysrowsets row") != std::string::npos) damagedCatalogs.insert(row.at("file"));
    ASSERT_FALSE(damagedCatalogs.empty());
    size_t fast = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string& name = files[i];
        SCOPED_TRACE(name);
        const std::string path = test::corpusFile(name).string();
        Reading quick = readAll(path, false);
        Reading full = readAll(path, true);
        ASSERT_EQ(quick.opened, full.opened);
        if (!quick.opened) continue;
        EXPECT_TRUE(full.mapped);
        EXPECT_FALSE(full.throughAllocation);
        if (i < dataFiles) {
            EXPECT_TRUE(quick.throughAllocation);
        }
        // A table that lost its rowset row has its pages looked for by their
        // headers; nothing else in a sound file needs the pass.
        if (i < dataFiles && !damagedCatalogs.count(name)) {
            EXPECT_FALSE(quick.mapped) << "the whole-file pass ran";
        }
        if (quick.throughAllocation) ++fast;
        EXPECT_EQ(quick.objects, full.objects);
        EXPECT_EQ(quick.rows.size(), full.rows.size());
        EXPECT_TRUE(quick.rows == full.rows);
        EXPECT_EQ(quick.damage, full.damage);
    }
    EXPECT_GT(fast, dataFiles);  // the backups with a full set too
}

}  // namespace
}  // namespace pw
