#include "ui/GuiSinks.h"

#include "ui/CaptionBar.h"
#include "ui/ContentPane.h"
#include "ui/DisplayFlow.h"
#include "ui/GuiCall.h"
#include "ui/LogPane.h"
#include "ui/ObjectTree.h"
#include "ui/OpenCommand.h"
#include "ui/PauseGate.h"
#include "ui/Prompter.h"
#include "ui/StatusBar.h"
#include "ui/WindowPanes.h"

namespace pw::ui {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

int clampToInt(uint32_t value) { return value > uint32_t(INT32_MAX) ? INT32_MAX : int(value); }

// Background threads wait here while the pause gate is closed.
void pauseHere(const QObject& pane, PauseGate& gate) {
    if (QThread::currentThread() != pane.thread()) gate.waitWhileClosed();
}

}  // namespace

// --- MessageSink --------------------------------------------------------------

void GuiMessageSink::setProgressRange(uint32_t lower, uint32_t upper) {
    StatusBar* status = panes_.status;
    callOnGui(status, [&] { status->setProgressRange(clampToInt(lower), clampToInt(upper)); });
}

void GuiMessageSink::setProgressPos(uint32_t position) {
    StatusBar* status = panes_.status;
    pauseHere(*status, gate_);
    callOnGui(status, [&] { status->setProgressPos(clampToInt(position)); });
}

void GuiMessageSink::setStatusText(const std::string& text) {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->setDefinitionText(qs(text)); });
}

void GuiMessageSink::recoveryError(const std::string& text) {
    callOnGui(panes_.log, [&] { openFailure_(qs(text)); });
}

void GuiMessageSink::addLogLine(const std::string& text) {
    LogPane* log = panes_.log;
    pauseHere(*log, gate_);
    callOnGui(log, [&] { log->appendLine(qs(text)); });
}

// --- TreeSink -------------------------------------------------------------------

TreeItem GuiTreeSink::insertItem(TreeItem parent, const std::string& text, bool asFirstChild) {
    pauseHere(tree_, gate_);
    return callOnGui(&tree_, [&] { return tree_.insertItem(parent, qs(text), asFirstChild); });
}

void GuiTreeSink::deleteAll() {
    callOnGui(&tree_, [&] { tree_.deleteAll(); });
}

std::string GuiTreeSink::itemText(TreeItem item) const {
    return callOnGui(&tree_, [&] { return tree_.itemText(item).toStdString(); });
}

TreeItem GuiTreeSink::parentOf(TreeItem item) const {
    return callOnGui(&tree_, [&] { return tree_.parentOf(item); });
}

TreeItem GuiTreeSink::firstChild(TreeItem item) const {
    return callOnGui(&tree_, [&] { return tree_.firstChild(item); });
}

TreeItem GuiTreeSink::nextSibling(TreeItem item) const {
    return callOnGui(&tree_, [&] { return tree_.nextSibling(item); });
}

void GuiTreeSink::setItemData(TreeItem item, int64_t data) {
    callOnGui(&tree_, [&] { tree_.setItemData(item, data); });
}

int64_t GuiTreeSink::itemData(TreeItem item) const {
    return callOnGui(&tree_, [&] { return tree_.itemData(item); });
}

void GuiTreeSink::setBold(TreeItem item, bool bold) {
    callOnGui(&tree_, [&] { tree_.setBold(item, bold); });
}

void GuiTreeSink::setIcon(TreeItem item, TreeIcon icon) {
    callOnGui(&tree_, [&] { tree_.setIcon(item, icon); });
}

void GuiTreeSink::setToolTip(TreeItem item, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    callOnGui(&tree_, [&] { tree_.setToolTip(item, shown); });
}

void GuiTreeSink::sortChildren(TreeItem item) {
    callOnGui(&tree_, [&] { tree_.sortChildren(item); });
}

TreeItem GuiTreeSink::selectedItem() const {
    return callOnGui(&tree_, [&] { return tree_.selectedTreeItem(); });
}

void GuiTreeSink::selectItem(TreeItem item) {
    callOnGui(&tree_, [&] { tree_.selectTreeItem(item); });
}

void GuiTreeSink::redraw() {
    callOnGui(&tree_, [&] { tree_.viewport()->update(); });
}

// --- ContentSink ----------------------------------------------------------------

void GuiContentSink::showRecordPage(std::shared_ptr<const RecordPage> page) {
    callOnGui(&displays_, [&] { displays_.showRecordPage(page); });
}

void GuiContentSink::clearRecordList() {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->clearRecordList(); });
}

void GuiContentSink::showRecordList(bool show) {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->showRecordList(show); });
}

void GuiContentSink::setDefinitionText(const std::string& text) {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->setDefinitionText(qs(text)); });
}

void GuiContentSink::setPageLabel(const std::string& text) {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->setPageLabel(qs(text)); });
}

void GuiContentSink::setPreviousEnabled(bool enabled) {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->setPreviousEnabled(enabled); });
}

void GuiContentSink::setNextEnabled(bool enabled) {
    ContentPane* content = panes_.content;
    callOnGui(content, [&] { content->setNextEnabled(enabled); });
}

void GuiContentSink::setCaptionText(const std::string& text) {
    CaptionBar* caption = panes_.caption;
    callOnGui(caption, [&] { caption->setText(qs(text)); });
}

void GuiContentSink::appendLogLine(const std::string& text) {
    LogPane* log = panes_.log;
    pauseHere(*log, gate_);
    callOnGui(log, [&] { log->appendLine(qs(text)); });
}

void GuiContentSink::replaceLastLogLine(const std::string& text) {
    LogPane* log = panes_.log;
    callOnGui(log, [&] { log->replaceLastLine(qs(text)); });
}

void GuiContentSink::writeLogFileLines(const std::vector<std::string>& lines) {
    LogPane* log = panes_.log;
    callOnGui(log, [&] { log->writeFileLines(lines); });
}

void GuiContentSink::showProgress(bool show) {
    StatusBar* status = panes_.status;
    callOnGui(status, [&] { status->showProgress(show); });
}

void GuiContentSink::pausePoint() { pauseHere(*panes_.content, gate_); }

// --- RecoveryHost ---------------------------------------------------------------

void GuiRecoveryHost::appendLogLine(const std::string& text) {
    LogPane* log = panes_.log;
    callOnGui(log, [&] { log->appendLine(qs(text)); });
}

void GuiRecoveryHost::clearPanels() {
    callOnGui(panes_.content, [&] { releaseRun_(); });
}

void GuiRecoveryHost::emptyTree() {
    ObjectTree* tree = panes_.tree();
    callOnGui(tree, [&] { tree->deleteAll(); });
}

void GuiRecoveryHost::hideProgress() {
    StatusBar* status = panes_.status;
    callOnGui(status, [&] { status->showProgress(false); });
}

void GuiRecoveryHost::setCaptionText(const std::string& text) {
    CaptionBar* caption = panes_.caption;
    callOnGui(caption, [&] { caption->setText(qs(text)); });
}

void GuiRecoveryHost::information(const std::string& text) {
    QWidget* parent = panes_.content->window();
    callOnGui(parent, [&] { prompter_.information(parent, qs(text)); });
}

void GuiRecoveryHost::openFailed(const std::string& headline) {
    callOnGui(&opener_, [&] { opener_.showOpenFailure(qs(headline)); });
}

}  // namespace pw::ui
