#pragma once
// Random-access bytes a backup is read from: a file on disk, a buffer in
// memory, or the decoded form of a compressed backup. The MTF walker and the
// page index read only through this interface, so the whole reader runs on
// an in-memory buffer exactly as on a file.
//
// Implementations are read-only and readAt may be called from several
// threads at once.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "storage/FileHandle.h"

namespace pw {

class ByteSource {
public:
    virtual ~ByteSource() = default;

    // Total bytes addressable.
    virtual uint64_t size() const = 0;

    // Copies up to out.size() bytes starting at `offset`; returns how many
    // were delivered. Fewer than asked means the end of the data, an I/O
    // error or (decoded sources) a range that cannot be decoded.
    virtual size_t readAt(uint64_t offset, std::span<uint8_t> out) const = 0;

    // Reads exactly out.size() bytes or reports false.
    bool readExact(uint64_t offset, std::span<uint8_t> out) const { return readAt(offset, out) == out.size(); }
};

// A file opened read-only (positioned reads, no shared file position).
class FileByteSource : public ByteSource {
public:
    explicit FileByteSource(const std::string& path) : file_(path) {}
    bool isOpen() const { return file_.isOpen(); }
    const std::string& openError() const { return file_.openError(); }
    uint64_t size() const override { return file_.size(); }
    size_t readAt(uint64_t offset, std::span<uint8_t> out) const override;

private:
    FileHandle file_;
};

// Bytes held in memory (tests, the fuzz target).
class MemoryByteSource : public ByteSource {
public:
    explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t readAt(uint64_t offset, std::span<uint8_t> out) const override;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace pw
