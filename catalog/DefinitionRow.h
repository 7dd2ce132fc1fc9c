#pragma once
// One row of the object definition table (sysobjvalues; syscomments in SQL
// Server 2000 files): the owning object's id, the sub-id (column id for
// computed columns, number for procedures) and the stored bytes of the
// piece of text.

#include <cstdint>
#include <vector>

namespace pw {

struct DefinitionRow {
    int32_t objectId = 0;
    int32_t subId = 0;
    std::vector<uint8_t> bytes;
};

}  // namespace pw
