#pragma once
// A SQL Server backup (.bak) read as a page source: the pages of one chosen
// backup set, found in its data streams and read on demand, read-only.
//
// By default the set read is the last full set with the differential sets
// that follow it applied on top (newest page wins); a given set position
// reads that set (a differential one over the last full set before it).
// Without a full set the last set holding data is read alone (reported).
//
// Several files given together are the members of one striped backup: the
// same set of each member is read and their extents are merged. A member
// whose set does not match the first member's (other database, other LSNs)
// is left out and reported. Pages the allocation maps mark allocated but no
// member holds are counted as missing (a lone stripe member holds only some
// of the extents).
//
// Memory: one 16-byte entry per extent, plus a few decoded chunks of a
// compressed backup. Nothing is copied to disk. readPage is thread-safe.
// Read with findPagesOnDemand, a sound backup opens by reading a few page
// headers, and the index is built only when first needed.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "storage/FileHeaderPage.h"
#include "storage/PageSource.h"
#include "storage/backup/AllocationCoverage.h"
#include "storage/backup/BackupMedium.h"
#include "storage/backup/BackupPageIndex.h"
#include "storage/backup/BackupProblem.h"
#include "storage/backup/BackupSet.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/ExtentFinder.h"

namespace pw {

struct BackupOpenOptions {
    int setPosition = 0;             // 1-based; 0 = the last full set
    bool applyDifferentials = true;  // with setPosition 0: apply the later differential sets
    size_t cachedChunks = 8;         // decoded chunks kept per compressed medium
    // Find pages by bisection of the data streams (ExtentFinder) instead of
    // indexing every extent at open: the open then reads a few headers
    // (decodes a few chunks) instead of the whole backup. Only a sound
    // backup is read so (one medium, not striped, no damage met while
    // walking its blocks and chunks); anything else is indexed at open. The index is still built, once,
    // when first needed: a page the bisection does not find, a walk over
    // every page, the index's figures, the count of allocated pages the
    // backup lacks.
    bool findPagesOnDemand = false;
    // A differential set without a full set before it in its own backup is
    // read on top of the full set it names (DifferentialBase.h), from the
    // backup in `basePaths` (its file, then the other members of a striped
    // one). A base that does not hold that full set is refused: the backup
    // is then not opened, and problems() says why.
    std::vector<std::string> basePaths;
    // Without basePaths: the full backup is looked for beside the first
    // file (read from files only). Found nowhere, the differential is read
    // alone and the pages it lacks are counted as missing.
    bool findBaseBeside = true;
};

// A database file as the backup shows it.
struct BackupDatabaseFile {
    int16_t fileId = 0;
    uint64_t pageCount = 0;       // from the file header page; else one past the highest page held
    bool sizeFromHeader = false;  // pageCount came from the file header page
    uint64_t pagesPresent = 0;    // pages the backup holds of it
    std::string logicalName;      // from the backup's file list, when named there
    std::string physicalName;
};

struct BackupBootFacts {
    uint16_t version = 0;
    uint16_t createVersion = 0;
    std::string databaseName;
    int32_t collationId = 0;
};

class BackupPageSource : public PageSource {
public:
    // Reads the backup in `paths` (one file, or the members of a striped backup).
    explicit BackupPageSource(const std::vector<std::string>& paths, BackupOpenOptions options = {});
    // Reads backups held in memory or elsewhere; `labels` name them in problems.
    BackupPageSource(std::vector<std::shared_ptr<const ByteSource>> sources, std::vector<std::string> labels,
                     BackupOpenOptions options = {});

    // True when a set was found and read (its pages may still be few).
    bool isOpen() const { return open_; }

    PageReadStatus readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const override;
    std::vector<SourceFile> files() const override;
    void scanPages(int16_t fileId, uint64_t first, uint64_t count, const PageVisitor& visit) const override;

    // True while pages are found on demand, before the index was needed.
    bool findsPagesOnDemand() const { return finder_ && !indexed_.load(); }

    // The sets of the first medium, and the positions of those read (in the
    // order applied).
    const std::vector<BackupSetInfo>& sets() const;
    const std::vector<int>& appliedSets() const { return applied_; }
    // The full backup read under the applied differential sets: its first
    // file and the position of its full set; empty and 0 when there is none.
    const std::string& basePath() const { return basePath_; }
    int baseSetPosition() const { return baseSet_; }
    bool isCompressed() const;
    size_t mediaCount() const { return media_.size(); }
    uint16_t mediaFamilyCount() const;

    const std::vector<BackupDatabaseFile>& databaseFiles() const;
    // The boot page of the pages read (page 9 of file 1), when present.
    const std::optional<BackupBootFacts>& bootFacts() const { return boot_; }
    const BackupIndexStats& indexStats() const { return index().stats(); }
    const BackupPageIndex& index() const;

    // Pages the allocation maps mark allocated that the backup lacks.
    uint64_t missingPageCount() const;
    const std::vector<PageRange>& missingPages() const;
    uint64_t allocatedPageCount() const;

    // Everything found wrong while reading, damage first-hand (bad blocks,
    // corrupt chunks, unplaced extents, missing pages, ...). Chunks that fail
    // to decode on a later readPage are added on the next call.
    std::vector<BackupProblem> problems() const;

private:
    void open(std::vector<std::shared_ptr<const ByteSource>> sources, std::vector<std::string> labels,
              std::vector<std::string> paths);
    std::vector<int> chooseSets(const std::vector<BackupSetInfo>& sets);
    // Finds and opens the full backup `differential` is based on; false when
    // a base was given and does not hold it (the open is refused).
    bool attachBase(const BackupSetInfo& differential);
    // Stripe member `index`: the backup's own media, then the base's.
    const BackupMedium& memberMedium(size_t index) const;
    void addSetStreams(const std::vector<std::unique_ptr<BackupMedium>>& media, size_t firstMember,
                       const BackupSetInfo& reference, std::vector<bool>& memberUsed) const;
    bool canFindPagesOnDemand() const;
    bool describeFilesOnDemand();
    // Builds the index and what depends on it, once.
    void ensureIndexed() const;
    void buildIndex() const;
    PageReadStatus readIndexed(PagePointer page, std::span<uint8_t, kPageSize> out) const;
    void describeFiles() const;
    void readBootFacts();
    void addProblem(BackupProblemKind kind, std::string message, uint64_t count = 0) const;

    BackupOpenOptions options_;
    bool open_ = false;
    std::vector<std::unique_ptr<BackupMedium>> media_;
    std::vector<int> applied_;
    std::vector<std::string> paths_;  // the files read, when read from files
    std::vector<std::unique_ptr<BackupMedium>> baseMedia_;
    std::string basePath_;
    int baseSet_ = 0;
    // Set when no full set lies under the sets read: what is read instead
    // (the problem is added with the count of missing pages once known).
    std::string withoutFullSet_;
    std::optional<BackupBootFacts> boot_;
    std::unique_ptr<ExtentFinder> finder_;           // pages found on demand
    std::vector<BackupDatabaseFile> filesOnDemand_;  // the files as known before the index
    // Built at open, or once on first need when pages are found on demand.
    mutable std::once_flag indexOnce_;
    mutable std::atomic<bool> indexed_{false};
    mutable BackupPageIndex index_;
    mutable std::vector<BackupDatabaseFile> databaseFiles_;
    mutable std::vector<BackupProblem> problems_;
    mutable std::vector<PageRange> missing_;
    mutable uint64_t missingCount_ = 0;
    mutable uint64_t allocatedCount_ = 0;
};

}  // namespace pw
