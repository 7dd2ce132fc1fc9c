#include "rows/LostAndFound.h"

#include "catalog/Database.h"
#include "rows/OpenedDatabase.h"
#include "rows/PageDecoder.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"
#include "values/ColumnPlan.h"

namespace pw {
namespace {

constexpr size_t kRecordHeaderSize = 4;
constexpr size_t kSampledRecords = 256;  // records a layout must fit

// What a table's records look like, for the fit test.
struct Shape {
    int32_t objectId = 0;
    size_t storedColumns = 0;
    size_t maximumColumns = 0;
    size_t fixedEnd = 0;
};

bool fits(const Shape& shape, const RecordView& record) {
    if (record.compressedForm()) return false;
    const size_t columns = record.columnCount();
    if (columns != shape.storedColumns && columns != shape.maximumColumns) return false;
    return shape.fixedEnd == 0 || size_t(record.fixedLengthField()) + kRecordHeaderSize == shape.fixedEnd;
}

bool isDataRecord(RecordKind kind) { return kind == RecordKind::Primary || kind == RecordKind::Forwarded; }

// Visits the records of the unit's pages at their place: (page, slot, record).
template <typename Visit>
void forEachRecord(const OpenedDatabase& database, const OrphanUnit& unit, const std::vector<PagePointer>& pages,
                   StopSignal stop, Visit visit) {
    AllocationUnitRow owner;
    owner.allocationUnitId = unit.allocationUnitId;
    TablePagePlan plan;
    plan.orphan = true;
    plan.pageObjectId = owner.pageObjectId();
    plan.pageIndexId = owner.pageIndexId();
    PageBuffer buffer;
    for (PagePointer page : pages) {
        if (stop.requested()) return;
        if (!database.store().readUnrecorded(page, buffer).ok()) continue;
        SlottedPage slotted = SlottedPage::parse(buffer.view());
        // The rule the reader takes the unit's pages by.
        if (!pageBelongsToTable(plan, page, slotted.header(), false, nullptr)) continue;
        if (!visit(page, slotted)) return;
    }
}

}  // namespace

std::vector<LostUnit> surveyLostAndFound(const OpenedDatabase& database, StopSignal stop) {
    const Database& catalog = database.catalog();
    std::vector<Shape> shapes;
    for (const CatalogObject& object : catalog.objects()) {
        if (object.type != "U ") continue;
        const TableSelection selection = catalog.selectTable(object.objectId);
        if (!selection.hasRows()) continue;
        const TablePlan plan = makeTablePlan(selection.layout, database.textDecoding());
        shapes.push_back({object.objectId, plan.storedColumnCount, plan.maximumRecordColumns, expectedFixedEnd(plan)});
    }

    std::vector<LostUnit> lost;
    for (OrphanUnit& unit : findOrphanUnits(catalog)) {
        if (stop.requested()) break;
        LostUnit entry;
        std::vector<bool> fitting(shapes.size(), true);
        size_t sampled = 0;
        forEachRecord(database, unit, unit.pages, stop, [&](PagePointer page, const SlottedPage& slotted) {
            entry.pages.push_back(page);
            for (size_t slot = 0; slot < slotted.slotCount(); ++slot) {
                if (slotted.slotStatus(slot) != SlotStatus::Record) continue;
                std::vector<VariableColumn> variables;
                RecordView record = RecordView::parse(slotted.recordBytes(slot), &variables);
                if (!record.valid() || !isDataRecord(record.kind())) continue;
                ++entry.records;
                entry.variableColumns = std::max(entry.variableColumns, variables.size());
                if (sampled++ >= kSampledRecords) continue;
                for (size_t k = 0; k < shapes.size(); ++k) fitting[k] = fitting[k] && fits(shapes[k], record);
            }
            return true;
        });
        if (entry.pages.empty()) continue;  // no page of it at its place: leftovers of nothing
        for (size_t k = 0; k < shapes.size() && sampled > 0; ++k) {
            if (!fitting[k]) continue;
            if (entry.layoutTableId < 0) entry.layoutTableId = shapes[k].objectId;
            ++entry.fittingTables;
        }
        entry.unit = std::move(unit);
        lost.push_back(std::move(entry));
    }
    return lost;
}

TableSelection lostUnitSelection(const OpenedDatabase& database, const LostUnit& lost) {
    TableSelection selection;
    if (lost.layoutTableId >= 0) selection = database.selectTable(lost.layoutTableId);
    selection.object = CatalogObject();
    selection.object.objectId = lost.unit.pageObjectId;
    selection.object.name = lost.unit.name();
    selection.object.type = "U ";
    selection.schemaName.clear();
    selection.catalogRowCount = -1;
    selection.unit = AllocationUnitRow();
    selection.unit.allocationUnitId = lost.unit.allocationUnitId;
    selection.units = {selection.unit};
    selection.orphan = OrphanPages{lost.pages, lost.layoutTableId < 0};
    if (lost.layoutTableId >= 0) return selection;
    selection.layout = TableLayout();
    auto binaryColumn = [&](const std::string& name) {
        TableColumn column;
        column.schema.columnId = int32_t(selection.layout.columns.size() + 1);
        column.schema.name = name;
        column.schema.systemTypeId = 165;  // varbinary
        column.schema.typeCode = TypeCode::VarBinary;
        column.schema.maxLength = -1;
        column.schema.nullable = true;
        column.placement.stored = true;  // every raw part is in the records
        selection.layout.columns.push_back(column);
    };
    binaryColumn("_fixed");
    for (size_t k = 0; k < lost.variableColumns; ++k) binaryColumn("_var" + std::to_string(k + 1));
    return selection;
}

}  // namespace pw
