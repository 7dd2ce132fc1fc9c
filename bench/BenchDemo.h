#pragma once
// The database the benchmarks read: the scaled demo (tools/fixtures/
// DemoDatabase.h) with PW_BENCH_ROWS payments (default 1,000,000), written
// once into the temporary folder and opened once per process. Its Payments
// table has ten in-row columns of mixed types; Documents holds large values.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "rows/OpenedDatabase.h"
#include "tools/fixtures/DemoDatabase.h"
#include "tools/fixtures/DemoTables.h"
#include "tools/fixtures/JobOwner.h"

namespace pw::bench {

inline uint64_t benchRows() {
    const char* text = std::getenv("PW_BENCH_ROWS");
    const uint64_t rows = text ? std::strtoull(text, nullptr, 10) : 0;
    return rows > 0 && rows <= fixtures::kMaximumDemoRows ? rows : 1000000;
}

inline const std::string& demoPath() {
    static const std::string path = [] {
        const uint64_t rows = benchRows();
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("pagewright-bench-demo-" + std::to_string(rows) + ".mdf");
        std::error_code error;
        if (!std::filesystem::exists(file, error)) fixtures::writeScaledDemoDatabase(file, rows);
        return file.string();
    }();
    return path;
}

struct OpenedDemo {
    fixtures::JobOwner context;
    std::unique_ptr<OpenedDatabase> database;
    TableSelection payments;
    TableSelection documents;
};

// The demo, opened once; null when it could not be written or opened.
inline OpenedDemo* openedDemo() {
    static std::unique_ptr<OpenedDemo> demo = [] {
        auto opened = std::make_unique<OpenedDemo>();
        opened->database = OpenedDatabase::open(demoPath(), opened->context);
        if (!opened->database) return std::unique_ptr<OpenedDemo>();
        opened->payments = opened->database->selectTable(fixtures::kPaymentsTableId);
        opened->documents = opened->database->selectTable(fixtures::kDocumentsTableId);
        return opened;
    }();
    return demo.get();
}

}  // namespace pw::bench
