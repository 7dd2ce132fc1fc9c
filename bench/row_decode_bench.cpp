// Whole-table decoding of the demo's Payments table (ten in-row columns of
// mixed types): rows per second with one thread and with a decoding thread
// per core; the large values of Documents (bytes per second); and the
// allocations a decode makes once warm, counted by a counting allocator
// (the goal: none per record).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "bench/BenchDemo.h"

namespace {

std::atomic<uint64_t> allocations{0};

}  // namespace

// Every allocation of the process is counted (the counts are read around
// the measured work).
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace pw;

uint64_t readAll(bench::OpenedDemo& demo, const TableSelection& table, unsigned threads, uint64_t* pages = nullptr) {
    TableReadOptions options = demo.database->readOptions();
    options.decodeThreads = threads;
    auto reader = demo.database->readTable(table, options);
    uint64_t rows = 0;
    TableReadResult result = reader->read([&](const RowBatch& batch) {
        rows += batch.size();
        benchmark::DoNotOptimize(batch.size() ? batch.row(0).size() : 0);
        return true;
    });
    if (pages) *pages = result.pagesRead;
    return rows;
}

void BM_DecodePayments(benchmark::State& state) {
    bench::OpenedDemo* demo = bench::openedDemo();
    if (!demo) {
        state.SkipWithError("the demo database could not be written or opened");
        return;
    }
    const unsigned threads = unsigned(state.range(0));
    uint64_t rows = 0;
    for (auto _ : state) rows += readAll(*demo, demo->payments, threads);
    if (rows != uint64_t(state.iterations()) * bench::benchRows()) state.SkipWithError("rows lost");
    state.SetItemsProcessed(int64_t(rows));
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
// 1: the single-threaded read; 0: a decoding thread per core.
BENCHMARK(BM_DecodePayments)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DecodeDocuments(benchmark::State& state) {
    bench::OpenedDemo* demo = bench::openedDemo();
    if (!demo) {
        state.SkipWithError("the demo database could not be written or opened");
        return;
    }
    uint64_t bytes = 0;
    for (auto _ : state) {
        TableReadOptions options = demo->database->readOptions();
        options.decodeThreads = unsigned(state.range(0));
        auto reader = demo->database->readTable(demo->documents, options);
        reader->read([&](const RowBatch& batch) {
            for (size_t r = 0; r < batch.size(); ++r)
                for (const Value& value : batch.row(r)) bytes += value.bytes.size();
            return true;
        });
    }
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_DecodeDocuments)->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Allocations of a single-threaded read of Payments once the reader is
// made and warm: per page (the reader's bookkeeping) and per record.
void BM_DecodeAllocations(benchmark::State& state) {
    bench::OpenedDemo* demo = bench::openedDemo();
    if (!demo) {
        state.SkipWithError("the demo database could not be written or opened");
        return;
    }
    uint64_t counted = 0, rows = 0, pages = 0;
    for (auto _ : state) {
        TableReadOptions options = demo->database->readOptions();
        options.decodeThreads = 1;
        auto reader = demo->database->readTable(demo->payments, options);
        RowBatch copy;
        uint64_t before = 0;
        uint64_t seen = 0;
        TableReadResult result = reader->read([&](const RowBatch& batch) {
            // The first page warms the buffers up; counting starts after it.
            if (seen++ == 0) before = allocations.load();
            else rows += batch.size();
            return true;
        });
        counted += allocations.load() - before;
        pages += result.pagesRead - 1;
    }
    state.counters["allocations/page"] = pages ? double(counted) / double(pages) : 0;
    state.counters["allocations/record"] = rows ? double(counted) / double(rows) : 0;
}
BENCHMARK(BM_DecodeAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
