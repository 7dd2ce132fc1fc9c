// The application end to end: a corpus file opened through the options
// dialog, its tree against the catalog truth, rows, paging, definitions,
// key scripts, Stop during the mapping pass, and the log file's bytes.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <map>

#include "presentation/ObjectDisplay.h"
#include "tools/fixtures/PagingFixture.h"
#include "ui/ContentPane.h"
#include "ui/LogList.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/RecoveryOptionsDialog.h"
#include "ui/tests/GuiTestSupport.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

// The message the prompter records when a run finishes. The tests look for it in
// prompter_.messages() and as the last line of the log pane after a table is shown.
const QString kCompleted = QStringLiteral("Scanning process completed.");
// The refusal the prompter records when Open is issued while a run is still working. The stop test
// expects exactly this one message from its second Open.
const QString kWait = QStringLiteral("Please wait for the running process.");

// Names of the file's objects by type code, from truth/objects.tsv.
std::map<QString, QStringList> truthObjects(const QString& file) {
    // Maps each type code to the object names for the given file, read from objects.tsv. The map
    // is empty when the file can't be opened.
    std::map<QString, QStringList> byType;
    QFile truth(corpusDir() + QStringLiteral("/truth/objects.tsv"));
    if (!truth.open(QIODevice::ReadOnly)) return byType;
    QTextStream in(&truth);
    // Skip the header line so that column titles are never taken as an object.
    in.readLine();  // header
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        // Column 0 is the file, 2 the object name and 3 the type code. Codes keep their trailing
        // space ("U ", "V "), so callers key the map exactly that way. Lines with fewer than four
        // fields or for another file are dropped.
        if (fields.size() >= 4 && fields[0] == file) byType[fields[3]] << fields[2];
    }
    return byType;
}

// A case-sensitive sort so two lists can be compared as collections, whatever order the tree
// showed them in. Duplicates are kept.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// The order of a sorted tree folder: by text, case aside.
QStringList textOrder(QStringList list) {
    // The expected order of a tree folder that sorts by text. For example "authors" and "Orders"
    // compare ignoring case.
    list.sort(Qt::CaseInsensitive);
    return list;
}

