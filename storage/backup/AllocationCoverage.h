#pragma once
// Which pages a backup should hold but does not: pages the allocation maps
// of its own data mark allocated that its data streams lack (a lone member of
// a striped backup, a cut-off file).
//
// PFS pages (page 1, then every 8,088 pages) give one byte per page from
// offset 100; bit 0x40 = allocated. Where a PFS page is itself absent, the
// GAM page (page 2, then every 511,232 pages) decides per extent from offset
// 194 (bit clear = allocated), counting all 8 pages. Both maps read
// "allocated" past the end of the file, so the walk stops at the file's size
// (from its file header page). Where neither map is present the range is
// reported as unknown.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/PageSource.h"
#include "storage/backup/BackupProblem.h"

namespace pw {

namespace allocation {
constexpr uint32_t kPfsInterval = 8088;
constexpr size_t kPfsBytes = 100;
constexpr uint8_t kPfsAllocated = 0x40;
constexpr uint8_t kPfsPageType = 11;
constexpr uint32_t kGamInterval = 511232;
constexpr size_t kGamBitmap = 194;
constexpr uint8_t kGamPageType = 8;
}  // namespace allocation

struct PageRange {
    int16_t fileId = 0;
    uint32_t firstPage = 0;
    uint32_t count = 0;
};

struct AllocationCoverage {
    uint64_t allocatedPages = 0;  // pages the maps mark allocated (within the file)
    uint64_t missingPages = 0;    // of them, absent from the backup
    uint64_t unknownPages = 0;    // pages whose maps are absent
    std::vector<PageRange> missing;
    std::vector<PageRange> unknown;
};

// Checks pages [0, filePages) of `fileId`: allocation maps are read through
// `source`, presence is asked of `present`.
AllocationCoverage checkAllocationCoverage(const PageSource& source, int16_t fileId, uint64_t filePages,
                                           const std::function<bool(uint32_t page)>& present);

}  // namespace pw
