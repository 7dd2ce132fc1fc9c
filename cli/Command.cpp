#include "cli/Command.h"

#include <algorithm>
#include <cstdio>

#include "values/CodePageText.h"

namespace pw::cli {

const std::vector<ExitCodeHelp>& exitCodeHelp() {
    static const std::vector<ExitCodeHelp> codes = {
        {kExitOk, "the work is complete"},
        {kExitUnreadable, "the input cannot be read, or the output could not be written (a full disk, a closed pipe)"},
        {kExitUsage, "a usage error, or an object the file does not hold"},
        {kExitDamage,
         "the work completed with loss: pages, records or values that could not be read (the damage tally, named on "
         "stderr)"},
    };
    return codes;
}

bool Arguments::has(const std::string& name) const {
    return options.count(name) || std::find(switches.begin(), switches.end(), name) != switches.end();
}

std::string Arguments::value(const std::string& name, const std::string& fallback) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
}

std::string Command::usageLine() const {
    return "usage: pagewright-cli " + synopsis() + " (see: pagewright-cli " + name + " --help)";
}

bool textOrJsonFormat(const Arguments& arguments, std::string& format) {
    format = arguments.value("format", "text");
    if (format == "text" || format == "json") return true;
    printError("unknown format '" + format + "' (text or json)");
    return false;
}

void printUsage(const std::string& verb) {
    auto found = commandRegistry().find(verb);
    if (found != commandRegistry().end()) printError(found->second.usageLine());
}

std::string Command::synopsis() const {
    return name + (arguments.empty() ? "" : " " + arguments) + (options.empty() ? "" : " [OPTIONS]");
}

const OptionHelp* Command::option(const std::string& optionName) const {
    for (const OptionHelp& entry : options)
        if (entry.name == optionName) return &entry;
    return nullptr;
}

std::vector<OptionHelp> messageOptions() {
    return {
        {"quiet", 'q', "",
         "Prints nothing on stderr but errors and the one-line damage summary: no progress line, no log lines, no "
         "damage entries."},
        {"verbose", 'v', "",
         "Adds the recovery log's lines (the catalog being loaded, each table saved) and every damage entry to "
         "stderr."},
        {"progress", 0, "",
         "Shows the progress line on stderr even when stderr is not a terminal (on a terminal it is shown unless -q "
         "is given)."},
    };
}

std::vector<OptionHelp> openOptions() {
    return withOptions(
        {
            {"scan", 0, "",
             "Reads every page of the files before anything else (the whole-file pass), even when the allocation "
             "structures are sound; without it the pass runs only when they cannot be followed."},
            {"index-dir", 0, "DIR",
             "Keeps the result of the whole-file pass in folder DIR (made when missing; never the input's folder), "
             "so that the next command on the same unchanged files skips the pass."},
            {"set", 0, "N",
             "A backup: reads its set N (as the sets verb numbers them) instead of the last full set with the "
             "differential sets after it."},
            {"stripes", 0, "FILE,...",
             "A backup striped over several files: the other members (by default they are looked for beside the "
             "first: the backups with the same media set id)."},
            {"base", 0, "FULL.bak",
             "A differential backup: the full backup it is read on top of (by default it is looked for beside the "
             "differential). A full backup that is not the differential's base is refused."},
        },
        messageOptions());
}

std::vector<OptionHelp> readOptions() {
    return {
        {"mode", 0, "standard|advanced",
         "standard (the default) follows the table's own structures (its index's page chain, the pages its "
         "allocation lists), falling back to the pages whose headers name the table when those are lost; advanced "
         "trusts no allocation structure and reads every page whose header names the table, in file order, for "
         "files whose allocation pages are damaged."},
        {"deleted", 0, "",
         "Also delivers ghost records: rows that were deleted but are still on their page (state ghost with "
         "--provenance)."},
        {"deleted-scan", 0, "",
         "As --deleted, and also records carved from the free space of each page, outside its slot array, and the "
         "records of the pages the table let go of (found by the whole-file pass: their headers still name the "
         "table, its allocation no longer lists them) (state carved; these may be fragments of older rows)."},
        {"code-page", 0, "N",
         "Decodes every char, varchar and text value with code page N instead of its column's collation, for a file "
         "whose collation does not match its data (supported: 437, 850, 874, 932, 936, 949, 950, 1250-1258, "
         "65001)."},
    };
}

std::vector<OptionHelp> withOptions(std::vector<OptionHelp> first, const std::vector<OptionHelp>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
}

std::map<std::string, Command>& commandRegistry() {
    static std::map<std::string, Command> registry;
    return registry;
}

CommandRegistration::CommandRegistration(Command command) {
    std::string name = command.name;
    commandRegistry()[name] = std::move(command);
}

void printError(const std::string& message) { std::fprintf(stderr, "pagewright-cli: %s\n", message.c_str()); }

bool codePageOption(const Arguments& arguments, std::optional<int32_t>& codePage) {
    codePage.reset();
    if (!arguments.has("code-page")) return true;
    const std::string text = arguments.value("code-page");
    int32_t value = 0;
    bool digits = !text.empty() && text.size() <= 6;
    for (char c : text) {
        if (c < '0' || c > '9') digits = false;
        else value = value * 10 + (c - '0');
    }
    if (!digits || !isSupportedCodePage(value)) {
        std::string list;
        for (int32_t supported : supportedCodePages()) list += (list.empty() ? "" : ", ") + std::to_string(supported);
        printError("unsupported code page '" + text + "' (supported: " + list + ")");
        return false;
    }
    codePage = value;
    return true;
}

