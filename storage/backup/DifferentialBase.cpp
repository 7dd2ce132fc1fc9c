#include "storage/backup/DifferentialBase.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "storage/backup/BackupMedium.h"
#include "storage/backup/StripeSiblings.h"

namespace pw {

namespace {

bool allZero(const std::vector<uint8_t>& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

std::string guidText(const std::vector<uint8_t>& bytes) {
    std::string text;
    char hex[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

}  // namespace

bool isDifferentialBase(const BackupSetInfo& differential, const BackupSetInfo& full) {
    if (differential.kind != BackupSetKind::Differential || full.kind != BackupSetKind::Full) return false;
    const BackupConfig& config = differential.config;
    if (!config.found || !full.config.found || config.differentialBaseLsn.isZero()) return false;
    if (config.differentialBaseLsn != full.config.checkpointLsn) return false;
    if (config.differentialBaseGuid.empty() || allZero(config.differentialBaseGuid)) return false;
    return config.differentialBaseGuid == full.setGuid;
}

int differentialBasePosition(const std::vector<BackupSetInfo>& sets, const BackupSetInfo& differential) {
    int found = 0;
    for (const BackupSetInfo& set : sets)
        if (isDifferentialBase(differential, set)) found = set.position;
    return found;
}

std::string formatDifferentialBase(const BackupSetInfo& differential) {
    const BackupConfig& config = differential.config;
    if (!config.found || config.differentialBaseLsn.isZero()) return "no base named";
    return "checkpoint LSN " + formatBackupLsn(config.differentialBaseLsn) + ", set id " +
           guidText(config.differentialBaseGuid);
}

std::optional<std::string> findDifferentialBaseBeside(const std::string& path, const BackupSetInfo& differential) {
    if (differential.config.differentialBaseLsn.isZero()) return std::nullopt;
    const std::filesystem::path given(path);
    const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    std::vector<std::string> candidates;
    size_t looked = 0;
    for (auto it = entries; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (++looked > stripes::kMaxFolderEntries) break;
        std::error_code kindError;
        if (it->path().filename() == given.filename() || !it->is_regular_file(kindError)) continue;
        if (looksLikeBackup(it->path().string())) candidates.push_back(it->path().string());
    }
    std::sort(candidates.begin(), candidates.end());  // the same answer whatever the folder order
    for (const std::string& candidate : candidates) {
        std::unique_ptr<BackupMedium> medium = BackupMedium::readFile(candidate);
        if (medium->isBackup() && differentialBasePosition(medium->sets(), differential)) return candidate;
    }
    return std::nullopt;
}

}  // namespace pw