// Each test gets a new window, run context and temporary folder from init. The folder holds the
// log files and any generated .mdf fixtures.
class EndToEndTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        prompter_.clear();
        // Every question is answered yes. The stop test needs this so its confirmation prompt goes
        // through.
        prompter_.answer = true;
        logs_ = std::make_unique<QTemporaryDir>();
        context_ = std::make_unique<RunContext>();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
        window_->resize(1200, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // Wait for any background job before tearing down, so no run is still working when the
        // window goes. The window is released before the context it was built from.
        window_->waitForBackgroundThread();
        window_.reset();
        context_.reset();
    }

    void aCorpusFileOpenedThroughTheDialogGivesTheCatalogsTree() {
        const QString name = QStringLiteral("v655_northwind_script2008.mdf");
        if (!requireCorpus()) return;
        openThroughDialog(corpusDir() + QStringLiteral("/files/") + name);
        QVERIFY(prompter_.messages().contains(kCompleted));
        QVERIFY(!window_->jobs().busyFlag());

        const TreeFolders& f = window_->objectDisplay().treeBuilder().folders();
        ObjectTree* tree = window_->panes().tree();
        // The root shows the path stored inside the database file, not the corpus path it was
        // opened from.
        QCOMPARE(tree->itemText(f.root), QStringLiteral("C:\\DBS\\NORTHWND.MDF"));
        std::map<QString, QStringList> truth = truthObjects(name);
        // Each folder paired with the type codes it gathers. Functions combine three codes, so
        // their expected list joins the truth names for FN, IF and TF.
        const struct {
            TreeItem folder;
            QStringList types;
        } folders[] = {
            {f.views, {QStringLiteral("V ")}},
            {f.storedProcedures, {QStringLiteral("P ")}},
            {f.functions, {QStringLiteral("FN"), QStringLiteral("IF"), QStringLiteral("TF")}},
            {f.triggers, {QStringLiteral("TR")}},
            {f.defaults, {QStringLiteral("D ")}},
            {f.userTables, {QStringLiteral("U ")}},
            {f.systemTables, {QStringLiteral("S ")}},
        };
        for (const auto& folder : folders) {
            QStringList expected;
            for (const QString& type : folder.types) expected << truth[type];
            // First the content is checked regardless of order; the next two checks then test the
            // actual order of the folders that sort.
            QCOMPARE(sorted(childTexts(folder.folder)), sorted(expected));
        }
        // Sorted folders read in text order; user tables with rows are bold.
        QCOMPARE(childTexts(f.userTables), textOrder(truth[QStringLiteral("U ")]));
        QCOMPARE(childTexts(f.storedProcedures), textOrder(truth[QStringLiteral("P ")]));
        // Bold marks tables holding rows. Orders has rows; CustomerDemographics is expected to
        // have none.
        QVERIFY(tree->isBold(child(f.userTables, QStringLiteral("Orders"))));
        QVERIFY(!tree->isBold(child(f.userTables, QStringLiteral("CustomerDemographics"))));

        // A click on a table lists its rows.
        TreeItem shippers = child(f.userTables, QStringLiteral("Shippers"));
        clickLabel(shippers);
        ContentPane* panel = window_->panes().content;
        // Shippers has three rows, so there is one page. The label uses an em dash and an en dash,
        // and Next is disabled.
        QCOMPARE(panel->rowCount(), 3);
        QCOMPARE(panel->headerText(0), QStringLiteral("ShipperID"));
        QCOMPARE(panel->cellText(0, 1), QStringLiteral("Speedy Express"));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 1 of 1 \u2014 rows 1\u20133 of 3"));
        QVERIFY(panel->recordList()->isVisible());
        QVERIFY(!panel->nextButton()->isEnabled());
        // Showing a table ends with the completion message as the log pane's last line.
        QCOMPARE(window_->panes().logList()->lines().last(), kCompleted);

        // A view's definition.
        clickLabel(child(f.views, QStringLiteral("Current Product List")));
        // A definition takes the record list's place in the content pane, so only one of the two
        // is visible.
        QVERIFY(panel->definitionWindow()->isVisible());
        QVERIFY(!panel->recordList()->isVisible());
        QVERIFY2(panel->definitionText().contains(QStringLiteral("create view \"Current Product List\"")),
                 qPrintable(panel->definitionText()));

        // A primary-key script from the catalog's index.
        TreeItem key = child(child(shippers, QStringLiteral("PrimaryKey")), QStringLiteral("PK_Shippers"));
        QVERIFY(key != kNoTreeItem);
        clickLabel(key);
        QCOMPARE(panel->definitionText(),
                 QStringLiteral("ALTER TABLE [dbo].[Shippers] ADD CONSTRAINT [PK_Shippers] PRIMARY KEY CLUSTERED "
                                "([ShipperID] ASC)"));
    }

    void aSql2000FileGivesItsTreeToo() {
        const QString name = QStringLiteral("v539_pubs_sql2000_msi.mdf");
        if (!requireCorpus()) return;
        openThroughDialog(corpusDir() + QStringLiteral("/files/") + name);
        QVERIFY(prompter_.messages().contains(kCompleted));
        const TreeFolders& f = window_->objectDisplay().treeBuilder().folders();
        std::map<QString, QStringList> truth = truthObjects(name);
        QCOMPARE(childTexts(f.userTables), textOrder(truth[QStringLiteral("U ")]));
        QCOMPARE(sorted(childTexts(f.views)), sorted(truth[QStringLiteral("V ")]));
        clickLabel(child(f.userTables, QStringLiteral("authors")));
        // The pubs authors table holds 23 rows, all on one page.
        QCOMPARE(window_->panes().content->rowCount(), 23);
        QCOMPARE(window_->panes().content->pageLabelText(),
                 QString::fromUtf8("Page 1 of 1 \u2014 rows 1\u201323 of 23"));
    }

    void aTableOf2500RowsPagesBy1000() {
        const QString path = logs_->filePath(QStringLiteral("paging.mdf"));
        // A generated database whose Numbers table holds 2500 rows. At 1000 rows a page that gives
        // three pages: 1000, 1000 and 500.
        QVERIFY(fixtures::writePagingDatabase(std::filesystem::path(path.toStdString()), {{"Numbers", 2500}}));
        openThroughDialog(path);
        QVERIFY(prompter_.messages().contains(kCompleted));
        ContentPane* panel = window_->panes().content;
        clickLabel(child(window_->objectDisplay().treeBuilder().folders().userTables, QStringLiteral("Numbers")));
        QCOMPARE(panel->rowCount(), 1000);
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 1 of 3 \u2014 rows 1\u20131000 of 2500"));
        QVERIFY(!panel->previousButton()->isEnabled());
        QVERIFY(panel->nextButton()->isEnabled());

        page(panel->nextButton());
        QCOMPARE(panel->rowCount(), 1000);
        // Column 0 holds the row number, so page 2 starts at 1001.
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("1001"));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 2 of 3 \u2014 rows 1001\u20132000 of 2500"));
        page(panel->nextButton());
        QCOMPARE(panel->rowCount(), 500);
        // The last row, 2500, sits at index 499 on page 3. Its second column reads "row 2500".
        QCOMPARE(panel->cellText(499, 1), QStringLiteral("row 2500"));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 3 of 3 \u2014 rows 2001\u20132500 of 2500"));
        QVERIFY(!panel->nextButton()->isEnabled());
        page(panel->previousButton());
        QCOMPARE(panel->rowCount(), 1000);
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("1001"));
        QCOMPARE(panel->cellText(999, 0), QStringLiteral("2000"));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 2 of 3 \u2014 rows 1001\u20132000 of 2500"));
        QVERIFY(panel->previousButton()->isEnabled());
        QVERIFY(panel->nextButton()->isEnabled());
        QVERIFY(!window_->jobs().busyFlag());
    }

    void theLogFileHoldsTheRunAndTheRows() {
        const QString path = logs_->filePath(QStringLiteral("gaps.mdf"));
        // Even with no tables requested, the fixture provides a Gaps table. Its second row has
        // NULL in the first column.
        QVERIFY(fixtures::writePagingDatabase(std::filesystem::path(path.toStdString()), {}));
        openThroughDialog(path);
        clickLabel(child(window_->objectDisplay().treeBuilder().folders().userTables, QStringLiteral("Gaps")));
        QCOMPARE(window_->panes().content->cellText(1, 0), QStringLiteral("NULL"));

        QFile log(QString::fromStdString(window_->panes().log->file().path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray bytes = log.readAll();
        // The log file is UTF-16 little-endian with a byte-order mark. Its size must be even, and
        // the text is decoded from byte 2 on.
        QVERIFY(bytes.startsWith(QByteArray("\xFF\xFE", 2)));
        QCOMPARE(bytes.size() % 2, 0);
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        // Each run opens with CRLF, 80 asterisks and CRLF. The path follows in the platform's
        // native separators.
        const QString separator = QStringLiteral("\r\n") + QString(80, QLatin1Char('*')) + QStringLiteral("\r\n");
        QVERIFY(text.startsWith(separator + QDir::toNativeSeparators(path) +
                                QStringLiteral(" File is selected for recovery....\r\n")));
        QVERIFY(text.contains(QStringLiteral("Creating Tree.........\r\nProcess done.........\r\n")));
        const QString display = QStringLiteral(
            "Scanning completed for selected mdf file.\r\n"
            "Please wait while Gaps folder is scanning.\r\n"
            " row 1 inserted\r\n row 2 inserted\r\n row 3 inserted\r\n row 4 inserted\r\n"
            "Gaps[4]\r\nScanning process completed.\r\n");
        // The file's tail holds every row report. On failure the last 400 characters are printed.
        QVERIFY2(text.endsWith(display), qPrintable(text.right(400)));
        // The pane keeps only the last row report.
        const QStringList pane = window_->panes().logList()->lines();
        // The pane, unlike the file, keeps only the final row report before the table summary and
        // the completion line.
        QCOMPARE(pane.mid(pane.size() - 3),
                 (QStringList{QStringLiteral(" row 4 inserted"), QStringLiteral("Gaps[4]"), kCompleted}));
    }

    void stopDuringTheMappingPassLeavesTheApplicationUsable() {
        // A large file: its pages are mostly a sparse tail.
        const QString path = logs_->filePath(QStringLiteral("large.mdf"));
        const std::filesystem::path file(path.toStdString());
        QVERIFY(fixtures::writePagingDatabase(file, {{"Numbers", 2500}}));
        const auto pagingSize = std::filesystem::file_size(file);
        // Extending the file to 2^31 bytes (2 GiB) adds a sparse tail. This makes the mapping pass
        // last long enough to be stopped partway.
        std::filesystem::resize_file(file, uint64_t(1) << 31);

        bool stopped = false;
        QStringList refusals;
        const QString mapping = QStringLiteral("Mapping Database Objects...........");
        QPlainTextEdit* definition = window_->panes().content->definitionWindow();
        // The lambda runs on the window's thread and captures locals by reference. It is
        // disconnected before they go out of scope. The stopped flag makes it act only once: at
        // the first time the definition pane shows the mapping message.
        auto hook = connect(definition, &QPlainTextEdit::textChanged, window_.get(), [&] {
            if (stopped || window_->panes().content->definitionText() != mapping) return;
            stopped = true;
            const int before = int(prompter_.messages().size());
            // A second Open while the first run works should add exactly one message, kWait. Only
            // the messages added after `before` are kept for the check.
            window_->opener().openFile();  // refused while the run works
            refusals = prompter_.messages().mid(before);
            // Stop asks for confirmation; the prompter's yes lets it proceed.
            window_->stop();
        });
        useFile(path);
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        disconnect(hook);
        QVERIFY(stopped);
        QCOMPARE(refusals, QStringList{kWait});
        QVERIFY(!window_->jobs().busyFlag());
        // Both the busy flag and the job state must be clear after an aborted run.
        QVERIFY(!window_->jobs().isBusy());
        QCOMPARE(window_->panes().logList()->lines().last(), QStringLiteral("Scanning process aborted."));
        QVERIFY(prompter_.questions().contains(QStringLiteral("Are you sure to stop the running process?")));

        // Still usable: the same data without the tail opens and shows rows.
        std::filesystem::resize_file(file, pagingSize);
        prompter_.clear();
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        QVERIFY(prompter_.messages().contains(kCompleted));
        clickLabel(child(window_->objectDisplay().treeBuilder().folders().userTables, QStringLiteral("Numbers")));
        QCOMPARE(window_->panes().content->rowCount(), 1000);
    }

private:
    // The Open command with the real options dialog, filled and confirmed
    // as a user would; waits for the run to end.
    void openThroughDialog(const QString& path) {
        // The log folder is given with a trailing slash, matching useFile.
        const QString logFolder = logs_->path() + QLatin1Char('/');
        window_->opener().setOptionsProvider([this, path, logFolder](RecoveryOptions& options) {
            RecoveryOptionsDialog dialog(options, prompter_, window_.get());
            // A zero-delay timer fires only once exec's event loop is running. It then fills in
            // the paths and presses OK as a user would, so the provider returns true.
            QTimer::singleShot(0, &dialog, [&dialog, path, logFolder] {
                dialog.acceptChosenMdfPath(path);
                dialog.acceptChosenLogFolder(logFolder);
                dialog.okButton()->click();
            });
            return dialog.exec() == QDialog::Accepted;
        });
        window_->opener().openFile();
        window_->waitForBackgroundThread();
    }
    // Sets the next Open's options without the dialog, in Standard mode.
    void useFile(const QString& path) { useOptions(*window_, path, logs_->path() + QLatin1Char('/')); }

    QStringList childTexts(TreeItem item) const { return test::childTexts(*window_->panes().tree(), item); }
    TreeItem child(TreeItem item, const QString& text) const {
        return childNamed(*window_->panes().tree(), item, text);
    }

    void clickLabel(TreeItem item) { test::clickLabel(*window_, item); }
    // Paging requires the button to be enabled. After the click it waits for the background fetch
    // and checks that the busy flag has cleared.
    void page(QToolButton* button) {
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        window_->waitForBackgroundThread();
        QVERIFY(!window_->jobs().busyFlag());
    }

    TestPrompter prompter_;
    std::unique_ptr<QTemporaryDir> logs_;
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

std::unique_ptr<QObject> makeEndToEndTest() { return std::make_unique<EndToEndTest>(); }

}  // namespace pw::ui::test

#include "EndToEndTest.moc"
