#pragma once
// Opens a transaction log wherever it lies: a log file (.ldf), a log backup
// (.trn: the MQTL streams of its MSTL blocks) or the log section of a full
// or differential backup (the same streams), and walks it.

#include <memory>
#include <string>
#include <vector>

#include "storage/backup/ByteSource.h"
#include "storage/log/LogWalk.h"

namespace pw {

enum class LogSourceKind { None, LogFile, Backup };
const char* logSourceKindName(LogSourceKind kind);

struct LogBackupSection {
    int setPosition = 0;
    std::string setKind;  // "full", "differential", "log" (a set without data pages)
    Lsn firstLsn;         // as the set's configuration records them
    Lsn lastLsn;
    uint64_t streamBytes = 0;
    int timeZoneMinutes = 0;  // the set's offset of the server clock from UTC (SSET +95, quarter hours)
};

struct LogWalkResult {
    LogSourceKind kind = LogSourceKind::None;
    std::string path;
    std::string error;  // why the input could not be read (kind None)
    std::vector<LogBackupSection> sections;
    // The offset of the server clock from UTC, where the source records it
    // (a backup set does; a log file does not).
    bool timeZoneKnown = false;
    int timeZoneMinutes = 0;
    LogWalkStats stats;
};

// Walks the log at `path`, handing each record to `sink`.
LogWalkResult walkLog(const std::string& path, const LogRecordSink& sink);
// The same for bytes in memory (tests, the fuzz target).
LogWalkResult walkLog(const std::shared_ptr<const ByteSource>& source, const std::string& label,
                      const LogRecordSink& sink);

// The log file beside a data file: NAME.ldf, NAME_log.ldf, NAME_Log.ldf in
// its folder; empty when none exists.
std::string findLogBeside(const std::string& dataPath);

}  // namespace pw
