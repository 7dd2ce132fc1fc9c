// The damage matrix: damaged copies of real files of several versions, made
// in a temporary folder (zeroed data pages, bit flips, two data pages
// swapped, a header naming another allocation unit, a cut file, a shifted
// file, a large-value link looping back). For every copy: no crash and no
// hang; every row of the pristine file whose page was not damaged comes
// back unchanged (compared by provenance: table, page, slot); no live row is
// invented (a live row off the damaged pages equals the pristine row at its
// place); every damaged page that held rows is named in the damage tally;
// and the tally is not empty.
//
// Two cases of their own: the leftovers of a dropped table in free pages of
// another table's extents (no loss; the deleted-record scan offers them),
// and a page overwritten with random bytes (its rows suspect, the page
// counted once).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "catalog/Database.h"
#include "rows/LostAndFound.h"
#include "rows/OpenedDatabase.h"
#include "storage/PageGeometry.h"
#include "storage/PageHeader.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using Bytes8 = std::vector<uint8_t>;

struct RowKey {
    int32_t objectId = 0;
    int32_t page = 0;
    int32_t slot = 0;
    auto operator<=>(const RowKey&) const = default;
};

struct Run {
    bool opened = false;
    std::map<RowKey, std::string> rows;  // live and forwarded rows
    std::map<int32_t, std::vector<int32_t>> pagesOfTable;
    std::vector<DamageEntry> tally;
    uint64_t tallyTotal = 0;
    std::string tallySummary;
};

std::string rowText(const RowView& row) {
    std::string text;
    for (const Value& value : row) {
        text += value.isNull() ? std::string("\\N") : valueText(value);
        text += '\x1f';
    }
    return text;
}

Run readEverything(const std::filesystem::path& path) {
    Run run;
    fixtures::JobOwner context;
    auto opened = OpenedDatabase::open(path.string(), context);
    if (!opened) return run;
    run.opened = true;
    for (const CatalogObject& object : opened->catalog().objects()) {
        if (object.type != "U ") continue;
        TableSelection selection = opened->selectTable(object.objectId);
        auto reader = opened->readTable(selection, opened->readOptions());
        reader->read([&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r) {
                const RowOrigin& origin = rows.origin(r);
                if (origin.state != RowState::Live && origin.state != RowState::Forwarded) continue;
                run.rows[{object.objectId, origin.page.pageNumber, origin.slot}] = rowText(rows.row(r));
            }
            return true;
        });
        run.pagesOfTable[object.objectId] = {};
        for (PagePointer page : reader->pagesRead()) run.pagesOfTable[object.objectId].push_back(page.pageNumber);
    }
    run.tally = opened->damage().entries();
    run.tallyTotal = opened->damage().total();
    run.tallySummary = opened->damage().summary();
    return run;
}

Bytes8 pageAt(const Bytes8& file, int32_t page) {
    return Bytes8(file.begin() + long(page) * long(kPageSize), file.begin() + long(page + 1) * long(kPageSize));
}
void putPage(Bytes8& file, int32_t page, const Bytes8& bytes) {
    std::copy(bytes.begin(), bytes.end(), file.begin() + long(page) * long(kPageSize));
}

struct Damage {
    std::string name;
    Bytes8 bytes;
    std::set<int32_t> damagedPages;  // pages whose pristine rows may be lost or changed
};

// Every data page of a user table in the pristine run, in table order.
std::vector<int32_t> dataPages(const Run& pristine) {
    std::vector<int32_t> pages;
    for (const auto& [table, list] : pristine.pagesOfTable) pages.insert(pages.end(), list.begin(), list.end());
    return pages;
}

