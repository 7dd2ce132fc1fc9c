#pragma once
// The other members of a striped backup, found beside the first. The RAID
// stream of a member's TAPE block gives the media set id, the media family
// count and the member's sequence number; the siblings are the backups of
// the same folder with the same media set id and family count, whatever
// their names. The folder is looked through once, its first kMaxFolderEntries
// entries only, and of each file only its TAPE block is read.

#include <string>
#include <vector>

namespace pw {

namespace stripes {
constexpr size_t kMaxFamilyCount = 64;
constexpr size_t kMaxFolderEntries = 4096;
}  // namespace stripes

// `path` first, then the siblings found, by sequence number (one file per
// sequence number). Only `path` when it is not a member of a striped backup.
std::vector<std::string> findStripeSiblings(const std::string& path);

// Whether the file at `path` begins as a backup does: an MTF TAPE
// descriptor block, or "MSSQLBAK" (a compressed backup). Reads 8 bytes.
bool looksLikeBackup(const std::string& path);

}  // namespace pw
