#include "storage/backup/BackupMedium.h"

#include <algorithm>
#include <array>

#include "storage/backup/MtfBlock.h"

namespace pw {

std::unique_ptr<BackupMedium> BackupMedium::readFile(const std::string& path, size_t cachedChunks) {
    auto file = std::make_shared<FileByteSource>(path);
    if (!file->isOpen()) {
        std::unique_ptr<BackupMedium> medium(new BackupMedium());
        medium->path_ = path;
        medium->stream_ = std::make_shared<MemoryByteSource>(std::vector<uint8_t>{});
        BackupProblem problem;
        problem.kind = BackupProblemKind::UnreadableFile;
        problem.path = path;
        problem.message = "it cannot be opened: " + file->openError();
        medium->openProblems_.push_back(problem);
        return medium;
    }
    return readSource(std::move(file), path, cachedChunks);
}

std::unique_ptr<BackupMedium> BackupMedium::readSource(std::shared_ptr<const ByteSource> source, std::string label,
                                                       size_t cachedChunks) {
    std::unique_ptr<BackupMedium> medium(new BackupMedium());
    medium->path_ = std::move(label);
    medium->open(std::move(source), cachedChunks);
    return medium;
}

void BackupMedium::open(std::shared_ptr<const ByteSource> file, size_t cachedChunks) {
    file_ = std::move(file);
    bool decoded = false;
    if (CompressedBackupStream::hasMagic(*file_)) {
        compressed_ = std::make_shared<CompressedBackupStream>(file_, path_, cachedChunks);
        stream_ = compressed_;
        decoded = true;
    } else {
        stream_ = file_;
    }
    // A plain backup starts with its TAPE block, the decoded stream of a
    // compressed one with its first soft filemark; when that block is
    // damaged, a valid block soon after still makes it a backup.
    constexpr uint64_t kStartWindow = 1 << 16;
    std::array<uint8_t, mtf::kBlockHeaderSize> first{};
    bool startsWell = stream_->readExact(0, first) && isMtfBlockHeader(first);
    if (!startsWell && findMtfBlock(*stream_, 0, kStartWindow) >= stream_->size()) {
        BackupProblem problem;
        problem.kind = BackupProblemKind::NotABackup;
        problem.path = path_;
        problem.decodedOffset = decoded;
        problem.message =
            decoded ? "the compressed data does not decode to a backup" : "no MTF descriptor block at the start";
        openProblems_.push_back(problem);
        return;
    }
    isBackup_ = true;
    layout_ = readMtfLayout(*stream_, 0, path_, decoded);
    sets_ = readBackupSets(layout_, *stream_);
    for (BackupSetInfo& set : sets_) set.compressed = decoded;
}

uint16_t BackupMedium::mediaFamilyCount() const {
    return layout_.mediaFamily.familyCount ? layout_.mediaFamily.familyCount : 1;
}

std::vector<BackupProblem> BackupMedium::problems() const {
    std::vector<BackupProblem> list = openProblems_;
    if (compressed_) {
        list.insert(list.end(), compressed_->problems().begin(), compressed_->problems().end());
        auto decode = compressed_->decodeProblems();
        list.insert(list.end(), decode.begin(), decode.end());
    }
    list.insert(list.end(), layout_.problems.begin(), layout_.problems.end());
    return list;
}

}  // namespace pw
