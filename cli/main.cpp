// pagewright-cli: read-only recovery of SQL Server data files from the
// command line. Each verb is registered from its own file.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Command.h"

namespace {

constexpr const char* kExitCodes =
    "Exit codes:\n"
    "  0  the work is complete\n"
    "  1  the input cannot be read, or the output could not be written\n"
    "  2  usage error, or an object the file does not hold\n"
    "  3  the work completed but met damage (pages, records or values that could not be read;\n"
    "     named on stderr)\n";

// The exit code after help text went to standard output.
int helpWritten() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        pw::cli::printError("writing the output failed");
        return pw::cli::kExitUnreadable;
    }
    return pw::cli::kExitOk;
}

void printUsage(FILE* out) {
    std::fprintf(out,
                 "Usage: pagewright-cli COMMAND [ARGS...]\n"
                 "Reads Microsoft SQL Server data files (.mdf/.ndf) without a server; never writes to them.\n\n"
                 "Commands:\n");
    for (const auto& [name, command] : pw::cli::commandRegistry())
        std::fprintf(out, "  %-60s %s\n", command.synopsis.c_str(), command.description.c_str());
    std::fprintf(out,
                 "\n%sRun 'pagewright-cli COMMAND --help' for one command.\n",
                 kExitCodes);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pw::cli;
    if (argc < 2) {
        printUsage(stderr);
        return kExitUsage;
    }
    std::string verb = argv[1];
    if (verb == "--help" || verb == "-h" || verb == "help") {
        printUsage(stdout);
        return helpWritten();
    }
    auto& registry = commandRegistry();
    auto it = registry.find(verb);
    if (it == registry.end()) {
        printError("unknown command '" + verb + "'");
        printUsage(stderr);
        return kExitUsage;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: pagewright-cli %s\n%s\n\n%s", it->second.synopsis.c_str(),
                        it->second.description.c_str(), kExitCodes);
            return helpWritten();
        }
    }
    Arguments arguments;
    if (!parseArguments(it->second, argc, argv, 2, arguments)) return kExitUsage;
    try {
        return it->second.run(arguments);
    } catch (const std::exception& error) {
        printError(std::string("internal error: ") + error.what());
        return kExitUnreadable;
    }
}
