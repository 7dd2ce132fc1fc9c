#pragma once
// The primary data file of a database (and its registered secondary files):
// page geometry (found by the page-origin probe, storage/PageOriginProbe.h),
// the mapping pass's result (storage/MappingPass.h: every page attributed to
// the object id in its header), and every page read.
//
// Page p of the primary file lies at byte p * 8192 + pageOrigin. The file is
// opened read-only and nothing is ever written to it.
//
// The mapping pass reads every page of every file. It runs when the file is
// opened (MappingPolicy::AtOpen), or only when something first needs its
// result (WhenNeeded): a database whose allocation structures are sound is
// read through them, from the boot page on, and never pays for the pass.
// The pass runs at most once; pageMaps() may be called from any thread.
// A pass may also run on a thread of its own while other threads read the
// file (the desktop application maps in the background): a thread that
// needs the map meanwhile waits for that pass, and gives up waiting when
// its own Stop is requested.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/JobControl.h"
#include "base/StopSignal.h"
#include "storage/BootPage.h"
#include "storage/FileHandle.h"
#include "storage/FileHeaderPage.h"
#include "storage/MappingPass.h"
#include "storage/OpenText.h"
#include "storage/PageGeometry.h"
#include "storage/PageHeader.h"
#include "storage/PageMaps.h"
#include "storage/PageOriginProbe.h"
#include "storage/PageSource.h"

namespace pw {

struct SecondaryFileEntry {
    std::string path;
    uint64_t size = 0;
    uint64_t pageCount = 0;
    int32_t pageOrigin = 0;
    std::shared_ptr<FileHandle> handle;  // opened once per run
};

enum class MappingPolicy {
    AtOpen,      // the pass runs while the file is opened
    WhenNeeded,  // the pass runs when its result is first asked for
};

// Why the mapping pass ran: asked for (Advanced mode, a scan, a command
// that lists every page), or because the allocation could not be followed.
enum class MappingCause : uint8_t { Asked, Damage };

struct DatabaseFileOptions {
    bool advancedMode = false;
    MappingPolicy mapping = MappingPolicy::AtOpen;
    // A folder where the pass's result is kept and looked for (see
    // PageIndexFile.h); empty: none. Never the input's own folder.
    std::string pageIndexDirectory;
};

class DatabaseFile : public PageSource {
public:
    // Opens the file and runs the probe (and, by `policy`, the mapping
    // pass), reporting through the job's sink; check isOpen() afterwards.
    // The file keeps `job`: a pass asked for later without a Stop of its
    // own answers to that job's Stop and reports to its sink.
    // WhenNeeded still runs the pass at once when the file has no boot page
    // at its place and is no secondary file: only the pass can tell whether
    // it holds a database at all.
    DatabaseFile(std::string path, const DatabaseFileOptions& options, const JobControl& job);
    DatabaseFile(std::string path, bool advancedMode, const JobControl& job,
                 MappingPolicy policy = MappingPolicy::AtOpen)
        : DatabaseFile(std::move(path), DatabaseFileOptions{advancedMode, policy, {}}, job) {}
    // The database's pages as another source holds them (a backup): no
    // probe (the source places every page by its own header); the mapping
    // pass covers every file the source holds. `path` names the source in
    // messages.
    DatabaseFile(std::unique_ptr<PageSource> source, std::string path, bool advancedMode, const JobControl& job,
                 MappingPolicy policy = MappingPolicy::AtOpen);
    ~DatabaseFile();
    DatabaseFile(const DatabaseFile&) = delete;
    DatabaseFile& operator=(const DatabaseFile&) = delete;

    bool isOpen() const { return isOpen_; }
    // The job the file was opened for.
    const JobControl& job() const { return job_; }
    bool advancedMode() const { return advancedMode_; }

    // The file's path (a backup: the name of the source in messages).
    const std::string& path() const { return path_; }
    uint64_t fileSize() const { return fileSize_; }
    // Whole pages of the primary file.
    uint64_t pageCount() const { return pageCount_; }
    // The byte where page 0 starts (the probe's finding).
    uint64_t pageOrigin() const { return pageOrigin_; }
    // The name the boot page gives (loadDatabaseName); empty without one.
    const std::string& databaseName() const { return databaseName_; }
    // The boot page read by loadDatabaseName, when it lay inside the file.
    const std::optional<BootPage>& bootPage() const { return bootPage_; }
    // " SQL Server 2008" …, from the boot page; empty without one.
    const std::string& versionText() const { return versionText_; }

