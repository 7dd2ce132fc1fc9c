#pragma once
// Opens whatever holds a database's pages: a primary data file (with the
// secondary files beside it, found later by the catalog), or a backup
// (one .bak, or the members of a striped backup, found beside the first
// by name when none are given). The caller checks isOpen().

#include <memory>
#include <string>
#include <vector>

#include "storage/DatabaseFile.h"
#include "storage/backup/BackupPageSource.h"

namespace pw {

struct DatabasePagesOptions {
    bool advancedMode = false;
    // When the whole-file mapping pass runs: at open, or when first needed.
    MappingPolicy mapping = MappingPolicy::AtOpen;
    // Where the pass's result is kept for the next command (data files only).
    std::string pageIndexDirectory;
    int backupSet = 0;                       // 1-based; 0: the last full set
    std::vector<std::string> backupMembers;  // the other members of a striped backup
    // The full backup a differential backup is read on top of (its first
    // file; the other members of a striped one are found beside it); empty:
    // looked for beside the backup.
    std::string backupBase;
    // A sound backup opens by bisection of its data streams, its index built
    // only when needed (commands that read through the allocation).
    bool findBackupPagesOnDemand = false;
};

std::unique_ptr<DatabaseFile> openDatabasePages(const std::string& path, const JobControl& job,
                                                const DatabasePagesOptions& options = {});

// The backup a DatabaseFile reads, when it reads one.
const BackupPageSource* backupOf(const DatabaseFile& file);

}  // namespace pw
