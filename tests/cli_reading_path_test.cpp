// Which way pagewright-cli found the pages, and what it says about it: a
// sound file needs no whole-file pass; --scan forces one; a copy whose boot
// page no longer names the catalog falls back on the pass, says why, and
// lists the same catalog; --index-dir keeps the pass's result for the next
// command, never beside the input.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "storage/BootPage.h"
#include "tests/TestSupport.h"

namespace pw {
namespace {

constexpr const char* kFile = "v904_airesume.mdf";

test::CommandResult cli(const std::string& arguments) { return test::runCommand(test::cliCommand() + " " + arguments); }

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(CliReadingPath, ThePassRunsOnlyWhenAskedOrNeeded) {
    PW_REQUIRE_CORPUS();
    const std::string file = quoted(test::corpusFile(kFile));
    const test::CommandResult sound = cli("tables " + file + " --format tsv -v");
    ASSERT_EQ(sound.exitCode, 0) << sound.err;
    EXPECT_NE(sound.err.find("found through the allocation from the boot page; no whole-file pass was needed"),
              std::string::npos)
        << sound.err;
    // Without -v a sound file says nothing about it.
    EXPECT_EQ(cli("tables " + file + " --format tsv").err, "");

    const test::CommandResult scanned = cli("tables " + file + " --format tsv --scan -v");
    EXPECT_EQ(scanned.exitCode, 0);
    EXPECT_EQ(scanned.out, sound.out);
    EXPECT_NE(scanned.err.find("the page map of the whole file was used (a scan of the whole file was asked for)"),
              std::string::npos)
        << scanned.err;

    // The boot page's pointer to the catalog zeroed: the pass finds the same catalog.
    test::TempDir dir;
    std::vector<uint8_t> bytes = test::readFileBytes(test::corpusFile(kFile));
    for (size_t k = 0; k < 6; ++k) bytes[size_t(kBootPageNumber) * 8192 + boot::kPageAddress + k] = 0;
    test::writeFileBytes(dir.file("copy.mdf"), bytes);
    const test::CommandResult fallback = cli("tables " + quoted(dir.file("copy.mdf")) + " --format tsv");
    EXPECT_EQ(fallback.out, sound.out);
    EXPECT_NE(fallback.err.find("the allocation cannot be followed: the boot page names no first page of the catalog"),
              std::string::npos)
        << fallback.err;
}

TEST(CliReadingPath, TheIndexFolderKeepsThePassForTheNextCommand) {
    PW_REQUIRE_CORPUS();
    const std::string file = quoted(test::corpusFile(kFile));
    test::TempDir dir;
    const std::string folder = quoted(dir.file("index"));
    const test::CommandResult first = cli("tables " + file + " --scan --index-dir " + folder + " -v");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err.find("page index"), std::string::npos);
    const test::CommandResult second = cli("tables " + file + " --scan --index-dir " + folder + " -v");
    EXPECT_EQ(second.out, first.out);
    EXPECT_NE(second.err.find("its result read from the page index " + dir.file("index").string()), std::string::npos)
        << second.err;

    // Never beside the input.
    const test::CommandResult beside =
        cli("tables " + file + " --index-dir " + quoted(test::corpusFile(kFile).parent_path()));
    EXPECT_EQ(beside.exitCode, 2);
    EXPECT_NE(beside.err.find("never kept beside the input"), std::string::npos);
}

}  // namespace
}  // namespace pw
