#pragma once
// The main window: the command bar, the caption bar, the tree pane, the log
// pane, the content pane with the record grid, the value viewer, page view
// and page map docks, and the status bar with its progress bar. It owns the
// commands (Open, Stop, Save, Help, About, reload, go to row), the close
// procedure, the log and the engine objects of the current run, and it is
// the receiver of every report that background threads send (through the
// sinks, which call the handlers below on the window's thread while the
// sender waits).
//
// One background thread does the long work: a recovery run, a display
// (a selection, paging, a sorted listing) or the Save command's export. A
// display asked for while another display works cancels that one and runs
// once it has ended; anything asked for while a run or a save works is
// refused. The page map is read on a side thread of its own, and the
// whole-file pass of an opened database runs on one of its own as well
// (BackgroundMapping), beside whatever the background thread does; its
// lost and found joins the tree when no background work runs.
//
// Display code plugs in through setDisplayController: tree selections and
// the paging buttons then run its operations on the background thread.

#include <QMainWindow>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "base/RecoveryLog.h"
#include "presentation/EngineHolder.h"
#include "presentation/RecordPage.h"
#include "presentation/TreeSink.h"
#include "rows/LostAndFound.h"
#include "storage/backup/BackupSetList.h"
#include "ui/PauseGate.h"
#include "ui/RunContext.h"

class QAction;

namespace pw {
class ContentSink;
class DisplayController;
class ObjectDisplay;
class MessageSink;
struct FilePageMap;
}  // namespace pw

namespace pw::ui {

class AboutDialog;
class LogList;
class ContentPane;
class LogPane;
class ObjectTreePane;
class CaptionBar;
class CommandBar;
class StatusBar;
class ObjectTree;
class GuiMessageSink;
class GuiTreeSink;
class GuiContentSink;
class Prompter;
class ValueViewer;
class PageView;
class PageMapView;
class BackgroundMapping;
enum class Command;

// Texts the window adds to the log.
inline constexpr const char* kStopLogged = "Process stopped by the user.";

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class WorkKind { None, Recovery, Display, Save };

