#pragma once
// One display page of the record list, as the display thread hands it to
// the window in one piece: the listed columns of the table, the listed rows
// of the page (their values and origins, bytes owned by the page), where
// the page stands in the table's listing and whether its fill was stopped.
// A page is immutable once handed over, so the window may keep it and read
// it while the display thread goes on with the next one.
//
// "Listed" rows are the rows the record list shows: a row whose first value
// is NULL or empty and whose later values are all empty is left out (an
// unused record), as the record list has always done.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/TableColumn.h"
#include "rows/RowBatch.h"

namespace pw {

constexpr int32_t kRowsPerDisplayPage = 1000;
constexpr const char* kNullText = "NULL";
// Heading of the column that names each row's record state.
constexpr const char* kRecordStateHeading = "Record State";

struct RecordColumn {
    std::string name;
    std::string declaredType;  // "nvarchar(40)"
    size_t valueIndex = 0;     // the value's index in a row of the table
    bool numeric = false;      // numbers: right-aligned
};

struct RecordPage {
    // The display this page belongs to (the window drops pages of a display
    // it has moved on from).
    uint64_t generation = 0;
    int32_t tableId = -1;
    // The rows of an orphan allocation unit (lost and found): the unit;
    // tableId is then -1. 0 for a table.
    uint64_t lostUnitId = 0;
    std::string schemaName;
    std::string tableName;
    std::vector<RecordColumn> columns;
    // Deleted records are shown: the list has a record state column.
    bool withRecordState = false;
    // The listed rows, in listing order.
    RowBatch rows;
    int32_t pageNumber = 1;  // 1-based
    int64_t firstRow = 0;    // 1-based number of the first row in the table's listing; 0 without rows
    bool stopped = false;    // Stop ended the fill before the page was full
    // The rows were put in order over the whole table (sorted listing).
    std::string sortedBy;  // the column's name; empty for the table's own order
    bool sortedDescending = false;

    size_t rowCount() const { return rows.size(); }
    int64_t lastRow() const { return rows.empty() ? firstRow : firstRow + int64_t(rows.size()) - 1; }
};

// The totals of a table's listing, known once the table was walked to its end.
struct ListingTotals {
    bool known = false;
    int64_t rows = 0;
    int32_t pages = 0;
};

// Whether the column has a column in the record list: columns without a
// place in the records (computed, not persisted) are left out unless the
// catalog is the SQL Server 2000 one.
bool isListedColumn(const TableColumn& column, bool legacyCatalog);
// The record list's columns of `layout`, in order.
std::vector<RecordColumn> recordColumnsOf(const TableLayout& layout);

// Whether a value shows as empty text in the record list (NULL does not:
// it shows "NULL").
bool isBlankValue(const Value& value);
// Whether a row is left out of the record list (see above).
bool isUnlistedRow(const RowView& row, const std::vector<RecordColumn>& columns);

// The text of a value in the record list: "NULL" for NULL, otherwise the
// value formatter's text.
std::string listedText(const Value& value);
// The texts a row shows: one per listed column, then (with
// `withRecordState`) the name of the row's record state.
std::vector<std::string> listedValues(const RowView& row, const std::vector<RecordColumn>& columns,
                                      bool withRecordState = false);
// Every row of the page as listedValues gives it.
std::vector<std::vector<std::string>> listedRows(const RecordPage& page);

// The text rule of an unused row over the texts of listedValues: the first
// is empty or "NULL", every later one is empty.
bool isEmptyRow(const std::vector<std::string>& values);

// The page label: "Page 2 of 3 — rows 1001–2000 of 2155" once the totals
// are known, "Page 1 — rows 1–1000" before; "Page 1 — no rows" for an
// empty page; a stopped fill adds " (stopped)", a sorted listing
// ", sorted by Name" (and " descending").
std::string formatPageLabel(const RecordPage& page, const ListingTotals& totals);

}  // namespace pw