std::vector<Damage> damagesOf(const Bytes8& original, const Run& pristine, bool checksums, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<Damage> damages;
    const std::vector<int32_t> pages = dataPages(pristine);
    const int32_t pageCount = int32_t(original.size() / kPageSize);
    auto pick = [&](const std::vector<int32_t>& from) { return from[random() % from.size()]; };

    if (pages.size() >= 3) {
        Damage zeroed{"three data pages zeroed", original, {}};
        while (zeroed.damagedPages.size() < 3) zeroed.damagedPages.insert(pick(pages));
        for (int32_t page : zeroed.damagedPages) putPage(zeroed.bytes, page, Bytes8(kPageSize, 0));
        damages.push_back(std::move(zeroed));
    }
    if (checksums) {
        // Bit flips in 1% of the pages (at least two) that carry a checksum.
        Damage flipped{"bit flips in 1% of the pages", original, {}};
        std::vector<int32_t> protectedPages;
        for (int32_t page = 1; page < pageCount; ++page)
            if (PageHeader::parse(Bytes(original.data() + size_t(page) * kPageSize, kPageSize)).hasChecksum())
                protectedPages.push_back(page);
        const size_t flips = std::max<size_t>(2, size_t(pageCount) / 100);
        for (size_t i = 0; i < flips && !protectedPages.empty(); ++i) {
            const int32_t page = i == 0 && !pages.empty() ? pick(pages) : pick(protectedPages);
            const size_t offset = size_t(page) * kPageSize + kPageHeaderSize + random() % (kPageSize - kPageHeaderSize);
            flipped.bytes[offset] ^= uint8_t(1u << (random() % 8));
            flipped.damagedPages.insert(page);
        }
        damages.push_back(std::move(flipped));
    }
    if (pristine.pagesOfTable.size() >= 2) {
        // Two data pages of different tables swapped.
        std::vector<int32_t> firsts;
        for (const auto& [table, list] : pristine.pagesOfTable)
            if (!list.empty()) firsts.push_back(list.front());
        if (firsts.size() >= 2) {
            Damage swapped{"two data pages of different tables swapped", original, {firsts[0], firsts[1]}};
            putPage(swapped.bytes, firsts[0], pageAt(original, firsts[1]));
            putPage(swapped.bytes, firsts[1], pageAt(original, firsts[0]));
            damages.push_back(std::move(swapped));
        }
    }
    if (!pages.empty()) {
        // A header naming another allocation unit.
        const int32_t page = pick(pages);
        Damage foreign{"a header naming another allocation unit", original, {page}};
        uint8_t* objectId = foreign.bytes.data() + size_t(page) * kPageSize + header::kObjectId;
        objectId[0] ^= 0x55;
        damages.push_back(std::move(foreign));
    }
    {
        // The file cut after 70% of its pages.
        const int32_t keep = pageCount * 7 / 10;
        Damage cut{
            "the file cut at 70%", Bytes8(original.begin(), original.begin() + long(keep) * long(kPageSize)), {}};
        for (int32_t page = keep; page < pageCount; ++page) cut.damagedPages.insert(page);
        damages.push_back(std::move(cut));
    }
    {
        Damage shifted{"100 stray bytes before the first page", Bytes8(100, 0x5A), {}};
        shifted.bytes.insert(shifted.bytes.end(), original.begin(), original.end());
        damages.push_back(std::move(shifted));
    }
    {
        // A large-value link that points back at its own record.
        Damage loop{"a large-value link looping back", original, {}};
        for (int32_t page = 1; page < pageCount && loop.damagedPages.empty(); ++page) {
            uint8_t* bytes = loop.bytes.data() + size_t(page) * kPageSize;
            if (bytes[header::kPageType] != kTextMixPage) continue;
            const int16_t slots = int16_t(bytes[header::kSlotCount] | bytes[header::kSlotCount + 1] << 8);
            for (int16_t slot = 0; slot < slots && slot < 64; ++slot) {
                const size_t at = size_t(bytes[kPageSize - 2 - 2 * slot] | bytes[kPageSize - 1 - 2 * slot] << 8);
                if (at < kPageHeaderSize || at + 40 > kPageSize) continue;
                const uint16_t type = uint16_t(bytes[at + 12] | bytes[at + 13] << 8);
                const size_t link = type == 2 ? at + 4 + 16 + 8 : (type == 5 ? at + 4 + 20 + 4 : 0);
                if (link == 0) continue;
                // The first link names this very record.
                bytes[link] = uint8_t(page);
                bytes[link + 1] = uint8_t(page >> 8);
                bytes[link + 2] = uint8_t(page >> 16);
                bytes[link + 3] = uint8_t(page >> 24);
                bytes[link + 4] = 1;
                bytes[link + 5] = 0;
                bytes[link + 6] = uint8_t(slot);
                bytes[link + 7] = uint8_t(slot >> 8);
                loop.damagedPages.insert(page);
                break;
            }
        }
        // The page checksum no longer matches: the reader reports that too.
        if (!loop.damagedPages.empty()) damages.push_back(std::move(loop));
    }
    return damages;
}

