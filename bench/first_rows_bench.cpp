// Latency of the first rows: from a catalog already loaded to the first
// 1000 rows of Payments in hand (the reader made, its pages planned, the
// first pages read and decoded), the read then ended; the goal is well
// under 100 ms whatever the table's size (PW_BENCH_ROWS).

#include <benchmark/benchmark.h>

#include "bench/BenchDemo.h"

namespace {

using namespace pw;

constexpr uint64_t kFirstRows = 1000;

void BM_FirstThousandRows(benchmark::State& state) {
    bench::OpenedDemo* demo = bench::openedDemo();
    if (!demo) {
        state.SkipWithError("the demo database could not be written or opened");
        return;
    }
    for (auto _ : state) {
        TableReadOptions options = demo->database->readOptions();
        options.decodeThreads = unsigned(state.range(0));
        auto reader = demo->database->readTable(demo->payments, options);
        uint64_t rows = 0;
        reader->read([&](const RowBatch& batch) {
            rows += batch.size();
            return rows < kFirstRows;
        });
        if (rows < kFirstRows) state.SkipWithError("fewer rows than asked for");
    }
}
BENCHMARK(BM_FirstThousandRows)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
