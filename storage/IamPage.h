#pragma once
// Index Allocation Map pages, read in place. An IAM page has two records:
// record 0 is the IAM header (fixed part: start page at 36, eight
// single-page slots at 42 + 6k), record 1 the extent bitmap, one bit per
// extent of the 4 GB interval of one file that starts at the start page
// (63904 extents, 511232 pages). The bitmap of a 2005-and-later IAM page
// begins at page byte 194; the record structure gives it either way.

#include <array>
#include <cstdint>
#include <functional>

#include "storage/ByteReader.h"
#include "storage/PageHeader.h"

namespace pw {

constexpr size_t kExtentsPerIam = 63904;
constexpr int64_t kPagesPerIam = 511232;

struct IamPage {
    PageHeader header;
    PagePointer startPage{0, 0};
    std::array<PagePointer, 8> singlePageSlots{};
    Bytes bitmap;        // the extent bitmap (a view into the page)
    bool valid = false;  // both records were found
};

// Parses the IAM page `page` (its whole, repaired bytes).
IamPage parseIamPage(Bytes page);

// The first page of the interval the bitmap maps: the start page, which
// may lie in another file or another interval than the IAM page itself
// (a database of several files, a file over 4 GB). Real IAM pages also
// leave it empty (0:0); those, and a start page that is no interval's
// start, map the interval that holds the IAM page.
PagePointer intervalStart(const IamPage& iam);

// The first page number of every extent whose bit is set, in ascending
// order, in the file of intervalStart(iam). `extentLimit` is the extent
// count of that file: bits for extents past its end are ignored.
void forEachAllocatedExtent(const IamPage& iam, uint64_t extentLimit,
                            const std::function<void(int64_t firstPage)>& visit);

}  // namespace pw
