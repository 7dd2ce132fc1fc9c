#include "storage/log/LogSource.h"

#include <filesystem>

#include "storage/backup/BackupMedium.h"
#include "storage/backup/BackupSet.h"

namespace pw {

const char* logSourceKindName(LogSourceKind kind) {
    switch (kind) {
        case LogSourceKind::None: return "none";
        case LogSourceKind::LogFile: return "log file";
        case LogSourceKind::Backup: return "backup";
    }
    return "none";
}

namespace {

bool startsWith(const ByteSource& source, std::string_view text) {
    std::vector<uint8_t> head(text.size());
    return source.readExact(0, head) && asChars(Bytes(head)) == text;
}

Lsn toLsn(const BackupLsn& lsn) { return Lsn{lsn.virtualLogFile, lsn.block, lsn.slot}; }

void walkBackup(BackupMedium& medium, const LogRecordSink& sink, LogWalkResult& result) {
    for (const BackupSetInfo& set : medium.sets()) {
        LogBackupSection section;
        section.setPosition = set.position;
        // The set attributes of a log backup read "full": a set with log but no pages is a log backup.
        section.setKind = set.dataStreams.empty() && !set.logStreams.empty() ? "log" : backupSetKindName(set.kind);
        section.firstLsn = toLsn(set.config.firstLsn);
        section.lastLsn = toLsn(set.config.lastLsn);
        section.timeZoneMinutes = set.timeZoneQuarterHours * 15;
        // 127 quarter hours: the writer did not know its time zone.
        if (!result.timeZoneKnown && !set.logStreams.empty() && set.timeZoneQuarterHours != 127) {
            result.timeZoneKnown = true;
            result.timeZoneMinutes = section.timeZoneMinutes;
        }
        for (const MtfStreamRef& stream : set.logStreams) {
            section.streamBytes += stream.length;
            if (stream.length <= backupset::kStreamPrefix) continue;
            walkLogStream(medium.stream(), stream.dataOffset + backupset::kStreamPrefix,
                          stream.dataOffset + stream.length, sink, result.stats);
        }
        result.sections.push_back(section);
    }
}

}  // namespace

LogWalkResult walkLog(const std::shared_ptr<const ByteSource>& source, const std::string& label,
                      const LogRecordSink& sink) {
    LogWalkResult result;
    result.path = label;
    if (startsWith(*source, "TAPE") || startsWith(*source, "MSSQLBAK")) {
        std::unique_ptr<BackupMedium> medium = BackupMedium::readSource(source, label, 2);
        if (!medium->isBackup()) {
            result.error = "not a readable backup";
            return result;
        }
        result.kind = LogSourceKind::Backup;
        walkBackup(*medium, sink, result);
        return result;
    }
    result.kind = LogSourceKind::LogFile;
    result.stats = walkLogFile(*source, sink);
    return result;
}

LogWalkResult walkLog(const std::string& path, const LogRecordSink& sink) {
    auto file = std::make_shared<FileByteSource>(path);
    if (!file->isOpen()) {
        LogWalkResult result;
        result.path = path;
        result.error = "cannot open the file";
        return result;
    }
    return walkLog(file, path, sink);
}

std::string findLogBeside(const std::string& dataPath) {
    namespace fs = std::filesystem;
    const fs::path data(dataPath);
    const std::string stem = data.stem().string();
    for (const std::string& name : {stem + ".ldf", stem + "_log.ldf", stem + "_Log.ldf"}) {
        std::error_code error;
        const fs::path candidate = data.parent_path() / name;
        if (fs::is_regular_file(candidate, error)) return candidate.string();
    }
    return {};
}

}  // namespace pw
