#include "storage/backup/BackupSet.h"

#include <algorithm>

namespace pw {

namespace {
// A configuration stream larger than this is not read (real ones are a few KiB).
constexpr uint64_t kMaxConfigBytes = 1 << 20;
}  // namespace

const char* backupSetKindName(BackupSetKind kind) {
    switch (kind) {
        case BackupSetKind::Full: return "full";
        case BackupSetKind::Differential: return "differential";
        case BackupSetKind::Log: return "log";
        case BackupSetKind::FileOrFilegroup: return "file/filegroup";
        case BackupSetKind::Other: return "other";
    }
    return "other";
}

BackupSetKind backupSetKindOf(uint32_t attributes) {
    if (attributes & mtf::kSetDifferential) return BackupSetKind::Differential;
    if (attributes & mtf::kSetIncremental) return BackupSetKind::Log;
    if (attributes & mtf::kSetNormal) return BackupSetKind::Full;
    return BackupSetKind::Other;
}

std::optional<BackupSetKind> backupSetKindOfType(char backupType) {
    switch (backupType) {
        case 'D':
        case 'P': return BackupSetKind::Full;  // a partial backup: full copies of its filegroups
        case 'I':
        case 'Q': return BackupSetKind::Differential;
        case 'L': return BackupSetKind::Log;
        case 'F':
        case 'G': return BackupSetKind::FileOrFilegroup;
        default: return std::nullopt;
    }
}

uint64_t BackupSetInfo::dataPages() const { return dataBytes() / 8192; }

uint64_t BackupSetInfo::dataBytes() const {
    uint64_t total = 0;
    for (const MtfStreamRef& stream : dataStreams)
        if (stream.length > backupset::kStreamPrefix) total += stream.length - backupset::kStreamPrefix;
    return total;
}

uint64_t BackupSetInfo::logBytes() const {
    uint64_t total = 0;
    for (const MtfStreamRef& stream : logStreams)
        if (stream.length > backupset::kStreamPrefix) total += stream.length - backupset::kStreamPrefix;
    return total;
}

const std::string& BackupSetInfo::databaseName() const {
    return bootPageFound && !bootDatabaseName.empty() ? bootDatabaseName : config.databaseName;
}

uint16_t BackupSetInfo::databaseVersion() const {
    return bootPageFound && bootVersion ? bootVersion : config.databaseVersion;
}

std::vector<BackupSetInfo> readBackupSets(const MtfLayout& layout, const ByteSource& source) {
    std::vector<BackupSetInfo> sets;
    for (const MtfBlockRef& block : layout.blocks) {
        if (block.type == mtf::kStartOfSet) {
            BackupSetInfo set;
            Bytes descriptor(block.descriptor);
            set.position = int(sets.size()) + 1;
            set.attributes = readU32(descriptor, mtf::kSetAttributes);
            set.kind = backupSetKindOf(set.attributes);
            set.setNumber = readU16(descriptor, mtf::kSetNumber);
            Bytes guid = sliceClamped(descriptor, mtf::kSetGuid, backupconfig::kGuidSize);
            if (guid.size() == backupconfig::kGuidSize) set.setGuid.assign(guid.begin(), guid.end());
            const uint8_t stringType = readU8(descriptor, mtf::kStringType);
            set.setName = parseMtfString(descriptor, mtf::kSetName, stringType);
            set.userName = parseMtfString(descriptor, mtf::kSetUserName, stringType);
            set.backupDate = parseMtfDate(descriptor, mtf::kSetWriteDate);
            set.softwareMajor = readU8(descriptor, mtf::kSetSoftwareMajor);
            set.softwareMinor = readU8(descriptor, mtf::kSetSoftwareMinor);
            // A two's-complement byte: the offset from UTC in quarter hours.
            const uint8_t timeZone = readU8(descriptor, mtf::kSetTimeZone);
            set.timeZoneQuarterHours = timeZone < 0x80 ? int(timeZone) : int(timeZone) - 0x100;
            set.startOffset = block.offset;
            set.endOffset = block.offset + block.size;
            sets.push_back(std::move(set));
            continue;
        }
        if (sets.empty() || block.type == mtf::kSoftFilemark) continue;
        BackupSetInfo& set = sets.back();
        set.endOffset = std::max(set.endOffset, block.offset + block.size);
        for (const MtfStreamRef& stream : block.streams) {
            if (stream.id == mtf::kDataStream && stream.length > 0) set.dataStreams.push_back(stream);
            if (stream.id == mtf::kLogStream && stream.length > 0) set.logStreams.push_back(stream);
            if (stream.id == mtf::kConfigStream && !set.config.found && stream.length <= kMaxConfigBytes) {
                std::vector<uint8_t> bytes(size_t(stream.length));
                size_t got = source.readAt(stream.dataOffset, bytes);
                bytes.resize(got);
                set.config = parseBackupConfig(bytes);
            }
        }
    }
    for (BackupSetInfo& set : sets)
        if (const std::optional<BackupSetKind> kind = backupSetKindOfType(set.config.backupType)) set.kind = *kind;
    return sets;
}

}  // namespace pw
