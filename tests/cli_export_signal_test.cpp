// SIGINT and SIGTERM stop `export` as Stop does: the script being written
// is closed with its account (the table and row where it stopped, the
// tables not written) and the exit code is 128 + the signal. The input is
// a scaled demo database large enough that the signal always comes while
// Payments is written.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/TestSupport.h"

namespace pw {
namespace {

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts the command line tool with `arguments`, stdout and stderr into
// files; the child's process id, or -1.
pid_t startCli(const std::vector<std::string>& arguments, const std::filesystem::path& out,
               const std::filesystem::path& err) {
    const std::string program = std::string(PW_BINARY_DIR) + "/pagewright-cli";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid != 0) return pid;
    const int outFile = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (outFile < 0 || errFile < 0) _exit(127);
    dup2(outFile, 1);
    dup2(errFile, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
}

TEST(CliExportSignal, StopsWithTheMarkerAndTheSignalsExitCode) {
    test::TempDir dir;
    const std::filesystem::path demo = dir.file("demo.mdf");
    const auto made = test::runCommand("'" + std::string(PW_BINARY_DIR) + "/pagewright-demo-writer' --rows 1500000 '" +
                                       demo.string() + "'");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    struct Case {
        int signalNumber;
        int exitCode;
    };
    for (const Case& c : {Case{SIGINT, 130}, Case{SIGTERM, 143}}) {
        SCOPED_TRACE(c.signalNumber);
        const std::filesystem::path script = dir.file("demo" + std::to_string(c.signalNumber) + ".sql");
        const pid_t pid = startCli({"export", demo.string(), "--to", "sql", "--out", script.string()},
                                   dir.file("out.txt"), dir.file("err.txt"));
        ASSERT_GT(pid, 0);
        // Once Payments' rows are being written (the tables before it take
        // less than 1 MB of script; Payments takes about 150 MB), the signal.
        bool inPayments = false;
        for (int wait = 0; wait < 6000 && !inPayments; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::error_code ec;
            const auto size = std::filesystem::file_size(script, ec);
            inPayments = !ec && size > (size_t(4) << 20);
        }
        ASSERT_TRUE(inPayments) << fileText(dir.file("err.txt"));
        ASSERT_EQ(kill(pid, c.signalNumber), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << fileText(dir.file("err.txt"));

        const std::string text = fileText(script);
        const size_t tail = text.rfind("\r\n-- Export ");
        ASSERT_NE(tail, std::string::npos) << text.substr(text.size() > 400 ? text.size() - 400 : 0);
        const std::string closing = text.substr(tail + 2);
        EXPECT_EQ(closing.rfind("-- Export stopped before it was complete", 0), 0u) << closing;
        EXPECT_NE(closing.find("-- It ended in dbo.Payments: stopped after row "), std::string::npos) << closing;
        EXPECT_NE(closing.find("-- Not written: dbo.Documents\r\n"), std::string::npos) << closing;
        const std::string summary = fileText(dir.file("out.txt"));
        EXPECT_NE(summary.find("stopped before the end, 1 tables not written"), std::string::npos) << summary;
    }
}

}  // namespace
}  // namespace pw
