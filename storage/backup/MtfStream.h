#pragma once
// Walks an MTF stream (a plain backup file, or the decoded stream of a
// compressed one) into its descriptor blocks and their streams, without
// reading stream data: a 3 GB backup costs a few hundred small reads.
//
// Hostile input: a block whose checksum fails, a stream header whose checksum
// fails or a first-stream offset inside the header make the walk record a
// problem and look for the next valid descriptor block at the following
// 512-byte boundaries; a stream that runs past the end of the data is kept,
// shortened to what exists, and ends the walk; bytes that cannot be read
// (a lost compressed chunk) are skipped like damage. Blocks, streams per
// block and the descriptor bytes kept per block are capped.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/backup/BackupProblem.h"
#include "storage/backup/ByteSource.h"

namespace pw {

struct MtfStreamRef {
    uint32_t id = 0;
    uint64_t dataOffset = 0;  // first data byte, in the walked source
    uint64_t length = 0;      // data bytes present (shortened when truncated)
    bool truncated = false;
};

struct MtfBlockRef {
    uint32_t type = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
    // The block's first bytes: 512, or through its first stream (capped).
    // The layout keeps them for TAPE and SSET blocks only.
    std::vector<uint8_t> descriptor;
    // All streams from readMtfBlock; the layout keeps those of the
    // configuration, data and log only.
    std::vector<MtfStreamRef> streams;
};

enum class MtfBlockStatus {
    Ok,
    NotABlock,   // no valid descriptor block header here
    BadStream,   // a stream header whose checksum fails
    Truncated,   // the data ends inside the block
    Unreadable,  // bytes inside the data that cannot be read (a lost chunk)
    TooManyStreams,
};

struct MtfBlockRead {
    MtfBlockStatus status = MtfBlockStatus::NotABlock;
    MtfBlockRef block;
    uint64_t problemOffset = 0;  // where the block went wrong
};

namespace mtf {
constexpr size_t kBlockAlignment = 512;
constexpr size_t kMaxDescriptorBytes = 4096;
constexpr size_t kMaxStreamsPerBlock = 4096;
constexpr size_t kMaxBlocks = 1 << 20;
constexpr size_t kMaxKeptStreams = 1 << 20;
}  // namespace mtf

// Reads the descriptor block at `offset` and walks its streams through its
// SPAD stream. A soft filemark block has no streams; its size is
// `softFilemarkSize` when known (non-zero), else its own first-stream offset.
MtfBlockRead readMtfBlock(const ByteSource& source, uint64_t offset, uint64_t softFilemarkSize);

// The media family of a backup file, from the RAID stream of its TAPE block:
// the members of one striped backup share the media set id, each has its
// sequence number.
struct MediaFamily {
    std::vector<uint8_t> mediaSetId;  // 16 bytes; empty without a RAID stream
    uint16_t familyCount = 0;         // 0 without a RAID stream
    uint16_t familySequence = 0;
};

// Reads the RAID stream of `tape` (a TAPE block as readMtfBlock gave it,
// with all its streams) from `source`; empty when it has none or it is short.
MediaFamily readMediaFamily(const ByteSource& source, const MtfBlockRef& tape);

struct MtfLayout {
    std::vector<MtfBlockRef> blocks;
    std::vector<BackupProblem> problems;
    uint64_t softFilemarkSize = 0;  // from the TAPE block, 0 when there is none
    MediaFamily mediaFamily;        // from the TAPE block
};

// Walks `source` from `start` to its end. `path` and `decoded` label the
// problems (offsets in a decoded stream are marked as such).
MtfLayout readMtfLayout(const ByteSource& source, uint64_t start, const std::string& path, bool decoded);

// The next offset at or after `from`, on a 512-byte boundary, where a valid
// descriptor block header lies, looking no further than `from + limit`;
// source.size() when there is none.
uint64_t findMtfBlock(const ByteSource& source, uint64_t from, uint64_t limit = UINT64_MAX);

}  // namespace pw
