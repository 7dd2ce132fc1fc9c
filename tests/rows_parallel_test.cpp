// The parallel read against the single-threaded one: pages in reading
// order, batches prepared on the decoding threads, Stop and an early end
// honoured (and reading stopping early), and the same text and the same
// damage, entry by entry, for every table of the corpus files.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "catalog/Database.h"
#include "rows/OpenedDatabase.h"
#include "rows/TableReader.h"
#include "tests/RowLines.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/DemoDatabase.h"
#include "tools/fixtures/DemoTables.h"
#include "tools/fixtures/JobOwner.h"
#include "values/ValueText.h"

namespace pw {
namespace {

constexpr uint64_t kRows = 20000;  // some 330 pages of Payments
// Decoding threads of the parallel reads: more than this machine may have
// cores, so that pages overtake one another.
constexpr unsigned kThreads = 4;

// A page source that counts the pages read through it.
class CountingSource : public PageSource {
public:
    explicit CountingSource(const PageSource& inner) : inner_(inner) {}
    PageReadStatus readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const override {
        ++reads;
        return inner_.readPage(page, out);
    }
    std::vector<SourceFile> files() const override { return inner_.files(); }
    uint64_t filePageCount(int16_t fileId) const override { return inner_.filePageCount(fileId); }
    mutable std::atomic<uint64_t> reads{0};

private:
    const PageSource& inner_;
};

class ParallelRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new test::TempDir();
        ASSERT_TRUE(fixtures::writeScaledDemoDatabase(dir_->file("demo.mdf"), kRows));
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        database = OpenedDatabase::open(dir_->file("demo.mdf").string(), context);
        ASSERT_NE(database, nullptr);
        payments = database->selectTable(fixtures::kPaymentsTableId);
    }

    std::unique_ptr<TableReader> reader(unsigned threads, StopSignal stop = {}) {
        TableReadOptions options = database->readOptions();
        options.decodeThreads = threads;
        return database->readTable(payments, options, stop);
    }

    static test::TempDir* dir_;
    fixtures::JobOwner context;
    std::unique_ptr<OpenedDatabase> database;
    TableSelection payments;
};
test::TempDir* ParallelRead::dir_ = nullptr;

using test::tsvLine;

// The tsv of every row a read delivers, with a line per page boundary.
std::string tableText(TableReader& reader, TableReadResult* result = nullptr) {
    std::string text;
    TableReadResult got = reader.read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) text += tsvLine(rows.row(r), true);
        text += "--\n";
        return true;
    });
    if (result) *result = got;
    return text;
}

TEST_F(ParallelRead, PagesArriveInReadingOrderWithEveryRow) {
    auto single = reader(1);
    auto parallel = reader(kThreads);
    TableReadResult singleResult, parallelResult;
    const std::string expected = tableText(*single, &singleResult);
    EXPECT_EQ(tableText(*parallel, &parallelResult), expected);
    EXPECT_EQ(parallel->pagesRead(), single->pagesRead());
    EXPECT_EQ(parallelResult.rows, kRows);
    EXPECT_EQ(parallelResult.pagesRead, singleResult.pagesRead);
    EXPECT_EQ(parallelResult.source, PageListSource::PageChain);
    EXPECT_FALSE(parallelResult.stopped);
    // PaymentID is the row number plus one (DemoTables.h): one after the
    // other, page after page.
    auto ordered = reader(kThreads);
    int64_t next = 1;
    ordered->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(rows.row(r)[0].integer, next++);
        return true;
    });
    EXPECT_EQ(next, int64_t(kRows) + 1);
    EXPECT_TRUE(database->damage().empty()) << database->damage().summary();
}

