#include "ui/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "presentation/ObjectDisplay.h"
#include "rows/OpenedDatabase.h"
#include "ui/AppTexts.h"
#include "ui/ApplicationLook.h"
#include "ui/BackgroundMapping.h"
#include "ui/CaptionBar.h"
#include "ui/CommandBar.h"
#include "ui/ContentPane.h"
#include "ui/DamageBanner.h"
#include "ui/DamagePane.h"
#include "ui/DisplayFlow.h"
#include "ui/GuiSinks.h"
#include "ui/HelpCommands.h"
#include "ui/Icons.h"
#include "ui/LogPane.h"
#include "ui/ObjectTree.h"
#include "ui/ObjectTreePane.h"
#include "ui/OpenCommand.h"
#include "ui/Prompter.h"
#include "ui/RecordGrid.h"
#include "ui/SaveCommand.h"
#include "ui/SideViews.h"
#include "ui/StatusBar.h"
#include "ui/TableDamageWatch.h"
#include "ui/WindowLayout.h"

namespace pw::ui {
namespace {

constexpr int kCommandUpdateMilliseconds = 100;
constexpr int kTreeWidth = 280;
constexpr int kLogHeight = 130;

void addFixedToolBar(QMainWindow* window, const QString& title, QWidget* content) {
    auto* bar = new QToolBar(title, window);
    bar->setObjectName(title);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->toggleViewAction()->setVisible(false);
    bar->addWidget(content);
    window->addToolBar(Qt::TopToolBarArea, bar);
}

QAction* addShortcut(QMainWindow* window, const QString& text, const QKeySequence& keys) {
    auto* action = new QAction(text, window);
    action->setShortcut(keys);
    window->addAction(action);
    return action;
}

}  // namespace

MainWindow::MainWindow(RunContext& context, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), context_(context), prompter_(prompter) {
    terminator_ = [](int code) { std::_Exit(code); };
    buildPanes();
    buildPieces();
    connectCommands();
    panes_.caption->setText(QString::fromUtf8(kSelectFileCaption));
    panes_.status->showProgress(false);
    panes_.log->file().close();
    layoutRestored_ = restoreWindowLayout(*this);
    updateCommandStates();
}

MainWindow::~MainWindow() {
    // A test or an abnormal end may leave a background thread running: ask
    // it to stop and let it finish its calls into the panes first.
    displays_->cancel();
    jobs_->pauseGate().open();
    jobs_->requestStop();
    waitForBackgroundThread();
    jobs_->setEndedHandler(nullptr);
    sideViews_->stopMapThread();
    damageWatch_->release();
    // The pass reads the engine objects, which go before the child objects.
    mapping_->cancel();
    context_.sink = &nullMessageSink();
}

void MainWindow::buildPanes() {
    setWindowTitle(QString::fromUtf8(kAppTitle));
    setWindowIcon(icons::application());
    setObjectName(QStringLiteral("mainWindow"));
    {
        QSettings settings;
        setUpApplicationLook(settings);
    }
    setContextMenuPolicy(Qt::PreventContextMenu);

    panes_.commandBar = new CommandBar(this);
    addFixedToolBar(this, QStringLiteral("Pagewright"), panes_.commandBar);
    addToolBarBreak(Qt::TopToolBarArea);
    panes_.caption = new CaptionBar(this);
    addFixedToolBar(this, QStringLiteral("Caption"), panes_.caption);
    panes_.caption->setText(QString::fromUtf8(kInitialCaption));
    panes_.status = new StatusBar(this);
    setStatusBar(panes_.status);

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    panes_.treePane = new ObjectTreePane(this);
    panes_.log = new LogPane(this);
    addDockWidget(Qt::LeftDockWidgetArea, panes_.treePane);
    addDockWidget(Qt::BottomDockWidgetArea, panes_.log);
    // The left and right columns keep their docks; the log lies under the
    // content only.
    setCorner(Qt::BottomLeftCorner, Qt::LeftDockWidgetArea);
    setCorner(Qt::BottomRightCorner, Qt::RightDockWidgetArea);
    panes_.content = new ContentPane(this);
    setCentralWidget(panes_.content);
}

void MainWindow::buildPieces() {
    jobs_ = new BackgroundJobs(this);
    jobs_->setEndedHandler([this](WorkKind ended) { workEnded(ended); });
    displays_ = new DisplayFlow(*this, *jobs_, panes_, prompter_);
    sideViews_ = new SideViews(*this, prompter_, engine_, *panes_.content, *panes_.commandBar);
    resizeDocks({panes_.treePane}, {kTreeWidth}, Qt::Horizontal);
    resizeDocks({panes_.log}, {kLogHeight}, Qt::Vertical);
    help_ = new HelpCommands(*this, *jobs_, prompter_);

    mapping_ = new BackgroundMapping(this);
    mapping_->setProgressHandler([this](int percent) { panes_.status->showMappingProgress(percent); });
    mapping_->setFinishedHandler([this](std::vector<LostUnit> lost) {
        panes_.status->hideMappingProgress();
        pendingLost_ = std::make_unique<std::vector<LostUnit>>(std::move(lost));
        applyLostAndFound();
    });

    messageSink_ = std::make_unique<GuiMessageSink>(
        panes_, jobs_->pauseGate(), [this](const QString& reason) { opener_->noteOpenFailure(reason); });
    context_.sink = messageSink_.get();
    treeSink_ = std::make_unique<GuiTreeSink>(*panes_.tree(), jobs_->pauseGate());
    contentSink_ = std::make_unique<GuiContentSink>(panes_, jobs_->pauseGate(), *displays_);
    objectDisplay_ = std::make_unique<ObjectDisplay>(jobs_->control(context_.sink), engine_, *treeSink_, *contentSink_);
    displays_->setController(objectDisplay_.get());
    buildDamageViews();
    const OpenCommand::Parts parts{*this, context_, *jobs_, engine_, panes_, prompter_, *treeSink_, *objectDisplay_};
    opener_ = new OpenCommand(
        parts, [this] { releaseRun(); }, [this] { stopSideWork(); });
}

void MainWindow::buildDamageViews() {
    damagePane_ = new DamagePane(this);
    addDockWidget(Qt::BottomDockWidgetArea, damagePane_);
    tabifyDockWidget(panes_.log, damagePane_);
    damagePane_->hide();
    damageWatch_ = new TableDamageWatch(engine_, panes_, objectDisplay_->treeBuilder(), *damagePane_, this);
    connect(displays_, &DisplayFlow::objectDisplayStarted, damageWatch_, &TableDamageWatch::displayStarted);
    connect(panes_.content->damageBanner(), &DamageBanner::detailsRequested, this, [this] {
        damagePane_->show();
        damagePane_->raise();
    });
    connect(damagePane_, &DamagePane::pageRequested, sideViews_,
            [this](PagePointer page, int slot) { sideViews_->openPageView(page, slot); });
}

void MainWindow::connectCommands() {
    CommandBar* bar = panes_.commandBar;
    connect(bar->action(Command::Open), &QAction::triggered, opener_, &OpenCommand::openFile);
    connect(bar->action(Command::Stop), &QAction::triggered, this, &MainWindow::stop);
    connect(bar->action(Command::Save), &QAction::triggered, this, &MainWindow::save);
    connect(bar->action(Command::Help), &QAction::triggered, help_, &HelpCommands::showHelp);
    connect(bar->action(Command::About), &QAction::triggered, help_, &HelpCommands::showAbout);
    connect(panes_.tree(), &ObjectTree::objectSelected, displays_, &DisplayFlow::displayObject);
    connect(panes_.content, &ContentPane::previousRecordsClicked, displays_, &DisplayFlow::showPreviousRecords);
    connect(panes_.content, &ContentPane::nextRecordsClicked, displays_, &DisplayFlow::showNextRecords);
    RecordGrid* grid = panes_.content->grid();
    connect(grid, &RecordGrid::exportTableRequested, this, &MainWindow::saveTable);
    connect(grid, &RecordGrid::sortWholeTableRequested, displays_, &DisplayFlow::sortWholeTable);
    connect(grid, &RecordGrid::goToRowRequested, displays_, &DisplayFlow::askGoToRow);

    bar->action(Command::Open)->setShortcut(QKeySequence::Open);
    bar->action(Command::Save)->setShortcut(QKeySequence::Save);
    bar->action(Command::Help)->setShortcut(QKeySequence::HelpContents);
    for (Command command : {Command::Open, Command::Save, Command::Help, Command::About, Command::Stop}) {
        QAction* action = bar->action(command);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
    }
    QAction* reload = addShortcut(this, QStringLiteral("Reload"), QKeySequence::Refresh);
    reload->setToolTip(QStringLiteral("Display the selected object again (F5)"));
    connect(reload, &QAction::triggered, displays_, &DisplayFlow::reload);
    QAction* goToRow = addShortcut(this, QStringLiteral("Go to row..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    connect(goToRow, &QAction::triggered, displays_, &DisplayFlow::askGoToRow);

    // Commands follow the busy flag, which background threads change.
    auto* commandTimer = new QTimer(this);
    connect(commandTimer, &QTimer::timeout, this, &MainWindow::updateCommandStates);
    commandTimer->start(kCommandUpdateMilliseconds);
}

TreeSink& MainWindow::treeSink() { return *treeSink_; }
ContentSink& MainWindow::contentSink() { return *contentSink_; }

void MainWindow::updateCommandStates() { panes_.action(Command::Stop)->setEnabled(jobs_->busyFlag().load()); }

// --- Background work ----------------------------------------------------------------

void MainWindow::workEnded(WorkKind ended) {
    updateCommandStates();
    if (ended == WorkKind::Display) damageWatch_->displayEnded();
    if (ended == WorkKind::Recovery) {
        // A run that opened a database while the page map shows: its map.
        sideViews_->databaseOpened();
        startBackgroundMapping();
    }
    if (!displays_->startPending()) applyLostAndFound();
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
    if (!database.file().isMapped()) panes_.status->showMappingProgress(0);
    mapping_->start(database);
}

void MainWindow::applyLostAndFound() {
    if (!pendingLost_ || jobs_->isBusy()) return;
    std::vector<LostUnit> lost = std::move(*pendingLost_);
    pendingLost_.reset();
    if (!engine_.hasDatabase() || lost.empty()) return;
    const size_t units = lost.size();
    objectDisplay_->addLostAndFound(std::move(lost));
    panes_.log->appendLine(QStringLiteral("Lost and found: %1 allocation unit%2 whose pages no table owns.")
                               .arg(units)
                               .arg(units == 1 ? QString() : QStringLiteral("s")));
}

void MainWindow::waitForBackgroundThread() {
    // A display queued behind a cancelled one starts when that one is
    // reaped; the wait covers it as well.
    jobs_->waitUntilEnded();
    applyLostAndFound();
    sideViews_->waitForMapThread();
    damageWatch_->waitUntilDone();
    QCoreApplication::processEvents();
    updateCommandStates();
}

void MainWindow::waitForBackgroundMapping() {
    while (mapping_->isRunning() || (pendingLost_ && jobs_->isBusy())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::processEvents();
}

void MainWindow::stopSideWork() {
    sideViews_->stopMapThread();
    damageWatch_->release();
    mapping_->cancel();
    pendingLost_.reset();
    panes_.status->hideMappingProgress();
}

void MainWindow::releaseEngine() {
    stopSideWork();
    // The display's page list and tree handles belong to the released run.
    objectDisplay_->resetForRun();
    engine_.release();
    panes_.content->clearRecordList();
    sideViews_->release();
}

void MainWindow::releaseRun() {
    releaseEngine();
    panes_.content->clearRecordList();
    panes_.content->setDefinitionText(QString());
    panes_.tree()->deleteAll();
}

// --- Commands ------------------------------------------------------------------

void MainWindow::stop() {
    if (jobs_->confirmStop(prompter_, this)) panes_.log->appendLine(QString::fromUtf8(kStopLogged));
    updateCommandStates();
}

void MainWindow::save() {
    if (jobs_->isBusy()) {
        prompter_.information(this, QString::fromUtf8(kWaitForRunning));
        return;
    }
    if (saveHandler_) saveHandler_();
    else SaveCommand (*this)();
}

void MainWindow::saveTable(int32_t tableId) {
    if (jobs_->isBusy()) {
        prompter_.information(this, QString::fromUtf8(kWaitForRunning));
        return;
    }
    SaveCommand command(*this);
    command.onlyTables = {tableId};
    command();
}

// --- Close ----------------------------------------------------------------------

void MainWindow::closeEvent(QCloseEvent* event) {
    if (jobs_->busyFlag()) {
        prompter_.information(this, QString::fromUtf8(kStopToClose));
        event->ignore();
        return;
    }
    if (!prompter_.askYesNo(this, QString::fromUtf8(kAskClose), PromptIcon::Question)) {
        event->ignore();
        return;
    }
    saveWindowLayout(*this);
    // A stopped thread that has not ended yet still uses the engine objects;
    // the process ends below anyway.
    if (!jobs_->threadAlive()) releaseEngine();
    RecoveryLog& log = panes_.log->file();
    if (log.fileExists())
        prompter_.information(this, QString::fromUtf8(kLogFilePathPrefix) + QString::fromStdString(log.path()));
    if (terminator_) terminator_(-1);
    event->accept();
}

}  // namespace pw::ui
