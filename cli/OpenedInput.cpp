#include "cli/OpenedInput.h"

#include <unistd.h>
#include <cstdio>
#include <filesystem>

#include "cli/Output.h"
#include "storage/PageIndexFile.h"
#include "storage/backup/BackupSetList.h"
#include "storage/backup/StripeSiblings.h"

namespace pw::cli {

TerminalSink::TerminalSink(MessageOptions options)
    : options_(options),
      terminal_(isatty(2) == 1),
      showProgress_(options.verbosity != Verbosity::Quiet && (terminal_ || options.progress)) {}

void TerminalSink::setProgressRange(uint32_t, uint32_t upper) {
    upper_ = upper;
    lastTenth_ = -1;
}

void TerminalSink::setProgressPos(uint32_t position) {
    if (!showProgress_ || upper_ == 0) return;
    unsigned percent = unsigned(uint64_t(position) * 100 / upper_);
    if (percent > 100) percent = 100;
    if (terminal_) {
        std::fprintf(stderr, "\r%-50.50s %3u%%", status_.c_str(), percent);
        std::fflush(stderr);
        lineOpen_ = true;
        return;
    }
    // Not a terminal: a line each time another tenth is reached.
    const int tenth = int(percent / 10);
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(stderr, "%s %u%%\n", status_.c_str(), percent);
}

void TerminalSink::setStatusText(const std::string& text) {
    if (text != status_) lastTenth_ = -1;
    status_ = text;
}

void TerminalSink::recoveryError(const std::string& text) { lastError = text; }

void TerminalSink::addLogLine(const std::string& text) {
    if (options_.verbosity != Verbosity::Verbose) return;
    finishLine();
    std::fprintf(stderr, "%s\n", text.c_str());
}

void TerminalSink::finishLine() {
    if (lineOpen_) std::fprintf(stderr, "\r%70s\r", "");
    lineOpen_ = false;
}

bool messageOptionsOf(const Arguments& arguments, MessageOptions& options) {
    options = {};
    if (arguments.has("quiet") && arguments.has("verbose")) {
        printError("-q (--quiet) and -v (--verbose) exclude each other");
        return false;
    }
    if (arguments.has("quiet")) options.verbosity = Verbosity::Quiet;
    if (arguments.has("verbose")) options.verbosity = Verbosity::Verbose;
    options.progress = arguments.has("progress");
    return true;
}

bool openOptionsOf(const Arguments& arguments, InputOptions& options) {
    if (!messageOptionsOf(arguments, options.messages)) return false;
    options.scan = arguments.has("scan");
    if (arguments.has("set")) {
        const std::string text = arguments.value("set");
        int value = 0;
        bool digits = !text.empty() && text.size() <= 4;
        for (char c : text) {
            if (c < '0' || c > '9') digits = false;
            else value = value * 10 + (c - '0');
        }
        if (!digits || value < 1) {
            printError("--set needs a set number from 1 on (pagewright-cli sets FILE lists them)");
            return false;
        }
        options.backupSet = value;
        if (!arguments.positionals.empty()) {
            const std::string& path = arguments.positionals[0];
            if (!looksLikeBackup(path)) {
                printError("--set applies to a backup; " + path + " is none");
                return false;
            }
            const BackupSetListing listing = listBackupSets(path);
            if (listing.readable && size_t(value) > listing.sets.size()) {
                printError("--set " + text + ": " + path + " holds " + std::to_string(listing.sets.size()) +
                           " backup set" + (listing.sets.size() == 1 ? "" : "s"));
                return false;
            }
        }
    }
    if (arguments.has("stripes")) {
        std::string list = arguments.value("stripes");
        for (size_t start = 0; start <= list.size();) {
            const size_t comma = std::min(list.find(',', start), list.size());
            if (comma > start) options.stripes.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    if (arguments.has("base")) {
        options.base = arguments.value("base");
        if (options.base.empty() || !looksLikeBackup(options.base)) {
            printError("--base: '" + options.base + "' is no backup file (give the full backup of the database)");
            return false;
        }
        if (!arguments.positionals.empty() && !looksLikeBackup(arguments.positionals[0])) {
            printError("--base applies to a differential backup; " + arguments.positionals[0] + " is none");
            return false;
        }
    }
    if (!arguments.has("index-dir")) return true;
    options.indexDirectory = arguments.value("index-dir");
    std::error_code error;
    if (options.indexDirectory.empty() || (!std::filesystem::is_directory(options.indexDirectory, error) &&
                                           !std::filesystem::create_directories(options.indexDirectory, error))) {
        printError("--index-dir: '" + options.indexDirectory + "' is no folder and cannot be made");
        return false;
    }
    if (!arguments.positionals.empty() && isFolderOf(options.indexDirectory, arguments.positionals[0])) {
        printError("--index-dir: the page index is never kept beside the input; choose another folder");
        return false;
    }
    return true;
}

bool inputOptionsOf(const Arguments& arguments, InputOptions& options) {
    options = {};
    if (!openOptionsOf(arguments, options)) return false;
    if (!advancedModeOption(arguments, options.advanced)) return false;
    if (!codePageOption(arguments, options.codePage)) return false;
    options.showAdvancedDeleted = arguments.has("deleted-scan");
    // The page-body scan only runs together with ghost records.
    options.showDeleted = arguments.has("deleted") || options.showAdvancedDeleted;
    return true;
}

std::unique_ptr<OpenedInput> openVerbInput(const Arguments& arguments, InputUse use, int& exitCode) {
    InputOptions options;
    const bool parsed = use.readsRows ? inputOptionsOf(arguments, options) && threadsOption(arguments, options.threads)
                                      : openOptionsOf(arguments, options);
    if (!parsed) {
        exitCode = kExitUsage;
        return nullptr;
    }
    options.acceptsSecondary = use.acceptsSecondary;
    auto input = openInput(arguments.positionals.at(0), options);
    if (!input) exitCode = kExitUnreadable;
    return input;
}

std::unique_ptr<OpenedInput> openInput(const std::string& path, const InputOptions& options) {
    auto input = std::make_unique<OpenedInput>(options.messages);
    input->read = ReadChoices{options.showDeleted, options.showAdvancedDeleted, options.threads};
    OpenOptions open;
    open.advancedMode = options.advanced;
    open.forcedCodePage = options.codePage;
    open.wholeFilePass = options.scan;
    open.backupSet = options.backupSet;
    open.backupMembers = options.stripes;
    open.backupBase = options.base;
    open.pageIndexDirectory = options.indexDirectory;
    input->database = OpenedDatabase::open(path, input->job(), open);
    input->sink.finishLine();
    if (!input->database) {
        // The headline, then the reason on a line of its own.
        const std::string& error = input->sink.lastError;
        const size_t lineEnd = error.find('\n');
        printError(path + ": " + (error.empty() ? "cannot be read" : error.substr(0, lineEnd)));
        if (lineEnd != std::string::npos) printError(path + ": " + error.substr(lineEnd + 1));
        return nullptr;
    }
    if (input->database->secondaryOnly() && !options.acceptsSecondary) {
        const FileHeaderPage& header = input->database->file().fileHeader();
        printError(path + " is secondary data file " + std::to_string(header.fileId) +
                   " of the database with binding id " + header.bindingIdText() +
                   ": it holds no catalog; open the primary file (.mdf) of its database, with this file beside it "
                   "(pagewright-cli files " +
                   path + " lists what is there)");
        return nullptr;
    }
    return input;
}

int finishCommand(const OpenedInput& input) {
    if (!finishOutput()) return kExitUnreadable;
    // How the pages were found: said when the allocation could not be
    // followed (the whole file was read for it), and always with -v.
    const DatabaseFile& file = input.database->file();
    if (input.messages.verbosity == Verbosity::Verbose ||
        (input.messages.verbosity == Verbosity::Normal && file.isMapped() &&
         file.mappingCause() == MappingCause::Damage))
        std::fprintf(stderr, "pagewright-cli: %s\n", input.database->readingPathText().c_str());
    const DamageTally& damage = input.database->damage();
    // Free pages in a table's extents that still hold an earlier owner's
    // records: no loss, said once for the run.
    if (const uint64_t leftovers = damage.leftoverPages();
        leftovers > 0 && input.messages.verbosity != Verbosity::Quiet)
        std::fprintf(stderr,
                     "pagewright-cli: %llu free page%s hold%s leftover records: --deleted-scan or --scan shows them\n",
                     static_cast<unsigned long long>(leftovers), leftovers == 1 ? "" : "s", leftovers == 1 ? "s" : "");
    if (damage.empty()) return kExitOk;
    printError("completed with damage: " + damage.summary());
    if (input.messages.verbosity == Verbosity::Quiet) return kExitDamage;
    // The entries, with where they were met: the first ones unless -v.
    constexpr size_t kEntriesShown = 10;
    const std::vector<DamageEntry> entries = damage.entries();
    const size_t shown = input.messages.verbosity == Verbosity::Verbose ? entries.size() : kEntriesShown;
    for (size_t i = 0; i < entries.size() && i < shown; ++i) {
        const DamageEntry& entry = entries[i];
        std::string where;
        if (entry.page.pageNumber != 0)
            where = "page " + std::to_string(entry.page.fileNumber) + ":" + std::to_string(entry.page.pageNumber) +
                    (entry.slot >= 0 ? " slot " + std::to_string(entry.slot) : "") + ": ";
        std::fprintf(stderr, "  %s: %s%s\n", std::string(damageKindKey(entry.kind)).c_str(), where.c_str(),
                     entry.detail.c_str());
    }
    if (entries.size() > shown) std::fprintf(stderr, "  … (-v names every entry)\n");
    else if (damage.droppedEntries() > 0)
        std::fprintf(stderr, "  … (only the first %zu entries are kept)\n", entries.size());
    return kExitDamage;
}

}  // namespace pw::cli