TEST_F(ParallelRead, BatchesArePreparedOnTheDecodingThreads) {
    auto parallel = reader(kThreads);
    std::string prepared, formatted;
    parallel->read(
        [&](const RowBatch& rows) {
            EXPECT_EQ(rows.prepared().ends.size(), rows.size());
            prepared += rows.prepared().bytes;
            for (size_t r = 0; r < rows.size(); ++r) formatted += tsvLine(rows.row(r));
            return true;
        },
        [](RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r) {
                rows.prepared().bytes += tsvLine(rows.row(r));
                rows.prepared().ends.push_back(uint32_t(rows.prepared().bytes.size()));
            }
        });
    EXPECT_EQ(prepared, formatted);
    EXPECT_EQ(std::count(prepared.begin(), prepared.end(), '\n'), int64_t(kRows));
}

TEST_F(ParallelRead, StopEndsTheReadAfterThePageItCameWith) {
    for (unsigned threads : {1u, kThreads}) {
        std::atomic<bool> stop{false};
        auto stopped = reader(threads, StopSignal(stop));
        size_t pages = 0;
        TableReadResult result = stopped->read([&](const RowBatch&) {
            if (++pages == 3) stop = true;
            return true;
        });
        EXPECT_EQ(pages, 3u) << threads;
        EXPECT_TRUE(result.stopped) << threads;
        EXPECT_EQ(result.pagesRead, 3u) << threads;
        EXPECT_EQ(stopped->pagesRead().size(), 3u) << threads;
    }
}

TEST_F(ParallelRead, AConsumerThatEndsTheReadStopsTheReading) {
    // The table's own store over a source that counts what is read.
    CountingSource source(database->store().source());
    PageStore store(source);
    TableReadOptions options = database->readOptions();
    options.decodeThreads = 2;
    TableReader limited(database->catalog(), store, payments, database->textDecoding(), options);
    const uint64_t planned = source.reads;  // the IAM pages, read when the pages were planned
    uint64_t delivered = 0;
    TableReadResult result = limited.read([&](const RowBatch&) { return ++delivered < 2; });
    EXPECT_EQ(delivered, 2u);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.pagesRead, 2u);
    EXPECT_EQ(limited.pagesRead().size(), 2u);
    // Reading ran ahead by the pages in flight at most: far from the
    // table's end (some 330 pages).
    EXPECT_LT(source.reads - planned, kRows / 61 / 2);
}

TEST_F(ParallelRead, ATableReadTwiceGivesTheSameRows) {
    auto parallel = reader(kThreads);
    const std::string first = tableText(*parallel);
    EXPECT_EQ(tableText(*parallel), first);
}

TEST_F(ParallelRead, PagesReadAgainComeInTheOrderGiven) {
    auto walked = reader(1);
    std::vector<std::string> pageTexts;
    walked->read([&](const RowBatch& rows) {
        std::string text;
        for (size_t r = 0; r < rows.size(); ++r) text += tsvLine(rows.row(r), true);
        pageTexts.push_back(text);
        return true;
    });
    const std::vector<PagePointer> pages = walked->pagesRead();
    ASSERT_EQ(pages.size(), pageTexts.size());
    // Every third page from the last back, and page 1 (a PFS page, no page
    // of the table) among them.
    std::vector<PagePointer> asked;
    std::vector<std::string> expected;
    for (size_t i = pages.size(); i-- > 0;) {
        if (i % 3 != 0) continue;
        asked.push_back(pages[i]);
        expected.push_back(pageTexts[i]);
        if (asked.size() == 4) {
            asked.push_back(PagePointer{1, 1});
            expected.push_back("");
        }
    }
    for (unsigned threads : {1u, kThreads}) {
        auto again = reader(threads);
        std::vector<std::string> got;
        again->readPages(asked, [&](const RowBatch& rows) {
            std::string text;
            for (size_t r = 0; r < rows.size(); ++r) text += tsvLine(rows.row(r), true);
            got.push_back(text);
            return true;
        });
        EXPECT_EQ(got, expected) << threads;
        // Ended by the consumer after two pages.
        size_t delivered = 0;
        again->readPages(asked, [&](const RowBatch&) { return ++delivered < 2; });
        EXPECT_EQ(delivered, 2u) << threads;
    }
}