struct Totals {
    uint64_t pristineRowsOnUndamagedPages = 0;
    uint64_t keptRowsOnUndamagedPages = 0;
    uint64_t copies = 0;
};

void checkFile(const std::string& name, bool checksums, uint32_t seed, Totals& totals) {
    SCOPED_TRACE(name);
    const Bytes8 original = test::readFileBytes(test::corpusFile(name));
    ASSERT_GT(original.size(), 16 * kPageSize);
    const Run pristine = readEverything(test::corpusFile(name));
    ASSERT_TRUE(pristine.opened);
    ASSERT_FALSE(pristine.rows.empty());
    test::TempDir dir;
    for (const Damage& damage : damagesOf(original, pristine, checksums, seed)) {
        SCOPED_TRACE(damage.name);
        test::writeFileBytes(dir.file("copy.mdf"), damage.bytes);
        const Run run = readEverything(dir.file("copy.mdf"));
        ++totals.copies;
        ASSERT_TRUE(run.opened);
        // Pages the damage touched, and the pages and rows the reader itself
        // names as damaged (a row whose large value was cut short).
        auto named = [&](int32_t page, int32_t slot) {
            for (const DamageEntry& entry : run.tally)
                if (entry.covers(PagePointer{1, page}) && (slot < 0 || entry.slot < 0 || entry.slot == slot))
                    return true;
            return false;
        };
        auto damagedPage = [&](int32_t page) { return damage.damagedPages.count(page) != 0 || named(page, -1); };
        for (const auto& [key, text] : pristine.rows) {
            if (damage.damagedPages.count(key.page)) continue;
            bool rowNamed = false;
            for (const DamageEntry& entry : run.tally)
                rowNamed = rowNamed || (entry.slot == key.slot && entry.covers(PagePointer{1, key.page}));
            if (rowNamed) continue;
            ++totals.pristineRowsOnUndamagedPages;
            auto found = run.rows.find(key);
            if (found != run.rows.end() && found->second == text) {
                ++totals.keptRowsOnUndamagedPages;
                continue;
            }
            ADD_FAILURE() << "row lost or changed: table " << key.objectId << " page " << key.page << " slot "
                          << key.slot;
        }
        for (const auto& [key, text] : run.rows) {
            if (damagedPage(key.page)) continue;
            auto found = pristine.rows.find(key);
            EXPECT_TRUE(found != pristine.rows.end() && found->second == text)
                << "invented row: table " << key.objectId << " page " << key.page << " slot " << key.slot;
        }
        // Every damaged page that held rows is named.
        std::set<int32_t> pagesWithRows;
        for (const auto& [key, text] : pristine.rows) pagesWithRows.insert(key.page);
        for (int32_t page : damage.damagedPages) {
            if (pagesWithRows.count(page)) {
                EXPECT_TRUE(named(page, -1)) << "page " << page << " unnamed";
            }
        }
        if (!damage.damagedPages.empty()) {
            EXPECT_GT(run.tallyTotal, pristine.tallyTotal) << run.tallySummary;
        }
    }
}

struct TableRead {
    std::map<RowState, uint64_t> states;
    std::map<RowState, std::set<int32_t>> pagesByState;
    uint64_t rows = 0;
};

