// log FILE: the timeline of a transaction log (.ldf, .trn, or the log
// section of a backup; for a data file, the log beside it or --log): LSN,
// transaction, time, operation, partition and table, page:slot; --stats gives
// the walk figures (VLFs, blocks, records per operation, transactions,
// parity stops) and what was found damaged.

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/Json.h"
#include "catalog/Database.h"
#include "cli/Command.h"
#include "cli/LogRowImages.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "export/RowText.h"
#include "storage/log/LogSource.h"
#include "storage/log/LogTransactions.h"
#include "values/DateTimeText.h"

namespace pw::cli {
namespace {

// Names the table of a row operation's partition (rowset) id through the
// paired data file's catalog: sysrowsets gives the owner object and index.
class PartitionNames {
public:
    void load(const Database& database) {
        for (const RowsetRow& rowset : database.contents().rowsets) {
            const CatalogObject* object = database.objectById(rowset.ownerObjectId);
            if (!object) continue;
            std::string name = database.schemaNameOf(*object);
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

struct LogFilter {
    std::optional<Lsn> from;
    std::optional<Lsn> to;
    std::string operation;  // "", "insert", "delete", "modify"
    std::string table;      // "", or a table name ("SalesLT.Customer" or "Customer")
    const PartitionNames* names = nullptr;

    bool accepts(const LogRecord& record) const {
        if (!table.empty() && (!record.hasPage || !names->matches(record.partitionId, table))) return false;
        if (from && record.lsn < *from) return false;
        if (to && record.lsn > *to) return false;
        if (operation.empty()) return true;
        const auto op = LogOperation(record.operation);
        if (operation == "insert") return op == LogOperation::InsertRows;
        if (operation == "delete") return op == LogOperation::DeleteRows;
        return op == LogOperation::ModifyRow || op == LogOperation::ModifyColumns;
    }
};

std::string tsvText(const std::string& text) {
    std::string out;
    appendTsvField(out, text);
    return out;
}

std::string timeText(const LogTime& time) {
    if (!time.valid) return {};
    std::string text;
    appendDateTimeText(text, time.days, time.ticks);
    return text;
}

// The server-clock time moved to UTC by the recorded offset; empty when
// the offset is not known.
std::string utcText(const LogTime& time, const LogWalkResult& result) {
    if (!time.valid || !result.timeZoneKnown) return {};
    constexpr int64_t kTicksPerMinute = 300 * 60;
    constexpr int64_t kTicksPerDay = kTicksPerMinute * 60 * 24;
    int64_t ticks = int64_t(time.days) * kTicksPerDay + time.ticks - int64_t(result.timeZoneMinutes) * kTicksPerMinute;
    int64_t days = ticks >= 0 ? ticks / kTicksPerDay : -((-ticks + kTicksPerDay - 1) / kTicksPerDay);
    std::string text;
    appendDateTimeText(text, days, ticks - days * kTicksPerDay);
    return text;
}

std::string pageText(const LogRecord& record) {
    if (!record.hasPage) return {};
    return std::to_string(record.fileId) + ":" + std::to_string(record.pageNumber) + ":" + std::to_string(record.slot);
}

// The time shown for a record: its own (begin, commit), else its transaction's begin time.
LogTime recordTime(const LogRecord& record, const LogTransactionTable& transactions) {
    if (record.time.valid) return record.time;
    const LogTransaction* transaction = transactions.find(record.transactionId, record.stale);
    return transaction ? transaction->beginTime : LogTime{};
}

void printStatsText(const LogWalkResult& result, const LogTransactionTable& transactions) {
    const LogWalkStats& stats = result.stats;
    std::string out;
    out += "File:          " + result.path + "\n";
    out += std::string("Source:        ") + logSourceKindName(result.kind) + "\n";
    if (result.kind == LogSourceKind::LogFile) {
        out += "VLFs:          " + std::to_string(stats.vlfs.size()) + " (" + std::to_string(stats.activeVlfs()) +
               " active, " + std::to_string(stats.vlfs.size() - stats.activeVlfs()) + " inactive)\n";
        for (const LogVlf& vlf : stats.vlfs)
            out += "  VLF " + std::to_string(vlf.sequence) + " at " + std::to_string(vlf.fileOffset) + ", " +
                   std::to_string(vlf.size) + " bytes, " + (vlf.active ? "active" : "inactive") + ", " +
                   std::to_string(vlf.blocks) + " blocks (" + std::to_string(vlf.staleBlocks) + " stale), " +
                   std::to_string(vlf.records) + " records\n";
    }
    for (const LogBackupSection& section : result.sections)
        out += "Set " + std::to_string(section.setPosition) + ":         " + section.setKind + ", LSN " +
               formatLsn(section.firstLsn) + " .. " + formatLsn(section.lastLsn) + ", " +
               std::to_string(section.streamBytes) + " log bytes\n";
    out += "Blocks:        " + std::to_string(stats.blocks) + " (" + std::to_string(stats.staleBlocks) + " stale)\n";
    out += "Records:       " + std::to_string(stats.records) + " (" + std::to_string(stats.staleRecords) + " stale)\n";
    for (size_t op = 0; op < stats.recordsPerOperation.size(); ++op)
        if (stats.recordsPerOperation[op])
            out += "  " + logOperationName(uint8_t(op)) + ": " + std::to_string(stats.recordsPerOperation[op]) + "\n";
    size_t committed = 0;
    for (const LogTransaction& transaction : transactions.transactions()) committed += transaction.committed;
    out += "Transactions:  " + std::to_string(transactions.transactions().size()) + " (" + std::to_string(committed) +
           " committed)\n";
    out += "Time zone:     " +
           (result.timeZoneKnown ? "UTC" + std::string(result.timeZoneMinutes < 0 ? "-" : "+") +
                                       std::to_string(std::abs(result.timeZoneMinutes) / 60) + ":" +
                                       (std::abs(result.timeZoneMinutes) % 60 < 10 ? "0" : "") +
                                       std::to_string(std::abs(result.timeZoneMinutes) % 60)
                                 : std::string("not recorded")) +
           "\n";
    if (!stats.firstLsn.isZero())
        out += "LSN range:     " + formatLsn(stats.firstLsn) + " .. " + formatLsn(stats.lastLsn) + "\n";
    out += "Parity stops:  " + std::to_string(stats.parityStops) + "\n";
    out += "Damage:        " + std::to_string(stats.damageCount) + "\n";
    for (const LogDamage& damage : stats.damage)
        out += std::string("  ") + logDamageKindName(damage.kind) + " at offset " + std::to_string(damage.fileOffset) +
               (damage.lsn.isZero() ? "" : " LSN " + formatLsn(damage.lsn)) + ": " + damage.detail + "\n";
    writeOut(out);
}

void printStatsJson(const LogWalkResult& result, const LogTransactionTable& transactions) {
    const LogWalkStats& stats = result.stats;
    JsonWriter json;
    json.beginObject();
    json.key("path").value(result.path);
    json.key("source").value(logSourceKindName(result.kind));
    json.key("vlfs").beginArray();
    for (const LogVlf& vlf : stats.vlfs) {
        json.beginObject();
        json.key("sequence").value(uint64_t(vlf.sequence));
        json.key("fileOffset").value(vlf.fileOffset);
        json.key("size").value(vlf.size);
        json.key("active").value(vlf.active);
        json.key("blocks").value(vlf.blocks);
        json.key("staleBlocks").value(vlf.staleBlocks);
        json.key("records").value(vlf.records);
        json.endObject();
    }
    json.endArray();
    json.key("sets").beginArray();
    for (const LogBackupSection& section : result.sections) {
        json.beginObject();
        json.key("position").value(section.setPosition);
        json.key("kind").value(section.setKind);
        json.key("firstLsn").value(formatLsn(section.firstLsn));
        json.key("lastLsn").value(formatLsn(section.lastLsn));
        json.endObject();
    }
    json.endArray();
    json.key("blocks").value(stats.blocks);
    json.key("staleBlocks").value(stats.staleBlocks);
    json.key("records").value(stats.records);
    json.key("staleRecords").value(stats.staleRecords);
    json.key("recordsPerOperation").beginObject();
    for (size_t op = 0; op < stats.recordsPerOperation.size(); ++op)
        if (stats.recordsPerOperation[op]) json.key(logOperationName(uint8_t(op))).value(stats.recordsPerOperation[op]);
    json.endObject();
    uint64_t committed = 0;
    for (const LogTransaction& transaction : transactions.transactions()) committed += transaction.committed;
    json.key("transactions").value(uint64_t(transactions.transactions().size()));
    json.key("committedTransactions").value(committed);
    json.key("firstLsn").value(formatLsn(stats.firstLsn));
    json.key("lastLsn").value(formatLsn(stats.lastLsn));
    json.key("parityStops").value(stats.parityStops);
    json.key("damageCount").value(stats.damageCount);
    json.key("damage").beginArray();
    for (const LogDamage& damage : stats.damage) {
        json.beginObject();
        json.key("kind").value(logDamageKindName(damage.kind));
        json.key("fileOffset").value(damage.fileOffset);
        json.key("lsn").value(formatLsn(damage.lsn));
        json.key("detail").value(damage.detail);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    writeOut(json.text() + "\n");
}

// One line per transaction, in the order of its first record: begin LSN,
// time and name, the login, commit LSN and time, records, row operations.
void printTransactions(const LogWalkResult& result, const LogTransactionTable& transactions,
                       const std::string& format) {
    const bool json = format == "json";
    writeOut(json ? "["
                  : "transaction\tbegin_lsn\tbegin_time\tbegin_time_utc\tname\tuser_sid\tend\tcommit_lsn\tcommit_"
                    "time\tcommit_time_utc\trecords\trow_operations\tstate\n");
    bool first = true;
    for (const LogTransaction& transaction : transactions.transactions()) {
        if (!outputHealthy()) break;
        // A transaction whose commit is not in this log: its begin may be before it, its end after it.
        const char* end = transaction.committed ? "committed" : "no commit in this log";
        if (json) {
            JsonWriter line;
            line.beginObject();
            line.key("transaction").value(formatTransactionId(transaction.id));
            line.key("beginLsn").value(transaction.begun ? formatLsn(transaction.beginLsn) : std::string());
            line.key("beginTime").value(timeText(transaction.beginTime));
            line.key("beginTimeUtc").value(utcText(transaction.beginTime, result));
            line.key("name").value(transaction.name);
            line.key("userSid").value(transaction.userSid);
            line.key("end").value(end);
            line.key("commitLsn").value(transaction.committed ? formatLsn(transaction.commitLsn) : std::string());
            line.key("commitTime").value(timeText(transaction.commitTime));
            line.key("commitTimeUtc").value(utcText(transaction.commitTime, result));
            line.key("records").value(transaction.records);
            line.key("rowOperations").value(transaction.rowOperations);
            line.key("stale").value(transaction.stale);
            line.endObject();
            writeOut((first ? "\n" : ",\n") + line.text());
            first = false;
            continue;
        }
        writeOut(formatTransactionId(transaction.id) + "\t" +
                 (transaction.begun ? formatLsn(transaction.beginLsn) : std::string()) + "\t" +
                 timeText(transaction.beginTime) + "\t" + utcText(transaction.beginTime, result) + "\t" +
                 tsvText(transaction.name) + "\t" + transaction.userSid + "\t" + end + "\t" +
                 (transaction.committed ? formatLsn(transaction.commitLsn) : std::string()) + "\t" +
                 timeText(transaction.commitTime) + "\t" + utcText(transaction.commitTime, result) + "\t" +
                 std::to_string(transaction.records) + "\t" + std::to_string(transaction.rowOperations) + "\t" +
                 (transaction.stale ? "stale" : "current") + "\n");
    }
    if (json) writeOut("\n]\n");
}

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
    std::string line = formatLsn(record.lsn) + "\t" + formatTransactionId(record.transactionId) + "\t" +
                       timeText(time) + "\t" + utcText(time, result) + "\t" + logOperationName(record.operation) +
                       "\t" + (record.hasPage ? std::to_string(record.partitionId) : std::string()) + "\t" +
                       (record.hasPage ? names.tableOf(record.partitionId) : std::string()) + "\t" + pageText(record) +
                       "\t" + tsvText(record.name) + "\t" + record.userSid + "\t" + valuesTsv(values) + "\t" +
                       std::to_string(record.fileOffset) + "\t" + (record.stale ? "stale" : "current") + "\n";
    return line;
}

int runLog(const Arguments& arguments) {
    if (arguments.positionals.size() != 1) {
        printError("usage: pagewright-cli log FILE [OPTIONS] (see: pagewright-cli log --help)");
        return kExitUsage;
    }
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
    const bool dataFile = file.ends_with(".mdf") || file.ends_with(".MDF");
    std::string dataPath = arguments.value("data", dataFile ? file : std::string());
    filter.table = arguments.value("table");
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
        options.messages.verbosity = Verbosity::Quiet;
        input = openInput(dataPath, options);
        if (!input) return kExitUnreadable;
        names.load(input->database->catalog());
        rowImages = std::make_unique<LogRowImages>(*input->database);
    }
    if (path.empty()) {
        path = dataFile ? findLogBeside(file) : file;
        if (path.empty()) {
            printError(file + ": no log file beside it (name one with --log)");
            return kExitUnreadable;
        }
    }

    // First walk: the transactions (times and names of the records' transactions).
    LogTransactionTable transactions;
    LogWalkResult result = walkLog(path, [&](const LogRecord& record, Bytes) { transactions.add(record); });
    if (result.kind == LogSourceKind::None) {
        printError(path + ": " + result.error);
        return kExitUnreadable;
    }
    if (arguments.has("stats")) {
        if (format == "json") printStatsJson(result, transactions);
        else printStatsText(result, transactions);
    } else if (arguments.has("transactions")) {
        printTransactions(result, transactions, format);
    } else {
        if (format == "json") writeOut("[");
        else
            writeOut(
                "lsn\ttransaction\ttime\ttime_utc\toperation\tpartition\ttable\tpage_slot\tname\tuser_sid\tvalues\t"
                "file_offset\tstate\n");
        bool first = true;
        walkLog(path, [&](const LogRecord& record, Bytes bytes) {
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
        if (format == "json") writeOut("\n]\n");
    }
    if (!finishOutput()) return kExitUnreadable;
    return result.stats.damageCount ? kExitDamage : kExitOk;
}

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
     "state 'stale'. Damage (a torn or cut log, a missing VLF, a record that does not parse) is counted and the "
     "walk goes on; the exit code is then 3.",
     runLog});

}  // namespace
}  // namespace pw::cli
