#pragma once
// One database opened for recovery: its files as a page source, its
// catalog, its definition texts and the damage met so far, with the ways to
// read its tables. The one object the command line, the desktop
// application, the export and the tests hold; everything in it is
// read-only once open() returns, so any thread may read tables through it
// (each TableReader is used by one thread at a time).

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/JobControl.h"
#include "catalog/Database.h"
#include "catalog/DefinitionRow.h"
#include "catalog/TableSelection.h"
#include "rows/TableReader.h"
#include "storage/DamageTally.h"
#include "storage/DatabaseFile.h"
#include "storage/PageStore.h"
#include "values/TextDecoding.h"

namespace pw {

struct OpenOptions {
    // Every page whose header names a table is read as the table's, and
    // the whole-file mapping pass runs at open.
    bool advancedMode = false;
    // The whole-file mapping pass runs at open even when the allocation
    // structures are sound (a scan of everything the files hold).
    bool wholeFilePass = false;
    // A folder where the pass's result is kept, so that the next command on
    // the same (damaged) file skips the pass; empty: none.
    std::string pageIndexDirectory;
    // Non-Unicode text decoded with this code page whatever the collations say.
    std::optional<int32_t> forcedCodePage;
    // A collation chosen by the user in place of the boot page's.
    std::optional<uint32_t> collationId;
    // A backup: the set to read (1-based; 0: the last full set with the
    // differential sets after it), and the other members of a striped
    // backup (found beside the first by name when empty).
    int backupSet = 0;
    std::vector<std::string> backupMembers;
    // A backup of differential sets only: the full backup they are read on
    // top of (its first file; empty: looked for beside the backup). A full
    // backup that is not their base makes the open fail.
    std::string backupBase;
};

class OpenedDatabase {
public:
    // Opens `path` and loads its catalog, reporting through the job's sink
    // and ending early at its Stop. Null when the file cannot be opened or
    // holds no pages of a database (the sink got the reason). The database
    // keeps `job` for what it reads later on its own (the definitions, a
    // whole-file pass asked for without a Stop of its own).
    static std::unique_ptr<OpenedDatabase> open(const std::string& path, const JobControl& job = {},
                                                const OpenOptions& options = {});
    ~OpenedDatabase();

    const DatabaseFile& file() const { return *file_; }
    DatabaseFile& file() { return *file_; }
    const Database& catalog() const { return *database_; }
    const PageStore& store() const { return *store_; }
    DamageTally& damage() {
        accountBackupLosses();
        return damage_;
    }
    const DamageTally& damage() const {
        accountBackupLosses();
        return damage_;
    }
    // Adds what a reader with a tally of its own met (a per-table read of
    // the export) to this database's tally.
    void recordDamage(const DamageTally& met) const { damage_.merge(met); }
    const OpenOptions& options() const { return options_; }
    // The file is a secondary data file opened alone: no catalog, no rows;
    // file().fileHeader() names its file id and its database's binding id.
    bool secondaryOnly() const { return file_->isSecondaryFile(); }
    // The database was read from a backup (file().delegate() is its source).
    bool fromBackup() const { return fromBackup_; }
    const TextDecoding& textDecoding() const { return text_; }

    // The rows of the definition table, read on the first call.
    const std::vector<DefinitionRow>& definitions() const;
    // The definition text of an object (view, procedure, default …).
    std::string definitionText(int32_t objectId) const;

    // Selects a table, with the texts of its computed columns.
    TableSelection selectTable(int32_t objectId) const;
    // A reader of the selected table (or orphan unit, lostUnitSelection);
    // `selection` must outlive it.
    std::unique_ptr<TableReader> readTable(const TableSelection& selection, TableReadOptions options,
                                           StopSignal stop = {}) const;
    // Read options with this database's mode and the user's `choices`.
    TableReadOptions readOptions(const ReadChoices& choices = {}) const;

    // How the pages were found, in a sentence for the user: through the
    // allocation from the boot page (no whole-file pass), or by the
    // whole-file pass, and why it ran.
    std::string readingPathText() const;

private:
    OpenedDatabase() = default;
    // What a backup lacks or could not decode, added to the tally once the
    // backup's index is built (at open, or when first needed by a backup
    // whose pages are found on demand).
    void accountBackupLosses() const;
    // What the catalog could not prove of a table's layout (half-lost column
    // rows, an unplaced layout), counted once per table. An orphan unit's
    // borrowed layout is no table's: it is not counted.
    void countCatalogDoubts(const TableSelection& selection) const;

    JobControl job_;
    bool fromBackup_ = false;
    mutable std::mutex backupLossMutex_;
    mutable bool backupLossesCounted_ = false;
    OpenOptions options_;
    std::unique_ptr<DatabaseFile> file_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<PageStore> store_;
    mutable DamageTally damage_;
    TextDecoding text_;
    mutable std::once_flag definitionsRead_;
    mutable std::vector<DefinitionRow> definitions_;
    mutable ComputedColumnTexts computedTexts_;
    mutable std::mutex countedMutex_;
    mutable std::set<std::pair<int32_t, int32_t>> countedColumns_;  // (object, column) counted as undefined
};

}  // namespace pw
