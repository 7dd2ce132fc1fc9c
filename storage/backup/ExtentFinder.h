#pragma once
// Finds a page in a backup's data streams without indexing them first. The
// extents of a data stream follow each other in ascending page order, file
// by file, so the extent holding a page is found by bisection over the
// stream's extents, reading one page header per step (the whole extent
// only when its first page does not name it). Headers read are kept, so
// the pages of one table cost a few lookups each.
//
// An answer is always an extent whose own pages name the page asked for;
// "not found" can also mean that a stream is not in order or that damaged
// extents hide the page, so the caller then falls back to indexing every
// extent (BackupPageIndex).

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

#include "storage/PagePointer.h"
#include "storage/backup/ByteSource.h"

namespace pw {

class ExtentFinder {
public:
    struct Stream {
        const ByteSource* source = nullptr;
        uint8_t member = 0;  // which medium holds it
        uint64_t first = 0;  // offset of the first page
        uint64_t pages = 0;  // whole pages in the stream
    };
    struct Found {
        uint8_t member = 0;
        uint64_t offset = 0;  // of the page itself
    };

    // `streams` in the order they are applied: later ones win.
    explicit ExtentFinder(std::vector<Stream> streams);

    std::optional<Found> find(PagePointer page) const;

    // Extent headers read so far (for tests and figures).
    uint64_t probes() const;

private:
    static constexpr uint64_t kUnplaced = UINT64_MAX;
    // The (file, first page) key of extent `extent` of stream `stream`.
    uint64_t keyAt(size_t stream, uint64_t extent) const;
    uint64_t readKey(const Stream& stream, uint64_t extent) const;
    std::optional<uint64_t> search(size_t stream, uint64_t key) const;

    std::vector<Stream> streams_;
    mutable std::mutex mutex_;
    mutable std::vector<std::unordered_map<uint64_t, uint64_t>> keys_;
    mutable std::vector<uint64_t> lastFound_;
    mutable uint64_t probes_ = 0;
};

}  // namespace pw
