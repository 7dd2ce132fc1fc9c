#pragma once
// The configuration stream (MQCI) of a backup set, as SQL Server writes it
// into the MSCI block before the data and again into the MSLS block after
// the log. Layout as read from backups of versions 611 to 957 (little-endian,
// offsets from the start of the stream):
//
//   "SCIN" record: 0 tag · 4 record length (u32) · 24 server build (u16) ·
//   26 server minor version (u8) · 27 server major version (u8) · 32 first
//   LSN · 42 last LSN · 52 checkpoint LSN · 62 database backup LSN (LSNs: u32
//   virtual log file, u32 block, u16 slot) · 87 backup type (ASCII: 'D'
//   database, 'I' differential, 'L' log, 'F' file or filegroup, 'G'
//   differential file, 'P' partial, 'Q' differential partial) · 94 database
//   version (u16) · 104/106 database name byte length / offset (u16,
//   UTF-16) · 108/110 server name byte length / offset · 260 differential
//   base LSN · 272 differential base GUID (16 bytes: the identifier at
//   +0x64 of the SSET block of the full set a differential is based on).
//   Then records of tag "SF??" and u32 length each; an "SFIN" record names
//   one file of the database: 20 file id (u32) · 48/50 logical name byte
//   length / offset and 52/54 physical name byte length / offset (u16, from
//   the record start, UTF-16).
//
// Hostile input: every field is bounds-checked; a string that does not lie
// inside its record is left empty; records are capped.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/ByteReader.h"

namespace pw {

struct BackupLsn {
    uint32_t virtualLogFile = 0;
    uint32_t block = 0;
    uint16_t slot = 0;
    bool isZero() const { return virtualLogFile == 0 && block == 0 && slot == 0; }
    bool operator==(const BackupLsn&) const = default;
};
// "134:424:111"
std::string formatBackupLsn(const BackupLsn& lsn);

struct BackupFileName {
    uint32_t fileId = 0;
    std::string logicalName;
    std::string physicalName;
};

struct BackupConfig {
    bool found = false;  // an SCIN record was read
    char backupType = 0;
    uint16_t databaseVersion = 0;
    uint8_t serverMajor = 0;
    uint8_t serverMinor = 0;
    uint16_t serverBuild = 0;
    BackupLsn firstLsn;
    BackupLsn lastLsn;
    BackupLsn checkpointLsn;
    BackupLsn databaseBackupLsn;
    BackupLsn differentialBaseLsn;              // zero when the record is too short
    std::vector<uint8_t> differentialBaseGuid;  // 16 bytes, or empty when too short
    std::string databaseName;
    std::string serverName;
    std::vector<BackupFileName> files;
};

namespace backupconfig {
constexpr size_t kRecordLength = 4;
constexpr size_t kServerBuild = 24;
constexpr size_t kServerMinor = 26;
constexpr size_t kServerMajor = 27;
constexpr size_t kFirstLsn = 32;
constexpr size_t kLastLsn = 42;
constexpr size_t kCheckpointLsn = 52;
constexpr size_t kDatabaseBackupLsn = 62;
constexpr size_t kBackupType = 87;
constexpr size_t kDatabaseVersion = 94;
constexpr size_t kDifferentialBaseLsn = 260;
constexpr size_t kDifferentialBaseGuid = 272;
constexpr size_t kGuidSize = 16;
constexpr size_t kDatabaseName = 104;
constexpr size_t kServerName = 108;
constexpr size_t kMinimumScinLength = 112;
constexpr size_t kFileId = 20;
constexpr size_t kLogicalName = 48;
constexpr size_t kPhysicalName = 52;
constexpr size_t kMaxRecords = 4096;
}  // namespace backupconfig

BackupConfig parseBackupConfig(Bytes stream);

}  // namespace pw
