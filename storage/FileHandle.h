#pragma once
// A data file opened read-only. Reads are positioned (pread), so no file
// position is shared and any thread may read. Nothing is ever written.

#include <cstdint>
#include <memory>
#include <string>

namespace pw {

class FileHandle {
public:
    // Opens `path` read-only; check isOpen() afterwards.
    explicit FileHandle(const std::string& path);
    ~FileHandle();
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Why the file could not be opened: the system's text for the error
    // ("No such file or directory", "Permission denied"), or that it is a
    // directory; empty when it is open.
    const std::string& openError() const { return openError_; }
    uint64_t size() const { return size_; }
    // The file's modification time, in nanoseconds since 1970.
    int64_t modifiedNanoseconds() const { return modified_; }
    // Reads up to `count` bytes at `offset`; returns the number read (short
    // at the end of the file, 0 on error).
    size_t readAt(uint64_t offset, void* buffer, size_t count) const;
    // Tells the system the file is about to be read from start to end (a
    // whole-file pass: larger read-ahead), or by single pages again.
    void adviseSequential() const;
    void adviseRandom() const;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    int64_t modified_ = 0;
    std::string openError_;
};

}  // namespace pw
