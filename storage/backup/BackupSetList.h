#pragma once
// The sets of a backup file, for listing: kind, database, versions, date,
// size, compression, log section, and the boot page facts of each set (its
// page 9, found among the first extents of its data streams).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/backup/BackupProblem.h"
#include "storage/backup/BackupSet.h"
#include "storage/backup/ByteSource.h"

namespace pw {

struct BackupSetListing {
    std::string path;
    bool readable = false;  // the file is a backup
    bool compressed = false;
    size_t chunkCount = 0;  // compressed chunks
    uint64_t fileSize = 0;
    uint64_t streamSize = 0;  // bytes of the MTF stream (decoded when compressed)
    uint16_t mediaFamilyCount = 1;
    uint16_t mediaFamilySequence = 1;  // this file's number among the members
    std::vector<BackupSetInfo> sets;
    std::vector<BackupProblem> problems;
};

namespace setlist {
// Extents of a data stream looked at for the boot page.
constexpr size_t kBootSearchExtents = 64;
}  // namespace setlist

BackupSetListing listBackupSets(const std::string& path);
BackupSetListing listBackupSets(std::shared_ptr<const ByteSource> source, std::string label);

}  // namespace pw
