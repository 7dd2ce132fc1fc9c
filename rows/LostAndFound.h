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
// A unit is read as a table by the table reader (rows/TableReader.h): its
// selection (lostUnitSelection) names its pages, each taken only when its
// header names the unit and its own place, read without counting their
// damage (they are nobody's table).

#include <cstdint>
#include <vector>

#include "base/StopSignal.h"
#include "catalog/OrphanUnits.h"
#include "catalog/TableSelection.h"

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
// `_fixed`, `_var1` … `_varN` (binary). The object is named by the unit;
// its pages are the unit's (TableSelection::orphan).
TableSelection lostUnitSelection(const OpenedDatabase& database, const LostUnit& lost);

}  // namespace pw
