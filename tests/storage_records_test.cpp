// Records read in place: the ordinary and compressed record forms, sparse
// vectors, ghosts, slot arrays at their limits and the page-body scan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/CompressedRecordView.h"
#include "storage/PageBodyScan.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"

namespace pw {
namespace {

using fixtures::OrdinaryRecord;
using fixtures::PageBuilder;

std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }
std::vector<uint8_t> copyOf(Bytes bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); }
Bytes viewOf(const std::vector<uint8_t>& bytes) { return Bytes(bytes.data(), bytes.size()); }

OrdinaryRecord twoVariableColumns() {
    OrdinaryRecord record;
    record.fixed = {1, 0, 0, 0};
    record.columnCount = 3;
    record.variable = {{bytesOf("alpha")}, {bytesOf("be")}};
    return record;
}

TEST(StorageRecords, OrdinaryRecordSplitsIntoParts) {
    const std::vector<uint8_t> bytes = twoVariableColumns().build();
    std::vector<VariableColumn> variables;
    RecordView record = RecordView::parse(viewOf(bytes), &variables);
    ASSERT_TRUE(record.valid());
    EXPECT_EQ(record.kind(), RecordKind::Primary);
    EXPECT_EQ(copyOf(record.fixedData()), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(record.columnCount(), 3);
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_EQ(copyOf(variables[0].bytes), bytesOf("alpha"));
    EXPECT_EQ(copyOf(variables[1].bytes), bytesOf("be"));
    EXPECT_EQ(record.length(), bytes.size());
    EXPECT_EQ(copyOf(record.bytes()), bytes);
}

TEST(StorageRecords, SlotOffsetsAndCountsAtTheirLimits) {
    struct OffsetCase {
        const char* name;
        uint16_t offset;
        SlotStatus expected;
    } offsets[] = {{"zero: an empty slot", 0, SlotStatus::Empty},
                   {"inside the header", 95, SlotStatus::Rejected},
                   {"first valid", 96, SlotStatus::Record},
                   {"past the free data", 4000, SlotStatus::Rejected}};
    for (const OffsetCase& c : offsets) {
        SCOPED_TRACE(c.name);
        PageBuilder builder(20, 500, 1);
        builder.addRecord(twoVariableColumns().build());
        builder.addSlot(c.offset);
        const PageBytes page = builder.build();
        SlottedPage slotted = SlottedPage::parse(viewOf(page));
        ASSERT_TRUE(slotted.slotArrayUsable());
        ASSERT_EQ(slotted.slotCount(), 2u);
        EXPECT_EQ(slotted.slotStatus(0), SlotStatus::Record);
        // A second slot pointing at the record of the first is a repeat.
        EXPECT_EQ(slotted.slotStatus(1), c.offset == 96 ? SlotStatus::Rejected : c.expected);
    }
    struct CountCase {
        int16_t count;
        bool usable;
    } counts[] = {{0, true},
                  {1, true},
                  {-3, false},
                  {4049, false},
                  {4000, false}};  // 4000: more slots than the free count leaves room for
    for (const CountCase& c : counts) {
        SCOPED_TRACE(c.count);
        PageBuilder builder(20, 500, 1);
        builder.addRecord(twoVariableColumns().build());
        builder.forceSlotCount(c.count);
        const PageBytes page = builder.build();
        SlottedPage slotted = SlottedPage::parse(viewOf(page));
        EXPECT_EQ(slotted.slotArrayUsable(), c.usable);
        // Whatever the count, the page body still gives the record.
        size_t found = 0;
        scanPageBody(slotted, [&](uint16_t offset, Bytes) {
            EXPECT_EQ(offset, 96);
            ++found;
            return true;
        });
        EXPECT_EQ(found, 1u);
    }
}

TEST(StorageRecords, EveryTruncationOfARecordParsesWithoutReadingPastIt) {
    const std::vector<uint8_t> full = twoVariableColumns().build();
    for (size_t length = 0; length <= full.size(); ++length) {
        SCOPED_TRACE(length);
        // A buffer of exactly `length` bytes: the sanitizers catch a read past it.
        std::vector<uint8_t> cut(full.begin(), full.begin() + long(length));
        std::vector<VariableColumn> variables;
        RecordView record = RecordView::parse(viewOf(cut), &variables);
        EXPECT_LE(record.length(), length);
        size_t present = 0;
        for (const VariableColumn& column : variables) present += column.present ? 1 : 0;
        if (length < full.size()) EXPECT_LT(present, 2u);
        else EXPECT_EQ(present, 2u);
    }
}

TEST(StorageRecords, ComplexColumnsAndSparseVector) {
    std::vector<uint8_t> pointer(16, 0);
    std::vector<uint8_t> sparse = {5, 0, 2, 0};  // type 5, two columns
    fixtures::appendU16(sparse, 7);              // column ids
    fixtures::appendU16(sparse, 9);
    fixtures::appendU16(sparse, 4 + 8 + 3);  // end offsets
    fixtures::appendU16(sparse, 4 + 8 + 3 + 2);
    sparse.insert(sparse.end(), {'a', 'b', 'c', 'd', 'e'});
    OrdinaryRecord builder;
    builder.fixed = {0, 0, 0, 0};
    builder.columnCount = 3;
    builder.variable = {{pointer, true}, {sparse, true}};
    const std::vector<uint8_t> bytes = builder.build();
    std::vector<VariableColumn> variables;
    RecordView::parse(viewOf(bytes), &variables);
    ASSERT_EQ(variables.size(), 2u);
    EXPECT_TRUE(variables[0].complex);
    EXPECT_EQ(variables[0].bytes.size(), 16u);
    ASSERT_TRUE(isSparseVector(variables[1].bytes));
    std::vector<SparseValue> values;
    parseSparseVector(variables[1].bytes, values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].columnId, 7);
    EXPECT_EQ(copyOf(values[0].bytes), bytesOf("abc"));
    EXPECT_EQ(values[1].columnId, 9);
    EXPECT_EQ(copyOf(values[1].bytes), bytesOf("de"));
}

