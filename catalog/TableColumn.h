#pragma once
// One column of a table, as the catalog describes it (ColumnSchema: what
// the column is) and as its records store it (ColumnPlacement: where its
// value lies), with the key marks a schema display shows. Lengths are kept
// as the catalog stores them (bytes, -1 for max); the declared length in
// the type's own units comes from declaredLength().

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/SqlType.h"

namespace pw {

struct ColumnSchema {
    int32_t columnId = 0;
    std::string name;
    uint8_t systemTypeId = 0;
    int32_t userTypeId = 0;
    // The type's name in the catalog when it is a user-defined alias type
    // ("Phone", "empid"); empty for the system types.
    std::string aliasTypeName;
    TypeCode typeCode = TypeCode::Unknown;
    int16_t maxLength = 0;  // bytes; -1 for the max types
    uint8_t precision = 0;
    uint8_t scale = 0;
    uint32_t collationId = 0;  // 0: no collation (not a character column)
    bool nullable = true;
    bool sparse = false;
    bool rowGuid = false;
    bool identity = false;
    std::string identityText;  // "identity(1,1)" for identity columns
    bool computed = false;
    std::string computedText;  // the expression of a computed column
    // The catalog's row for the column is half lost (no name, or a type no
    // server has): it is named _col<id> and, when no surviving rowset
    // column gives its type, read as raw bytes.
    bool definitionLost = false;

    // The length as declared in T-SQL, in the type's units (-1: max; 0: none).
    int32_t declaredLength() const { return declaredLengthOf(typeCode, maxLength); }
    // "nvarchar(40)", "decimal(10,2)", "int" …
    std::string declaredType() const;
};

struct ColumnPlacement {
    // The column has a place in the records (computed columns that are not
    // persisted have none).
    bool stored = false;
    // The catalog gave a physical position for the column.
    bool placed = false;
    // > 0: the byte offset of a fixed-length value from the record start;
    // < 0: -1 - the index of a variable-length value among the record's
    // variable columns.
    int16_t leafOffset = 0;
    // For a bit column: its bit (0..7) in the byte at leafOffset, when the
    // catalog says; -1 otherwise.
    int8_t bitPosition = -1;
    // 1-based position in the null bitmap; -1 when unknown.
    int32_t nullBit = -1;
    int32_t physicalColumnId = 0;
    // SQL Server 2000 row offset (xoffset): > 0 fixed offset, < 0 variable index.
    int16_t legacyRowOffset = 0;
};

struct KeyMarks {
    bool primaryKey = false;
    bool uniqueKey = false;
    bool clusteredKey = false;
    bool descending = false;
    uint8_t keyOrdinal = 0;
    bool foreignKey = false;
    std::string referencedTable;
    std::string referencedColumn;
};

struct TableColumn {
    ColumnSchema schema;
    ColumnPlacement placement;
    KeyMarks keys;
};

// A physical column of the records that is no column of the table: the
// uniquifier a non-unique clustered index adds to each record, or a column
// dropped by ALTER TABLE whose bytes stay in records written before. Neither
// is shown nor counted as a column; knowing them keeps the other columns'
// places and the records' column counts right.
enum class HiddenColumnKind : uint8_t { Uniquifier, Dropped };

struct HiddenColumn {
    HiddenColumnKind kind = HiddenColumnKind::Uniquifier;
    int32_t rowsetColumnId = 0;
    ColumnPlacement placement;
};

// How the record positions of a table were described.
enum class LayoutForm {
    Rowset,  // leaf offsets and null bits of the rowset columns (2005 and later)
    Legacy,  // the SQL Server 2000 column table, or no physical layout
};

struct TableLayout {
    std::vector<TableColumn> columns;  // in column-id order
    std::vector<HiddenColumn> hiddenColumns;
    // Stored columns the catalog gave no physical place (their rowset
    // column rows are lost): they are read in column order, which the
    // catalog does not prove.
    std::vector<int32_t> unplacedColumnIds;
    LayoutForm form = LayoutForm::Rowset;
    bool legacyCatalog = false;  // the catalog is the SQL Server 2000 one
    uint32_t databaseCollationId = 0;
};

}  // namespace pw
