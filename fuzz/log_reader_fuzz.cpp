// The transaction log reader from memory: a log file (VLFs, blocks,
// records), a log stream of blocks, and a backup carrying a log stream.
// Only crashes, hangs and sanitizer reports count.
//
// Input: [mode][payload].
//   mode % 5 == 0: the payload is a log file.
//   mode % 5 == 1: the payload is a log stream (a backup's MQTL data).
//   mode % 5 == 2: the payload is a list of edits (offset u24, xor value)
//     to a well-formed log file fixture, then, when the payload leaves a
//     remainder, a cut to (remainder byte × 1/256) of its length.
//   mode % 5 == 3: the same edits to a plain backup whose log stream holds
//     two blocks.
//   mode % 5 == 4: the payload is one block and its records.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/backup/ByteSource.h"
#include "storage/log/LogBlock.h"
#include "storage/log/LogSource.h"
#include "storage/log/LogTransactions.h"
#include "storage/log/LogWalk.h"
#include "tools/fixtures/BackupFixture.h"
#include "tools/fixtures/LogFixture.h"

namespace {

using namespace pw;

struct Bases {
    std::vector<uint8_t> logFile;
    std::vector<uint8_t> backup;
};

const Bases& bases() {
    static const Bases built = [] {
        Bases b;
        b.logFile = fixtures::logFileFixture();
        fixtures::MtfFixtureWriter writer(1, 1);
        fixtures::FixtureSet set;
        set.logStream = fixtures::logStreamFixture();
        writer.addSet(set);
        b.backup = writer.bytes();
        return b;
    }();
    return built;
}

LogRecordSink sinkInto(LogTransactionTable& transactions) {
    return [&transactions](const LogRecord& record, Bytes bytes) {
        transactions.add(record);
        for (size_t piece = 0; piece < 4; ++piece) (void)logRecordPiece(bytes, record.fixedLength, piece);
    };
}

void exercise(std::vector<uint8_t> bytes) {
    LogTransactionTable transactions;
    LogWalkResult result =
        walkLog(std::make_shared<MemoryByteSource>(std::move(bytes)), "fuzz", sinkInto(transactions));
    (void)result;
}

std::vector<uint8_t> edited(const std::vector<uint8_t>& base, const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes = base;
    size_t at = 0;
    for (; size - at >= 4; at += 4) {
        if (bytes.empty()) break;
        const size_t offset =
            (size_t(data[at]) | (size_t(data[at + 1]) << 8) | (size_t(data[at + 2]) << 16)) % bytes.size();
        bytes[offset] ^= data[at + 3];
    }
    if (at < size) bytes.resize(bytes.size() * data[at] / 256);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0] % 5;
    ++data;
    --size;
    switch (mode) {
        case 0: {
            MemoryByteSource source(std::vector<uint8_t>(data, data + size));
            LogTransactionTable transactions;
            (void)walkLogFile(source, sinkInto(transactions));
            break;
        }
        case 1: {
            MemoryByteSource source(std::vector<uint8_t>(data, data + size));
            LogTransactionTable transactions;
            LogWalkStats stats;
            walkLogStream(source, 0, source.size(), sinkInto(transactions), stats);
            break;
        }
        case 2: exercise(edited(bases().logFile, data, size)); break;
        case 3: exercise(edited(bases().backup, data, size)); break;
        case 4: {
            LogBlock block;
            parseLogBlock(Bytes(data, size), block);
            for (const LogRecordSpan& span : block.records) {
                if (!span.valid) continue;
                LogRecord record;
                (void)parseLogRecord(Bytes(block.bytes).subspan(span.offset, span.length), record);
            }
            break;
        }
    }
    return 0;
}
