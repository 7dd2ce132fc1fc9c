#include "storage/IamPage.h"

#include <algorithm>
#include <vector>

#include "storage/RecordView.h"
#include "storage/SlottedPage.h"

namespace pw {
namespace {

constexpr size_t kStartPage = 36;
constexpr size_t kFirstSinglePageSlot = 42;
constexpr size_t kSinglePageSlotSize = 6;

}  // namespace

IamPage parseIamPage(Bytes page) {
    IamPage iam;
    SlottedPage slotted = SlottedPage::parse(page);
    iam.header = slotted.header();
    for (PagePointer& slot : iam.singlePageSlots) slot = PagePointer{1, 0};
    if (slotted.slotCount() < 2) return iam;
    RecordView headerRecord = RecordView::parse(slotted.recordBytes(0));
    RecordView bitmapRecord = RecordView::parse(slotted.recordBytes(1));
    Bytes fixed = headerRecord.fixedData();
    if (fixed.empty()) return iam;
    iam.startPage = PagePointer::parse(fixed, kStartPage);
    for (size_t k = 0; k < iam.singlePageSlots.size(); ++k)
        iam.singlePageSlots[k] = PagePointer::parse(fixed, kFirstSinglePageSlot + kSinglePageSlotSize * k);
    iam.bitmap = bitmapRecord.fixedData();
    iam.valid = !iam.bitmap.empty();
    return iam;
}

PagePointer intervalStart(const IamPage& iam) {
    const PagePointer start = iam.startPage;
    if (start.fileNumber > 0 && start.pageNumber >= 0 && start.pageNumber % kPagesPerIam == 0) return start;
    const PagePointer own = iam.header.thisPage;
    return PagePointer{own.fileNumber, int32_t((int64_t(std::max(own.pageNumber, 0)) / kPagesPerIam) * kPagesPerIam)};
}

void forEachAllocatedExtent(const IamPage& iam, uint64_t extentLimit, const std::function<void(int64_t)>& visit) {
    const int64_t base = intervalStart(iam).pageNumber;
    const size_t extents = std::min<size_t>(iam.bitmap.size() * 8, kExtentsPerIam);
    const uint64_t firstExtent = uint64_t(base) / 8;
    for (size_t i = 0; i < extents && firstExtent + i < extentLimit; ++i) {
        if ((iam.bitmap[i / 8] >> (i % 8)) & 1) visit(base + 8 * int64_t(i));
    }
}

}  // namespace pw