TEST(StorageRecords, GhostRecordsAreMarkedAsSuch) {
    OrdinaryRecord ghost = twoVariableColumns();
    ghost.recordType = 6;
    const std::vector<uint8_t> bytes = ghost.build();
    RecordView record = RecordView::parse(viewOf(bytes));
    EXPECT_EQ(record.kind(), RecordKind::GhostData);
    EXPECT_TRUE(record.isGhost());
    EXPECT_EQ(record.columnCount(), 3);  // its parts are read as those of a live record
}

TEST(StorageRecords, CompressedFormCountsClustersAndWideCounts) {
    struct Case {
        size_t columns;
        bool wide;
        size_t expectedShortStart;
    } cases[] = {
        {30, false, 2 + 15 + 0},   // thirty columns: no cluster byte
        {31, false, 2 + 16 + 1},   // thirty-one: one cluster byte
        {0x85, true, 3 + 67 + 4},  // count 0x85 0x00 read as a 16-bit count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        fixtures::CompressedRecord builder;
        builder.codes.assign(c.columns, 2);  // every column a one-byte short value
        for (size_t i = 0; i < c.columns; ++i) builder.shortData.push_back(uint8_t(0x80 | i));
        builder.wideCount = c.wide;
        std::vector<uint8_t> bytes = builder.build();
        if (c.wide) {
            bytes[1] = 0x85;
            bytes[2] = 0x00;
        }
        CompressedRecordView record = CompressedRecordView::parse(viewOf(bytes));
        ASSERT_TRUE(record.valid());
        EXPECT_EQ(size_t(record.columnCount()), c.columns);
        EXPECT_EQ(record.codeCount(), c.columns);
        EXPECT_EQ(record.shortDataStart(), c.expectedShortStart);
        EXPECT_EQ(record.shortData().size(), c.columns);
        EXPECT_EQ(record.shortData().front(), 0x80);
    }
}

TEST(StorageRecords, CompressedLongColumns) {
    fixtures::CompressedRecord builder;
    builder.codes = {2, 10, 0, 10};
    builder.shortData = {0x81};
    builder.longValues = {{bytesOf("hello")}, {bytesOf("world!")}};
    const std::vector<uint8_t> bytes = builder.build();
    std::vector<VariableColumn> longColumns;
    CompressedRecordView record = CompressedRecordView::parse(viewOf(bytes), &longColumns);
    ASSERT_TRUE(record.valid());
    EXPECT_EQ(record.code(1), cd::kLong);
    ASSERT_EQ(longColumns.size(), 2u);
    EXPECT_EQ(copyOf(longColumns[0].bytes), bytesOf("hello"));
    EXPECT_EQ(copyOf(longColumns[1].bytes), bytesOf("world!"));
}

TEST(StorageRecords, PageBodyScanFindsRemovedRecordsBetweenJunk) {
    OrdinaryRecord live = twoVariableColumns();
    live.fixed = {0x11, 0x11, 0x11, 0x11};
    OrdinaryRecord removed;
    removed.fixed.assign(0x84 - 4, 0x22);
    removed.columnCount = 2;
    removed.variable = {{bytesOf("gone")}};
    const std::vector<uint8_t> liveBytes = live.build();
    const std::vector<uint8_t> removedBytes = removed.build();

    PageBuilder builder(20, 500, 1);
    builder.addRecord(liveBytes);
    builder.addUnslotted(std::vector<uint8_t>(7, 0xEE));
    const uint16_t removedAt = builder.addUnslotted(removedBytes);
    const PageBytes page = builder.build();
    SlottedPage slotted = SlottedPage::parse(viewOf(page));
    std::vector<uint16_t> offsets;
    scanPageBody(slotted, [&](uint16_t offset, Bytes) {
        offsets.push_back(offset);
        return true;
    });
    EXPECT_EQ(offsets, (std::vector<uint16_t>{96, removedAt}));
    EXPECT_EQ(removedAt, 96 + liveBytes.size() + 7);
}

}  // namespace
}  // namespace pw
