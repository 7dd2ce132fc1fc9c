// The sets verb of pagewright-cli on corpus backups: json facts, exit codes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/TestSupport.h"

namespace pw {
namespace {

struct CliRun {
    int exitCode = -1;
    std::string output;
};

CliRun runCli(const std::string& arguments) {
    CliRun run;
    const std::string command = std::string(PW_BINARY_DIR) + "/pagewright-cli " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool cliBuilt() { return std::filesystem::exists(std::string(PW_BINARY_DIR) + "/pagewright-cli"); }

TEST(CliSets, ListsTheSetsOfACompressedBackup) {
    PW_REQUIRE_CORPUS();
    if (!cliBuilt()) GTEST_SKIP() << "pagewright-cli is not built";
    CliRun run = runCli("sets '" + test::corpusFile("bak_schooldb_sql2022_v957_COMPRESSED_BelalMuhamed.bak").string() +
                        "' --format json");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find("\"compressed\":true"), std::string::npos);
    EXPECT_NE(run.output.find("\"kind\":\"full\""), std::string::npos);
    EXPECT_NE(run.output.find("\"databaseName\":\"SchoolDb\""), std::string::npos);
    EXPECT_NE(run.output.find("\"databaseVersion\":957"), std::string::npos);
    EXPECT_NE(run.output.find("\"dataPages\":1536"), std::string::npos);
    EXPECT_NE(run.output.find("\"problems\":[]"), std::string::npos);
}

TEST(CliSets, ExitCodes) {
    PW_REQUIRE_CORPUS();
    if (!cliBuilt()) GTEST_SKIP() << "pagewright-cli is not built";
    EXPECT_EQ(runCli("sets '" + test::corpusFile("v611_aspnetdb.mdf").string() + "'").exitCode, 1);
    EXPECT_EQ(runCli("sets /nonexistent.bak").exitCode, 1);
    EXPECT_EQ(runCli("sets").exitCode, 2);
    EXPECT_EQ(runCli("sets a.bak --format xml").exitCode, 2);
    CliRun text =
        runCli("sets '" + test::corpusFile("bak_dbqlbh_6diffsets_sql2012_v706_ThanhTam2104.bak").string() + "'");
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.output.find("Sets:            6"), std::string::npos);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

TEST(CliSets, ASetIsChosenByItsNumber) {
    PW_REQUIRE_CORPUS();
    const std::string file =
        "'" + test::corpusFile("bak_dbqlbh_6diffsets_sql2012_v706_ThanhTam2104.bak").string() + "'";
    const std::string cli = test::cliCommand();
    const test::CommandResult second = test::runCommand(cli + " tables " + file + " --set 2 --format tsv");
    EXPECT_TRUE(second.exitCode == 0 || second.exitCode == 3) << second.err;
    EXPECT_EQ(second.out.rfind("kind\ttype\tid", 0), 0u);
    const test::CommandResult beyond = test::runCommand(cli + " tables " + file + " --set 7");
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_NE(beyond.err.find("holds 6 backup sets"), std::string::npos) << beyond.err;
    const test::CommandResult notBackup =
        test::runCommand(cli + " tables '" + test::corpusFile("v904_airesume.mdf").string() + "' --set 1");
    EXPECT_EQ(notBackup.exitCode, 2);
    EXPECT_NE(notBackup.err.find("--set applies to a backup"), std::string::npos);
}

}  // namespace
}  // namespace pw
