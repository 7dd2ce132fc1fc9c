#pragma once
// The main window: it builds the panes (command bar, caption bar, tree
// pane, log pane, content pane, status bar), the side views and the pieces
// that do the work, and wires them; it relays nothing. The engine's sinks
// talk straight to the panes (ui/GuiSinks.h); BackgroundJobs owns the
// background thread, the busy flag and Stop; DisplayFlow runs what the user
// selects; OpenCommand the Open command; SideViews the value viewer, page
// view and page map; TableDamageWatch the loss of the table shown (tree
// badge, banner, Damage pane); HelpCommands Help and About. The whole-file pass of an
// opened database runs on a thread of its own (BackgroundMapping), beside
// whatever the background thread does; its lost and found joins the tree
// when no background work runs. The window keeps the close procedure.

#include <QMainWindow>
#include <functional>
#include <memory>
#include <vector>

#include "presentation/EngineHolder.h"
#include "rows/LostAndFound.h"
#include "ui/BackgroundJobs.h"
#include "ui/RunContext.h"
#include "ui/WindowPanes.h"

namespace pw {
class ContentSink;
class MessageSink;
class ObjectDisplay;
class TreeSink;
}  // namespace pw

namespace pw::ui {

class BackgroundMapping;
class DamagePane;
class DisplayFlow;
class GuiContentSink;
class GuiMessageSink;
class GuiTreeSink;
class HelpCommands;
class OpenCommand;
class Prompter;
class SideViews;
class TableDamageWatch;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `context` and `prompter` must outlive the window.
    explicit MainWindow(RunContext& context, Prompter& prompter, QWidget* parent = nullptr);
    ~MainWindow() override;

    // --- The pieces the window wires ----------------------------------------
    const WindowPanes& panes() const { return panes_; }
    BackgroundJobs& jobs() { return *jobs_; }
    DisplayFlow& displays() { return *displays_; }
    SideViews& sideViews() { return *sideViews_; }
    OpenCommand& opener() { return *opener_; }
    HelpCommands& help() { return *help_; }
    DamagePane& damagePane() { return *damagePane_; }
    // The whole-file pass that runs in the background once a database is
    // open (see ui/BackgroundMapping.h); null never.
    BackgroundMapping* backgroundMapping() const { return mapping_; }
    // The window's own display code, which also builds the tree of each run.
    ObjectDisplay& objectDisplay() { return *objectDisplay_; }
    // The interfaces background threads use.
    TreeSink& treeSink();
    ContentSink& contentSink();
    RunContext& context() { return context_; }
    EngineHolder& engine() { return engine_; }
    Prompter& prompter() { return prompter_; }

    // --- Commands ----------------------------------------------------------
    void stop();
    void save();
    // The Save command for one table (the record list's "Export this table").
    void saveTable(int32_t tableId);
    // Runs the Save command when idle. Default: the Save command.
    void setSaveHandler(std::function<void()> handler) { saveHandler_ = std::move(handler); }
    // Ends the process after a confirmed Close. Default: immediate exit -1.
    void setTerminator(std::function<void(int)> terminator) { terminator_ = std::move(terminator); }
    // Ends the side work on the open database, releases it and clears the
    // panels (a new run's database is open).
    void releaseRun();

    // Waits (handling window events) until the background thread has ended
    // and no display waits to start; also for the page map's side thread.
    void waitForBackgroundThread();
    // Waits (handling window events) until the background pass has ended
    // and its lost and found is in the tree (tests).
    void waitForBackgroundMapping();
    // The window took its size, place and docks from the saved layout.
    bool layoutRestored() const { return layoutRestored_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    QMenu* createPopupMenu() override { return nullptr; }

private:
    void buildPanes();
    void buildPieces();
    // The Damage pane and the watch that fills it, the tree and the banner.
    void buildDamageViews();
    void connectCommands();
    void updateCommandStates();
    // A recovery run ended: the background pass starts, the map is read again.
    void workEnded(WorkKind ended);
    void stopSideWork();
    void releaseEngine();
    void startBackgroundMapping();
    // The orphan units the pass found, into the tree (when no background
    // work runs; else once it has ended).
    void applyLostAndFound();

    RunContext& context_;
    Prompter& prompter_;
    EngineHolder engine_;
    WindowPanes panes_;
    BackgroundJobs* jobs_ = nullptr;
    DisplayFlow* displays_ = nullptr;
    SideViews* sideViews_ = nullptr;
    OpenCommand* opener_ = nullptr;
    HelpCommands* help_ = nullptr;
    DamagePane* damagePane_ = nullptr;
    TableDamageWatch* damageWatch_ = nullptr;
    BackgroundMapping* mapping_ = nullptr;
    // The pass's result, waiting for the background thread to end.
    std::unique_ptr<std::vector<LostUnit>> pendingLost_;
    bool layoutRestored_ = false;

    std::unique_ptr<GuiMessageSink> messageSink_;
    std::unique_ptr<GuiTreeSink> treeSink_;
    std::unique_ptr<GuiContentSink> contentSink_;
    std::unique_ptr<ObjectDisplay> objectDisplay_;
    std::function<void(int)> terminator_;
    std::function<void()> saveHandler_;
};

}  // namespace pw::ui
