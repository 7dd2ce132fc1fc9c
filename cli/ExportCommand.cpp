// export FILE --to sql|csv|sqlite --out PATH: saves what was recovered.

#include <cstdio>
#include <sstream>

#include "cli/Command.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"
#include "export/Exporter.h"

namespace pw::cli {
namespace {

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ','))
        if (!item.empty()) items.push_back(item);
    return items;
}

int runExport(const Arguments& arguments) {
    if (arguments.positionals.size() != 1 || !arguments.has("to") || !arguments.has("out")) {
        printError("usage: export FILE --to sql|csv|sqlite --out PATH [options]");
        return kExitUsage;
    }
    ExportOptions options;
    std::string target = arguments.value("to");
    if (target == "sql") options.target = ExportTarget::SqlScript;
    else if (target == "csv") options.target = ExportTarget::Csv;
    else if (target == "sqlite") options.target = ExportTarget::Sqlite;
    else {
        printError("unknown target '" + target + "' (sql, csv or sqlite)");
        return kExitUsage;
    }
    std::string mode = arguments.value("mode", "standard");
    if (mode != "standard" && mode != "advanced") {
        printError("unknown mode '" + mode + "' (standard or advanced)");
        return kExitUsage;
    }
    options.outputPath = arguments.value("out");
    options.schemaOnly = arguments.has("schema-only");
    options.compatibleInserts = arguments.has("compatible");
    options.scriptPerTable = arguments.has("script-per-table");
    options.saveCollation = arguments.has("collation");
    options.keepMaxLength = !arguments.has("no-max");
    options.overwrite = arguments.has("force");
    options.sourcePath = arguments.positionals[0];

    InputOptions inputOptions;
    if (!codePageOption(arguments, inputOptions.codePage)) return kExitUsage;
    if (!threadsOption(arguments, inputOptions.threads)) return kExitUsage;
    inputOptions.advanced = mode == "advanced";
    inputOptions.showAdvancedDeleted = arguments.has("deleted-scan");
    inputOptions.showDeleted = arguments.has("deleted") || inputOptions.showAdvancedDeleted;
    auto input = openInput(arguments.positionals[0], inputOptions);
    if (!input) return kExitUnreadable;
    const OpenedDatabase& database = *input->database;
    for (const std::string& name : splitList(arguments.value("tables"))) {
        ResolvedObject resolved = resolveObject(database.catalog(), name, [](const CatalogObject& object) {
            return object.type == "U ";
        }, "user table");
        if (!resolved.object) {
            printError(resolved.error);
            return kExitUsage;
        }
        options.tableIds.push_back(resolved.object->objectId);
    }
    options.databaseName = scriptBaseName(database.file().databaseName);

    struct ProgressSink : TerminalSink {
        void addLogLine(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    } sink;
    input->context.sink = &sink;
    ExportSummary summary = exportDatabase(database, input->context, options);
    sink.finishLine();
    input->context.sink = &input->sink;
    if (!summary.ok) {
        printError(summary.error);
        return kExitUnreadable;
    }
    uint64_t rows = 0, undecodable = 0;
    size_t written = 0, skipped = 0;
    std::printf("%-40s %12s %12s %8s  %s\n", "table", "rows", "undecodable", "damage", "written to");
    for (const TableExportSummary& table : summary.tables) {
        if (table.skipped) {
            ++skipped;
            std::printf("%-40s %12s %12s %8llu  skipped: %s\n", table.table.c_str(), "-", "-",
                        (unsigned long long)table.damage.total(), table.note.c_str());
            continue;
        }
        ++written;
        std::printf("%-40s %12llu %12llu %8llu  %s\n", table.table.c_str(), (unsigned long long)table.rows,
                    (unsigned long long)table.undecodableValues, (unsigned long long)table.damage.total(),
                    table.path.c_str());
        if (!table.note.empty()) std::printf("%-40s note: %s\n", "", table.note.c_str());
        if (!table.damage.empty()) std::printf("%-40s damage: %s\n", "", table.damage.summary().c_str());
        rows += table.rows;
        undecodable += table.undecodableValues;
    }
    std::printf("%zu tables, %llu rows written, %llu values could not be decoded (written as NULL)%s%s\n", written,
                (unsigned long long)rows, (unsigned long long)undecodable,
                skipped ? ("; " + std::to_string(skipped) + " tables skipped").c_str() : "",
                summary.stopped ? "; stopped early" : "");
    return finishCommand(*input);
}

CommandRegistration registration(
    {"export",
     "export FILE --to sql|csv|sqlite --out PATH [--tables T1,T2] [--schema-only] [--mode standard|advanced] "
     "[--deleted] [--deleted-scan] [--force] [--compatible] [--script-per-table] [--collation] [--no-max] "
     "[--code-page N] [--threads N]",
     "saves the recovered tables as SQL Server scripts, CSV files or a SQLite database (tables: name or "
     "schema.name)",
     {"to", "out", "tables", "mode", "code-page", "threads"},
     {"schema-only", "deleted", "deleted-scan", "force", "compatible", "script-per-table", "collation", "no-max"},
     runExport});

}  // namespace
}  // namespace pw::cli
