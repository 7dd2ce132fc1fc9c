// rows FILE TABLE: every row of a table, streamed as tsv, csv, json, jsonl
// or INSERT statements.

#include <unistd.h>

#include <algorithm>
#include <string>

#include "cli/DateFormat.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "cli/RowPrinter.h"
#include "rows/LostAndFound.h"

namespace pw::cli {
namespace {

constexpr const char* kDetails =
    "TABLE is typed as name or schema.name; each part may be bare, in brackets ([Order Details]) or in double "
    "quotes; letter case matters only when two tables differ in nothing else. A view stores no rows: its name gives "
    "an error that points to its definition.\n"
    "Formats: tsv (the default: TAB between values, LF line ends, NULL as \\N; TAB, LF, CR and backslash in a value "
    "written \\t \\n \\r \\\\); csv (RFC 4180, the CSV export's dialect: commas, CR LF line ends, a field quoted "
    "when it is empty or holds a comma, quote or line break, NULL as an empty unquoted field); json (an array of "
    "objects, one per row and line, like sqlite3 -json); jsonl (one object per line); insert (one INSERT "
    "statement per row with the SQL export's literals).\n"
    "In json and jsonl every row is an object keyed by column name: NULL is null, bit is true/false, integers "
    "within +-2^53 and float/real values are numbers, larger integers, decimal and money values are strings holding "
    "every digit (\"14.0000\"), dates and times ISO 8601 strings, binary \"0x...\" strings, text as text.";

bool parseFormat(const std::string& text, RowFormat& format) {
    if (text == "tsv") format = RowFormat::Tsv;
    else if (text == "csv") format = RowFormat::Csv;
    else if (text == "json") format = RowFormat::Json;
    else if (text == "jsonl") format = RowFormat::JsonLines;
    else if (text == "insert") format = RowFormat::Insert;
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
constexpr size_t kOutputChunk = size_t(256) * 1024;

bool hasRowsOfItsOwn(const CatalogObject& object) {
    return object.type == "U " || object.type == "S " || object.type == "IT";
}

// The printer options from the command line; false after printing why.
bool printerOptionsOf(const Arguments& arguments, RowPrinterOptions& options) {
    const std::string formatName = arguments.value("format", "tsv");
    if (!parseFormat(formatName, options.format)) {
        printError("unknown format '" + formatName + "' (tsv, csv, json, jsonl or insert)");
        return false;
    }
    const bool text = options.format == RowFormat::Tsv || options.format == RowFormat::Csv;
    const bool json = options.format == RowFormat::Json || options.format == RowFormat::JsonLines;
    auto onlyFor = [&](const char* option, bool allowed, const char* formats) {
        if (!arguments.has(option) || allowed) return true;
        printError(std::string("--") + option + " applies to --format " + formats + ", not " + formatName);
        return false;
    };
    if (!onlyFor("no-header", text, "tsv or csv") || !onlyFor("null", text, "tsv or csv") ||
        !onlyFor("delimiter", options.format == RowFormat::Csv, "csv") ||
        !onlyFor("date-format", options.format != RowFormat::Insert, "tsv, csv, json or jsonl") ||
        !onlyFor("binary", options.format != RowFormat::Insert, "tsv, csv, json or jsonl") ||
        !onlyFor("provenance", options.format != RowFormat::Insert, "tsv, csv, json or jsonl"))
        return false;
    options.header = !arguments.has("no-header");
    options.provenance = arguments.has("provenance");
    if (arguments.has("null")) options.nullText = arguments.value("null");
    if (arguments.has("delimiter")) {
        const std::string delimiter = arguments.value("delimiter");
        if (delimiter == "\\t" || delimiter == "tab") options.delimiter = '\t';
        else if (delimiter.size() == 1 && delimiter[0] != '"' && delimiter[0] != '\r' && delimiter[0] != '\n')
            options.delimiter = delimiter[0];
        else {
            printError("--delimiter takes one character other than a quote or line break (or \\t for TAB)");
            return false;
        }
    }
    if (arguments.has("date-format")) {
        std::string error;
        options.dateFormat = arguments.value("date-format");
        if (options.dateFormat.empty() || !checkDateFormat(options.dateFormat, error)) {
            printError(error.empty() ? "--date-format needs a pattern" : error);
            return false;
        }
    }
    const std::string binary = arguments.value("binary", "hex");
    if (binary == "hex") {
        options.binary = BinaryText::Hex;
    } else if (binary == "base64") {
        options.binary = BinaryText::Base64;
    } else if (binary == "raw") {
        if (json) {
            printError("--binary raw cannot be written in JSON (a JSON string holds text): use hex or base64");
            return false;
        }
        if (isatty(1) == 1) {
            printError("--binary raw writes the bytes as they are: redirect the output to a file or a pipe");
            return false;
        }
        options.binary = BinaryText::Raw;
    } else {
        printError("unknown --binary '" + binary + "' (hex, base64 or raw)");
        return false;
    }
    return true;
}

int runRows(const Arguments& arguments) {
    RowPrinterOptions printerOptions;
    if (!printerOptionsOf(arguments, printerOptions)) return kExitUsage;
    uint64_t limit = UINT64_MAX;
    if (arguments.has("limit") && !parseLimit(arguments.value("limit"), limit)) {
        printError("--limit needs a whole number");
        return kExitUsage;
    }
    const std::string& file = arguments.positionals[0];
    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {.readsRows = true}, exitCode);
    if (!input) return exitCode;
    const OpenedDatabase& database = *input->database;

    // Lost and found: an orphan allocation unit by its name, read as a
    // table over its own pages. Otherwise the typed name resolves to one
    // table; from here on it is its object id.
    const std::string& typed = arguments.positionals[1];
    TableSelection selection;
    if (const uint64_t unitId = orphanUnitIdOf(typed)) {
        std::vector<LostUnit> lost = surveyLostAndFound(database, input->stop.signal());
        auto found = std::find_if(lost.begin(), lost.end(),
                                  [&](const LostUnit& unit) { return unit.unit.allocationUnitId == unitId; });
        if (found == lost.end()) {
            printError("'" + typed + "' names no allocation unit whose pages no table owns in " + file +
                       " (tables FILE --scan lists them)");
            return kExitUsage;
        }
        selection = lostUnitSelection(database, *found);
    } else {
        ResolvedObject resolved = resolveObject(database.catalog(), typed, hasRowsOfItsOwn, "table");
        if (!resolved.object) {
            printError(wrongKindError(database.catalog(), typed, file, "table", resolved.error + " in " + file));
            return kExitUsage;
        }
        selection = database.selectTable(resolved.object->objectId);
    }
    RowPrinter printer(printerOptions, selection);
    writeOut(printer.begin());

    uint64_t written = 0;
    if (limit > 0 && selection.hasRows()) {
        TableReadOptions readOptions = database.readOptions(input->read);
        readOptions.decode.readLargeValues = true;
        readOptions.listPagesRead = false;
        std::unique_ptr<TableReader> reader = database.readTable(selection, readOptions, input->stop.signal());
        // Lines are made on the threads that decode the pages, each without
        // the separator from the row before; here they are joined in order.
        const BatchPreparer prepare = [&printer](RowBatch& rows) {
            thread_local std::string scratch;
            PreparedRows& lines = rows.prepared();
            for (size_t r = 0; r < rows.size(); ++r) {
                printer.appendLine(lines.bytes, rows.row(r), scratch);
                lines.ends.push_back(uint32_t(lines.bytes.size()));
            }
        };
        const std::string_view separator = printer.rowSeparator();
        std::string out;
        reader->read(
            [&](const RowBatch& rows) {
                const PreparedRows& lines = rows.prepared();
                const size_t take = size_t(std::min<uint64_t>(rows.size(), limit - written));
                if (take == 0) return true;
                if (separator.empty()) {
                    out.append(lines.bytes, 0, lines.ends[take - 1]);
                } else {
                    for (size_t r = 0; r < take; ++r) {
                        if (written + r > 0) out += separator;
                        const uint32_t begin = r == 0 ? 0 : lines.ends[r - 1];
                        out.append(lines.bytes, begin, lines.ends[r] - begin);
                    }
                }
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
    }
    writeOut(printer.end());
    return finishCommand(*input);
}

CommandRegistration registration(
    {"rows",
     "FILE TABLE",
     "Writes every row of a table, large values included, as tsv, csv, json, jsonl or INSERT statements.",
     withOptions(
         {
             {"format", 0, "tsv|csv|json|jsonl|insert", "The output format (tsv by default; see above)."},
             {"limit", 0, "N", "Stops after N rows."},
             {"provenance", 0, "",
              "Adds the columns _file, _page, _slot (-1 for a record found outside the slot array) and _state (live, "
              "ghost, carved, forwarded, suspect) after the table's columns: where each row was found."},
             {"no-header", 0, "", "Leaves out the line of column names (tsv, csv)."},
             {"delimiter", 0, "C",
              "Separates csv fields with the character C instead of a comma (\\t for TAB); fields holding it are "
              "quoted."},
             {"null", 0, "TEXT",
              "Writes NULL as TEXT (tsv, csv) instead of \\N or an empty field; TEXT is written as given, so choose "
              "one no value holds."},
             {"date-format", 0, "PATTERN",
              "Writes date, datetime, smalldatetime, datetime2 and datetimeoffset values with a strftime-like "
              "PATTERN: %Y %y %m %b %d %H %I %p %M %S %f (the fraction digits the type keeps) %z (+hh:mm) %F "
              "(%Y-%m-%d) %T (%H:%M:%S) %%; time values keep their ISO text."},
             {"threads", 0, "N", "Decoding threads: 0 (the default) takes one per core, 1 decodes on one thread."},
             {"binary", 0, "hex|base64|raw",
              "Writes binary values as 0x and hex digits (the default), as base64, or as the bytes themselves (raw: "
              "tsv and csv only, and only to a file or pipe, not a terminal; tsv still escapes TAB, LF, CR and "
              "backslash)."},
         },
         withOptions(readOptions(), openOptions())),
     kDetails,
     runRows,
     {2, 2}});

}  // namespace
}  // namespace pw::cli
