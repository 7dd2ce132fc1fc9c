// Writes the demo database that the README's run command opens; with
// --rows N, the scaled demo whose Payments table holds N rows; with
// --tables N, N empty tables more in its catalog.

#include <cstdio>
#include <cstring>
#include <string>

#include "tools/fixtures/DemoDatabase.h"

namespace {

constexpr const char* kUsage = "usage: pagewright-demo-writer [--rows N] [--tables N] OUTPUT.mdf\n";

bool parseRows(const char* text, uint64_t& rows) {
    if (!*text) return false;
    uint64_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return false;
        value = value * 10 + uint64_t(*c - '0');
        if (value > pw::fixtures::kMaximumDemoRows) return false;
    }
    rows = value;
    return rows > 0;
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t rows = 0;
    uint64_t tables = 0;
    const char* output = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rows") == 0 && i + 1 < argc) {
            if (!parseRows(argv[++i], rows)) {
                std::fprintf(stderr, "pagewright-demo-writer: --rows takes 1 to %llu\n",
                             (unsigned long long)pw::fixtures::kMaximumDemoRows);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--tables") == 0 && i + 1 < argc) {
            if (!parseRows(argv[++i], tables) || tables > pw::fixtures::kMaximumExtraTables) {
                std::fprintf(stderr, "pagewright-demo-writer: --tables takes 1 to %u\n",
                             pw::fixtures::kMaximumExtraTables);
                return 2;
            }
        } else if (!output && argv[i][0] != '-') {
            output = argv[i];
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (!output) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const bool written = rows == 0 ? pw::fixtures::writeDemoDatabase(output, uint32_t(tables))
                                   : pw::fixtures::writeScaledDemoDatabase(output, rows, uint32_t(tables));
    if (!written) {
        std::fprintf(stderr, "pagewright-demo-writer: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
