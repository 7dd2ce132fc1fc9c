#include "catalog/SecondaryFiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "base/JobControl.h"
#include "storage/ByteReader.h"
#include "storage/FileHandle.h"
#include "storage/FileHeaderPage.h"
#include "storage/PageHeader.h"
#include "storage/PageStore.h"

namespace pw {
namespace {

constexpr size_t kChunkPages = 32;  // pages per sequential read: 256 KiB

uint64_t progressStep(uint64_t count) { return std::max<uint64_t>(1, (count + 99) / 100); }
uint32_t low32(uint64_t value) { return uint32_t(value & 0xFFFFFFFFu); }

struct FileGeometry {
    uint64_t size = 0;
    uint64_t origin = 0;
    uint64_t pageCount = 0;
};

FileGeometry geometryOf(const FileHandle& handle) {
    FileGeometry geometry;
    geometry.size = handle.size();
    geometry.origin = geometry.size % kPageSize;
    geometry.pageCount = (geometry.size - geometry.origin) / kPageSize;
    return geometry;
}

// The file header (page 0) of a file; not valid when it cannot be read.
FileHeaderPage fileHeaderOf(const FileHandle& handle, const FileGeometry& geometry) {
    std::vector<uint8_t> page(kPageSize, 0);
    if (geometry.pageCount == 0 || handle.readAt(geometry.origin, page.data(), kPageSize) != kPageSize) return {};
    checkPage(std::span<uint8_t, kPageSize>(page.data(), kPageSize));  // torn-page bits restored
    return parseFileHeaderPage(Bytes(page.data(), page.size()));
}

// Whether a file whose header is `candidate` belongs to the database whose
// primary file's header is `primary`: the files of one database carry one
// binding id. A file whose header cannot tell is taken.
bool sameDatabase(const FileHeaderPage& primary, const FileHeaderPage& candidate) {
    return !primary.valid || !candidate.valid || primary.bindingId == candidate.bindingId;
}

// The file number of a secondary file: the one its file header (page 0)
// names, else the header file number of its first data page above 1 (a
// file whose first page is damaged). 0 when neither names one.
int16_t fileNumberOf(const FileHandle& handle, const FileGeometry& geometry, const JobControl& job) {
    const FileHeaderPage header = fileHeaderOf(handle, geometry);
    if (header.valid) return header.fileId > 1 ? header.fileId : int16_t(0);
    MessageSink& sink = job.sink();
    sink.setProgressRange(0, low32(geometry.pageCount));
    sink.setProgressPos(0);
    const uint64_t step = progressStep(geometry.pageCount);
    std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(kChunkPages, geometry.pageCount)) * kPageSize);
    for (uint64_t index = 0; index < geometry.pageCount;) {
        uint64_t pagesInChunk = std::min<uint64_t>(kChunkPages, geometry.pageCount - index);
        size_t wanted = size_t(pagesInChunk * kPageSize);
        size_t got = handle.readAt(geometry.origin + index * kPageSize, chunk.data(), wanted);
        if (got < wanted) std::fill(chunk.data() + got, chunk.data() + wanted, uint8_t(0));
        for (uint64_t k = 0; k < pagesInChunk; ++k, ++index) {
            if (job.stopRequested()) return 0;
            Bytes bytes(chunk.data() + k * kPageSize, kPageSize);
            const int16_t headerFile = int16_t(readU16(bytes, header::kThisFile));
            if (readI32(bytes, header::kObjectId) > 0 && readU8(bytes, header::kPageType) == kDataPage &&
                headerFile > 1)
                return headerFile;
            if ((index + 1) % step == 0) sink.setProgressPos(low32(index + 1));
        }
    }
    return 0;
}

SecondaryFileEntry entryFor(const DataFileRow& row, std::shared_ptr<FileHandle> handle) {
    SecondaryFileEntry entry;
    entry.path = row.physicalName;
    entry.size = row.size;
    entry.pageCount = row.pageCount;
    entry.pageOrigin = row.pageOrigin;
    entry.handle = std::move(handle);
    return entry;
}

