#include "storage/DatabasePages.h"

#include "app/RunContext.h"
#include "storage/backup/StripeSiblings.h"

namespace pw {

std::unique_ptr<DatabaseFile> openDatabasePages(const std::string& path, RunContext& context,
                                                const DatabasePagesOptions& options) {
    if (!looksLikeBackup(path)) return std::make_unique<DatabaseFile>(
            path, DatabaseFileOptions{options.advancedMode, options.mapping, options.pageIndexDirectory}, context);
    std::vector<std::string> members = options.backupMembers;
    if (members.empty()) members = findStripeSiblings(path);
    else members.insert(members.begin(), path);
    BackupOpenOptions backupOptions;
    backupOptions.setPosition = options.backupSet;
    backupOptions.findPagesOnDemand = options.findBackupPagesOnDemand;
    if (!options.backupBase.empty()) backupOptions.basePaths = findStripeSiblings(options.backupBase);
    auto backup = std::make_unique<BackupPageSource>(members, backupOptions);
    if (!backup->isOpen()) {
        std::string reason = openText::kNotValid;
        for (const BackupProblem& problem : backup->problems())
            if (problem.kind == BackupProblemKind::NotABackup || problem.kind == BackupProblemKind::UnreadableFile)
                reason = formatBackupProblem(problem);
        context.messages().recoveryError(reason);
        backup.reset();
    }
    // A backup that could not be read gives a file that is not open (the
    // reason went to the sink above).
    return std::make_unique<DatabaseFile>(std::move(backup), path, options.advancedMode, context, options.mapping);
}

const BackupPageSource* backupOf(const DatabaseFile& file) {
    return dynamic_cast<const BackupPageSource*>(file.delegate());
}

}  // namespace pw
