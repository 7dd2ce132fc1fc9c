#pragma once
// The page map: every page of a database file, with its type and the
// object that owns it, as the page's own header says, for a view that
// draws the file as cells coloured by page type and owner. Built from one
// sequential pass over the file's pages (PageSource::scanPages), bounded by
// kMaximumMappedPages; a page that cannot be read is marked so.
//
// Owners: in 2005-and-later files a page header names an allocation unit,
// whose rowset names the object; in SQL Server 2000 files the header names
// the object itself. Pages of units the catalog does not know keep owner 0.

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "storage/PagePointer.h"

namespace pw {

class OpenedDatabase;

constexpr uint64_t kMaximumMappedPages = uint64_t(1) << 22;  // 32 GiB of pages

enum class PageClass : uint8_t {
    Unread,      // past the bound, or not read
    Unreadable,  // the source could not deliver it
    Blank,       // all header fields zero: never used
    Data,
    Index,
    LargeValue,  // text/image and row-overflow pages
    Iam,
    Allocation,  // GAM, SGAM, PFS, differential and bulk-change maps
    FileHeader,  // the file header and boot pages
    Other,
};
constexpr size_t kPageClassCount = size_t(PageClass::Other) + 1;

struct MappedPage {
    uint8_t pageType = 0;
    PageClass pageClass = PageClass::Unread;
    int32_t owner = 0;  // object id; 0 when unknown
};

struct FilePageMap {
    int16_t fileId = 1;
    uint64_t pageCount = 0;  // pages of the file (may exceed pages.size())
    std::vector<MappedPage> pages;
    std::map<int32_t, std::string> ownerNames;  // "dbo.Orders"
    bool complete = false;                      // every page up to the bound was looked at
};

PageClass pageClassOf(int32_t pageType, bool blank);
// "data", "index", "text/image", "IAM", "GAM" …; "type N" for others.
std::string pageTypeName(int32_t pageType);
// "data pages", "allocation pages" …
const char* pageClassName(PageClass pageClass);

// Reads the header of every page of file `fileId`; `cancel` (may be null)
// ends the pass early (complete stays false).
FilePageMap readFilePageMap(const OpenedDatabase& database, int16_t fileId, const std::atomic<bool>* cancel = nullptr);

}  // namespace pw
