#pragma once
// Rows of the two column layout tables of the 2005 release: object id 13
// (leaf offset and null bit per column) and object id 4 (column ordinal).

#include <cstdint>

namespace pw {

// Object 13: one physical column of a rowset, keyed by its physical id.
struct RowsetColumnInfoRow {
    uint64_t rowsetId = 0;
    int32_t columnId = 0;  // the physical column id
    int16_t leafOffset = 0;
    int16_t nullBit = 0;
    int32_t status = 0;
    uint8_t systemTypeId = 0;
    int16_t maxLength = 0;
    uint8_t precision = 0;
    uint8_t scale = 0;
    uint32_t collationId = 0;
};

// Object 4: a rowset column (its id is the table's column id, 0 the
// uniquifier) and the physical column that holds it.
struct RowsetColumnLinkRow {
    uint64_t rowsetId = 0;
    int32_t columnId = 0;       // the rowset column id
    int32_t columnOrdinal = 0;  // the physical column id
};

}  // namespace pw
