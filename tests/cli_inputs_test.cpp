// What pagewright-cli says of inputs that are no database it can read (the
// headline, then what the file is), of files cut inside a page, of log
// backups, and of a differential backup read on top of its full backup.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"
#include "tools/fixtures/BackupFixture.h"

namespace pw {
namespace {

constexpr const char* kNotValid = "Wheteher File is not valid mdf file or file is highly corrupted...........";
constexpr const char* kCannotOpen = "File cannot be open...........";

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The first LSN and last LSN a completeness text of truth/backups.tsv gives.
std::string lsnRangeOf(const std::string& completeness) {
    const std::string first = "first LSN ", last = ", last LSN ";
    const size_t a = completeness.find(first), b = completeness.find(last);
    if (a == std::string::npos || b == std::string::npos) return {};
    return completeness.substr(a + first.size(), b - a - first.size()) + " .. " + completeness.substr(b + last.size());
}

TEST(CliInputs, EachInputIsNamedWithItsReason) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    test::writeFileBytes(dir.file("empty.mdf"), {});
    test::writeFileBytes(dir.file("short.mdf"), std::vector<uint8_t>(100, 1));
    const std::string text = "CREATE TABLE t (a int);\nINSERT INTO t VALUES (1);\n";
    std::vector<uint8_t> textBytes;
    for (size_t i = 0; i < 400; ++i) textBytes.insert(textBytes.end(), text.begin(), text.end());
    test::writeFileBytes(dir.file("script.mdf"), textBytes);
    const std::string cyrillic = "Анастасия;Ольга;\n";  // UTF-8
    std::vector<uint8_t> utf8Bytes;
    for (size_t i = 0; i < 900; ++i) utf8Bytes.insert(utf8Bytes.end(), cyrillic.begin(), cyrillic.end());
    test::writeFileBytes(dir.file("names.mdf"), utf8Bytes);
    std::vector<uint8_t> binary(3 * 8192);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = uint8_t(i * 131 + 7);
    test::writeFileBytes(dir.file("noise.mdf"), binary);
    std::filesystem::create_directory(dir.file("folder.mdf"));
    test::writeFileBytes(dir.file("locked.mdf"), std::vector<uint8_t>(8192, 0));
    ::chmod(dir.file("locked.mdf").c_str(), 0);
    // A backup whose only set is of a kind that holds no data pages.
    fixtures::FixtureSet other;
    other.attributes = 0x20;
    other.backupType = 'X';
    fixtures::MtfFixtureWriter writer;
    writer.addSet(other);
    test::writeFileBytes(dir.file("other.bak"), writer.bytes());