// Every user table of every corpus data file, ghosts and carved records
// included: the same text (with each row's origin) and the same damage
// entries in the same order, one thread or several.
TEST(ParallelReadCorpus, EveryTableGivesTheSameTextAndDamage) {
    PW_REQUIRE_CORPUS();
    const std::vector<std::string> files = test::corpusFilesOfKind("data");
    ASSERT_FALSE(files.empty());
    size_t tables = 0;
    for (const std::string& name : files) {
        std::vector<std::pair<std::string, std::vector<DamageEntry>>> runs;
        for (unsigned threads : {1u, kThreads}) {
            fixtures::JobOwner context;
            auto database = OpenedDatabase::open(test::corpusFile(name).string(), context);
            if (!database) break;
            std::string text;
            for (const CatalogObject& object : database->catalog().objects()) {
                if (object.type != "U ") continue;
                const TableSelection selection = database->selectTable(object.objectId);
                if (!selection.hasRows()) continue;
                auto reader = database->readTable(selection, database->readOptions(ReadChoices{true, true, threads}));
                text += database->catalog().qualifiedNameOf(object) + "\n";
                text += tableText(*reader);
                if (threads == 1) ++tables;
            }
            runs.emplace_back(std::move(text), database->damage().entries());
        }
        if (runs.size() != 2) continue;  // a file that does not open (a secondary file)
        EXPECT_EQ(runs[1].first, runs[0].first) << name;
        ASSERT_EQ(runs[1].second.size(), runs[0].second.size()) << name;
        for (size_t i = 0; i < runs[0].second.size(); ++i) {
            const DamageEntry& a = runs[0].second[i];
            const DamageEntry& b = runs[1].second[i];
            EXPECT_TRUE(a.kind == b.kind && a.page == b.page && a.slot == b.slot && a.detail == b.detail)
                << name << " entry " << i << ": " << a.detail << " / " << b.detail;
        }
    }
    EXPECT_GT(tables, 0u);
}

// A copy of the demo whose Payments pages (every tenth) claim an impossible
// slot count: their rows are carved, and the damage names the pages in
// reading order whatever the threads.
TEST_F(ParallelRead, DamageIsHandedOnInPageOrder) {
    auto single = reader(1);
    tableText(*single);
    const std::vector<PagePointer> pages = single->pagesRead();
    ASSERT_GT(pages.size(), 100u);
    std::vector<uint8_t> bytes = test::readFileBytes(dir_->file("demo.mdf"));
    std::vector<int32_t> damaged;
    for (size_t i = 5; i < pages.size(); i += 10) {
        const size_t at = size_t(pages[i].pageNumber) * kPageSize + 22;  // the header's slot count
        bytes[at] = 0xFF;
        bytes[at + 1] = 0x7F;
        damaged.push_back(pages[i].pageNumber);
    }
    test::TempDir copy;
    test::writeFileBytes(copy.file("damaged.mdf"), bytes);
    std::vector<std::string> texts;
    for (unsigned threads : {1u, kThreads}) {
        fixtures::JobOwner damagedContext;
        auto opened = OpenedDatabase::open(copy.file("damaged.mdf").string(), damagedContext);
        ASSERT_NE(opened, nullptr);
        TableReadOptions options = opened->readOptions();
        options.decodeThreads = threads;
        const TableSelection damagedPayments = opened->selectTable(fixtures::kPaymentsTableId);
        auto damagedReader = opened->readTable(damagedPayments, options);
        texts.push_back(tableText(*damagedReader));
        std::vector<int32_t> named;
        for (const DamageEntry& entry : opened->damage().entries()) {
            EXPECT_EQ(entry.kind, DamageKind::SlotArrayUnusable);
            named.push_back(entry.page.pageNumber);
        }
        EXPECT_EQ(named, damaged) << threads;
    }
    EXPECT_EQ(texts[1], texts[0]);
    EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), '\n') - int64_t(pages.size()), int64_t(kRows));
}

}  // namespace
}  // namespace pw
