// Damaged copies of a small real log (the AdventureWorksLT log, 2 VLFs):
// each damage is counted with its kind and the walk goes on. Expected
// figures come from the bytes: the VLF headers at 8,192 and 262,144, the
// block at 0x5000 (5 sectors, 7 records), the first block at 0x4000 (2
// records), and the pristine walk.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "storage/backup/ByteSource.h"
#include "storage/log/LogSource.h"
#include "storage/log/LogWalk.h"

namespace pw {
namespace {

constexpr const char* kLog = "pair_awlt2008_v661_UPDATED_EugeneSu_log.ldf";

struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    LogDamageKind kind;
    uint64_t damageCount;  // exact
    int64_t recordsLost;   // records fewer than the pristine walk; -1: the records left are given below
    uint64_t recordsLeft;
};

LogWalkStats walkBytes(std::vector<uint8_t> bytes) {
    MemoryByteSource source(std::move(bytes));
    return walkLogFile(source, {});
}

TEST(LogDamage, EachDamageIsCountedAndTheWalkGoesOn) {
    PW_REQUIRE_CORPUS();
    const std::vector<uint8_t> pristine = test::readFileBytes(test::corpusFile(kLog));
    ASSERT_EQ(pristine.size(), 516096u);
    const LogWalkStats clean = walkBytes(pristine);
    ASSERT_EQ(clean.damageCount, 0u);
    ASSERT_EQ(clean.vlfs.size(), 2u);
    const uint64_t secondVlfRecords = clean.vlfs[1].records;

    const std::vector<DamageCase> cases = {
        // A sector of the block at 0x5000 written by another generation: that block (7 records) is lost.
        {"torn sector", [](auto& b) { b[0x5200] = 0x80; }, LogDamageKind::ParityStop, 1, 7, 0},
        // The second VLF header wiped: that VLF is missing, the first is whole.
        {"missing VLF", [](auto& b) { std::fill(b.begin() + 262144, b.begin() + 262144 + 64, 0); },
         LogDamageKind::VlfUnreadable, 1, int64_t(secondVlfRecords), 0},
        // The file cut inside the block at 0x5000: one cut (the VLF's); the first block's 2 records stay.
        {"cut log", [](auto& b) { b.resize(0x5400); }, LogDamageKind::LogCut, 1, -1, 2},
        // The first slot entry of the block at 0x5000 (at its slot array end 0x8ce - 2) pointing outside.
        {"slot outside",
         [](auto& b) {
             b[0x5000 + 0x8cc] = 0xff;
             b[0x5000 + 0x8cd] = 0x7f;
         },
         LogDamageKind::RecordUnreadable, 1, 1, 0},
        // The fixed length of the block's first record (at 0x5028 + 2) beyond the record.
        {"record fixed length",
         [](auto& b) {
             b[0x502a] = 0xff;
             b[0x502b] = 0x7f;
         },
         LogDamageKind::RecordUnreadable, 1, 1, 0},
        // An impossible block size in the header of the block at 0x5000: its sectors are passed over.
        {"block size", [](auto& b) { b[0x5006] = 0x01; }, LogDamageKind::BlockUnreadable, 1, 7, 0},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = pristine;
        c.damage(bytes);
        const LogWalkStats stats = walkBytes(bytes);
        EXPECT_EQ(stats.damageCount, c.damageCount);
        ASSERT_FALSE(stats.damage.empty());
        EXPECT_EQ(stats.damage.front().kind, c.kind);
        const uint64_t expected = c.recordsLost >= 0 ? clean.records - uint64_t(c.recordsLost) : c.recordsLeft;
        EXPECT_EQ(stats.records, expected);
    }
}

// Every prefix of the log on a sector boundary walks without a crash and
// keeps the records that end before the cut.
TEST(LogDamage, EveryCutKeepsWhatPrecedesIt) {
    PW_REQUIRE_CORPUS();
    const std::vector<uint8_t> pristine = test::readFileBytes(test::corpusFile(kLog));
    uint64_t previous = 0;
    for (size_t size = 0; size <= 0x10000; size += 512) {
        const LogWalkStats stats = walkBytes(std::vector<uint8_t>(pristine.begin(), pristine.begin() + size));
        EXPECT_GE(stats.records, previous) << size;
        EXPECT_GT(stats.damageCount, 0u) << size;  // every such prefix cuts the first VLF
        previous = stats.records;
    }
    EXPECT_GT(previous, 0u);
}

// The command line: a damaged log lists what it could and exits with 3.
TEST(LogDamage, CommandExitsWithThreeOnDamage) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    std::vector<uint8_t> bytes = test::readFileBytes(test::corpusFile(kLog));
    bytes[0x5200] = 0x80;
    test::writeFileBytes(dir.file("torn.ldf"), bytes);
    test::CommandResult result =
        test::runCommand(test::cliCommand() + " log " + dir.file("torn.ldf").string() + " --stats");
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.out.find("Parity stops:  1"), std::string::npos) << result.out;
    test::CommandResult clean =
        test::runCommand(test::cliCommand() + " log " + test::corpusFile(kLog).string() + " --operation insert");
    EXPECT_EQ(clean.exitCode, 0);
    EXPECT_NE(clean.out.find("0000:000006dd"), std::string::npos);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// A file that holds no VLF at all (a data file named as the log) is no log:
// exit 1, not a damaged log.
TEST(LogDamage, FileWithoutVlfsIsNotALog) {
    PW_REQUIRE_CORPUS();
    const std::string data = test::corpusFile("v661_mvcmusicstore.mdf").string();
    const test::CommandResult result = test::runCommand(test::cliCommand() + " log " + data + " --log " + data);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find("not a transaction log"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace pw
