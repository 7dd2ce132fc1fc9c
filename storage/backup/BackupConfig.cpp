#include "storage/backup/BackupConfig.h"

#include <cstring>

#include "base/Utf16.h"

namespace pw {

namespace {

BackupLsn parseLsn(Bytes bytes, size_t offset) {
    BackupLsn lsn;
    lsn.virtualLogFile = readU32(bytes, offset);
    lsn.block = readU32(bytes, offset + 4);
    lsn.slot = readU16(bytes, offset + 8);
    return lsn;
}

// A UTF-16 string given by a byte length and offset (u16 each) at `field`.
std::string parseName(Bytes record, size_t field) {
    uint16_t length = readU16(record, field);
    uint16_t offset = readU16(record, field + 2);
    if (length == 0 || !fits(record, offset, length)) return {};
    return utf16leToUtf8(record.subspan(offset, length & ~size_t(1)));
}

bool hasTag(Bytes bytes, size_t offset, const char* tag) {
    return fits(bytes, offset, 4) && std::memcmp(bytes.data() + offset, tag, 4) == 0;
}

}  // namespace

std::string formatBackupLsn(const BackupLsn& lsn) {
    return std::to_string(lsn.virtualLogFile) + ":" + std::to_string(lsn.block) + ":" + std::to_string(lsn.slot);
}

BackupConfig parseBackupConfig(Bytes stream) {
    using namespace backupconfig;
    BackupConfig config;
    if (!hasTag(stream, 0, "SCIN")) return config;
    const uint32_t scinLength = readU32(stream, kRecordLength);
    if (scinLength < kMinimumScinLength || scinLength > stream.size()) return config;
    Bytes scin = stream.first(scinLength);
    config.found = true;
    config.serverBuild = readU16(scin, kServerBuild);
    config.serverMinor = readU8(scin, kServerMinor);
    config.serverMajor = readU8(scin, kServerMajor);
    config.firstLsn = parseLsn(scin, kFirstLsn);
    config.lastLsn = parseLsn(scin, kLastLsn);
    config.checkpointLsn = parseLsn(scin, kCheckpointLsn);
    config.databaseBackupLsn = parseLsn(scin, kDatabaseBackupLsn);
    config.backupType = char(readU8(scin, kBackupType));
    config.databaseVersion = readU16(scin, kDatabaseVersion);
    if (fits(scin, kDifferentialBaseGuid, kGuidSize)) {
        config.differentialBaseLsn = parseLsn(scin, kDifferentialBaseLsn);
        Bytes guid = scin.subspan(kDifferentialBaseGuid, kGuidSize);
        config.differentialBaseGuid.assign(guid.begin(), guid.end());
    }
    config.databaseName = parseName(scin, kDatabaseName);
    config.serverName = parseName(scin, kServerName);

    size_t offset = scinLength;
    for (size_t count = 0; count < kMaxRecords; ++count) {
        if (!fits(stream, offset, 8) || stream[offset] != 'S' || stream[offset + 1] != 'F') break;
        const uint32_t length = readU32(stream, offset + kRecordLength);
        if (length < 8 || length > stream.size() - offset) break;
        Bytes record = stream.subspan(offset, length);
        if (hasTag(record, 0, "SFIN")) {
            BackupFileName file;
            file.fileId = readU32(record, kFileId);
            file.logicalName = parseName(record, kLogicalName);
            file.physicalName = parseName(record, kPhysicalName);
            config.files.push_back(std::move(file));
        }
        offset += length;
    }
    return config;
}

}  // namespace pw
