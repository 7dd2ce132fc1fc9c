#include "ui/MainWindow.h"
#include "ui/SaveCommand.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <chrono>
#include <cstdlib>

#include "ui/AboutDialog.h"
#include "ui/AppTexts.h"
#include "ui/ApplicationLook.h"
#include "ui/CaptionBar.h"
#include "ui/CommandBar.h"
#include "ui/ContentPane.h"
#include "ui/GuiSinks.h"
#include "ui/Icons.h"
#include "ui/LogList.h"
#include "ui/LogPane.h"
#include "ui/ObjectTree.h"
#include "ui/ObjectTreePane.h"
#include "ui/Prompter.h"
#include "ui/RecoveryOptionsDialog.h"
#include "ui/RecoveryWorker.h"
#include "ui/StatusBar.h"
#include "presentation/DisplayController.h"
#include "presentation/ObjectDisplay.h"

namespace pw::ui {
namespace {

constexpr int kCommandUpdateMilliseconds = 100;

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

}  // namespace

MainWindow::MainWindow(RunContext& context, Prompter& prompter, QWidget* parent)
    : QMainWindow(parent), context_(context), prompter_(prompter) {
    optionsProvider_ = [this](RecoveryOptions& options) {
        RecoveryOptionsDialog dialog(options, prompter_, this);
        return dialog.exec() == QDialog::Accepted;
    };
    terminator_ = [](int code) { std::_Exit(code); };
    helpOpener_ = [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(kHelpUrl))); };
    buildWindow();
    messageSink_ = std::make_unique<GuiMessageSink>(*this);
    treeSink_ = std::make_unique<GuiTreeSink>(*this, *tree());
    contentSink_ = std::make_unique<GuiContentSink>(*this);
    objectDisplay_ = std::make_unique<ObjectDisplay>(context_, engine_, *treeSink_, *contentSink_);
    display_ = objectDisplay_.get();
    context_.sink = messageSink_.get();
}

MainWindow::~MainWindow() {
    // A test or an abnormal end may leave a background thread running: ask
    // it to stop and let it finish its calls into this window first.
    context_.stopRequested = true;
    waitForBackgroundThread();
    context_.stopRequested = false;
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

    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);
    treePane_ = new ObjectTreePane(this);
    logPane_ = new LogPane(this);
    addDockWidget(Qt::LeftDockWidgetArea, treePane_);
    addDockWidget(Qt::BottomDockWidgetArea, logPane_);
    resizeDocks({treePane_}, {200}, Qt::Horizontal);
    resizeDocks({logPane_}, {100}, Qt::Vertical);

    content_ = new ContentPane(this);
    setCentralWidget(content_);

    connect(commandBar_->action(Command::Open), &QAction::triggered, this, &MainWindow::openFile);
    connect(commandBar_->action(Command::Stop), &QAction::triggered, this, &MainWindow::stop);
    connect(commandBar_->action(Command::Save), &QAction::triggered, this, &MainWindow::save);
    connect(commandBar_->action(Command::Help), &QAction::triggered, this, &MainWindow::showHelp);
    connect(commandBar_->action(Command::About), &QAction::triggered, this, &MainWindow::showAbout);
    connect(tree(), &ObjectTree::objectSelected, this, &MainWindow::displayObject);
    connect(content_, &ContentPane::previousRecordsClicked, this, &MainWindow::showPreviousRecords);
    connect(content_, &ContentPane::nextRecordsClicked, this, &MainWindow::showNextRecords);

    // Commands follow the busy flag, which background threads change.
    auto* commandTimer = new QTimer(this);
    connect(commandTimer, &QTimer::timeout, this, &MainWindow::updateCommandStates);
    commandTimer->start(kCommandUpdateMilliseconds);

    setCaptionText(QString::fromUtf8(kSelectFileCaption));
    showProgress(false);
    logLineCounter_ = 0;
    log_.close();
    updateCommandStates();
}

void MainWindow::setOptionsProvider(std::function<bool(RecoveryOptions&)> provider) {
    optionsProvider_ = std::move(provider);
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

void MainWindow::updateCommandStates() {
    commandBar_->action(Command::Stop)->setEnabled(context_.isRunning.load());
}

bool MainWindow::isBusy() const { return context_.isRunning.load() || backgroundAlive_.load(); }

bool MainWindow::refuseWhileBusy() {
    if (!isBusy()) return false;
    prompter_.information(this, QString::fromUtf8(kWaitForRunning));
    return true;
}

// --- Background thread ------------------------------------------------------------

bool MainWindow::runInBackground(std::function<void()> body) {
    if (backgroundAlive_) return false;
    if (background_.joinable()) background_.join();  // ended already; only reaped late
    backgroundAlive_ = true;
    background_ = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception&) {
            // Only the standard library throws (memory): the work is over.
            context_.isRunning = false;
        }
        backgroundAlive_ = false;
        QMetaObject::invokeMethod(this, [this] { reapBackground(); }, Qt::QueuedConnection);
    });
    updateCommandStates();
    return true;
}

void MainWindow::reapBackground() {
    if (!backgroundAlive_ && background_.joinable()) background_.join();
    updateCommandStates();
}

