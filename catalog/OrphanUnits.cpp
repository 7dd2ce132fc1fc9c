#include "catalog/OrphanUnits.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "catalog/Database.h"
#include "storage/PageHeader.h"

namespace pw {
namespace {

constexpr const char* kOrphanPrefix = "#orphan:";

using UnitKey = std::pair<int32_t, uint16_t>;  // header object id, index id

}  // namespace

std::string OrphanUnit::name() const { return kOrphanPrefix + std::to_string(allocationUnitId); }

uint64_t orphanUnitIdOf(const std::string& name) {
    const std::string prefix = kOrphanPrefix;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    uint64_t value = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) return 0;
        value = value * 10 + uint64_t(c - '0');
    }
    return value;
}

std::vector<OrphanUnit> findOrphanUnits(const Database& database) {
    std::vector<OrphanUnit> orphans;
    const DatabaseFile* file = database.file();
    if (!file) return orphans;
    file->requestMapping("lost and found: looking for pages no table of the catalog owns", MappingCause::Asked);

    // The units the objects of the catalog select. Pages of SQL Server 2000
    // tables carry the table's id and index id 0; pages of clustered units
    // written before an upgrade carry index id 0 where the unit says 1.
    std::set<UnitKey> claimed;
    for (const CatalogObject& object : database.objects()) {
        if (database.legacyCatalog()) {
            claimed.insert({object.objectId, 0});
            continue;
        }
        // The units the table is read from (a table that lost its rowset
        // row is read from the unit its index row names) and those of all
        // its rowsets. A user table whose columns are all lost cannot read
        // its pages: they go to lost and found.
        std::vector<AllocationUnitRow> units = database.allocationUnitsOf(object.objectId);
        if (!Database::isObjectWithoutRows(object.type)) {
            const TableSelection selection = database.selectTable(object.objectId);
            if (object.type == "U " && !selection.hasRows()) continue;
            units.push_back(selection.unit);
            units.insert(units.end(), selection.units.begin(), selection.units.end());
        }
        for (const AllocationUnitRow& unit : units) {
            if (unit.allocationUnitId == 0) continue;
            claimed.insert({unit.pageObjectId(), unit.pageIndexId()});
            if (unit.pageIndexId() == 1) claimed.insert({unit.pageObjectId(), 0});
        }
    }
    std::map<UnitKey, std::vector<PagePointer>> found;
    for (const auto& [objectId, pages] : file->pageMaps().data) {
        for (const PageList::Run& run : pages.runs()) {
            if (run.pageType != kDataPage) continue;
            // System tables' own units are no orphans, read or not.
            if (objectId <= kHighestSystemObjectId && run.indexId < kFirstUserIndexId) continue;
            const UnitKey key{objectId, database.legacyCatalog() ? uint16_t(0) : run.indexId};
            if (claimed.count(key)) continue;
            std::vector<PagePointer>& list = found[key];
            for (uint32_t k = 0; k < run.count; ++k)
                list.push_back(PagePointer{run.fileNumber, int32_t(int64_t(run.firstPage) + k)});
        }
    }
    for (auto& [key, pages] : found) {
        OrphanUnit unit;
        unit.pageObjectId = key.first;
        unit.pageIndexId = key.second;
        unit.allocationUnitId = allocationUnitIdOf(key.first, key.second);
        unit.pages = std::move(pages);
        orphans.push_back(std::move(unit));
    }
    std::sort(orphans.begin(), orphans.end(),
              [](const OrphanUnit& a, const OrphanUnit& b) { return a.allocationUnitId < b.allocationUnitId; });
    return orphans;
}

}  // namespace pw
