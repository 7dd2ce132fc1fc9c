// What a table read counts in the damage tally, and the origin of every row
// it still delivers: rejected slots, a page of another allocation unit in
// the page list, forwarding stubs resolved and unresolved, a slot array
// that cannot be.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows/OpenedDatabase.h"
#include "tests/RowsFixtureFile.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"
#include "tools/fixtures/TableFixtures.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;
using fixtures::OrdinaryRecord;
using fixtures::PageBuilder;
using test::kFixtureTableId;

ByteVector intRecord(uint32_t value, uint8_t recordType = 0) {
    OrdinaryRecord record;
    record.recordType = recordType;
    record.columnCount = 1;
    record.fixed = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    return record.build();
}

TableLayout intLayout() { return test::layoutOf({fixtures::storedColumn(TypeCode::Int, 4, "id", 1, 4, 1)}); }

// The entries of one kind, as (page number, slot).
std::vector<std::pair<int32_t, int32_t>> entriesOf(const DamageTally& tally, DamageKind kind) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const DamageEntry& entry : tally.entries())
        if (entry.kind == kind) out.push_back({entry.page.pageNumber, entry.slot});
    return out;
}

TEST(RowsDamage, SlotsOutsideTheRecordsAreRejectedAndCounted) {
    struct Case {
        const char* label;
        uint16_t offset;
        bool rejected;
    } cases[] = {{"into the free space", 4000, true},
                 {"into the header", 50, true},
                 {"repeating slot 0", 96, true},
                 {"zero: an empty slot, no damage", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::RowsFixtureFile fixture;
        PageBuilder page(20, kFixtureTableId, 1);
        page.addRecord(intRecord(1));
        page.addSlot(c.offset);
        page.addRecord(intRecord(3));
        fixture.image.setPage(20, page.build());
        auto read = fixture.readTable(intLayout());
        ASSERT_EQ(read->rows.size(), 2u);
        EXPECT_EQ(read->text(0, 0), "1");
        EXPECT_EQ(read->origin(0).slot, 0);
        EXPECT_EQ(read->text(1, 0), "3");
        EXPECT_EQ(read->origin(1).slot, 2);
        EXPECT_EQ(read->damage.total(), c.rejected ? 1u : 0u) << read->damage.summary();
        if (c.rejected) {
            EXPECT_EQ(entriesOf(read->damage, DamageKind::SlotRejected),
                      (std::vector<std::pair<int32_t, int32_t>>{{20, 1}}));
        }
    }
}

TEST(RowsDamage, APageOfAnotherUnitInTheChainIsRejectedAndCounted) {
    // A heap of two rows on one page whose next-page link leads to a data
    // page of another allocation unit (object 77, index 256).
    fixtures::CatalogWriter writer;
    writer.addStandardScalarTypes();
    fixtures::TableSpec heap;
    heap.objectId = 1000;
    heap.name = "Heap";
    fixtures::ColumnSpec id;
    id.name = "id";
    heap.columns = {id};
    heap.rows = {fixtures::CatalogWriter::rowRecord(heap, {ByteVector{1, 0, 0, 0}}),
                 fixtures::CatalogWriter::rowRecord(heap, {ByteVector{2, 0, 0, 0}})};
    const fixtures::TableUnit unit = writer.addTable(heap);
    fixtures::DatabaseImage image = fixtures::catalogImage(writer, "Foreign");
    const uint32_t foreign = image.pageCount();
    PageBuilder other(int32_t(foreign), 77, 1, 1, 256);
    other.addRecord(fixtures::CatalogWriter::rowRecord(heap, {ByteVector{9, 0, 0, 0}}));
    image.setPage(foreign, other.build());
    // The heap's data page is the first page written (page 16).
    PageBytes& first = image.page(16);
    ASSERT_EQ(readI32(Bytes(first.data(), first.size()), header::kObjectId), unit.pageObjectId);
    fixtures::putU32(first, header::kNextPage, foreign);
    fixtures::putU16(first, header::kNextPage + 4, 1);
    test::TempDir dir;
    image.writeTo(dir.file("foreign.mdf"));

    fixtures::JobOwner context;
    auto opened = OpenedDatabase::open(dir.file("foreign.mdf").string(), context);
    ASSERT_TRUE(opened);
    const uint64_t catalogDamage = opened->damage().total();
    TableSelection selection = opened->selectTable(1000);
    ASSERT_TRUE(selection.hasRows());
    auto reader = opened->readTable(selection, opened->readOptions());
    std::vector<std::string> values;
    TableReadResult result = reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) values.push_back(valueText(rows.row(r)[0]));
        return true;
    });
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(result.source, PageListSource::PageChain);
    EXPECT_EQ(reader->pagesRead(), (std::vector<PagePointer>{{1, 16}}));
    const DamageTally& damage = opened->damage();
    EXPECT_EQ(entriesOf(damage, DamageKind::PageForeign),
              (std::vector<std::pair<int32_t, int32_t>>{{int32_t(foreign), -1}}));
    EXPECT_EQ(damage.count(DamageKind::ChainBroken), 1u);  // the chain ends in damage
    EXPECT_EQ(damage.total() - catalogDamage, 2u) << damage.summary();
}

