// Export of a 1,000,000-row table against the plain decode of the same rows
// (the rate of the rows verb): rows per second of each target.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/RunContext.h"
#include "export/Exporter.h"
#include "tools/fixtures/PagingFixture.h"
#include "values/OpenedDatabase.h"

namespace {

constexpr int32_t kRows = 1000000;
// The first numbered table of the paging fixture.
constexpr int32_t kNumbersId = pw::fixtures::kFirstNumberedTableId;

const std::string& benchFile() {
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "pagewright-bench-export.mdf").string();
        std::error_code ec;
        if (!std::filesystem::exists(p, ec)) pw::fixtures::writePagingDatabase(p, {{"Numbers", kRows}});
        return p;
    }();
    return path;
}

struct Opened {
    Opened() : database(pw::OpenedDatabase::open(benchFile(), context)) {}
    pw::RunContext context;
    std::unique_ptr<pw::OpenedDatabase> database;
};

void BM_DecodeRows(benchmark::State& state) {
    Opened opened;
    if (!opened.database) {
        state.SkipWithError("the bench file cannot be opened");
        return;
    }
    const pw::TableSelection selection = opened.database->selectTable(kNumbersId);
    for (auto _ : state) {
        auto reader = opened.database->readTable(selection, opened.database->readOptions());
        uint64_t rows = 0;
        reader->read([&](const pw::RowBatch& batch) {
            for (size_t r = 0; r < batch.size(); ++r) benchmark::DoNotOptimize(batch.row(r).size());
            rows += batch.size();
            return true;
        });
        if (rows != uint64_t(kRows)) state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_DecodeRows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Export(benchmark::State& state) {
    Opened opened;
    if (!opened.database) {
        state.SkipWithError("the bench file cannot be opened");
        return;
    }
    auto target = pw::ExportTarget(state.range(0));
    std::filesystem::path out = std::filesystem::temp_directory_path() / "pagewright-bench-export-out";
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        pw::ExportOptions options;
        options.target = target;
        options.outputPath = (target == pw::ExportTarget::Sqlite ? out / "out.sqlite" : out).string();
        options.databaseName = "bench";
        options.tableIds = {kNumbersId};
        pw::ExportSummary summary = pw::exportDatabase(*opened.database, opened.context, options);
        uint64_t rows = 0;
        for (const pw::TableExportSummary& table : summary.tables)
            if (table.objectId == kNumbersId) rows = table.rows;
        if (!summary.ok || rows != uint64_t(kRows)) state.SkipWithError(("export failed: " + summary.error).c_str());
    }
    std::filesystem::remove_all(out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kRows);
}
BENCHMARK(BM_Export)
    ->Arg(int(pw::ExportTarget::SqlScript))
    ->Arg(int(pw::ExportTarget::Csv))
    ->Arg(int(pw::ExportTarget::Sqlite))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
