#pragma once
// Whole pages of a file read in order, in large sequential reads: the walk
// of the page-origin probe and of the mapping pass over files on disk.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "storage/ByteReader.h"
#include "storage/FileHandle.h"
#include "storage/PageGeometry.h"

namespace pw {

constexpr size_t kChunkPages = 32;  // pages per sequential read: 256 KiB

// One read buffer of a walk, reused for every chunk. It is not zero-filled
// when made: a read fills it, and a short read's tail is cleared by the walk.
class ChunkBuffer {
public:
    uint8_t* data() { return bytes_.get(); }
    void reserve(size_t size) {
        if (size <= size_) return;
        bytes_.reset(new uint8_t[size]);
        size_ = size;
    }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// Walks whole pages [first, pageCount) of `file` starting at byte
// origin + first * 8192, handing each page's bytes to `visit(index, page)`
// (which returns false to end the walk). Reads in chunks; a short read
// zero-fills.
template <typename Visit>
void walkFilePages(const FileHandle& file, uint64_t origin, uint64_t first, uint64_t pageCount, ChunkBuffer& chunk,
                   Visit visit) {
    if (first >= pageCount) return;
    chunk.reserve(size_t(std::min<uint64_t>(kChunkPages, pageCount - first)) * kPageSize);
    for (uint64_t index = first; index < pageCount;) {
        uint64_t pagesInChunk = std::min<uint64_t>(kChunkPages, pageCount - index);
        size_t wanted = size_t(pagesInChunk * kPageSize);
        size_t got = file.readAt(origin + index * kPageSize, chunk.data(), wanted);
        if (got < wanted) std::fill(chunk.data() + got, chunk.data() + wanted, 0);
        for (uint64_t k = 0; k < pagesInChunk; ++k, ++index) {
            Bytes page(chunk.data() + k * kPageSize, kPageSize);
            if (!visit(index, page)) return;
        }
    }
}

// Pages between two moves of a walk's progress bar: about a hundred moves.
inline uint64_t progressStep(uint64_t count) { return std::max<uint64_t>(1, (count + 99) / 100); }

// A page count as the progress bar takes it (its low 32 bits).
inline uint32_t progressValue(uint64_t value) { return uint32_t(value & 0xFFFFFFFFu); }

}  // namespace pw
