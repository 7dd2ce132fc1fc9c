#include "storage/backup/BackupPageIndex.h"

#include <algorithm>
#include <array>
#include <bit>

#include "storage/backup/BackupSet.h"
#include "storage/backup/ExtentPlacement.h"

namespace pw {

namespace {

uint64_t keyOf(int16_t fileId, uint32_t firstPage) { return (uint64_t(uint16_t(fileId)) << 32) | firstPage; }

}  // namespace

void BackupPageIndex::place(const ExtentLocation& location) {
    const uint64_t key = keyOf(location.fileId, location.firstPage);
    auto [it, inserted] = slotOf_.try_emplace(key, extents_.size());
    if (inserted) {
        extents_.push_back(location);
        return;
    }
    stats_.pagesReplaced += std::popcount(extents_[it->second].presentMask);
    extents_[it->second] = location;
}

void BackupPageIndex::addDataStream(const ByteSource& source, uint8_t member, const MtfStreamRef& stream,
                                    const std::string& path, bool decoded, std::vector<BackupProblem>& problems) {
    auto problem = [&](BackupProblemKind kind, uint64_t at, uint64_t count, std::string message) {
        BackupProblem p;
        p.kind = kind;
        p.path = path;
        p.offset = at;
        p.decodedOffset = decoded;
        p.count = count;
        p.message = std::move(message);
        problems.push_back(std::move(p));
    };
    if (stream.length < backupset::kStreamPrefix) return;
    const uint64_t first = stream.dataOffset + backupset::kStreamPrefix;
    const uint64_t bytes = stream.length - backupset::kStreamPrefix;
    const uint64_t pages = bytes / kPageSize;
    if (bytes % kPageSize != 0)
        problem(BackupProblemKind::BadDataStream, stream.dataOffset, bytes % kPageSize,
                "data stream does not end on a page boundary; the partial page is ignored");

    // Extents of this stream that no readable page placed, waiting for the
    // next placed extent to say whether they fit between.
    struct Pending {
        uint64_t offset;
        uint8_t mask;
    };
    std::vector<Pending> pending;
    bool havePrevious = false;
    ExtentLocation previous;
    auto reportPending = [&]() {
        for (const Pending& p : pending) {
            ++stats_.unplacedExtents;
            problem(BackupProblemKind::UnplacedExtent, p.offset, std::popcount(p.mask),
                    "extent without a readable page header; its pages are not placed");
        }
        pending.clear();
    };

    std::vector<uint8_t> buffer(extent::kBytes);
    for (uint64_t page = 0; page < pages; page += extent::kPages) {
        const uint64_t offset = first + page * kPageSize;
        const size_t count = size_t(std::min<uint64_t>(extent::kPages, pages - page));
        std::array<bool, extent::kPages> readable{};
        uint8_t mask = 0;
        const size_t got = source.readAt(offset, std::span<uint8_t>(buffer.data(), count * kPageSize));
        for (size_t slot = 0; slot < count; ++slot) {
            mask |= uint8_t(1u << slot);
            if (got >= (slot + 1) * kPageSize) {
                readable[slot] = true;
            } else {
                // Past a short read: try the page alone (a later chunk may decode).
                std::span<uint8_t> one(buffer.data() + slot * kPageSize, kPageSize);
                readable[slot] = source.readExact(offset + slot * kPageSize, one);
            }
        }
        const bool damaged =
            std::find(readable.begin(), readable.begin() + long(count), false) != readable.begin() + long(count);
        ExtentPlacement placement = placeExtent(Bytes(buffer.data(), count * kPageSize), readable);
        if (!placement.placed) {
            if (placement.filler) {
                ++stats_.fillerExtents;
            } else if (damaged) {
                pending.push_back({offset, mask});
            } else {
                ++stats_.unplacedExtents;
                problem(BackupProblemKind::UnplacedExtent, offset, count,
                        "no page of this extent names its page id; its pages are not placed");
            }
            continue;
        }
        ExtentLocation location;
        location.offset = offset;
        location.firstPage = placement.firstPage;
        location.fileId = placement.fileId;
        location.member = member;
        location.presentMask = mask;
        if (!pending.empty()) {
            // Unreadable extents fill the gap exactly: they are its extents.
            const uint64_t room =
                havePrevious && previous.fileId == location.fileId && location.firstPage > previous.firstPage
                    ? (location.firstPage - previous.firstPage) / extent::kPages - 1
                    : UINT64_MAX;
            if (room == pending.size()) {
                for (size_t i = 0; i < pending.size(); ++i) {
                    ExtentLocation inferred = location;
                    inferred.offset = pending[i].offset;
                    inferred.firstPage = previous.firstPage + uint32_t((i + 1) * extent::kPages);
                    inferred.presentMask = pending[i].mask;
                    place(inferred);
                    ++stats_.inferredExtents;
                }
                pending.clear();
            } else {
                reportPending();
            }
        }
        place(location);
        previous = location;
        havePrevious = true;
    }
    reportPending();
}

void BackupPageIndex::finish() {
    std::sort(extents_.begin(), extents_.end(), [](const ExtentLocation& a, const ExtentLocation& b) {
        return keyOf(a.fileId, a.firstPage) < keyOf(b.fileId, b.firstPage);
    });
    slotOf_ = {};
    stats_.extentsPlaced = extents_.size();
    stats_.pagesPlaced = 0;
    for (const ExtentLocation& e : extents_) stats_.pagesPlaced += std::popcount(e.presentMask);
}

const ExtentLocation* BackupPageIndex::find(PagePointer page) const {
    if (page.pageNumber < 0) return nullptr;
    const uint32_t number = uint32_t(page.pageNumber);
    const uint32_t firstPage = number - number % extent::kPages;
    const uint64_t key = keyOf(page.fileNumber, firstPage);
    auto it = std::lower_bound(extents_.begin(), extents_.end(), key,
                               [](const ExtentLocation& e, uint64_t k) { return keyOf(e.fileId, e.firstPage) < k; });
    if (it == extents_.end() || keyOf(it->fileId, it->firstPage) != key) return nullptr;
    if ((it->presentMask & (1u << (number % extent::kPages))) == 0) return nullptr;
    return &*it;
}

}  // namespace pw
