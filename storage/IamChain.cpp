#include "storage/IamChain.h"

#include <algorithm>
#include <set>

#include "storage/IamPage.h"

namespace pw {
namespace {

constexpr size_t kMaximumIamPages = 1u << 20;  // far beyond any real chain

// Appends the pages of one IAM page.
void appendIamPage(const PageStore& store, const IamPage& iam, PageList& pages, StopSignal stop) {
    for (const PagePointer& slot : iam.singlePageSlots) {
        if (slot.fileNumber <= 0 || slot.pageNumber <= 0) continue;
        const uint64_t declared = store.source().declaredPageCount(slot.fileNumber);
        if (declared == 0 || uint64_t(slot.pageNumber) < declared)
            pages.push_back(PageEntry{slot.fileNumber, slot.pageNumber, 0, 0});
    }
    // Extents are bounded by the extent count the file the IAM page maps says
    // it has; pages past the end of a cut file are listed, and reported
    // missing when read. A file the source does not hold (a data file that
    // is missing) has its extents listed as the bitmap gives them, so that
    // reads count its pages missing.
    const int16_t fileNumber = intervalStart(iam).fileNumber;
    const uint64_t declared = store.source().declaredPageCount(fileNumber);
    const uint64_t extentCount = declared ? (declared + 7) / 8 : UINT64_MAX;
    forEachAllocatedExtent(iam, extentCount, [&](int64_t firstPage) {
        if (stop.requested()) return;
        // Page 0 (the file header) is never a unit's page.
        const int64_t first = std::max<int64_t>(firstPage, 1);
        const int64_t end = std::min<int64_t>(firstPage + 8, int64_t(INT32_MAX) + 1);
        if (end > first) pages.appendRun(PageList::Run{int32_t(first), uint32_t(end - first), fileNumber, 0, 0});
    });
}

}  // namespace

IamChainResult iamChainPages(const PageStore& store, PagePointer current, uint64_t expectedUnit, StopSignal stop) {
    IamChainResult result;
    std::set<PagePointer> visited;
    PageBuffer buffer;
    while (current.pageNumber != 0 && !stop.requested() && visited.size() < kMaximumIamPages) {
        if (!visited.insert(current).second) {
            result.broken = true;  // a loop
            break;
        }
        if (!store.read(current, buffer).ok()) {
            result.broken = true;
            break;
        }
        IamPage iam = parseIamPage(buffer.view());
        if (iam.header.pageType != kIamPage || (expectedUnit != 0 && iam.header.allocationUnitId() != expectedUnit)) {
            result.broken = true;
            break;
        }
        ++result.iamPagesRead;
        appendIamPage(store, iam, result.pages, stop);
        current = iam.header.nextPage;
    }
    return result;
}

IamChainResult iamChainPages(const PageStore& store, const std::vector<PageEntry>& iamPages, StopSignal stop) {
    IamChainResult result;
    PageBuffer buffer;
    for (const PageEntry& entry : iamPages) {
        if (stop.requested() || entry.pageNumber == 0) break;
        if (!store.read(PagePointer{entry.fileNumber, entry.pageNumber}, buffer).ok()) {
            result.broken = true;
            break;
        }
        IamPage iam = parseIamPage(buffer.view());
        ++result.iamPagesRead;
        appendIamPage(store, iam, result.pages, stop);
    }
    return result;
}

}  // namespace pw
