#include "storage/backup/ExtentPlacement.h"

#include "storage/ByteReader.h"
#include "storage/PageHeader.h"

namespace pw {

ExtentPlacement placeExtent(std::span<const uint8_t> bytes, const std::array<bool, extent::kPages>& readable) {
    struct Vote {
        int16_t fileId = 0;
        uint32_t firstPage = 0;
        int count = 0;
    };
    std::array<Vote, extent::kPages> votes{};
    size_t distinct = 0;
    bool allFiller = true;
    bool anyReadable = false;
    for (size_t slot = 0; slot < extent::kPages; ++slot) {
        if (!readable[slot] || bytes.size() / kPageSize <= slot) continue;
        anyReadable = true;
        Bytes page = Bytes(bytes).subspan(slot * kPageSize, kPageSize);
        const uint8_t version = readU8(page, header::kVersion);
        const uint8_t type = readU8(page, header::kPageType);
        const uint32_t pageId = readU32(page, header::kThisPage);
        const int16_t fileId = readI16(page, header::kThisFile);
        if (!(version == extent::kHeaderVersion && type == extent::kFillerPageType && pageId == 0 && fileId == 0))
            allFiller = false;
        if (version != extent::kHeaderVersion || fileId <= 0 || pageId < slot) continue;
        const uint32_t first = pageId - uint32_t(slot);
        if (first % extent::kPages != 0 || first > uint32_t(INT32_MAX) - extent::kPages) continue;
        size_t i = 0;
        while (i < distinct && !(votes[i].fileId == fileId && votes[i].firstPage == first)) ++i;
        if (i == distinct) votes[distinct++] = {fileId, first, 0};
        ++votes[i].count;
    }
    ExtentPlacement placement;
    if (distinct == 0) {
        placement.filler = anyReadable && allFiller;
        return placement;
    }
    size_t best = 0;
    for (size_t i = 1; i < distinct; ++i)
        if (votes[i].count > votes[best].count) best = i;
    placement.placed = true;
    placement.fileId = votes[best].fileId;
    placement.firstPage = votes[best].firstPage;
    return placement;
}

}  // namespace pw
