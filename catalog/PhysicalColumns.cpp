#include "catalog/PhysicalColumns.h"

#include <unordered_map>

namespace pw {
namespace {

// sysrscols status bits.
constexpr int32_t kRowsetColumnDropped = 0x02;
constexpr int32_t kRowsetColumnUniquifier = 0x10;
// The rowset column id of the uniquifier.
constexpr int32_t kUniquifierRowsetColumnId = 0;
// No column id reaches 65536: the server renumbers the rowset column of a
// dropped column above every column id (0x10000 + n in the 2005 release,
// 0x04000000 + n later).
constexpr int32_t kFirstDroppedRowsetColumnId = 0x10000;

std::unordered_map<int32_t, size_t> positionsByColumnId(const std::vector<TableColumn>& columns) {
    std::unordered_map<int32_t, size_t> positions;
    for (size_t i = 0; i < columns.size(); ++i) positions.emplace(columns[i].schema.columnId, i);
    return positions;
}

// A rowset column that is no column of the table: the uniquifier, a dropped
// column, or (else) a column whose column row is lost.
enum class Unmatched { Uniquifier, Dropped, DefinitionLost };

Unmatched classify(int32_t rowsetColumnId, int32_t status, bool statusKnown) {
    if (rowsetColumnId == kUniquifierRowsetColumnId || (statusKnown && (status & kRowsetColumnUniquifier)))
        return Unmatched::Uniquifier;
    if (rowsetColumnId >= kFirstDroppedRowsetColumnId || rowsetColumnId < 0 ||
        (statusKnown && (status & kRowsetColumnDropped)))
        return Unmatched::Dropped;
    return Unmatched::DefinitionLost;
}

void addHidden(TableLayout& layout, Unmatched kind, int32_t rowsetColumnId, const ColumnPlacement& placement) {
    HiddenColumn hidden;
    hidden.kind = kind == Unmatched::Uniquifier ? HiddenColumnKind::Uniquifier : HiddenColumnKind::Dropped;
    hidden.rowsetColumnId = rowsetColumnId;
    hidden.placement = placement;
    layout.hiddenColumns.push_back(hidden);
}

// Stored columns left without a place are unplaced; computed columns are
// not stored and need none.
void listUnplaced(TableLayout& layout) {
    for (const TableColumn& column : layout.columns)
        if (!column.placement.stored && !column.schema.computed)
            layout.unplacedColumnIds.push_back(column.schema.columnId);
}

}  // namespace

void placeByRowsetColumns(TableLayout& layout, const std::vector<const RowsetColumnRow*>& rowsetColumns) {
    // A table whose column rows are all lost is no table to read: its units
    // are lost and found's.
    const bool anyColumn = !layout.columns.empty();
    std::unordered_map<int32_t, size_t> byColumnId = positionsByColumnId(layout.columns);
    std::vector<TableColumn> lost;
    for (const RowsetColumnRow* row : rowsetColumns) {
        ColumnPlacement placement;
        placement.leafOffset = int16_t(row->leafOffset);
        placement.physicalColumnId = row->heapColumnId;
        placement.nullBit = row->nullBit;
        if (row->bitPosition >= 0 && row->bitPosition < 8) placement.bitPosition = int8_t(row->bitPosition);
        placement.stored = true;
        placement.placed = true;
        auto found = byColumnId.find(row->rowsetColumnId);
        if (found != byColumnId.end()) {
            layout.columns[found->second].placement = placement;
            continue;
        }
        const Unmatched kind = classify(row->rowsetColumnId, row->status, true);
        if (kind != Unmatched::DefinitionLost) {
            addHidden(layout, kind, row->rowsetColumnId, placement);
            continue;
        }
        if (!anyColumn) continue;
        // Its column row is lost: the rowset column still gives its type.
        const StoredType stored = parseRowsetTypeInformation(row->typeInformation);
        TableColumn column;
        column.schema.columnId = row->rowsetColumnId;
        column.schema.systemTypeId = stored.systemTypeId;
        column.schema.userTypeId = stored.systemTypeId;
        column.schema.typeCode = typeCodeFor(stored.systemTypeId);
        column.schema.maxLength = stored.maxLength;
        column.schema.precision = stored.precision;
        column.schema.scale = stored.scale;
        column.placement = placement;
        byColumnId.emplace(row->rowsetColumnId, layout.columns.size() + lost.size());
        lost.push_back(std::move(column));
    }
    for (TableColumn& column : lost) layout.columns.push_back(std::move(column));
    listUnplaced(layout);
}

void placeByPhysicalColumns(TableLayout& layout, const std::vector<RowsetColumnInfoRow>& physicalColumns,
                            const std::vector<RowsetColumnLinkRow>& links) {
    std::unordered_map<int32_t, const RowsetColumnInfoRow*> byPhysicalId;
    for (const RowsetColumnInfoRow& info : physicalColumns) byPhysicalId.emplace(info.columnId, &info);
    auto placementOf = [](const RowsetColumnInfoRow& info) {
        ColumnPlacement placement;
        placement.leafOffset = info.leafOffset;
        placement.nullBit = info.nullBit;
        placement.physicalColumnId = info.columnId;
        placement.stored = true;
        placement.placed = true;
        return placement;
    };

    const bool anyColumn = !layout.columns.empty();
    std::unordered_map<int32_t, size_t> byColumnId = positionsByColumnId(layout.columns);
    if (links.empty()) {
        // The rows naming the physical columns are lost: a column is read
        // from the physical column of its own id, which the catalog does not
        // prove (a clustered key or a uniquifier moves columns).
        for (TableColumn& column : layout.columns) {
            auto physical = byPhysicalId.find(column.schema.columnId);
            if (physical == byPhysicalId.end() || column.schema.computed) continue;
            column.placement = placementOf(*physical->second);
            layout.unplacedColumnIds.push_back(column.schema.columnId);
        }
        return;
    }
    std::vector<TableColumn> lost;
    for (const RowsetColumnLinkRow& link : links) {
        auto physical = byPhysicalId.find(link.columnOrdinal);
        if (physical == byPhysicalId.end()) continue;  // its physical column row is lost
        const ColumnPlacement placement = placementOf(*physical->second);
        auto found = byColumnId.find(link.columnId);
        if (found != byColumnId.end()) {
            if (!layout.columns[found->second].placement.placed) layout.columns[found->second].placement = placement;
            continue;
        }
        const Unmatched kind = classify(link.columnId, 0, false);
        if (kind != Unmatched::DefinitionLost) {
            addHidden(layout, kind, link.columnId, placement);
            continue;
        }
        if (!anyColumn) continue;
        const RowsetColumnInfoRow& info = *physical->second;
        TableColumn column;
        column.schema.columnId = link.columnId;
        column.schema.systemTypeId = info.systemTypeId;
        column.schema.userTypeId = info.systemTypeId;
        column.schema.typeCode = typeCodeFor(info.systemTypeId);
        column.schema.maxLength = info.maxLength;
        column.schema.precision = info.precision;
        column.schema.scale = info.scale;
        column.schema.collationId = info.collationId;
        column.placement = placement;
        byColumnId.emplace(link.columnId, layout.columns.size() + lost.size());
        lost.push_back(std::move(column));
    }
    for (TableColumn& column : lost) layout.columns.push_back(std::move(column));
    listUnplaced(layout);
}

void placeInColumnOrder(TableLayout& layout) {
    for (TableColumn& column : layout.columns) {
        column.placement.stored = !column.schema.computed;
        column.placement.placed = column.placement.stored;
        if (column.placement.stored) layout.unplacedColumnIds.push_back(column.schema.columnId);
    }
}

}  // namespace pw
