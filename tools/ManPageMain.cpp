// Writes the manual page of pagewright-cli (roff, man(7) macros) from the
// verbs' own tables: synopsis, description, details and every option with
// its help, then the exit codes. Run by the build; the page is installed
// to share/man/man1.
//
// Usage: pagewright-cli-manpage OUTPUT.1

#include <cstdio>
#include <string>

#include "cli/Command.h"

namespace {

using namespace pw::cli;

// Text escaped for roff: backslashes doubled, "-" as "\-" (a real minus, so
// that options can be searched and copied), a leading "." or "'" guarded.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out.push_back(c);
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

std::string paragraphs(const std::string& text) {
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out += ".PP\n" + roff(text.substr(start, end - start)) + "\n";
        start = end + 1;
    }
    return out;
}

std::string manPage() {
    std::string page = ".TH PAGEWRIGHT\\-CLI 1 \"\" \"Pagewright " PW_VERSION
                       "\" \"User Commands\"\n"
                       ".SH NAME\n"
                       "pagewright\\-cli \\- read SQL Server data files and backups without a server\n"
                       ".SH SYNOPSIS\n";
    for (const auto& [name, command] : commandRegistry())
        page += ".B pagewright\\-cli\n" + roff(command.synopsis()) + "\n.br\n";
    page +=
        ".SH DESCRIPTION\n"
        "pagewright\\-cli reads Microsoft SQL Server data files (.mdf, with their .ndf files beside them) and "
        "backups (.bak) without a server, damaged ones too, and never writes to them. Objects are named as "
        "name or schema.name, each part bare, in brackets or in double quotes; letter case matters only when "
        "two objects differ in nothing else.\n"
        ".PP\n"
        "Progress goes to stderr on a terminal (or with \\-\\-progress); \\-q leaves only errors, \\-v adds the "
        "recovery log.\n"
        ".SH COMMANDS\n";
    for (const auto& [name, command] : commandRegistry()) {
        page += ".SS " + roff(command.synopsis()) + "\n" + roff(command.description) + "\n";
        page += paragraphs(command.details);
        for (const OptionHelp& option : command.options) {
            page += ".TP\n";
            if (option.shortName) page += "\\fB\\-" + std::string(1, option.shortName) + "\\fR, ";
            page += "\\fB\\-\\-" + roff(option.name) + "\\fR";
            if (!option.valueName.empty()) page += " \\fI" + roff(option.valueName) + "\\fR";
            page += "\n" + roff(option.text) + "\n";
        }
    }
    page += ".SH EXIT STATUS\n";
    for (const ExitCodeHelp& code : exitCodeHelp())
        page += ".TP\n.B " + std::to_string(code.code) + "\n" + roff(code.text) + "\n";
    page +=
        ".SH FILES\n"
        ".TP\n.I collation.txt\n"
        "beside the executable, or in ../share/pagewright/ relative to its folder (the installed layout): the "
        "collation list; an edited line overrides the compiled table.\n";
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: pagewright-cli-manpage OUTPUT.1\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::fprintf(stderr, "pagewright-cli-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    const std::string page = manPage();
    const bool written = std::fwrite(page.data(), 1, page.size(), out) == page.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "pagewright-cli-manpage: writing %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
