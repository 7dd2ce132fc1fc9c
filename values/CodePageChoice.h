#pragma once
// Which code page a character column decodes with, and the report of the
// columns whose collation is unknown.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "catalog/ColumnDescriptor.h"

namespace pw {

struct RunContext;

struct CodePageChoice {
    int32_t codePage = 1252;
    // The column's collation id is not in the collation table (nor in the
    // user's collation file): `codePage` is the database default. The caller
    // reports it ("unknown collation id N in column X").
    bool unknownCollation = false;
};

// The code page of a char/varchar/text column (or a character sql_variant
// value):
//  * `userOverride` when given (the user's forced code page), for every
//    column;
//  * the database default for id 0 ("no collation": a non-character
//    column) — the code page of `databaseCollationId`, 1252 when that is 0,
//    unknown or a Unicode-only collation;
//  * the code page of the column's collation (app/Collations.h: the user's
//    collation file, then the compiled table);
//  * the database default for an unknown id, with unknownCollation set, and
//    for a Unicode-only collation (code page 0; no char data can have it).
// Cheap enough to call per column: no allocation, no file access after the
// first call of the process (which may read the user's collation file).
CodePageChoice resolveCodePage(uint32_t columnCollationId, uint32_t databaseCollationId,
                               std::optional<int> userOverride);

// The warning for one column: "unknown collation id N in column T.C;
// decoded with code page P (the database default)".
std::string formatUnknownCollation(const std::string& table, const ColumnDescriptor& column, int32_t codePage);

// Sends the warning above through the context's message sink (a log line)
// for every char, varchar and text column of `layout` that the run decodes
// with the database default because its collation id is unknown (see
// codePageForColumn in values/CodePageText.h). Returns the number of
// columns reported.
size_t reportUnknownCollations(const std::string& table, const std::vector<ColumnDescriptor>& layout,
                               const RunContext& context);

}  // namespace pw
