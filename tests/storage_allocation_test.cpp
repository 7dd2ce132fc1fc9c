// IAM pages, the IAM chain walk and the slots of large-value pages.

#include <gtest/gtest.h>

#include "storage/DatabaseFile.h"
#include "storage/IamChain.h"
#include "storage/IamPage.h"
#include "storage/PageStore.h"
#include "storage/SlottedPage.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/DatabaseImage.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"
#include "tools/fixtures/RecordBuilder.h"

namespace pw {
namespace {

std::vector<PagePointer> pointersOf(const PageList& pages) {
    std::vector<PagePointer> pointers;
    for (const PageEntry& page : pages) pointers.push_back(PagePointer{page.fileNumber, page.pageNumber});
    return pointers;
}

using fixtures::PageBuilder;

// An IAM page: record 0 the header (single-page slots at 42 + 6k of the
// fixed part), record 1 the extent bitmap.
PageBytes iamPage(int32_t pageNumber, std::vector<PagePointer> singles, std::vector<uint8_t> bitmap,
                  PagePointer next = {0, 0}, PagePointer start = {0, 0}) {
    PageBuilder builder(pageNumber, 800, 10);
    builder.setNextPage(next);
    fixtures::OrdinaryRecord head;
    head.fixed.assign(90, 0);
    fixtures::putU32(head.fixed, 36, uint32_t(start.pageNumber));
    fixtures::putU16(head.fixed, 40, uint16_t(start.fileNumber));
    for (size_t k = 0; k < singles.size() && k < 8; ++k) {
        fixtures::putU32(head.fixed, 42 + 6 * k, uint32_t(singles[k].pageNumber));
        fixtures::putU16(head.fixed, 46 + 6 * k, uint16_t(singles[k].fileNumber));
    }
    head.columnCount = 1;
    builder.addRecord(head.build());
    fixtures::OrdinaryRecord map;
    map.fixed = std::move(bitmap);
    map.columnCount = 1;
    builder.addRecord(map.build());
    return builder.build();
}

TEST(StorageAllocation, BitmapGivesExtentsFromTheIamBase) {
    const PageBytes bytes = iamPage(600000, {}, {0x05});
    IamPage iam = parseIamPage(Bytes(bytes.data(), bytes.size()));
    ASSERT_TRUE(iam.valid);
    std::vector<int64_t> extents;
    forEachAllocatedExtent(iam, 1u << 20, [&](int64_t first) { extents.push_back(first); });
    EXPECT_EQ(extents, (std::vector<int64_t>{511232, 511232 + 16}));
    // The file's extent count bounds the bitmap: the second extent lies past it.
    extents.clear();
    forEachAllocatedExtent(iam, 511232 / 8 + 1, [&](int64_t first) { extents.push_back(first); });
    EXPECT_EQ(extents, (std::vector<int64_t>{511232}));
}

// The bitmap maps the interval its start page names, wherever the IAM page
// itself lies; an empty or impossible start page leaves the IAM page's own
// interval.
TEST(StorageAllocation, BitmapMapsTheIntervalOfItsStartPage) {
    const struct {
        int32_t iamPage;
        PagePointer start;
        PagePointer firstExtent;
    } cases[] = {
        {20, {0, 0}, {1, 0}},  // empty start page: own interval
        {20, {1, 0}, {1, 0}},
        {20, {1, 511232}, {1, 511232}},  // maps the next interval of its file
        {600000, {1, 0}, {1, 0}},        // maps the first interval from the second
        {20, {3, 0}, {3, 0}},            // maps a page range of file 3
        {20, {3, 1022464}, {3, 1022464}},
        {600000, {1, 12345}, {1, 511232}},  // no interval starts there: own interval
    };
    for (const auto& c : cases) {
        const PageBytes bytes = iamPage(c.iamPage, {}, {0x01}, {0, 0}, c.start);
        IamPage iam = parseIamPage(Bytes(bytes.data(), bytes.size()));
        ASSERT_TRUE(iam.valid);
        EXPECT_EQ(intervalStart(iam), c.firstExtent)
            << c.iamPage << " " << c.start.fileNumber << ":" << c.start.pageNumber;
        std::vector<int64_t> extents;
        forEachAllocatedExtent(iam, 1u << 20, [&](int64_t first) { extents.push_back(first); });
        EXPECT_EQ(extents, std::vector<int64_t>{c.firstExtent.pageNumber});
    }
}

class IamChainFile : public ::testing::Test {
protected:
    std::unique_ptr<DatabaseFile> open(fixtures::DatabaseImage& image) {
        image.addStandardPages("iam", 661, 0);
        image.writeTo(dir.file("iam.mdf"));
        return std::make_unique<DatabaseFile>(dir.file("iam.mdf").string(), false, context);
    }
    test::TempDir dir;
    fixtures::JobOwner context;
};

TEST_F(IamChainFile, WalkListsSinglePagesThenExtentsAndSkipsBadSlots) {
    fixtures::DatabaseImage image(48);
    image.setPage(20, iamPage(20, {{1, 30}, {0, 31}, {1, 0}, {1, 33}}, {0x00, 0x00, 0x00, 0x00, 0x01}, {1, 21}));
    image.setPage(21, iamPage(21, {{1, 34}}, {}, {1, 20}));  // points back: the walk must end
    auto file = open(image);
    ASSERT_TRUE(file->isOpen());
    PageStore store(*file);
    IamChainResult chain = iamChainPages(store, PagePointer{1, 20});
    const std::vector<PagePointer> pages = pointersOf(chain.pages);
    // Slot {0,31} (file 0) and {1,0} (page 0) are skipped; bit 32 is extent 32 = pages 256..263,
    // beyond this small file's extents, so it is not listed. The loop back ends the walk
    // and marks the chain as broken.
    EXPECT_TRUE(chain.broken);
    EXPECT_EQ(chain.iamPagesRead, 2u);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], (PagePointer{1, 30}));
    EXPECT_EQ(pages[1], (PagePointer{1, 33}));
    EXPECT_EQ(pages[2], (PagePointer{1, 34}));
}

