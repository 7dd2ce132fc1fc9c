// The demo databases: the small demo byte for byte as it has always been
// written, and the scaled demo (--rows N): N payments read back in
// Standard mode through its page chain and IAM chain without damage, the
// same rows in Advanced mode, values as their definition says, and the
// large values of its documents.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows/OpenedDatabase.h"
#include "tests/RowLines.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/DemoDatabase.h"
#include "tools/fixtures/DemoTables.h"
#include "tools/fixtures/JobOwner.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using test::tsvLine;

// A whole table as tsv lines, with how it was read.
struct TableLines {
    std::vector<std::string> lines;
    TableReadResult result;
    bool allocationRead = false;
    bool allocationBroken = false;
    size_t allocatedPages = 0;
};

TableLines readLines(OpenedDatabase& database, int32_t objectId) {
    const TableSelection selection = database.selectTable(objectId);
    auto reader = database.readTable(selection, database.readOptions());
    TableLines table;
    table.result = reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            std::string line = tsvLine(rows.row(r));
            line.pop_back();
            table.lines.push_back(std::move(line));
        }
        return true;
    });
    table.allocationRead = reader->pagePlan().allocationRead;
    table.allocationBroken = reader->pagePlan().allocationBroken;
    table.allocatedPages = reader->pagePlan().allocatedPages.size();
    return table;
}

// The demo is laid out with its allocation: it opens from the boot page,
// and the pages its IAM pages name give every table the rows the pages'
// own headers give it.
TEST(DemoDatabase, TheSmallDemoOpensFromItsBootPage) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeDemoDatabase(dir.file("demo.mdf")));
    fixtures::JobOwner fastContext, passContext;
    auto fast = OpenedDatabase::open(dir.file("demo.mdf").string(), fastContext);
    OpenOptions scan;
    scan.wholeFilePass = true;
    auto passed = OpenedDatabase::open(dir.file("demo.mdf").string(), passContext, scan);
    ASSERT_TRUE(fast && passed);
    EXPECT_TRUE(fast->catalog().readThroughAllocation());
    size_t tables = 0;
    for (const CatalogObject& object : fast->catalog().objects()) {
        if (object.type != "U ") continue;
        ++tables;
        const TableLines viaAllocation = readLines(*fast, object.objectId);
        EXPECT_TRUE(viaAllocation.allocationRead && !viaAllocation.allocationBroken) << object.name;
        EXPECT_FALSE(viaAllocation.lines.empty()) << object.name;
        EXPECT_EQ(viaAllocation.lines, readLines(*passed, object.objectId).lines) << object.name;
    }
    EXPECT_EQ(tables, 3u);  // Customers, Orders, Products
    EXPECT_FALSE(fast->file().isMapped()) << fast->file().mappingReason();
    EXPECT_TRUE(fast->damage().empty()) << fast->damage().summary();
}

// Rows 1, 2, 4, 5, 8 and 37 of Payments as a separate implementation of
// DemoTables.h's definitions (splitmix64, the calendar) gives them.
const std::vector<std::pair<size_t, std::string>> kKnownPayments = {
    {0,
     "1\t26658607535\t2020-01-01 15:46:17.123\t275726.86\t10.3300\tIngrid García\tINV-1000000\tFalse\t"
     "4D197E6F-DD2F-A706-7FE9-37AF01F5982A\t0.7535"},
    {1,
     "2\t49200822465\t2020-01-01 12:08:40.160\t812532.13\t34.3600\tNadia García\tINV-1000001\tTrue\t"
     "7439611E-AB08-5E41-03AE-173295FDD686\t2.2465"},
    {3,
     "4\t85003139053\t2020-01-01 23:33:34.240\t914185.12\t\\N\tElena Dubois\tINV-1000003\tFalse\t"
     "96A18897-FD9C-BCCD-8DD0-DD74F602A4BC\t3.9053"},
    {4,
     "5\t89054603978\t2020-01-01 18:11:59.050\t603695.47\t36.2600\tDmitri Eriksen\tINV-1000004\tTrue\t"
     "0DEDF5CB-7EF8-A056-279A-0F3059DCB9B9\t\\N"},
    {7,
     "8\t60892374487\t2020-01-01 16:36:37.823\t-534858.38\t10.2000\tBruno Ivanova\tINV-1000007\tTrue\t"
     "7EABCE45-C297-B8B4-893B-BCE781ACE827\t7.4487"},
    {36,
     "37\t77137734171\t2020-01-01 15:01:16.113\t-325692.75\t29.4500\tGreta Larsen\tINV-1000036\tFalse\t"
     "8C0AD419-2ECC-89FB-1709-496DB943837A\t3.4171"},
};

