// The column layout tables of the 2005 release, read by fixed offsets only.
//   object id 13: 0 rowset id (u64) · 8 physical column id · 12 status ·
//                 18 system type (u8) · 19 length (i16) · 21 precision (u8) ·
//                 22 scale (u8) · 23 collation (u32) · 27 leaf offset (i16) ·
//                 33 null bit (i16)
//   object id 4:  0 rowset id (u64) · 8 rowset column id · 12 physical column id

#include "catalog/readers/CatalogRecords.h"
#include "catalog/readers/SystemTableReaders.h"

namespace pw::catalog {
namespace {

constexpr size_t kRowsetId = 0;
constexpr size_t kColumnId = 8;
constexpr size_t kStatus = 12;
constexpr size_t kSystemTypeId = 18;
constexpr size_t kMaxLength = 19;
constexpr size_t kPrecision = 21;
constexpr size_t kScale = 22;
constexpr size_t kCollationId = 23;
constexpr size_t kLeafOffset = 27;
constexpr size_t kNullBit = 33;
constexpr size_t kColumnOrdinal = 12;

}  // namespace

void readRowsetColumnInfoRows(const SlottedPage& page, std::vector<RowsetColumnInfoRow>& out) {
    forEachCatalogRecord(page, false, [&](const CatalogRecord& record) {
        Bytes fixed = record.fixedView();
        RowsetColumnInfoRow row;
        row.rowsetId = fieldU64(fixed, kRowsetId, 0);
        row.columnId = fieldI32(fixed, kColumnId, 0);
        row.status = fieldI32(fixed, kStatus, 0);
        row.systemTypeId = fieldU8(fixed, kSystemTypeId, 0);
        row.maxLength = fieldI16(fixed, kMaxLength, 0);
        row.precision = fieldU8(fixed, kPrecision, 0);
        row.scale = fieldU8(fixed, kScale, 0);
        row.collationId = uint32_t(fieldI32(fixed, kCollationId, 0));
        row.leafOffset = fieldI16(fixed, kLeafOffset, 0);
        row.nullBit = fieldI16(fixed, kNullBit, 0);
        out.push_back(row);
    });
}

void readRowsetColumnLinkRows(const SlottedPage& page, std::vector<RowsetColumnLinkRow>& out) {
    forEachCatalogRecord(page, false, [&](const CatalogRecord& record) {
        Bytes fixed = record.fixedView();
        RowsetColumnLinkRow row;
        row.rowsetId = fieldU64(fixed, kRowsetId, 0);
        row.columnId = fieldI32(fixed, kColumnId, 0);
        row.columnOrdinal = fieldI32(fixed, kColumnOrdinal, 0);
        out.push_back(row);
    });
}

}  // namespace pw::catalog