    // The mapping pass's result, running the pass first when it has not
    // run (and the file is open). Thread-safe; the result never changes
    // afterwards but for secondary files registered later, which are
    // mapped as they are registered. When the job's Stop ended the
    // wait for a pass another thread runs, an empty map marked stopped.
    const PageMaps& pageMaps() const;
    // Runs the pass now unless it ran; `reason` says why (the first reason
    // given is kept). Stop ends the pass (what was mapped is kept, marked
    // stopped); while another thread runs the pass, waits for it until
    // the job's Stop is requested.
    void requestMapping(const std::string& reason, MappingCause cause = MappingCause::Damage) const;
    // The pass for a thread of its own: `stop` ends it and `progress` gets
    // its progress and texts (neither is the job's). A pass ended by
    // `stop` leaves the file unmapped, as if it had not begun: a later
    // request runs it again. True when the file is mapped afterwards.
    bool requestMapping(const std::string& reason, MappingCause cause, StopSignal stop, MessageSink& progress) const;
    bool isMapped() const { return mapped_.load(std::memory_order_acquire); }
    // Why the pass ran ("" when it has not).
    std::string mappingReason() const;
    MappingCause mappingCause() const;
    // The maps for fixtures that set up a file's pages by hand (maps the
    // file first when it has not been mapped).
    PageMaps& pageMapsForUpdate();
    // Page 0, the file header page (valid when it could be read).
    const FileHeaderPage& fileHeader() const { return fileHeader_; }
    // A secondary data file: its file header names a file id other than 1
    // (such a file has no boot page and no catalog of its own).
    bool isSecondaryFile() const { return fileHeader_.valid && fileHeader_.fileId > 1 && !fileHeader_.isLogFile(); }
    // The secondary files registered, by file number.
    const std::map<int16_t, SecondaryFileEntry>& secondaryFiles() const { return secondaryFiles_; }

    // The page source: page p of file f at p * 8192 + the file's origin.
    PageReadStatus readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const override;
    std::vector<SourceFile> files() const override;
    uint64_t filePageCount(int16_t fileId) const override { return pageCountOf(fileId); }
    uint64_t declaredPageCount(int16_t fileId) const override;

    // The page's 8192 bytes as stored (no repair), or nothing for a bad
    // address or an unreadable file. Page 0 is refused unless `allowPageZero`.
    std::optional<PageBytes> readPageBytes(PagePointer page, bool allowPageZero = false) const;
    std::optional<PageHeader> readHeader(PagePointer page) const;

    // Finds the boot page (page 9, moved by the shift measured on the first
    // page of object 7, else 41) and reads the name, version and collation.
    void loadDatabaseName();

    // Opens `entry.path` and registers it under `fileNumber`; false when it
    // cannot be opened. When the pass has run, the file is mapped now.
    bool registerSecondaryFile(int16_t fileNumber, SecondaryFileEntry entry);

    // The source the pages come from when it is not the files on disk (a
    // backup); null for data files.
    const PageSource* delegate() const { return delegate_.get(); }
    // Whether the secondary files are found beside the primary file (data
    // files) rather than given by the source (a backup holds them all).
    bool searchesSecondaryFiles() const { return !delegate_; }

    // Page count of file `fileNumber` (1: the primary file; 0 for an
    // unknown file).
    uint64_t pageCountOf(int16_t fileNumber) const;

private:
    void readFileHeader();
    bool bootPageAtItsPlace() const;
    PassControl jobControl() const;
    // Hands the pages of one file to the mapping pass, in order: large
    // sequential reads of a file on disk, or the pages the source holds.
    void walkFileForPass(int16_t fileId, uint64_t count, StopSignal stop, const MappedPageVisitor& visit) const;
    FilePageWalker passWalker() const;
    // Runs the pass over every file (the mutex held); false when it found
    // no page of a database.
    bool mapPages(const PassControl& control) const;
    // The pass, or its kept result from the page index folder (and the
    // result kept there after a pass); the mutex held.
    bool mapPagesOrReadIndex(const PassControl& control) const;
    // The pass at open, when the policy asks for it or the file has no boot
    // page at its place (secondary files excepted).
    void mapAtOpen(MappingPolicy policy);
    // Takes the mutex; false, without it, when `stop` was requested while
    // another thread held it (or when the file got mapped meanwhile).
    bool lockForPass(std::unique_lock<std::timed_mutex>& lock, StopSignal stop) const;

    std::string path_;
    uint64_t fileSize_ = 0;
    uint64_t pageCount_ = 0;
    uint64_t pageOrigin_ = 0;
    std::string databaseName_;
    std::optional<BootPage> bootPage_;
    std::string versionText_;
    FileHeaderPage fileHeader_;
    std::map<int16_t, SecondaryFileEntry> secondaryFiles_;
    JobControl job_;
    bool advancedMode_ = false;
    bool isOpen_ = false;
    std::unique_ptr<FileHandle> file_;
    std::unique_ptr<PageSource> delegate_;
    std::string pageIndexDirectory_;
    // The pass's result: written once under the mutex, then read freely.
    // A timed mutex: a thread waiting for another's pass checks its Stop.
    mutable std::timed_mutex mappingMutex_;
    mutable std::atomic<bool> mapped_{false};
    mutable PageMaps maps_;
    mutable std::string mappingReason_;
    mutable MappingCause mappingCause_ = MappingCause::Asked;
};

}  // namespace pw
