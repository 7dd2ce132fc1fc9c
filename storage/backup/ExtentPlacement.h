#pragma once
// Where an extent of a backup's data stream belongs. A data stream holds
// whole extents (8 pages) in ascending order; nothing outside the pages says
// which extent is which, so each extent is placed by the page ids in its
// pages' own headers: a page whose header version is 1, whose file id is
// positive and whose page id minus its slot in the extent is a multiple of 8
// votes for that extent; the most votes win (the first page's vote breaks a
// tie). Pages without a header (zero pages, leftover bytes in unallocated
// pages) take their slot in the extent so placed.
//
// Extents no page votes for are not placed. Those whose pages all carry an
// empty header of type 101 (file id and page id 0) are filler that pads the
// data streams of newer backups; they belong to no page.

#include <array>
#include <cstdint>
#include <span>

#include "storage/PageGeometry.h"

namespace pw {

namespace extent {
constexpr uint8_t kHeaderVersion = 1;
constexpr uint8_t kFillerPageType = 101;
constexpr size_t kPages = kPagesPerExtent;
constexpr size_t kBytes = kPagesPerExtent * kPageSize;
}  // namespace extent

struct ExtentPlacement {
    bool placed = false;
    bool filler = false;
    int16_t fileId = 0;
    uint32_t firstPage = 0;  // a multiple of 8
};

// `bytes` holds the extent's pages in slot order (kPageSize each);
// `readable` says which of them could be read (unreadable ones do not vote).
ExtentPlacement placeExtent(std::span<const uint8_t> bytes, const std::array<bool, extent::kPages>& readable);

}  // namespace pw