TEST_F(IamChainFile, ExtentsOfASmallFile) {
    fixtures::DatabaseImage image(48);
    image.setPage(20, iamPage(20, {}, {0x06}));
    auto file = open(image);
    PageStore store(*file);
    IamChainResult chain = iamChainPages(store, PagePointer{1, 20});
    EXPECT_FALSE(chain.broken);
    const std::vector<PagePointer> pages = pointersOf(chain.pages);
    ASSERT_EQ(pages.size(), 16u);
    EXPECT_EQ(pages.front(), (PagePointer{1, 8}));
    EXPECT_EQ(pages.back(), (PagePointer{1, 23}));
}

// Pages of a file the database lists but that is not there are listed as
// the IAM page gives them, so that reading them counts them missing.
TEST_F(IamChainFile, PagesOfAnotherFileAreListedEvenWhenItIsMissing) {
    fixtures::DatabaseImage image(48);
    image.setPage(20, iamPage(20, {{3, 40}}, {0x02}, {0, 0}, {3, 0}));
    auto file = open(image);
    PageStore store(*file);
    IamChainResult chain = iamChainPages(store, PagePointer{1, 20});
    EXPECT_FALSE(chain.broken);
    const std::vector<PagePointer> pages = pointersOf(chain.pages);
    ASSERT_EQ(pages.size(), 9u);
    EXPECT_EQ(pages[0], (PagePointer{3, 40}));
    EXPECT_EQ(pages[1], (PagePointer{3, 8}));
    EXPECT_EQ(pages[8], (PagePointer{3, 15}));
}

TEST_F(IamChainFile, AChainThatLeavesItsUnitIsBroken) {
    fixtures::DatabaseImage image(48);
    image.setPage(20, iamPage(20, {{1, 30}}, {}, {1, 21}));
    image.setPage(21, iamPage(21, {{1, 34}}, {}));
    auto file = open(image);
    PageStore store(*file);
    // Page 20 names allocation unit (800, 0); expecting another unit stops at once.
    IamChainResult foreign = iamChainPages(store, PagePointer{1, 20}, allocationUnitIdOf(801, 0));
    EXPECT_TRUE(foreign.broken);
    EXPECT_TRUE(foreign.pages.empty());
    IamChainResult own = iamChainPages(store, PagePointer{1, 20}, allocationUnitIdOf(800, 0));
    EXPECT_FALSE(own.broken);
    EXPECT_EQ(pointersOf(own.pages), (std::vector<PagePointer>{{1, 30}, {1, 34}}));
}

TEST(StorageAllocation, LargeValuePageSlotsPastThePageAreRejected) {
    PageBuilder builder(50, 900, 3);
    std::vector<uint8_t> record = {0x08, 0x00};
    fixtures::appendU16(record, 4 + 30);
    record.resize(4 + 30, 0x41);
    builder.addRecord(record);
    builder.addSlot(8193);
    builder.addSlot(8192);
    const PageBytes bytes = builder.build();
    SlottedPage page = SlottedPage::parse(Bytes(bytes.data(), bytes.size()));
    ASSERT_EQ(page.slotCount(), 3u);
    EXPECT_EQ(page.slotStatus(0), SlotStatus::Record);
    EXPECT_EQ(page.recordBytes(0).size(), record.size());
    EXPECT_EQ(page.slotStatus(1), SlotStatus::Rejected);
    EXPECT_EQ(page.slotStatus(2), SlotStatus::Rejected);
    EXPECT_TRUE(page.recordBytes(2).empty());
}

}  // namespace
}  // namespace pw
