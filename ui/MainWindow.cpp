#include "ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QSettings>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>

#include "presentation/DisplayController.h"
#include "presentation/ObjectDisplay.h"
#include "presentation/PageInspection.h"
#include "presentation/PageMapModel.h"
#include "presentation/RecordLookup.h"
#include "rows/OpenedDatabase.h"
#include "ui/AboutDialog.h"
#include "ui/AppTexts.h"
#include "ui/ApplicationLook.h"
#include "ui/BackgroundMapping.h"
#include "ui/BackupSetDialog.h"
#include "ui/CaptionBar.h"
#include "ui/CommandBar.h"
#include "ui/ContentPane.h"
#include "ui/GuiSinks.h"
#include "ui/Icons.h"
#include "ui/LogList.h"
#include "ui/LogPane.h"
#include "ui/ObjectTree.h"
#include "ui/ObjectTreePane.h"
#include "ui/PageMapView.h"
#include "ui/PageView.h"
#include "ui/Prompter.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/RecoveryOptionsDialog.h"
#include "ui/RecoveryWorker.h"
#include "ui/SaveCommand.h"
#include "ui/StatusBar.h"
#include "ui/TreeIcons.h"
#include "ui/ValueViewer.h"

namespace pw::ui {
namespace {

constexpr int kCommandUpdateMilliseconds = 100;
constexpr int kTreeWidth = 280;
constexpr int kLogHeight = 130;
constexpr int kSideViewWidth = 420;
const char* const kLayoutKey = "window/layout";
const char* const kGeometryKey = "window/geometry";
// Bumped when the docks change, so that an older saved layout is not restored.
constexpr int kLayoutVersion = 2;

int clampToInt(uint32_t value) { return value > uint32_t(INT32_MAX) ? INT32_MAX : int(value); }

QToolBar* fixedToolBar(QMainWindow* window, const QString& title, QWidget* content) {
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(title);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    bar->addWidget(content);
    window->addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

// The README shipped beside the program (a build folder), in the source tree
// of a build, or in share/doc/pagewright of the prefix the program is
// installed under (bin/ beside share/).
QString readmePath() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QStringList candidates = {folder + QStringLiteral("/README.md"), folder + QStringLiteral("/../README.md"),
                                    folder + QStringLiteral("/../share/doc/pagewright/README.md"),
                                    QStringLiteral("/usr/share/doc/pagewright/README.md")};
    for (const QString& path : candidates)
        if (QFile::exists(path)) return path;
    return QString();
}

}  // namespace

MainWindow::MainWindow(RunContext& context, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), context_(context), prompter_(prompter) {
    optionsProvider_ = [this](RecoveryOptions& options) {
        RecoveryOptionsDialog dialog(options, prompter_, this);
        return dialog.exec() == QDialog::Accepted;
    };
    backupSetChooser_ = [this](const BackupSetListing& listing) {
        BackupSetDialog dialog(listing, this);
        return dialog.exec() == QDialog::Accepted ? dialog.chosenSet() : -1;
    };
    terminator_ = [](int code) { std::_Exit(code); };
    helpOpener_ = [this] {
        if (!QDesktopServices::openUrl(QUrl(QString::fromUtf8(kHelpUrl)))) showReadme();
    };
    buildWindow();
    messageSink_ = std::make_unique<GuiMessageSink>(*this);
    treeSink_ = std::make_unique<GuiTreeSink>(*this, *tree());
    contentSink_ = std::make_unique<GuiContentSink>(*this);
    context_.sink = messageSink_.get();
    objectDisplay_ = std::make_unique<ObjectDisplay>(context_.job(), engine_, *treeSink_, *contentSink_);
    display_ = objectDisplay_.get();
}

MainWindow::~MainWindow() {
    // A test or an abnormal end may leave a background thread running: ask
    // it to stop and let it finish its calls into this window first.
    pendingDisplay_ = nullptr;
    pauseGate_.open();
    context_.stop.request();
    if (display_) display_->requestCancel();
    waitForBackgroundThread();
    stopSideThread();
    // The pass reads the engine objects, which go before the child objects.
    mapping_->cancel();
    context_.stop.clear();
    context_.sink = &nullMessageSink();
}

void MainWindow::buildWindow() {
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setWindowIcon(icons::application());
    setObjectName(QStringLiteral("mainWindow"));
    {
        QSettings settings;
        setUpApplicationLook(settings);
    }
    setContextMenuPolicy(Qt::PreventContextMenu);

    commandBar_ = new CommandBar(this);
    fixedToolBar(this, QStringLiteral("Pagewright"), commandBar_);
    addToolBarBreak(Qt::TopToolBarArea);
    caption_ = new CaptionBar(this);
    fixedToolBar(this, QStringLiteral("Caption"), caption_);
    caption_->setText(QString::fromUtf8(kInitialCaption));

    statusBar_ = new StatusBar(this);
    setStatusBar(statusBar_);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    treePane_ = new ObjectTreePane(this);
    logPane_ = new LogPane(this);
    addDockWidget(Qt::LeftDockWidgetArea, treePane_);
    addDockWidget(Qt::BottomDockWidgetArea, logPane_);
    // The left and right columns keep their docks; the log lies under the
    // content only.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);

    mapping_ = new BackgroundMapping(this);
    mapping_->setProgressHandler([this](int percent) { statusBar_->showMappingProgress(percent); });
    mapping_->setFinishedHandler([this](std::vector<LostUnit> lost) {
        statusBar_->hideMappingProgress();
        pendingLost_ = std::make_unique<std::vector<LostUnit>>(std::move(lost));
        applyLostAndFound();
    });

    content_ = new ContentPane(this);
    setCentralWidget(content_);
    buildSideViews();
    resizeDocks({treePane_}, {kTreeWidth}, Qt::Horizontal);
    resizeDocks({logPane_}, {kLogHeight}, Qt::Vertical);

    connect(commandBar_->action(Command::Open), &QAction::triggered, this, &MainWindow::openFile);
    connect(commandBar_->action(Command::Stop), &QAction::triggered, this, &MainWindow::stop);
    connect(commandBar_->action(Command::Save), &QAction::triggered, this, &MainWindow::save);
    connect(commandBar_->action(Command::Help), &QAction::triggered, this, &MainWindow::showHelp);
    connect(commandBar_->action(Command::About), &QAction::triggered, this, &MainWindow::showAbout);
    connect(tree(), &ObjectTree::objectSelected, this, &MainWindow::displayObject);
    connect(content_, &ContentPane::previousRecordsClicked, this, &MainWindow::showPreviousRecords);
    connect(content_, &ContentPane::nextRecordsClicked, this, &MainWindow::showNextRecords);
    buildShortcuts();

    RecordGrid* grid = content_->grid();
    connect(grid, &RecordGrid::currentCellChanged, this, [this] {
        if (valueViewer_->isVisible()) updateValueViewer();
    });
    connect(grid, &RecordGrid::openValueViewerRequested, this, &MainWindow::openValueViewer);
    connect(grid, &RecordGrid::showRowPageRequested, this, &MainWindow::showRowPage);
    connect(grid, &RecordGrid::exportTableRequested, this, &MainWindow::saveTable);
    connect(grid, &RecordGrid::sortWholeTableRequested, this, &MainWindow::sortWholeTable);
    connect(grid, &RecordGrid::goToRowRequested, this, &MainWindow::askGoToRow);

    // Commands follow the busy flag, which background threads change.
    auto* commandTimer = new QTimer(this);
    connect(commandTimer, &QTimer::timeout, this, &MainWindow::updateCommandStates);
    commandTimer->start(kCommandUpdateMilliseconds);

    setCaptionText(QString::fromUtf8(kSelectFileCaption));
    showProgress(false);
    logLineCounter_ = 0;
    progressLine_ = -1;
    log_.close();
    restoreLayout();
    updateCommandStates();
}

void MainWindow::buildSideViews() {
    valueViewer_ = new ValueViewer(prompter_, this);
    pageView_ = new PageView(this);
    pageMap_ = new PageMapView(this);
    addDockWidget(Qt::RightDockWidgetArea, valueViewer_);
    addDockWidget(Qt::RightDockWidgetArea, pageView_);
    addDockWidget(Qt::RightDockWidgetArea, pageMap_);
    tabifyDockWidget(valueViewer_, pageView_);
    tabifyDockWidget(pageView_, pageMap_);
    for (QDockWidget* dock : {static_cast<QDockWidget*>(valueViewer_), static_cast<QDockWidget*>(pageView_),
                              static_cast<QDockWidget*>(pageMap_)})
        dock->hide();
    resizeDocks({valueViewer_}, {kSideViewWidth}, Qt::Horizontal);

    QAction* value = valueViewer_->toggleViewAction();
    value->setText(QStringLiteral("Value"));
    value->setIcon(icons::valueView());
    value->setToolTip(QStringLiteral("Show the selected cell's whole value (text, xml, hex, picture)"));
    QAction* page = pageView_->toggleViewAction();
    page->setText(QStringLiteral("Page"));
    page->setIcon(icons::pageView());
    page->setToolTip(QStringLiteral("Show a page of the file: header, slot array, records and bytes"));
    QAction* map = pageMap_->toggleViewAction();
    map->setText(QStringLiteral("Map"));
    map->setIcon(icons::pageMap());
    map->setToolTip(QStringLiteral("Show the file's pages by type and owner"));
    commandBar_->addViewButton(value);
    commandBar_->addViewButton(page);
    commandBar_->addViewButton(map);
    connect(valueViewer_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) updateValueViewer();
    });
    connect(pageMap_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !pageMap_->hasMap() && !sideAlive_) openPageMap();
    });
    connect(pageView_, &PageView::pageRequested, this, [this](PagePointer page) { openPageView(page); });
    connect(pageMap_, &PageMapView::pageClicked, this, [this](PagePointer page) { openPageView(page); });
}

