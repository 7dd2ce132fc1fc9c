#pragma once
// One record of a SQL Server transaction log, as read from a log block.
//
// Record layout (offsets from the record start, little-endian; learned from
// the corpus logs, see docs/transaction-log.md):
//   0  u16 (0 in every record seen)
//   2  u16 fixed length: the fixed part; a u16 count of pieces follows it,
//      then count u16 piece lengths, padding to 4, then the pieces, each
//      padded to 4 (the row images of row operations are pieces)
//   4  previous LSN of the transaction (u32 VLF sequence, u32 block, u16 slot)
//   14 u16 flag bits
//   16 transaction id: u32 low part, then u16 high part ("0000:000006b8")
//   22 u8 operation · 23 u8 context
// Row operations (insert, delete, modify row, modify columns) then hold:
//   24 u32 page number · 28 u16 file id · 30 u16 slot
//   32 previous page LSN (10 bytes) · 48 u64 allocation unit id
// Begin transaction: 40 begin time (datetime: i32 ticks of 1/300 s, i32
//   days since 1900; the server's clock), its first piece the transaction
//   name (UTF-16), its second the security id of the login that began it.
// Commit transaction: 24 end time (datetime), 32 LSN of the begin record.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "storage/ByteReader.h"

namespace pw {

// A log sequence number: the VLF's sequence number, the block's offset in
// 512-byte units from the VLF's start, the record's 1-based slot in it.
struct Lsn {
    uint32_t vlf = 0;
    uint32_t block = 0;
    uint16_t slot = 0;
    auto operator<=>(const Lsn&) const = default;
    bool isZero() const { return vlf == 0 && block == 0 && slot == 0; }
};

// "39:474:1" (decimal, as backup history gives it).
std::string formatLsn(const Lsn& lsn);
// Reads "39:474:1" (decimal) or "00000027:000001da:0001" (hex); nullopt otherwise.
std::optional<Lsn> parseLsnText(const std::string& text);
// The 10 bytes at `offset`.
Lsn parseLsn(Bytes bytes, size_t offset);

namespace logrecord {
constexpr size_t kFixedLength = 2;
constexpr size_t kPreviousLsn = 4;
constexpr size_t kFlags = 14;
constexpr size_t kTransactionLow = 16;
constexpr size_t kTransactionHigh = 20;
constexpr size_t kOperation = 22;
constexpr size_t kContext = 23;
constexpr size_t kHeaderSize = 24;
constexpr size_t kPageNumber = 24;
constexpr size_t kFileId = 28;
constexpr size_t kSlot = 30;
constexpr size_t kPreviousPageLsn = 32;
constexpr size_t kPartitionId = 48;
constexpr size_t kRowFixedLength = 56;  // a row operation's fixed part reaches at least this far
constexpr size_t kBeginTime = 40;
constexpr size_t kCommitTime = 24;
constexpr size_t kCommitBeginLsn = 32;
constexpr size_t kMaxPieces = 64;
}  // namespace logrecord

// Operation codes proved by the corpus (others are shown by number).
enum class LogOperation : uint8_t {
    InsertRows = 0x02,
    DeleteRows = 0x03,
    ModifyRow = 0x04,
    ModifyColumns = 0x06,
    BeginTransaction = 0x80,
    CommitTransaction = 0x81,
};
// "insert", "delete", "modify-row", "modify-columns", "begin", "commit", else "op-0x12".
std::string logOperationName(uint8_t operation);
bool isRowOperation(uint8_t operation);

// A datetime as the log stores it; valid when read.
struct LogTime {
    bool valid = false;
    int32_t days = 0;   // since 1900-01-01
    int32_t ticks = 0;  // 1/300 s since midnight
};

struct LogRecord {
    Lsn lsn;
    Lsn previousLsn;
    uint64_t fileOffset = 0;  // of the record in the walked file or stream
    uint32_t length = 0;      // bytes in the block
    uint16_t fixedLength = 0;
    uint16_t flags = 0;
    uint64_t transactionId = 0;  // high u16 << 32 | low u32
    uint8_t operation = 0;
    uint8_t context = 0;
    bool stale = false;  // from a block of an older use of its VLF
    // Row operations.
    bool hasPage = false;
    uint16_t fileId = 0;
    uint32_t pageNumber = 0;
    uint16_t slot = 0;
    uint64_t partitionId = 0;
    // Begin (begin time, name) and commit (end time, begin LSN).
    LogTime time;
    std::string name;     // UTF-8
    std::string userSid;  // "0x01" (hex of the login's security id), begin records only
    Lsn beginLsn;
};

// "0000:000006b8".
std::string formatTransactionId(uint64_t id);

enum class LogRecordStatus { Ok, TooShort, BadFixedLength };

// Parses `bytes` (the record as the block slot array bounds it). Hostile
// input: every field is read through the bounds-checked reader; a record too
// short for its header or whose fixed length runs past its end is refused.
LogRecordStatus parseLogRecord(Bytes bytes, LogRecord& out);

// The pieces after the fixed part: piece i as a sub-span of `bytes`, empty
// when the record does not hold it.
Bytes logRecordPiece(Bytes bytes, uint16_t fixedLength, size_t index);

}  // namespace pw
