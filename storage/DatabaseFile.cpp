#include "storage/DatabaseFile.h"

#include <algorithm>
#include <chrono>

#include "storage/BootPage.h"
#include "storage/FileHeaderPage.h"
#include "storage/FilePageWalk.h"
#include "storage/InputReasons.h"
#include "storage/PageIndexFile.h"
#include "storage/PageStore.h"

namespace pw {
namespace {

// How often a thread waiting for another thread's pass looks at its Stop.
constexpr auto kStopPollInterval = std::chrono::milliseconds(20);

}  // namespace

std::string openText::withReason(const char* headline, const std::string& reason) {
    return std::string(headline) + "\n" + reason;
}

DatabaseFile::DatabaseFile(std::string filePath, const DatabaseFileOptions& options, const JobControl& job)
    : path_(std::move(filePath)),
      job_(job),
      advancedMode_(options.advancedMode),
      pageIndexDirectory_(options.pageIndexDirectory) {
    const MappingPolicy policy = options.mapping;
    MessageSink& sink = job_.sink();
    isOpen_ = true;
    file_ = std::make_unique<FileHandle>(path_);
    if (!file_->isOpen()) {
        isOpen_ = false;
        sink.recoveryError(openText::withReason(openText::kCannotOpen, cannotOpenReason(*file_)));
        return;
    }
    fileSize_ = file_->size();
    if (fileSize_ < kPageSize) {
        isOpen_ = false;
        sink.recoveryError(openText::withReason(openText::kNotValid, tooShortReason(fileSize_)));
        return;
    }
    pageCount_ = (fileSize_ - fileSize_ % kPageSize) / kPageSize;
    pageOrigin_ = fileSize_ % kPageSize;

    // A match in the first pass keeps the origin it was read at (stray bytes
    // at the start of the file); only a match in the second pass means the
    // pages start at byte 0 (stray bytes at the end).
    if (probePageOrigin(*file_, pageCount_, pageOrigin_, job_) == ProbeResult::MatchAtZero) pageOrigin_ = 0;
    readFileHeader();
    if (fileHeader_.isLogFile()) {
        isOpen_ = false;
        sink.recoveryError(openText::withReason(openText::kNotValid, logFileReason(fileHeader_)));
        return;
    }
    mapAtOpen(policy);
}

DatabaseFile::DatabaseFile(std::unique_ptr<PageSource> source, std::string sourcePath, bool advancedMode,
                           const JobControl& job, MappingPolicy policy)
    : path_(std::move(sourcePath)), job_(job), advancedMode_(advancedMode), delegate_(std::move(source)) {
    isOpen_ = delegate_ != nullptr;
    if (!isOpen_) return;  // the caller named the reason
    pageCount_ = delegate_->filePageCount(1);
    fileSize_ = pageCount_ * kPageSize;
    readFileHeader();
    mapAtOpen(policy);
}

void DatabaseFile::mapAtOpen(MappingPolicy policy) {
    std::string reason;
    if (policy == MappingPolicy::AtOpen) reason = "asked for when the file was opened";
    else if (!bootPageAtItsPlace() && !isSecondaryFile()) reason = "no boot page at page 9";
    if (reason.empty()) return;
    std::lock_guard<std::timed_mutex> lock(mappingMutex_);
    mappingReason_ = reason;
    mappingCause_ = policy == MappingPolicy::AtOpen ? MappingCause::Asked : MappingCause::Damage;
    if (!mapPagesOrReadIndex(jobControl())) {
        isOpen_ = false;
        job_.sink().recoveryError(
            file_ ? openText::withReason(openText::kNotValid, notDatabaseReason(*file_))
                  : openText::withReason(openText::kNotValid, "no page of the backup has a database page header"));
    }
    mapped_.store(true, std::memory_order_release);
}

void DatabaseFile::readFileHeader() {
    if (auto first = readPageBytes(PagePointer{1, 0}, true)) {
        checkPage(std::span<uint8_t, kPageSize>(first->data(), kPageSize));  // torn-page bits restored
        fileHeader_ = parseFileHeaderPage(Bytes(first->data(), first->size()));
    }
}

bool DatabaseFile::bootPageAtItsPlace() const {
    PageBuffer buffer;
    if (readPage(PagePointer{1, kBootPageNumber}, buffer.span()) != PageReadStatus::Ok) return false;
    PageHeader header = PageHeader::parse(buffer.view());
    return header.pageType == kBootPage && header.thisPage.pageNumber == kBootPageNumber;
}

const PageMaps& DatabaseFile::pageMaps() const {
    if (!isMapped()) requestMapping("a command needs the page map of the whole file", MappingCause::Asked);
    if (isMapped()) return maps_;
    // Stop ended the wait for another thread's pass: nothing was mapped
    // for this caller.
    static const PageMaps stoppedBeforeAnyPage = [] {
        PageMaps maps;
        maps.stopped = true;
        return maps;
    }();
    return stoppedBeforeAnyPage;
}

PageMaps& DatabaseFile::pageMapsForUpdate() {
    pageMaps();
    return maps_;
}

PassControl DatabaseFile::jobControl() const { return PassControl{job_.stop, job_.messages}; }

bool DatabaseFile::lockForPass(std::unique_lock<std::timed_mutex>& lock, StopSignal stop) const {
    lock = std::unique_lock<std::timed_mutex>(mappingMutex_, std::defer_lock);
    // Another thread's pass holds the mutex for as long as it runs.
    while (!lock.try_lock_for(kStopPollInterval))
        if (isMapped() || stop.requested()) return false;
    return !isMapped();
}

void DatabaseFile::requestMapping(const std::string& reason, MappingCause cause) const {
    if (isMapped()) return;
    std::unique_lock<std::timed_mutex> lock;
    if (!lockForPass(lock, job_.stop)) return;
    mappingReason_ = reason;
    mappingCause_ = cause;
    if (isOpen_) mapPagesOrReadIndex(jobControl());
    mapped_.store(true, std::memory_order_release);
}

bool DatabaseFile::requestMapping(const std::string& reason, MappingCause cause, StopSignal stop,
                                  MessageSink& progress) const {
    if (isMapped()) return true;
    std::unique_lock<std::timed_mutex> lock;
    if (!lockForPass(lock, stop)) return isMapped();
    mappingReason_ = reason;
    mappingCause_ = cause;
    if (isOpen_) mapPagesOrReadIndex(PassControl{stop, &progress});
    if (stop.requested()) {
        // Nothing of a stopped pass is kept: the next request starts over.
        maps_ = PageMaps();
        mappingReason_.clear();
        return false;
    }
    mapped_.store(true, std::memory_order_release);
    return true;
}

std::string DatabaseFile::mappingReason() const {
    if (!isMapped()) return {};
    std::lock_guard<std::timed_mutex> lock(mappingMutex_);
    return mappingReason_;
}

MappingCause DatabaseFile::mappingCause() const {
    // Before the pass the cause is not known; the mutex may be held by a
    // pass running on another thread.
    if (!isMapped()) return MappingCause::Asked;
    std::lock_guard<std::timed_mutex> lock(mappingMutex_);
    return mappingCause_;
}

DatabaseFile::~DatabaseFile() = default;

void DatabaseFile::walkFileForPass(int16_t fileId, uint64_t count, StopSignal stop,
                                   const MappedPageVisitor& visit) const {
    if (!delegate_) {
        const FileHandle* handle = file_.get();
        uint64_t origin = pageOrigin_;
        if (fileId != 1) {
            auto found = secondaryFiles_.find(fileId);
            if (found == secondaryFiles_.end() || !found->second.handle) return;
            handle = found->second.handle.get();
            origin = uint64_t(std::max<int32_t>(0, found->second.pageOrigin));
        }
        ChunkBuffer chunk;
        handle->adviseSequential();
        walkFilePages(*handle, origin, 0, count, chunk, visit);
        handle->adviseRandom();
        return;
    }
    // A source that holds only some pages (a backup, a stripe of one) skips
    // the rest; they are not the database's pages as far as the map goes.
    delegate_->scanPages(fileId, 0, count, [&](uint32_t number, PageReadStatus status, std::span<const uint8_t> bytes) {
        if (status != PageReadStatus::Ok) return !stop.requested();
        return visit(number, Bytes(bytes.data(), bytes.size()));
    });
}

FilePageWalker DatabaseFile::passWalker() const {
    return [this](int16_t fileId, uint64_t count, StopSignal stop, const MappedPageVisitor& visit) {
        walkFileForPass(fileId, count, stop, visit);
    };
}

bool DatabaseFile::mapPages(const PassControl& control) const {
    // A backup's pages keep the file numbers their headers name.
    return mapFiles(maps_, files(), passWalker(), MappedFileNumbers{delegate_ != nullptr}, control);
}

bool DatabaseFile::mapPagesOrReadIndex(const PassControl& control) const {
    if (pageIndexDirectory_.empty() || delegate_ || isFolderOf(pageIndexDirectory_, path_)) return mapPages(control);
    PageIndexKey key;
    key.files.push_back({1, fileSize_, file_->modifiedNanoseconds(), pageOrigin_, path_});
    for (const auto& [number, entry] : secondaryFiles_)
        if (entry.handle)
            key.files.push_back({number, entry.handle->size(), entry.handle->modifiedNanoseconds(),
                                 uint64_t(std::max<int32_t>(0, entry.pageOrigin)), entry.path});
    PageBuffer boot;
    if (readPage(PagePointer{1, kBootPageNumber}, boot.span()) == PageReadStatus::Ok)
        key.bootPageHash = hashBytes(boot.view());
    const std::string indexPath = pageIndexPath(pageIndexDirectory_, path_);
    if (std::optional<PageMaps> kept = readPageIndex(indexPath, key)) {
        maps_ = std::move(*kept);
        mappingReason_ += "; its result read from the page index " + indexPath;
        return pagesIn(maps_.system) > 0 && maps_.recognizedPages > 0;
    }
    const bool found = mapPages(control);
    if (!maps_.stopped && !writePageIndex(indexPath, key, maps_))
        control.sink->addLogLine("The page index " + indexPath + " could not be written");
    return found;
}

uint64_t DatabaseFile::pageCountOf(int16_t fileNumber) const {
    if (delegate_) return delegate_->filePageCount(fileNumber);
    if (fileNumber == 1) return pageCount_;
    if (fileNumber < 1) return 0;
    auto it = secondaryFiles_.find(fileNumber);
    return it == secondaryFiles_.end() ? 0 : it->second.pageCount;
}

PageReadStatus DatabaseFile::readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const {
    if (delegate_) return delegate_->readPage(page, out);
    const FileHandle* handle = nullptr;
    uint64_t count = 0, origin = 0;
    if (page.fileNumber == 1) {
        handle = file_.get();
        count = pageCount_;
        origin = pageOrigin_;
    } else if (page.fileNumber > 1) {
        auto it = secondaryFiles_.find(page.fileNumber);
        if (it == secondaryFiles_.end() || !it->second.handle) return PageReadStatus::Absent;
        handle = it->second.handle.get();
        count = it->second.pageCount;
        origin = uint64_t(std::max<int32_t>(0, it->second.pageOrigin));
    } else {
        return PageReadStatus::Absent;
    }
    if (!handle || !handle->isOpen()) return PageReadStatus::Unreadable;
    if (page.pageNumber < 0 || uint64_t(page.pageNumber) >= count) return PageReadStatus::Absent;
    const uint64_t offset = uint64_t(page.pageNumber) * kPageSize + origin;
    if (handle->readAt(offset, out.data(), kPageSize) != kPageSize) return PageReadStatus::Unreadable;
    return PageReadStatus::Ok;
}

uint64_t DatabaseFile::declaredPageCount(int16_t fileId) const {
    if (delegate_) return delegate_->declaredPageCount(fileId);
    const uint64_t present = pageCountOf(fileId);
    if (fileId == 1 && fileHeader_.valid && fileHeader_.fileId == 1)
        return std::max<uint64_t>(present, fileHeader_.sizeInPages);
    return present;
}

std::vector<SourceFile> DatabaseFile::files() const {
    if (delegate_) return delegate_->files();
    std::vector<SourceFile> list;
    list.push_back({1, pageCount_, path_});
    for (const auto& [number, entry] : secondaryFiles_) list.push_back({number, entry.pageCount, entry.path});
    return list;
}

std::optional<PageBytes> DatabaseFile::readPageBytes(PagePointer page, bool allowPageZero) const {
    if (page.pageNumber < 0 || (page.pageNumber == 0 && !allowPageZero)) return std::nullopt;
    PageBytes bytes(kPageSize, 0);
    if (readPage(page, std::span<uint8_t, kPageSize>(bytes.data(), kPageSize)) != PageReadStatus::Ok)
        return std::nullopt;
    return bytes;
}

std::optional<PageHeader> DatabaseFile::readHeader(PagePointer page) const {
    auto bytes = readPageBytes(page);
    if (!bytes) return std::nullopt;
    return PageHeader::parse(Bytes(bytes->data(), bytes->size()));
}

void DatabaseFile::loadDatabaseName() {
    databaseName_.clear();
    versionText_.clear();
    bootPage_.reset();
    // A file read through its allocation has its boot page in place (that
    // is how it was found); after the pass, the first page of object 7 (or
    // 41) measures how far whole pages moved.
    std::optional<PageEntry> first;
    if (isMapped()) {
        const PageMap& system = maps_.system;
        auto units = system.find(7);
        if (units != system.end() && !units->second.empty()) first = units->second.front();
        if (!first) {
            auto columns = system.find(41);
            if (columns != system.end() && !columns->second.empty()) first = columns->second.front();
        }
    }
    int64_t shift = 0;
    if (first) {
        auto header = readHeader(PagePointer{1, first->pageNumber});
        if (header) shift = int64_t(header->thisPage.pageNumber) - int64_t(first->pageNumber);
    }
    int64_t bootPosition = kBootPageNumber - shift;
    if (bootPosition <= 0 || uint64_t(bootPosition) >= pageCount_) return;
    PageBytes bytes(kPageSize, 0);
    if (readPage(PagePointer{1, int32_t(bootPosition)}, std::span<uint8_t, kPageSize>(bytes.data(), kPageSize)) !=
        PageReadStatus::Ok)
        return;
    checkPage(std::span<uint8_t, kPageSize>(bytes.data(), kPageSize));  // torn-page bits restored
    // Only a boot page gives boot facts: a secondary file's page 9, or
    // leftover bytes, must not be read as one.
    if (readU8(Bytes(bytes.data(), bytes.size()), header::kPageType) != kBootPage) return;
    BootPage boot(Bytes(bytes.data(), bytes.size()));
    versionText_ = versionTextFor(boot.version);
    databaseName_ = boot.databaseName;
    bootPage_ = boot;
}

bool DatabaseFile::registerSecondaryFile(int16_t fileNumber, SecondaryFileEntry entry) {
    if (!entry.handle) entry.handle = std::make_shared<FileHandle>(entry.path);
    if (!entry.handle->isOpen()) return false;
    auto known = secondaryFiles_.find(fileNumber);
    if (known != secondaryFiles_.end() && known->second.path == entry.path)
        return true;  // registered (and mapped) once
    const uint64_t count = entry.pageCount;
    secondaryFiles_[fileNumber] = std::move(entry);
    if (isMapped() && !delegate_) {
        std::lock_guard<std::timed_mutex> lock(mappingMutex_);
        mapAddedFile(maps_, fileNumber, count, passWalker(), MappedFileNumbers{false}, jobControl());
    }
    return true;
}

}  // namespace pw
