#pragma once
// What an export did, table by table: the engine's account that the
// command line prints, the desktop shows and every target records inside
// its output (the SQL script's closing comment, SQLite's table _export,
// the CSV folder's _export.csv), so that an output that was stopped or
// failed says so itself.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "storage/DamageTally.h"

namespace pw {

enum class TableExportStatus {
    Complete,    // every row the read gave was written
    Stopped,     // Stop (or a signal) ended the export while this table was written
    Failed,      // the target could not be written while this table was written
    Skipped,     // left out for a reason (`note`): no columns, a name the target refuses
    NotWritten,  // never reached: the export ended before it
};

// "complete", "stopped", "failed", "skipped", "not written".
std::string_view tableExportStatusName(TableExportStatus status);

// A column of the table that the output does not hold, and why.
struct LeftOutColumn {
    std::string name;
    std::string reason;
};

struct TableExportSummary {
    int32_t objectId = -1;
    std::string table;       // "schema.name" (the generated names where they were replaced)
    std::string outputName;  // the name it was written under (see TableSchema)
    std::string path;        // where it went; empty when not written
    TableExportStatus status = TableExportStatus::NotWritten;
    bool skipped = false;  // not written; `note` says why (status Skipped or NotWritten)
    std::string note;      // why it was skipped, or which names were replaced
    uint64_t rows = 0;
    uint64_t undecodableValues = 0;  // written as NULL
    // Where the last row written came from ("page 1:345 slot 6"); empty
    // when no row was written. Names where a stopped table ends.
    std::string lastRowOrigin;
    std::vector<LeftOutColumn> leftOutColumns;
    DamageTally damage;  // what reading the table met
};

struct ExportSummary {
    // Every table the export planned, in its order; those after a stop or
    // a failure with status NotWritten.
    std::vector<TableExportSummary> tables;
    bool stopped = false;
    bool ok = true;
    std::string error;  // why the export failed (ok false)
    // The output that exists and was not replaced (overwrite not allowed),
    // when that is why the export failed.
    std::string existingOutput;

    // Every table complete or skipped for a reason, nothing stopped or failed.
    bool complete() const { return ok && !stopped; }
};

// One line of the account: "dbo.Orders: stopped after 1200 rows (last row
// from page 1:345 slot 6)", "dbo.Customers: not written".
std::string tableOutcomeText(const TableExportSummary& table);

// The table the export was in when it stopped or failed; null when it
// ended between tables or completed.
const TableExportSummary* interruptedTable(const ExportSummary& summary);

// Lines of text that say how an export ended: its first line "complete",
// "stopped" or "failed: reason", then one line per table that is not
// complete. The SQL script's closing comment and the desktop's log use it.
std::vector<std::string> exportOutcomeLines(const ExportSummary& summary);

}  // namespace pw