TableRead readTable(OpenedDatabase& opened, const std::string& name, bool carveDeleted) {
    TableRead read;
    for (const CatalogObject& object : opened.catalog().objects()) {
        if (object.type != "U " || opened.catalog().qualifiedNameOf(object) != name) continue;
        TableReadOptions options = opened.readOptions();
        options.carveDeleted = carveDeleted;
        // The reader keeps a reference to the selection: it must outlive the read.
        const TableSelection selection = opened.selectTable(object.objectId);
        auto reader = opened.readTable(selection, options);
        reader->read([&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size(); ++r) {
                ++read.states[rows.origin(r).state];
                read.pagesByState[rows.origin(r).state].insert(rows.origin(r).page.pageNumber);
                ++read.rows;
            }
            return true;
        });
    }
    return read;
}

}  // namespace

// v904_kutuphane_from2017_tr.mdf: the extents of dbo.Ogrenci hold pages
// 553-559, 566 and 567, which the PFS calls free and whose headers name a
// dropped table's unit (the corpus README); the catalog and the pages of
// Ogrenci's own unit hold 1,000 rows (truth/rowcounts.tsv); the dropped
// unit is 72057594050707456 (object 195, index 256).
TEST(RowsDamageMatrix, LeftoversOfADroppedTableInATablesExtentsAreNoLossAndOfferedByLostAndFound) {
    PW_REQUIRE_CORPUS();
    const std::set<int32_t> leftoverPages = {553, 554, 555, 556, 557, 558, 559, 566, 567};
    fixtures::JobOwner context;
    auto opened = OpenedDatabase::open(test::corpusFile("v904_kutuphane_from2017_tr.mdf").string(), context);
    ASSERT_TRUE(opened);
    opened->damage().clear();
    TableRead plain = readTable(*opened, "dbo.Ogrenci", false);
    EXPECT_EQ(plain.rows, 1000u);
    EXPECT_EQ(plain.states.at(RowState::Live), 1000u);
    EXPECT_TRUE(opened->damage().empty()) << opened->damage().summary();
    EXPECT_EQ(opened->damage().leftoverPages(), leftoverPages.size());
    for (int32_t page : plain.pagesByState[RowState::Live]) EXPECT_FALSE(leftoverPages.count(page)) << page;

    opened->damage().clear();
    TableRead scanned = readTable(*opened, "dbo.Ogrenci", true);
    EXPECT_EQ(scanned.states.at(RowState::Live), 1000u);
    // The dropped table had 5 columns, Ogrenci has 7: none of its records
    // fits Ogrenci, so the scan gives none as Ogrenci's.
    for (int32_t page : scanned.pagesByState[RowState::Carved]) EXPECT_TRUE(leftoverPages.count(page)) << page;
    EXPECT_TRUE(opened->damage().empty()) << opened->damage().summary();

    // Lost and found offers them, in the dropped table's unit.
    bool offered = false;
    for (const LostUnit& lost : surveyLostAndFound(*opened)) {
        if (lost.unit.allocationUnitId != 72057594050707456u) continue;
        offered = true;
        for (int32_t page : leftoverPages)
            EXPECT_TRUE(std::find(lost.pages.begin(), lost.pages.end(), PagePointer{1, page}) != lost.pages.end())
                << page;
        EXPECT_GT(lost.records, 0u);
    }
    EXPECT_TRUE(offered) << "the dropped table's unit is not in lost and found";
}

// bak_tsqlv4_sql2016_v852_COMPRESSED_JoeyCheung.bak: page 865 still names
// the unit of Audit.TransactionTimingSequence and holds a stale record, but
// the PFS calls it free (the corpus README); the table has 5 rows.
TEST(RowsDamageMatrix, AFreePageNamingTheTableInABackupIsOfferedByTheDeletedScanOnly) {
    PW_REQUIRE_CORPUS();
    for (bool wholeFilePass : {false, true}) {
        SCOPED_TRACE(wholeFilePass ? "whole-file pass" : "fast open");
        fixtures::JobOwner context;
        OpenOptions options;
        options.wholeFilePass = wholeFilePass;
        auto opened = OpenedDatabase::open(
            test::corpusFile("bak_tsqlv4_sql2016_v852_COMPRESSED_JoeyCheung.bak").string(), context, options);
        ASSERT_TRUE(opened);
        opened->damage().clear();
        TableRead plain = readTable(*opened, "Audit.TransactionTimingSequence", false);
        EXPECT_EQ(plain.rows, 5u);
        EXPECT_FALSE(plain.pagesByState[RowState::Live].count(865));
        TableRead scanned = readTable(*opened, "Audit.TransactionTimingSequence", true);
        EXPECT_EQ(scanned.states[RowState::Live], 5u);
        EXPECT_EQ(scanned.states[RowState::Carved], 1u);
        EXPECT_EQ(scanned.pagesByState[RowState::Carved], std::set<int32_t>{865});
        EXPECT_TRUE(opened->damage().empty()) << opened->damage().summary();
    }
}

