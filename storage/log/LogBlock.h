#pragma once
// A log block: a run of 512-byte sectors written together, holding records
// and, at its end, their slot array (learned from the corpus logs, see
// docs/transaction-log.md).
//
// Block header (first sector):
//   0 u8 sector flags: 0x10 first sector of a block, 0x08 last sector, and
//     the generation of the write in 0x40 or 0x80 (every sector carries it)
//   2 u16 record count · 4 u16 end of the slot array · 6 u16 block size
//   10 u16 size of the previous block · 12 u32 VLF sequence number
//   16 u32 block offset from the VLF start, in 512-byte units
// Each later sector's first byte is replaced by its flags; the original
// byte of sector i is kept at block byte size - 1 - i.
// The slot array ends at its end offset and grows down: entry k (the
// record of slot k + 1) at end - 2 (k + 1); records lie in slot order and
// each runs to the next record, the last to the slot array.

#include <cstdint>
#include <vector>

#include "storage/ByteReader.h"

namespace pw {

namespace logblock {
constexpr size_t kSectorSize = 512;
constexpr uint8_t kFirstSector = 0x10;
constexpr uint8_t kLastSector = 0x08;
constexpr uint8_t kGenerationMask = 0xC0;
constexpr size_t kFlags = 0;
constexpr size_t kRecordCount = 2;
constexpr size_t kSlotArrayEnd = 4;
constexpr size_t kBlockSize = 6;
constexpr size_t kPreviousBlockSize = 10;
constexpr size_t kVlfSequence = 12;
constexpr size_t kBlockOffset = 16;
constexpr size_t kMinHeader = 24;
constexpr size_t kMaxBlockSize = size_t{60} * 1024;
}  // namespace logblock

// True when `flags` (a sector's first byte) starts a block of a generation.
inline bool isLogBlockStart(uint8_t flags) {
    const uint8_t generation = flags & logblock::kGenerationMask;
    return (flags & logblock::kFirstSector) && (generation == 0x40 || generation == 0x80);
}

// The declared size when `header` (at least 8 bytes) starts a plausible
// block: a multiple of 512 from 512 to 60 KiB; 0 otherwise.
size_t logBlockSize(Bytes header);

enum class LogBlockStatus {
    Ok,
    NotABlock,     // the first sector does not start a block
    BadSize,       // an impossible block size
    Torn,          // a sector of another generation inside the block
    BadSlotArray,  // a slot array that does not fit the block
};

struct LogRecordSpan {
    uint16_t slot = 0;  // 1-based
    uint32_t offset = 0;
    uint32_t length = 0;
    bool valid = false;  // false: the slot entry points outside the records
};

struct LogBlock {
    LogBlockStatus status = LogBlockStatus::NotABlock;
    uint8_t generation = 0;
    uint32_t size = 0;
    uint32_t vlfSequence = 0;
    uint32_t blockOffset = 0;
    size_t tornSector = 0;               // first sector of another generation (Torn)
    std::vector<uint8_t> bytes;          // the block with each sector's first byte restored
    std::vector<LogRecordSpan> records;  // in slot order
};

// Parses the block at the start of `raw` (which may hold more bytes than
// the block). Hostile input: the size, the slot array and every slot entry
// are checked against the block; nothing is allocated beyond 60 KiB. `out`
// is reused between calls to spare allocations.
void parseLogBlock(Bytes raw, LogBlock& out);

}  // namespace pw