TEST(DemoDatabase, TheScaledDemoHoldsTheRowsAskedFor) {
    // One row, one page and a row more, and enough pages to pass the PFS
    // page at 8088 (its extent is skipped by the table's pages).
    for (uint64_t rows : {uint64_t(1), uint64_t(62), uint64_t(520000)}) {
        test::TempDir dir;
        ASSERT_TRUE(fixtures::writeScaledDemoDatabase(dir.file("demo.mdf"), rows)) << rows;
        fixtures::JobOwner context;
        auto database = OpenedDatabase::open(dir.file("demo.mdf").string(), context);
        ASSERT_NE(database, nullptr) << rows;
        EXPECT_EQ(database->catalog().catalogRowCount(fixtures::kPaymentsTableId), int64_t(rows));
        const TableLines table = readLines(*database, fixtures::kPaymentsTableId);
        const std::vector<std::string>& lines = table.lines;
        ASSERT_EQ(lines.size(), rows);
        EXPECT_EQ(table.result.source, PageListSource::PageChain);
        EXPECT_FALSE(table.result.usedPageMap);
        EXPECT_TRUE(table.allocationRead);
        EXPECT_FALSE(table.allocationBroken);
        // The IAM chain gives every page of the chain (and the blank rest of
        // the last extent): nothing beyond the chain holds rows.
        EXPECT_GE(table.allocatedPages, table.result.pagesRead);
        EXPECT_LT(table.allocatedPages, table.result.pagesRead + 8);
        for (const auto& [index, text] : kKnownPayments) {
            if (index < rows) {
                EXPECT_EQ(lines[index], text) << index;
            }
        }
        for (size_t i = 0; i < lines.size(); i += 997)
            EXPECT_EQ(lines[i].substr(0, lines[i].find('\t')), std::to_string(i + 1));
        EXPECT_TRUE(database->damage().empty()) << rows << ": " << database->damage().summary();

        // Advanced mode finds the same rows by the pages' headers alone.
        if (rows > 1000) continue;
        fixtures::JobOwner advancedContext;
        OpenOptions advanced;
        advanced.advancedMode = true;
        auto byHeaders = OpenedDatabase::open(dir.file("demo.mdf").string(), advancedContext, advanced);
        ASSERT_NE(byHeaders, nullptr);
        EXPECT_EQ(readLines(*byHeaders, fixtures::kPaymentsTableId).lines, lines) << rows;
    }
}

TEST(DemoDatabase, TheScaledDemoKeepsItsDocumentsLargeValues) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeScaledDemoDatabase(dir.file("demo.mdf"), 1000));
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("demo.mdf").string(), context);
    ASSERT_NE(database, nullptr);
    const uint64_t documents = fixtures::demoDocumentCount(1000);
    ASSERT_EQ(documents, 16u);
    const TableSelection selection = database->selectTable(fixtures::kDocumentsTableId);
    auto reader = database->readTable(selection, database->readOptions());
    uint64_t row = 0;
    reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r, ++row) {
            const RowView values = rows.row(r);
            EXPECT_EQ(values[0].integer, int64_t(row + 1));
            EXPECT_EQ(values[1].bytes, fixtures::documentTitle(row));
            // Body and attachment are stored out of the row: several DATA
            // records each.
            EXPECT_EQ(values[2].bytes, fixtures::documentBodyText(row)) << row;
            if (fixtures::documentHasAttachment(row)) {
                const std::vector<uint8_t> attachment = fixtures::documentAttachment(row);
                EXPECT_EQ(values[3].bytes, std::string(attachment.begin(), attachment.end())) << row;
            } else {
                EXPECT_TRUE(values[3].isNull()) << row;
            }
        }
        return true;
    });
    EXPECT_EQ(row, documents);
    EXPECT_TRUE(database->damage().empty()) << database->damage().summary();
}

TEST(DemoDatabase, PaymentRecordsAreWhatTheGenericRecordBuilderMakes) {
    fixtures::PaymentRecordBuilder builder;
    const fixtures::TableSpec spec = fixtures::paymentsTableSpec(100);
    std::vector<uint8_t> record;
    for (uint64_t i : {0u, 3u, 4u, 5u, 7u, 36u, 99u, 123456u}) {
        builder.build(i, record);
        EXPECT_EQ(record, fixtures::CatalogWriter::rowRecord(spec, fixtures::PaymentRecordBuilder::values(i))) << i;
    }
}

// The tables written into the catalog's own extents (Customers, Products,
// Orders) end before the extent does: the pages left blank are free in the
// PFS, as the server leaves them, so no table reports them as lost.
TEST(DemoDatabase, EveryTableOfTheScaledDemoReadsWithoutDamage) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeScaledDemoDatabase(dir.file("demo.mdf"), 100));
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("demo.mdf").string(), context);
    ASSERT_NE(database, nullptr);
    size_t tables = 0;
    for (const CatalogObject& object : database->catalog().objects()) {
        if (object.type != "U ") continue;
        ++tables;
        const TableLines table = readLines(*database, object.objectId);
        EXPECT_EQ(int64_t(table.lines.size()), database->catalog().catalogRowCount(object.objectId)) << object.name;
        EXPECT_TRUE(database->damage().empty()) << object.name << ": " << database->damage().summary();
    }
    EXPECT_GE(tables, 5u);
}

}  // namespace
}  // namespace pw
