#pragma once
// Turns an IAM chain into the ordered list of pages it allocates: for each
// IAM page its single-page slots, then the eight pages of every extent whose
// bit is set. The list may hold a page twice; callers read it in order.

#include <vector>

#include "app/StopSignal.h"
#include "storage/PageEntry.h"
#include "storage/PagePointer.h"
#include "storage/PageStore.h"

namespace pw {

struct IamChainResult {
    std::vector<PagePointer> pages;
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
