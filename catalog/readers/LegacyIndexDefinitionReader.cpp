// The index definitions of sysindexes of SQL Server 2000 (object id 2):
// 0 id · 4 status · 14 indid · 24 keycnt; variable columns 0 keys, 1 name.
//
// keys holds keycnt entries of 32 bytes, one per column of the index's
// record: the column id at byte 16, and at bytes 30-31 zero for a column
// of the index's own key. The server appends the clustered key (or the row
// locator) to a nonclustered index and a uniquifier to a non-unique
// clustered one; those entries are marked there or have column id 0.

#include "catalog/readers/CatalogRecords.h"
#include "catalog/readers/SystemTableReaders.h"
#include "storage/PageHeader.h"

namespace pw::catalog {
namespace {

constexpr size_t kMinimumLength = 26;
constexpr size_t kObjectId = 0;
constexpr size_t kStatus = 4;
constexpr size_t kIndexId = 14;
constexpr size_t kKeyCount = 24;
constexpr size_t kKeysColumn = 0;
constexpr size_t kNameColumn = 1;
constexpr size_t kKeyEntryLength = 32;
constexpr size_t kKeyColumnId = 16;
constexpr size_t kKeyAppendedMark = 30;
// An index record holds at most this many columns (16 key columns plus
// what the server appends).
constexpr int16_t kMostKeyEntries = 64;
constexpr int16_t kFirstIndexId = 1;
constexpr int16_t kLastIndexId = 250;

}  // namespace

void readLegacyIndexDefinitions(const SlottedPage& page, std::vector<LegacyIndexDefinition>& out) {
    if (page.header().pageType != kDataPage) return;
    forEachCatalogRecord(page, true, [&](const CatalogRecord& record) {
        if (!fixedPartHolds(record, kMinimumLength)) return;
        Bytes fixed = record.fixedView();
        LegacyIndexDefinition index;
        index.objectId = readI32(fixed, kObjectId);
        index.status = readI32(fixed, kStatus);
        index.indexId = readI16(fixed, kIndexId);
        if (index.indexId < kFirstIndexId || index.indexId > kLastIndexId) return;
        index.name = variableColumnText(record, kNameColumn);
        const int16_t keyCount = readI16(fixed, kKeyCount);
        const Bytes keys = record.variable(kKeysColumn);
        if (keyCount <= 0 || keyCount > kMostKeyEntries || keys.size() < size_t(keyCount) * kKeyEntryLength) return;
        for (size_t entry = 0; entry < size_t(keyCount); ++entry) {
            const size_t at = entry * kKeyEntryLength;
            const int16_t columnId = readI16(keys, at + kKeyColumnId);
            if (columnId > 0 && readU16(keys, at + kKeyAppendedMark) == 0) index.keyColumnIds.push_back(columnId);
        }
        out.push_back(std::move(index));
    });
}

}  // namespace pw::catalog
