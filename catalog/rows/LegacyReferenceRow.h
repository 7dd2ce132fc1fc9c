#pragma once
// One foreign key of a SQL Server 2000 catalog as sysreferences (object id
// 14) records it: the constraint, the referencing and the referenced table,
// and the column ids of both sides in key order.

#include <cstdint>
#include <vector>

namespace pw {

struct LegacyReferenceRow {
    int32_t constraintId = -1;
    int32_t tableId = -1;
    int32_t referencedTableId = -1;
    std::vector<int16_t> columnIds;
    std::vector<int16_t> referencedColumnIds;
};

}  // namespace pw
