#include "storage/backup/ExtentFinder.h"

#include <algorithm>
#include <array>

#include "storage/PageHeader.h"
#include "storage/backup/ExtentPlacement.h"

namespace pw {

namespace {

uint64_t keyOf(int16_t fileId, uint32_t firstPage) { return (uint64_t(uint16_t(fileId)) << 32) | firstPage; }

// Unplaced extents skipped, at most, to find a placed one to compare with.
constexpr uint64_t kSkipLimit = 16;
// Headers kept per stream before the memory is given back.
constexpr size_t kKeptKeys = 1 << 20;

}  // namespace

ExtentFinder::ExtentFinder(std::vector<Stream> streams)
    : streams_(std::move(streams)), keys_(streams_.size()), lastFound_(streams_.size(), UINT64_MAX) {}

uint64_t ExtentFinder::probes() const {
    std::lock_guard lock(mutex_);
    return probes_;
}

uint64_t ExtentFinder::readKey(const Stream& stream, uint64_t extent) const {
    ++probes_;
    const uint64_t offset = stream.first + extent * extent::kBytes;
    const uint64_t pages = std::min<uint64_t>(extent::kPages, stream.pages - extent * extent::kPages);
    // The first page usually names its extent on its own.
    std::array<uint8_t, header::kThisFile + 2> head{};
    if (stream.source->readExact(offset, head)) {
        const uint32_t pageId = readU32(Bytes(head), header::kThisPage);
        const int16_t fileId = int16_t(readU16(Bytes(head), header::kThisFile));
        if (head[0] == extent::kHeaderVersion && fileId > 0 && pageId % extent::kPages == 0)
            return keyOf(fileId, pageId);
    }
    std::vector<uint8_t> bytes(size_t(pages) * kPageSize);
    const size_t got = stream.source->readAt(offset, bytes);
    std::array<bool, extent::kPages> readable{};
    for (size_t slot = 0; slot < pages; ++slot) readable[slot] = got >= (slot + 1) * kPageSize;
    const ExtentPlacement placement = placeExtent(bytes, readable);
    return placement.placed ? keyOf(placement.fileId, placement.firstPage) : kUnplaced;
}

uint64_t ExtentFinder::keyAt(size_t stream, uint64_t extent) const {
    auto& kept = keys_[stream];
    if (auto it = kept.find(extent); it != kept.end()) return it->second;
    if (kept.size() >= kKeptKeys) kept.clear();
    const uint64_t key = readKey(streams_[stream], extent);
    kept.emplace(extent, key);
    return key;
}

std::optional<uint64_t> ExtentFinder::search(size_t stream, uint64_t key) const {
    const uint64_t extents = (streams_[stream].pages + extent::kPages - 1) / extent::kPages;
    // Pages are mostly asked for in order: try where the last one was.
    const uint64_t last = lastFound_[stream];
    if (last != UINT64_MAX)
        for (uint64_t k = last; k < extents && k <= last + 1; ++k)
            if (keyAt(stream, k) == key) return k;
    uint64_t low = 0;
    uint64_t high = extents;
    while (low < high) {
        const uint64_t middle = low + (high - low) / 2;
        uint64_t at = middle;
        while (at < high && at - middle < kSkipLimit && keyAt(stream, at) == kUnplaced) ++at;
        if (at >= high || keyAt(stream, at) == kUnplaced) {
            high = middle;
            continue;
        }
        const uint64_t found = keyAt(stream, at);
        if (found == key) return at;
        if (found < key) low = at + 1;
        else high = middle;
    }
    return std::nullopt;
}

std::optional<ExtentFinder::Found> ExtentFinder::find(PagePointer page) const {
    if (page.pageNumber < 0 || page.fileNumber <= 0) return std::nullopt;
    const uint32_t number = uint32_t(page.pageNumber);
    const uint32_t slot = number % extent::kPages;
    const uint64_t key = keyOf(page.fileNumber, number - slot);
    std::lock_guard lock(mutex_);
    for (size_t s = streams_.size(); s-- > 0;) {
        const std::optional<uint64_t> extent = search(s, key);
        if (!extent) continue;
        const uint64_t index = *extent * extent::kPages + slot;
        if (index >= streams_[s].pages) continue;  // the stream ends inside this extent
        lastFound_[s] = *extent;
        return Found{streams_[s].member, streams_[s].first + index * kPageSize};
    }
    return std::nullopt;
}

}  // namespace pw
