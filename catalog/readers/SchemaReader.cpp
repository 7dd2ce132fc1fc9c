// Schema and owner names.
//   sysclsobjs (object id 64, 2005 and later): 0 class (u8; 50 = schema) ·
//     1 id · 5 status · 9 type (2 bytes) · 11 intprop · 15 created ·
//     23 modified; variable column 0 the name.
//   sysusers (object id 10, SQL Server 2000): 0 uid (i16) · 2 status;
//     variable column 0 the name. Objects name their owner by uid.

#include "catalog/readers/CatalogRecords.h"
#include "catalog/readers/SystemTableReaders.h"

namespace pw::catalog {
namespace {

constexpr uint8_t kSchemaClass = 50;
constexpr size_t kClass = 0;
constexpr size_t kId = 1;
constexpr size_t kClassMinimumLength = 5;
constexpr size_t kUserId = 0;

}  // namespace

void readSchemaRows(const SlottedPage& page, bool legacyCatalog, std::map<int32_t, std::string>& out) {
    forEachCatalogRecord(page, true, [&](const CatalogRecord& record) {
        Bytes fixed = record.fixedView();
        std::string name = variableColumnText(record, 0);
        if (name.empty()) return;
        if (legacyCatalog) {
            if (!fits(fixed, kUserId, 2)) return;
            out.emplace(readI16(fixed, kUserId), std::move(name));
            return;
        }
        if (fixed.size() < kClassMinimumLength || readU8(fixed, kClass) != kSchemaClass) return;
        out.emplace(readI32(fixed, kId), std::move(name));
    });
}

}  // namespace pw::catalog
