// export FILE --to sql|csv|sqlite|postgresql|mariadb --out PATH: saves what was recovered.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "cli/DisplayWidth.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "cli/StopOnSignal.h"
#include "export/ExportManifest.h"
#include "export/Exporter.h"
#include "export/ServerAddress.h"

namespace pw::cli {
namespace {

constexpr const char* kDetails =
    "--out names a file for the targets that write one (sql, sqlite) and a folder for those that write several "
    "(csv: one file per table, named after it; sql with --script-per-table: one script per table and one for the "
    "foreign keys and modules). A folder is made when missing. An existing file is never replaced without --force.\n"
    "The SQL script holds CREATE SCHEMA for schemas other than dbo, CREATE TABLE with keys, defaults and checks, "
    "INSERT batches of up to 1000 rows, then foreign keys and the definitions of views, procedures, functions and "
    "triggers, separated by GO. csv is RFC 4180 (the dialect of rows --format csv). sqlite keeps decimal and money "
    "as text with every digit.\n"
    "Without --tables, pages no table owns (a dropped table's leftovers, a table whose catalog rows are lost) are "
    "saved as tables lost_and_found_1, _2 … once the whole-file pass has found them (it runs on damage, in "
    "Advanced mode, or with --scan): each with the columns of the table whose layout its records fit, or as raw "
    "parts (_fixed, _var1 …).\n"
    "postgresql and mariadb load the tables into a database server: --out is its address "
    "(postgresql://user@host:port/db or any libpq connection string; mariadb://user@host:port/db, "
    "mariadb://user@localhost/db?socket=PATH). The password comes from the server client's usual places (libpq: "
    "PGPASSWORD, ~/.pgpass; MariaDB: ~/.my.cnf [client], or the address) and is never shown. Each table is loaded in "
    "a transaction of its own and checked after the load (row count, and per column the values' count and their "
    "sum or total length); a table that fails is rolled back, and the export stops there with exit code 1, naming "
    "the tables loaded before it and those not written. A table that exists is never replaced without --force, "
    "which replaces only the tables being written. The column types are in the README.\n"
    "The summary on stdout names, per table, its status (complete, stopped, failed, skipped, not written), the rows "
    "written, the values that could not be decoded (written as NULL), the damage its read met and where it went, or "
    "why it was left out, and the columns left out (computed columns that are not persisted have no stored value: "
    "the script declares them AS (expression), sqlite declares a generated column where the expression translates, "
    "csv leaves them out).\n"
    "Every output records how the export ended: the script's closing comment, the sqlite table _export, the csv "
    "folder's _export.csv (one row per table: status, rows written, damage, where a stopped table ended, columns "
    "left out). SIGINT or SIGTERM stops the export after the rows being written: the output is closed with that "
    "account (the table and row where it stopped, the tables not written) and the exit code is 130 or 143.";

// "Orders, [Order Details]" -> "Orders", "[Order Details]": items
// separated by commas outside brackets and quotes, blanks around them
// dropped.
std::vector<std::string> splitTableList(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    char closing = 0;
    auto finish = [&] {
        const size_t first = item.find_first_not_of(" \t");
        if (first != std::string::npos) items.push_back(item.substr(first, item.find_last_not_of(" \t") - first + 1));
        item.clear();
    };
    for (char c : text) {
        if (closing) {
            if (c == closing) closing = 0;
        } else if (c == '[') {
            closing = ']';
        } else if (c == '"') {
            closing = '"';
        } else if (c == ',') {
            finish();
            continue;
        }
        item.push_back(c);
    }
    finish();
    return items;
}

// After a server target failed: the tables loaded before (complete and
// checked), then every other table as not written.
void reportServerTables(const ExportSummary& summary) {
    // Every planned table is in the summary with how it ended.
    for (const TableExportSummary& table : summary.tables) {
        switch (table.status) {
            case TableExportStatus::Complete:
                writeOut("loaded      " + table.table + " (" + std::to_string(table.rows) + " rows, checked)\n");
                break;
            case TableExportStatus::Skipped: writeOut("skipped     " + table.table + ": " + table.note + "\n"); break;
            default: writeOut("not written " + table.table + ": " + tableOutcomeText(table) + "\n"); break;
        }
    }
}

std::string refusal(const std::string& path) { return path + " exists; not overwritten (--force replaces it)"; }

int runExport(const Arguments& arguments) {
    if (!arguments.has("to") || !arguments.has("out")) {
        printUsage("export");
        return kExitUsage;
    }
    ExportOptions options;
    const std::string target = arguments.value("to");
    if (target == "sql") options.target = ExportTarget::SqlScript;
    else if (target == "csv") options.target = ExportTarget::Csv;
    else if (target == "sqlite") options.target = ExportTarget::Sqlite;
    else if (target == "postgresql") options.target = ExportTarget::Postgres;
    else if (target == "mariadb") options.target = ExportTarget::MariaDb;
    else {
        printError("unknown target '" + target + "' (sql, csv, sqlite, postgresql or mariadb)");
        return kExitUsage;
    }
    const bool toServer = options.target == ExportTarget::Postgres || options.target == ExportTarget::MariaDb;
    if (arguments.has("schema-prefix") && !toServer) {
        printError("--schema-prefix applies to --to postgresql and --to mariadb");
        return kExitUsage;
    }
    options.serverSchemaPrefix = arguments.value("schema-prefix");
    options.schemaOnly = arguments.has("schema-only");
    options.provenance = arguments.has("provenance");
    options.compatibleInserts = arguments.has("compatible");
    options.scriptPerTable = arguments.has("script-per-table");
    options.saveCollation = arguments.has("collation");
    options.keepMaxLength = !arguments.has("no-max");
    options.overwrite = arguments.has("force");
    options.sourcePath = arguments.positionals[0];
    if (options.target != ExportTarget::SqlScript &&
        (options.compatibleInserts || options.scriptPerTable || options.saveCollation || arguments.has("no-max"))) {
        printError("--compatible, --script-per-table, --collation and --no-max apply to --to sql");
        return kExitUsage;
    }

    // Where the output goes: one file, or a folder of files.
    const std::string out = arguments.value("out");
    const bool oneFile = !toServer && (options.target == ExportTarget::Sqlite ||
                                       (options.target == ExportTarget::SqlScript && !options.scriptPerTable));
    std::error_code ec;
    if (toServer) {
        if (options.target == ExportTarget::MariaDb) {
            std::string error;
            if (!parseMariaDbAddress(out, error)) {
                printError("--out " + redactedAddress(out) + ": " + error);
                return kExitUsage;
            }
        }
        options.outputPath = out;
    } else if (oneFile) {
        if (std::filesystem::is_directory(out, ec)) {
            printError("--out " + out + " is a folder; --to " + target + " writes one file: name the file" +
                       (options.target == ExportTarget::SqlScript ? " (or add --script-per-table for a folder)" : ""));
            return kExitUsage;
        }
        if (!options.overwrite && std::filesystem::exists(out, ec)) {
            printError(refusal(out));
            return kExitUnreadable;
        }
        if (options.target == ExportTarget::SqlScript) options.scriptFile = out;
        options.outputPath =
            options.target == ExportTarget::Sqlite ? out : std::filesystem::path(out).parent_path().string();
    } else {
        if (std::filesystem::exists(out, ec) && !std::filesystem::is_directory(out, ec)) {
            printError("--out " + out + " is a file; --to " + target +
                       (options.scriptPerTable ? " --script-per-table" : "") + " writes a folder of files");
            return kExitUsage;
        }
        options.outputPath = out;
    }

    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {.readsRows = true}, exitCode);
    if (!input) return exitCode;
    const OpenedDatabase& database = *input->database;
    for (const std::string& name : splitTableList(arguments.value("tables"))) {
        auto isUserTable = [](const CatalogObject& object) { return object.type == "U "; };
        ResolvedObject resolved = resolveObject(database.catalog(), name, isUserTable, "user table");
        if (!resolved.object) {
            printError(wrongKindError(database.catalog(), name, arguments.positionals[0], "user table",
                                      resolved.error + " in " + arguments.positionals[0]));
            return kExitUsage;
        }
        options.tableIds.push_back(resolved.object->objectId);
    }
    if (arguments.has("tables") && options.tableIds.empty()) {
        printError("--tables names no table");
        return kExitUsage;
    }
    options.databaseName = scriptBaseName(database.file().databaseName());