    struct Case {
        std::string label;
        std::string path;
        const char* headline;
        std::string reason;  // found in the line after the headline
    };
    const std::vector<Case> cases = {
        {"log backup", test::corpusFile("trn_restoretimeclean_log1_sql2016_v852_dataplat.trn").string(), kNotValid,
         "it is a transaction log backup (LSN 39:474:1 .. 39:541:1): it holds log blocks, no data pages"},
        {"log file", test::corpusFile("pair_awlt2008_v661_UPDATED_EugeneSu_log.ldf").string(), kNotValid,
         "it is a transaction log file (.ldf): its file header page names file 2"},
        {"log file of 2008", test::corpusFile("pair_northwnd_sql2008_v655_mikebrind_log.ldf").string(), kNotValid,
         "it is a transaction log file (.ldf)"},
        {"empty", dir.file("empty.mdf").string(), kNotValid, "the file is empty (0 bytes)"},
        {"short", dir.file("short.mdf").string(), kNotValid,
         "the file holds 100 bytes, less than one page (8192 bytes)"},
        {"text", dir.file("script.mdf").string(), kNotValid, "it is a text file, not a database file"},
        {"UTF-8 text", dir.file("names.mdf").string(), kNotValid, "it is a text file, not a database file"},
        {"other bytes", dir.file("noise.mdf").string(), kNotValid, "no page of it has a database page header"},
        {"directory", dir.file("folder.mdf").string(), kCannotOpen, "it is a directory, not a file"},
        {"missing", dir.file("absent.mdf").string(), kCannotOpen, "it cannot be opened: No such file or directory"},
        {"unreadable", dir.file("locked.mdf").string(), kCannotOpen, "it cannot be opened: Permission denied"},
        {"unsupported backup", dir.file("other.bak").string(), kNotValid,
         "a backup of a kind not read here: its sets (other) hold no data pages"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Permissions do not stop the superuser.
        if (c.label == "unreadable" && ::geteuid() == 0) continue;
        for (const char* verb : {"tables", "rows"}) {
            test::CommandResult run =
                test::runCommand(test::cliCommand() + " " + verb + " " + quoted(c.path) + (verb[0] == 'r' ? " t" : ""));
            EXPECT_EQ(run.exitCode, 1);
            const std::vector<std::string> err = lines(run.err);
            ASSERT_EQ(err.size(), 2u) << run.err;
            EXPECT_EQ(err[0], "pagewright-cli: " + c.path + ": " + c.headline);
            EXPECT_EQ(err[1].rfind("pagewright-cli: " + c.path + ": ", 0), 0u) << err[1];
            EXPECT_NE(err[1].find(c.reason), std::string::npos) << err[1];
        }
    }
}

// A copy of a data file cut inside a page opens with the pages it holds;
// the pages past the cut are counted as lost.
TEST(CliInputs, EveryCutOffsetOpens) {
    PW_REQUIRE_CORPUS();
    const std::vector<uint8_t> whole = test::readFileBytes(test::corpusFile("v706_pubs_from2000.mdf"));
    test::TempDir dir;
    const std::string path = dir.file("cut.mdf").string();
    for (size_t extra : {0, 1, 813, 814, 815, 816, 820, 3034, 4514, 7178, 8191}) {
        SCOPED_TRACE(extra);
        const size_t size = 200 * 8192 + extra;
        ASSERT_LT(size, whole.size());
        test::writeFileBytes(path, std::vector<uint8_t>(whole.begin(), whole.begin() + long(size)));
        test::CommandResult run = test::runCommand(test::cliCommand() + " tables " + quoted(path));
        EXPECT_EQ(run.exitCode, 3) << run.err;
        // The catalog pages before the cut are read (the user tables' rows of
        // the object table lie past page 200).
        EXPECT_NE(run.out.find("sys.sysallocunits"), std::string::npos);
        EXPECT_EQ(run.err.find(kNotValid), std::string::npos);
    }
}

// The sets verb names each log backup's set a log set, with the LSN range
// truth/backups.tsv gives.
TEST(CliInputs, LogBackupSetsWithTheirLsns) {
    PW_REQUIRE_CORPUS();
    size_t checked = 0;
    for (const auto& row : test::readTsv(test::corpusDir() / "truth" / "backups.tsv")) {
        if (row.at("sets") != "1:log:0") continue;
        SCOPED_TRACE(row.at("file"));
        const std::string range = lsnRangeOf(row.at("completeness"));
        ASSERT_FALSE(range.empty());
        test::CommandResult run =
            test::runCommand(test::cliCommand() + " sets " + quoted(test::corpusFile(row.at("file")).string()));
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("Set 1: log, LSN " + range + "\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Data:          none"), std::string::npos);
        ++checked;
    }
    EXPECT_EQ(checked, 3u);
}

// The rows of the restoretimeclean differential read on top of its full
// backup, named with --base or found beside it, equal the truth of that
// chain; a full backup that is not its base is refused.
TEST(CliInputs, DifferentialRowsOnItsFullBackup) {
    PW_REQUIRE_CORPUS();
    const std::string full = test::corpusFile("bak_restoretimeclean_full_sql2016_v852_c661_dataplat.bak").string();
    const std::string diff = test::corpusFile("bak_restoretimeclean_diff_sql2016_v852_c661_dataplat.bak").string();
    const std::filesystem::path truthDir = test::corpusDir() / "truth" / "rows" / "restoretimeclean_fulldiff";
    for (const std::string table : {"dbo.steps", "dbo.table1"}) {
        std::ifstream file(truthDir / (table + ".tsv"));
        std::stringstream truthText;
        truthText << file.rdbuf();
        std::vector<std::string> truth = lines(truthText.str());
        ASSERT_FALSE(truth.empty());
        std::sort(truth.begin() + 1, truth.end());
        for (const std::string& base : {std::string(" --base ") + quoted(full), std::string()}) {
            SCOPED_TRACE(table + base);
            test::CommandResult run =
                test::runCommand(test::cliCommand() + " rows " + quoted(diff) + " " + table + base);
            // Exit 0 or 3: leftover bytes on free pages of the added extent
            // are still named as damage (not a loss of the table's rows).
            EXPECT_NE(run.exitCode, 1) << run.err;
            std::vector<std::string> got = lines(run.out);
            ASSERT_FALSE(got.empty());
            std::sort(got.begin() + 1, got.end());
            EXPECT_EQ(got, truth);
        }
    }
    test::CommandResult refused =
        test::runCommand(test::cliCommand() + " rows " + quoted(diff) + " dbo.steps --base " +
                         quoted(test::corpusFile("bak_pubs_sql2012_v706_UGR95.bak").string()));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("holds no full set that differential set 1 is based on"), std::string::npos)
        << refused.err;
}

// A backup of differential sets only, with no full backup beside it, says
// so and counts the pages the full backup would hold.
TEST(CliInputs, DifferentialSetsWithoutAFullSet) {
    PW_REQUIRE_CORPUS();
    test::CommandResult run =
        test::runCommand(test::cliCommand() + " tables -v " +
                         quoted(test::corpusFile("bak_dbqlbh_6diffsets_sql2012_v706_ThanhTam2104.bak").string()));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find("no full set in the backup or beside it"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("allocated pages are therefore missing"), std::string::npos);
}

}  // namespace
}  // namespace pw
