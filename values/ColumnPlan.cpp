#include "values/ColumnPlan.h"

#include <algorithm>

namespace pw {

TablePlan makeTablePlan(const TableLayout& layout, const TextDecoding& text, bool definitionRows) {
    TablePlan plan;
    plan.form = layout.form;
    plan.legacyCatalog = layout.legacyCatalog;
    plan.legacyPlacement = layout.form == LayoutForm::Legacy && layout.legacyCatalog;
    plan.definitionRows = definitionRows;
    plan.columns.reserve(layout.columns.size());
    int32_t highestPosition = 0;
    for (size_t i = 0; i < layout.columns.size(); ++i) {
        const TableColumn& column = layout.columns[i];
        const ColumnSchema& schema = column.schema;
        ColumnPlan p;
        p.index = i;
        p.column = &column;
        p.type = schema.typeCode;
        p.columnId = schema.columnId;
        p.physicalColumnId = column.placement.physicalColumnId;
        p.placed = column.placement.placed;
        p.bitPosition = column.placement.bitPosition;
        p.precision = schema.precision;
        p.scale = schema.scale;
        // The rowset column table keeps the null bit in the low 16 bits; the
        // high bits carry other numbers (a key position) in index rowsets.
        const int32_t nullBit = column.placement.nullBit;
        p.nullBit = nullBit > 0xFFFF ? (nullBit & 0xFFFF) : nullBit;
        p.placementOffset = plan.legacyPlacement ? column.placement.legacyRowOffset : column.placement.leafOffset;
        if (!column.placement.stored) {
            p.storage = ColumnStorage::NotStored;
        } else if (schema.sparse) {
            p.storage = ColumnStorage::Sparse;
            // A sparse value of a fixed-length type holds the type's bytes.
            if (p.type == TypeCode::Bit) p.width = 1;
            else if (isFixedLengthType(p.type)) p.width = fixedWidthOf(p.type, schema.maxLength, schema.precision);
        } else if (p.type == TypeCode::Bit) {
            p.storage = ColumnStorage::Bit;
            p.width = 1;
        } else if (isFixedLengthType(p.type)) {
            p.storage = ColumnStorage::Fixed;
            p.width = fixedWidthOf(p.type, schema.maxLength, schema.precision);
        } else {
            p.storage = ColumnStorage::Variable;
        }
        if (p.storage != ColumnStorage::NotStored) {
            ++plan.storedColumnCount;
            highestPosition = std::max({highestPosition, p.nullBit, p.physicalColumnId, schema.columnId});
        }
        if (isNarrowTextType(p.type) || p.type == TypeCode::SqlVariant) {
            ColumnCodePage codePage = codePageForCollation(schema.collationId, text);
            p.codePage = codePage.codePage;
            p.unknownCollation = codePage.unknownCollation && isNarrowTextType(p.type);
        } else {
            p.codePage = codePageForCollation(0, text).codePage;
        }
        p.compressed.code = p.type;
        p.compressed.width = p.storage == ColumnStorage::Bit ? 1 : p.width;
        p.compressed.precision = schema.precision;
        p.compressed.scale = schema.scale;
        plan.columns.push_back(p);
    }
    // The uniquifier and dropped columns hold places in the records too.
    for (const HiddenColumn& hidden : layout.hiddenColumns)
        highestPosition =
            std::max({highestPosition, hidden.placement.nullBit & 0xFFFF, hidden.placement.physicalColumnId});
    plan.maximumRecordColumns = std::max<size_t>(size_t(std::max(highestPosition, 0)), plan.storedColumnCount);
    return plan;
}

size_t expectedFixedEnd(const TablePlan& plan) {
    constexpr int32_t kRecordHeaderSize = 4;
    size_t end = 0;
    for (const ColumnPlan& column : plan.columns) {
        if (column.storage != ColumnStorage::Fixed && column.storage != ColumnStorage::Bit) continue;
        if (!column.placed || column.placementOffset < kRecordHeaderSize) return 0;
        end = std::max(end, size_t(column.placementOffset) + column.width);
    }
    return end;
}

}  // namespace pw
