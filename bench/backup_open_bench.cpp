// Opening a backup: walking its blocks and building the page index (every
// extent's headers read, compressed chunks decoded once) or finding pages
// by bisection of the data streams, on corpus backups
// when ../shared/corpus is present, and on a 64 MiB hand-built backup in
// memory, plain and compressed.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <memory>

#include "storage/backup/BackupPageSource.h"
#include "storage/backup/BackupSetList.h"
#include "storage/backup/ByteSource.h"
#include "tools/fixtures/BackupFixture.h"

namespace {

using namespace pw;

// Resolves a corpus file relative to the source tree. An empty string means it is not a regular
// file there, and callers turn that into a skipped benchmark.
std::string corpusBackup(const std::string& name) {
    std::filesystem::path path = std::filesystem::path(PW_SOURCE_DIR) / ".." / "shared" / "corpus" / "files" / name;
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) ? path.string() : std::string();
}

void openCorpusBackup(benchmark::State& state, const std::string& name) {
    const std::string path = corpusBackup(name);
    if (path.empty()) {
        state.SkipWithError("corpus backup absent");
        return;
    }
    uint64_t pages = 0;
    for (auto _ : state) {
        // Each iteration constructs the source from the file, and that construction is the opening
        // being timed. The page count from the last iteration is reported.
        BackupPageSource source({path});
        pages = source.indexStats().pagesPlaced;
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = double(pages);
    // Throughput counts the whole file size once per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}

void BM_OpenPlainCorpusBackup(benchmark::State& state) {
    openCorpusBackup(state, "bak_examsys_sql2017_v869_c782_ahmedashrafbekhet.bak");
}
BENCHMARK(BM_OpenPlainCorpusBackup)->Unit(benchmark::kMillisecond);

void BM_OpenCompressedCorpusBackup(benchmark::State& state) {
    openCorpusBackup(state, "bak_schooldb_sql2022_v957_COMPRESSED_BelalMuhamed.bak");
}
BENCHMARK(BM_OpenCompressedCorpusBackup)->Unit(benchmark::kMillisecond);

// Times listBackupSets alone on a compressed corpus file; the benchmark is skipped when the file
// is absent.
void BM_ListSetsCompressedCorpusBackup(benchmark::State& state) {
    const std::string path = corpusBackup("bak_tsqlv4_sql2016_v852_COMPRESSED_JoeyCheung.bak");
    if (path.empty()) {
        state.SkipWithError("corpus backup absent");
        return;
    }
    for (auto _ : state) {
        BackupSetListing listing = listBackupSets(path);
        benchmark::DoNotOptimize(listing.sets.size());
    }
}
BENCHMARK(BM_ListSetsCompressedCorpusBackup)->Unit(benchmark::kMillisecond);

// 1,024 extents (64 MiB of pages) of data pages.
struct LargeBackup {
    // The writer's output, uncompressed.
    std::vector<uint8_t> plain;
    // The same backup passed through compressBackupFixture with the writer's tape size.
    std::vector<uint8_t> compressed;
};

const LargeBackup& largeBackup() {
    // Built once on first use and shared by every benchmark below. Each benchmark calls this
    // before its timing loop starts, so building it is never timed.
    static const LargeBackup built = [] {
        constexpr uint32_t kExtents = 1024;
        LargeBackup b;
        fixtures::FixtureSet set;
        // 1,024 extents of 8 pages each make the 8,192 pages that the benchmarks check for and
        // read.
        set.dataStreams = {fixtures::fixtureDatabasePages(kExtents, kExtents * 8, kExtents * 8, "bench", 957, 0x5A)};
        fixtures::MtfFixtureWriter writer;
        writer.addSet(set);
        b.plain = writer.bytes();
        b.compressed = fixtures::compressBackupFixture(b.plain, writer.tapeSize());
        return b;
    }();
    return built;
}

void openMemory(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    // The byte source is made once, outside the loop, so that only the opening is timed.
    auto source = std::make_shared<MemoryByteSource>(bytes);
    uint64_t pages = 0;
    for (auto _ : state) {
        BackupPageSource backup(std::vector<std::shared_ptr<const ByteSource>>{source}, {"bench.bak"});
        pages = backup.indexStats().pagesPlaced;
        benchmark::DoNotOptimize(pages);
    }
    // 8,192 is 1,024 extents times 8 pages; any other count marks the run as failed.
    if (pages != 8192) state.SkipWithError("pages lost");
    state.counters["pages"] = double(pages);
    // Bytes processed are the placed pages times kPageSize, once per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pages * kPageSize));
}

void BM_OpenLargePlainBackup(benchmark::State& state) { openMemory(state, largeBackup().plain); }
BENCHMARK(BM_OpenLargePlainBackup)->Unit(benchmark::kMillisecond);

void BM_OpenLargeCompressedBackup(benchmark::State& state) { openMemory(state, largeBackup().compressed); }
BENCHMARK(BM_OpenLargeCompressedBackup)->Unit(benchmark::kMillisecond);

// Opening with pages found by bisection of the data stream (no index), then
// reading the boot page and 64 pages spread over the file.
void BM_OpenLargePlainBackupOnDemand(benchmark::State& state) {
    auto source = std::make_shared<MemoryByteSource>(largeBackup().plain);
    BackupOpenOptions options;
    // Asks the source to find pages by bisection instead of building the index at open.
    options.findPagesOnDemand = true;
    std::array<uint8_t, kPageSize> page{};
    for (auto _ : state) {
        BackupPageSource backup(std::vector<std::shared_ptr<const ByteSource>>{source}, {"bench.bak"}, options);
        // Steps of 128 over 8,192 pages read pages 0, 128, … 8,064 of file 1, which is 64 pages.
        for (int32_t p = 0; p < 8192; p += 128)
            benchmark::DoNotOptimize(backup.readPage(PagePointer{1, p}, std::span<uint8_t, kPageSize>(page)));
        // If the source built its index anyway, the run reports an error instead of a misleading
        // time.
        if (!backup.findsPagesOnDemand()) state.SkipWithError("the index was built");
    }
}
BENCHMARK(BM_OpenLargePlainBackupOnDemand)->Unit(benchmark::kMillisecond);

// Every page read in order, through the index or by bisection.
void readAllPlain(benchmark::State& state, bool onDemand) {
    auto source = std::make_shared<MemoryByteSource>(largeBackup().plain);
    BackupOpenOptions options;
    options.findPagesOnDemand = onDemand;
    // Opened once before the loop, so only the reads are timed.
    BackupPageSource backup(std::vector<std::shared_ptr<const ByteSource>>{source}, {"bench.bak"}, options);
    std::array<uint8_t, kPageSize> page{};
    for (auto _ : state) {
        for (int32_t p = 0; p < 8192; ++p)
            benchmark::DoNotOptimize(backup.readPage(PagePointer{1, p}, std::span<uint8_t, kPageSize>(page)));
    }
    // Checked after the loop. A source that built its index would make the on-demand figure
    // meaningless, so the run is marked as failed.
    if (onDemand && !backup.findsPagesOnDemand()) state.SkipWithError("the index was built");
    // Each iteration reads 8,192 pages of kPageSize bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * 8192 * int64_t(kPageSize));
}
void BM_ReadAllPagesPlainIndexed(benchmark::State& state) { readAllPlain(state, false); }
BENCHMARK(BM_ReadAllPagesPlainIndexed)->Unit(benchmark::kMillisecond);
void BM_ReadAllPagesPlainOnDemand(benchmark::State& state) { readAllPlain(state, true); }
BENCHMARK(BM_ReadAllPagesPlainOnDemand)->Unit(benchmark::kMillisecond);

// Every page of the compressed backup read in order after opening.
void BM_ReadAllPagesCompressed(benchmark::State& state) {
    auto source = std::make_shared<MemoryByteSource>(largeBackup().compressed);
    // Opened with default options, so pages are reached through the index built while opening.
    BackupPageSource backup(std::vector<std::shared_ptr<const ByteSource>>{source}, {"bench.bak"});
    std::array<uint8_t, kPageSize> page{};
    for (auto _ : state) {
        for (int32_t p = 0; p < 8192; ++p)
            benchmark::DoNotOptimize(backup.readPage(PagePointer{1, p}, std::span<uint8_t, kPageSize>(page)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 8192 * int64_t(kPageSize));
}
BENCHMARK(BM_ReadAllPagesCompressed)->Unit(benchmark::kMillisecond);

}  // namespace
