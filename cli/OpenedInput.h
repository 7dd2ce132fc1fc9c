#pragma once
// What a verb opens: the run context (collations loaded from beside the
// executable), the sink of the engine's messages on stderr, and the
// database. And the end of every verb: its output flushed and checked, and
// the exit code that the damage met decides.

#include <memory>
#include <optional>
#include <string>

#include "base/CollationList.h"
#include "base/JobControl.h"
#include "cli/Command.h"
#include "rows/OpenedDatabase.h"
#include "rows/TableReadOptions.h"

namespace pw::cli {

enum class Verbosity { Quiet, Normal, Verbose };

// What reaches stderr besides errors (-q, -v, --progress).
struct MessageOptions {
    Verbosity verbosity = Verbosity::Normal;
    bool progress = false;  // --progress: also when stderr is not a terminal
};

// The engine's messages on stderr: the progress line (on a terminal, or
// with --progress; never with -q) and, with -v, the recovery log's lines.
// The reason of a failed open is kept.
class TerminalSink : public MessageSink {
public:
    explicit TerminalSink(MessageOptions options = {});
    void setProgressRange(uint32_t lower, uint32_t upper) override;
    void setProgressPos(uint32_t position) override;
    void setStatusText(const std::string& text) override;
    void recoveryError(const std::string& text) override;
    void addLogLine(const std::string& text) override;
    // Clears an open progress line (before other text goes to stderr).
    void finishLine();

    std::string lastError;

private:
    MessageOptions options_;
    bool terminal_ = false;
    bool showProgress_ = false;
    uint32_t upper_ = 0;
    int lastTenth_ = -1;  // progress without a terminal: one line per tenth
    std::string status_;
    bool lineOpen_ = false;
};

struct InputOptions {
    bool advanced = false;
    bool showDeleted = false;          // ghost records too
    bool showAdvancedDeleted = false;  // and records carved from the page bodies
    std::optional<int32_t> codePage;   // forced on every non-Unicode value
    bool scan = false;                 // the whole-file pass at open
    std::string indexDirectory;        // where the pass's result is kept
    int backupSet = 0;                 // 1-based; 0: the last full set
    std::vector<std::string> stripes;  // the other members of a striped backup
    std::string base;                  // the full backup under a differential one
    bool acceptsSecondary = false;     // a lone secondary file is described, not refused
    unsigned threads = 0;              // decoding threads (RecoveryOptions::decodeThreads)
    MessageOptions messages;
};

// -q, -v and --progress; false (after printing why) when -q and -v meet.
bool messageOptionsOf(const Arguments& arguments, MessageOptions& options);
// The message options, --scan and --index-dir (a folder made when missing;
// refused when it is the input's own folder); false after printing why.
bool openOptionsOf(const Arguments& arguments, InputOptions& options);
// The open options, and --mode, --deleted, --deleted-scan and --code-page
// where the verb has them; false after printing why.
bool inputOptionsOf(const Arguments& arguments, InputOptions& options);

struct OpenedInput {
    explicit OpenedInput(MessageOptions messages) : sink(messages), messages(messages) {}
    // The command owns its job: the Stop its calls answer to, where their
    // messages go, and the records the options chose.
    StopSource stop;
    TerminalSink sink;
    ReadChoices read;
    CollationList collations;  // the compiled table when empty
    MessageOptions messages;
    std::unique_ptr<OpenedDatabase> database;

    JobControl job() { return JobControl{stop.signal(), &sink, nullptr}; }
};

// Opens `path` and loads its catalog; on failure prints the reason to
// stderr and returns null.
std::unique_ptr<OpenedInput> openInput(const std::string& path, const InputOptions& options = {});

// What a verb reads of its input.
struct InputUse {
    // Rows: --mode, --deleted, --deleted-scan, --code-page and --threads
    // besides the open options.
    bool readsRows = false;
    // A lone secondary file is described, not refused.
    bool acceptsSecondary = false;
};

// The start every verb that opens a database shares: its options parsed
// (openOptionsOf, or inputOptionsOf and --threads for a verb that reads
// rows) and its FILE (the first positional) opened. Null after printing
// why, with `exitCode` kExitUsage for an option, kExitUnreadable for an
// input that cannot be opened.
std::unique_ptr<OpenedInput> openVerbInput(const Arguments& arguments, InputUse use, int& exitCode);

// The exit code of a verb whose work is done: flushes standard output
// (kExitUnreadable when a write failed), then kExitDamage (with the damage
// named on stderr: one summary line with -q, the first entries by default,
// every entry with -v) when the database's tally is not empty, else kExitOk.
int finishCommand(const OpenedInput& input);

}  // namespace pw::cli
