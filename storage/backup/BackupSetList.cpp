#include "storage/backup/BackupSetList.h"

#include <algorithm>
#include <array>

#include "storage/BootPage.h"
#include "storage/PageHeader.h"
#include "storage/backup/BackupMedium.h"
#include "storage/backup/ExtentPlacement.h"

namespace pw {

namespace {

// Looks for page 9 of file 1 among the first extents of the set's data
// streams (extents come in ascending order); a later stream's copy wins.
void findBootPage(const ByteSource& stream, BackupSetInfo& set) {
    std::vector<uint8_t> buffer(extent::kBytes);
    const uint32_t bootExtent = uint32_t(kBootPageNumber) - uint32_t(kBootPageNumber) % extent::kPages;
    for (const MtfStreamRef& data : set.dataStreams) {
        if (data.length < backupset::kStreamPrefix) continue;
        const uint64_t first = data.dataOffset + backupset::kStreamPrefix;
        const uint64_t pages = (data.length - backupset::kStreamPrefix) / kPageSize;
        for (uint64_t page = 0, scanned = 0; page < pages && scanned < setlist::kBootSearchExtents;
             page += extent::kPages, ++scanned) {
            const size_t count = size_t(std::min<uint64_t>(extent::kPages, pages - page));
            const size_t got =
                stream.readAt(first + page * kPageSize, std::span<uint8_t>(buffer.data(), count * kPageSize));
            std::array<bool, extent::kPages> readable{};
            for (size_t slot = 0; slot < count; ++slot) readable[slot] = got >= (slot + 1) * kPageSize;
            ExtentPlacement placement = placeExtent(Bytes(buffer.data(), count * kPageSize), readable);
            if (!placement.placed) continue;
            if (placement.fileId != 1 || placement.firstPage > bootExtent) break;
            if (placement.firstPage != bootExtent) continue;
            const size_t slot = size_t(kBootPageNumber) - bootExtent;
            if (!readable[slot]) break;
            Bytes bytes(buffer.data() + slot * kPageSize, kPageSize);
            if (readU8(bytes, header::kPageType) != kBootPage) break;
            BootPage boot(bytes);
            set.bootPageFound = true;
            set.bootVersion = boot.version;
            set.bootCreateVersion = boot.createVersion;
            set.bootDatabaseName = boot.databaseName;
            break;
        }
    }
}

BackupSetListing describe(std::unique_ptr<BackupMedium> medium) {
    BackupSetListing listing;
    listing.path = medium->path();
    listing.readable = medium->isBackup();
    listing.compressed = medium->isCompressed();
    listing.chunkCount = medium->chunkCount();
    listing.fileSize = medium->fileSize();
    if (listing.readable) {
        listing.streamSize = medium->stream().size();
        listing.mediaFamilyCount = medium->mediaFamilyCount();
        listing.mediaFamilySequence = std::max<uint16_t>(1, medium->layout().mediaFamily.familySequence);
        listing.sets = medium->sets();
        for (BackupSetInfo& set : listing.sets) findBootPage(medium->stream(), set);
    }
    listing.problems = medium->problems();
    return listing;
}

}  // namespace

BackupSetListing listBackupSets(const std::string& path) { return describe(BackupMedium::readFile(path)); }

BackupSetListing listBackupSets(std::shared_ptr<const ByteSource> source, std::string label) {
    return describe(BackupMedium::readSource(std::move(source), std::move(label)));
}

}  // namespace pw
