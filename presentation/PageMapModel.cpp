#include "presentation/PageMapModel.h"

#include <unordered_map>

#include "rows/OpenedDatabase.h"
#include "storage/PageHeader.h"

namespace pw {

PageClass pageClassOf(int32_t pageType, bool blank) {
    if (blank) return PageClass::Blank;
    switch (pageType) {
        case kDataPage: return PageClass::Data;
        case kIndexPage: return PageClass::Index;
        case kTextMixPage:
        case kTextTreePage: return PageClass::LargeValue;
        case kIamPage: return PageClass::Iam;
        case kGamPage:
        case kSgamPage:
        case kPfsPage:
        case kDiffMapPage:
        case kMlMapPage: return PageClass::Allocation;
        case kBootPage:
        case kFileHeaderPage: return PageClass::FileHeader;
        default: return PageClass::Other;
    }
}

std::string pageTypeName(int32_t pageType) {
    switch (pageType) {
        case kDataPage: return "data";
        case kIndexPage: return "index";
        case kTextMixPage: return "text mix";
        case kTextTreePage: return "text tree";
        case kSortPage: return "sort";
        case kGamPage: return "GAM";
        case kSgamPage: return "SGAM";
        case kIamPage: return "IAM";
        case kPfsPage: return "PFS";
        case kBootPage: return "boot";
        case kFileHeaderPage: return "file header";
        case kDiffMapPage: return "differential map";
        case kMlMapPage: return "bulk-change map";
        default: return "type " + std::to_string(pageType);
    }
}

const char* pageClassName(PageClass pageClass) {
    switch (pageClass) {
        case PageClass::Unread: return "pages not read";
        case PageClass::Unreadable: return "unreadable pages";
        case PageClass::Blank: return "blank pages";
        case PageClass::Data: return "data pages";
        case PageClass::Index: return "index pages";
        case PageClass::LargeValue: return "text/image pages";
        case PageClass::Iam: return "IAM pages";
        case PageClass::Allocation: return "allocation pages";
        case PageClass::FileHeader: return "file header and boot pages";
        case PageClass::Other: return "other pages";
    }
    return "pages";
}

FilePageMap readFilePageMap(const OpenedDatabase& database, int16_t fileId, const std::atomic<bool>* cancel) {
    FilePageMap map;
    map.fileId = fileId;
    const PageSource& source = database.file();
    map.pageCount = source.filePageCount(fileId);
    const uint64_t count = std::min(map.pageCount, kMaximumMappedPages);
    map.pages.assign(size_t(count), MappedPage{});

    // Allocation unit -> owning object, through the unit's rowset.
    const Database& catalog = database.catalog();
    const bool legacy = catalog.legacyCatalog();
    std::unordered_map<uint64_t, int32_t> rowsetOwner;
    for (const RowsetRow& rowset : catalog.contents().rowsets) rowsetOwner[rowset.rowsetId] = rowset.ownerObjectId;
    std::unordered_map<uint64_t, int32_t> unitOwner;
    for (const AllocationUnitRow& unit : catalog.contents().allocationUnits) {
        auto owner = rowsetOwner.find(unit.ownerId);
        if (owner != rowsetOwner.end()) unitOwner[unit.allocationUnitId] = owner->second;
    }

    bool ended = false;
    source.scanPages(fileId, 0, count, [&](uint32_t pageNumber, PageReadStatus status, std::span<const uint8_t> bytes) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return !(ended = true);
        if (pageNumber >= map.pages.size()) return true;
        MappedPage& page = map.pages[pageNumber];
        if (status != PageReadStatus::Ok || bytes.size() < kPageHeaderSize) {
            page.pageClass = status == PageReadStatus::Absent ? PageClass::Unread : PageClass::Unreadable;
            return true;
        }
        const PageHeader header = PageHeader::parse(Bytes(bytes.data(), bytes.size()));
        const bool blank = header.pageType == 0 && header.objectId == 0 && header.thisPage.pageNumber == 0;
        page.pageType = uint8_t(header.pageType);
        page.pageClass = pageClassOf(header.pageType, blank);
        if (blank) return true;
        if (legacy) {
            page.owner = header.objectId;
        } else {
            auto owner = unitOwner.find(header.allocationUnitId());
            // Data pages of a clustered index written by SQL Server 2000 say
            // index 0 where their unit says 1.
            if (owner == unitOwner.end() && header.indexId == 0)
                owner = unitOwner.find(allocationUnitIdOf(header.objectId, 1));
            if (owner != unitOwner.end()) page.owner = owner->second;
            else if (header.objectId > 0 && header.objectId <= kHighestSystemObjectId) page.owner = header.objectId;
        }
        return true;
    });
    map.complete = !ended && count == map.pageCount;

    for (const MappedPage& page : map.pages) {
        if (page.owner == 0 || map.ownerNames.count(page.owner)) continue;
        const CatalogObject* object = catalog.objectById(page.owner);
        map.ownerNames[page.owner] = object ? catalog.qualifiedNameOf(*object) : "object " + std::to_string(page.owner);
    }
    return map;
}

}  // namespace pw
