#include "storage/log/LogRecord.h"

#include <cstdio>
#include <cstdlib>

#include "base/Utf16.h"

namespace pw {

std::string formatLsn(const Lsn& lsn) {
    char text[40];
    std::snprintf(text, sizeof text, "%u:%u:%u", lsn.vlf, lsn.block, unsigned(lsn.slot));
    return text;
}

namespace {

bool parseNumber(const std::string& text, int base, uint64_t limit, uint64_t& out) {
    if (text.empty() || text.size() > 16) return false;
    char* end = nullptr;
    unsigned long long value = std::strtoull(text.c_str(), &end, base);
    if (end != text.c_str() + text.size() || value > limit) return false;
    for (char c : text)
        if (c == '-' || c == '+' || c == ' ') return false;
    out = value;
    return true;
}

}  // namespace

std::optional<Lsn> parseLsnText(const std::string& text) {
    size_t first = text.find(':');
    size_t second = first == std::string::npos ? std::string::npos : text.find(':', first + 1);
    if (second == std::string::npos) return std::nullopt;
    std::string parts[3] = {text.substr(0, first), text.substr(first + 1, second - first - 1), text.substr(second + 1)};
    // The fn_dblog form has fixed widths 8:8:4 in hexadecimal.
    const bool hex = parts[0].size() == 8 && parts[1].size() == 8 && parts[2].size() == 4;
    uint64_t values[3];
    for (int i = 0; i < 3; ++i)
        if (!parseNumber(parts[i], hex ? 16 : 10, i == 2 ? 0xFFFF : 0xFFFFFFFF, values[i])) return std::nullopt;
    return Lsn{uint32_t(values[0]), uint32_t(values[1]), uint16_t(values[2])};
}

Lsn parseLsn(Bytes bytes, size_t offset) {
    return Lsn{readU32(bytes, offset), readU32(bytes, offset + 4), readU16(bytes, offset + 8)};
}

std::string logOperationName(uint8_t operation) {
    switch (LogOperation(operation)) {
        case LogOperation::InsertRows: return "insert";
        case LogOperation::DeleteRows: return "delete";
        case LogOperation::ModifyRow: return "modify-row";
        case LogOperation::ModifyColumns: return "modify-columns";
        case LogOperation::BeginTransaction: return "begin";
        case LogOperation::CommitTransaction: return "commit";
    }
    char text[16];
    std::snprintf(text, sizeof text, "op-0x%02x", unsigned(operation));
    return text;
}

bool isRowOperation(uint8_t operation) {
    switch (LogOperation(operation)) {
        case LogOperation::InsertRows:
        case LogOperation::DeleteRows:
        case LogOperation::ModifyRow:
        case LogOperation::ModifyColumns: return true;
        default: return false;
    }
}

std::string formatTransactionId(uint64_t id) {
    char text[24];
    std::snprintf(text, sizeof text, "%04x:%08x", unsigned((id >> 32) & 0xFFFF), unsigned(id & 0xFFFFFFFF));
    return text;
}

namespace {

size_t alignTo4(size_t value) { return (value + 3) & ~size_t(3); }

LogTime parseLogTime(Bytes bytes, size_t offset) {
    LogTime time;
    if (!fits(bytes, offset, 8)) return time;
    time.ticks = readI32(bytes, offset);
    time.days = readI32(bytes, offset + 4);
    // A day has 25,920,000 ticks; days stay within datetime's range (1753..9999).
    time.valid = time.ticks >= 0 && time.ticks < 25920000 && time.days >= -53690 && time.days <= 2958463;
    return time;
}

}  // namespace

Bytes logRecordPiece(Bytes bytes, uint16_t fixedLength, size_t index) {
    if (!fits(bytes, fixedLength, 2)) return {};
    const size_t count = readU16(bytes, fixedLength);
    if (index >= count || count > logrecord::kMaxPieces) return {};
    size_t at = alignTo4(size_t(fixedLength) + 2 + 2 * count);
    for (size_t i = 0; i < index; ++i) at = alignTo4(at + readU16(bytes, fixedLength + 2 + 2 * i));
    const size_t length = readU16(bytes, fixedLength + 2 + 2 * index);
    if (!fits(bytes, at, length)) return {};
    return bytes.subspan(at, length);
}

LogRecordStatus parseLogRecord(Bytes bytes, LogRecord& out) {
    using namespace logrecord;
    if (bytes.size() < kHeaderSize) return LogRecordStatus::TooShort;
    out.length = uint32_t(bytes.size());
    out.fixedLength = readU16(bytes, kFixedLength);
    if (out.fixedLength < kHeaderSize || out.fixedLength > bytes.size()) return LogRecordStatus::BadFixedLength;
    out.previousLsn = parseLsn(bytes, kPreviousLsn);
    out.flags = readU16(bytes, kFlags);
    out.transactionId = uint64_t(readU32(bytes, kTransactionLow)) | (uint64_t(readU16(bytes, kTransactionHigh)) << 32);
    out.operation = readU8(bytes, kOperation);
    out.context = readU8(bytes, kContext);
    if (isRowOperation(out.operation) && out.fixedLength >= kRowFixedLength) {
        out.hasPage = true;
        out.pageNumber = readU32(bytes, kPageNumber);
        out.fileId = readU16(bytes, kFileId);
        out.slot = readU16(bytes, kSlot);
        out.partitionId = readU64(bytes, kPartitionId);
    } else if (out.operation == uint8_t(LogOperation::BeginTransaction)) {
        out.time = parseLogTime(bytes.first(out.fixedLength), kBeginTime);
        Bytes name = logRecordPiece(bytes, out.fixedLength, 0);
        out.name = utf16leToUtf8UntilNul(name.first(name.size() & ~size_t(1)));
        // A security id holds at most 68 bytes (15 sub-authorities).
        Bytes sid = logRecordPiece(bytes, out.fixedLength, 1);
        if (!sid.empty() && sid.size() <= 68) {
            static const char kHex[] = "0123456789ABCDEF";
            out.userSid = "0x";
            for (uint8_t byte : sid) {
                out.userSid += kHex[byte >> 4];
                out.userSid += kHex[byte & 15];
            }
        }
    } else if (out.operation == uint8_t(LogOperation::CommitTransaction)) {
        out.time = parseLogTime(bytes.first(out.fixedLength), kCommitTime);
        if (out.fixedLength >= kCommitBeginLsn + 10) out.beginLsn = parseLsn(bytes, kCommitBeginLsn);
    }
    return LogRecordStatus::Ok;
}

}  // namespace pw
