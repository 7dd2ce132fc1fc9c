// rows FILE TABLE: every row of a table, streamed as TSV, CSV or JSON.

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/Json.h"
#include "cli/Command.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"
#include "export/RowText.h"

namespace pw::cli {
namespace {

constexpr const char* kSynopsis =
    "rows FILE TABLE [--mode standard|advanced] [--deleted] [--deleted-scan] [--limit N] [--format tsv|csv|json] "
    "[--provenance] [--code-page N] [--threads N]";

bool parseFormat(const std::string& text, RowTextFormat& format) {
    if (text == "tsv") format = RowTextFormat::Tsv;
    else if (text == "csv") format = RowTextFormat::Csv;
    else if (text == "json") format = RowTextFormat::Json;
    else return false;
    return true;
}

bool parseLimit(const std::string& text, uint64_t& limit) {
    if (text.empty()) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + uint64_t(c - '0');
        if (value > (uint64_t(1) << 62)) return false;
    }
    limit = value;
    return true;
}

// Output is written in chunks of about this size.
constexpr size_t kOutputChunk = 256 * 1024;

void writeOut(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

bool hasRowsOfItsOwn(const CatalogObject& object) {
    return object.type == "U " || object.type == "S " || object.type == "IT";
}

int runRows(const Arguments& arguments) {
    if (arguments.positionals.size() != 2) {
        printError(std::string("usage: ") + kSynopsis);
        return kExitUsage;
    }
    RowTextFormat format = RowTextFormat::Tsv;
    if (!parseFormat(arguments.value("format", "tsv"), format)) {
        printError("unknown format '" + arguments.value("format") + "' (tsv, csv or json)");
        return kExitUsage;
    }
    std::string mode = arguments.value("mode", "standard");
    if (mode != "standard" && mode != "advanced") {
        printError("unknown mode '" + mode + "' (standard or advanced)");
        return kExitUsage;
    }
    uint64_t limit = UINT64_MAX;
    if (arguments.has("limit") && !parseLimit(arguments.value("limit"), limit)) {
        printError("--limit needs a whole number");
        return kExitUsage;
    }
    const bool provenance = arguments.has("provenance");
    InputOptions options;
    if (!codePageOption(arguments, options.codePage)) return kExitUsage;
    if (!threadsOption(arguments, options.threads)) return kExitUsage;
    options.advanced = mode == "advanced";
    options.showAdvancedDeleted = arguments.has("deleted-scan");
    // The page-body scan only runs together with ghost records.
    options.showDeleted = arguments.has("deleted") || options.showAdvancedDeleted;
    auto input = openInput(arguments.positionals[0], options);
    if (!input) return kExitUnreadable;
    const OpenedDatabase& database = *input->database;

    // The typed name resolved to one table; from here on it is its object id.
    ResolvedObject resolved = resolveObject(database.catalog(), arguments.positionals[1], hasRowsOfItsOwn, "table");
    if (!resolved.object) {
        printError(resolved.error + " in " + arguments.positionals[0]);
        return kExitUsage;
    }
    const TableSelection selection = database.selectTable(resolved.object->objectId);

    std::vector<std::string> names;
    for (const TableColumn& column : selection.layout.columns) names.push_back(column.schema.name);
    std::string out;
    if (format == RowTextFormat::Json) {
        out = "{\"table\":";
        appendJsonString(out, selection.object.name);
        out += ",\"schema\":";
        appendJsonString(out, selection.schemaName);
        out += ",\"objectId\":" + std::to_string(selection.object.objectId) + ",\"columns\":";
        appendHeaderLine(out, names, format, provenance);
        out.pop_back();
        out += ",\"rows\":[";
    } else {
        appendHeaderLine(out, names, format, provenance);
    }
    writeOut(out);
    out.clear();

    uint64_t written = 0;
    if (limit > 0 && selection.hasRows()) {
        TableReadOptions readOptions = database.readOptions();
        readOptions.decode.readLargeValues = true;
        readOptions.listPagesRead = false;
        std::unique_ptr<TableReader> reader = database.readTable(selection, readOptions, input->context.stopSignal());
        // Lines are made on the threads that decode the pages: in json each
        // with the ",\n" that joins it to the one before.
        const BatchPreparer prepare = [format, provenance](RowBatch& rows) {
            PreparedRows& lines = rows.prepared();
            for (size_t r = 0; r < rows.size(); ++r) {
                if (format == RowTextFormat::Json) lines.bytes += ",\n";
                appendRowLine(lines.bytes, rows.row(r), format, provenance);
                if (format == RowTextFormat::Json) lines.bytes.pop_back();
                lines.ends.push_back(uint32_t(lines.bytes.size()));
            }
        };
        reader->read(
            [&](const RowBatch& rows) {
                const PreparedRows& lines = rows.prepared();
                const size_t take = size_t(std::min<uint64_t>(rows.size(), limit - written));
                if (take == 0) return true;
                // The first json row has no comma before it.
                const size_t begin = format == RowTextFormat::Json && written == 0 ? 1 : 0;
                out.append(lines.bytes, begin, lines.ends[take - 1] - begin);
                written += take;
                if (out.size() >= kOutputChunk) {
                    writeOut(out);
                    out.clear();
                }
                if (written >= limit) return false;
                // A failed write (a full disk) ends the read: nothing more can be shown.
                return outputHealthy();
            },
            prepare);
        writeOut(out);
        out.clear();
    }
    if (format == RowTextFormat::Json) writeOut(written == 0 ? "]}\n" : "\n]}\n");
    return finishCommand(*input);
}

CommandRegistration registration({"rows", kSynopsis,
                                  "every row of a table, large values included (NULL: \\N in tsv, empty in csv, "
                                  "null in json; --provenance adds _file, _page, _slot, _state)",
                                  {"mode", "limit", "format", "code-page", "threads"}, {"deleted", "deleted-scan", "provenance"}, runRows});

}  // namespace
}  // namespace pw::cli
