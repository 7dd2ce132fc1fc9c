#pragma once
// What a verb opens: the run context (collations loaded from beside the
// executable), a terminal progress sink, and the database. And the end of
// every verb: its output flushed and checked, and the exit code that the
// damage met decides.

#include <memory>
#include <optional>
#include <string>

#include "app/RunContext.h"
#include "values/OpenedDatabase.h"

namespace pw::cli {

// Progress on stderr when stderr is a terminal; errors are remembered.
class TerminalSink : public MessageSink {
public:
    TerminalSink();
    void setProgressRange(uint32_t lower, uint32_t upper) override;
    void setProgressPos(uint32_t position) override;
    void setStatusText(const std::string& text) override;
    void recoveryError(const std::string& text) override;
    void finishLine();

    std::string lastError;

private:
    bool terminal_ = false;
    uint32_t upper_ = 0;
    std::string status_;
    bool lineOpen_ = false;
};

struct InputOptions {
    bool advanced = false;
    bool showDeleted = false;          // ghost records too
    bool showAdvancedDeleted = false;  // and records carved from the page bodies
    std::optional<int32_t> codePage;   // forced on every non-Unicode value
    unsigned threads = 0;              // decoding threads (RecoveryOptions::decodeThreads)
};

struct OpenedInput {
    RunContext context;
    TerminalSink sink;
    std::unique_ptr<OpenedDatabase> database;
};

// Opens `path` and loads its catalog; on failure prints the reason to
// stderr and returns null.
std::unique_ptr<OpenedInput> openInput(const std::string& path, const InputOptions& options = {});

// Whether standard output still takes what is written (false once a write
// failed, as on a full disk).
bool outputHealthy();

// The exit code of a verb whose work is done: flushes standard output
// (kExitUnreadable when a write failed), then kExitDamage (with the damage
// named on stderr) when the database's tally is not empty, else kExitOk.
int finishCommand(const OpenedInput& input);

}  // namespace pw::cli
