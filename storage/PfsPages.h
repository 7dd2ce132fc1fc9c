#pragma once
// Page Free Space pages: one byte per page of the 8088 pages from the PFS
// page on (the first PFS page is page 1 and covers pages 0 … 8087). The
// bytes are the fixed data of the page's one record, from page byte 100:
//   0x40 allocated · 0x20 in a mixed extent · 0x10 an IAM page ·
//   0x08 holds ghost records · 0x07 how full the page is.
// A page the PFS calls allocated belongs to some allocation unit; one it
// calls free may still hold the bytes of an earlier owner.

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "storage/PageStore.h"

namespace pw {

constexpr uint32_t kPagesPerPfsPage = 8088;

// The PFS page that describes `page`.
PagePointer pfsPageOf(PagePointer page);

// Answers "is this page allocated?" from the PFS pages, reading each PFS
// page once. Not shared between threads.
class PageAllocationStates {
public:
    explicit PageAllocationStates(const PageStore& store) : store_(store) {}

    // Nothing when the PFS page cannot be read, is no PFS page (or one
    // without its record), or failed its torn-page or checksum check.
    std::optional<bool> isAllocated(PagePointer page);

private:
    const PageStore& store_;
    // PFS page key -> its 8088 bytes (empty: unreadable).
    std::unordered_map<uint64_t, std::vector<uint8_t>> pages_;
};

}  // namespace pw
