/*
 * Drives the main window end to end with Qt Test. Each slot builds a fresh window over a new run
 * context and a scripted prompter, then triggers commands such as Open, Stop, Save, Help, close
 * and tree selection. It checks the window's labels, actions and log lines, and the messages and
 * questions the prompter recorded. Busy state is faked by writing the jobs' busy flag directly,
 * and background runs are awaited with waitForBackgroundThread before any check. FakeDisplay
 * stands in for the record list, so a tree click can be traced through the tree and content sinks
 * without an open database.
 */
#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "presentation/ContentSink.h"
#include "presentation/DisplayController.h"
#include "presentation/ObjectDisplay.h"
#include "rows/OpenedDatabase.h"
#include "tools/fixtures/PagingFixture.h"
#include "ui/BackgroundJobs.h"
#include "ui/CaptionBar.h"
#include "ui/CommandBar.h"
#include "ui/ContentPane.h"
#include "ui/LogList.h"
#include "ui/LogPane.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/ObjectTreePane.h"
#include "ui/StatusBar.h"
#include "ui/tests/GuiTestSupport.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

// The message the window shows when a command is refused because a run is in progress; several
// slots compare the prompter's messages against it.
const QString kWait = QStringLiteral("Please wait for the running process.");

// A display that fills the panel through the sinks, as the record list does:
// one page of two rows handed over in one piece.
class FakeDisplay : public DisplayController {
public:
    // Holds references to the window's busy flag and sinks, so those must outlive it. Each slot
    // that uses it keeps it local and sets the window's controller back to nullptr before the slot
    // ends.
    FakeDisplay(std::atomic<bool>& busy, TreeSink& tree, ContentSink& content)
        : busy_(busy), tree_(tree), content_(content) {}
    // Keeps the generation it was started with, so every page it builds is stamped with that same
    // generation.
    void beginWork(uint64_t generation) override { generation_ = generation; }
    // Counted so a slot can check that a display reset paging exactly once.
    void resetPaging() override { ++resets; }
    // Replays a whole display in order: it switches to the record list, builds a two-row page,
    // updates the log, label and buttons, hides progress, clears the busy flag and only then logs
    // completion. Clearing busy here is what lets the window return to idle after the run.
    bool displaySelectedObject(TreeItem item) override {
        shownText = tree_.itemText(item);
        content_.showRecordList(true);
        auto page = std::make_shared<RecordPage>();
        page->generation = generation_;
        page->columns = {RecordColumn{"id", "int", 0, true}, RecordColumn{"name", "nvarchar(10)", 1, false}};
        page->rows.reset(2);
        for (auto [id, name] : {std::pair{1, "alpha"}, std::pair{2, "beta"}}) {
            // Each row starts from a default origin, because no real page lies behind these rows.
            Value* values = page->rows.beginRow(RowOrigin{});
            values[0] = Value::makeInteger(id);
            // The text is copied into the page's arena, so the value refers to storage owned by
            // the page and not to the loop's literal.
            values[1] = Value::makeText(page->rows.arena().copy(name));
        }
        // Rows are numbered from 1, which matches the "rows 1-2" label set below.
        page->firstRow = 1;
        content_.showRecordPage(page);
        // Overwrites the "Please wait" line the window logged when the display began, so the log
        // ends up with exactly two lines.
        content_.replaceLastLogLine(" row 2 inserted");
        content_.setPageLabel("Page 1 of 1 - rows 1-2 of 2");
        content_.setPreviousEnabled(false);
        content_.setNextEnabled(false);
        content_.showProgress(false);
        busy_ = false;
        content_.appendLogLine("Scanning process completed.");
        return true;
    }
    // The paging requests only end the work. That is enough to bring the window back to idle after
    // a request reaches the controller.
    void showPreviousRecords() override { finish(); }
    void showNextRecords() override {
        // Counted so a slot can tell whether a Next request reached the controller or was refused
        // before it.
        ++nextPages;
        finish();
    }
    void showRecordsPage(int32_t) override { finish(); }
    void sortWholeTable(int, bool) override { finish(); }

