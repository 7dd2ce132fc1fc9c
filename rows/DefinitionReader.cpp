#include "rows/DefinitionReader.h"

#include "catalog/CatalogReader.h"
#include "catalog/Database.h"
#include "catalog/DefinitionText.h"
#include "rows/LargeValueReader.h"
#include "rows/RowDecoder.h"
#include "storage/SlottedPage.h"
#include "values/ColumnPlan.h"

namespace pw {
namespace {

const char* const kSysCommentsName = "syscomments";
const char* const kSystemTableType = "S ";

TableColumn fixedColumn(int32_t id, const char* name, uint8_t systemTypeId, int16_t maxLength) {
    TableColumn column;
    column.schema.columnId = id;
    column.schema.name = name;
    column.schema.systemTypeId = systemTypeId;
    column.schema.typeCode = typeCodeForSystemType(systemTypeId);
    column.schema.maxLength = maxLength;
    column.placement.stored = true;
    column.placement.placed = true;
    column.placement.physicalColumnId = id;
    return column;
}

int32_t integerOf(const Value& value) { return value.kind == ValueKind::Integer ? int32_t(value.integer) : 0; }

std::vector<uint8_t> bytesOf(const Value& value) {
    return std::vector<uint8_t>(value.bytes.begin(), value.bytes.end());
}

}  // namespace

TableLayout objectValuesLayout() {
    TableLayout layout;
    layout.form = LayoutForm::Legacy;
    layout.columns = {
        fixedColumn(1, "valclass", systemType::kTinyInt, 1),    fixedColumn(2, "objid", systemType::kInt, 4),
        fixedColumn(3, "subobjid", systemType::kInt, 4),        fixedColumn(4, "valnum", systemType::kInt, 4),
        fixedColumn(5, "value", systemType::kSqlVariant, 8016), fixedColumn(6, "imageval", systemType::kVarBinary, -1),
    };
    return layout;
}

std::vector<DefinitionRow> readDefinitionRows(const Database& database, const PageStore& store, MessageSink& sink,
                                              StopSignal stop, DamageTally* damage) {
    std::vector<DefinitionRow> rows;
    const bool legacy = database.legacyCatalog();
    const DatabaseFile* file = database.file();
    // The layout: the fixed one in the 2005 format; the catalog's own
    // syscomments layout in SQL Server 2000 files.
    TableLayout layout;
    if (legacy) layout = database.selectTable(database.findObject(kSysCommentsName, kSystemTableType).objectId).layout;
    else layout = objectValuesLayout();
    TextDecoding text;
    TablePlan plan = makeTablePlan(layout, text, true);
    LargeValueReader largeValues(&store);
    RowDecoder decoder(plan, DecodeOptions{}, &largeValues);
    RowBatch batch(layout.columns.size());

    sink.addLogLine(definitionText::kRetrieving);
    if (file && !layout.columns.empty()) {
        const int32_t tableId = legacy ? systemTable::kLegacyComments : systemTable::kObjectValues;
        const PageList& entries = database.systemPagesOf(tableId);
        if (!entries.empty()) {
            sink.setProgressRange(0, uint32_t(entries.size()));
            PageBuffer buffer;
            size_t i = 0;
            for (auto next = entries.begin(); next != entries.end() && !stop.requested(); ++next, ++i) {
                const PageEntry entry = *next;
                // IAM and index pages of the table hold no definition rows.
                if (entry.pageType != kDataPage) continue;
                PagePointer page{entry.fileNumber, entry.pageNumber};
                const PageRead pageRead = store.readUnrecorded(page, buffer, true);
                if (!pageRead.ok()) {
                    store.recordDamage(page, pageRead);
                    continue;
                }
                SlottedPage slotted = SlottedPage::parse(buffer.view());
                if (!isSystemTableDataPage(slotted.header(), tableId)) continue;  // not the table's: no damage of it
                store.recordDamage(page, pageRead);
                batch.reset(layout.columns.size());
                for (size_t slot = 0; slot < slotted.slotCount(); ++slot) {
                    if (slotted.slotStatus(slot) != SlotStatus::Record) continue;
                    Bytes record = slotted.recordBytes(slot);
                    const uint8_t kind = record.empty() ? 0 : uint8_t((record[0] >> 1) & 7);
                    if (kind != 0) continue;  // only primary records are rows
                    RowOrigin origin;
                    origin.page = page;
                    origin.slot = int32_t(slot);
                    decoder.decode(record, origin, batch, damage);
                }
                for (size_t r = 0; r < batch.size(); ++r) {
                    RowView row = batch.row(r);
                    if (!legacy && row.size() >= 3)
                        rows.push_back({integerOf(row[1]), integerOf(row[2]), bytesOf(row[row.size() - 1])});
                    else if (legacy && row.size() >= 2)
                        rows.push_back({integerOf(row[0]), integerOf(row[1]),
                                        row.size() >= 5 ? bytesOf(row[4]) : std::vector<uint8_t>()});
                }
                sink.setProgressPos(uint32_t(i));
            }
        }
    }
    sink.addLogLine(definitionText::kRetrievingDone);
    return rows;
}

ComputedColumnTexts computedColumnTexts(const std::vector<DefinitionRow>& rows) {
    ComputedColumnTexts texts;
    for (const DefinitionRow& row : rows) {
        auto key = std::make_pair(row.objectId, row.subId);
        if (texts.count(key)) continue;
        texts[key] = definitionTextFor(rows, row.objectId, row.subId);
    }
    return texts;
}

}  // namespace pw
