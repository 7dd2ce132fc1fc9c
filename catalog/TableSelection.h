#pragma once
// What selecting a table gives its caller: the table's identity, its column
// layout (schema facts and physical placement), the rowset and allocation
// units its rows live in, and the row count the catalog records. A plain
// value; selecting another table changes nothing in it.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalog/TableColumn.h"
#include "catalog/rows/AllocationUnitRow.h"
#include "catalog/rows/CatalogObject.h"
#include "catalog/rows/LegacyIndexRow.h"
#include "catalog/rows/RowsetRow.h"

namespace pw {

// (object id, column id) -> the expression of a computed column.
using ComputedColumnTexts = std::map<std::pair<int32_t, int32_t>, std::string>;

struct TableSelection {
    CatalogObject object;  // object id -1 when nothing was selected
    std::string schemaName;
    TableLayout layout;  // empty for objects without rows of their own
    // 2005 and later: the heap or clustered rowset, its in-row data unit,
    // and every unit of every rowset of the object.
    RowsetRow rowset;
    AllocationUnitRow unit;
    std::vector<AllocationUnitRow> units;
    // SQL Server 2000: the clustered index row, when the table has one.
    std::optional<LegacyIndexRow> legacyClustered;
    int64_t catalogRowCount = -1;  // -1: the catalog records none

    bool found() const { return object.objectId != -1; }
    bool hasRows() const { return found() && !layout.columns.empty(); }
};

}  // namespace pw
