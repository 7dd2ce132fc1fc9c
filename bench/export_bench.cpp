// Export of the demo's Payments table to each target, against the text the
// rows verb makes of the same rows (tsv, decoded and formatted on the
// decoding threads): rows per second of each, one decoding thread per core.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/BenchDemo.h"
#include "export/Exporter.h"
#include "export/RowText.h"

namespace {

using namespace pw;

// Baseline: reads every Payments row and formats it as TSV without writing anything.
void BM_RowsTsv(benchmark::State& state) {
    bench::OpenedDemo* demo = bench::openedDemo();
    if (!demo) {
        state.SkipWithError("the demo database could not be written or opened");
        return;
    }
    uint64_t rows = 0, bytes = 0;
    for (auto _ : state) {
        auto reader = demo->database->readTable(demo->payments, demo->database->readOptions());
        reader->read(
            [&](const RowBatch& batch) {
                rows += batch.size();
                bytes += batch.prepared().bytes.size();
                return true;
            },
            [](RowBatch& batch) {
                for (size_t r = 0; r < batch.size(); ++r)
                    appendRowLine(batch.prepared().bytes, batch.row(r), RowTextFormat::Tsv);
            });
    }
    // rows accumulates over every iteration, so it is compared with the iteration count times the
    // configured row count.
    if (rows != uint64_t(state.iterations()) * bench::benchRows()) state.SkipWithError("rows lost");
    state.SetItemsProcessed(int64_t(rows));
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_RowsTsv)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Export(benchmark::State& state) {
    bench::OpenedDemo* demo = bench::openedDemo();
    if (!demo) {
        state.SkipWithError("the demo database could not be written or opened");
        return;
    }
    // The benchmark argument is the ExportTarget value.
    const auto target = ExportTarget(state.range(0));
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "pagewright-bench-export-out";
    for (auto _ : state) {
        // Removing the previous output is kept out of the timing.
        state.PauseTiming();
        std::filesystem::remove_all(out);
        state.ResumeTiming();
        ExportOptions options;
        options.target = target;
        // SQLite gets a file inside the folder; the other targets get the folder itself.
        options.outputPath = (target == ExportTarget::Sqlite ? out / "out.sqlite" : out).string();
        options.databaseName = "bench";
        options.tableIds = {fixtures::kPaymentsTableId};
        ExportSummary summary = exportDatabase(*demo->database, demo->context, options);
        const uint64_t rows = summary.tables.empty() ? 0 : summary.tables.front().rows;
        // A failed export, or a row count other than the configured one, marks the run as failed.
        if (!summary.ok || rows != bench::benchRows()) state.SkipWithError(("export failed: " + summary.error).c_str());
    }
    std::filesystem::remove_all(out);
    // Items are the configured rows per iteration, not a measured count.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bench::benchRows()));
}
BENCHMARK(BM_Export)
    ->ArgName("target")  // 0 sql, 1 csv, 2 sqlite (ExportTarget)
    ->Arg(int(ExportTarget::SqlScript))
    ->Arg(int(ExportTarget::Csv))
    ->Arg(int(ExportTarget::Sqlite))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
