// sysreferences of SQL Server 2000 (object id 14): 0 constid · 4 fkeyid ·
// 8 rkeyid · 12 rkeyindid · 14 keycnt; variable columns 0 forkeys and
// 1 refkeys, each up to 16 column ids (16-bit) in key order.

#include "catalog/readers/CatalogRecords.h"
#include "catalog/readers/SystemTableReaders.h"
#include "storage/PageHeader.h"

namespace pw::catalog {
namespace {

constexpr size_t kMinimumLength = 16;
constexpr size_t kConstraintId = 0;
constexpr size_t kTableId = 4;
constexpr size_t kReferencedTableId = 8;
constexpr size_t kKeyCount = 14;
constexpr size_t kColumnsColumn = 0;
constexpr size_t kReferencedColumnsColumn = 1;
constexpr int16_t kMostKeyColumns = 16;

std::vector<int16_t> columnIdsOf(Bytes ids, int16_t count) {
    std::vector<int16_t> columns;
    for (size_t i = 0; i < size_t(count); ++i) columns.push_back(readI16(ids, 2 * i));
    return columns;
}

}  // namespace

void readLegacyReferenceRows(const SlottedPage& page, std::vector<LegacyReferenceRow>& out) {
    if (page.header().pageType != kDataPage) return;
    forEachCatalogRecord(page, true, [&](const CatalogRecord& record) {
        if (!fixedPartHolds(record, kMinimumLength)) return;
        Bytes fixed = record.fixedView();
        const int16_t keyCount = readI16(fixed, kKeyCount);
        const Bytes columns = record.variable(kColumnsColumn);
        const Bytes referenced = record.variable(kReferencedColumnsColumn);
        if (keyCount <= 0 || keyCount > kMostKeyColumns || columns.size() < 2 * size_t(keyCount) ||
            referenced.size() < 2 * size_t(keyCount))
            return;
        LegacyReferenceRow row;
        row.constraintId = readI32(fixed, kConstraintId);
        row.tableId = readI32(fixed, kTableId);
        row.referencedTableId = readI32(fixed, kReferencedTableId);
        row.columnIds = columnIdsOf(columns, keyCount);
        row.referencedColumnIds = columnIdsOf(referenced, keyCount);
        out.push_back(std::move(row));
    });
}

}  // namespace pw::catalog