void scanListedFiles(DatabaseFile& file, std::vector<DataFileRow>& dataFiles) {
    // A damaged table may name one file under several ids: it is scanned
    // once, or its pages would stand twice in the maps.
    std::set<std::string> scanned;
    for (DataFileRow& row : dataFiles) {
        if (row.fileId <= 1) continue;
        if (!scanned.insert(row.physicalName).second) continue;
        auto handle = std::make_shared<FileHandle>(row.physicalName);
        if (!handle->isOpen()) continue;  // a log file listed as .ndf, a file moved away: skipped
        FileGeometry geometry = geometryOf(*handle);
        // A file of that name that another database wrote is not this one's.
        if (!sameDatabase(file.fileHeader(), fileHeaderOf(*handle, geometry))) continue;
        row.size = geometry.size;
        row.pageCount = geometry.pageCount;
        row.pageOrigin = int32_t(geometry.origin);
        file.registerSecondaryFile(int16_t(row.fileId), entryFor(row, handle));
    }
}

bool hasNdfExtension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".ndf";
}

void searchDirectory(DatabaseFile& file, const std::string& directory, std::vector<DataFileRow>& dataFiles) {
    dataFiles.clear();
    std::vector<std::filesystem::path> matches;
    std::error_code error;
    std::filesystem::path folder = directory.empty() ? std::filesystem::path(".") : std::filesystem::path(directory);
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (it->is_directory(typeError)) continue;
        if (hasNdfExtension(it->path())) matches.push_back(it->path());
    }
    std::sort(matches.begin(), matches.end());
    for (const auto& match : matches) {
        DataFileRow row;
        row.physicalName = directory.empty() ? match.filename().string() : directory + match.filename().string();
        auto handle = std::make_shared<FileHandle>(row.physicalName);
        if (!handle->isOpen()) continue;
        FileGeometry geometry = geometryOf(*handle);
        // A match at the file's own origin keeps it (stray bytes at the start);
        // only a match at byte 0 moves the pages there (stray bytes at the end).
        ProbeResult probe = probePageOrigin(*handle, geometry.pageCount, geometry.origin, file.job());
        if (probe == ProbeResult::MatchAtZero) geometry.origin = 0;
        // A stray file of another database is never mixed in.
        if (!sameDatabase(file.fileHeader(), fileHeaderOf(*handle, geometry))) continue;
        int16_t fileNumber = fileNumberOf(*handle, geometry, file.job());
        if (fileNumber <= 1) continue;  // no read could reach its pages
        row.fileId = fileNumber;
        row.size = geometry.size;
        row.pageCount = geometry.pageCount;
        row.pageOrigin = int32_t(geometry.origin);
        file.registerSecondaryFile(fileNumber, entryFor(row, handle));
        dataFiles.push_back(std::move(row));
    }
}

}  // namespace

std::string directoryOfPath(const std::string& path) {
    std::string single;
    single.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') continue;
        single.push_back(path[i]);
    }
    size_t last = single.find_last_of("\\/");
    return last == std::string::npos ? std::string() : single.substr(0, last + 1);
}

std::string baseNameOfPhysicalName(const std::string& physicalName) {
    size_t last = physicalName.find_last_of("\\/");
    std::string name = last == std::string::npos ? physicalName : physicalName.substr(last + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

void resolveSecondaryFiles(DatabaseFile& file, std::vector<DataFileRow>& dataFiles) {
    std::string directory = directoryOfPath(file.path());
    if (dataFiles.empty()) {
        searchDirectory(file, directory, dataFiles);
        return;
    }
    for (DataFileRow& row : dataFiles)
        if (row.fileId > 1) row.physicalName = directory + baseNameOfPhysicalName(row.physicalName) + ".ndf";
    scanListedFiles(file, dataFiles);
}

}  // namespace pw
