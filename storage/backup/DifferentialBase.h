#pragma once
// The full backup a differential set is read on top of. A differential set
// names its base by two identities of the full set it was taken after: the
// differential base LSN of its configuration equals the full set's
// checkpoint LSN, and its differential base GUID equals the full set's own
// identifier (SSET +0x64). Both must agree; a differential that names no
// base cannot be placed on any full set.
//
// Looking beside a file reads the folder once (its first
// stripes::kMaxFolderEntries entries) and walks the descriptor blocks of
// each backup there; no page data is read.

#include <optional>
#include <string>
#include <vector>

#include "storage/backup/BackupSet.h"

namespace pw {

// Whether `full` is the full set `differential` was taken after.
bool isDifferentialBase(const BackupSetInfo& differential, const BackupSetInfo& full);

// The position of the full set among `sets` that `differential` is based on;
// 0 when none is.
int differentialBasePosition(const std::vector<BackupSetInfo>& sets, const BackupSetInfo& differential);

// "checkpoint LSN 39:488:71, set id 5141C4C6-..." : how a differential names its base.
std::string formatDifferentialBase(const BackupSetInfo& differential);

// A backup file in the folder of `path` (other than `path`) holding the full
// set `differential` is based on; nothing when there is none.
std::optional<std::string> findDifferentialBaseBeside(const std::string& path, const BackupSetInfo& differential);

}  // namespace pw
