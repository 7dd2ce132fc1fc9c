#include "cli/LogSummaries.h"

#include <cstdlib>

#include "base/Json.h"
#include "cli/LogText.h"
#include "cli/Output.h"

namespace pw::cli {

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

}  // namespace pw::cli
