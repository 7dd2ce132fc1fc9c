#include "storage/backup/StripeSiblings.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>

#include "storage/FileHandle.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/MtfBlock.h"
#include "storage/backup/MtfStream.h"

namespace pw {

namespace {

// The media family of a plain backup, from its TAPE block; empty when the
// file is not one.
MediaFamily familyOf(const std::string& path) {
    FileByteSource file(path);
    if (!file.isOpen()) return {};
    MtfBlockRead read = readMtfBlock(file, 0, 0);
    if (read.status != MtfBlockStatus::Ok || read.block.type != mtf::kTape) return {};
    return readMediaFamily(file, read.block);
}

}  // namespace

std::vector<std::string> findStripeSiblings(const std::string& path) {
    std::vector<std::string> found{path};
    const MediaFamily family = familyOf(path);
    if (family.familyCount < 2 || family.familyCount > stripes::kMaxFamilyCount) return found;
    const std::filesystem::path given(path);
    const std::filesystem::path folder = given.has_parent_path() ? given.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::map<uint16_t, std::string> bySequence;
    std::filesystem::directory_iterator entries(folder, error);
    size_t looked = 0;
    for (auto it = entries; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (++looked > stripes::kMaxFolderEntries) break;
        const std::filesystem::path candidate = it->path();
        if (candidate.filename() == given.filename()) continue;
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || !looksLikeBackup(candidate.string())) continue;
        const MediaFamily other = familyOf(candidate.string());
        if (other.mediaSetId != family.mediaSetId || other.familyCount != family.familyCount ||
            other.familySequence == family.familySequence)
            continue;
        bySequence.emplace(other.familySequence, candidate.string());  // the first file of a sequence number
    }
    for (const auto& [sequence, member] : bySequence) {
        if (found.size() == family.familyCount) break;
        found.push_back(member);
    }
    return found;
}

bool looksLikeBackup(const std::string& path) {
    FileHandle file(path);
    if (!file.isOpen()) return false;
    char head[8] = {};
    if (file.readAt(0, head, sizeof head) != sizeof head) return false;
    return std::memcmp(head, "TAPE", 4) == 0 || std::memcmp(head, "MSSQLBAK", 8) == 0;
}

}  // namespace pw
