// The object queries: finding an object and a scalar type, choosing a
// table's rowset, allocation unit and data pages. Lookups go through the
// catalog's maps; each map entry lists rows in catalog order, so the
// answers are those of a walk over the whole list.

#include <unordered_set>

#include "catalog/Database.h"

namespace pw {
namespace {

constexpr int32_t kHeapIndexId = 0;
constexpr int32_t kClusteredIndexId = 1;

const std::vector<size_t>& positionsIn(const std::unordered_map<int32_t, std::vector<size_t>>& map, int32_t key) {
    static const std::vector<size_t> kNone;
    auto found = map.find(key);
    return found == map.end() ? kNone : found->second;
}

}  // namespace

ScalarTypeRow Database::findScalarType(int32_t systemTypeId, int32_t userTypeId) const {
    // Type ids are the table's key: the first row with the id is the answer
    // (a row with id = system type = user type and schema 1 would end the
    // walk there, and it is that same first row).
    (void)userTypeId;
    const CatalogIndex& maps = index_;
    auto found = maps.firstScalarTypeById.find(systemTypeId);
    return found == maps.firstScalarTypeById.end() ? ScalarTypeRow() : contents_.scalarTypes[found->second];
}

CatalogObject Database::findObject(const std::string& name, const std::string& type) const {
    const CatalogIndex& maps = index_;
    auto found = maps.objectsByName.find(name);
    if (found != maps.objectsByName.end()) {
        for (size_t position : found->second) {
            const CatalogObject& object = contents_.objects[position];
            // A programmable object or constraint of that name wins when it
            // comes first, whatever type was asked for.
            if (object.type == type || (object.type != "U " && object.type != "S ")) return object;
        }
    }
    return CatalogObject();
}

RowsetRow Database::chooseRowset(int32_t objectId) const {
    const CatalogIndex& maps = index_;
    const std::vector<size_t>& owned = positionsIn(maps.rowsetsByOwner, objectId);
    const RowsetRow* best = nullptr;
    for (size_t position : owned) {
        const RowsetRow& rowset = contents_.rowsets[position];
        if (rowset.indexId != kHeapIndexId && rowset.indexId != kClusteredIndexId) continue;
        if (!best || rowset.indexId <= best->indexId) best = &rowset;
    }
    if (best) return *best;
    // No rowset row of the heap or clustered index (rows of the object's
    // other indexes may survive on another page): the index table still
    // names its rowset, and through it the allocation units.
    for (size_t position : positionsIn(maps.indexesByObject, objectId)) {
        const IndexRow& index = contents_.indexes[position];
        if ((index.indexId != kHeapIndexId && index.indexId != kClusteredIndexId) || index.rowsetId == 0) continue;
        RowsetRow rowset;
        rowset.rowsetId = index.rowsetId;
        rowset.ownerObjectId = objectId;
        rowset.indexId = index.indexId;
        return rowset;
    }
    if (!owned.empty()) return contents_.rowsets[owned.back()];
    return RowsetRow();
}

std::vector<PagePointer> Database::dataPagesOfUnits(const std::vector<AllocationUnitRow>& units) const {
    // Small object ids are shared by system and user units: only pages of
    // the very unit (object id and index id, see ownsPage) belong to it.
    // The lists are held as runs of one type and index id, so a unit's
    // pages are picked run by run; a unit listed twice gives its pages once.
    std::unordered_set<uint64_t> seenUnits;
    std::vector<PagePointer> pages;
    if (!file_) return pages;
    const PageMap& data = file_->pageMaps().data;
    for (const AllocationUnitRow& unit : units) {
        if (!seenUnits.insert(unit.allocationUnitId).second) continue;
        auto found = data.find(unit.pageObjectId());
        if (found == data.end()) continue;
        for (const PageList::Run& run : found->second.runs()) {
            if (run.pageType != kDataPage || !unit.ownsPage(unit.pageObjectId(), run.indexId)) continue;
            for (uint32_t k = 0; k < run.count; ++k)
                pages.push_back(PagePointer{run.fileNumber, int32_t(int64_t(run.firstPage) + k)});
        }
    }
    return pages;
}

AllocationUnitRow Database::chooseAllocationUnit(const RowsetRow& rowset) const {
    const CatalogIndex& maps = index_;
    AllocationUnitRow chosen;
    auto owned = maps.allocationUnitsByOwner.find(rowset.rowsetId);
    if (owned == maps.allocationUnitsByOwner.end()) return chosen;
    bool found = false;
    for (size_t position : owned->second) {
        if (contents_.allocationUnits[position].type != kInRowData) continue;
        chosen = contents_.allocationUnits[position];
        found = true;
    }
    if (!found) return chosen;
    return chosen;
}

std::vector<PagePointer> Database::dataPagesOf(int32_t objectId) const {
    if (legacyCatalog()) {
        std::vector<PagePointer> pages;
        if (!file_) return pages;
        const PageMap& data = file_->pageMaps().data;
        auto found = data.find(objectId);
        if (found == data.end()) return pages;
        for (const PageEntry& entry : found->second)
            if (entry.pageType == kDataPage) pages.push_back(PagePointer{entry.fileNumber, entry.pageNumber});
        return pages;
    }
    return dataPagesOfUnits(allocationUnitsOf(objectId));
}

std::vector<PagePointer> Database::dataPagesOfUnit(const AllocationUnitRow& unit) const {
    return dataPagesOfUnits({unit});
}

const PageList& Database::systemPagesOf(int32_t objectId) const {
    static const PageList kNone;
    const PageMap* pages = throughAllocation_ ? &allocationSystemPages_ : file_ ? &file_->pageMaps().system : nullptr;
    if (!pages) return kNone;
    auto found = pages->find(objectId);
    return found == pages->end() ? kNone : found->second;
}

int64_t Database::catalogDataPages(int32_t objectId) const {
    if (legacyCatalog()) {
        auto found = contents_.legacyDataIndexes.find(objectId);
        return found == contents_.legacyDataIndexes.end() ? -1 : found->second.dataPages;
    }
    const RowsetRow rowset = chooseRowset(objectId);
    if (rowset.rowsetId == 0) return -1;
    return chooseAllocationUnit(rowset).dataPages;
}

const CatalogObject* Database::objectById(int32_t objectId) const {
    auto found = index_.objectsById.find(objectId);
    if (found == index_.objectsById.end() || found->second.empty()) return nullptr;
    return &contents_.objects[found->second.front()];
}

std::string Database::schemaNameOf(const CatalogObject& object) const {
    auto found = contents_.schemaNames.find(object.schemaId);
    if (found != contents_.schemaNames.end()) return found->second;
    // Well-known ids whose rows a damaged catalog may have lost.
    if (object.schemaId == 4 && !legacyCatalog()) return "sys";
    if (object.schemaId == 3 && !legacyCatalog()) return "INFORMATION_SCHEMA";
    return "dbo";
}

std::string Database::qualifiedNameOf(const CatalogObject& object) const {
    return schemaNameOf(object) + "." + object.name;
}

std::vector<AllocationUnitRow> Database::allocationUnitsOf(int32_t objectId) const {
    // The units of every rowset of the object, rowset by rowset. A rowset id
    // listed twice owns the same units: they are taken once.
    const CatalogIndex& maps = index_;
    std::vector<AllocationUnitRow> units;
    std::unordered_set<uint64_t> seenRowsets;
    for (size_t rowsetPosition : positionsIn(maps.rowsetsByOwner, objectId)) {
        uint64_t rowsetId = contents_.rowsets[rowsetPosition].rowsetId;
        if (!seenRowsets.insert(rowsetId).second) continue;
        auto owned = maps.allocationUnitsByOwner.find(rowsetId);
        if (owned == maps.allocationUnitsByOwner.end()) continue;
        for (size_t unitPosition : owned->second) units.push_back(contents_.allocationUnits[unitPosition]);
    }
    return units;
}

int64_t Database::catalogRowCount(int32_t objectId) const {
    if (legacyCatalog()) {
        auto found = contents_.legacyRowCounts.find(objectId);
        return found == contents_.legacyRowCounts.end() ? -1 : found->second;
    }
    return chooseRowset(objectId).rowCount;
}

}  // namespace pw
