// Loading a large catalog: 100,000 objects (40,000 tables of 25 columns
// with a primary key each, 20,000 foreign keys, and the keys themselves) and
// 1,000,000 column rows, with their rowsets, units, physical layout rows,
// index rows and references. Measures the whole catalog load (the mapping
// pass excluded), a selection, and the listing summaries of every table.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "catalog/Database.h"
#include "storage/DatabaseFile.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/JobOwner.h"

namespace {

constexpr int32_t kTables = 40000;
constexpr int32_t kColumnsPerTable = 25;
constexpr int32_t kForeignKeys = 20000;
// With four object ids per table, the tables and their keys use ids from 100,000 up to 259,998.
constexpr int32_t kFirstTableId = 100000;

std::string tableName(int32_t index) { return "Table" + std::to_string(index); }

// Writes the fixture on the first call. An existing file of that name is reused as is, so changing
// the layout below needs a new file name.
const std::string& benchFile() {
    static std::string path = [] {
        std::string p = (std::filesystem::temp_directory_path() / "pagewright-bench-catalog-v2.mdf").string();
        std::error_code ec;
        if (std::filesystem::exists(p, ec)) return p;
        pw::fixtures::CatalogWriter writer;
        writer.addStandardScalarTypes();
        for (int32_t t = 0; t < kTables; ++t) {
            pw::fixtures::TableSpec table;
            // Each table takes four ids: the table itself, its primary key at +1, and its foreign
            // key at +2. Table 3 gets 100,012, 100,013 and 100,014.
            table.objectId = kFirstTableId + 4 * t;
            table.name = tableName(t);
            for (int32_t c = 0; c < kColumnsPerTable; ++c) {
                pw::fixtures::ColumnSpec column;
                column.name = "Column" + std::to_string(c);
                // Columns alternate between two system types: even columns use type 56 with length
                // 4, and odd ones use type 231 with length 100.
                column.systemTypeId = c % 2 ? 231 : 56;
                column.maxLength = c % 2 ? 100 : 4;
                // Only Column0 is declared not nullable.
                column.nullable = c != 0;
                table.columns.push_back(column);
            }
            table.primaryKey = {1};
            table.primaryKeyName = "PK_" + table.name;
            table.primaryKeyObjectId = table.objectId + 1;
            table.pageObjectId = 200 + t;
            // Row counts rise with the table index, from 0 to 39,999.
            table.rowCount = t;
            writer.addTable(table);
            // Tables 1 to 20,000 each reference the table before them. For example, table 1's key
            // 100,006 points from 100,004 to 100,000.
            if (t >= 1 && t <= kForeignKeys)
                writer.addForeignKey(table.objectId + 2, "FK_" + table.name, table.objectId, {1},
                                     kFirstTableId + 4 * (t - 1), {1});
        }
        pw::fixtures::catalogImage(writer, "CatalogBench").writeTo(p);
        return p;
    }();
    return path;
}

struct Opened {
    pw::fixtures::JobOwner context;
    std::unique_ptr<pw::DatabaseFile> file;
};

Opened& openedFile() {
    static Opened opened;
    // Opened lazily and kept for the whole process, shared by every benchmark in this file.
    if (!opened.file) opened.file = std::make_unique<pw::DatabaseFile>(benchFile(), false, opened.context);
    return opened;
}

void BM_CatalogLoad(benchmark::State& state) {
    Opened& opened = openedFile();
    size_t objects = 0, columns = 0;
    for (auto _ : state) {
        // Constructing the Database is the catalog load being timed; the sizes from the last load
        // are reported.
        pw::Database database(*opened.file);
        objects = database.objects().size();
        columns = database.contents().columns.size();
        benchmark::DoNotOptimize(database.contents().foreignKeyColumns.size());
    }
    state.counters["objects"] = double(objects);
    state.counters["columnRows"] = double(columns);
}
BENCHMARK(BM_CatalogLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_SelectTable(benchmark::State& state) {
    Opened& opened = openedFile();
    // Loaded once and kept, so only the selection is timed.
    static pw::Database database(*opened.file);
    int32_t next = 0;
    for (auto _ : state) {
        pw::TableSelection selection = database.selectTable(kFirstTableId + 4 * next);
        benchmark::DoNotOptimize(selection.layout.columns.size());
        // 7,919 shares no factor with 40,000, so the walk visits every table once before
        // repeating, in a scattered order: 0, 7,919, 15,838, and so on.
        next = (next + 7919) % kTables;
    }
}
BENCHMARK(BM_SelectTable)->Unit(benchmark::kMicrosecond);

void BM_ListEveryTable(benchmark::State& state) {
    Opened& opened = openedFile();
    static pw::Database database(*opened.file);
    for (auto _ : state) {
        int64_t rows = 0;
        for (const pw::CatalogObject& object : database.objects()) {
            // Objects whose type has no rows are skipped.
            if (pw::Database::isObjectWithoutRows(object.type)) continue;
            rows += database.catalogRowCount(object.objectId);
            rows += int64_t(database.dataPagesOf(object.objectId).size());
        }
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_ListEveryTable)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
