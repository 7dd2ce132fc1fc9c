#include "storage/DatabasePages.h"

#include "storage/backup/StripeSiblings.h"

namespace pw {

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
    auto backup = std::make_unique<BackupPageSource>(members, backupOptions);
    if (!backup->isOpen()) {
        std::string reason = openText::kNotValid;
        for (const BackupProblem& problem : backup->problems())
            if (problem.kind == BackupProblemKind::NotABackup || problem.kind == BackupProblemKind::UnreadableFile)
                reason = formatBackupProblem(problem);
        job.sink().recoveryError(reason);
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
