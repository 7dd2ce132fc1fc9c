#include "ui/RecoveryWorker.h"

#include <exception>
#include <memory>
#include <optional>

#include "base/CollationList.h"
#include "rows/OpenedDatabase.h"

namespace pw::ui {
namespace {

constexpr const char* kAborted = "Scanning process aborted.";
constexpr const char* kNoObjects =
    "Either it is not valid mdf file or highly corrupted, select another file to recover.";
constexpr const char* kTreeFailed =
    "Whether it is not valid mdf file or highly corrupted, select another file to recover.";
constexpr const char* kUnknownVersion = "Database version: Unknown SQL Version";
constexpr const char* kUnknownCollation = "Unknown Collation";
constexpr const char* kDefaultDatabaseName = "RepairDataBase";

// Releases the engine objects of the previous run and empties the panels.
void cleanup(RecoveryJob& job) {
    // The display state of the previous run refers to its engine objects.
    if (job.display) job.display->resetForRun();
    job.engine.release();
    job.host.clearPanels();
}

// Ends the run without a tree: the flag drops, the progress bar goes.
void endWithoutTree(RecoveryJob& job) {
    job.host.emptyTree();
    job.context.isRunning = false;
    job.host.hideProgress();
}

OpenOptions openOptionsFor(const RecoveryOptions& options, bool advancedMode, int backupSet) {
    OpenOptions open;
    open.advancedMode = advancedMode;
    open.backupSet = backupSet;
    open.forcedCodePage = options.forcedCodePage;
    // A collation the user chose stands in for the boot page's when the
    // collation list knows it.
    if (!options.autoDetectCollation && options.collations.count(options.manualCollationId))
        open.collationId = uint32_t(options.manualCollationId);
    return open;
}

// Opens the file, probes and maps it and loads its catalog (the boot page
// gives name, version and collation); null when it cannot be opened.
std::unique_ptr<OpenedDatabase> openDatabase(RecoveryJob& job, bool advancedMode) {
    try {
        return OpenedDatabase::open(job.path, job.context.job(),
                                    openOptionsFor(job.context.options, advancedMode, job.backupSet));
    } catch (const std::exception&) {
        // Only the standard library throws here (memory); the run reports
        // an unopened file.
        return nullptr;
    }
}

// The name of the run's collation in the collation list: the boot page's
// (automatic detection) or the one the user chose; "Unknown Collation"
// when the list does not know it.
std::string collationNameOf(const RecoveryOptions& options, const DatabaseFile& file) {
    std::optional<int64_t> key;
    if (options.autoDetectCollation) {
        if (file.bootPage()) key = findCollationKey(options.collations, int32_t(file.bootPage()->collationId));
    } else if (options.collations.count(options.manualCollationId)) {
        key = options.manualCollationId;
    }
    if (!key) return kUnknownCollation;
    return options.collations.at(*key).name;
}

// Builds the object tree under a root named `databaseName`; false when no
// object could be placed.
bool buildObjectTree(RecoveryJob& job, const std::string& databaseName) {
    if (!job.display) return true;
    return job.display->buildObjectTree(databaseName);
}

// Sorts "User Tables", reads the object-definition table and redraws.
void finishObjectTree(RecoveryJob& job) {
    if (job.display) job.display->finishObjectTree();
    else job.tree.redraw();
}

// ---------------------------------------------------------------------------

}  // namespace

std::string doubleBackslashes(std::string_view path) {
    std::string doubled;
    doubled.reserve(path.size());
    for (char c : path) {
        doubled.push_back(c);
        if (c == '\\') doubled.push_back('\\');
    }
    return doubled;
}

void runRecovery(RecoveryJob& job) {
    RunContext& context = job.context;
    RecoveryHost& host = job.host;

    // 1. The catalog form is detected afresh by every run (the file's facts
    // live in its opened database).
    context.options.legacyCatalog = false;

    // 2-4. Path, mode, start.
    if (!job.path.empty()) host.appendLogLine("Browse File Path:\t" + doubleBackslashes(job.path) + "\r\n");
    const bool advancedMode = context.options.advancedMode();
    host.appendLogLine(advancedMode ? "Advanced mode is selected for file recovery."
                                    : "Standard mode is selected for file recovery.");
    host.appendLogLine("Scanning of file starts...");

    // 5-7. Open, probe and map the file; load the catalog. The previous
    // run's database goes only once this one is open.
    std::unique_ptr<OpenedDatabase> opened = openDatabase(job, advancedMode);
    if (!opened) {
        context.isRunning = false;
        host.hideProgress();
        host.appendLogLine(kAborted);
        host.openFailed(kAborted);
        return;
    }
    cleanup(job);
    job.engine.database = std::move(opened);
    job.engine.advancedMode = advancedMode;
    job.engine.read = context.readChoices();
    const OpenedDatabase& database = *job.engine.database;
    if (database.catalog().objects().empty()) {
        host.appendLogLine(kNoObjects);
        endWithoutTree(job);
        return;
    }

    // 8-9. Version and collation, as this file's boot page gives them.
    const std::string& version = database.file().versionText();
    host.appendLogLine(version.empty() ? std::string(kUnknownVersion) : "Database version: " + version);
    host.appendLogLine("Collation Type: " + collationNameOf(context.options, database.file()));

    // 10-11. The object tree under the database's name.
    std::string databaseName = database.file().databaseName();
    if (databaseName.empty()) databaseName = kDefaultDatabaseName;
    if (!buildObjectTree(job, databaseName)) {
        host.emptyTree();
        host.hideProgress();
        context.isRunning = false;
        host.appendLogLine(kTreeFailed);
        host.information(kTreeFailed);
        return;
    }

    // 12. Done.
    finishObjectTree(job);
    host.hideProgress();
    context.isRunning = false;
    host.setCaptionText("Scanning completed for selected mdf file");
    host.appendLogLine("Scanning completed for selected mdf file.");
    host.information("Scanning process completed.");
}

}  // namespace pw::ui
