#pragma once
// The subcommands of pagewright-cli. Each verb lives in its own file and
// registers itself with a static CommandRegistration.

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

// Parsed command line of one verb: positionals, "--name value" options and
// "--flag" switches (a switch is an option listed in `flags`).
struct Arguments {
    std::vector<std::string> positionals;
    std::map<std::string, std::string> options;
    std::vector<std::string> switches;

    bool has(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = {}) const;
};

// --code-page N: the code page forced on every non-Unicode value. False
// (after printing why) when N is no supported code page.
bool codePageOption(const Arguments& arguments, std::optional<int32_t>& codePage);

// --threads N: threads decoding a table's pages (0: one per core, the
// default; 1: read and decode on one thread). False (after printing why)
// when N is not a number from 0 to 64.
bool threadsOption(const Arguments& arguments, unsigned& threads);

struct Command {
    std::string name;
    std::string synopsis;     // "info FILE [--format text|json]"
    std::string description;  // one line
    std::vector<std::string> valueOptions;  // options that take a value ("format")
    std::vector<std::string> switchOptions; // options without a value ("deleted")
    std::function<int(const Arguments&)> run;
};

std::map<std::string, Command>& commandRegistry();

struct CommandRegistration {
    explicit CommandRegistration(Command command);
};

// Parses argv[first..] for `command`; on a usage error prints it to stderr
// and returns false.
bool parseArguments(const Command& command, int argc, char** argv, int first, Arguments& out);

// Prints "pagewright-cli: message" to stderr.
void printError(const std::string& message);

}  // namespace pw::cli
