// The pages a table is read from: heaps through their IAM chain, clustered
// tables along their page chain with the allocation behind it, the mapping
// pass's pages when no sound allocation says which pages are the table's,
// the Advanced list, a chain that loops and an index page inside a chain.
// Standard mode reads the union of what the chain, the allocation and
// (without a sound allocation) the mapping pass give, each page once.

#include <gtest/gtest.h>

#include <vector>

#include "tests/RowsFixtureFile.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"
#include "tools/fixtures/TableFixtures.h"

namespace pw {
namespace {

using fixtures::PageBuilder;
using test::FixtureUnit;
using test::kFixtureTableId;
using Pages = std::vector<PagePointer>;

PagePointer at(int32_t page) { return PagePointer{1, page}; }

// A data page of the fixture table holding one row (its page number).
PageBytes linkedPage(int32_t page, uint8_t type, int32_t next, int32_t previous = 0) {
    PageBuilder builder(page, kFixtureTableId, type);
    builder.setNextPage(next ? at(next) : PagePointer{0, 0});
    builder.setPreviousPage(previous ? at(previous) : PagePointer{0, 0});
    fixtures::OrdinaryRecord record;
    record.columnCount = 1;
    record.fixed = {uint8_t(page), 0, 0, 0};
    builder.addRecord(record.build());
    return builder.build();
}

// An IAM page of the fixture table listing single pages in its header record.
PageBytes iamPage(int32_t page, const Pages& singles) {
    PageBuilder builder(page, kFixtureTableId, 10);
    fixtures::OrdinaryRecord head;
    head.fixed.assign(90, 0);
    for (size_t k = 0; k < singles.size() && k < 8; ++k) {
        fixtures::putU32(head.fixed, 42 + 6 * k, uint32_t(singles[k].pageNumber));
        fixtures::putU16(head.fixed, 46 + 6 * k, uint16_t(singles[k].fileNumber));
    }
    head.columnCount = 1;
    builder.addRecord(head.build());
    fixtures::OrdinaryRecord map;
    map.fixed = {0};
    map.columnCount = 1;
    builder.addRecord(map.build());
    return builder.build();
}

TableLayout idLayout() { return test::layoutOf({fixtures::storedColumn(TypeCode::Int, 4, "page", 1, 4, 1)}); }

class RowsPageLists : public ::testing::Test {
protected:
    std::unique_ptr<test::TableRows> read(const FixtureUnit& unit, bool advanced = false) {
        TableReadOptions options;
        options.advancedMode = advanced;
        return fixture.readTable(idLayout(), options, unit);
    }
    static FixtureUnit clustered(int32_t firstPage, int32_t firstIamPage = 0) {
        FixtureUnit unit;
        unit.rowsetIndexId = 1;
        unit.firstPage = at(firstPage);
        if (firstIamPage) unit.firstIamPage = at(firstIamPage);
        return unit;
    }
    static FixtureUnit legacy(std::optional<int32_t> clusteredFirstPage) {
        FixtureUnit unit;
        unit.legacyCatalog = true;
        if (clusteredFirstPage) unit.legacyClusteredFirstPage = at(*clusteredFirstPage);
        return unit;
    }

    test::RowsFixtureFile fixture;
};

TEST_F(RowsPageLists, AChainThatLoopsIsReadOnce) {
    fixture.image.setPage(20, linkedPage(20, 1, 21));
    fixture.image.setPage(21, linkedPage(21, 1, 22, 20));
    fixture.image.setPage(22, linkedPage(22, 1, 20, 21));  // back to the start
    for (bool legacyCatalog : {false, true}) {
        SCOPED_TRACE(legacyCatalog);
        auto rows = read(legacyCatalog ? legacy(20) : clustered(20));
        EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(21), at(22)}));
        EXPECT_EQ(rows->rows.size(), 3u);
        EXPECT_EQ(rows->result.source, PageListSource::PageChain);
        EXPECT_EQ(rows->damage.count(DamageKind::ChainBroken), 1u);  // the loop ends the chain in damage
    }
    // A page that links to itself: the chain ends there, and the pages the
    // mapping pass gave the table complete it (the chain's page alone was
    // once the whole list).
    fixture.image.setPage(23, linkedPage(23, 1, 23));
    fixture.file.reset();
    auto self = read(clustered(23));
    EXPECT_EQ(self->pagesRead, (Pages{at(23), at(20), at(21), at(22)}));
    EXPECT_TRUE(self->result.usedPageMap);
}

