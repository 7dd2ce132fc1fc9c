#pragma once
// The other members of a striped backup, found beside the first by name.
// A member's TAPE block gives the media family count; the siblings are the
// files of the same folder whose names differ from the given one only in
// one run of digits (Northwind_1.bak / Northwind_2.bak, db-stripe1of2.bak /
// db-stripe2of2.bak) and that are backups with the same family count.

#include <string>
#include <vector>

namespace pw {

namespace stripes {
constexpr size_t kMaxFamilyCount = 64;
}

// `path` first, then the siblings found, in the order of their digits.
// Only `path` when it is not a member of a striped backup.
std::vector<std::string> findStripeSiblings(const std::string& path);

// Whether the file at `path` begins as a backup does: an MTF TAPE
// descriptor block, or "MSSQLBAK" (a compressed backup). Reads 8 bytes.
bool looksLikeBackup(const std::string& path);

}  // namespace pw