void MainWindow::buildShortcuts() {
    commandAction(Command::Open)->setShortcut(QKeySequence::Open);
    commandAction(Command::Save)->setShortcut(QKeySequence::Save);
    commandAction(Command::Help)->setShortcut(QKeySequence::HelpContents);
    for (Command command : {Command::Open, Command::Save, Command::Help, Command::About, Command::Stop}) {
        QAction* action = commandAction(command);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    reload_ = new QAction(QStringLiteral("Reload"), this);
    reload_->setShortcut(QKeySequence::Refresh);
    reload_->setToolTip(QStringLiteral("Display the selected object again (F5)"));
    connect(reload_, &QAction::triggered, this, &MainWindow::reload);
    addAction(reload_);
    goToRow_ = new QAction(QStringLiteral("Go to row..."), this);
    goToRow_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(goToRow_, &QAction::triggered, this, &MainWindow::askGoToRow);
    addAction(goToRow_);
}

void MainWindow::restoreLayout() {
    QSettings settings;
    if (settings.value(QStringLiteral("window/layoutVersion")).toInt() != kLayoutVersion) return;
    layoutRestored_ = restoreGeometry(settings.value(QString::fromLatin1(kGeometryKey)).toByteArray()) &&
                      restoreState(settings.value(QString::fromLatin1(kLayoutKey)).toByteArray(), kLayoutVersion);
}

void MainWindow::saveLayout() {
    QSettings settings;
    settings.setValue(QStringLiteral("window/layoutVersion"), kLayoutVersion);
    settings.setValue(QString::fromLatin1(kGeometryKey), saveGeometry());
    settings.setValue(QString::fromLatin1(kLayoutKey), saveState(kLayoutVersion));
}

void MainWindow::setOptionsProvider(std::function<bool(RecoveryOptions&)> provider) {
    optionsProvider_ = std::move(provider);
}
void MainWindow::setBackupSetChooser(std::function<int(const BackupSetListing&)> chooser) {
    backupSetChooser_ = std::move(chooser);
}
void MainWindow::setTerminator(std::function<void(int)> terminator) { terminator_ = std::move(terminator); }
void MainWindow::setHelpOpener(std::function<void()> opener) { helpOpener_ = std::move(opener); }
void MainWindow::setSaveHandler(std::function<void()> handler) { saveHandler_ = std::move(handler); }

MessageSink& MainWindow::messageSink() { return *messageSink_; }
TreeSink& MainWindow::treeSink() { return *treeSink_; }
ContentSink& MainWindow::contentSink() { return *contentSink_; }

ObjectTree* MainWindow::tree() const { return treePane_->tree(); }
LogList* MainWindow::logList() const { return logPane_->list(); }
QAction* MainWindow::commandAction(Command command) const { return commandBar_->action(command); }

AboutDialog* MainWindow::aboutDialog() {
    if (!about_) about_ = new AboutDialog(this);  // kept for the life of the window
    return about_;
}

void MainWindow::updateCommandStates() { commandBar_->action(Command::Stop)->setEnabled(context_.isRunning.load()); }

bool MainWindow::isBusy() const { return context_.isRunning.load() || backgroundAlive_.load(); }

bool MainWindow::refuseWhileBusy() {
    if (!isBusy()) return false;
    prompter_.information(this, QString::fromUtf8(kWaitForRunning));
    return true;
}

// --- Background thread ------------------------------------------------------------

bool MainWindow::runInBackground(std::function<void()> body, WorkKind kind) {
    if (backgroundAlive_) return false;
    joinBackground();  // ended already; only reaped late
    // A Stop of work that has ended is not for this one.
    context_.stop.clear();
    backgroundAlive_ = true;
    work_ = kind;
    background_ = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception&) {
            // Only the standard library throws (memory): the work is over.
        }
        // The work is over, whichever way it ended; so is its Stop.
        context_.isRunning = false;
        context_.stop.clear();
        backgroundAlive_ = false;
        QMetaObject::invokeMethod(
            this, [this] { reapBackground(); }, Qt::QueuedConnection);
    });
    updateCommandStates();
    return true;
}

