#pragma once
// The main window as background threads reach it: each adapter carries its
// calls out on the window's thread while the calling thread waits (a call
// made on the window's own thread runs at once). Progress, log lines, new
// tree items and the display's pause points wait first while the window's
// pause gate is closed (a question about the work is open).

#include "base/MessageSink.h"
#include "presentation/ContentSink.h"
#include "presentation/TreeSink.h"
#include "ui/RecoveryWorker.h"

namespace pw::ui {

class MainWindow;
class ObjectTree;

class GuiMessageSink : public MessageSink {
public:
    explicit GuiMessageSink(MainWindow& window) : window_(window) {}
    void setProgressRange(uint32_t lower, uint32_t upper) override;
    void setProgressPos(uint32_t position) override;
    void setStatusText(const std::string& text) override;
    void recoveryError(const std::string& text) override;
    void addLogLine(const std::string& text) override;

private:
    MainWindow& window_;
};

class GuiTreeSink : public TreeSink {
public:
    GuiTreeSink(MainWindow& window, ObjectTree& tree) : window_(window), tree_(tree) {}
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
    MainWindow& window_;
    ObjectTree& tree_;
};

class GuiContentSink : public ContentSink {
public:
    explicit GuiContentSink(MainWindow& window) : window_(window) {}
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
    MainWindow& window_;
};

class GuiRecoveryHost : public RecoveryHost {
public:
    explicit GuiRecoveryHost(MainWindow& window) : window_(window) {}
    void appendLogLine(const std::string& text) override;
    void clearPanels() override;
    void emptyTree() override;
    void hideProgress() override;
    void setCaptionText(const std::string& text) override;
    void information(const std::string& text) override;
    void openFailed(const std::string& headline) override;

private:
    MainWindow& window_;
};

}  // namespace pw::ui
