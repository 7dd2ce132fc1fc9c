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
#include "storage/PagePointer.h"

namespace pw {

// (object id, column id) -> the expression of a computed column.
using ComputedColumnTexts = std::map<std::pair<int32_t, int32_t>, std::string>;

// The pages of an allocation unit no table owns (lost and found), read as
// a table of their own: the pages are nobody's table, so no allocation
// lists them and their damage is nobody's loss.
struct OrphanPages {
    std::vector<PagePointer> pages;  // the unit's pages found at their place, in file order
    // No table's layout fits the records: each record gives its fixed part
    // and its variable columns as bytes.
    bool rawRecords = false;
};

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
    // Set for an orphan allocation unit: the rows are read from these
    // pages alone, each taken only when its header names the unit and its
    // own place, with state orphan (catalog/TablePagePlan.h).
    std::optional<OrphanPages> orphan;

    bool found() const { return object.objectId != -1; }
    bool hasRows() const { return found() && !layout.columns.empty(); }
};

}  // namespace pw
