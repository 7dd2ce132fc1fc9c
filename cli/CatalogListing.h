#pragma once
// Shared by the catalog verbs (tables, schema, files): the output format
// option, object kinds, type codes and TSV cells.

#include <string>

#include "catalog/Database.h"
#include "cli/Command.h"

namespace pw::cli {

enum class OutputFormat { Text, Tsv, Json };

// Reads --format (text, tsv or json); prints a usage error and returns false
// for anything else.
bool outputFormatOf(const Arguments& arguments, OutputFormat& format);

// The kind an object type belongs to in listings ("user table", "view" …),
// with the order of the kinds.
struct ObjectKind {
    int order;
    const char* name;
};
ObjectKind objectKindOf(const std::string& type);

// Whether `definition` prints a script for objects of `type`: tables,
// views, procedures, functions, triggers, defaults, rules, keys and
// constraints (CLR modules and system objects have none).
bool hasScript(const std::string& type);

// An object type code as printed: without the catalog's padding ("U", "PK").
std::string typeCode(const std::string& type);

// "Orders" for a table of dbo, "sales.Orders" for the others.
std::string listedName(const Database& database, const CatalogObject& object);

// A name or text as one cell of a tab-separated line: TAB, LF, CR and
// backslash written \t, \n, \r and \\, as the row listing writes them
// (export/RowText.h), so that every listing reads back losslessly.
std::string tsvCell(const std::string& text);

}  // namespace pw::cli
