// pagewright-cli: read-only recovery of SQL Server data files from the
// command line. Each verb is registered from its own file.

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/Command.h"
#include "cli/Output.h"

#ifndef PW_VERSION
#error "PW_VERSION comes from the top CMakeLists (the project version)"
#endif

namespace {

using namespace pw::cli;

std::string usageText() {
    std::string text =
        "Usage: pagewright-cli COMMAND [ARGUMENTS] [OPTIONS]\n"
        "Reads Microsoft SQL Server data files (.mdf/.ndf) and backups (.bak) without a server; never writes to "
        "them.\n\nCommands:\n";
    for (const auto& [name, command] : commandRegistry()) {
        text += "  " + command.name + (command.arguments.empty() ? "" : " " + command.arguments) + "\n";
        text += wrapText(command.description, 6, 79);
    }
    text += "\nExit codes:\n";
    for (const ExitCodeHelp& code : exitCodeHelp())
        text += "  " + std::to_string(code.code) + wrapText(code.text, 5, 79).substr(3);
    text += "\nRun 'pagewright-cli COMMAND --help' for its options; 'pagewright-cli --version' for the version.\n";
    return text;
}

bool isHelp(const char* argument) { return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(usageText().c_str(), stderr);
        return kExitUsage;
    }
    const std::string verb = argv[1];
    if (isHelp(argv[1]) || verb == "help") {
        if (argc > 2 && verb == "help") {
            auto it = commandRegistry().find(argv[2]);
            if (it == commandRegistry().end()) {
                printError("unknown command '" + std::string(argv[2]) + "'");
                return kExitUsage;
            }
            writeOut(commandHelp(it->second));
        } else {
            writeOut(usageText());
        }
        return outputExitCode();
    }
    if (verb == "--version" || verb == "-V") {
        writeOut(std::string("pagewright-cli ") + PW_VERSION + "\n");
        return outputExitCode();
    }
    auto it = commandRegistry().find(verb);
    if (it == commandRegistry().end()) {
        printError("unknown command '" + verb + "'");
        std::fputs(usageText().c_str(), stderr);
        return kExitUsage;
    }
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (isHelp(argv[i])) {
            writeOut(commandHelp(it->second));
            return outputExitCode();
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
