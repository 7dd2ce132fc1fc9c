#include "storage/backup/AllocationCoverage.h"

#include <algorithm>
#include <array>

#include "storage/ByteReader.h"
#include "storage/PageHeader.h"

namespace pw {

namespace {

void addRange(std::vector<PageRange>& ranges, int16_t fileId, uint32_t page, uint32_t count) {
    if (count == 0) return;
    if (!ranges.empty() && ranges.back().fileId == fileId &&
        uint64_t(ranges.back().firstPage) + ranges.back().count == page) {
        ranges.back().count += count;
        return;
    }
    ranges.push_back({fileId, page, count});
}

// Reads an allocation page and checks that its header says what it is.
bool readMapPage(const PageSource& source, int16_t fileId, uint32_t page, uint8_t type,
                 std::array<uint8_t, kPageSize>& bytes) {
    if (source.readPage(PagePointer{fileId, int32_t(page)}, std::span<uint8_t, kPageSize>(bytes)) != PageReadStatus::Ok)
        return false;
    Bytes view(bytes);
    return readU8(view, header::kPageType) == type && readU32(view, header::kThisPage) == page;
}

}  // namespace

AllocationCoverage checkAllocationCoverage(const PageSource& source, int16_t fileId, uint64_t filePages,
                                           const std::function<bool(uint32_t page)>& present) {
    using namespace allocation;
    AllocationCoverage coverage;
    const uint64_t end = std::min<uint64_t>(filePages, uint64_t(INT32_MAX) + 1);
    std::array<uint8_t, kPageSize> pfs{};
    std::array<uint8_t, kPageSize> gam{};
    int64_t gamLoaded = -1;
    bool gamPresent = false;
    for (uint64_t start = 0; start < end; start += kPfsInterval) {
        const uint32_t pfsPage = start == 0 ? 1 : uint32_t(start);
        const uint64_t stop = std::min<uint64_t>(start + kPfsInterval, end);
        if (readMapPage(source, fileId, pfsPage, kPfsPageType, pfs)) {
            for (uint64_t page = start; page < stop; ++page) {
                if ((pfs[kPfsBytes + (page - start)] & kPfsAllocated) == 0) continue;
                ++coverage.allocatedPages;
                if (!present(uint32_t(page))) {
                    ++coverage.missingPages;
                    addRange(coverage.missing, fileId, uint32_t(page), 1);
                }
            }
            continue;
        }
        // No PFS page: the GAM decides per extent; where it is absent too the
        // stretch is unknown, counted in one step whatever the claimed size.
        // A PFS interval may reach into the next GAM interval.
        for (uint64_t segment = start; segment < stop;) {
            const uint64_t interval = segment / kGamInterval;
            const uint64_t segmentStop = std::min<uint64_t>(stop, (interval + 1) * kGamInterval);
            if (int64_t(interval) != gamLoaded) {
                const uint32_t gamPage = interval == 0 ? 2 : uint32_t(interval * kGamInterval);
                gamPresent = readMapPage(source, fileId, gamPage, kGamPageType, gam);
                gamLoaded = int64_t(interval);
            }
            if (!gamPresent) {
                coverage.unknownPages += segmentStop - segment;
                addRange(coverage.unknown, fileId, uint32_t(segment), uint32_t(segmentStop - segment));
                segment = segmentStop;
                continue;
            }
            for (uint64_t page = segment; page < segmentStop; ++page) {
                const uint64_t extentIndex = (page - interval * kGamInterval) / 8;
                const size_t byte = kGamBitmap + size_t(extentIndex / 8);
                const bool allocated = byte < kPageSize && (gam[byte] & (1u << (extentIndex % 8))) == 0;
                if (!allocated) continue;
                ++coverage.allocatedPages;
                if (!present(uint32_t(page))) {
                    ++coverage.missingPages;
                    addRange(coverage.missing, fileId, uint32_t(page), 1);
                }
            }
            segment = segmentStop;
        }
    }
    return coverage;
}

}  // namespace pw
