#pragma once
// Lost and found, read: the orphan allocation units of a database (pages no
// table of the catalog owns, see catalog/OrphanUnits.h) surveyed and read
// as rows. A unit's records are read with the layout of a catalog table
// whose records they fit (column count and fixed part alike: a dropped
// table's leftovers usually fit the table that replaced it), otherwise as
// raw records: the fixed part and each variable column as bytes. Every row
// keeps its origin, with state orphan (ghost records, when asked for, keep
// state ghost).
//
// A page is taken only when its header names the unit and its own place;
// the pages are read without counting their damage (they are nobody's
// table).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "base/StopSignal.h"
#include "catalog/OrphanUnits.h"
#include "catalog/TableSelection.h"
#include "rows/RowBatch.h"

namespace pw {

class OpenedDatabase;

struct LostUnit {
    OrphanUnit unit;
    std::vector<PagePointer> pages;  // those at their place
    uint64_t records = 0;            // data records in their slot arrays
    // The table whose layout the records fit (-1: none; read raw), and how
    // many tables fit.
    int32_t layoutTableId = -1;
    size_t fittingTables = 0;
    // Raw reading: the most variable columns a record holds.
    size_t variableColumns = 0;
};

// The orphan units with pages at their place, surveyed (runs the
// whole-file pass when it has not run).
std::vector<LostUnit> surveyLostAndFound(const OpenedDatabase& database, StopSignal stop = {});

// The columns a lost unit's rows have: the fitting table's layout, or
// `_fixed`, `_var1` … `_varN` (binary). The object is named by the unit.
TableSelection lostUnitSelection(const OpenedDatabase& database, const LostUnit& lost);

struct LostUnitReadResult {
    uint64_t rows = 0;
    bool stopped = false;
};

// Reads a lost unit one page at a time (the record list pages through it
// as through a table). Everything given must outlive the reader.
class LostUnitReader {
public:
    LostUnitReader(const OpenedDatabase& database, const LostUnit& lost, bool includeGhosts,
                   bool readLargeValues = true);
    ~LostUnitReader();
    LostUnitReader(const LostUnitReader&) = delete;
    LostUnitReader& operator=(const LostUnitReader&) = delete;

    // The columns the rows have (lostUnitSelection).
    const TableSelection& selection() const { return selection_; }
    // Decodes the records of `page` into `rows` (emptied first, for the
    // selection's columns). False, with no rows, when the page cannot be
    // read or its header does not name the unit and its own place.
    bool readPage(PagePointer page, RowBatch& rows);

private:
    struct Decoding;
    const OpenedDatabase& database_;
    const LostUnit& lost_;
    bool includeGhosts_ = false;
    TableSelection selection_;
    std::unique_ptr<Decoding> decoding_;
};

// Reads the unit's records page by page; `onPage` returns false to end.
LostUnitReadResult readLostUnit(const OpenedDatabase& database, const LostUnit& lost, bool includeGhosts,
                                const std::function<bool(const RowBatch& rows)>& onPage, StopSignal stop = {});

}  // namespace pw
