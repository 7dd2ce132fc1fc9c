#include "catalog/CatalogIndex.h"

#include "catalog/CatalogContents.h"

namespace pw {

void CatalogIndex::build(const CatalogContents& d) {
    *this = CatalogIndex();
    // Sized up front: a catalog of many objects would otherwise rehash each
    // map several times while it is built.
    objectsByName.reserve(d.objects.size());
    objectsById.reserve(d.objects.size());
    objectsByParent.reserve(d.objects.size() / 4);
    rowsetsByOwner.reserve(d.rowsets.size());
    allocationUnitsByOwner.reserve(d.allocationUnits.size());
    columnsByOwner.reserve(d.objects.size());
    rowsetColumnsByRowset.reserve(d.rowsets.size());
    indexesByObject.reserve(d.indexes.size());
    indexColumnsByObject.reserve(d.indexes.size());
    for (size_t i = 0; i < d.objects.size(); ++i) {
        const CatalogObject& object = d.objects[i];
        objectsByName[object.name].push_back(i);
        objectsById[object.objectId].push_back(i);
        objectsByParent[object.parentObjectId].push_back(i);
    }
    for (size_t i = 0; i < d.rowsets.size(); ++i) rowsetsByOwner[d.rowsets[i].ownerObjectId].push_back(i);
    for (size_t i = 0; i < d.allocationUnits.size(); ++i)
        allocationUnitsByOwner[d.allocationUnits[i].ownerId].push_back(i);
    for (size_t i = 0; i < d.columns.size(); ++i)
        columnsByOwner[uint32_t(d.columns[i].objectId) & kColumnOwnerMask].push_back(i);
    for (size_t i = 0; i < d.legacyColumns.size(); ++i)
        legacyColumnsByOwner[uint32_t(d.legacyColumns[i].objectId) & kColumnOwnerMask].push_back(i);
    for (size_t i = 0; i < d.rowsetColumns.size(); ++i) rowsetColumnsByRowset[d.rowsetColumns[i].rowsetId].push_back(i);
    for (size_t i = 0; i < d.rowsetColumnInfos.size(); ++i)
        layoutInfosByRowset[d.rowsetColumnInfos[i].rowsetId].push_back(i);
    for (size_t i = 0; i < d.rowsetColumnLinks.size(); ++i)
        layoutLinksByRowset[d.rowsetColumnLinks[i].rowsetId].push_back(i);
    for (size_t i = 0; i < d.indexes.size(); ++i) indexesByObject[d.indexes[i].objectId].push_back(i);
    for (size_t i = 0; i < d.indexColumns.size(); ++i) indexColumnsByObject[d.indexColumns[i].objectId].push_back(i);
    for (size_t i = 0; i < d.foreignKeyColumns.size(); ++i)
        foreignKeysByParent[d.foreignKeyColumns[i].parentTableId].push_back(i);
    for (size_t i = 0; i < d.scalarTypes.size(); ++i) firstScalarTypeById.emplace(d.scalarTypes[i].typeId, i);
}

}  // namespace pw
