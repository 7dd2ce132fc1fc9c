#pragma once
// The decoded form of a compressed backup, read on demand.
//
// Layout of the file: "MSSQLBAK" and a header that stands for the TAPE block
// (its contents are not used here); then, in file order, plain MTF
// descriptor blocks (soft filemarks, at 512-byte boundaries) and runs of
// compressed chunks. A chunk is a 28-byte header
//   0 marker 0x21 · 1 decoded size in 512-byte units (1..128) · 2 coded size
//   (u16) · 4..27 not used here
// followed by the coded bytes (one Xpress Huffman block). A run of chunks may
// be followed by bytes that belong to no chunk up to the next plain block.
// The decoded stream is the plain blocks and the decoded chunks in file
// order: an ordinary MTF stream (it starts with the first soft filemark).
//
// Opening walks the chunk headers only (an index chunk -> file offset ->
// decoded offset); chunks are decoded when read, and a few decoded chunks are
// kept (least recently used), so memory stays bounded whatever the size of
// the backup. A chunk that does not decode makes reads of its range short;
// it is remembered and listed by decodeProblems(). Damaged chunk headers are
// skipped up to the next header that chains to another; the lost stretch is
// taken to have decoded to one full chunk (65,536 bytes) and reads of it are
// short.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/backup/BackupProblem.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/XpressHuffmanDecoder.h"

namespace pw {

namespace chunk {
constexpr size_t kHeaderSize = 28;
constexpr uint8_t kMarker = 0x21;
constexpr size_t kUnit = 512;
constexpr size_t kMaxUnits = 128;
constexpr size_t kMinCodedSize = XpressHuffmanDecoder::kTableBytes + 4;
constexpr size_t kAssumedLostSize = 65536;
}  // namespace chunk

struct ChunkHeader {
    uint32_t decodedSize = 0;
    uint32_t codedSize = 0;
};
// A plausible chunk header (marker, decoded size 1..128 units, coded size at
// least a code table) or nothing.
bool parseChunkHeader(Bytes header, ChunkHeader& out);

class CompressedBackupStream : public ByteSource {
public:
    static constexpr size_t kMagicSize = 8;
    // True when the source starts with "MSSQLBAK".
    static bool hasMagic(const ByteSource& file);

    // Walks the file's chunk headers. `path` names the file in problems.
    CompressedBackupStream(std::shared_ptr<const ByteSource> file, std::string path, size_t cachedChunks = 8);

    uint64_t size() const override { return decodedSize_; }
    size_t readAt(uint64_t offset, std::span<uint8_t> out) const override;

    size_t chunkCount() const { return chunkCount_; }
    // Problems of the walk over the chunk headers.
    const std::vector<BackupProblem>& problems() const { return problems_; }
    // Chunks found not to decode so far, one problem each.
    std::vector<BackupProblem> decodeProblems() const;

private:
    enum class SegmentKind : uint8_t { Plain, Chunk, Lost };
    struct Segment {
        uint64_t decodedOffset = 0;
        uint64_t fileOffset = 0;
        uint32_t decodedSize = 0;
        uint32_t codedSize = 0;
        SegmentKind kind = SegmentKind::Plain;
    };
    struct CachedChunk {
        size_t segment = 0;
        uint64_t lastUse = 0;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
    };

    void walk();
    // Next plain block or chunk at or after `from`: its offset, or size().
    uint64_t findNextItem(uint64_t from, bool& isChunk) const;
    bool isChunkAt(uint64_t offset, ChunkHeader& header) const;
    bool chunkChainsAt(uint64_t offset) const;
    bool isPlainBlockAt(uint64_t offset) const;
    uint64_t plainBlockSize(uint64_t offset) const;
    void addSegment(SegmentKind kind, uint64_t fileOffset, uint32_t decodedSize, uint32_t codedSize);
    std::shared_ptr<const std::vector<uint8_t>> decodedChunk(size_t segment) const;

    std::shared_ptr<const ByteSource> file_;
    std::string path_;
    size_t cachedChunks_;
    std::vector<Segment> segments_;
    uint64_t decodedSize_ = 0;
    size_t chunkCount_ = 0;
    std::vector<BackupProblem> problems_;

    mutable std::mutex mutex_;
    mutable std::vector<CachedChunk> cache_;
    mutable uint64_t useClock_ = 0;
    mutable std::map<size_t, XpressStatus> badChunks_;
    mutable XpressHuffmanDecoder decoder_;
};

}  // namespace pw
