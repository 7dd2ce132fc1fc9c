// log FILE: the timeline of a transaction log (.ldf, .trn, or the log
// section of a backup; for a data file, the log beside it or --log): LSN,
// transaction, time, operation, partition and table, page:slot; --stats gives
// the walk figures (VLFs, blocks, records per operation, transactions,
// parity stops) and what was found damaged.

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

#include "base/Json.h"
#include "catalog/Database.h"
#include "cli/Command.h"
#include "cli/LogRowImages.h"
#include "cli/LogSummaries.h"
#include "cli/LogText.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "export/RowText.h"
#include "storage/log/LogSource.h"
#include "storage/log/LogTransactions.h"

namespace pw::cli {
namespace {

// Names the table of a row operation's partition (rowset) id through the
// paired data file's catalog: sysrowsets gives the owner object and index.
class PartitionNames {
public:
    // Rowsets whose owner object is missing from the catalog are skipped, so their partition ids
    // later resolve to an empty table name and index -1. A repeated rowset id keeps the last
    // entry.
    void load(const Database& database) {
        for (const RowsetRow& rowset : database.contents().rowsets) {
            const CatalogObject* object = database.objectById(rowset.ownerObjectId);
            if (!object) continue;
            std::string name = database.schemaNameOf(*object);
            // Schema "SalesLT" and object "Customer" give "SalesLT.Customer". An empty schema name
            // leaves just "Customer".
            name += name.empty() ? object->name : "." + object->name;
            names_[rowset.rowsetId] = {name, object->name, rowset.indexId};
        }
    }
    bool loaded() const { return !names_.empty(); }
    // "SalesLT.Customer"; empty when the id is not in the catalog.
    std::string tableOf(uint64_t partitionId) const {
        auto found = names_.find(partitionId);
        return found == names_.end() ? std::string() : found->second.qualified;
    }
    int32_t indexOf(uint64_t partitionId) const {
        auto found = names_.find(partitionId);
        return found == names_.end() ? -1 : found->second.indexId;
    }
    // Either the qualified or the bare object name matches, by exact case-sensitive comparison.
    // "Customer" therefore matches a table of that name in any schema.
    bool matches(uint64_t partitionId, const std::string& table) const {
        auto found = names_.find(partitionId);
        return found != names_.end() && (found->second.qualified == table || found->second.name == table);
    }

private:
    struct Name {
        std::string qualified;
        std::string name;
        int32_t indexId = -1;
    };
    std::unordered_map<uint64_t, Name> names_;
};

// A record is kept only when every condition that is set holds. The LSN bounds are inclusive.
struct LogFilter {
    std::optional<Lsn> from;
    std::optional<Lsn> to;
    std::string operation;  // "", "insert", "delete", "modify"
    std::string table;      // "", or a table name ("SalesLT.Customer" or "Customer")
    // accepts dereferences this pointer whenever `table` is set, so it must point at loaded names
    // before filtering by table.
    const PartitionNames* names = nullptr;

