#pragma once
// One backup file (one medium; a striped backup has one per device), opened
// read-only: plain MTF, or compressed (then read through its decoded
// stream). Opening walks the descriptor blocks and lists the sets; no page
// data is read.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "storage/backup/BackupProblem.h"
#include "storage/backup/BackupSet.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/CompressedBackupStream.h"
#include "storage/backup/MtfStream.h"

namespace pw {

class BackupMedium {
public:
    // Opens the file at `path`; never null (an unreadable file gives a medium
    // that is not a backup, with the reason in problems()).
    static std::unique_ptr<BackupMedium> readFile(const std::string& path, size_t cachedChunks = 8);
    // Reads a backup from `source`; `label` names it in problems.
    static std::unique_ptr<BackupMedium> readSource(std::shared_ptr<const ByteSource> source, std::string label,
                                                    size_t cachedChunks = 8);

    bool isBackup() const { return isBackup_; }
    bool isCompressed() const { return compressed_ != nullptr; }
    const std::string& path() const { return path_; }
    // The MTF stream: the file itself, or the decoded stream.
    const ByteSource& stream() const { return *stream_; }
    const MtfLayout& layout() const { return layout_; }
    const std::vector<BackupSetInfo>& sets() const { return sets_; }
    // Media family count of the TAPE block (stripes); 1 when there is none.
    uint16_t mediaFamilyCount() const;
    size_t chunkCount() const { return compressed_ ? compressed_->chunkCount() : 0; }
    uint64_t fileSize() const { return file_ ? file_->size() : 0; }

    // Problems of the walk, and of every chunk found not to decode so far.
    std::vector<BackupProblem> problems() const;

private:
    BackupMedium() = default;
    void open(std::shared_ptr<const ByteSource> file, size_t cachedChunks);

    std::string path_;
    bool isBackup_ = false;
    std::shared_ptr<const ByteSource> file_;
    std::shared_ptr<const CompressedBackupStream> compressed_;
    std::shared_ptr<const ByteSource> stream_;
    MtfLayout layout_;
    std::vector<BackupSetInfo> sets_;
    std::vector<BackupProblem> openProblems_;
};

}  // namespace pw
