#include "catalog/readers/CatalogRecords.h"

#include "base/Utf16.h"
#include "storage/PageBodyScan.h"

namespace pw::catalog {
namespace {

bool isCatalogRow(const RecordView& view, bool skipIndexRecords) {
    if (!view.valid() || view.compressedForm()) return false;
    switch (view.kind()) {
        case RecordKind::Primary:
        case RecordKind::Forwarded:
            // A data record carries its column count: bytes without one
            // (zeros, the rest of a cut record) are no row.
            return view.columnCount() > 0;
        case RecordKind::Index: return !skipIndexRecords;
        default: return false;
    }
}

}  // namespace

void forEachCatalogRecord(const SlottedPage& page, bool skipIndexRecords,
                          const std::function<void(const CatalogRecord&)>& visit) {
    std::vector<VariableColumn> variables;
    auto take = [&](Bytes bytes) {
        RecordView view = RecordView::parse(bytes, &variables);
        if (!isCatalogRow(view, skipIndexRecords)) return;
        visit(CatalogRecord(view, variables));
    };
    if (!page.slotArrayUsable()) {
        scanPageBody(page, [&](uint16_t, Bytes record) {
            take(record);
            return true;
        });
        return;
    }
    for (size_t slot = 0; slot < page.slotCount(); ++slot) {
        if (page.slotStatus(slot) != SlotStatus::Record) continue;
        take(page.recordBytes(slot));
    }
}

std::string variableColumnText(const CatalogRecord& record, size_t index) {
    Bytes bytes = record.variable(index);
    if (bytes.empty()) return {};
    return utf16leToUtf8(bytes);
}

std::string nameOrRepairName(const CatalogRecord& record, const char* prefix, uint64_t& repairCounter) {
    std::string name = variableColumnText(record, 0);
    if (!name.empty()) return name;
    // No name column, or a zero-length one: number a generated name.
    name = prefix + std::to_string(repairCounter);
    ++repairCounter;
    return name;
}

}  // namespace pw::catalog
