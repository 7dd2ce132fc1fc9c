#include "storage/DatabasePages.h"

#include "storage/backup/StripeSiblings.h"

namespace pw {

namespace {

// The headline and reason of a backup that could not be opened.
std::string backupFailureText(const BackupPageSource& backup) {
    const std::vector<BackupProblem> problems = backup.problems();
    for (const BackupProblem& problem : problems)
        if (problem.kind == BackupProblemKind::UnreadableFile)
            return openText::withReason(openText::kCannotOpen, problem.message);
    for (const BackupProblem& problem : problems) {
        switch (problem.kind) {
            case BackupProblemKind::NotABackup:
                return openText::withReason(openText::kNotValid, "it begins as a backup does, but " + problem.message);
            case BackupProblemKind::LogBackup: {
                std::string range;
                for (const BackupSetInfo& set : backup.sets())
                    if (set.config.found)
                        range += (range.empty() ? " (LSN " : ", LSN ") + formatBackupLsn(set.config.firstLsn) + " .. " +
                                 formatBackupLsn(set.config.lastLsn) + ")";
                return openText::withReason(
                    openText::kNotValid,
                    "it is a transaction log backup" + range +
                        ": it holds log blocks, no data pages; open the full backup of the database");
            }
            case BackupProblemKind::BaseMismatch: return openText::withReason(openText::kNotValid, problem.message);
            default: break;
        }
    }
    std::string kinds;
    for (const BackupSetInfo& set : backup.sets())
        kinds += (kinds.empty() ? "" : ", ") + std::string(backupSetKindName(set.kind));
    if (!kinds.empty())
        return openText::withReason(openText::kNotValid,
                                    "a backup of a kind not read here: its sets (" + kinds + ") hold no data pages");
    return openText::withReason(openText::kNotValid, "a backup that holds no backup set");
}

}  // namespace

std::unique_ptr<DatabaseFile> openDatabasePages(const std::string& path, const JobControl& job,
                                                const DatabasePagesOptions& options) {
    if (!looksLikeBackup(path))
        return std::make_unique<DatabaseFile>(
            path, DatabaseFileOptions{options.advancedMode, options.mapping, options.pageIndexDirectory}, job);
    std::vector<std::string> members = options.backupMembers;
    if (members.empty()) members = findStripeSiblings(path);
    else members.insert(members.begin(), path);
    BackupOpenOptions backupOptions;
    backupOptions.setPosition = options.backupSet;
    backupOptions.findPagesOnDemand = options.findBackupPagesOnDemand;
    if (!options.backupBase.empty()) backupOptions.basePaths = findStripeSiblings(options.backupBase);
    auto backup = std::make_unique<BackupPageSource>(members, backupOptions);
    if (!backup->isOpen()) {
        job.sink().recoveryError(backupFailureText(*backup));
        backup.reset();
    }
    // A backup that could not be read gives a file that is not open (the
    // reason went to the sink above).
    return std::make_unique<DatabaseFile>(std::move(backup), path, options.advancedMode, job, options.mapping);
}

const BackupPageSource* backupOf(const DatabaseFile& file) {
    return dynamic_cast<const BackupPageSource*>(file.delegate());
}

}  // namespace pw
