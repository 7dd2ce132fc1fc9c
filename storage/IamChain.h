#pragma once
// Turns an IAM chain into the ordered list of pages it allocates: for each
// IAM page its single-page slots, then the eight pages of every extent whose
// bit is set. The list may hold a page twice; callers read it in order. It
// is held as runs (an extent's eight pages one run, neighbouring extents
// joined), so a table of any size costs memory by the runs of its extents.

#include <vector>

#include "base/StopSignal.h"
#include "storage/PageEntry.h"
#include "storage/PageList.h"
#include "storage/PagePointer.h"
#include "storage/PageStore.h"

namespace pw {

struct IamChainResult {
    PageList pages;  // page type and index id left 0
    size_t iamPagesRead = 0;
    // The chain ended in damage: an unreadable page, a page that is not an
    // IAM page, or a loop.
    bool broken = false;
};

// 2005-and-later: follows the next-page pointers from `firstIamPage`.
// An IAM page met twice ends the walk (a damaged chain cannot loop).
// `expectedUnit` (non-zero) is the allocation unit the IAM pages must name.
IamChainResult iamChainPages(const PageStore& store, PagePointer firstIamPage, uint64_t expectedUnit = 0,
                             StopSignal stop = {});
// SQL Server 2000: visits the IAM pages the mapping pass found, in file order.
IamChainResult iamChainPages(const PageStore& store, const std::vector<PageEntry>& iamPages, StopSignal stop = {});

}  // namespace pw
