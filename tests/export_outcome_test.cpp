// An export that is stopped says so inside its output: the scaled demo
// database (20,000 payments) is exported to each target and stopped once
// part of the Payments table is written. The output then names the table
// and the row where it stopped and lists the table never reached (the
// script's closing comment, SQLite's _export table, the CSV folder's
// _export.csv), and holds exactly the rows it says it holds.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/CsvWriter.h"
#include "export/Exporter.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/DemoDatabase.h"
#include "tools/fixtures/JobOwner.h"

namespace pw {
namespace {

constexpr uint64_t kPayments = 20000;

// A writer that asks the run to stop once `stopAfter` rows of one table
// went through it, as the user's Stop (or a signal) would; or, with
// `fail`, fails there as a full disk would.
class StopAfterRows : public TableWriter {
public:
    static constexpr const char* kFailure = "no space left on the device";

    StopAfterRows(std::unique_ptr<TableWriter> inner, fixtures::JobOwner& context, std::string table,
                  uint64_t stopAfter, bool fail = false)
        : inner_(std::move(inner)), context_(context), table_(std::move(table)), stopAfter_(stopAfter), fail_(fail) {}

    TableStart beginTable(const TableSchema& table) override {
        counting_ = table.outputName == table_;
        return mirrored(inner_->beginTable(table));
    }
    bool writeRow(const RowView& row) override {
        count(1);
        return mirrored(inner_->writeRow(row));
    }
    void prepareBatch(RowBatch& rows, ColumnMap columns) const override { inner_->prepareBatch(rows, columns); }
    bool writeBatch(const RowBatch& rows, ColumnMap columns) override {
        if (fail_ && counting_ && seen_ >= stopAfter_) {
            error_ = kFailure;
            return false;
        }
        const bool written = mirrored(inner_->writeBatch(rows, columns));
        seen_ += counting_ ? rows.size() : 0;
        if (!fail_ && counting_ && seen_ >= stopAfter_) context_.stop.request();
        return written;
    }
    bool endTable() override { return mirrored(inner_->endTable()); }
    bool finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) override {
        return mirrored(inner_->finish(tables, modules));
    }
    bool writeOutcome(const ExportSummary& summary) override { return mirrored(inner_->writeOutcome(summary)); }
    std::string currentPath() const override { return inner_->currentPath(); }

private:
    template <typename T>
    T mirrored(T result) {
        error_ = inner_->error();
        existingOutput_ = inner_->existingOutput();
        undecodable_ = inner_->undecodableValues();
        return result;
    }
    void count(size_t rows) {
        if (counting_ && (seen_ += rows) >= stopAfter_ && !fail_) context_.stop.request();
    }

    std::unique_ptr<TableWriter> inner_;
    fixtures::JobOwner& context_;
    std::string table_;
    uint64_t stopAfter_;
    bool fail_;
    bool counting_ = false;
    uint64_t seen_ = 0;
};

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// The manifest as table -> (status, rows_written, stopped_at), from the
// target's own form of it.
struct ManifestEntry {
    std::string status;
    uint64_t rows = 0;
    std::string stoppedAt;
};
using Manifest = std::map<std::string, ManifestEntry>;

Manifest sqliteManifest(const std::filesystem::path& file, uint64_t& paymentRowsHeld) {
    Manifest manifest;
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) return manifest;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT \"table\", status, rows_written, stopped_at FROM _export", -1, &query,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            auto text = [&](int c) {
                const unsigned char* value = sqlite3_column_text(query, c);
                return value ? std::string(reinterpret_cast<const char*>(value)) : std::string();
            };
            manifest[text(0)] = {text(1), uint64_t(sqlite3_column_int64(query, 2)), text(3)};
        }
    }
    sqlite3_finalize(query);
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM Payments", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW)
        paymentRowsHeld = uint64_t(sqlite3_column_int64(query, 0));
    sqlite3_finalize(query);
    sqlite3_close(db);
    return manifest;
}

