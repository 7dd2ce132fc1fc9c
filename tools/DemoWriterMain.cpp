// Writes the demo database that the README's run command opens; with
// --rows N, the scaled demo whose Payments table holds N rows; with
// --tables N, N empty tables more in its catalog; with --backup FILE, also
// a full backup (plain, or compressed with --compressed) holding the same
// pages, for measuring a backup against its data file.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/fixtures/BackupFixture.h"
#include "tools/fixtures/DemoDatabase.h"

namespace {

constexpr const char* kUsage =
    "usage: pagewright-demo-writer [--rows N] [--tables N] [--backup FILE.bak [--compressed]] OUTPUT.mdf\n";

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

// A full backup set whose one data stream holds every page of the data file
// at `dataFile`, in order.
bool writeBackupOf(const char* dataFile, const char* backupFile, bool compressed) {
    std::ifstream in(dataFile, std::ios::binary);
    if (!in) return false;
    std::vector<pw::PageBytes> pages;
    for (;;) {
        pw::PageBytes page(pw::kPageSize, 0);
        if (!in.read(reinterpret_cast<char*>(page.data()), std::streamsize(page.size()))) break;
        pages.push_back(std::move(page));
    }
    while (pages.size() % 8 != 0) pages.emplace_back(pw::kPageSize, 0);  // whole extents
    pw::fixtures::FixtureSet set;
    set.databaseName = pw::fixtures::kDemoDatabaseName;
    set.databaseVersion = pw::fixtures::kDemoVersion;
    set.dataStreams.push_back(std::move(pages));
    pw::fixtures::MtfFixtureWriter writer;
    writer.addSet(set);
    const std::vector<uint8_t> bytes =
        compressed ? pw::fixtures::compressBackupFixture(writer.bytes(), writer.tapeSize(), 32768) : writer.bytes();
    if (bytes.empty()) return false;
    std::ofstream out(backupFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    uint64_t rows = 0;
    uint64_t tables = 0;
    const char* output = nullptr;
    const char* backup = nullptr;
    bool compressed = false;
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
        } else if (std::strcmp(argv[i], "--backup") == 0 && i + 1 < argc) {
            backup = argv[++i];
        } else if (std::strcmp(argv[i], "--compressed") == 0) {
            compressed = true;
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
    if (backup && !writeBackupOf(output, backup, compressed)) {
        std::fprintf(stderr, "pagewright-demo-writer: cannot write %s\n", backup);
        return 1;
    }
    return 0;
}
