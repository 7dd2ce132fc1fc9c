#include "storage/backup/StripeSiblings.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "storage/FileHandle.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/MtfBlock.h"
#include "storage/backup/MtfStream.h"

namespace pw {

namespace {

// Media family count of the TAPE block at the start of a plain backup; 0
// when the file is not one.
uint16_t familyCountOf(const std::string& path) {
    FileByteSource file(path);
    if (!file.isOpen()) return 0;
    MtfBlockRead read = readMtfBlock(file, 0, 0);
    if (read.status != MtfBlockStatus::Ok || read.block.type != mtf::kTape) return 0;
    return readU16(read.block.descriptor, mtf::kTapeFamilyCount);
}

}  // namespace

std::vector<std::string> findStripeSiblings(const std::string& path) {
    std::vector<std::string> found{path};
    const uint16_t family = familyCountOf(path);
    if (family < 2 || family > stripes::kMaxFamilyCount) return found;
    const std::filesystem::path given(path);
    const std::string name = given.filename().string();
    std::error_code error;
    // Each run of digits in the name, replaced by every other number up to
    // the family count.
    std::vector<std::pair<unsigned, std::string>> candidates;
    for (size_t start = 0; start < name.size();) {
        if (!std::isdigit(static_cast<unsigned char>(name[start]))) {
            ++start;
            continue;
        }
        size_t end = start;
        while (end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]))) ++end;
        for (unsigned number = 0; number <= family; ++number) {
            std::string other = name.substr(0, start) + std::to_string(number) + name.substr(end);
            if (other == name) continue;
            const std::string otherPath = (given.parent_path() / other).string();
            if (!std::filesystem::is_regular_file(otherPath, error)) continue;
            if (familyCountOf(otherPath) != family) continue;
            if (std::find_if(candidates.begin(), candidates.end(),
                             [&](const auto& c) { return c.second == otherPath; }) == candidates.end())
                candidates.push_back({number, otherPath});
        }
        start = end;
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& candidate : candidates) {
        if (found.size() == family) break;
        found.push_back(candidate.second);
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
