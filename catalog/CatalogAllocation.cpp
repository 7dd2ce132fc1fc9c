#include "catalog/CatalogAllocation.h"

#include <algorithm>
#include <set>
#include <vector>

#include "catalog/readers/SystemTableReaders.h"
#include "storage/IamChain.h"
#include "storage/SlottedPage.h"

namespace pw {
namespace {

constexpr int32_t kAllocationUnitTable = 7;  // sysallocunits
constexpr int32_t kLegacyIndexTable = 2;     // sysindexes of SQL Server 2000
constexpr int32_t kObjectTable = 34;         // sysschobjs
constexpr int32_t kLegacyObjectTable = 1;    // sysobjects
constexpr int32_t kLastSystemObjectId = 100;

std::string pageText(PagePointer page) {
    return std::to_string(page.fileNumber) + ":" + std::to_string(page.pageNumber);
}

// The data of one system table: its heap or clustered index unit.
struct SystemUnit {
    int32_t objectId = 0;
    uint64_t unitId = 0;
    PagePointer firstPage{0, 0};
    PagePointer firstIamPage{0, 0};
};

bool isSystemObject(int32_t objectId) { return objectId > 0 && objectId <= kLastSystemObjectId; }

// The units of the system tables' data listed on one page of the unit table.
void collectUnits(const SlottedPage& page, bool legacy, std::vector<SystemUnit>& units) {
    if (!legacy) {
        std::vector<AllocationUnitRow> rows;
        catalog::readAllocationUnitRows(page, rows);
        for (const AllocationUnitRow& row : rows) {
            if (!isSystemObject(row.pageObjectId()) || row.pageIndexId() > 1 || row.type != kInRowData) continue;
            units.push_back({row.pageObjectId(), row.allocationUnitId, row.firstPage, row.firstIamPage});
        }
        return;
    }
    std::map<int32_t, LegacyIndexRow> clustered, dataRows;
    std::map<int32_t, int64_t> rowCounts;
    catalog::readLegacyIndexRows(page, clustered, rowCounts, &dataRows);
    for (const auto& [objectId, row] : dataRows) {
        if (!isSystemObject(objectId)) continue;
        units.push_back({objectId, allocationUnitIdOf(objectId, uint16_t(row.indexId)),
                         PagePointer{row.fileNumber, row.firstPage}, row.firstIamPage});
    }
}

uint64_t pagesOfAllFiles(const PageStore& store) {
    uint64_t total = 0;
    for (const SourceFile& file : store.source().files()) total += file.pageCount;
    return total;
}

}  // namespace

CatalogAllocation readCatalogAllocation(const BootPage& boot, const PageStore& store, StopSignal stop) {
    CatalogAllocation result;
    const PagePointer start = boot.firstCatalogPage();
    if (start.pageNumber <= 0 || !store.contains(start)) {
        result.problem = "the boot page names no first page of the catalog";
        return result;
    }

    // The unit table's page chain, bounded by the pages there are.
    const uint64_t limit = pagesOfAllFiles(store);
    std::set<PagePointer> visited;
    std::vector<PagePointer> tablePages;
    std::vector<SystemUnit> units;
    int32_t tableId = 0;
    PageBuffer buffer;
    for (PagePointer current = start; current.pageNumber != 0;) {
        if (stop.requested()) {
            result.problem = "stopped";
            return result;
        }
        if (!store.contains(current) || !visited.insert(current).second || visited.size() > limit) {
            result.problem = "the page chain of the allocation unit table breaks at page " + pageText(current);
            return result;
        }
        if (!store.read(current, buffer).ok()) {
            result.problem = "page " + pageText(current) + " of the allocation unit table cannot be read";
            return result;
        }
        SlottedPage page = SlottedPage::parse(buffer.view());
        const PageHeader& header = page.header();
        if (tableId == 0) tableId = header.objectId;
        if ((tableId != kAllocationUnitTable && tableId != kLegacyIndexTable) || header.pageType != kDataPage ||
            header.objectId != tableId || header.thisPage != current) {
            result.problem = "page " + pageText(current) + " is not a page of the allocation unit table";
            return result;
        }
        tablePages.push_back(current);
        collectUnits(page, tableId == kLegacyIndexTable, units);
        current = header.nextPage;
    }
    result.legacyFormat = tableId == kLegacyIndexTable;

    // Each system table's pages: what the IAM chain of its data unit gives.
    std::map<int32_t, std::vector<std::pair<PagePointer, uint16_t>>> pagesById;
    for (PagePointer page : tablePages) pagesById[tableId].push_back({page, 0});
    for (const SystemUnit& unit : units) {
        const std::string name = "system table " + std::to_string(unit.objectId);
        if (unit.firstIamPage.pageNumber == 0) {
            if (unit.firstPage.pageNumber != 0) {
                result.problem = "the " + name + " has a first page but no IAM page";
                return result;
            }
            continue;  // an empty table
        }
        if (!store.contains(unit.firstIamPage)) {
            result.problem = "the IAM page of the " + name + " lies outside the files";
            return result;
        }
        IamChainResult chain = iamChainPages(store, unit.firstIamPage, unit.unitId, stop);
        if (chain.broken || stop.requested()) {
            result.problem = "the IAM chain of the " + name + " ends in damage";
            return result;
        }
        const uint16_t indexId = uint16_t(unit.unitId >> 48);
        for (const PageEntry& page : chain.pages)
            pagesById[unit.objectId].push_back({PagePointer{page.fileNumber, page.pageNumber}, indexId});
    }
    const int32_t objectTable = result.legacyFormat ? kLegacyObjectTable : kObjectTable;
    if (pagesById.find(objectTable) == pagesById.end()) {
        result.problem = "the allocation gives the object table no page";
        return result;
    }

    for (auto& [objectId, pages] : pagesById) {
        std::sort(pages.begin(), pages.end());
        pages.erase(
            std::unique(pages.begin(), pages.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
            pages.end());
        PageList& list = result.systemPages[objectId];
        for (const auto& [page, indexId] : pages)
            list.push_back(PageEntry{page.fileNumber, page.pageNumber, kDataPage, indexId});
    }
    return result;
}

}  // namespace pw
