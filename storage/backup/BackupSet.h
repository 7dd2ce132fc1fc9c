#pragma once
// One backup set of an MTF stream: the blocks from its SSET block to the
// next set. Its pages are in the MQDA streams of its MSDA blocks (a 2-byte
// prefix, then whole pages), its log in the MQTL streams of its MSTL blocks,
// and its description in the SSET block and the MQCI stream (BackupConfig).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/backup/BackupConfig.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/MtfBlock.h"
#include "storage/backup/MtfStream.h"

namespace pw {

enum class BackupSetKind { Full, Differential, Log, FileOrFilegroup, Other };

// "full", "differential", "log", "file/filegroup", "other"
const char* backupSetKindName(BackupSetKind kind);

// The SSET attributes: normal (4) = full, differential (8); incremental
// (0x10) is read as a log backup; anything else is "other". A log backup's
// set says "normal" too: the configuration's backup type decides where it
// is known (backupSetKindOfType).
BackupSetKind backupSetKindOf(uint32_t attributes);
// The kind of the configuration's backup type byte; nothing for an unknown byte.
std::optional<BackupSetKind> backupSetKindOfType(char backupType);

namespace backupset {
constexpr size_t kStreamPrefix = 2;  // bytes before the first page of a data or log stream
}

struct BackupSetInfo {
    int position = 0;        // 1-based order in the medium
    uint16_t setNumber = 0;  // the SSET data set number
    BackupSetKind kind = BackupSetKind::Other;
    uint32_t attributes = 0;
    std::vector<uint8_t> setGuid;  // 16 bytes at +0x64 of the SSET block: a differential's base names it
    std::string setName;           // "pubs-Full Database Backup"
    std::string userName;
    MtfDate backupDate;  // the SSET media write date (server local time)
    int timeZoneQuarterHours = 0;
    uint8_t softwareMajor = 0;
    uint8_t softwareMinor = 0;
    BackupConfig config;  // database name and version, server, LSNs, files
    bool compressed = false;
    uint64_t startOffset = 0;  // the SSET block, in the (decoded) stream
    uint64_t endOffset = 0;    // end of the set's last block
    std::vector<MtfStreamRef> dataStreams;
    std::vector<MtfStreamRef> logStreams;

    // Boot page of the set (page 9 of file 1), when its data holds it.
    bool bootPageFound = false;
    uint16_t bootVersion = 0;
    uint16_t bootCreateVersion = 0;
    std::string bootDatabaseName;

    uint64_t dataPages() const;
    uint64_t dataBytes() const;  // page bytes of the data streams
    uint64_t logBytes() const;   // bytes of the log streams
    uint64_t setBytes() const { return endOffset - startOffset; }
    // The name from the boot page when found, else from the configuration.
    const std::string& databaseName() const;
    // The version from the boot page when found, else from the configuration.
    uint16_t databaseVersion() const;
};

// The sets of a walked stream; reads each set's configuration stream from
// `source`. Streams of blocks before the first SSET belong to no set.
std::vector<BackupSetInfo> readBackupSets(const MtfLayout& layout, const ByteSource& source);

}  // namespace pw