void MainWindow::waitForBackgroundThread() {
    // The thread may be waiting for this window: keep handling its calls.
    while (backgroundAlive_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (background_.joinable()) background_.join();
    updateCommandStates();
}

void MainWindow::releaseEngine() {
    // The display's page list and tree handles belong to the released run.
    objectDisplay_->resetForRun();
    engine_.release();
}

// --- Commands ------------------------------------------------------------------

void MainWindow::openFile() {
    if (refuseWhileBusy()) return;
    if (!optionsProvider_ || !optionsProvider_(context_.options)) return;
    context_.isRunning = true;
    selectedPath_ = context_.options.mdfPath;

    tree()->deleteAll();
    content_->setDefinitionText(QString());
    content_->setPageLabel(QString());
    content_->deleteAllRows();
    content_->setPreviousEnabled(false);
    content_->setNextEnabled(false);

    const QString path = QString::fromStdString(selectedPath_);
    setCaptionText(path);
    statusBar_->setProgressPos(0);
    showProgress(true);

    log_.open(context_.options.logFolder, currentLogTimestamp());
    appendLogLine(path + QStringLiteral(" File is selected for recovery...."));

    releaseEngine();
    clearPanels();
    runInBackground([this, runPath = selectedPath_] {
        GuiRecoveryHost host(*this);
        RecoveryJob job{context_, engine_, host, *treeSink_, runPath, objectDisplay_.get()};
        runRecovery(job);
    });
}

void MainWindow::stop() {
    if (!context_.isRunning) return;
    if (prompter_.askYesNo(this, QString::fromUtf8(kAskStop), PromptIcon::Information)) {
        context_.isRunning = false;
        context_.stopRequested = true;
    }
    updateCommandStates();
}

void MainWindow::save() {
    if (refuseWhileBusy()) return;
    if (saveHandler_)
        saveHandler_();
    else
        SaveCommand(*this)();
}

void MainWindow::showHelp() {
    if (context_.isRunning) {
        prompter_.information(this, QString::fromUtf8(kStopToContinue));
        return;
    }
    if (helpOpener_) helpOpener_();
}

void MainWindow::showAbout() {
    if (context_.isRunning) {
        prompter_.information(this, QString::fromUtf8(kStopToContinue));
        return;
    }
    aboutDialog()->exec();
}

// --- Reports of background threads ----------------------------------------------

void MainWindow::setProgressRange(uint32_t lower, uint32_t upper) {
    statusBar_->setProgressRange(clampToInt(lower), clampToInt(upper));
}

void MainWindow::setProgressPos(uint32_t position) { statusBar_->setProgressPos(clampToInt(position)); }

void MainWindow::setStatusText(const QString& text) { content_->setDefinitionText(text); }

void MainWindow::showRecoveryError(const QString& text) {
    statusBar_->setProgressPos(0);
    content_->setDefinitionText(QString());
    releaseEngine();
    clearPanels();
    prompter_.error(this, text);
}

// --- Tree selection and paging ------------------------------------------------------

int MainWindow::displayObject(TreeItem item) {
    if (isBusy()) {
        // The item being displayed keeps the selection.
        if (tree()->widgetItem(remembered_)) {
            tree()->selectTreeItem(remembered_);
        } else {
            tree()->clearSelection();
            tree()->setCurrentItem(nullptr);
        }
        prompter_.information(this, QString::fromUtf8(kWaitForRunning));
        return 0;
    }
    context_.isRunning = true;
    remembered_ = item;
    content_->deleteAllRows();
    content_->setDefinitionText(QString());
    content_->setPageLabel(QString());
    const QString text = tree()->itemText(item);
    setCaptionText(text);
    appendLogLine(QStringLiteral("Please wait while ") + text + QStringLiteral(" folder is scanning."));
    statusBar_->setProgressPos(0);
    showProgress(true);
    if (display_) display_->resetPaging();
    runInBackground([this, item] {
        if (display_) {
            display_->displaySelectedObject(item);
            return;
        }
        // Nothing loaded to display.
        context_.isRunning = false;
        contentSink_->showProgress(false);
    });
    return 1;
}

int MainWindow::showPreviousRecords() {
    if (refuseWhileBusy()) return 0;
    if (!display_) return 1;
    context_.isRunning = true;
    runInBackground([this] { display_->showPreviousRecords(); });
    return 1;
}

int MainWindow::showNextRecords() {
    if (refuseWhileBusy()) return 0;
    if (!display_) return 1;
    context_.isRunning = true;
    runInBackground([this] { display_->showNextRecords(); });
    return 1;
}

// --- Shared window operations --------------------------------------------------------

void MainWindow::setCaptionText(const QString& text) { caption_->setText(text); }

void MainWindow::appendLogLine(const QString& text) {
    int index = logLineCounter_++;
    logList()->insertLine(index, text);
    log_.writeLine(text.toStdString());
}

void MainWindow::replaceLastLogLine(const QString& text) { logList()->replaceLastLine(text); }

void MainWindow::writeLogFileLine(const QString& text) { log_.writeLine(text.toStdString()); }

void MainWindow::showProgress(bool show) { statusBar_->showProgress(show); }

void MainWindow::clearPanels() {
    content_->deleteAllColumns();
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
    // A stopped thread that has not ended yet still uses the engine objects;
    // the process ends below anyway.
    if (!backgroundAlive_) releaseEngine();
    if (log_.fileExists())
        prompter_.information(this, QString::fromUtf8(kLogFilePathPrefix) + QString::fromStdString(log_.path()));
    if (terminator_) terminator_(-1);
    event->accept();
}

}  // namespace pw::ui
