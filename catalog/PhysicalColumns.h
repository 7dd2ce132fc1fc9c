#pragma once
// Placing a table's columns in its records from the catalog's rowset
// columns: where each column's value lies, which physical columns are no
// column of the table (the uniquifier of a non-unique clustered index, the
// columns dropped by ALTER TABLE), and which rowset columns lost their
// column row (named _col<id>, typed from the rowset column). Stored columns
// the rowset columns do not place are listed as unplaced, never guessed.

#include <vector>

#include "catalog/TableColumn.h"
#include "catalog/rows/RowsetColumnInfoRow.h"
#include "catalog/rows/RowsetColumnRow.h"

namespace pw {

// 2008 and later: the rows of sysrscols for the table's rowset.
void placeByRowsetColumns(TableLayout& layout, const std::vector<const RowsetColumnRow*>& rowsetColumns);

// The 2005 release: the physical columns (object 13) and the rowset
// columns that name them (object 4).
void placeByPhysicalColumns(TableLayout& layout, const std::vector<RowsetColumnInfoRow>& physicalColumns,
                            const std::vector<RowsetColumnLinkRow>& links);

// No rowset column survived: every stored column is read in column order,
// which the catalog does not prove, and listed as unplaced.
void placeInColumnOrder(TableLayout& layout);

}  // namespace pw
