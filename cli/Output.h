#pragma once
// Standard output of a verb: every write goes through the C stream, and a
// write that fails (a full disk, a pipe whose reader is gone while SIGPIPE
// is ignored) is an error of the run, reported with its reason and exit
// code 1. (With SIGPIPE at its default a closed pipe ends the process
// quietly, as it ends every filter of a pipeline.)

#include <string>
#include <string_view>

namespace pw::cli {

void writeOut(std::string_view text);

// Whether standard output still takes what is written (false once a write
// failed): long listings stop reading when it turns false.
bool outputHealthy();

// Flushes standard output. False after printing "writing the output failed:
// REASON" to stderr.
bool finishOutput();

// The exit code of a verb whose output is all written: kExitOk, or
// kExitUnreadable when the output failed.
int outputExitCode();

}  // namespace pw::cli