// The manifest's lines split on commas (its fields hold no commas, quotes
// or line breaks here: checked by the field count).
Manifest csvManifest(const std::filesystem::path& file) {
    Manifest manifest;
    std::string text = fileText(file);
    size_t start = text.find("\r\n");
    EXPECT_EQ(text.substr(0, start),
              "table,output_name,status,rows_written,undecodable_values,damage_count,damage,stopped_at,"
              "columns_left_out,note");
    while (start != std::string::npos && start + 2 < text.size()) {
        const size_t end = text.find("\r\n", start + 2);
        const std::string line = text.substr(start + 2, end - start - 2);
        std::vector<std::string> fields;
        size_t from = 0;
        for (size_t comma = line.find(',');; comma = line.find(',', from)) {
            fields.push_back(line.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        EXPECT_EQ(fields.size(), 10u) << line;
        if (fields.size() == 10) manifest[fields[0]] = {fields[2], std::stoull(fields[3]), fields[7]};
        start = end;
    }
    return manifest;
}

TEST(ExportOutcome, AStoppedExportMarksItselfInEveryTarget) {
    test::TempDir dir;
    const std::filesystem::path demo = dir.file("demo.mdf");
    ASSERT_TRUE(fixtures::writeScaledDemoDatabase(demo, kPayments));
    constexpr uint64_t kStopAfter = 1000;
    for (ExportTarget target : {ExportTarget::SqlScript, ExportTarget::Sqlite, ExportTarget::Csv}) {
        const std::string label = target == ExportTarget::SqlScript ? "sql"
                                  : target == ExportTarget::Sqlite  ? "sqlite"
                                                                    : "csv";
        SCOPED_TRACE(label);
        fixtures::JobOwner context;
        auto database = OpenedDatabase::open(demo.string(), context);
        ASSERT_TRUE(database);
        ExportOptions options;
        options.target = target;
        options.databaseName = "demo";
        const std::filesystem::path out = dir.file(label);
        std::filesystem::create_directories(out);
        options.outputPath = target == ExportTarget::Sqlite ? (out / "demo.sqlite").string() : out.string();
        StopAfterRows writer(makeTableWriter(options, {}, 0), context, "Payments", kStopAfter);
        const ExportSummary summary = exportDatabase(*database, context, options, writer);

        // The engine's account.
        ASSERT_TRUE(summary.ok) << summary.error;
        EXPECT_TRUE(summary.stopped);
        std::map<std::string, const TableExportSummary*> byName;
        for (const TableExportSummary& table : summary.tables) byName[table.table] = &table;
        ASSERT_TRUE(byName.count("dbo.Payments") && byName.count("dbo.Documents") && byName.count("dbo.Customers"));
        const TableExportSummary& payments = *byName["dbo.Payments"];
        EXPECT_EQ(payments.status, TableExportStatus::Stopped);
        EXPECT_GE(payments.rows, kStopAfter);
        EXPECT_LT(payments.rows, kPayments);
        EXPECT_NE(payments.lastRowOrigin.find("page 1:"), std::string::npos) << payments.lastRowOrigin;
        EXPECT_EQ(byName["dbo.Documents"]->status, TableExportStatus::NotWritten);
        EXPECT_EQ(byName["dbo.Customers"]->status, TableExportStatus::Complete);
        const std::string stoppedAt = "after row " + std::to_string(payments.rows);

        if (target == ExportTarget::SqlScript) {
            const std::string script = fileText(out / "demo.sql");
            // The rows the script inserts: each of Payments' value lists starts with a row's PaymentID.
            const size_t begin = script.find("INSERT INTO [dbo].[Payments]");
            ASSERT_NE(begin, std::string::npos);
            const size_t tail = script.rfind("\r\n-- Export ");
            ASSERT_NE(tail, std::string::npos);
            const std::string closing = script.substr(tail + 2);
            EXPECT_NE(closing.find("-- Export stopped before it was complete"), std::string::npos) << closing;
            EXPECT_NE(closing.find("dbo.Payments: stopped " + stoppedAt), std::string::npos) << closing;
            EXPECT_NE(closing.find("-- Not written: dbo.Documents\r\n"), std::string::npos) << closing;
            EXPECT_TRUE(closing.ends_with("\r\n"));
            // Every batch begun was ended: the last statement before the comment is complete.
            EXPECT_NE(script.substr(0, tail).rfind("GO\r\n"), std::string::npos);
            EXPECT_EQ(script.find("[dbo].[Documents]"), std::string::npos);
            const std::string payments = script.substr(begin, tail - begin);
            EXPECT_EQ(countOf(payments, "\r\n("), byName["dbo.Payments"]->rows);
        } else {
            Manifest manifest;
            uint64_t held = 0;
            if (target == ExportTarget::Sqlite) {
                manifest = sqliteManifest(out / "demo.sqlite", held);
            } else {
                manifest = csvManifest(out / CsvWriter::kManifestFile);
                const std::string csv = fileText(out / "Payments.csv");
                held = countOf(csv, "\r\n") - 1;  // the header line
                EXPECT_FALSE(std::filesystem::exists(out / "Documents.csv"));
            }
            ASSERT_TRUE(manifest.count("dbo.Payments"));
            EXPECT_EQ(manifest["dbo.Payments"].status, "stopped");
            EXPECT_EQ(manifest["dbo.Payments"].rows, payments.rows);
            EXPECT_EQ(manifest["dbo.Payments"].stoppedAt.rfind(stoppedAt + " (from page 1:", 0), 0u)
                << manifest["dbo.Payments"].stoppedAt;
            EXPECT_EQ(held, payments.rows);
            EXPECT_EQ(manifest["dbo.Documents"].status, "not written");
            EXPECT_EQ(manifest["dbo.Documents"].rows, 0u);
            EXPECT_EQ(manifest["dbo.Customers"].status, "complete");
            EXPECT_EQ(manifest.size(), summary.tables.size());
        }
    }
}

// A target that fails within Payments: the export fails (exit 1 on the
// command line), and what was written says so: Payments failed after the
// rows written, Documents not written, the target's reason kept.
TEST(ExportOutcome, AFailedExportMarksItselfInEveryTarget) {
    test::TempDir dir;
    const std::filesystem::path demo = dir.file("demo.mdf");
    ASSERT_TRUE(fixtures::writeScaledDemoDatabase(demo, kPayments));
    for (ExportTarget target : {ExportTarget::SqlScript, ExportTarget::Sqlite, ExportTarget::Csv}) {
        const std::string label = target == ExportTarget::SqlScript ? "sql"
                                  : target == ExportTarget::Sqlite  ? "sqlite"
                                                                    : "csv";
        SCOPED_TRACE(label);
        fixtures::JobOwner context;
        auto database = OpenedDatabase::open(demo.string(), context);
        ASSERT_TRUE(database);
        ExportOptions options;
        options.target = target;
        options.databaseName = "demo";
        const std::filesystem::path out = dir.file(label);
        std::filesystem::create_directories(out);
        options.outputPath = target == ExportTarget::Sqlite ? (out / "demo.sqlite").string() : out.string();
        StopAfterRows writer(makeTableWriter(options, {}, 0), context, "Payments", 1000, true);
        const ExportSummary summary = exportDatabase(*database, context, options, writer);
        EXPECT_FALSE(summary.ok);
        EXPECT_EQ(summary.error, StopAfterRows::kFailure);
        const TableExportSummary* payments = nullptr;
        for (const TableExportSummary& table : summary.tables)
            if (table.table == "dbo.Payments") payments = &table;
        ASSERT_NE(payments, nullptr);
        EXPECT_EQ(payments->status, TableExportStatus::Failed);
        EXPECT_GE(payments->rows, 1000u);
        if (target == ExportTarget::SqlScript) {
            const std::string script = fileText(out / "demo.sql");
            const size_t tail = script.rfind("\r\n-- Export ");
            ASSERT_NE(tail, std::string::npos);
            EXPECT_EQ(script.substr(tail + 2),
                      std::string("-- Export failed: ") + StopAfterRows::kFailure + ": 5 tables, 1 not written\r\n" +
                          "-- It ended in dbo.Payments: failed after row " + std::to_string(payments->rows) +
                          " (the last written came from " + payments->lastRowOrigin + ")\r\n" +
                          "-- Not written: dbo.Documents\r\n");
            continue;
        }
        uint64_t held = 0;
        Manifest manifest = target == ExportTarget::Sqlite ? sqliteManifest(out / "demo.sqlite", held)
                                                           : csvManifest(out / CsvWriter::kManifestFile);
        EXPECT_EQ(manifest["dbo.Payments"].status, "failed");
        EXPECT_EQ(manifest["dbo.Payments"].rows, payments->rows);
        EXPECT_EQ(manifest["dbo.Documents"].status, "not written");
        EXPECT_EQ(manifest["dbo.Customers"].status, "complete");
        if (target == ExportTarget::Sqlite) {
            EXPECT_EQ(held, payments->rows);  // the rows before the failure are kept
        }
    }
}

}  // namespace
}  // namespace pw