    // `context` and `prompter` must outlive the window.
    explicit MainWindow(RunContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- Plug-in points --------------------------------------------------
    // The display code for tree selections and paging (not owned; may be
    // null). The window starts with its own ObjectDisplay.
    void setDisplayController(DisplayController* controller) { display_ = controller; }
    // The window's own display code, which also builds the tree of each run.
    ObjectDisplay& objectDisplay() { return *objectDisplay_; }
    // Shows the options dialog; true when confirmed. Default: the dialog.
    void setOptionsProvider(std::function<bool(RecoveryOptions&)> provider);
    // Chooses the set of a backup with several sets: the set number, or -1
    // for Cancel. Default: the "Select Backup Set" dialog.
    void setBackupSetChooser(std::function<int(const BackupSetListing&)> chooser);
    // Ends the process after a confirmed Close. Default: immediate exit -1.
    void setTerminator(std::function<void(int)> terminator);
    // Opens the help. Default: the web page, else the bundled README.
    void setHelpOpener(std::function<void()> opener);
    // Runs the Save command when idle. Default: nothing.
    void setSaveHandler(std::function<void()> handler);
    // Starts `body` on the one background thread (a recovery run, a display,
    // the Save command's export); false while another one still runs.
    bool runInBackground(std::function<void()> body, WorkKind kind = WorkKind::Save);

    // The interfaces background threads use.
    MessageSink& messageSink();
    TreeSink& treeSink();
    ContentSink& contentSink();
    PauseGate& pauseGate() { return pauseGate_; }

    // --- Commands --------------------------------------------------------
    void openFile();
    void stop();
    void save();
    // The Save command for one table (the record list's "Export this table").
    void saveTable(int32_t tableId);
    void showHelp();
    void showAbout();
    // F5: the object shown, displayed again.
    void reload();
    // Ctrl+G: asks for a row number, then goToRow.
    void askGoToRow();
    // Shows the display page that holds row `rowNumber` of the listing and
    // selects the row.
    void goToRow(int64_t rowNumber);

    // --- Reports of background threads (window thread) ---------------------
    void setProgressRange(uint32_t lower, uint32_t upper);
    void setProgressPos(uint32_t position);
    void setStatusText(const QString& text);
    // The reason the engine gave for a failed open, kept for the one box
    // showOpenFailure shows with `headline`; the open database stays.
    void noteOpenFailure(const QString& reason);
    void showOpenFailure(const QString& headline);
    // A display page of the record list (dropped when it belongs to a
    // display the window has moved on from).
    void showRecordPage(std::shared_ptr<const RecordPage> page);

    // --- Tree selection and paging -----------------------------------------
    // Each starts its display on the background thread: 1 when accepted
    // (run now, or after the running display was cancelled), 0 when refused
    // because a run or a save is working.
    int displayObject(TreeItem item);
    int showPreviousRecords();
    int showNextRecords();
    int showRecordsPage(int32_t pageNumber);
    int sortWholeTable(int listedColumn, bool descending);

    // --- Side views --------------------------------------------------------
    ValueViewer* valueViewer() const { return valueViewer_; }
    PageView* pageView() const { return pageView_; }
    PageMapView* pageMapView() const { return pageMap_; }
    // Shows the value of the grid's current cell in the value viewer (a
    // large value the listing left unread is read now).
    void updateValueViewer();
    void openValueViewer();
    // Shows page `page` in the page view, `slot` or the record at `offset`
    // highlighted.
    void openPageView(PagePointer page, int slot = -1, int offset = 0);
    // The page of the grid's row `row`.
    void showRowPage(int row);
    // Shows the page map, reading it when the database's is not read yet.
    void openPageMap();

    // --- Shared window operations -------------------------------------------
    void setCaptionText(const QString& text);
    void appendLogLine(const QString& text);
    void replaceLastLogLine(const QString& text);
    void writeLogFileLine(const QString& text);
    void writeLogFileLines(const std::vector<std::string>& lines);
    void showProgress(bool show);
    // Empties the record list, the definition window and the tree.
    void clearPanels();
    // Ends the side work on the open database, releases it and clears the
    // panels (a new run's database is open).
    void releaseRun();

    // True while a run or display is flagged, or a stopped thread has not
    // yet ended; commands that start work are refused meanwhile.
    bool isBusy() const;
    WorkKind runningWork() const { return work_; }
    // Waits (handling window events) until the background thread has ended
    // and no display waits to start; also for the page map's side thread.
    void waitForBackgroundThread();
    // The whole-file pass that runs in the background once a database is
    // open (see ui/BackgroundMapping.h); null never.
    BackgroundMapping* backgroundMapping() const { return mapping_; }
    // Waits (handling window events) until the background pass has ended
    // and its lost and found is in the tree (tests).
    void waitForBackgroundMapping();

    RunContext& context() { return context_; }
    RecoveryLog& log() { return log_; }
    EngineHolder& engine() { return engine_; }
    Prompter& prompter() { return prompter_; }
    ObjectTree* tree() const;
    ContentPane* contentPane() const { return content_; }
    LogList* logList() const;
    ObjectTreePane* treePane() const { return treePane_; }
    LogPane* logPane() const { return logPane_; }
    CaptionBar* captionBar() const { return caption_; }
    StatusBar* statusBar() const { return statusBar_; }
    QAction* commandAction(Command command) const;
    QAction* reloadAction() const { return reload_; }
    QAction* goToRowAction() const { return goToRow_; }
    AboutDialog* aboutDialog();
    TreeItem rememberedItem() const { return remembered_; }
    uint64_t displayGeneration() const { return generation_; }
    // The window took its size, place and docks from the saved layout.
    bool layoutRestored() const { return layoutRestored_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void buildWindow();
    void buildSideViews();
    void buildShortcuts();
    void updateCommandStates();
    void releaseEngine();
    void reapBackground();
    // Joins the ended background thread; a run that opened a database
    // starts the background pass.
    void joinBackground();
    bool refuseWhileBusy();
    // Starts display work now, or cancels the running display and queues
    // `again` (which asks again once it has ended); 0 when refused.
    int startDisplayWork(const std::function<void()>& again);
    bool startPendingDisplay();
    void startDisplay(std::function<void()> body);
    void stopSideThread();
    // Ends the page map's thread and the whole-file pass of the open database.
    void stopSideWork();
    // After a run opened a database: the whole-file pass in the background.
    void startBackgroundMapping();
    // The orphan units the pass found, into the tree (when no background
    // work runs; else once it has ended).
    void applyLostAndFound();
    void restoreLayout();
    void saveLayout();
    void showReadme();

    RunContext& context_;
    Prompter& prompter_;
    RecoveryLog log_;
    int logLineCounter_ = 0;
    QString openFailure_;
    // The pane line the display's row reports replace: the last one the
    // work appended (a Stop note is not replaced).
    int progressLine_ = -1;
    EngineHolder engine_;
    DisplayController* display_ = nullptr;
    TreeItem remembered_ = kNoTreeItem;
    std::string selectedPath_;
    WorkKind work_ = WorkKind::None;
    uint64_t generation_ = 0;
    std::function<void()> pendingDisplay_;
    int64_t pendingRow_ = 0;
    bool layoutRestored_ = false;
    PauseGate pauseGate_;

    CommandBar* commandBar_ = nullptr;
    CaptionBar* caption_ = nullptr;
    ObjectTreePane* treePane_ = nullptr;
    LogPane* logPane_ = nullptr;
    ContentPane* content_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    AboutDialog* about_ = nullptr;
    ValueViewer* valueViewer_ = nullptr;
    PageView* pageView_ = nullptr;
    PageMapView* pageMap_ = nullptr;
    BackgroundMapping* mapping_ = nullptr;
    // The pass's result, waiting for the background thread to end.
    std::unique_ptr<std::vector<LostUnit>> pendingLost_;
    QAction* reload_ = nullptr;
    QAction* goToRow_ = nullptr;

    std::unique_ptr<GuiMessageSink> messageSink_;
    std::unique_ptr<GuiTreeSink> treeSink_;
    std::unique_ptr<GuiContentSink> contentSink_;
    std::unique_ptr<ObjectDisplay> objectDisplay_;

    std::function<bool(RecoveryOptions&)> optionsProvider_;
    std::function<int(const BackupSetListing&)> backupSetChooser_;
    std::function<void(int)> terminator_;
    std::function<void()> helpOpener_;
    std::function<void()> saveHandler_;

    std::thread background_;
    std::atomic<bool> backgroundAlive_{false};
    // The page map's side thread.
    std::thread side_;
    std::atomic<bool> sideCancel_{false};
    std::atomic<bool> sideAlive_{false};
    uint64_t sideTicket_ = 0;
};

}  // namespace pw::ui