TEST(RowsDamage, ForwardingStubsResolvedAndUnresolved) {
    // Page 20: a stub to page 21 slot 0, a live row, a stub to a page past
    // the file. Page 21: the moved record, then a stub to its own empty slot 5.
    test::RowsFixtureFile fixture;
    PageBuilder page20(20, kFixtureTableId, 1);
    page20.addRecord(fixtures::forwardingStub(1, 21, 0));
    page20.addRecord(intRecord(2));
    page20.addRecord(fixtures::forwardingStub(1, 9999, 0));
    PageBuilder page21(21, kFixtureTableId, 1);
    page21.addRecord(intRecord(1, 1));  // a forwarded (moved) record
    page21.addRecord(fixtures::forwardingStub(1, 21, 5));
    fixture.image.setPage(20, page20.build());
    fixture.image.setPage(21, page21.build());
    auto read = fixture.readTable(intLayout());

    ASSERT_EQ(read->rows.size(), 2u);  // the moved record once, through its stub; the live row
    EXPECT_EQ(read->text(0, 0), "1");
    const RowOrigin& moved = read->origin(0);
    EXPECT_EQ(moved.state, RowState::Forwarded);
    EXPECT_EQ(moved.page, (PagePointer{1, 21}));
    EXPECT_EQ(moved.slot, 0);
    EXPECT_EQ(moved.stubPage, (PagePointer{1, 20}));
    EXPECT_EQ(moved.stubSlot, 0);
    EXPECT_EQ(read->text(1, 0), "2");
    EXPECT_EQ(read->origin(1).state, RowState::Live);
    EXPECT_EQ(read->origin(1).page, (PagePointer{1, 20}));
    EXPECT_EQ(read->origin(1).slot, 1);
    EXPECT_EQ(entriesOf(read->damage, DamageKind::ForwardingUnresolved),
              (std::vector<std::pair<int32_t, int32_t>>{{20, 2}, {21, 1}}));
    EXPECT_EQ(read->damage.total(), 2u) << read->damage.summary();
}

TEST(RowsDamage, AnImpossibleSlotCountLeavesThePageBodyToScan) {
    // Three records, the middle one a ghost; the header claims -3 slots or
    // 4000 (which the free count contradicts). The body scan finds the
    // records (carved), the ghost only when ghosts are asked for.
    for (int16_t count : {int16_t(-3), int16_t(4000)}) {
        for (bool ghosts : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (ghosts ? " with ghosts" : ""));
            test::RowsFixtureFile fixture;
            PageBuilder page(20, kFixtureTableId, 1);
            const uint16_t first = uint16_t(page.addUnslotted(intRecord(1)));
            page.addUnslotted(intRecord(2, 6));
            const uint16_t third = page.addUnslotted(intRecord(3));
            page.addSlot(first);
            page.forceSlotCount(count);
            fixture.image.setPage(20, page.build());
            TableReadOptions options;
            options.includeGhosts = ghosts;
            auto read = fixture.readTable(intLayout(), options);
            std::vector<std::string> values;
            for (size_t r = 0; r < read->rows.size(); ++r) {
                values.push_back(read->text(r, 0));
                EXPECT_EQ(read->origin(r).state, RowState::Carved);
                EXPECT_EQ(read->origin(r).slot, -1);
            }
            EXPECT_EQ(values,
                      ghosts ? (std::vector<std::string>{"1", "2", "3"}) : (std::vector<std::string>{"1", "3"}));
            EXPECT_EQ(read->origin(0).offset, first);
            EXPECT_EQ(read->origin(read->rows.size() - 1).offset, third);
            EXPECT_EQ(entriesOf(read->damage, DamageKind::SlotArrayUnusable),
                      (std::vector<std::pair<int32_t, int32_t>>{{20, -1}}));
            EXPECT_EQ(read->damage.total(), 1u) << read->damage.summary();
        }
    }
}

TEST(RowsDamage, ACompressedRecordOfAnotherColumnCountIsRejected) {
    // The table has one column; the record says two.
    fixtures::CompressedRecord record;
    record.codes = {2, 2};
    record.shortData = {0x81, 0x82};
    fixtures::CompressedRecord own;
    own.codes = {2};
    own.shortData = {0x85};
    test::RowsFixtureFile fixture;
    PageBuilder page(20, kFixtureTableId, 1);
    page.addRecord(record.build());
    page.addRecord(own.build());
    fixture.image.setPage(20, page.build());
    auto read = fixture.readTable(intLayout());
    ASSERT_EQ(read->rows.size(), 1u);
    EXPECT_EQ(read->text(0, 0), "5");
    EXPECT_EQ(entriesOf(read->damage, DamageKind::RecordRejected), (std::vector<std::pair<int32_t, int32_t>>{{20, 0}}));
    EXPECT_EQ(read->damage.total(), 1u) << read->damage.summary();
}

}  // namespace
}  // namespace pw
