// The log reader over hand-built logs (tools/fixtures/LogFixture): the
// block, record and VLF layouts, stale blocks, log streams in a backup, and
// every truncation and single-field mutation of a block failing cleanly.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "storage/backup/ByteSource.h"
#include "storage/log/LogBlock.h"
#include "storage/log/LogSource.h"
#include "storage/log/LogTransactions.h"
#include "storage/log/LogWalk.h"
#include "tools/fixtures/BackupFixture.h"
#include "tools/fixtures/LogFixture.h"

namespace pw {
namespace {

TEST(LogBlock, RecordsOfAFixtureBlock) {
    fixtures::LogFixtureBlock fixture;
    const std::vector<uint8_t> bytes = fixtures::logBlockFixture(fixture);
    LogBlock block;
    parseLogBlock(bytes, block);
    ASSERT_EQ(block.status, LogBlockStatus::Ok);
    EXPECT_EQ(block.size, 1024u);
    EXPECT_EQ(block.vlfSequence, 30u);
    EXPECT_EQ(block.blockOffset, 16u);
    ASSERT_EQ(block.records.size(), 3u);
    // The restored first byte of sector 1 (a record byte, 0 here) replaced the flags 0x48.
    EXPECT_EQ(block.bytes[512], 0);

    LogRecord begin, insert, commit;
    ASSERT_EQ(parseLogRecord(Bytes(block.bytes).subspan(block.records[0].offset, block.records[0].length), begin),
              LogRecordStatus::Ok);
    ASSERT_EQ(parseLogRecord(Bytes(block.bytes).subspan(block.records[1].offset, block.records[1].length), insert),
              LogRecordStatus::Ok);
    ASSERT_EQ(parseLogRecord(Bytes(block.bytes).subspan(block.records[2].offset, block.records[2].length), commit),
              LogRecordStatus::Ok);
    EXPECT_EQ(logOperationName(begin.operation), "begin");
    EXPECT_EQ(begin.name, "INSERT");
    EXPECT_TRUE(begin.time.valid);
    EXPECT_EQ(begin.time.days, 41762);
    EXPECT_EQ(logOperationName(insert.operation), "insert");
    EXPECT_EQ(formatTransactionId(insert.transactionId), "0000:000006dd");
    EXPECT_EQ(insert.pageNumber, 109u);
    EXPECT_EQ(insert.fileId, 1u);
    EXPECT_EQ(insert.partitionId, 0x0100000001B00000ull);
    EXPECT_EQ(formatLsn(insert.previousLsn), "30:16:1");
    const Bytes row = logRecordPiece(Bytes(block.bytes).subspan(block.records[1].offset, block.records[1].length),
                                     insert.fixedLength, 0);
    EXPECT_EQ(std::vector<uint8_t>(row.begin(), row.end()), fixture.rowImage);
    EXPECT_EQ(logOperationName(commit.operation), "commit");
    EXPECT_EQ(formatLsn(commit.beginLsn), "30:16:1");
}

TEST(LogBlock, EveryTruncationFailsCleanly) {
    const std::vector<uint8_t> bytes = fixtures::logBlockFixture({});
    for (size_t size = 0; size < bytes.size(); ++size) {
        LogBlock block;
        parseLogBlock(Bytes(bytes.data(), size), block);
        EXPECT_EQ(block.status, size == 0 ? LogBlockStatus::NotABlock : LogBlockStatus::BadSize) << size;
        EXPECT_TRUE(block.records.empty());
    }
}

TEST(LogBlock, FieldMutations) {
    struct Case {
        const char* name;
        size_t offset;
        uint8_t value;
        LogBlockStatus status;
    };
    const std::vector<Case> cases = {
        {"flags without first sector", 0, 0x40, LogBlockStatus::NotABlock},
        {"flags without generation", 0, 0x10, LogBlockStatus::NotABlock},
        {"size not of sectors", 6, 0x01, LogBlockStatus::BadSize},
        {"size past the bytes", 7, 0x08, LogBlockStatus::BadSize},
        {"sector of another generation", 512, 0x88, LogBlockStatus::Torn},
        {"slot array past the block", 5, 0x7f, LogBlockStatus::BadSlotArray},
        {"record count beyond the slot array", 3, 0x40, LogBlockStatus::BadSlotArray},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = fixtures::logBlockFixture({});
        bytes[c.offset] = c.value;
        LogBlock block;
        parseLogBlock(bytes, block);
        EXPECT_EQ(block.status, c.status) << c.name;
    }
    // A record shorter than its header, and one whose fixed length runs past it.
    LogRecord record;
    const std::vector<uint8_t> shortRecord(23, 0);
    EXPECT_EQ(parseLogRecord(shortRecord, record), LogRecordStatus::TooShort);
    std::vector<uint8_t> longFixed(40, 0);
    longFixed[2] = 41;
    EXPECT_EQ(parseLogRecord(longFixed, record), LogRecordStatus::BadFixedLength);
}

TEST(LogWalk, FixtureFileWithAStaleBlock) {
    MemoryByteSource source(fixtures::logFileFixture(30));
    std::vector<LogRecord> records;
    const LogWalkStats stats = walkLogFile(source, [&](const LogRecord& record, Bytes) { records.push_back(record); });
    EXPECT_EQ(stats.damageCount, 0u);
    ASSERT_EQ(stats.vlfs.size(), 3u);
    EXPECT_EQ(stats.activeVlfs(), 2u);
    EXPECT_FALSE(stats.vlfs[2].active);
    EXPECT_EQ(stats.blocks, 3u);
    EXPECT_EQ(stats.staleBlocks, 1u);
    ASSERT_EQ(records.size(), 9u);
    EXPECT_EQ(stats.staleRecords, 3u);
    EXPECT_EQ(formatLsn(records[0].lsn), "30:16:1");
    EXPECT_EQ(formatLsn(records[3].lsn), "31:16:1");
    EXPECT_FALSE(records[3].stale);
    EXPECT_EQ(formatLsn(records[6].lsn), "29:20:1");
    EXPECT_TRUE(records[6].stale);
    EXPECT_EQ(formatLsn(stats.firstLsn), "30:16:1");
    EXPECT_EQ(formatLsn(stats.lastLsn), "31:16:3");
    EXPECT_EQ(formatLsn(stats.endLsn), "31:18:1");
    EXPECT_EQ(stats.recordsPerOperation[uint8_t(LogOperation::InsertRows)], 3u);

    LogTransactionTable transactions;
    for (const LogRecord& record : records) transactions.add(record);
    ASSERT_EQ(transactions.transactions().size(), 3u);
    EXPECT_TRUE(transactions.transactions()[0].committed);
    EXPECT_EQ(transactions.transactions()[0].name, "INSERT");
    EXPECT_EQ(transactions.transactions()[0].rowOperations, 1u);
    EXPECT_TRUE(transactions.transactions()[2].stale);
}

TEST(LogWalk, LogStreamOfABackup) {
    fixtures::MtfFixtureWriter writer(1, 1);
    fixtures::FixtureSet set;
    set.logStream = fixtures::logStreamFixture(39);
    writer.addSet(set);
    std::vector<LogRecord> records;
    const LogWalkResult result = walkLog(std::make_shared<MemoryByteSource>(writer.bytes()), "fixture.trn",
                                         [&](const LogRecord& record, Bytes) { records.push_back(record); });
    ASSERT_EQ(result.kind, LogSourceKind::Backup);
    ASSERT_EQ(result.sections.size(), 1u);
    EXPECT_EQ(result.sections[0].setKind, "log");
    EXPECT_EQ(result.stats.damageCount, 0u);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(formatLsn(records.front().lsn), "39:16:1");
    EXPECT_EQ(formatLsn(records.back().lsn), "39:18:3");
    EXPECT_EQ(formatLsn(result.stats.endLsn), "39:20:1");
}

TEST(LogWalk, LsnText) {
    EXPECT_EQ(formatLsn(*parseLsnText("39:474:1")), "39:474:1");
    EXPECT_EQ(formatLsn(*parseLsnText("00000027:000001da:0001")), "39:474:1");
    for (const char* bad : {"", "39:474", "39:474:70000", "a:b:c", "39:-1:1", "39::1"})
        EXPECT_FALSE(parseLsnText(bad).has_value()) << bad;
}

}  // namespace
}  // namespace pw
