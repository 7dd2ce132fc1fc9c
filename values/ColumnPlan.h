#pragma once
// How the decoder reads each column of a table, worked out once per table
// from its layout: where the value lies in a record, how many bytes it
// takes, how its null bit is found and which code page its characters use.
// Nothing on the decoding path parses a type text or looks a collation up.

#include <cstdint>
#include <vector>

#include "catalog/TableColumn.h"
#include "values/CompressedValues.h"
#include "values/TextDecoding.h"

namespace pw {

enum class ColumnStorage : uint8_t {
    Fixed,      // in the fixed part of the record
    Bit,        // in a byte of the fixed part shared by up to eight bit columns
    Variable,   // among the variable-length columns
    Sparse,     // in the sparse vector of the column set
    NotStored,  // computed and not persisted: no place in the record
};

struct ColumnPlan {
    size_t index = 0;  // position in the layout
    const TableColumn* column = nullptr;
    TypeCode type = TypeCode::Unknown;
    ColumnStorage storage = ColumnStorage::Fixed;
    uint32_t width = 0;           // Fixed, and Sparse of a fixed-length type: the value's bytes; Bit: 1
    int32_t placementOffset = 0;  // leaf offset, or the SQL Server 2000 row offset
    int32_t nullBit = -1;         // 1-based position in the null bitmap; <= 0 unknown
    int32_t physicalColumnId = 0;
    int32_t columnId = 0;
    int8_t bitPosition = -1;
    bool placed = false;  // the catalog gave this column a physical place
    uint8_t precision = 0;
    uint8_t scale = 0;
    int32_t codePage = 1252;
    bool unknownCollation = false;
    CompressedColumnType compressed;
};

struct TablePlan {
    std::vector<ColumnPlan> columns;
    LayoutForm form = LayoutForm::Rowset;
    bool legacyCatalog = false;
    // Columns are placed by their SQL Server 2000 row offsets.
    bool legacyPlacement = false;
    // The system definition tables: no null tests (their layout carries no
    // physical positions).
    bool definitionRows = false;
    size_t storedColumnCount = 0;  // columns with a place in the records
    // The largest number of columns a record of this table can carry; a
    // record claiming more is not one of the table's.
    size_t maximumRecordColumns = 0;
};

TablePlan makeTablePlan(const TableLayout& layout, const TextDecoding& text, bool definitionRows = false);

// The end of the fixed part (from the record start) the plan's placed
// fixed-length columns imply; 0 when the layout does not place them all.
size_t expectedFixedEnd(const TablePlan& plan);

}  // namespace pw