TEST_F(RowsPageLists, AnIndexPageInsideAChain) {
    fixture.image.setPage(20, linkedPage(20, 1, 21));
    fixture.image.setPage(21, linkedPage(21, 2, 22, 20));
    fixture.image.setPage(22, linkedPage(22, 1, 0, 21));
    // An index page never feeds the table: the chain ends at it, and the
    // mapping pass's pages give the data page behind it. (2005 and later
    // once listed the index page and stopped; SQL Server 2000 listed all
    // three.)
    for (bool legacyCatalog : {false, true}) {
        SCOPED_TRACE(legacyCatalog);
        auto rows = read(legacyCatalog ? legacy(20) : clustered(20));
        EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(22)}));
        EXPECT_EQ(rows->rows.size(), 2u);
        EXPECT_EQ(rows->damage.count(DamageKind::ChainBroken), 1u);
    }
}

TEST_F(RowsPageLists, AHeapIsReadThroughItsIamChainOnly) {
    fixture.image.setPage(20, linkedPage(20, 1, 21));
    fixture.image.setPage(21, linkedPage(21, 1, 0, 20));
    fixture.image.setPage(22, linkedPage(22, 1, 0));  // the mapping pass's, but not allocated
    // Page 21 is listed twice: it is read once (a page listed twice was once read twice).
    fixture.image.setPage(30, iamPage(30, {at(21), at(20), at(21)}));
    FixtureUnit heap;
    heap.firstPage = at(20);
    heap.firstIamPage = at(30);
    auto rows = read(heap);
    EXPECT_EQ(rows->result.source, PageListSource::Allocation);
    EXPECT_EQ(rows->pagesRead, (Pages{at(21), at(20)}));
    EXPECT_EQ(rows->rows.size(), 2u);
    EXPECT_FALSE(rows->result.usedPageMap);
    EXPECT_TRUE(rows->damage.empty()) << rows->damage.summary();
}

TEST_F(RowsPageLists, AClusteredTableFollowsItsChainWithTheAllocationBehind) {
    fixture.image.setPage(20, linkedPage(20, 1, 21));
    fixture.image.setPage(21, linkedPage(21, 1, 0, 20));
    fixture.image.setPage(22, linkedPage(22, 1, 0));  // allocated, but off the chain
    fixture.image.setPage(30, iamPage(30, {at(21), at(20), at(22)}));
    auto rows = read(clustered(20, 30));
    EXPECT_EQ(rows->result.source, PageListSource::PageChain);
    EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(21), at(22)}));
    EXPECT_TRUE(rows->damage.empty()) << rows->damage.summary();

    // A first page that does not head the chain: the chain from it, then
    // the allocated pages it did not reach (the allocation alone was once
    // the list).
    rows = read(clustered(21, 30));
    EXPECT_EQ(rows->pagesRead, (Pages{at(21), at(20), at(22)}));
}

TEST_F(RowsPageLists, NoUsableAllocationFallsBackOnTheMappedPages) {
    fixture.image.setPage(20, linkedPage(20, 1, 0));
    fixture.image.setPage(22, linkedPage(22, 1, 0));
    PageBuilder other(21, 424242, 1);  // a data page of another object
    fixture.image.setPage(21, other.build());
    // No first page, no IAM page: the pages whose headers name the table,
    // in file order, each once.
    FixtureUnit none;
    auto rows = read(none);
    EXPECT_EQ(rows->result.source, PageListSource::PageMap);
    EXPECT_TRUE(rows->result.usedPageMap);
    EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(22)}));

    // An empty table (no pages, no rows counted) has no list at all.
    none.rowCount = 0;
    rows = read(none);
    EXPECT_TRUE(rows->pagesRead.empty());
    EXPECT_EQ(rows->rows.size(), 0u);

    // Advanced mode trusts no allocation structure.
    fixture.image.setPage(30, iamPage(30, {at(22)}));
    fixture.file.reset();
    FixtureUnit allocated;
    allocated.firstIamPage = at(30);
    rows = read(allocated, true);
    EXPECT_EQ(rows->result.source, PageListSource::PageMap);
    EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(22)}));
}

TEST_F(RowsPageLists, SqlServer2000Tables) {
    fixture.image.setPage(20, linkedPage(20, 1, 21));
    fixture.image.setPage(21, linkedPage(21, 1, 0, 20));
    // The clustered index's chain; no IAM page: the mapping pass's pages
    // complete it.
    auto rows = read(legacy(20));
    EXPECT_EQ(rows->result.source, PageListSource::PageChain);
    EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(21)}));

    // A first page past the file: no chain; the mapping pass's pages.
    rows = read(legacy(9999));
    EXPECT_EQ(rows->result.source, PageListSource::PageMap);
    EXPECT_EQ(rows->pagesRead, (Pages{at(20), at(21)}));

    // The IAM pages the mapping pass found: a heap is read through them.
    fixture.image.setPage(30, iamPage(30, {at(21)}));
    fixture.file.reset();
    rows = read(legacy(std::nullopt));
    EXPECT_EQ(rows->result.source, PageListSource::Allocation);
    EXPECT_EQ(rows->pagesRead, (Pages{at(21)}));
}

}  // namespace
}  // namespace pw
