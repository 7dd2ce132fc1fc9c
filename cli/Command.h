#pragma once
// The subcommands of pagewright-cli. Each verb lives in its own file and
// registers itself with a static CommandRegistration. A verb's options are
// a table (name, short name, value, one sentence of help): the parser, the
// verb's --help and the man page are all made from it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pw::cli {

// Exit codes.
constexpr int kExitOk = 0;          // the work is complete
constexpr int kExitUnreadable = 1;  // the input cannot be read, or the output could not be written
constexpr int kExitUsage = 2;       // a usage error, or an object the file does not hold
constexpr int kExitDamage = 3;      // the work completed, but met damage (the damage tally is not empty)

// The exit code table, as --help, the README and the man page give it.
struct ExitCodeHelp {
    int code;
    const char* text;
};
const std::vector<ExitCodeHelp>& exitCodeHelp();

// Parsed command line of one verb: positionals, "--name value" options and
// "--flag" switches (a switch is an option without a value).
struct Arguments {
    std::vector<std::string> positionals;
    std::map<std::string, std::string> options;
    std::vector<std::string> switches;

    bool has(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = {}) const;
};

// One option of a verb.
struct OptionHelp {
    std::string name;       // the long name without "--" ("format")
    char shortName = 0;     // 'q' for -q; 0 when there is none
    std::string valueName;  // "tsv|csv|json", "N"; empty for a switch
    std::string text;       // what it does, in a sentence or two
};

// --threads N: threads decoding a table's pages (0: one per core, the
// default; 1: read and decode on one thread). False (after printing why)
// when N is not a number from 0 to 64.
bool threadsOption(const Arguments& arguments, unsigned& threads);

// How many positionals a verb takes: FILE, or FILE and a name.
struct PositionalCount {
    size_t fewest = 1;
    size_t most = 1;
};

struct Command {
    std::string name;
    std::string arguments;    // "FILE TABLE"
    std::string description;  // one line
    std::vector<OptionHelp> options;
    std::string details;  // paragraphs for --help and the man page; may be empty
    std::function<int(const Arguments&)> run;
    PositionalCount positionals;

    // "rows FILE TABLE [OPTIONS]".
    std::string synopsis() const;
    // "usage: pagewright-cli rows FILE TABLE [OPTIONS] (see: pagewright-cli rows --help)".
    std::string usageLine() const;
    const OptionHelp* option(const std::string& name) const;
};

// The options every verb that opens a database takes: -q, -v, --progress.
std::vector<OptionHelp> messageOptions();
// --scan and --index-dir, then the message options: every verb that opens
// a database has them.
std::vector<OptionHelp> openOptions();
// How the rows are read: --mode, --deleted, --deleted-scan, --code-page.
std::vector<OptionHelp> readOptions();
// Concatenation of option tables.
std::vector<OptionHelp> withOptions(std::vector<OptionHelp> first, const std::vector<OptionHelp>& more);

std::map<std::string, Command>& commandRegistry();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// Parses argv[first..] for `command`; on a usage error (an unknown option,
// a missing value, too few or too many positionals) prints it to stderr and
// returns false. "--" ends the options: what follows is positional.
bool parseArguments(const Command& command, int argc, char** argv, int first, Arguments& out);

// The help of one verb: usage, description, details, every option, exit codes.
std::string commandHelp(const Command& command);
// Words of `text` wrapped at `width` columns, each line indented by `indent`.
std::string wrapText(const std::string& text, size_t indent, size_t width);

// Prints "pagewright-cli: message" to stderr.
void printError(const std::string& message);
// Prints the usage line of verb `verb` (Command::usageLine) as an error.
void printUsage(const std::string& verb);

// --code-page N: the code page forced on every non-Unicode value. False
// (after printing why) when N is no supported code page.
bool codePageOption(const Arguments& arguments, std::optional<int32_t>& codePage);

// --format text|json ("text" when not given) into `format`; false (after
// printing why) for any other.
bool textOrJsonFormat(const Arguments& arguments, std::string& format);

// "standard" or "advanced" from --mode; false (after printing why) otherwise.
bool advancedModeOption(const Arguments& arguments, bool& advanced);

}  // namespace pw::cli
