#include "cli/OpenedInput.h"

#include <cstdio>
#include <unistd.h>

#include "cli/Command.h"

namespace pw::cli {

TerminalSink::TerminalSink() : terminal_(isatty(2) == 1) {}

void TerminalSink::setProgressRange(uint32_t, uint32_t upper) { upper_ = upper; }

void TerminalSink::setProgressPos(uint32_t position) {
    if (!terminal_ || upper_ == 0) return;
    unsigned percent = unsigned(uint64_t(position) * 100 / upper_);
    std::fprintf(stderr, "\r%-50.50s %3u%%", status_.c_str(), percent > 100 ? 100 : percent);
    std::fflush(stderr);
    lineOpen_ = true;
}

void TerminalSink::setStatusText(const std::string& text) { status_ = text; }

void TerminalSink::recoveryError(const std::string& text) { lastError = text; }

void TerminalSink::finishLine() {
    if (lineOpen_) std::fprintf(stderr, "\r%70s\r", "");
    lineOpen_ = false;
}

std::unique_ptr<OpenedInput> openInput(const std::string& path, const InputOptions& options) {
    auto input = std::make_unique<OpenedInput>();
    input->context.sink = &input->sink;
    input->context.options.mdfPath = path;
    input->context.options.recoveryMode = int32_t(options.advanced ? RecoveryMode::Advanced : RecoveryMode::Standard);
    input->context.options.showDeleted = options.showDeleted;
    input->context.options.showAdvancedDeleted = options.showAdvancedDeleted;
    input->context.options.decodeThreads = options.threads;
    OpenOptions open;
    open.advancedMode = options.advanced;
    open.forcedCodePage = options.codePage;
    input->database = OpenedDatabase::open(path, input->context, open);
    input->sink.finishLine();
    if (!input->database) {
        printError(path + ": " + (input->sink.lastError.empty() ? "cannot be read" : input->sink.lastError));
        return nullptr;
    }
    return input;
}

bool outputHealthy() { return std::ferror(stdout) == 0; }

int finishCommand(const OpenedInput& input) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        printError("writing the output failed");
        return kExitUnreadable;
    }
    const DamageTally& damage = input.database->damage();
    if (!damage.empty()) {
        printError("completed with damage: " + damage.summary());
        // The first entries, with where they were met.
        constexpr size_t kEntriesShown = 10;
        const std::vector<DamageEntry> entries = damage.entries();
        for (size_t i = 0; i < entries.size() && i < kEntriesShown; ++i) {
            const DamageEntry& entry = entries[i];
            std::string where;
            if (entry.page.pageNumber != 0)
                where = "page " + std::to_string(entry.page.fileNumber) + ":" + std::to_string(entry.page.pageNumber) +
                        (entry.slot >= 0 ? " slot " + std::to_string(entry.slot) : "") + ": ";
            std::fprintf(stderr, "  %s: %s%s\n", std::string(damageKindKey(entry.kind)).c_str(), where.c_str(),
                         entry.detail.c_str());
        }
        if (damage.total() > kEntriesShown) std::fprintf(stderr, "  …\n");
        return kExitDamage;
    }
    return kExitOk;
}

}  // namespace pw::cli
