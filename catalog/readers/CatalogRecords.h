#pragma once
// What every system table reader shares: the walk over a page's records,
// bounded field reads with the table's sentinel as fallback, the texts of
// variable-length columns and the generated names.
//
// Offsets are counted from the start of a record's fixed-length part (record
// byte 4). A field that does not lie wholly inside the fixed part keeps the
// sentinel given by the caller.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"

namespace pw::catalog {

// Prefixes of generated names.
constexpr const char* kRepairObjectName = "Repairname";
constexpr const char* kRepairColumnName = "RepairColumn";

// One row of a system table, as its reader sees it.
class CatalogRecord {
public:
    CatalogRecord(const RecordView& view, const std::vector<VariableColumn>& variables)
        : view_(view), variables_(variables) {}

    Bytes fixedView() const { return view_.fixedData(); }
    uint16_t columnCount() const { return view_.columnCount(); }
    size_t variableCount() const { return variables_.size(); }
    // The bytes of variable column `index`; empty when absent.
    Bytes variable(size_t index) const {
        return index < variables_.size() && variables_[index].present ? variables_[index].bytes : Bytes();
    }

private:
    const RecordView& view_;
    const std::vector<VariableColumn>& variables_;
};

// Visits the records of a system table's data page. Records are taken in
// slot order; when the slot array is unusable (an impossible slot count)
// the page body is scanned for records instead, so one damaged header
// does not lose a page of the catalog. Ghost (deleted) records, data
// records without a column count, large value fragments, forwarding stubs
// and, when `skipIndexRecords`, index records are not rows of the table.
void forEachCatalogRecord(const SlottedPage& page, bool skipIndexRecords,
                          const std::function<void(const CatalogRecord&)>& visit);

inline int32_t fieldI32(Bytes fixed, size_t offset, int32_t fallback) {
    return fits(fixed, offset, 4) ? readI32(fixed, offset) : fallback;
}
inline int16_t fieldI16(Bytes fixed, size_t offset, int16_t fallback) {
    return fits(fixed, offset, 2) ? readI16(fixed, offset) : fallback;
}
inline uint8_t fieldU8(Bytes fixed, size_t offset, uint8_t fallback) {
    return fits(fixed, offset, 1) ? readU8(fixed, offset) : fallback;
}
inline uint64_t fieldU64(Bytes fixed, size_t offset, uint64_t fallback) {
    return fits(fixed, offset, 8) ? readU64(fixed, offset) : fallback;
}
inline int64_t fieldI64(Bytes fixed, size_t offset, int64_t fallback) {
    return fits(fixed, offset, 8) ? readI64(fixed, offset) : fallback;
}
// A page address stored as page number (4 bytes) then file number (2 bytes).
inline PagePointer fieldPagePointer(Bytes fixed, size_t offset) {
    return fits(fixed, offset, 6) ? PagePointer::parse(fixed, offset) : PagePointer{0, 0};
}

// Whether the record's fixed-length part holds at least `minimum` bytes.
inline bool fixedPartHolds(const CatalogRecord& record, size_t minimum) {
    return !record.fixedView().empty() && record.fixedView().size() >= minimum;
}

// The UTF-16 text of variable-length column `index`; empty when the column
// is absent or holds no bytes.
std::string variableColumnText(const CatalogRecord& record, size_t index);

// The name in variable column 0, or a generated one: `prefix` followed by
// the decimal counter, which then grows by one.
std::string nameOrRepairName(const CatalogRecord& record, const char* prefix, uint64_t& repairCounter);

}  // namespace pw::catalog
