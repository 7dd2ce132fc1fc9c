// The loss of a table, as the desktop application shows it: a copy of a
// real Northwind file with one data page of Orders zeroed (made in a
// temporary folder) shows the tree's badge with its tooltip, the banner
// above the grid with the counts, the Damage pane's entry for the page, and
// the page view at that page when the entry is clicked. The pristine file
// shows none of it.
//
// The expected counts come from outside the code under test: the catalog
// count from the corpus truth (truth/rowcounts.tsv), the rows lost from the
// slot count the zeroed page held, read from its header bytes.

#include <QLabel>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

#include "catalog/Database.h"
#include "presentation/ObjectDisplay.h"
#include "rows/OpenedDatabase.h"
#include "storage/PageGeometry.h"
#include "tests/TestSupport.h"
#include "ui/ContentPane.h"
#include "ui/DamageBanner.h"
#include "ui/DamagePane.h"
#include "ui/LogList.h"
#include "ui/PageView.h"
#include "ui/StatusBar.h"
#include "ui/tests/GuiTestSupport.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

const char* const kNorthwind = "pair_northwnd_sql2008_v655_c539_mikebrind.mdf";
const char* const kTable = "Orders";
// Where a page header keeps its slot count (two bytes, little-endian), by
// the page format.
constexpr size_t kSlotCountOffset = 22;

// The catalog row count the truth gives the table.
int64_t truthCatalogRows(const std::string& file, const std::string& table) {
    for (const auto& row : pw::test::readTsv(pw::test::corpusDir() / "truth" / "rowcounts.tsv"))
        if (row.at("file") == file && row.at("schema") == "dbo" && row.at("table") == table)
            return std::stoll(row.at("catalog_rows"));
    return -1;
}

// A data page of the table in the pristine file (the page to zero: any of
// its pages will do, the middle one is taken).
int32_t aDataPageOf(const std::string& path, const std::string& table) {
    auto opened = OpenedDatabase::open(path, JobControl{});
    if (!opened) return -1;
    const TableSelection selection = opened->selectTable(opened->catalog().findObject(table, "U ").objectId);
    TableReadOptions options = opened->readOptions();
    options.listPagesRead = true;
    auto reader = opened->readTable(selection, options);
    reader->read([](const RowBatch&) { return true; });
    const std::vector<PagePointer>& pages = reader->pagesRead();
    return pages.empty() ? -1 : pages[pages.size() / 2].pageNumber;
}

class DamageViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        prompter_.clear();
        prompter_.answer = true;
        context_ = std::make_unique<RunContext>();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        window_.reset();
        context_.reset();
    }

    void aZeroedPageShowsBadgeBannerAndEntries() {
        if (!requireCorpus()) return;
        const std::filesystem::path pristine = pw::test::corpusFile(kNorthwind);
        const int64_t catalogRows = truthCatalogRows(kNorthwind, kTable);
        QCOMPARE(catalogRows, int64_t(830));
        const int32_t page = aDataPageOf(pristine.string(), kTable);
        QVERIFY(page > 0);

        std::vector<uint8_t> bytes = pw::test::readFileBytes(pristine);
        const size_t start = size_t(page) * kPageSize;
        QVERIFY(bytes.size() >= start + kPageSize);
        // The records the page held: its slot count.
        const int heldRecords = bytes[start + kSlotCountOffset] | (bytes[start + kSlotCountOffset + 1] << 8);
        QVERIFY(heldRecords > 0);
        std::fill(bytes.begin() + long(start), bytes.begin() + long(start + kPageSize), uint8_t(0));
        pw::test::TempDir folder;
        const std::filesystem::path copy = folder.file("northwind_damaged.mdf");
        pw::test::writeFileBytes(copy, bytes);

        const TreeItem orders = openAndShow(QString::fromStdString(copy.string()), folder);
        QVERIFY(orders != kNoTreeItem);

        // The tree's badge and tooltip.
        ObjectTree* tree = window_->panes().tree();
        QVERIFY(tree->hasDamageMark(orders));
        const QString tip = tree->widgetItem(orders)->toolTip(0);
        QVERIFY2(tip.contains(QStringLiteral("Loss in this table: ")), qPrintable(tip));

        // The banner with the counts.
        DamageBanner* banner = window_->panes().content->damageBanner();
        QVERIFY(banner->isVisible());
        const QString expected = QStringLiteral("%1 of %2 rows read (catalog count); 1 page lost")
                                     .arg(catalogRows - heldRecords)
                                     .arg(catalogRows);
        QVERIFY2(banner->text().startsWith(expected), qPrintable(banner->text() + " / " + expected));
        QVERIFY(banner->label()->text().contains(QStringLiteral("Details")));

        // The summary in the status bar and the log pane.
        const QString summary = QStringLiteral("dbo.Orders: ") + banner->text();
        QCOMPARE(window_->panes().status->damageLabel()->text(), summary);
        QVERIFY(window_->panes().logList()->lines().contains(summary));

        // Details: the Damage pane lists the zeroed page.
        DamagePane& pane = window_->damagePane();
        QVERIFY(!pane.isVisible());
        emit banner->label()->linkActivated(QStringLiteral("details"));
        QVERIFY(pane.isVisible());
        QTableWidget* list = pane.table();
        const QString pageText = QStringLiteral("1:%1").arg(page);
        int row = -1;
        for (int r = 0; r < list->rowCount(); ++r) {
            QCOMPARE(list->item(r, DamagePane::TableColumn)->text(), QStringLiteral("dbo.Orders"));
            QVERIFY(!list->item(r, DamagePane::KindColumn)->text().isEmpty());
            QVERIFY(!list->item(r, DamagePane::ReasonColumn)->text().isEmpty());
            if (row < 0 && list->item(r, DamagePane::PageColumn)->text() == pageText) row = r;
        }
        QVERIFY2(row >= 0, qPrintable(pageText));

        // A click on the entry: the page view at that page.
        PageView* view = window_->sideViews().pageView();
        QVERIFY(!view->isVisible());
        list->scrollToItem(list->item(row, DamagePane::PageColumn));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row, DamagePane::PageColumn)).center());
        QVERIFY(view->isVisible());
        QCOMPARE(view->inspection().page.pageNumber, page);
        QCOMPARE(view->inspection().page.fileNumber, int16_t(1));
    }

    void thePristineFileShowsNoneOfIt() {
        if (!requireCorpus()) return;
        pw::test::TempDir folder;
        const TreeItem orders = openAndShow(QString::fromStdString(pw::test::corpusFile(kNorthwind).string()), folder);
        QVERIFY(orders != kNoTreeItem);
        QVERIFY(window_->panes().content->rowCount() > 0);
        QVERIFY(!window_->panes().tree()->hasDamageMark(orders));
        QVERIFY(!window_->panes().tree()->widgetItem(orders)->toolTip(0).contains(QStringLiteral("Loss")));
        QVERIFY(!window_->panes().content->damageBanner()->isVisible());
        QVERIFY(window_->panes().content->damageBanner()->text().isEmpty());
        QCOMPARE(window_->damagePane().table()->rowCount(), 0);
        QVERIFY(!window_->panes().status->damageLabel()->isVisible());
    }

private:
    // Opens `path` and clicks Orders; waits for its display and its check.
    TreeItem openAndShow(const QString& path, const pw::test::TempDir& folder) {
        useOptions(*window_, path, QString::fromStdString(folder.path().string()));
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        if (!window_->engine().hasDatabase()) return kNoTreeItem;
        const int32_t id = window_->engine().database->catalog().findObject(kTable, "U ").objectId;
        const TreeItem item = window_->objectDisplay().treeBuilder().itemOfObject(id);
        if (item == kNoTreeItem) return item;
        clickLabel(*window_, item);
        window_->waitForBackgroundThread();
        return item;
    }

    TestPrompter prompter_;
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

std::unique_ptr<QObject> makeDamageViewTest() { return std::make_unique<DamageViewTest>(); }

}  // namespace pw::ui::test

#include "DamageViewTest.moc"
