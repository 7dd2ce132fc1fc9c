#pragma once
// The tables that had pages in data files that are missing (files the
// catalog lists that were not found beside the primary file, or belong to
// another database): a unit whose first, root or first IAM page lies in
// such a file, or whose IAM chain maps pages there. What those files held
// of them cannot be read; a read of such a table counts those pages missing.

#include <cstdint>
#include <string>
#include <vector>

#include "base/StopSignal.h"
#include "storage/PageStore.h"

namespace pw {

class Database;

struct TableInMissingFiles {
    int32_t objectId = 0;
    std::vector<int16_t> fileIds;  // ascending
};

// "3 (Main_2)": a missing data file by id and, when the catalog names it,
// its logical name.
std::string missingFileText(const Database& database, int16_t fileId);

// Empty when no data file is missing; the IAM chains are read only then.
std::vector<TableInMissingFiles> tablesInMissingFiles(const Database& database, const PageStore& store,
                                                      StopSignal stop = {});

}  // namespace pw
