#pragma once
// Where the pages of a database come from: its data files on disk, or the
// data streams of a backup. Everything above this interface (allocation
// structures, the catalog, rows, large values) reads pages only through it,
// so a backup opens exactly as a data file does.
//
// Page p of file f is addressed as PagePointer{f, p}; file ids are those the
// pages carry in their own headers (1 = the primary file). Implementations
// are read-only, and readPage may be called from several threads at once.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "storage/PageGeometry.h"
#include "storage/PagePointer.h"

namespace pw {

enum class PageReadStatus {
    Ok,          // `out` holds the page's bytes as stored (no repair applied)
    Absent,      // the source does not hold this page: past the end of its file,
                 // an unknown file id, or an extent a backup (stripe) lacks
    Unreadable,  // the source should hold it but could not deliver it: an I/O
                 // error, a short read, a corrupt compressed chunk
};

// One file of the database as the source knows it.
struct SourceFile {
    int16_t fileId = 1;
    uint64_t pageCount = 0;  // pages addressable, 0 .. pageCount - 1
    std::string path;        // the file the pages are read from, for messages
};

class PageSource {
public:
    virtual ~PageSource() = default;

    // Copies the page's kPageSize bytes into `out`. On anything but Ok the
    // contents of `out` are unspecified.
    virtual PageReadStatus readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const = 0;

    // The files the source holds pages of, ascending by file id.
    virtual std::vector<SourceFile> files() const = 0;

    // The page count of file `fileId`; 0 for a file the source does not
    // hold. The default looks through files().
    virtual uint64_t filePageCount(int16_t fileId) const;

    // The page count the file says it has (its file header's size), which
    // exceeds filePageCount when the file was cut short; the default is
    // filePageCount. Allocation maps are read up to this count, so pages
    // lost to a truncation are counted as missing.
    virtual uint64_t declaredPageCount(int16_t fileId) const { return filePageCount(fileId); }

    // Visits pages [first, first + count) of file `fileId` in ascending order,
    // as fast as the medium allows (large sequential reads). `visit` gets the
    // page number, the read status and, for Ok, the bytes (valid only during
    // the call); it returns false to end the walk. The default reads page by
    // page through readPage.
    using PageVisitor = std::function<bool(uint32_t pageNumber, PageReadStatus status, std::span<const uint8_t> bytes)>;
    virtual void scanPages(int16_t fileId, uint64_t first, uint64_t count, const PageVisitor& visit) const;
};

}  // namespace pw
