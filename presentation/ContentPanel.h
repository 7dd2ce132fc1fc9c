#pragma once
// The record list of the content panel as the display code prepares it:
// emptied before each selection and given one list column per shown column
// of the selected table (and, while deleted records are shown, one column
// that names each row's record state).

#include "catalog/TableColumn.h"
#include "presentation/ContentSink.h"

namespace pw {

// Width of every record list column, in pixels.
constexpr int kRecordColumnWidth = 200;
// Heading of the column that names each row's state (live, ghost, carved,
// forwarded, orphan) while deleted records are shown.
constexpr const char* kRecordStateHeading = "Record State";

// When `columnCount` is not 0: deletes every row of the record list, then
// list column 0 that many times (never the list's trailing filler column,
// so a count larger than the columns present deletes only those). In every
// case empties the definition window.
void clearContentPanel(ContentSink& content, int columnCount);

// Whether the column has a column in the record list: columns without a
// place in the records (computed, not persisted) are left out unless the
// catalog is the SQL Server 2000 one.
bool isListedColumn(const TableColumn& column, bool legacyCatalog);

// Deletes every row, then inserts one left-aligned list column per listed
// column of `layout`, in order, headed by the column name, and after them
// the record state column when `withRecordState`; numbered 0, 1, 2 …
// without gaps. Returns the number of list columns inserted.
int setupRecordColumns(ContentSink& content, const TableLayout& layout, bool withRecordState);

}  // namespace pw
