#pragma once
// The panes of the window as background threads reach them: each adapter
// carries its calls out on the window's thread, straight to the pane that
// shows them (log pane, status bar, content pane, tree), while the calling
// thread waits (a call made on the window's own thread runs at once).
// Progress, log lines, new tree items and the display's pause points wait
// first while the pause gate is closed (a question about the work is open).

#include <QString>
#include <functional>

#include "base/MessageSink.h"
#include "presentation/ContentSink.h"
#include "presentation/TreeSink.h"
#include "ui/RecoveryWorker.h"

namespace pw::ui {

class DisplayFlow;
class ObjectTree;
class OpenCommand;
class PauseGate;
class Prompter;
struct WindowPanes;

class GuiMessageSink : public MessageSink {
public:
    // `openFailure` keeps the reason the engine gave for a failed open
    // (window thread).
    GuiMessageSink(const WindowPanes& panes, PauseGate& gate, std::function<void(const QString&)> openFailure)
        : panes_(panes), gate_(gate), openFailure_(std::move(openFailure)) {}
    void setProgressRange(uint32_t lower, uint32_t upper) override;
    void setProgressPos(uint32_t position) override;
    void setStatusText(const std::string& text) override;
    void recoveryError(const std::string& text) override;
    void addLogLine(const std::string& text) override;

private:
    const WindowPanes& panes_;
    PauseGate& gate_;
    std::function<void(const QString&)> openFailure_;
};

class GuiTreeSink : public TreeSink {
public:
    GuiTreeSink(ObjectTree& tree, PauseGate& gate) : tree_(tree), gate_(gate) {}
    TreeItem insertItem(TreeItem parent, const std::string& text, bool asFirstChild) override;
    void deleteAll() override;
    std::string itemText(TreeItem item) const override;
    TreeItem parentOf(TreeItem item) const override;
    TreeItem firstChild(TreeItem item) const override;
    TreeItem nextSibling(TreeItem item) const override;
    void setItemData(TreeItem item, int64_t data) override;
    int64_t itemData(TreeItem item) const override;
    void setBold(TreeItem item, bool bold) override;
    void setIcon(TreeItem item, TreeIcon icon) override;
    void setToolTip(TreeItem item, const std::string& text) override;
    void sortChildren(TreeItem item) override;
    TreeItem selectedItem() const override;
    void selectItem(TreeItem item) override;
    void redraw() override;

private:
    ObjectTree& tree_;
    PauseGate& gate_;
};

class GuiContentSink : public ContentSink {
public:
    GuiContentSink(const WindowPanes& panes, PauseGate& gate, DisplayFlow& displays)
        : panes_(panes), gate_(gate), displays_(displays) {}
    void showRecordPage(std::shared_ptr<const RecordPage> page) override;
    void clearRecordList() override;
    void showRecordList(bool show) override;
    void setDefinitionText(const std::string& text) override;
    void setPageLabel(const std::string& text) override;
    void setPreviousEnabled(bool enabled) override;
    void setNextEnabled(bool enabled) override;
    void setCaptionText(const std::string& text) override;
    void appendLogLine(const std::string& text) override;
    void replaceLastLogLine(const std::string& text) override;
    void writeLogFileLines(const std::vector<std::string>& lines) override;
    void showProgress(bool show) override;
    void pausePoint() override;

private:
    const WindowPanes& panes_;
    PauseGate& gate_;
    DisplayFlow& displays_;
};

class GuiRecoveryHost : public RecoveryHost {
public:
    // `releaseRun` ends the work on the open database, releases it and
    // empties the panels.
    GuiRecoveryHost(const WindowPanes& panes, Prompter& prompter, std::function<void()> releaseRun, OpenCommand& opener)
        : panes_(panes), prompter_(prompter), releaseRun_(std::move(releaseRun)), opener_(opener) {}
    void appendLogLine(const std::string& text) override;
    void clearPanels() override;
    void emptyTree() override;
    void hideProgress() override;
    void setCaptionText(const std::string& text) override;
    void information(const std::string& text) override;
    void openFailed(const std::string& headline) override;

private:
    const WindowPanes& panes_;
    Prompter& prompter_;
    std::function<void()> releaseRun_;
    OpenCommand& opener_;
};

}  // namespace pw::ui
