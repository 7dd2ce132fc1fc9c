// rows FILE #orphan:<unit id>: an allocation unit no table owns is read as
// a table of its own (tools/fixtures/LostAndFoundFixture.h): the records of
// the dropped table's unit come back with the layout of the table they fit,
// with state orphan, on one thread or several, and nothing is counted as
// loss (exit 0). A name that is no orphan unit is a usage error.

#include <gtest/gtest.h>

#include <string>

#include "tests/TestSupport.h"
#include "tools/fixtures/LostAndFoundFixture.h"

namespace pw {
namespace {

test::CommandResult cli(const std::string& arguments) { return test::runCommand(test::cliCommand() + " " + arguments); }

TEST(CliLostAndFound, AnOrphanUnitIsReadAsATableOfItsOwn) {
    test::TempDir dir;
    ASSERT_TRUE(fixtures::writeLostAndFoundDatabase(dir.file("lost.mdf")));
    const std::string file = "'" + dir.file("lost.mdf").string() + "'";
    const std::string unit =
        "'#orphan:" + std::to_string((uint64_t(256) << 48) | (uint64_t(fixtures::kDroppedTableObjectId) << 16)) + "'";
    for (const char* threads : {"1", "4"}) {
        const test::CommandResult rows = cli("rows " + file + " " + unit + " --threads " + threads);
        EXPECT_EQ(rows.exitCode, 0) << rows.err;
        EXPECT_EQ(rows.out, "Id\tName\n7\tGrace\n8\t\\N\n") << threads << " threads";
    }
    const test::CommandResult json = cli("rows " + file + " " + unit + " --format jsonl --provenance");
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_NE(json.out.find("\"Name\":\"Grace\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"_state\":\"orphan\""), std::string::npos) << json.out;

    const test::CommandResult unknown = cli("rows " + file + " '#orphan:12345'");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("names no allocation unit whose pages no table owns"), std::string::npos) << unknown.err;
}

}  // namespace
}  // namespace pw
