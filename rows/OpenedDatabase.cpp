#include "rows/OpenedDatabase.h"

#include "catalog/DefinitionText.h"
#include "rows/DefinitionReader.h"
#include "storage/DatabasePages.h"

namespace pw {

std::unique_ptr<OpenedDatabase> OpenedDatabase::open(const std::string& path, const JobControl& job,
                                                     const OpenOptions& options) {
    std::unique_ptr<OpenedDatabase> opened(new OpenedDatabase());
    opened->job_ = job;
    opened->options_ = options;
    DatabasePagesOptions pagesOptions;
    pagesOptions.advancedMode = options.advancedMode;
    pagesOptions.mapping = MappingPolicy::WhenNeeded;
    pagesOptions.pageIndexDirectory = options.pageIndexDirectory;
    pagesOptions.backupSet = options.backupSet;
    pagesOptions.backupMembers = options.backupMembers;
    pagesOptions.backupBase = options.backupBase;
    pagesOptions.findBackupPagesOnDemand = !options.advancedMode && !options.wholeFilePass;
    opened->file_ = openDatabasePages(path, job, pagesOptions);
    opened->fromBackup_ = backupOf(*opened->file_) != nullptr;
    opened->accountBackupLosses();
    if (!opened->file_->isOpen()) return nullptr;
    if (options.advancedMode || options.wholeFilePass) {
        opened->file_->requestMapping(options.advancedMode ? "Advanced mode reads every page by its header"
                                                           : "a scan of the whole file was asked for",
                                      MappingCause::Asked);
    }
    // Stop during a pass of the open ends the pass, not the open: what was
    // mapped is read, and a later Stop ends the rest.
    if (opened->file_->isMapped() && opened->file_->pageMaps().stopped) opened->job_.stop = job.stop.renewed();
    if (opened->file_->isSecondaryFile()) {
        // A secondary file holds no catalog: it is described, not read.
        opened->file_->loadDatabaseName();
        opened->database_ = std::make_unique<Database>(CatalogContents{}, opened->file_.get());
    } else {
        opened->database_ = std::make_unique<Database>(*opened->file_, &opened->damage_, opened->job_.stop);
        // Stopped during the pass before any of the catalog was found: the
        // open was abandoned.
        if (opened->database_->objects().empty() && opened->file_->isMapped() && opened->file_->pageMaps().stopped)
            return nullptr;
    }
    // A file shorter than its header says was cut: the pages past its end
    // are missing.
    const uint64_t present = opened->file_->pageCount();
    const uint64_t declared = opened->file_->declaredPageCount(1);
    if (declared > present && declared <= uint64_t(INT32_MAX))
        opened->damage_.addPageRun(DamageKind::PageMissing, PagePointer{1, int32_t(present)}, int32_t(declared - 1),
                                   "the file ends after page " + std::to_string(present - 1) +
                                       "; its header declares " + std::to_string(declared) + " pages");
    opened->store_ = std::make_unique<PageStore>(*opened->file_, &opened->damage_);
    TextDecoding& text = opened->text_;
    text.databaseCollationId = options.collationId ? *options.collationId : opened->database_->databaseCollationId();
    text.databaseCodePage = codePageOfDatabaseCollation(text.databaseCollationId);
    text.forcedCodePage = options.forcedCodePage;
    return opened;
}

void OpenedDatabase::accountBackupLosses() const {
    if (!fromBackup_) return;
    const std::lock_guard lock(backupLossMutex_);
    const BackupPageSource* backup = backupOf(*file_);
    if (backupLossesCounted_ || !backup || backup->findsPagesOnDemand()) return;
    backupLossesCounted_ = true;
    for (const BackupProblem& problem : backup->problems()) {
        switch (problem.kind) {
            case BackupProblemKind::MissingPages:  // counted page by page below
            case BackupProblemKind::AllocationUnknown:
            case BackupProblemKind::SkippedBytes: break;
            case BackupProblemKind::NoFullSet:  // the full backup is a file not found
            case BackupProblemKind::IncompleteStripe:
            case BackupProblemKind::StripeMismatch:
                damage_.add(DamageKind::FileMissing, {0, 0}, -1, formatBackupProblem(problem));
                break;
            default: damage_.add(DamageKind::PageUnreadable, {0, 0}, -1, formatBackupProblem(problem)); break;
        }
    }
    // A missing full set or stripe member is named (above) before the
    // pages it would have held.
    for (const PageRange& range : backup->missingPages())
        damage_.addPageRun(DamageKind::PageMissing, PagePointer{range.fileId, int32_t(range.firstPage)},
                           int32_t(range.firstPage + range.count - 1),
                           "allocated in the database, absent from the backup");
}

OpenedDatabase::~OpenedDatabase() = default;

std::string OpenedDatabase::readingPathText() const {
    std::string text;
    if (database_ && database_->readThroughAllocation())
        text = "the catalog was found through the allocation from the boot page";
    else text = "the catalog was found by the pages' headers";
    if (!file_->isMapped()) return text + "; no whole-file pass was needed";
    return text + "; the page map of the whole file was used (" + file_->mappingReason() + ")";
}

const std::vector<DefinitionRow>& OpenedDatabase::definitions() const {
    std::call_once(definitionsRead_, [&] {
        definitions_ = readDefinitionRows(*database_, *store_, job_.sink(), job_.stop, &damage_);
        computedTexts_ = computedColumnTexts(definitions_);
    });
    return definitions_;
}

std::string OpenedDatabase::definitionText(int32_t objectId) const {
    return definitionTextFor(definitions(), objectId);
}

namespace {
// The counted-columns key that marks a table's unproven layout as said.
constexpr int32_t kUnprovenLayoutMark = -1;
}  // namespace

TableSelection OpenedDatabase::selectTable(int32_t objectId) const {
    definitions();
    return database_->selectTable(objectId, computedTexts_);
}

TableReadOptions OpenedDatabase::readOptions(const ReadChoices& choices) const {
    TableReadOptions options;
    options.advancedMode = options_.advancedMode;
    options.includeGhosts = choices.deletedRecords;
    options.carveDeleted = choices.deletedRecords && choices.carveDeleted;
    options.decodeThreads = choices.decodeThreads;
    return options;
}

std::unique_ptr<TableReader> OpenedDatabase::readTable(const TableSelection& selection, TableReadOptions options,
                                                       StopSignal stop) const {
    if (!selection.orphan) countCatalogDoubts(selection);
    return std::make_unique<TableReader>(*database_, *store_, selection, text_, options, stop, &damage_);
}

void OpenedDatabase::countCatalogDoubts(const TableSelection& selection) const {
    // Columns whose catalog row is half lost are counted once per table.
    for (const TableColumn& column : selection.layout.columns) {
        if (!column.schema.definitionLost) continue;
        std::lock_guard<std::mutex> lock(countedMutex_);
        if (!countedColumns_.insert({selection.object.objectId, column.schema.columnId}).second) continue;
        damage_.add(DamageKind::ColumnUndefined, {0, 0}, -1,
                    "column " + std::to_string(column.schema.columnId) + " of " +
                        database_->qualifiedNameOf(selection.object) + " has a half-lost catalog row: read as " +
                        column.schema.name +
                        (column.schema.typeCode == TypeCode::Unknown ? " (raw bytes)"
                                                                     : " (" + column.schema.declaredType() + ")"));
    }
    // A layout the catalog does not prove is said once per table: its
    // values may lie one column off.
    if (!selection.layout.unplacedColumnIds.empty()) {
        std::lock_guard<std::mutex> lock(countedMutex_);
        if (countedColumns_.insert({selection.object.objectId, kUnprovenLayoutMark}).second) {
            std::string names;
            for (int32_t columnId : selection.layout.unplacedColumnIds) {
                for (const TableColumn& column : selection.layout.columns) {
                    if (column.schema.columnId != columnId) continue;
                    names += (names.empty() ? "" : ", ") + column.schema.name;
                    break;
                }
            }
            damage_.add(DamageKind::CatalogDamaged, {0, 0}, -1,
                        "the record layout of " + database_->qualifiedNameOf(selection.object) +
                            " is not in the catalog (its rowset column rows are lost): " + names +
                            " read by column order, which may misplace their values");
        }
    }
}

}  // namespace pw