bool advancedModeOption(const Arguments& arguments, bool& advanced) {
    const std::string mode = arguments.value("mode", "standard");
    if (mode != "standard" && mode != "advanced") {
        printError("unknown mode '" + mode + "' (standard or advanced)");
        return false;
    }
    advanced = mode == "advanced";
    return true;
}

namespace {

// Stores option `entry` with its value from the command line; false after
// printing why when the value is missing.
bool takeOption(const OptionHelp& entry, const std::string& spelled, bool hasInline, const std::string& inlineValue,
                int argc, char** argv, int& i, Arguments& out) {
    if (entry.valueName.empty()) {
        if (hasInline) {
            printError("option " + spelled + " takes no value");
            return false;
        }
        out.switches.push_back(entry.name);
        return true;
    }
    if (hasInline) {
        out.options[entry.name] = inlineValue;
    } else if (i + 1 < argc) {
        out.options[entry.name] = argv[++i];
    } else {
        printError("option " + spelled + " needs a value (" + entry.valueName + ")");
        return false;
    }
    return true;
}

}  // namespace

bool threadsOption(const Arguments& arguments, unsigned& threads) {
    threads = 0;
    if (!arguments.has("threads")) return true;
    const std::string text = arguments.value("threads");
    unsigned value = 0;
    bool digits = !text.empty() && text.size() <= 2;
    for (char c : text) {
        if (c < '0' || c > '9') digits = false;
        else value = value * 10 + unsigned(c - '0');
    }
    if (!digits || value > 64) {
        printError("--threads takes a number from 0 (one per core) to 64");
        return false;
    }
    threads = value;
    return true;
}

bool parseArguments(const Command& command, int argc, char** argv, int first, Arguments& out) {
    bool optionsEnded = false;
    for (int i = first; i < argc; ++i) {
        const std::string argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            out.positionals.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument[1] == '-') {
            std::string name = argument.substr(2);
            std::string inlineValue;
            bool hasInline = false;
            if (auto eq = name.find('='); eq != std::string::npos) {
                inlineValue = name.substr(eq + 1);
                name = name.substr(0, eq);
                hasInline = true;
            }
            const OptionHelp* entry = command.option(name);
            if (!entry) {
                printError("unknown option --" + name + " for '" + command.name + "' (see: pagewright-cli " +
                           command.name + " --help)");
                return false;
            }
            if (!takeOption(*entry, "--" + name, hasInline, inlineValue, argc, argv, i, out)) return false;
            continue;
        }
        // Short options: "-q", "-1"; several switches may share one dash ("-qv").
        for (size_t k = 1; k < argument.size(); ++k) {
            const OptionHelp* entry = nullptr;
            for (const OptionHelp& candidate : command.options)
                if (candidate.shortName == argument[k]) entry = &candidate;
            if (!entry) {
                printError(std::string("unknown option -") + argument[k] + " for '" + command.name +
                           "' (see: pagewright-cli " + command.name + " --help)");
                return false;
            }
            const std::string spelled = std::string("-") + argument[k];
            if (!entry->valueName.empty() && k + 1 < argument.size()) {
                if (!takeOption(*entry, spelled, true, argument.substr(k + 1), argc, argv, i, out)) return false;
                break;
            }
            if (!takeOption(*entry, spelled, false, {}, argc, argv, i, out)) return false;
        }
    }
    if (out.positionals.size() < command.positionals.fewest || out.positionals.size() > command.positionals.most) {
        printError(command.usageLine());
        return false;
    }
    return true;
}

std::string wrapText(const std::string& text, size_t indent, size_t width) {
    std::string out, line;
    const std::string margin(indent, ' ');
    auto flush = [&] {
        if (!line.empty()) out += margin + line + "\n";
        line.clear();
    };
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        if (!line.empty() && indent + line.size() + 1 + word.size() > width) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    flush();
    return out;
}

std::string commandHelp(const Command& command) {
    constexpr size_t kWidth = 79;
    std::string text = "Usage: pagewright-cli " + command.synopsis() + "\n\n";
    text += wrapText(command.description, 0, kWidth);
    if (!command.details.empty()) {
        size_t start = 0;
        while (start <= command.details.size()) {
            size_t end = command.details.find('\n', start);
            if (end == std::string::npos) end = command.details.size();
            text += "\n" + wrapText(command.details.substr(start, end - start), 0, kWidth);
            start = end + 1;
        }
    }
    if (!command.options.empty()) {
        text += "\nOptions:\n";
        for (const OptionHelp& entry : command.options) {
            std::string spelled = "  ";
            if (entry.shortName) spelled += std::string("-") + entry.shortName + ", ";
            spelled += "--" + entry.name;
            if (!entry.valueName.empty()) spelled += " " + entry.valueName;
            text += spelled + "\n" + wrapText(entry.text, 6, kWidth);
        }
    }
    text += "\nExit codes:\n";
    for (const ExitCodeHelp& code : exitCodeHelp())
        text += "  " + std::to_string(code.code) + wrapText(code.text, 5, kWidth).substr(3);
    return text;
}

}  // namespace pw::cli
