#pragma once
// Exports a recovered database, or the tables asked for (by object id),
// through one of the writers: every user table's schema and rows, then
// foreign keys and the definitions of views, procedures, functions and
// triggers.
//
// One bad table never stops the export: a table whose columns could not be
// recovered is left out with the reason in the summary; names a target
// cannot hold (empty, holding U+0000, or repeated) are replaced by
// generated ones ("_col7", "_table1237") and noted; a table the target
// refuses is left out with the target's reason. Only a target that cannot
// be written at all (a file that exists without overwrite, a full disk)
// ends the export.
//
// Each table is read with a damage tally of its own (large values
// included); the summary names it per table and the database's tally
// receives it. Progress, status and "Saved N rows of TABLE to PATH" lines
// go through the job's sink; its Stop ends the export after the current
// page of rows. `read` says which records are written (deleted ones too,
// the decoding threads); `collations` names the collations the script
// writes (the compiled table of app/Collations.h when empty).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CollationList.h"
#include "app/JobControl.h"
#include "export/ExportNames.h"
#include "export/ExportOptions.h"
#include "export/TableWriter.h"
#include "storage/DamageTally.h"
#include "values/TableReadOptions.h"

namespace pw {

class OpenedDatabase;

struct TableExportSummary {
    int32_t objectId = -1;
    std::string table;        // "schema.name" (the generated names where they were replaced)
    std::string outputName;   // the name it was written under (see TableSchema)
    std::string path;         // where it went; empty when skipped
    bool skipped = false;     // not written; `note` says why
    std::string note;         // why it was skipped, or which names were replaced
    uint64_t rows = 0;
    uint64_t undecodableValues = 0;  // written as NULL
    DamageTally damage;       // what reading the table met
};

struct ExportSummary {
    std::vector<TableExportSummary> tables;
    bool stopped = false;
    bool ok = true;
    std::string error;  // why the export failed (ok false)
    // The output that exists and was not replaced (overwrite not allowed),
    // when that is why the export failed.
    std::string existingOutput;
};

// The writer for a target.
std::unique_ptr<TableWriter> makeTableWriter(const ExportOptions& options, const CollationList& collations,
                                             int64_t databaseCollationId);

ExportSummary exportDatabase(const OpenedDatabase& database, const JobControl& job, const ExportOptions& options,
                             const ReadChoices& read = {}, const CollationList& collations = {});

// Every user table as an export of all tables to `target` plans it, in
// the export's order: names every target can hold, keys, defaults, checks
// and the foreign keys to tables that are written too. A table the export
// leaves out has its reason in skipReason. No rows are read; what the
// planning met (names no target can hold) goes to the database's tally.
struct PlannedTableSchema {
    TableSchema schema;
    std::string skipReason;  // empty: the table is written
};
std::vector<PlannedTableSchema> planExportTables(const OpenedDatabase& database, ExportTarget target);

}  // namespace pw
