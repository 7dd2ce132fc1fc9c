// A secondary data file given alone: named for what it is (file id, its
// database's binding id), grouped with the files of the same database
// beside it, never mistaken for a database; a stray file of another
// database is left out.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/TestSupport.h"

namespace pw {
namespace {

constexpr const char* kThird = "ndf_mydb_fg1_1_file3.ndf";
constexpr const char* kFourth = "ndf_mydb_fg1_2_file4.ndf";
// Read from page 0 of both files by hand: bytes 48 ED E5 41 C8 E0 88 4D ...
constexpr const char* kBinding = "41E5ED48-E0C6-4D88-8C18-93B466DEDC68";
// The binding id column of the file header record (page 0) of file 4; the
// same 16 bytes also stand at offset 221.
constexpr size_t kBindingOffset = 1338;

test::CommandResult cli(const std::string& arguments) { return test::runCommand(test::cliCommand() + " " + arguments); }

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(CliSecondaryFile, InfoAndFilesNameItAndItsSiblings) {
    PW_REQUIRE_CORPUS();
    const test::CommandResult info = cli("info " + quoted(test::corpusFile(kFourth)));
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(
        info.out.find(std::string("secondary data file 4 (filegroup 2) of the database with binding id ") + kBinding),
        std::string::npos)
        << info.out;
    EXPECT_EQ(info.out.find("Version"), std::string::npos) << "no invented boot facts:\n" << info.out;

    const test::CommandResult files = cli("files " + quoted(test::corpusFile(kFourth)));
    EXPECT_EQ(files.exitCode, 0) << files.err;
    EXPECT_NE(files.out.find(kThird), std::string::npos) << files.out;
    EXPECT_NE(files.out.find("this file"), std::string::npos) << files.out;
    EXPECT_NE(files.out.find("The primary file (file 1) is not beside it"), std::string::npos) << files.out;
}

TEST(CliSecondaryFile, VerbsThatNeedTheCatalogRefuseIt) {
    PW_REQUIRE_CORPUS();
    for (const std::string verb : {"tables", "schema", "rows"}) {
        const std::string extra = verb == "rows" ? " anything" : "";
        const test::CommandResult run = cli(verb + " " + quoted(test::corpusFile(kThird)) + extra);
        EXPECT_EQ(run.exitCode, 1) << verb;
        EXPECT_EQ(run.out, "") << verb;
        EXPECT_NE(run.err.find("is secondary data file 3"), std::string::npos) << verb << ": " << run.err;
        EXPECT_NE(run.err.find("open the primary file"), std::string::npos) << verb << ": " << run.err;
    }
}

TEST(CliSecondaryFile, AFileOfAnotherDatabaseIsNotItsSibling) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    test::writeFileBytes(dir.file("a.ndf"), test::readFileBytes(test::corpusFile(kThird)));
    std::vector<uint8_t> other = test::readFileBytes(test::corpusFile(kFourth));
    other[kBindingOffset] ^= 0xFF;
    test::writeFileBytes(dir.file("b.ndf"), other);
    const test::CommandResult files = cli("files " + quoted(dir.file("a.ndf")));
    EXPECT_EQ(files.exitCode, 0) << files.err;
    EXPECT_NE(files.out.find("a.ndf"), std::string::npos) << files.out;
    EXPECT_EQ(files.out.find("b.ndf"), std::string::npos) << files.out;
}

}  // namespace
}  // namespace pw
