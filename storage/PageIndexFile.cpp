#include "storage/PageIndexFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace pw {
namespace {

constexpr char kMagic[8] = {'P', 'W', 'P', 'G', 'I', 'D', 'X', '1'};
constexpr size_t kRunBytes = 4 + 4 + 2 + 2 + 1;
constexpr uint64_t kLargestIndex = uint64_t(1) << 32;  // far beyond the runs of any real file

class Writer {
public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v) {
        for (int i = 0; i < 2; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void u64(uint64_t v) {
        for (int i = 0; i < 8; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    }
    std::vector<uint8_t> bytes;
};

// A cursor that refuses to read past the end; once it has failed, every
// read gives 0 and ok() stays false.
class Cursor {
public:
    explicit Cursor(Bytes bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    size_t left() const { return bytes_.size() - position_; }
    uint64_t take(size_t width) {
        if (!ok_ || !fits(bytes_, position_, width)) {
            ok_ = false;
            return 0;
        }
        uint64_t value = readUnsigned(bytes_, position_, width);
        position_ += width;
        return value;
    }
    std::string text(size_t length) {
        if (!ok_ || !fits(bytes_, position_, length)) {
            ok_ = false;
            return {};
        }
        std::string value(asChars(bytes_.subspan(position_, length)));
        position_ += length;
        return value;
    }
    // A count of items of `itemBytes` each that the rest can hold.
    std::optional<uint32_t> count(size_t itemBytes) {
        const uint32_t n = uint32_t(take(4));
        if (!ok_ || (itemBytes != 0 && n > left() / itemBytes)) {
            ok_ = false;
            return std::nullopt;
        }
        return n;
    }

private:
    Bytes bytes_;
    size_t position_ = 0;
    bool ok_ = true;
};

void writeKey(Writer& out, const PageIndexKey& key) {
    out.u32(uint32_t(key.files.size()));
    for (const PageIndexKey::File& file : key.files) {
        out.u16(uint16_t(file.fileId));
        out.u64(file.size);
        out.u64(uint64_t(file.modifiedNanoseconds));
        out.u64(file.pageOrigin);
        out.u32(uint32_t(file.path.size()));
        out.bytes.insert(out.bytes.end(), file.path.begin(), file.path.end());
    }
    out.u64(key.bootPageHash);
}

void writeMap(Writer& out, const PageMap& map) {
    out.u32(uint32_t(map.size()));
    for (const auto& [objectId, list] : map) {
        out.u32(uint32_t(objectId));
        out.u32(uint32_t(list.runs().size()));
        for (const PageList::Run& run : list.runs()) {
            out.u32(uint32_t(run.firstPage));
            out.u32(run.count);
            out.u16(uint16_t(run.fileNumber));
            out.u16(run.indexId);
            out.u8(run.pageType);
        }
    }
}

bool readMap(Cursor& in, PageMap& map) {
    auto objects = in.count(8);
    if (!objects) return false;
    for (uint32_t i = 0; i < *objects; ++i) {
        const int32_t objectId = int32_t(in.take(4));
        auto runs = in.count(kRunBytes);
        if (!runs) return false;
        PageList& list = map[objectId];
        for (uint32_t r = 0; r < *runs; ++r) {
            PageList::Run run;
            run.firstPage = int32_t(in.take(4));
            run.count = uint32_t(in.take(4));
            run.fileNumber = int16_t(in.take(2));
            run.indexId = uint16_t(in.take(2));
            run.pageType = uint8_t(in.take(1));
            if (run.count == 0 || run.firstPage < 0 ||
                uint64_t(run.firstPage) + run.count > uint64_t(std::numeric_limits<int32_t>::max()) + 1)
                return false;
            list.appendRun(run);
        }
    }
    return in.ok();
}

}  // namespace

uint64_t hashBytes(Bytes bytes, uint64_t seed) {
    uint64_t hash = seed;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string pageIndexPath(const std::string& directory, const std::string& inputPath) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(inputPath, error);
    const std::string full = error ? inputPath : absolute.lexically_normal().string();
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)hashBytes(asBytes(full)));
    return (std::filesystem::path(directory) /
            (std::filesystem::path(inputPath).filename().string() + "." + hex + ".pwpages"))
        .string();
}

bool isFolderOf(const std::string& directory, const std::string& inputPath) {
    std::error_code error;
    std::filesystem::path input = std::filesystem::path(inputPath).parent_path();
    if (input.empty()) input = ".";
    return std::filesystem::equivalent(directory, input, error) && !error;
}

std::vector<uint8_t> formatPageIndex(const PageIndexKey& key, const PageMaps& maps) {
    Writer out;
    out.bytes.insert(out.bytes.end(), std::begin(kMagic), std::end(kMagic));
    writeKey(out, key);
    out.u64(maps.recognizedPages);
    out.u32(uint32_t(maps.typeCounts.size()));
    for (const auto& [type, count] : maps.typeCounts) {
        out.u32(uint32_t(type));
        out.u64(count);
    }
    writeMap(out, maps.system);
    writeMap(out, maps.data);
    writeMap(out, maps.iam);
    out.u64(hashBytes(Bytes(out.bytes.data(), out.bytes.size())));
    return out.bytes;
}

std::optional<PageMaps> parsePageIndex(Bytes bytes, const PageIndexKey& key) {
    if (bytes.size() < sizeof kMagic + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const Bytes body = bytes.first(bytes.size() - 8);
    if (hashBytes(body) != readU64(bytes, bytes.size() - 8)) return std::nullopt;
    Cursor in(body.subspan(sizeof kMagic));

    PageIndexKey stored;
    auto files = in.count(2 + 8 + 8 + 8 + 4);
    if (!files) return std::nullopt;
    for (uint32_t i = 0; i < *files; ++i) {
        PageIndexKey::File file;
        file.fileId = int16_t(in.take(2));
        file.size = in.take(8);
        file.modifiedNanoseconds = int64_t(in.take(8));
        file.pageOrigin = in.take(8);
        const uint32_t length = uint32_t(in.take(4));
        file.path = in.text(length);
        if (!in.ok()) return std::nullopt;
        stored.files.push_back(std::move(file));
    }
    stored.bootPageHash = in.take(8);
    if (!in.ok() || !(stored == key)) return std::nullopt;

    PageMaps maps;
    maps.recognizedPages = in.take(8);
    auto types = in.count(12);
    if (!types) return std::nullopt;
    for (uint32_t i = 0; i < *types; ++i) {
        const int32_t type = int32_t(in.take(4));
        maps.typeCounts[type] = in.take(8);
    }
    if (!readMap(in, maps.system) || !readMap(in, maps.data) || !readMap(in, maps.iam)) return std::nullopt;
    if (!in.ok() || in.left() != 0) return std::nullopt;
    return maps;
}

std::optional<PageMaps> readPageIndex(const std::string& path, const PageIndexKey& key) {
    std::error_code error;
    const uint64_t size = std::filesystem::file_size(path, error);
    if (error || size > kLargestIndex) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(size_t(size), 0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) return std::nullopt;
    return parsePageIndex(Bytes(bytes.data(), bytes.size()), key);
}

bool writePageIndex(const std::string& path, const PageIndexKey& key, const PageMaps& maps) {
    const std::vector<uint8_t> bytes = formatPageIndex(key, maps);
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::filesystem::remove(temporary, error);
    return !error;
}

}  // namespace pw