    bool accepts(const LogRecord& record) const {
        // A table filter rejects every record without a page, since only row operations carry a
        // partition id to match.
        if (!table.empty() && (!record.hasPage || !names->matches(record.partitionId, table))) return false;
        if (from && record.lsn < *from) return false;
        if (to && record.lsn > *to) return false;
        if (operation.empty()) return true;
        const auto op = LogOperation(record.operation);
        if (operation == "insert") return op == LogOperation::InsertRows;
        if (operation == "delete") return op == LogOperation::DeleteRows;
        // Any other operation value reaches this line as "modify", which accepts both row-level
        // and column-level modifications. This relies on runLog having rejected unknown
        // operations.
        return op == LogOperation::ModifyRow || op == LogOperation::ModifyColumns;
    }
};

// The result is "file:page:slot", for example "1:312:4". It is empty when the record names no
// page.
std::string pageText(const LogRecord& record) {
    if (!record.hasPage) return {};
    return std::to_string(record.fileId) + ":" + std::to_string(record.pageNumber) + ":" + std::to_string(record.slot);
}

// The time shown for a record: its own (begin, commit), else its transaction's begin time.
LogTime recordTime(const LogRecord& record, const LogTransactionTable& transactions) {
    // The lookup passes the record's stale flag with its transaction id. An unknown transaction
    // yields a default LogTime, which the time formatters receive as is.
    if (record.time.valid) return record.time;
    const LogTransaction* transaction = transactions.find(record.transactionId, record.stale);
    return transaction ? transaction->beginTime : LogTime{};
}

// Unlike the TSV line, JSON splits page and slot into separate keys. The table and indexId keys
// appear only when the catalog names the partition.
std::string recordJson(const LogRecord& record, const LogTransactionTable& transactions, const LogWalkResult& result,
                       const PartitionNames& names, const std::optional<LogRowImages::RowValues>& values) {
    JsonWriter json;
    json.beginObject();
    json.key("lsn").value(formatLsn(record.lsn));
    json.key("previousLsn").value(formatLsn(record.previousLsn));
    json.key("transaction").value(formatTransactionId(record.transactionId));
    const LogTime time = recordTime(record, transactions);
    json.key("time").value(timeText(time));
    json.key("timeUtc").value(utcText(time, result));
    json.key("operation").value(logOperationName(record.operation));
    json.key("context").value(uint64_t(record.context));
    if (record.hasPage) {
        json.key("partition").value(record.partitionId);
        const std::string table = names.tableOf(record.partitionId);
        if (!table.empty()) {
            json.key("table").value(table);
            json.key("indexId").value(int64_t(names.indexOf(record.partitionId)));
        }
        json.key("page").value(std::to_string(record.fileId) + ":" + std::to_string(record.pageNumber));
        json.key("slot").value(uint64_t(record.slot));
    }
    if (!record.name.empty()) json.key("name").value(record.name);
    if (!record.userSid.empty()) json.key("userSid").value(record.userSid);
    // Values exist only when a data file supplied row images. A NULL column becomes JSON null, so
    // column positions stay aligned.
    if (values) {
        json.key("values").beginArray();
        for (const std::optional<std::string>& value : *values) {
            if (value) json.value(*value);
            else json.null();
        }
        json.endArray();
    }
    json.key("fileOffset").value(record.fileOffset);
    json.key("stale").value(record.stale);
    json.endObject();
    return json.text();
}

// "v1 | v2 | …", each value escaped as the rows verb's tsv escapes it, NULL as \N.
std::string valuesTsv(const std::optional<LogRowImages::RowValues>& values) {
    std::string text;
    // No values, or an empty vector, give an empty field.
    if (!values) return text;
    for (size_t column = 0; column < values->size(); ++column) {
        if (column) text += " | ";
        if ((*values)[column]) appendTsvField(text, *(*values)[column]);
        else text += "\\N";
    }
    return text;
}

std::string recordTsv(const LogRecord& record, const LogTransactionTable& transactions, const LogWalkResult& result,
                      const PartitionNames& names, const std::optional<LogRowImages::RowValues>& values) {
    const LogTime time = recordTime(record, transactions);
    // The fields must follow the order of the header line runLog writes: thirteen tab-separated
    // columns ending in a newline. The name is escaped through tsvText, and the user SID is
    // written as is.
    std::string line = formatLsn(record.lsn) + "\t" + formatTransactionId(record.transactionId) + "\t" +
                       timeText(time) + "\t" + utcText(time, result) + "\t" + logOperationName(record.operation) +
                       "\t" + (record.hasPage ? std::to_string(record.partitionId) : std::string()) + "\t" +
                       (record.hasPage ? names.tableOf(record.partitionId) : std::string()) + "\t" + pageText(record) +
                       "\t" + tsvText(record.name) + "\t" + record.userSid + "\t" + valuesTsv(values) + "\t" +
                       std::to_string(record.fileOffset) + "\t" + (record.stale ? "stale" : "current") + "\n";
    return line;
}

int runLog(const Arguments& arguments) {
    // Unlike the other verbs, log defaults to tsv and accepts only tsv or json.
    const std::string format = arguments.value("format", "tsv");
    if (format != "tsv" && format != "json") {
        printError("unknown format '" + format + "' (tsv or json)");
        return kExitUsage;
    }
    LogFilter filter;
    filter.operation = arguments.value("operation");
    if (!filter.operation.empty() && filter.operation != "insert" && filter.operation != "delete" &&
        filter.operation != "modify") {
        printError("unknown operation '" + filter.operation + "' (insert, delete or modify)");
        return kExitUsage;
    }
    // Both bounds share one parse loop, and the name picks which optional receives the LSN.
    for (const char* name : {"from", "to"}) {
        if (!arguments.has(name)) continue;
        std::optional<Lsn> lsn = parseLsnText(arguments.value(name));
        if (!lsn) {
            printError("--" + std::string(name) + " takes an LSN such as 39:474:1");
            return kExitUsage;
        }
        (std::string(name) == "from" ? filter.from : filter.to) = lsn;
    }

    std::string path = arguments.value("log");
    const std::string& file = arguments.positionals[0];
    // A data file is recognised only by an all-lowercase or all-uppercase ".mdf" ending; mixed
    // case such as ".Mdf" is treated as a log.
    const bool dataFile = file.ends_with(".mdf") || file.ends_with(".MDF");
    // --data defaults to FILE itself when FILE is a data file, so its catalog names tables without
    // an extra option.
    std::string dataPath = arguments.value("data", dataFile ? file : std::string());
    filter.table = arguments.value("table");
    // Table names come only from a catalog, so --table without any data file is a usage error.
    if (!filter.table.empty() && dataPath.empty()) {
        printError("--table needs the data file's catalog: name it with --data");
        return kExitUsage;
    }
    PartitionNames names;
    filter.names = &names;
    std::unique_ptr<OpenedInput> input;
    std::unique_ptr<LogRowImages> rowImages;
    if (!dataPath.empty()) {
        InputOptions options;
        // Quiet verbosity keeps the data file's opening messages out of the log output.
        options.messages.verbosity = Verbosity::Quiet;
        input = openInput(dataPath, options);
        if (!input) return kExitUnreadable;
        names.load(input->database->catalog());
        // Row images are built only with a catalog. Without one, the values column stays empty for
        // every record.
        rowImages = std::make_unique<LogRowImages>(*input->database);
    }
    // --log wins when given. Otherwise a data file's log is searched beside it, and any other FILE
    // is read as the log itself.
    if (path.empty()) {
        path = dataFile ? findLogBeside(file) : file;
        if (path.empty()) {
            printError(file + ": no log file beside it (name one with --log)");
            return kExitUnreadable;
        }
    }

    // First walk: the transactions (times and names of the records' transactions).
    LogTransactionTable transactions;
    // This first walk fills the transaction table completely before any output. The second walk
    // can then give each record the begin time of its transaction and resolve transactions
    // whatever their order in the log.
    LogWalkResult result = walkLog(path, [&](const LogRecord& record, Bytes) { transactions.add(record); });
    if (result.kind == LogSourceKind::None) {
        printError(path + ": " + result.error);
        return kExitUnreadable;
    }
    // A log file that parsed with no virtual log file at all is reported as not a transaction log,
    // rather than printed as an empty timeline.
    if (result.kind == LogSourceKind::LogFile && result.stats.vlfs.empty()) {
        printError(path + ": not a transaction log (no virtual log file found)");
        return kExitUnreadable;
    }
    // --stats takes precedence over --transactions. Neither applies the record filters.
    if (arguments.has("stats")) {
        if (format == "json") printStatsJson(result, transactions);
        else printStatsText(result, transactions);
    } else if (arguments.has("transactions")) {
        printTransactions(result, transactions, format);
    } else {
        // The JSON array is written by hand so records stream one at a time. `first` decides
        // whether a comma precedes each object.
        if (format == "json") writeOut("[");
        else
            writeOut(
                "lsn\ttransaction\ttime\ttime_utc\toperation\tpartition\ttable\tpage_slot\tname\tuser_sid\tvalues\t"
                "file_offset\tstate\n");
        bool first = true;
        walkLog(path, [&](const LogRecord& record, Bytes bytes) {
            // Once output is no longer healthy, records are skipped, but the walk itself runs to
            // its end.
            if (!filter.accepts(record) || !outputHealthy()) return;
            const std::optional<LogRowImages::RowValues> values =
                rowImages ? rowImages->valuesOf(record, bytes) : std::nullopt;
            if (format == "json") {
                writeOut((first ? "\n" : ",\n") + recordJson(record, transactions, result, names, values));
                first = false;
            } else {
                writeOut(recordTsv(record, transactions, result, names, values));
            }
        });
        // The closing bracket is written even when no record passed the filter, giving an empty
        // array.
        if (format == "json") writeOut("\n]\n");
    }
    // A failed final write ends with the unreadable exit code, ahead of any damage.
    if (!finishOutput()) return kExitUnreadable;
    // Damage counted by the first walk sets exit code 3 whatever the filters printed.
    return result.stats.damageCount ? kExitDamage : kExitOk;
}

// The verb takes exactly one FILE. Its options carry their own --format with tsv as the default,
// not the shared open options.
CommandRegistration registration(
    {"log",
     "FILE",
     "Lists the records of a transaction log (.ldf, .trn, or the log section of a backup) as a timeline: LSN, "
     "transaction, time, operation, partition and table, page:slot.",
     {{"log", 0, "FILE", "The log to read when FILE is a data file (by default the .ldf beside it)."},
      {"data", 0, "FILE",
       "The data file or backup whose catalog names the tables of the row operations (FILE "
       "itself when it is a data file)."},
      {"table", 0, "TABLE", "Only the row operations of this table (needs the catalog: --data)."},
      {"operation", 0, "insert|delete|modify", "Only the row operations of this kind."},
      {"from", 0, "LSN", "Only records at or after this LSN (39:474:1)."},
      {"to", 0, "LSN", "Only records at or before this LSN."},
      {"transactions", 0, "",
       "Instead of the records, one line per transaction: begin LSN, time, name and login, "
       "commit LSN and time, records and row operations."},
      {"stats", 0, "",
       "Instead of the records, the walk figures: VLFs, blocks, records per operation, "
       "transactions, parity stops and damage."},
      {"format", 0, "tsv|json", "The output format (tsv by default)."}},
     "Times are those the server wrote into the begin and commit records, in the server's clock; time_utc moves "
     "them to UTC by the offset a backup set records (a log file records none, and time_utc stays empty). Records of "
     "blocks left from an earlier use of a virtual log file are listed with "
     "state 'stale'. With the data file's catalog (--data, or FILE itself when it is a data file) each row "
     "operation names its table, and the rows that inserts added and deletes removed are given as values, as the "
     "rows verb writes them (index rows are not decoded). Damage (a torn or cut log, a missing VLF, a record that does "
     "not parse) is counted and the "
     "walk goes on; the exit code is then 3.",
     runLog,
     {1, 1}});

}  // namespace
}  // namespace pw::cli
