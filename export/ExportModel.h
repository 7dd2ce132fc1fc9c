#pragma once
// What the export writers receive: a table's identity and schema as the
// catalog describes it, with names every target can hold; its rows as
// typed values (RowView, one value per column of the schema, in order);
// and the definitions of views, procedures, functions and triggers.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/TableColumn.h"
#include "catalog/TableConstraints.h"
#include "values/Value.h"

namespace pw {

struct TableSchema {
    int32_t objectId = -1;
    std::string schemaName = "dbo";
    std::string name;
    // The name the table is written under where a target keeps all tables
    // in one namespace (CSV file names, SQLite table names): the name for
    // tables of dbo, "schema.name" for the others, with "_2", "_3" … added
    // when two tables would otherwise meet (names that differ only in
    // letter case or in characters a file name cannot hold).
    std::string outputName;
    // The columns the rows carry, in column-id order. Names are usable:
    // not empty, no U+0000, unique regardless of ASCII letter case (the
    // export replaced any other by "_col<id>").
    std::vector<TableColumn> columns;
    std::vector<KeyConstraint> keys;
    std::vector<CheckConstraint> checks;
    std::vector<DefaultConstraint> defaults;
    std::vector<ForeignKey> foreignKeys;
    // Indexes that are no key, created after the rows are in.
    std::vector<IndexDefinition> indexes;
};

struct ModuleDefinition {
    std::string schemaName = "dbo";
    std::string name;
    std::string type;  // "V ", "P ", "FN", "IF", "TF", "TR"
    std::string text;
};

// A computed column the script declares as "AS (expression)": its
// expression is known, or it has no stored value to insert.
bool isScriptedAsComputed(const TableColumn& column);
// Columns a table's INSERT statements name: not computed, and not
// timestamp (the server fills rowversion columns itself).
bool isInsertableColumn(const TableColumn& column);

// Whether a writer can write `value` as what it is. False for a value
// whose bytes did not fit its type (Invalid), a large value left unread,
// a floating value that is not finite, a decimal of more than 38 digits,
// date and time parts outside their type's range, and a GUID that is not
// 16 bytes: writers write those as NULL and count them.
bool isWritableValueOfRangedKind(const Value& value);
inline bool isWritableValue(const Value& value) {
    switch (value.kind) {
        case ValueKind::Null:
        case ValueKind::Boolean:
        case ValueKind::Integer:
        case ValueKind::Money:
        case ValueKind::Binary:
        case ValueKind::Text:
        case ValueKind::Xml: return true;
        default: return isWritableValueOfRangedKind(value);
    }
}

}  // namespace pw
