// The record list's cost per display page: a 1000-row page of a 14-column
// table (shaped like the sample databases' order table, 3000 rows) decoded
// by the pager (its data pages read and decoded again, the rows copied into
// the page handed over, the row reports made), then shown by the grid (one
// model reset, columns sized to their texts, the visible cells drawn), and
// the whole path through the window (background thread, hand-over, grid).
// The fixture file is written once into the temporary folder; the page
// cache is warm. Runs offscreen.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTableView>
#include <filesystem>
#include <memory>

#include "presentation/ObjectDisplay.h"
#include "presentation/RecordPager.h"
#include "rows/OpenedDatabase.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/WideTableFixture.h"
#include "ui/ContentPane.h"
#include "ui/DisplayFlow.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/OpenCommand.h"
#include "ui/Prompter.h"
#include "ui/RecordGrid.h"

namespace {

using namespace pw;

constexpr int32_t kRows = 3000;

std::filesystem::path fixturePath() {
    static const std::filesystem::path path = [] {
        auto file = std::filesystem::temp_directory_path() / "pagewright-bench-wide.mdf";
        fixtures::writeWideTableDatabase(file, kRows);
        return file;
    }();
    return path;
}

// Keeps the page the pager hands over.
class KeepingSink : public ContentSink {
public:
    void showRecordPage(std::shared_ptr<const RecordPage> shown) override { page = std::move(shown); }
    void clearRecordList() override { page.reset(); }
    void showRecordList(bool) override {}
    void setDefinitionText(const std::string&) override {}
    void setPageLabel(const std::string&) override {}
    void setPreviousEnabled(bool) override {}
    void setNextEnabled(bool) override {}
    void setCaptionText(const std::string&) override {}
    void appendLogLine(const std::string&) override {}
    void replaceLastLogLine(const std::string&) override {}
    void writeLogFileLines(const std::vector<std::string>& lines) override { reports += lines.size(); }
    void showProgress(bool) override {}
    std::shared_ptr<const RecordPage> page;
    size_t reports = 0;
};

struct PagerBench {
    fixtures::JobOwner context;
    EngineHolder engine;
    KeepingSink sink;
    std::unique_ptr<RecordPager> pager;

    PagerBench() {
        engine.database = OpenedDatabase::open(fixturePath().string(), context);
        const Database& catalog = engine.database->catalog();
        const int32_t table = catalog.findObject(fixtures::kWideTableName, "U ").objectId;
        pager = std::make_unique<RecordPager>(context, engine, sink);
        pager->showTableRecords(engine.database->selectTable(table), false);
    }
    // Display page 1 again: decoded from its data pages.
    std::shared_ptr<const RecordPage> decodePage() {
        pager->showDisplayPage(1);
        return sink.page;
    }
};

PagerBench& pagerBench() {
    static PagerBench bench;
    return bench;
}

// Decoding a display page: its data pages read and decoded with large
// values, the listed rows copied into the page, the row reports made.
void BM_DecodeDisplayPage(benchmark::State& state) {
    PagerBench& bench = pagerBench();
    for (auto _ : state) {
        auto page = bench.decodePage();
        if (!page || page->rowCount() != size_t(kRowsPerDisplayPage)) state.SkipWithError("no full page");
        benchmark::DoNotOptimize(page);
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerDisplayPage);
}
BENCHMARK(BM_DecodeDisplayPage)->Unit(benchmark::kMillisecond);

// Showing a decoded page: the model reset, the columns sized to their
// texts, the filter boxes, and the grid drawn once.
void BM_ShowPageInGrid(benchmark::State& state) {
    PagerBench& bench = pagerBench();
    auto page = bench.decodePage();
    ui::RecordGrid grid;
    grid.resize(1200, 700);
    grid.show();
    QApplication::processEvents();
    // Alternate with an empty grid so that every iteration is a new table.
    for (auto _ : state) {
        grid.clear();
        grid.showPage(page);
        grid.view()->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerDisplayPage);
}
BENCHMARK(BM_ShowPageInGrid)->Unit(benchmark::kMillisecond);

// Showing the next page of the table already shown (paging): the model
// reset and the grid drawn; the columns and filter boxes stay.
void BM_ShowNextPageInGrid(benchmark::State& state) {
    PagerBench& bench = pagerBench();
    auto page = bench.decodePage();
    ui::RecordGrid grid;
    grid.resize(1200, 700);
    grid.show();
    grid.showPage(page);
    QApplication::processEvents();
    for (auto _ : state) {
        grid.showPage(page);
        grid.view()->viewport()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kRowsPerDisplayPage);
}
BENCHMARK(BM_ShowNextPageInGrid)->Unit(benchmark::kMillisecond);

// Answers every box at once.
class QuietPrompter : public ui::Prompter {
public:
    void message(QWidget*, const QString&, ui::PromptIcon) override {}
    bool askYesNo(QWidget*, const QString&, ui::PromptIcon) override { return false; }
};

// The whole path: "go to page 1" through the window (a background thread
// decodes, the page goes over to the window's thread, the grid shows it
// and the window is drawn).
void BM_WindowDisplayPage(benchmark::State& state) {
    static QuietPrompter prompter;
    ui::RunContext context;
    ui::MainWindow window(context, prompter);
    window.resize(1280, 800);
    window.show();
    window.opener().setOptionsProvider([](RecoveryOptions& options) {
        options.mdfPath = fixturePath().string();
        options.logFolder = std::filesystem::temp_directory_path().string() + "/";
        return true;
    });
    window.opener().openFile();
    window.waitForBackgroundThread();
    const TreeItem table = window.objectDisplay().treeBuilder().itemOfObject(
        window.engine().database->catalog().findObject(fixtures::kWideTableName, "U ").objectId);
    window.displays().displayObject(table);
    window.waitForBackgroundThread();
    for (auto _ : state) {
        window.displays().showRecordsPage(1);
        window.waitForBackgroundThread();
        window.repaint();
    }
    if (window.panes().content->rowCount() != kRowsPerDisplayPage) state.SkipWithError("no full page");
    state.SetItemsProcessed(state.iterations() * kRowsPerDisplayPage);
}
BENCHMARK(BM_WindowDisplayPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
