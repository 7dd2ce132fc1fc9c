#pragma once
// Walks a transaction log: a log file (.ldf: file header, virtual log files,
// blocks, records) or the log stream of a backup (blocks one after another),
// handing each record to a sink and counting what it met.
//
// Log file layout (see docs/transaction-log.md): the first 8 KiB hold the
// file header page; virtual log files (VLFs) follow, each starting with an
// 8 KiB header page whose first bytes are:
//   0 u8 0xAB · 1 u8 generation (0x40/0x80; 0 when never used)
//   4 u32 sequence number (0 when never used) · 16 u64 size in bytes
//   24 u64 offset of the VLF in the file · 32 create LSN (10 bytes)
// Blocks follow the VLF header on 512-byte boundaries. The VLF's current
// blocks carry its generation; blocks of the other generation past them are
// left from an earlier use of the VLF (an older sequence number): they are
// read too and their records marked stale.
//
// Hostile input: every length is checked against the file; walks are
// bounded (VLFs, blocks, records); damage is counted with its offset and
// LSN and the walk goes on at the next sector, block or VLF. Memory stays
// flat: the file is read through a window of 1 MiB.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "storage/backup/ByteSource.h"
#include "storage/log/LogBlock.h"
#include "storage/log/LogRecord.h"

namespace pw {

namespace logfile {
constexpr size_t kFileHeaderSize = 8192;
constexpr size_t kVlfHeaderSize = 8192;
constexpr uint8_t kVlfMagic = 0xAB;
constexpr size_t kVlfGeneration = 1;
constexpr size_t kVlfSequence = 4;
constexpr size_t kVlfSize = 16;
constexpr size_t kVlfStart = 24;
constexpr size_t kVlfCreateLsn = 32;
constexpr size_t kMaxVlfs = 1 << 16;
constexpr size_t kMaxDamageKept = 1000;
constexpr size_t kWindowSize = 1 << 20;
}  // namespace logfile

enum class LogDamageKind {
    VlfUnreadable,     // a VLF header that is not one: the VLF is missing
    LogCut,            // the file ends inside a VLF or block
    ParityStop,        // a sector of another generation inside a block
    BlockUnreadable,   // an impossible block size or slot array
    BlockMisplaced,    // a current block whose header names another VLF or place
    RecordUnreadable,  // a record or slot entry that does not parse
};
const char* logDamageKindName(LogDamageKind kind);

struct LogDamage {
    LogDamageKind kind = LogDamageKind::RecordUnreadable;
    uint64_t fileOffset = 0;
    Lsn lsn;
    std::string detail;
};

struct LogVlf {
    uint64_t fileOffset = 0;
    uint64_t size = 0;
    uint32_t sequence = 0;
    uint8_t generation = 0;
    Lsn createLsn;
    bool active = false;  // in the run of consecutive sequence numbers that ends at the newest
    uint64_t blocks = 0;
    uint64_t staleBlocks = 0;
    uint64_t records = 0;
};

struct LogWalkStats {
    std::vector<LogVlf> vlfs;  // in file order (log files only)
    uint64_t blocks = 0;
    uint64_t staleBlocks = 0;
    uint64_t records = 0;
    uint64_t staleRecords = 0;
    std::array<uint64_t, 256> recordsPerOperation{};
    uint64_t parityStops = 0;
    uint64_t damageCount = 0;
    std::vector<LogDamage> damage;  // the first kMaxDamageKept
    Lsn firstLsn;                   // of the current records
    Lsn lastLsn;
    Lsn endLsn;  // just past the last current block: (sequence, block offset + its sectors, 1)
    uint64_t bytesRead = 0;

    size_t activeVlfs() const;
    void addDamage(LogDamageKind kind, uint64_t fileOffset, Lsn lsn, std::string detail);
};

// Receives each record with its bytes (valid for the call only).
using LogRecordSink = std::function<void(const LogRecord& record, Bytes bytes)>;

// Walks a log file. VLFs are visited in sequence-number order (never-used
// ones are listed, not walked), so current records arrive in LSN order.
LogWalkStats walkLogFile(const ByteSource& source, const LogRecordSink& sink);

// Walks the log blocks in [begin, end) of `source` (a backup's log stream
// after its prefix), adding to `stats`. Sectors that start no block are
// skipped (zero padding ends a stream).
void walkLogStream(const ByteSource& source, uint64_t begin, uint64_t end, const LogRecordSink& sink,
                   LogWalkStats& stats);

}  // namespace pw