    ExportSummary summary;
    int stopSignal = 0;
    {
        StopOnSignal stopOnSignal(input->stop);
        summary = exportDatabase(database, input->job(), options, input->read, input->collations);
        stopSignal = stopOnSignal.signalNumber();
    }
    input->sink.finishLine();
    if (!summary.ok) {
        if (!summary.existingOutput.empty()) {
            // Refused before anything was replaced: nothing more to say.
            printError(refusal(summary.existingOutput));
            return kExitUnreadable;
        }
        printError(summary.error);
        if (toServer) {
            reportServerTables(summary);
        } else {
            for (const TableExportSummary& table : summary.tables)
                if (table.status == TableExportStatus::Failed || table.status == TableExportStatus::NotWritten)
                    printError(tableOutcomeText(table));
        }
        return kExitUnreadable;
    }
    uint64_t rows = 0, undecodable = 0;
    size_t written = 0, skipped = 0;
    size_t nameWidth = 5;
    for (const TableExportSummary& table : summary.tables) nameWidth = std::max(nameWidth, displayWidth(table.table));
    auto line = [&](const std::string& table, const std::string& status, const std::string& rowCount,
                    const std::string& values, const std::string& damage, const std::string& where) {
        writeOut(padRight(table, nameWidth) + " " + padRight(status, 11) + " " + padLeft(rowCount, 12) + " " +
                 padLeft(values, 12) + " " + padLeft(damage, 8) + "  " + where + "\n");
    };
    line("table", "status", "rows", "undecodable", "damage", "written to");
    size_t notWritten = 0;
    for (const TableExportSummary& table : summary.tables) {
        const std::string status(tableExportStatusName(table.status));
        if (table.status == TableExportStatus::NotWritten) {
            ++notWritten;
            line(table.table, status, "-", "-", "-", "");
            continue;
        }
        if (table.status == TableExportStatus::Skipped) {
            ++skipped;
            line(table.table, status, "-", "-", std::to_string(table.damage.total()), "skipped: " + table.note);
            continue;
        }
        ++written;
        line(table.table, status, std::to_string(table.rows), std::to_string(table.undecodableValues),
             std::to_string(table.damage.total()), table.path);
        if (table.status == TableExportStatus::Stopped)
            writeOut(padRight("", nameWidth) + " stopped after row " + std::to_string(table.rows) +
                     (table.lastRowOrigin.empty() ? "" : " (the last written came from " + table.lastRowOrigin + ")") +
                     "\n");
        if (!table.note.empty()) writeOut(padRight("", nameWidth) + " note: " + table.note + "\n");
        if (!table.leftOutColumns.empty())
            writeOut(padRight("", nameWidth) + " left out: " + leftOutColumnsText(table.leftOutColumns) + "\n");
        if (!table.damage.empty()) writeOut(padRight("", nameWidth) + " damage: " + table.damage.summary() + "\n");
        rows += table.rows;
        undecodable += table.undecodableValues;
    }
    writeOut(std::to_string(written) + " tables, " + std::to_string(rows) + " rows written, " +
             std::to_string(undecodable) + " values could not be decoded (written as NULL)" +
             (skipped ? "; " + std::to_string(skipped) + " tables skipped" : "") +
             (summary.stopped ? "; stopped before the end" +
                                    (notWritten ? ", " + std::to_string(notWritten) + " tables not written" : "") +
                                    (stopSignal == SIGINT    ? " (SIGINT)"
                                     : stopSignal == SIGTERM ? " (SIGTERM)"
                                                             : "")
                              : "") +
             "\n");
    if (options.tableIds.empty() && !database.file().isMapped())
        writeOut(
            "(Pages no table owns are looked for by the whole-file pass: add --scan to save them as "
            "lost_and_found tables.)\n");
    const int finished = finishCommand(*input);
    // Ended by a signal: the exit code says which, once the output is closed.
    if (stopSignal != 0 && finished != kExitUnreadable) return 128 + stopSignal;
    return finished;
}

CommandRegistration registration(
    {"export",
     "FILE --to sql|csv|sqlite|postgresql|mariadb --out PATH",
     "Saves the recovered tables as a SQL Server script, CSV files or a SQLite database, or loads them into a "
     "PostgreSQL or MariaDB database.",
     withOptions(
         {
             {"to", 0, "sql|csv|sqlite|postgresql|mariadb",
              "The target: a T-SQL script, one CSV file per table, a SQLite database, or a database server."},
             {"out", 0, "PATH",
              "The file to write (sql, sqlite), the folder to write into (csv; sql with --script-per-table), or the "
              "server's address (postgresql://user@host:port/db, mariadb://user@host:port/db)."},
             {"schema-prefix", 0, "TEXT",
              "postgresql, mariadb: put before each schema's name (PostgreSQL schemas; MariaDB table names)."},
             {"tables", 0, "LIST",
              "Saves only these tables: names separated by commas (blanks around them ignored), each typed as for "
              "rows (name, schema.name, [bracketed], \"quoted\")."},
             {"provenance", 0, "",
              "Adds the columns _file, _page, _slot (-1 for a record found outside the slot array) and _state "
              "(live, ghost, carved, forwarded, orphan, suspect) to every table: where each row was found."},
             {"schema-only", 0, "", "Writes the tables without their rows (csv: the header lines alone)."},
             {"force", 0, "",
              "Replaces output files that exist, or on a server the tables being written (without it, an existing "
              "file or table stops the export)."},
             {"script-per-table", 0, "",
              "sql: writes one script per table into the folder --out names, and one for the foreign keys and "
              "modules."},
             {"compatible", 0, "",
              "sql: one INSERT statement per row instead of batches of up to 1000 rows, for servers older than "
              "2008."},
             {"collation", 0, "",
              "sql: adds COLLATE to the character columns whose collation differs from the database's."},
             {"no-max", 0, "",
              "sql: declares varchar(max), nvarchar(max) and varbinary(max) columns as varchar(8000), "
              "nvarchar(4000) and varbinary(8000), for servers older than 2005 (longer values will not fit)."},
             {"threads", 0, "N", "Decoding threads: 0 (the default) takes one per core, 1 decodes on one thread."},
         },
         withOptions(readOptions(), openOptions())),
     kDetails,
     runExport,
     {1, 1}});

}  // namespace
}  // namespace pw::cli