void MainWindow::reapBackground() {
    if (!backgroundAlive_) joinBackground();
    updateCommandStates();
    if (!startPendingDisplay()) applyLostAndFound();
}

void MainWindow::joinBackground() {
    if (!background_.joinable()) return;
    background_.join();
    // A run that opened a database while the page map shows: its map.
    if (work_ == WorkKind::Recovery && pageMap_->isVisible() && engine_.hasDatabase()) openPageMap();
    const bool opened = work_ == WorkKind::Recovery;
    work_ = WorkKind::None;
    if (opened) startBackgroundMapping();
}

void MainWindow::startBackgroundMapping() {
    // Only a run that built a tree opened a database to browse.
    if (!engine_.hasDatabase() || objectDisplay_->treeBuilder().folders().root == kNoTreeItem) return;
    const OpenedDatabase& database = *engine_.database;
    // A backup holds the pages allocated when it was made: pages no table
    // owns are hardly ever among them, and the pass would read (and
    // decompress) the whole backup again. It is mapped only as the engine
    // needs it; what that pass finds is shown all the same.
    if (database.fromBackup() && !database.file().isMapped()) return;
    if (!database.file().isMapped()) statusBar_->showMappingProgress(0);
    mapping_->start(database);
}

void MainWindow::applyLostAndFound() {
    if (!pendingLost_ || isBusy()) return;
    std::vector<LostUnit> lost = std::move(*pendingLost_);
    pendingLost_.reset();
    if (!engine_.hasDatabase() || lost.empty()) return;
    const size_t units = lost.size();
    objectDisplay_->addLostAndFound(std::move(lost));
    appendLogLine(QStringLiteral("Lost and found: %1 allocation unit%2 whose pages no table owns.")
                      .arg(units)
                      .arg(units == 1 ? QString() : QStringLiteral("s")));
}

