#include "storage/DatabaseFile.h"

#include <algorithm>
#include <chrono>

#include "storage/BootPage.h"
#include "storage/FileHeaderPage.h"
#include "storage/InputReasons.h"
#include "storage/PageIndexFile.h"
#include "storage/PageStore.h"

namespace pw {
namespace {

constexpr size_t kChunkPages = 32;  // pages per sequential read of a whole-file pass: 256 KiB
constexpr int32_t kLastSystemObjectId = 100;
// How often a thread waiting for another thread's pass looks at its Stop.
constexpr auto kStopPollInterval = std::chrono::milliseconds(20);

uint64_t progressStep(uint64_t count) { return std::max<uint64_t>(1, (count + 99) / 100); }

uint32_t low32(uint64_t value) { return uint32_t(value & 0xFFFFFFFFu); }

// A page of a database at position `index`: a header of version 1, a known
// page type and its own page number. Four bytes equal to the position alone
// also occur inside rows (a cut file read at the wrong origin met them).
bool namesItsOwnPlace(Bytes page, uint64_t index) {
    const uint8_t pageType = readU8(page, header::kPageType);
    return readU8(page, header::kVersion) == 1 && pageType >= kDataPage && pageType <= kMlMapPage &&
           readI32(page, header::kThisPage) == int32_t(index);
}

// One read buffer of a whole-file pass, reused for every chunk. It is not
// zero-filled when made: a read fills it, and a short read's tail is
// cleared by the walk.
class ChunkBuffer {
public:
    uint8_t* data() { return bytes_.get(); }
    void reserve(size_t size) {
        if (size <= size_) return;
        bytes_.reset(new uint8_t[size]);
        size_ = size;
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// Walks whole pages [first, pageCount) of `file` starting at byte
// origin + first * 8192, handing each page's bytes to `visit` (which returns
// false to end the walk). Reads in chunks; a short read zero-fills.
template <typename Visit>
void walkPages(const FileHandle& file, uint64_t origin, uint64_t first, uint64_t pageCount, ChunkBuffer& chunk,
               Visit visit) {
    if (first >= pageCount) return;
    chunk.reserve(size_t(std::min<uint64_t>(kChunkPages, pageCount - first)) * kPageSize);
    for (uint64_t index = first; index < pageCount;) {
        uint64_t pagesInChunk = std::min<uint64_t>(kChunkPages, pageCount - index);
        size_t wanted = size_t(pagesInChunk * kPageSize);
        size_t got = file.readAt(origin + index * kPageSize, chunk.data(), wanted);
        if (got < wanted) std::fill(chunk.data() + got, chunk.data() + wanted, 0);
        for (uint64_t k = 0; k < pagesInChunk; ++k, ++index) {
            Bytes page(chunk.data() + k * kPageSize, kPageSize);
            if (!visit(index, page)) return;
        }
    }
}

}  // namespace

std::string openText::withReason(const char* headline, const std::string& reason) {
    return std::string(headline) + "\n" + reason;
}

DatabaseFile::DatabaseFile(std::string filePath, const DatabaseFileOptions& options, const JobControl& job)
    : path(std::move(filePath)),
      job_(job),
      advancedMode_(options.advancedMode),
      pageIndexDirectory_(options.pageIndexDirectory) {
    const MappingPolicy policy = options.mapping;
    MessageSink& sink = job_.sink();
    isOpen_ = true;
    file_ = std::make_unique<FileHandle>(path);
    if (!file_->isOpen()) {
        isOpen_ = false;
        sink.recoveryError(openText::withReason(openText::kCannotOpen, cannotOpenReason(*file_)));
        return;
    }
    fileSize = file_->size();
    if (fileSize < kPageSize) {
        isOpen_ = false;
        sink.recoveryError(openText::withReason(openText::kNotValid, tooShortReason(fileSize)));
        return;
    }
    pageCount = (fileSize - fileSize % kPageSize) / kPageSize;
    pageOrigin = fileSize % kPageSize;
    extentCount = pageCount / kPagesPerExtent;

    // A match in the first pass keeps the origin it was read at (stray bytes
    // at the start of the file); only a match in the second pass means the
    // pages start at byte 0 (stray bytes at the end).
    if (probePageOrigin(*file_, pageCount, pageOrigin, job_) == ProbeResult::MatchAtZero) pageOrigin = 0;
    readFileHeader();
    if (fileHeader.isLogFile()) {
        isOpen_ = false;
        sink.recoveryError(openText::withReason(openText::kNotValid, logFileReason(fileHeader)));
        return;
    }
    mapAtOpen(policy);
}

DatabaseFile::DatabaseFile(std::unique_ptr<PageSource> source, std::string sourcePath, bool advancedMode,
                           const JobControl& job, MappingPolicy policy)
    : path(std::move(sourcePath)), job_(job), advancedMode_(advancedMode), delegate_(std::move(source)) {
    isOpen_ = delegate_ != nullptr;
    if (!isOpen_) return;  // the caller named the reason
    pageCount = delegate_->filePageCount(1);
    fileSize = pageCount * kPageSize;
    extentCount = pageCount / kPagesPerExtent;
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
        fileHeader = parseFileHeaderPage(Bytes(first->data(), first->size()));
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

DatabaseFile::PassControl DatabaseFile::jobControl() const { return PassControl{job_.stop, job_.messages}; }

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

ProbeResult DatabaseFile::probePageOrigin(const FileHandle& file, uint64_t count, uint64_t origin,
                                          const JobControl& job) {
    MessageSink& sink = job.sink();
    uint64_t start = count > 8 ? 8 : count / 4;
    sink.setStatusText(openText::kChecking);
    sink.setProgressRange(0, low32(count));
    sink.setProgressPos(0);
    uint64_t step = progressStep(count);
    ChunkBuffer chunk;
    ProbeResult result = ProbeResult::NoMatch;

    walkPages(file, origin, start, count, chunk, [&](uint64_t index, Bytes page) {
        if (job.stopRequested()) return false;
        if (namesItsOwnPlace(page, index)) {
            result = ProbeResult::MatchAtOrigin;
            return false;
        }
        if (index % step == 0) sink.setProgressPos(low32(index));
        return true;
    });
    if (result == ProbeResult::NoMatch && origin != 0 && count > 8 && !job.stopRequested()) {
        walkPages(file, 0, 8, count, chunk, [&](uint64_t index, Bytes page) {
            // Stop is honoured here too: a damaged file can make this pass long.
            if (job.stopRequested()) return false;
            if (namesItsOwnPlace(page, index)) {
                result = ProbeResult::MatchAtZero;
                return false;
            }
            if (index % step == 0) sink.setProgressPos(low32(index));
            return true;
        });
    }
    sink.setProgressPos(low32(count));
    sink.setStatusText(openText::kCheckingDone);
    return result;
}

// Pages of one object usually follow each other: remember the list the
// last page went to instead of looking the map up for every page.
struct ListCache {
    PageMap& map;
    int32_t objectId = 0;
    PageList* list = nullptr;
    void append(int32_t id, const PageEntry& entry) {
        if (!list || id != objectId) {
            list = &map[id];
            objectId = id;
        }
        list->push_back(entry);
    }
};

struct MappingState {
    ListCache systemLists;
    ListCache dataLists;
    ListCache iamLists;
    uint64_t typeCounts[256] = {};
    uint64_t recognized = 0;
    uint64_t systemPages = 0;
    uint64_t mapped = 0;  // pages visited so far, for the progress
    uint64_t total = 0;
    uint64_t step = 1;
    uint64_t nextProgress = 1;
};

void DatabaseFile::mapFile(int16_t fileId, uint64_t count, MappingState& state, const PassControl& control) const {
    MessageSink& sink = *control.sink;
    auto visit = [&](uint64_t index, Bytes page) {
        if (control.stop.requested()) return false;
        int32_t objectId = readI32(page, header::kObjectId);
        uint8_t pageType = readU8(page, header::kPageType);
        PageEntry entry;
        // Pages of the primary file keep the file number of their header;
        // those of a secondary file the number it is registered under.
        entry.fileNumber = fileId == 1 || delegate_ ? int16_t(readU16(page, header::kThisFile)) : fileId;
        entry.pageNumber = int32_t(index);
        entry.pageType = pageType;
        entry.indexId = readU16(page, header::kIndexId);
        ++state.typeCounts[pageType];
        // A page of a database names its own position and a known type in a
        // header of version 1; bytes of any other file almost never do.
        if (namesItsOwnPlace(page, index)) ++state.recognized;
        if (objectId > 0 && objectId <= kLastSystemObjectId && entry.indexId < kFirstUserIndexId) {
            state.systemLists.append(objectId, entry);
            ++state.systemPages;
        }
        if (objectId > 0 && pageType == kDataPage) state.dataLists.append(objectId, entry);
        if (objectId > 0 && pageType == kIamPage) state.iamLists.append(objectId, entry);
        if (++state.mapped == state.nextProgress) {
            sink.setProgressPos(low32(state.mapped));
            state.nextProgress += state.step;
        }
        return true;
    };
    if (!delegate_) {
        const FileHandle* handle = file_.get();
        uint64_t origin = pageOrigin;
        if (fileId != 1) {
            auto found = secondaryFiles.find(fileId);
            if (found == secondaryFiles.end() || !found->second.handle) return;
            handle = found->second.handle.get();
            origin = uint64_t(std::max<int32_t>(0, found->second.pageOrigin));
        }
        ChunkBuffer chunk;
        handle->adviseSequential();
        walkPages(*handle, origin, 0, count, chunk, visit);
        handle->adviseRandom();
        return;
    }
    // A source that holds only some pages (a backup, a stripe of one) skips
    // the rest; they are not the database's pages as far as the map goes.
    delegate_->scanPages(fileId, 0, count, [&](uint32_t number, PageReadStatus status, std::span<const uint8_t> bytes) {
        if (status != PageReadStatus::Ok) return !control.stop.requested();
        return visit(number, Bytes(bytes.data(), bytes.size()));
    });
}

bool DatabaseFile::mapPages(const PassControl& control) const {
    MessageSink& sink = *control.sink;
    maps_ = PageMaps();
    MappingState state{ListCache{maps_.system}, ListCache{maps_.data}, ListCache{maps_.iam}};
    const std::vector<SourceFile> sourceFiles = files();
    for (const SourceFile& file : sourceFiles) state.total += file.pageCount;
    state.step = progressStep(state.total);
    state.nextProgress = state.step;
    sink.setProgressRange(0, low32(state.total));
    sink.setProgressPos(0);
    sink.setStatusText(openText::kMapping);
    for (const SourceFile& file : sourceFiles) {
        if (control.stop.requested()) break;
        mapFile(file.fileId, file.pageCount, state, control);
    }
    for (int type = 0; type < 256; ++type)
        if (state.typeCounts[type]) maps_.typeCounts[type] = state.typeCounts[type];
    maps_.stopped = control.stop.requested();
    sink.setProgressPos(low32(state.total));
    sink.setStatusText(openText::kMappingDone);
    maps_.recognizedPages = state.recognized;
    return state.systemPages > 0 && state.recognized > 0;
}

bool DatabaseFile::mapPagesOrReadIndex(const PassControl& control) const {
    if (pageIndexDirectory_.empty() || delegate_ || isFolderOf(pageIndexDirectory_, path)) return mapPages(control);
    PageIndexKey key;
    key.files.push_back({1, fileSize, file_->modifiedNanoseconds(), pageOrigin, path});
    for (const auto& [number, entry] : secondaryFiles)
        if (entry.handle)
            key.files.push_back({number, entry.handle->size(), entry.handle->modifiedNanoseconds(),
                                 uint64_t(std::max<int32_t>(0, entry.pageOrigin)), entry.path});
    PageBuffer boot;
    if (readPage(PagePointer{1, kBootPageNumber}, boot.span()) == PageReadStatus::Ok)
        key.bootPageHash = hashBytes(boot.view());
    const std::string indexPath = pageIndexPath(pageIndexDirectory_, path);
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
    if (fileNumber == 1) return pageCount;
    if (fileNumber < 1) return 0;
    auto it = secondaryFiles.find(fileNumber);
    return it == secondaryFiles.end() ? 0 : it->second.pageCount;
}

PageReadStatus DatabaseFile::readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const {
    if (delegate_) return delegate_->readPage(page, out);
    const FileHandle* handle = nullptr;
    uint64_t count = 0, origin = 0;
    if (page.fileNumber == 1) {
        handle = file_.get();
        count = pageCount;
        origin = pageOrigin;
    } else if (page.fileNumber > 1) {
        auto it = secondaryFiles.find(page.fileNumber);
        if (it == secondaryFiles.end() || !it->second.handle) return PageReadStatus::Absent;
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
    if (fileId == 1 && fileHeader.valid && fileHeader.fileId == 1)
        return std::max<uint64_t>(present, fileHeader.sizeInPages);
    return present;
}

std::vector<SourceFile> DatabaseFile::files() const {
    if (delegate_) return delegate_->files();
    std::vector<SourceFile> list;
    list.push_back({1, pageCount, path});
    for (const auto& [number, entry] : secondaryFiles) list.push_back({number, entry.pageCount, entry.path});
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
    databaseName.clear();
    versionText.clear();
    bootPage.reset();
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
    if (bootPosition <= 0 || uint64_t(bootPosition) >= pageCount) return;
    PageBytes bytes(kPageSize, 0);
    if (readPage(PagePointer{1, int32_t(bootPosition)}, std::span<uint8_t, kPageSize>(bytes.data(), kPageSize)) !=
        PageReadStatus::Ok)
        return;
    checkPage(std::span<uint8_t, kPageSize>(bytes.data(), kPageSize));  // torn-page bits restored
    // Only a boot page gives boot facts: a secondary file's page 9, or
    // leftover bytes, must not be read as one.
    if (readU8(Bytes(bytes.data(), bytes.size()), header::kPageType) != kBootPage) return;
    BootPage boot(Bytes(bytes.data(), bytes.size()));
    versionText = versionTextFor(boot.version);
    databaseName = boot.databaseName;
    bootPage = boot;
}

bool DatabaseFile::registerSecondaryFile(int16_t fileNumber, SecondaryFileEntry entry) {
    if (!entry.handle) entry.handle = std::make_shared<FileHandle>(entry.path);
    if (!entry.handle->isOpen()) return false;
    auto known = secondaryFiles.find(fileNumber);
    if (known != secondaryFiles.end() && known->second.path == entry.path) return true;  // registered (and mapped) once
    const uint64_t count = entry.pageCount;
    secondaryFiles[fileNumber] = std::move(entry);
    if (isMapped() && !delegate_) {
        std::lock_guard<std::timed_mutex> lock(mappingMutex_);
        MappingState state{ListCache{maps_.system}, ListCache{maps_.data}, ListCache{maps_.iam}};
        state.total = count;
        state.step = progressStep(count);
        state.nextProgress = state.step;
        mapFile(fileNumber, count, state, jobControl());
        for (int type = 0; type < 256; ++type)
            if (state.typeCounts[type]) maps_.typeCounts[type] += state.typeCounts[type];
        maps_.recognizedPages += state.recognized;
    }
    return true;
}

}  // namespace pw
