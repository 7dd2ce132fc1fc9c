#pragma once
// A kept mapping result. The whole-file mapping pass of a damaged file can
// take minutes; with a page index folder, its result is written there once
// and read back by the next command on the same file, which skips the pass.
// The index is valid only for the very files it was made from: it names
// every file with its size, modification time and page origin, and the
// bytes of the boot page place; anything else makes it unused (and it is
// written anew after the next pass). It is never written next to the input.
//
// Layout (little-endian): "PWPGIDX1", the key (file count u32; per file: id
// i16, size u64, modified ns i64, origin u64, path length u32 and bytes;
// boot page hash u64), the recognized page count u64, the page type counts
// (count u32; type i32, pages u64 each), the system, data and IAM maps (each:
// object count u32; per object: id i32, run count u32, runs of first page
// i32, count u32, file i16, index id u16, page type u8), and last a hash
// (u64) of everything before it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/PageMaps.h"

namespace pw {

struct PageIndexKey {
    struct File {
        int16_t fileId = 0;
        uint64_t size = 0;
        int64_t modifiedNanoseconds = 0;
        uint64_t pageOrigin = 0;
        std::string path;
        bool operator==(const File&) const = default;
    };
    std::vector<File> files;
    uint64_t bootPageHash = 0;
    bool operator==(const PageIndexKey&) const = default;
};

// 64-bit FNV-1a of `bytes`.
uint64_t hashBytes(Bytes bytes, uint64_t seed = 14695981039346656037ull);

// Where the index of the database whose primary file is `inputPath` lives
// in `directory`: the input's file name and a hash of its full path.
std::string pageIndexPath(const std::string& directory, const std::string& inputPath);

// Whether `directory` is the folder `inputPath` lies in (no index is kept there).
bool isFolderOf(const std::string& directory, const std::string& inputPath);

std::vector<uint8_t> formatPageIndex(const PageIndexKey& key, const PageMaps& maps);
// The maps the bytes hold when they are a whole index made for `key`.
// Hostile bytes give nothing; every count is checked against what is left.
std::optional<PageMaps> parsePageIndex(Bytes bytes, const PageIndexKey& key);

// Reads and parses the index at `path`; nothing when absent or not valid.
std::optional<PageMaps> readPageIndex(const std::string& path, const PageIndexKey& key);
// Writes the index through a temporary file renamed into place; false when
// it could not be written.
bool writePageIndex(const std::string& path, const PageIndexKey& key, const PageMaps& maps);

}  // namespace pw