    int resets = 0;
    int nextPages = 0;
    std::string shownText;

private:
    // Does the same ending as a display: hides the progress bar and clears the shared busy flag.
    void finish() {
        content_.showProgress(false);
        busy_ = false;
    }
    std::atomic<bool>& busy_;
    TreeSink& tree_;
    ContentSink& content_;
    uint64_t generation_ = 0;
};

// Each slot gets its own window through init. The members are declared with the prompter first, so
// the window is always destroyed before the prompter it uses.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        prompter_.clear();
        // A question is declined unless the slot changes this answer.
        prompter_.answer = false;
        context_ = std::make_unique<RunContext>();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
        window_->resize(1024, 700);
        window_->show();
        // Visibility checks such as isVisible are only meaningful once the window has really been
        // exposed.
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // The window is built over the context, so it is destroyed first.
        window_.reset();
        context_.reset();
    }

    // Checks the idle start state. Both docks can be neither closed nor floated, and they sit left
    // and bottom. The definition window is visible and read-only, while the record list and page
    // label are hidden and there are no columns. Stop is the only command that starts out
    // disabled.
    void windowBuilds() {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Orvex Pagewright"));
        QCOMPARE(window_->panes().treePane->windowTitle(), QStringLiteral("MS SQL Database Objects"));
        QCOMPARE(window_->panes().log->windowTitle(), QStringLiteral("Output"));
        for (QDockWidget* pane :
             {static_cast<QDockWidget*>(window_->panes().treePane), static_cast<QDockWidget*>(window_->panes().log)}) {
            QVERIFY(!(pane->features() & QDockWidget::DockWidgetClosable));
            QVERIFY(!(pane->features() & QDockWidget::DockWidgetFloatable));
        }
        QCOMPARE(window_->dockWidgetArea(window_->panes().treePane), Qt::LeftDockWidgetArea);
        QCOMPARE(window_->dockWidgetArea(window_->panes().log), Qt::BottomDockWidgetArea);
        QCOMPARE(window_->panes().caption->text(),
                 QStringLiteral("Select MDF database file to continue the recovery process."));
        QVERIFY(!window_->panes().status->progressBar()->isVisible());
        QVERIFY(window_->panes().content->definitionWindow()->isVisible());
        QVERIFY(window_->panes().content->definitionWindow()->isReadOnly());
        QVERIFY(!window_->panes().content->recordList()->isVisible());
        QVERIFY(!window_->panes().content->pageLabel()->isVisible());
        QCOMPARE(window_->panes().content->previousButton()->toolTip(), QStringLiteral("Previous Records"));
        QCOMPARE(window_->panes().content->nextButton()->toolTip(), QStringLiteral("Next Records"));
        QCOMPARE(window_->panes().content->columnCount(), 0);

        const struct {
            Command command;
            const char* text;
            const char* tip;
        } commands[] = {
            {Command::Open, "Open", "Open Database file"},       {Command::Stop, "Stop", "Stop running process"},
            {Command::Save, "Save", "Save recovered data"},      {Command::Help, "Help", "Help for Orvex Pagewright"},
            {Command::About, "About", "About Orvex Pagewright"},
        };
        for (const auto& c : commands) {
            QAction* action = window_->panes().action(c.command);
            QVERIFY(action);
            QCOMPARE(action->text(), QString::fromLatin1(c.text));
            QCOMPARE(action->toolTip(), QString::fromLatin1(c.tip));
            QCOMPARE(action->isEnabled(), c.command != Command::Stop);
        }
    }

    // Nothing calls the window directly here. The Stop action follows the flag on its own, so
    // QTRY_VERIFY spins the event loop until the change shows.
    void stopIsEnabledExactlyWhileRunning() {
        QVERIFY(!window_->panes().action(Command::Stop)->isEnabled());
        window_->jobs().busyFlag() = true;
        QTRY_VERIFY(window_->panes().action(Command::Stop)->isEnabled());
        window_->jobs().busyFlag() = false;
        QTRY_VERIFY(!window_->panes().action(Command::Stop)->isEnabled());
    }

    // While busy, Open shows the wait message with an Information icon and never asks for options.
    // Once idle, the options provider is asked once, and its refusal starts nothing.
    void openWhileBusyIsRefused() {
        int dialogs = 0;
        // The comma operator counts the call and then returns false, just like a cancelled options
        // dialog.
        window_->opener().setOptionsProvider([&](RecoveryOptions&) { return ++dialogs, false; });
        window_->jobs().busyFlag() = true;
        window_->opener().openFile();
        QCOMPARE(prompter_.messages(), QStringList{kWait});
        QCOMPARE(prompter_.lastIcon(), PromptIcon::Information);
        QCOMPARE(dialogs, 0);
        window_->jobs().busyFlag() = false;
        window_->opener().openFile();  // cancelled options dialog: nothing starts
        QCOMPARE(dialogs, 1);
        QVERIFY(!window_->jobs().busyFlag());
        QVERIFY(window_->panes().logList()->lines().isEmpty());
    }

    // Stop always asks first. A No leaves the run marked busy with no stop request, and a Yes
    // clears busy and raises the stop request.
    void stopAsksAndRaisesTheStopFlag() {
        window_->jobs().busyFlag() = true;
        prompter_.answer = false;
        window_->stop();
        QCOMPARE(prompter_.questions(), QStringList{QStringLiteral("Are you sure to stop the running process?")});
        QVERIFY(window_->jobs().busyFlag());
        QVERIFY(!window_->jobs().stopRequested());
        prompter_.answer = true;
        window_->stop();
        QVERIFY(!window_->jobs().busyFlag());
        QVERIFY(window_->jobs().stopRequested());
    }

    // While busy, Help and About each give the "stop first" message and Save gives the wait
    // message, in that order. The help opener is only called after the run has ended.
    void helpAboutAndSaveWhileRunning() {
        int helps = 0;
        window_->help().setHelpOpener([&] { ++helps; });
        window_->jobs().busyFlag() = true;
        window_->help().showHelp();
        window_->help().showAbout();
        window_->save();
        const QString stopFirst = QStringLiteral("Please stop the running process to continue the process.");
        QCOMPARE(prompter_.messages(), (QStringList{stopFirst, stopFirst, kWait}));
        QCOMPARE(helps, 0);
        window_->jobs().busyFlag() = false;
        window_->help().showHelp();
        QCOMPARE(helps, 1);
    }

    // A close while busy is refused with a message and the window stays. When idle, the window
    // asks, and a No keeps it open. A Yes calls the terminator hook once with exit code -1.
    void closeIsRefusedWhileRunningAndConfirmedOtherwise() {
        int ended = 0, code = 0;
        window_->setTerminator([&](int exitCode) { ++ended, code = exitCode; });
        window_->jobs().busyFlag() = true;
        window_->close();
        QCOMPARE(prompter_.messages(),
                 QStringList{QStringLiteral("Please stop the running process to close the application.")});
        QVERIFY(window_->isVisible());
        window_->jobs().busyFlag() = false;
        prompter_.answer = false;
        window_->close();
        QCOMPARE(prompter_.questions(), QStringList{QStringLiteral("Do you want to close the application?")});
        QCOMPARE(prompter_.lastIcon(), PromptIcon::Question);
        QVERIFY(window_->isVisible());
        QCOMPARE(ended, 0);
        prompter_.answer = true;
        window_->close();
        QCOMPARE(ended, 1);
        QCOMPARE(code, -1);
        // The single message is the earlier refusal. With no log file yet, closing adds no "Log
        // file path" message; compare the corpus run below.
        QCOMPARE(prompter_.messages().size(), 1);  // no log file yet: no path shown
    }

    // A 100-byte file is smaller than one 8192-byte page. The run aborts and shows one box that
    // joins the reason and the headline with newlines, then ends idle with progress hidden and
    // Stop disabled.
    void aRunOverATinyFileReportsTheErrorAndEndsIdle() {
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("tiny.mdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(100, 'x'));
        file.close();
        // The log folder is passed with a trailing slash.
        useOptions(path, folder.path() + QLatin1Char('/'));
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        QVERIFY(!window_->jobs().busyFlag());
        // One box: the reason, then the headline.
        QCOMPARE(
            prompter_.messages(),
            QStringList{QStringLiteral("Wheteher File is not valid mdf file or file is highly corrupted...........\n"
                                       "the file holds 100 bytes, less than one page (8192 bytes): it holds "
                                       "no page of a database\nScanning process aborted.")});
        QCOMPARE(window_->panes().logList()->lines().last(), QStringLiteral("Scanning process aborted."));
        QVERIFY(!window_->panes().status->progressBar()->isVisible());
        QVERIFY(!window_->panes().action(Command::Stop)->isEnabled());
    }

    // First opens a fixture holding one table of 20 rows. It then tries a file that does not exist
    // and a 100-byte file; each fails with exactly one Error message ending in the abort headline,
    // and leaves the same database object, tree root and root text in place.
    void aFailedOpenKeepsTheOpenDatabaseAndShowsOneMessage() {
        QTemporaryDir folder;
        const QString good = folder.filePath(QStringLiteral("paging.mdf"));
        QVERIFY(fixtures::writePagingDatabase(good.toStdString(), {{"Numbers", 20}}));
        useOptions(good, folder.path() + QLatin1Char('/'));
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        QVERIFY(window_->engine().hasDatabase());
        const OpenedDatabase* open = window_->engine().database.get();
        const TreeItem root = window_->objectDisplay().treeBuilder().folders().root;
        QVERIFY(root != kNoTreeItem);
        const QString rootText = window_->panes().tree()->itemText(root);
        // Cleared so each pass of the loop counts only the messages of its own failed open.
        prompter_.clear();

        for (const QString& name : {QStringLiteral("missing.mdf"), QStringLiteral("tiny.mdf")}) {
            const QString bad = folder.filePath(name);
            // missing.mdf is never created, so the first pass covers a file that does not exist.
            if (name == QStringLiteral("tiny.mdf")) {
                QFile file(bad);
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(100, 'x'));
            }
            useOptions(bad, folder.path() + QLatin1Char('/'));
            window_->opener().openFile();
            window_->waitForBackgroundThread();
            QCOMPARE(prompter_.messages().size(), 1);
            QVERIFY(prompter_.messages().first().endsWith(QStringLiteral("Scanning process aborted.")));
            QCOMPARE(prompter_.lastIcon(), PromptIcon::Error);
            prompter_.clear();
            // The database, its tree and the idle state are as they were.
            QCOMPARE(window_->engine().database.get(), open);
            QCOMPARE(window_->objectDisplay().treeBuilder().folders().root, root);
            QCOMPARE(window_->panes().tree()->itemText(root), rootText);
            QVERIFY(!window_->jobs().isBusy());
            QVERIFY(!window_->panes().action(Command::Stop)->isEnabled());
        }
    }

    // Skips when the corpus is absent, but fails instead when the CI environment variable is set.
    // The second Open during the run is what puts the wait message first in the expected messages.
    void aRunOverACorpusFileLogsEveryStep() {
        QString path = corpusFile("v539_pubs_sql2000_msi.mdf");
        if (!QFile::exists(path)) {
            if (qEnvironmentVariableIsSet("CI")) QFAIL("../shared/corpus is missing");
            QSKIP("../shared/corpus is absent; corpus tests skipped");
        }
        QTemporaryDir logs;
        useOptions(path, logs.path() + QLatin1Char('/'));
        window_->opener().openFile();
        // openFile returns while the run goes on in the background.
        QVERIFY(window_->jobs().isBusy());
        window_->opener().openFile();  // a second Open while the run works
        window_->waitForBackgroundThread();

        QStringList lines = window_->panes().logList()->lines();
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines[0], path + QStringLiteral(" File is selected for recovery...."));
        // This log line carries its own "\r\n" inside the list text.
        QCOMPARE(lines[1], QStringLiteral("Browse File Path:\t") + path + QStringLiteral("\r\n"));
        QCOMPARE(lines[2], QStringLiteral("Standard mode is selected for file recovery."));
        QCOMPARE(lines[3], QStringLiteral("Scanning of file starts..."));
        // Only the prefixes are checked, because the version and collation values come from the
        // file.
        QVERIFY(lines[4].startsWith(QStringLiteral("Database version: ")));
        QVERIFY(lines[5].startsWith(QStringLiteral("Collation Type: ")));
        QCOMPARE(lines[6], QStringLiteral("Creating Tree........."));
        QCOMPARE(lines[7], QStringLiteral("Process done........."));
        QCOMPARE(lines[8], QStringLiteral("Retrieving Objects of Sysobjvalues System Tables..........."));
        QCOMPARE(lines[9],
                 QStringLiteral("Retrieving  Objects of Sysobjvalues System Tables has been done..........."));
        QCOMPARE(lines[10], QStringLiteral("Scanning completed for selected mdf file."));
        QCOMPARE(prompter_.messages(), (QStringList{kWait, QStringLiteral("Scanning process completed.")}));
        QCOMPARE(window_->panes().caption->text(), QStringLiteral("Scanning completed for selected mdf file"));
        QVERIFY(!window_->jobs().busyFlag());
        QVERIFY(window_->engine().hasDatabase());

        // The log file holds the same lines after its mark and separator.
        QFile log(QString::fromStdString(window_->panes().log->file().path()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QByteArray bytes = log.readAll();
        // The file must begin with exactly these bytes. The text after the first two bytes is then
        // read as 16-bit units, (size - 2) / 2 of them.
        QVERIFY(bytes.startsWith("\xFF\xFE\r\0\n\0*\0"));
        QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QVERIFY(text.endsWith(QStringLiteral("Scanning completed for selected mdf file.\r\n")));
        // lines[1] already ends in "\r\n", and the file adds another after each line.
        QVERIFY(text.contains(lines[1] + QStringLiteral("\r\n")));

        // Close now shows where the log is.
        prompter_.answer = true;
        // An empty terminator lets close finish without ending anything.
        window_->setTerminator([](int) {});
        window_->close();
        // After a run has written a log, closing adds its path as the last message and releases
        // the database.
        QCOMPARE(prompter_.messages().last(), QStringLiteral("Log file path : ") + log.fileName());
        QVERIFY(!window_->engine().hasDatabase());
    }

    // The tree items are real, but the display is the fake. The first display is accepted and
    // remembered. While busy, selecting b, displaying b and paging are all refused: each returns
    // 0, the selection goes back to a, only one wait message is shown in total, and the controller
    // never sees Next.
    void aSelectionWhileBusyIsRefusedAndKeepsTheDisplayedItem() {
        ObjectTree* tree = window_->panes().tree();
        TreeItem root = tree->insertItem(kNoTreeItem, "pubs", false);
        TreeItem a = tree->insertItem(root, "authors", true);
        TreeItem b = tree->insertItem(root, "titles", true);
        // The fake gets the window's own busy flag, so clearing it ends the run that the window
        // sees.
        FakeDisplay display(window_->jobs().busyFlag(), window_->treeSink(), window_->contentSink());
        window_->displays().setController(&display);
        QCOMPARE(window_->displays().displayObject(a), 1);
        window_->waitForBackgroundThread();
        QCOMPARE(display.shownText, std::string("authors"));
        QCOMPARE(display.resets, 1);
        QCOMPARE(window_->displays().rememberedItem(), a);

        window_->jobs().busyFlag() = true;
        tree->selectTreeItem(b);
        QCOMPARE(window_->displays().displayObject(b), 0);
        QCOMPARE(tree->selectedTreeItem(), a);
        QCOMPARE(prompter_.messages(), QStringList{kWait});
        QCOMPARE(window_->displays().showNextRecords(), 0);
        QCOMPARE(window_->displays().showPreviousRecords(), 0);
        QCOMPARE(display.nextPages, 0);
        window_->jobs().busyFlag() = false;
        // The controller is a local, so the window must drop it before it goes out of scope.
        window_->displays().setController(nullptr);
    }

    // Clicks the text of a table row and checks that the fake's sink calls reach the panel. These
    // calls set the caption to the item's text, produce two log lines, show a 2x2 grid with "beta"
    // at cell (1,1) and the page label, and hide progress.
    void aLabelClickRunsTheDisplayThroughTheSinks() {
        ObjectTree* tree = window_->panes().tree();
        TreeItem root = tree->insertItem(kNoTreeItem, "pubs", false);
        TreeItem table = tree->insertItem(root, "authors", true);
        // Expanded so the child row has an on-screen rect to click.
        tree->expandAll();
        FakeDisplay display(window_->jobs().busyFlag(), window_->treeSink(), window_->contentSink());
        window_->displays().setController(&display);

        // Scans the row's vertical center from left to right until hitTest reports the label. That
        // way the click avoids the row's other hit areas, such as an expander or check box.
        QRect row = tree->visualItemRect(tree->widgetItem(table));
        QPoint label(-1, -1);
        for (int x = 0; x < tree->viewport()->width() && label.x() < 0; ++x)
            if (tree->hitTest(QPoint(x, row.center().y())) == ObjectTree::HitArea::Label)
                label = QPoint(x, row.center().y());
        // Fails when no x along the row hit the label.
        QVERIFY(label.x() >= 0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, label);
        window_->waitForBackgroundThread();

        ContentPane* panel = window_->panes().content;
        QCOMPARE(window_->panes().caption->text(), QStringLiteral("authors"));
        QStringList lines = window_->panes().logList()->lines();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QStringLiteral(" row 2 inserted"));  // replaced the "Please wait" line
        QCOMPARE(lines[1], QStringLiteral("Scanning process completed."));
        QVERIFY(panel->recordList()->isVisible());
        QVERIFY(!panel->definitionWindow()->isVisible());
        QCOMPARE(panel->rowCount(), 2);
        QCOMPARE(panel->columnCount(), 2);  // the page's two columns, nothing else
        QCOMPARE(panel->cellText(1, 1), QStringLiteral("beta"));
        QCOMPARE(panel->pageLabelText(), QStringLiteral("Page 1 of 1 - rows 1-2 of 2"));
        QVERIFY(!window_->panes().status->progressBar()->isVisible());

        // On an idle window, Next is accepted and reaches the controller exactly once.
        QCOMPARE(window_->displays().showNextRecords(), 1);
        window_->waitForBackgroundThread();
        QCOMPARE(display.nextPages, 1);
        QVERIFY(!window_->jobs().busyFlag());
        window_->displays().setController(nullptr);
    }

    // With no database open, displaying a folder is still accepted. It ends idle after logging
    // only the wait line, with no prompter message and the progress bar hidden.
    void aSelectionWithoutADatabaseEndsQuietly() {
        TreeItem root = window_->panes().tree()->insertItem(kNoTreeItem, "RepairDataBase", false);
        QCOMPARE(window_->displays().displayObject(root), 1);
        window_->waitForBackgroundThread();
        QVERIFY(!window_->jobs().busyFlag());
        QCOMPARE(window_->panes().logList()->lines(),
                 QStringList{QStringLiteral("Please wait while RepairDataBase folder is scanning.")});
        QVERIFY(!window_->panes().status->progressBar()->isVisible());
        QVERIFY(prompter_.messages().isEmpty());
    }

private:
    // Forwards to the shared helper for this slot's window.
    void useOptions(const QString& path, const QString& logFolder) { test::useOptions(*window_, path, logFolder); }

    // Declared before the context and window, so it is destroyed after both.
    TestPrompter prompter_;
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

// Returns the test object as a QObject, ready to be run by QTest.
std::unique_ptr<QObject> makeMainWindowTest() { return std::make_unique<MainWindowTest>(); }

}  // namespace pw::ui::test

#include "MainWindowTest.moc"
