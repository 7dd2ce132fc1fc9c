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
// writes (the compiled table of base/Collations.h when empty).
//
// However it ends, the summary lists every planned table with its status
// (complete, stopped, failed, skipped, not written) and the writer records
// that account inside the output (TableWriter::writeOutcome), so that a
// stopped or failed output says so itself.
//
// Computed columns that are not persisted have no stored value: the SQL
// script declares them AS (expression); SQLite declares a generated column
// where the expression translates (export/SqliteExpression.h) and leaves
// the column out otherwise; CSV leaves them out. The summary names each
// column left out and why. A persisted computed column is read and saved
// like any other.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/CollationList.h"
#include "base/JobControl.h"
#include "export/ExportNames.h"
#include "export/ExportOptions.h"
#include "export/ExportSummary.h"
#include "export/TableWriter.h"
#include "rows/TableReadOptions.h"
#include "storage/DamageTally.h"

namespace pw {

class OpenedDatabase;

// The writer for a target.
std::unique_ptr<TableWriter> makeTableWriter(const ExportOptions& options, const CollationList& collations,
                                             int64_t databaseCollationId);

ExportSummary exportDatabase(const OpenedDatabase& database, const JobControl& job, const ExportOptions& options,
                             const ReadChoices& read = {}, const CollationList& collations = {});
// The same through a writer the caller made (makeTableWriter's, or one
// that wraps it).
ExportSummary exportDatabase(const OpenedDatabase& database, const JobControl& job, const ExportOptions& options,
                             TableWriter& writer, const ReadChoices& read = {});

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