bool MainWindow::startPendingDisplay() {
    if (!pendingDisplay_ || isBusy()) return false;
    std::function<void()> pending = std::move(pendingDisplay_);
    pendingDisplay_ = nullptr;
    pending();
    return true;
}

void MainWindow::waitForBackgroundThread() {
    // The thread may be waiting for this window: keep handling its calls.
    // A display queued behind a cancelled one starts when that one is
    // reaped, so wait for it as well.
    for (;;) {
        while (backgroundAlive_) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        joinBackground();
        work_ = WorkKind::None;
        if (!startPendingDisplay()) break;
    }
    applyLostAndFound();
    while (sideAlive_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
    updateCommandStates();
}

void MainWindow::stopSideThread() {
    sideCancel_ = true;
    if (side_.joinable()) side_.join();
    sideCancel_ = false;
    sideAlive_ = false;
    ++sideTicket_;  // its result, still queued, is not wanted
}

void MainWindow::waitForBackgroundMapping() {
    while (mapping_->isRunning() || (pendingLost_ && isBusy())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
}

void MainWindow::stopSideWork() {
    stopSideThread();
    mapping_->cancel();
    pendingLost_.reset();
    statusBar_->hideMappingProgress();
}

void MainWindow::releaseEngine() {
    stopSideWork();
    // The display's page list and tree handles belong to the released run.
    objectDisplay_->resetForRun();
    engine_.release();
    content_->clearRecordList();
    valueViewer_->showNothing(QStringLiteral("Select a cell of the record list."));
    pageMap_->clear();
    pageView_->showInspection(PageInspection{});
    pageView_->showProblem(QString());
}

// --- Commands ------------------------------------------------------------------

void MainWindow::openFile() {
    if (refuseWhileBusy()) return;
    if (!optionsProvider_ || !optionsProvider_(context_.options)) return;
    // A backup of several sets: which one.
    int backupSet = 0;
    {
        BackupSetListing listing;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ask = BackupSetDialog::needsChoice(QString::fromStdString(context_.options.mdfPath), listing);
        QApplication::restoreOverrideCursor();
        if (ask && backupSetChooser_) {
            backupSet = backupSetChooser_(listing);
            if (backupSet < 0) return;
        }
    }
    context_.isRunning = true;
    selectedPath_ = context_.options.mdfPath;
    openFailure_.clear();

    const QString path = QString::fromStdString(selectedPath_);
    setCaptionText(path);
    statusBar_->setProgressPos(0);
    showProgress(true);

    log_.open(context_.options.logFolder, currentLogTimestamp());
    appendLogLine(path + QStringLiteral(" File is selected for recovery...."));

    // The open database and its panels stay until the new file has opened;
    // the work beside it ends (a failed open starts its pass again).
    stopSideWork();
    runInBackground(
        [this, runPath = selectedPath_, backupSet] {
            GuiRecoveryHost host(*this);
            RecoveryJob job{context_, engine_, host, *treeSink_, runPath, objectDisplay_.get(), backupSet};
            runRecovery(job);
        },
        WorkKind::Recovery);
}

void MainWindow::stop() {
    if (!context_.isRunning) return;
    // The work waits while the question is open.
    pauseGate_.close();
    const bool confirmed = prompter_.askYesNo(this, QString::fromUtf8(kAskStop), PromptIcon::Information);
    if (confirmed && context_.isRunning) {
        context_.isRunning = false;
        context_.stop.request();
        appendLogLine(QString::fromUtf8(kStopLogged));
    }
    pauseGate_.open();
    updateCommandStates();
}

void MainWindow::save() {
    if (refuseWhileBusy()) return;
    if (saveHandler_) saveHandler_();
    else SaveCommand (*this)();
}

void MainWindow::saveTable(int32_t tableId) {
    if (refuseWhileBusy()) return;
    SaveCommand command(*this);
    command.onlyTables = {tableId};
    command();
}

void MainWindow::showHelp() {
    if (context_.isRunning) {
        prompter_.information(this, QString::fromUtf8(kStopToContinue));
        return;
    }
    if (helpOpener_) helpOpener_();
}

void MainWindow::showReadme() {
    const QString path = readmePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        prompter_.information(this, QStringLiteral("The help is at ") + QString::fromUtf8(kHelpUrl));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("helpDialog"));
    dialog.setWindowTitle(QString::fromUtf8(kAppTitle) + QStringLiteral(" Help"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* text = new QTextBrowser(&dialog);
    text->setOpenExternalLinks(true);
    text->setSearchPaths({QFileInfo(path).absolutePath()});
    text->setMarkdown(QString::fromUtf8(file.readAll()));
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(760, 640);
    dialog.exec();
}

void MainWindow::showAbout() {
    if (context_.isRunning) {
        prompter_.information(this, QString::fromUtf8(kStopToContinue));
        return;
    }
    aboutDialog()->exec();
}

void MainWindow::reload() {
    if (remembered_ != kNoTreeItem && tree()->widgetItem(remembered_)) displayObject(remembered_);
}

void MainWindow::askGoToRow() {
    const auto& page = content_->grid()->model()->page();
    if (!page || !content_->recordListShown()) return;
    bool ok = false;
    const int row = QInputDialog::getInt(this, QStringLiteral("Go to Row"), QStringLiteral("Row number:"),
                                         int(std::max<int64_t>(1, page->firstRow)), 1, INT32_MAX, 1, &ok);
    if (ok) goToRow(row);
}

void MainWindow::goToRow(int64_t rowNumber) {
    const auto& page = content_->grid()->model()->page();
    if (!page || rowNumber < 1) return;
    if (content_->grid()->selectRowNumber(rowNumber)) return;
    const int32_t pageNumber = int32_t((rowNumber - 1) / kRowsPerDisplayPage + 1);
    if (pageNumber == page->pageNumber) return;  // the row is filtered out, or past the table's end
    pendingRow_ = rowNumber;
    showRecordsPage(pageNumber);
}

// --- Reports of background threads ----------------------------------------------

void MainWindow::setProgressRange(uint32_t lower, uint32_t upper) {
    statusBar_->setProgressRange(clampToInt(lower), clampToInt(upper));
}

void MainWindow::setProgressPos(uint32_t position) { statusBar_->setProgressPos(clampToInt(position)); }

void MainWindow::setStatusText(const QString& text) { content_->setDefinitionText(text); }

void MainWindow::noteOpenFailure(const QString& reason) {
    openFailure_ = reason;
    appendLogLine(reason);
}

void MainWindow::showOpenFailure(const QString& headline) {
    statusBar_->setProgressPos(0);
    content_->setDefinitionText(QString());
    const QString text = openFailure_.isEmpty() ? headline : openFailure_ + QLatin1Char('\n') + headline;
    openFailure_.clear();
    setCaptionText(engine_.hasDatabase() ? QString::fromStdString(engine_.database->file().path()) : QString());
    prompter_.error(this, text);
}

void MainWindow::showRecordPage(std::shared_ptr<const RecordPage> page) {
    if (!page || page->generation != generation_) return;  // a display moved on from
    content_->showRecordPage(page);
    if (pendingRow_ > 0) {
        content_->grid()->selectRowNumber(pendingRow_);
        pendingRow_ = 0;
    }
}

// --- Tree selection and paging ------------------------------------------------------

int MainWindow::startDisplayWork(const std::function<void()>& again) {
    if (!isBusy()) return 1;
    if (work_ == WorkKind::Display && backgroundAlive_) {
        // The running display ends at its next data page; this request
        // runs once it has.
        if (display_) display_->requestCancel();
        ++generation_;
        pendingDisplay_ = again;
        return 2;
    }
    return 0;
}

void MainWindow::startDisplay(std::function<void()> body) {
    context_.isRunning = true;
    ++generation_;
    if (display_) display_->beginWork(generation_);
    runInBackground(std::move(body), WorkKind::Display);
}

int MainWindow::displayObject(TreeItem item) {
    switch (startDisplayWork([this, item] { displayObject(item); })) {
        case 0:
            // The item being displayed keeps the selection.
            if (tree()->widgetItem(remembered_)) {
                tree()->selectTreeItem(remembered_);
            } else {
                tree()->clearSelection();
                tree()->setCurrentItem(nullptr);
            }
            prompter_.information(this, QString::fromUtf8(kWaitForRunning));
            return 0;
        case 2: setCaptionText(tree()->itemText(item)); return 1;
        default: break;
    }
    remembered_ = item;
    content_->clearRecordList();
    content_->setDefinitionText(QString());
    content_->setPageLabel(QString());
    const QString text = tree()->itemText(item);
    setCaptionText(text);
    appendLogLine(QStringLiteral("Please wait while ") + text + QStringLiteral(" folder is scanning."));
    statusBar_->setProgressPos(0);
    showProgress(true);
    if (display_) display_->resetPaging();
    startDisplay([this, item] {
        if (display_) {
            display_->displaySelectedObject(item);
            return;
        }
        // Nothing loaded to display.
        contentSink_->showProgress(false);
    });
    return 1;
}

int MainWindow::showPreviousRecords() {
    const int accepted = startDisplayWork([this] { showPreviousRecords(); });
    if (accepted == 0) prompter_.information(this, QString::fromUtf8(kWaitForRunning));
    if (accepted != 1) return accepted == 0 ? 0 : 1;
    if (!display_) return 1;
    startDisplay([this] { display_->showPreviousRecords(); });
    return 1;
}

int MainWindow::showNextRecords() {
    const int accepted = startDisplayWork([this] { showNextRecords(); });
    if (accepted == 0) prompter_.information(this, QString::fromUtf8(kWaitForRunning));
    if (accepted != 1) return accepted == 0 ? 0 : 1;
    if (!display_) return 1;
    startDisplay([this] { display_->showNextRecords(); });
    return 1;
}

int MainWindow::showRecordsPage(int32_t pageNumber) {
    const int accepted = startDisplayWork([this, pageNumber] { showRecordsPage(pageNumber); });
    if (accepted == 0) prompter_.information(this, QString::fromUtf8(kWaitForRunning));
    if (accepted != 1) return accepted == 0 ? 0 : 1;
    if (!display_) return 1;
    startDisplay([this, pageNumber] { display_->showRecordsPage(pageNumber); });
    return 1;
}

int MainWindow::sortWholeTable(int listedColumn, bool descending) {
    const int accepted =
        startDisplayWork([this, listedColumn, descending] { sortWholeTable(listedColumn, descending); });
    if (accepted == 0) prompter_.information(this, QString::fromUtf8(kWaitForRunning));
    if (accepted != 1) return accepted == 0 ? 0 : 1;
    if (!display_) return 1;
    setCaptionText(listedColumn < 0 ? QStringLiteral("Listing the table in its own order...")
                                    : QStringLiteral("Sorting the table..."));
    startDisplay([this, listedColumn, descending] { display_->sortWholeTable(listedColumn, descending); });
    return 1;
}

// --- Side views -------------------------------------------------------------------

void MainWindow::openValueViewer() {
    valueViewer_->show();
    valueViewer_->raise();
    updateValueViewer();
}

void MainWindow::updateValueViewer() {
    RecordGrid* grid = content_->grid();
    RecordGridModel* model = grid->model();
    const QModelIndex index = grid->view()->currentIndex();
    const Value* value = index.isValid() ? model->valueAt(index) : nullptr;
    if (!value || !content_->recordListShown()) {
        valueViewer_->showNothing(QStringLiteral("Select a cell of the record list."));
        return;
    }
    const auto& page = model->page();
    const RecordColumn& column = page->columns[size_t(model->listedColumn(index.column()))];
    const RowOrigin& origin = *model->originAt(index.row());
    const QString heading = QString::fromStdString(column.name);
    const QString type = QString::fromStdString(column.declaredType);
    const QString where = QStringLiteral("Row %1, record %2 (%3)")
                              .arg(model->rowNumber(index.row()))
                              .arg(originText(origin), QString::fromLatin1(rowStateName(origin.state).data()));
    if (value->kind != ValueKind::LargeValueReference) {
        valueViewer_->showValue(heading, type, *value, where);
        return;
    }
    // A listing left the value unread: read the row again, now with it.
    if (!engine_.hasDatabase()) {
        valueViewer_->showNothing(QStringLiteral("The database is no longer open."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowBatch row;
    const TableSelection selection = engine_.database->selectTable(page->tableId);
    const bool read = readRowAgain(*engine_.database, selection, origin, row);
    QApplication::restoreOverrideCursor();
    if (!read || column.valueIndex >= row.columnCount()) {
        valueViewer_->showNothing(heading + QStringLiteral(": the value could not be read again from ") +
                                  originText(origin) + QLatin1Char('.'));
        return;
    }
    valueViewer_->showValue(heading, type, row.row(0)[column.valueIndex], where);
}

void MainWindow::openPageView(PagePointer page, int slot, int offset) {
    pageView_->show();
    pageView_->raise();
    if (!pageView_->isFloating() && pageView_->width() < pageView_->preferredWidth())
        resizeDocks({pageView_}, {pageView_->preferredWidth()}, Qt::Horizontal);
    if (!engine_.hasDatabase()) {
        pageView_->showProblem(QStringLiteral("No database is open."));
        return;
    }
    pageView_->showInspection(readPageInspection(*engine_.database, page), slot, offset);
}

void MainWindow::showRowPage(int row) {
    const RowOrigin* origin = content_->grid()->model()->originAt(row);
    if (!origin) return;
    openPageView(origin->page, origin->slot, origin->slot < 0 ? origin->offset : 0);
}

void MainWindow::openPageMap() {
    pageMap_->show();
    pageMap_->raise();
    if (!engine_.hasDatabase()) {
        pageMap_->clear();
        return;
    }
    if (pageMap_->hasMap() || sideAlive_) return;
    stopSideThread();
    pageMap_->showLoading(QStringLiteral("Reading the page headers..."));
    sideAlive_ = true;
    const OpenedDatabase* database = engine_.database.get();
    const uint64_t ticket = ++sideTicket_;
    side_ = std::thread([this, database, ticket] {
        auto map = std::make_shared<FilePageMap>(readFilePageMap(*database, 1, &sideCancel_));
        QMetaObject::invokeMethod(
            this,
            [this, map, ticket] {
                if (ticket != sideTicket_) return;  // stopped; the engine may be gone
                if (side_.joinable()) side_.join();
                sideAlive_ = false;
                pageMap_->setMap(std::move(*map));
            },
            Qt::QueuedConnection);
    });
}

// --- Shared window operations --------------------------------------------------------

void MainWindow::setCaptionText(const QString& text) { caption_->setText(text); }

void MainWindow::appendLogLine(const QString& text) {
    int index = logLineCounter_++;
    logList()->insertLine(index, text);
    log_.writeLine(text.toStdString());
    if (text != QString::fromUtf8(kStopLogged)) progressLine_ = index;
}

void MainWindow::replaceLastLogLine(const QString& text) { logList()->replaceLine(progressLine_, text); }

void MainWindow::writeLogFileLine(const QString& text) { log_.writeLine(text.toStdString()); }

void MainWindow::writeLogFileLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) log_.writeLine(line);
}

void MainWindow::showProgress(bool show) { statusBar_->showProgress(show); }

void MainWindow::releaseRun() {
    releaseEngine();
    clearPanels();
}

void MainWindow::clearPanels() {
    content_->clearRecordList();
    content_->setDefinitionText(QString());
    tree()->deleteAll();
}

// --- Close ----------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    if (context_.isRunning) {
        prompter_.information(this, QString::fromUtf8(kStopToClose));
        event->ignore();
        return;
    }
    if (!prompter_.askYesNo(this, QString::fromUtf8(kAskClose), PromptIcon::Question)) {
        event->ignore();
        return;
    }
    saveLayout();
    // A stopped thread that has not ended yet still uses the engine objects;
    // the process ends below anyway.
    if (!backgroundAlive_) releaseEngine();
    if (log_.fileExists())
        prompter_.information(this, QString::fromUtf8(kLogFilePathPrefix) + QString::fromStdString(log_.path()));
    if (terminator_) terminator_(-1);
    event->accept();
}

}  // namespace pw::ui
