#include "cli/Output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli/Command.h"

namespace pw::cli {
namespace {

// The reason of the first failed write, kept because later calls change errno.
int firstWriteError = 0;

void noteFailure() {
    if (firstWriteError == 0 && std::ferror(stdout)) firstWriteError = errno != 0 ? errno : EIO;
}

}  // namespace

void writeOut(std::string_view text) {
    if (text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) noteFailure();
}

bool outputHealthy() {
    noteFailure();
    return std::ferror(stdout) == 0;
}

bool finishOutput() {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    noteFailure();
    if (flushed && !std::ferror(stdout)) return true;
    if (firstWriteError == 0) firstWriteError = errno != 0 ? errno : EIO;
    printError(std::string("writing the output failed: ") + std::strerror(firstWriteError));
    return false;
}

int outputExitCode() { return finishOutput() ? kExitOk : kExitUnreadable; }

}  // namespace pw::cli
