// The whole-file pass in the background: after the tree of the fast open is
// shown, the pass runs on its own thread; a file with pages no table owns
// gains a "Lost and found" folder whose units list their rows like tables;
// a sound file gains none; a file mapped at open runs no pass of its own;
// opening another file or closing the window during the pass stops it.
// Files opened through the allocation are corpus files and damaged copies
// of them (in a temporary folder).

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>

#include "presentation/ObjectDisplay.h"
#include "rows/OpenedDatabase.h"
#include "tools/fixtures/LostAndFoundFixture.h"
#include "tools/fixtures/PagingFixture.h"
#include "ui/BackgroundMapping.h"
#include "ui/ContentPane.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/StatusBar.h"
#include "ui/tests/GuiTestSupport.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

const QString kCompleted = QStringLiteral("Scanning process completed.");
const QString kBackgroundReason =
    QStringLiteral("the desktop application maps the whole file in the background to look for lost and found");

// The rows each user table of `path` holds, read as tables (ascending).
QList<int> userTableRows(const QString& path) {
    auto database = OpenedDatabase::open(path.toStdString());
    QList<int> rows;
    if (!database) return rows;
    for (const CatalogObject& object : database->catalog().objects()) {
        if (object.type != "U ") continue;
        const TableSelection selection = database->selectTable(object.objectId);
        auto reader = database->readTable(selection, database->readOptions());
        rows << int(reader->read([](const RowBatch&) { return true; }).rows);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A copy of `source` at `target` whose column table lost the pages its
// allocation gives (zeroed; its IAM pages are kept): the allocation is still
// followed, and every user table's pages belong to no table the catalog can
// read.
bool writeCopyWithoutColumns(const QString& source, const QString& target) {
    std::vector<int32_t> columnPages;
    {
        auto database = OpenedDatabase::open(source.toStdString());
        if (!database) return false;
        for (const PageEntry& entry : database->catalog().systemPagesOf(systemTable::kColumns))
            columnPages.push_back(entry.pageNumber);
    }
    if (columnPages.empty()) return false;
    std::ifstream in(source.toStdString(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int32_t page : columnPages) {
        if (uint64_t(page + 1) * kPageSize > bytes.size()) return false;
        std::fill(bytes.begin() + long(page) * long(kPageSize), bytes.begin() + long(page + 1) * long(kPageSize), 0);
    }
    std::ofstream out(target.toStdString(), std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

// The name of the unit of object `objectId`, index id 256: its allocation
// unit id is index id << 48 | object id << 16.
QString orphanName(int32_t objectId) {
    return QStringLiteral("#orphan:%1").arg((uint64_t(256) << 48) | (uint64_t(objectId) << 16));
}

class BackgroundMappingTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        prompter_.clear();
        prompter_.answer = true;
        folder_ = std::make_unique<QTemporaryDir>();
        context_ = std::make_unique<RunContext>();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
        window_->setTerminator([](int) {});
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        window_->waitForBackgroundThread();
        window_.reset();
        context_.reset();
    }

    void aFileMappedAtOpenListsItsLostAndFoundWithoutAPass() {
        // The fixture's boot page leads to no catalog: the open maps it.
        const QString path = folder_->filePath(QStringLiteral("lost.mdf"));
        QVERIFY(fixtures::writeLostAndFoundDatabase(std::filesystem::path(path.toStdString())));
        open(path);
        window_->waitForBackgroundMapping();
        QCOMPARE(QString::fromStdString(window_->engine().database->file().mappingReason()),
                 QStringLiteral("the allocation cannot be followed: the boot page names no first page of the catalog"));
        QVERIFY(!window_->panes().status->mappingLabel()->isVisible());

        const TreeFolders& f = window_->objectDisplay().treeBuilder().folders();
        QVERIFY(f.lostAndFound != kNoTreeItem);
        QCOMPARE(tree()->itemText(f.lostAndFound), QStringLiteral("Lost and found"));
        QCOMPARE(tree()->parentOf(f.lostAndFound), f.root);
        QCOMPARE(childTexts(f.lostAndFound),
                 (QStringList{orphanName(fixtures::kDroppedTableObjectId) + QStringLiteral("  (1 page, 2 rows)"),
                              orphanName(fixtures::kOddRecordsObjectId) + QStringLiteral("  (1 page, 1 row)")}));

        // A unit whose records fit Customers: its rows with the table's columns.
        QVERIFY(window_->displays().displayObject(tree()->firstChild(f.lostAndFound)) == 1);
        window_->waitForBackgroundThread();
        ContentPane* panel = window_->panes().content;
        QCOMPARE(panel->rowCount(), 2);
        QCOMPARE(panel->headerText(1), QStringLiteral("Name"));
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("7"));
        QCOMPARE(panel->cellText(0, 1), QStringLiteral("Grace"));
        QCOMPARE(panel->cellText(1, 1), QStringLiteral("NULL"));
        RecordGridModel* model = panel->grid()->model();
        QCOMPARE(model->originAt(0)->state, RowState::Orphan);
        QCOMPARE(model->page()->lostUnitId, (uint64_t(256) << 48) | (uint64_t(fixtures::kDroppedTableObjectId) << 16));

        // Records that fit no table: raw, the fixed part and each variable column.
        QVERIFY(window_->displays().displayObject(tree()->nextSibling(tree()->firstChild(f.lostAndFound))) == 1);
        window_->waitForBackgroundThread();
        QCOMPARE(panel->rowCount(), 1);
        QCOMPARE(panel->headerText(0), QStringLiteral("_fixed"));
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("0xAABB"));
        QCOMPARE(panel->cellText(0, 1), QStringLiteral("0x7879"));
        QCOMPARE(panel->cellText(0, 2), QStringLiteral("0x7A"));
    }

    void thePassRunsInTheBackgroundAndFindsWhatNoTableOwns() {
        if (!requireCorpus()) return;
        const QString source = corpusFile("v904_airesume.mdf");
        const QString copy = folder_->filePath(QStringLiteral("copy.mdf"));
        QVERIFY(writeCopyWithoutColumns(source, copy));
        const QList<int> tableRows = userTableRows(source);
        QCOMPARE(tableRows.size(), 3);  // objects.tsv: three user tables

        open(copy);
        window_->waitForBackgroundMapping();
        QCOMPARE(QString::fromStdString(window_->engine().database->file().mappingReason()), kBackgroundReason);
        QVERIFY(!window_->panes().status->mappingLabel()->isVisible());
        // Each user table's rows came back as a unit of lost and found.
        const TreeItem folder = window_->objectDisplay().treeBuilder().folders().lostAndFound;
        QVERIFY(folder != kNoTreeItem);
        QList<int> unitRows;
        for (const QString& text : childTexts(folder)) {
            QVERIFY2(text.startsWith(QStringLiteral("#orphan:")), qPrintable(text));
            const int open =
                int(text.indexOf(QLatin1String(" pages, ")) >= 0 ? text.indexOf(QLatin1String(" pages, ")) + 8
                                                                 : text.indexOf(QLatin1String(" page, ")) + 7);
            unitRows << text.mid(open, text.indexOf(QLatin1Char(' '), open) - open).toInt();
        }
        std::sort(unitRows.begin(), unitRows.end());
        QCOMPARE(unitRows, tableRows);
        QVERIFY(window_->displays().displayObject(tree()->firstChild(folder)) == 1);
        window_->waitForBackgroundThread();
        QVERIFY(window_->panes().content->rowCount() > 0);
        QCOMPARE(window_->panes().content->grid()->model()->originAt(0)->state, RowState::Orphan);
    }

    void aSoundFileGainsNoFolder() {
        if (!requireCorpus()) return;
        open(corpusFile("v904_airesume.mdf"));
        window_->waitForBackgroundMapping();
        QCOMPARE(QString::fromStdString(window_->engine().database->file().mappingReason()), kBackgroundReason);
        QCOMPARE(window_->objectDisplay().treeBuilder().folders().lostAndFound, kNoTreeItem);
        QVERIFY(!childTexts(window_->objectDisplay().treeBuilder().folders().root)
                     .contains(QStringLiteral("Lost and found")));
    }

    void openingAnotherFileOrClosingStopsThePass() {
        if (!requireCorpus()) return;
        // A large file: the pass over its sparse tail takes seconds.
        const QString large = folder_->filePath(QStringLiteral("large.mdf"));
        const std::filesystem::path file(large.toStdString());
        std::filesystem::copy_file(corpusFile("v904_airesume.mdf").toStdString(), file);
        std::filesystem::resize_file(file, uint64_t(1) << 31);
        const QString small = folder_->filePath(QStringLiteral("lost.mdf"));
        QVERIFY(fixtures::writeLostAndFoundDatabase(std::filesystem::path(small.toStdString())));

        open(large);
        QVERIFY2(window_->backgroundMapping()->isRunning(), window_->engine().database->file().mappingReason().c_str());
        QVERIFY(!window_->engine().database->file().isMapped());
        // Tables are read meanwhile.
        const TreeFolders& f = window_->objectDisplay().treeBuilder().folders();
        QVERIFY(window_->displays().displayObject(tree()->firstChild(f.userTables)) == 1);
        window_->waitForBackgroundThread();
        QVERIFY(window_->panes().content->rowCount() > 0);
        QVERIFY(window_->backgroundMapping()->isRunning());
        QVERIFY(window_->panes().status->mappingLabel()->isVisible());
        QVERIFY(window_->panes().status->mappingLabel()->text().startsWith(QStringLiteral("Mapping pages: ")));

        // Another file: the pass ends at once, the new file is mapped in turn.
        auto begun = std::chrono::steady_clock::now();
        open(small);
        QVERIFY(std::chrono::steady_clock::now() - begun < std::chrono::seconds(5));
        window_->waitForBackgroundMapping();
        QCOMPARE(childTexts(window_->objectDisplay().treeBuilder().folders().lostAndFound).size(), 2);

        // Closing the window during the pass.
        open(large);
        QVERIFY(window_->backgroundMapping()->isRunning());
        begun = std::chrono::steady_clock::now();
        window_->close();
        QVERIFY(!window_->backgroundMapping()->isRunning());
        QVERIFY(!window_->engine().hasDatabase());
        QVERIFY(!window_->panes().status->mappingLabel()->isVisible());
        QVERIFY(std::chrono::steady_clock::now() - begun < std::chrono::seconds(5));

        // Quitting (the window destroyed) during the pass.
        open(large);
        QVERIFY(window_->backgroundMapping()->isRunning());
        window_.reset();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
    }

private:
    void open(const QString& path) {
        const std::string logFolder = (folder_->path() + QLatin1Char('/')).toStdString();
        window_->opener().setOptionsProvider([path, logFolder](RecoveryOptions& options) {
            options.mdfPath = path.toStdString();
            options.logFolder = logFolder;
            options.recoveryMode = 1;
            return true;
        });
        prompter_.clear();
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        QVERIFY(prompter_.messages().contains(kCompleted));
    }
    ObjectTree* tree() const { return window_->panes().tree(); }
    QStringList childTexts(TreeItem item) const { return test::childTexts(*tree(), item); }

    TestPrompter prompter_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

std::unique_ptr<QObject> makeBackgroundMappingTest() { return std::make_unique<BackgroundMappingTest>(); }

}  // namespace pw::ui::test

#include "BackgroundMappingTest.moc"