// v539_northwind_sql2000_msi.mdf: page 265 holds rows of dbo.Orders (OrderID
// 10925 among them) and carries torn-page protection. 3,000 random bytes
// written over the middle of the page leave its header whole.
TEST(RowsDamageMatrix, APageOfRandomBytesGivesSuspectRowsAndIsCountedOnce) {
    PW_REQUIRE_CORPUS();
    const std::string name = "v539_northwind_sql2000_msi.mdf";
    fixtures::JobOwner pristineContext;
    auto pristine = OpenedDatabase::open(test::corpusFile(name).string(), pristineContext);
    ASSERT_TRUE(pristine);
    TableRead before = readTable(*pristine, "dbo.Orders", false);
    ASSERT_TRUE(before.pagesByState[RowState::Live].count(265));

    Bytes8 bytes = test::readFileBytes(test::corpusFile(name));
    std::mt19937 random(265);
    for (size_t i = 0; i < 3000; ++i) bytes[265 * kPageSize + 3000 + i] = uint8_t(random());
    test::TempDir dir;
    test::writeFileBytes(dir.file("copy.mdf"), bytes);
    fixtures::JobOwner context;
    auto opened = OpenedDatabase::open(dir.file("copy.mdf").string(), context);
    ASSERT_TRUE(opened);
    opened->damage().clear();
    TableRead after = readTable(*opened, "dbo.Orders", false);
    EXPECT_EQ(opened->damage().count(DamageKind::TornPage), 1u) << opened->damage().summary();
    size_t tornEntries = 0;
    for (const DamageEntry& entry : opened->damage().entries())
        tornEntries += entry.kind == DamageKind::TornPage ? 1 : 0;
    EXPECT_EQ(tornEntries, 1u);
    EXPECT_FALSE(after.pagesByState[RowState::Live].count(265)) << "rows of the torn page read as live";
    ASSERT_GT(after.states[RowState::Suspect], 0u);
    EXPECT_TRUE(after.pagesByState[RowState::Suspect].count(265));
    EXPECT_EQ(opened->damage().suspectRows(), after.states[RowState::Suspect]);
    RecordProperty("suspect_rows", std::to_string(after.states[RowState::Suspect]));
    std::printf("random bytes on page 265: %llu suspect rows\n", (unsigned long long)after.states[RowState::Suspect]);
}

TEST(RowsDamageMatrix, DamagedCopiesKeepEveryRowOffTheirDamageAndInventNone) {
    PW_REQUIRE_CORPUS();
    Totals totals;
    checkFile("v655_northwind_script2008.mdf", true, 11, totals);
    checkFile("v539_northwind_sql2000_msi.mdf", false, 12, totals);
    checkFile("v869_friendtest_from2014_ru.mdf", true, 13, totals);
    checkFile("v904_kutuphane_from2017_tr.mdf", true, 14, totals);
    EXPECT_GE(totals.copies, 24u);
    EXPECT_EQ(totals.keptRowsOnUndamagedPages, totals.pristineRowsOnUndamagedPages);
    RecordProperty("rows_on_undamaged_pages", std::to_string(totals.pristineRowsOnUndamagedPages));
    RecordProperty("rows_kept", std::to_string(totals.keptRowsOnUndamagedPages));
    std::printf("damage matrix: %llu copies, %llu of %llu rows on undamaged pages kept\n",
                (unsigned long long)totals.copies, (unsigned long long)totals.keptRowsOnUndamagedPages,
                (unsigned long long)totals.pristineRowsOnUndamagedPages);
}

}  // namespace pw
