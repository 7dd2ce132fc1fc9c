#pragma once
// Page id -> position in a backup's (decoded) stream, built from the data
// streams of the sets being read, without copying any page. The index holds
// one 16-byte entry per extent (2 bytes per page), sorted by file id and
// page number. Streams added later win over earlier ones, extent by extent:
// a second data stream that repeats the first extents, and differential sets
// applied over a full set, replace what came before.
//
// An extent with unreadable pages (a corrupt compressed chunk) is placed by
// its readable pages; one with no readable page is placed when the extents
// around it in the stream leave exactly its room, else reported.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/PagePointer.h"
#include "storage/backup/BackupProblem.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/MtfStream.h"

namespace pw {

struct ExtentLocation {
    uint64_t offset = 0;     // stream offset of the extent's first page
    uint32_t firstPage = 0;  // page number of slot 0 (a multiple of 8)
    int16_t fileId = 0;
    uint8_t member = 0;       // which medium (stripe member) holds it
    uint8_t presentMask = 0;  // bit s: the stream holds slot s
};
static_assert(sizeof(ExtentLocation) == 16);

struct BackupIndexStats {
    uint64_t extentsPlaced = 0;    // extents in the index
    uint64_t pagesPlaced = 0;      // pages in the index
    uint64_t fillerExtents = 0;    // padding extents of type-101 pages, not placed
    uint64_t unplacedExtents = 0;  // extents no page header places (reported)
    uint64_t inferredExtents = 0;  // unreadable extents placed by their neighbours
    uint64_t pagesReplaced = 0;    // pages replaced by a later copy
};

class BackupPageIndex {
public:
    // Adds the pages of one data stream (MQDA: a 2-byte prefix, then pages)
    // read from `source` (the stream of medium `member`).
    void addDataStream(const ByteSource& source, uint8_t member, const MtfStreamRef& stream, const std::string& path,
                       bool decoded, std::vector<BackupProblem>& problems);
    // Sorts the index; call once after the last addDataStream.
    void finish();

    // The extent holding `page`, when the index holds that page.
    const ExtentLocation* find(PagePointer page) const;
    bool contains(PagePointer page) const { return find(page) != nullptr; }

    const std::vector<ExtentLocation>& extents() const { return extents_; }
    const BackupIndexStats& stats() const { return stats_; }

private:
    void place(const ExtentLocation& location);

    std::vector<ExtentLocation> extents_;
    std::unordered_map<uint64_t, size_t> slotOf_;  // while building: (file, first page) -> entry
    BackupIndexStats stats_;
};

}  // namespace pw
