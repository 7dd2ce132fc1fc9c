#include "ui/GuiSinks.h"

#include <QPlainTextEdit>
#include <climits>

#include "ui/ContentPane.h"
#include "ui/GuiCall.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/Prompter.h"

namespace pw::ui {
namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Background threads wait here while the window's pause gate is closed.
void pauseHere(MainWindow& window) {
    if (QThread::currentThread() != window.thread()) window.pauseGate().waitWhileClosed();
}

}  // namespace

// --- MessageSink --------------------------------------------------------------

void GuiMessageSink::setProgressRange(uint32_t lower, uint32_t upper) {
    callOnGui(&window_, [&] { window_.setProgressRange(lower, upper); });
}

void GuiMessageSink::setProgressPos(uint32_t position) {
    pauseHere(window_);
    callOnGui(&window_, [&] { window_.setProgressPos(position); });
}

void GuiMessageSink::setStatusText(const std::string& text) {
    callOnGui(&window_, [&] { window_.setStatusText(qs(text)); });
}

void GuiMessageSink::recoveryError(const std::string& text) {
    callOnGui(&window_, [&] { window_.noteOpenFailure(qs(text)); });
}

void GuiMessageSink::addLogLine(const std::string& text) {
    pauseHere(window_);
    callOnGui(&window_, [&] { window_.appendLogLine(qs(text)); });
}

// --- TreeSink -------------------------------------------------------------------

TreeItem GuiTreeSink::insertItem(TreeItem parent, const std::string& text, bool asFirstChild) {
    pauseHere(window_);
    return callOnGui(&window_, [&] { return tree_.insertItem(parent, qs(text), asFirstChild); });
}

void GuiTreeSink::deleteAll() {
    callOnGui(&window_, [&] { tree_.deleteAll(); });
}

std::string GuiTreeSink::itemText(TreeItem item) const {
    return callOnGui(&window_, [&] { return tree_.itemText(item).toStdString(); });
}

TreeItem GuiTreeSink::parentOf(TreeItem item) const {
    return callOnGui(&window_, [&] { return tree_.parentOf(item); });
}

TreeItem GuiTreeSink::firstChild(TreeItem item) const {
    return callOnGui(&window_, [&] { return tree_.firstChild(item); });
}

TreeItem GuiTreeSink::nextSibling(TreeItem item) const {
    return callOnGui(&window_, [&] { return tree_.nextSibling(item); });
}

void GuiTreeSink::setItemData(TreeItem item, int64_t data) {
    callOnGui(&window_, [&] { tree_.setItemData(item, data); });
}

int64_t GuiTreeSink::itemData(TreeItem item) const {
    return callOnGui(&window_, [&] { return tree_.itemData(item); });
}

void GuiTreeSink::setBold(TreeItem item, bool bold) {
    callOnGui(&window_, [&] { tree_.setBold(item, bold); });
}

void GuiTreeSink::setIcon(TreeItem item, TreeIcon icon) {
    callOnGui(&window_, [&] { tree_.setIcon(item, icon); });
}

void GuiTreeSink::setToolTip(TreeItem item, const std::string& text) {
    const QString shown = QString::fromStdString(text);
    callOnGui(&window_, [&] { tree_.setToolTip(item, shown); });
}

void GuiTreeSink::sortChildren(TreeItem item) {
    callOnGui(&window_, [&] { tree_.sortChildren(item); });
}

TreeItem GuiTreeSink::selectedItem() const {
    return callOnGui(&window_, [&] { return tree_.selectedTreeItem(); });
}

void GuiTreeSink::selectItem(TreeItem item) {
    callOnGui(&window_, [&] { tree_.selectTreeItem(item); });
}

void GuiTreeSink::redraw() {
    callOnGui(&window_, [&] { tree_.viewport()->update(); });
}

// --- ContentSink ----------------------------------------------------------------

void GuiContentSink::showRecordPage(std::shared_ptr<const RecordPage> page) {
    callOnGui(&window_, [&] { window_.showRecordPage(page); });
}

void GuiContentSink::clearRecordList() {
    callOnGui(&window_, [&] { window_.contentPane()->clearRecordList(); });
}

void GuiContentSink::showRecordList(bool show) {
    callOnGui(&window_, [&] { window_.contentPane()->showRecordList(show); });
}

void GuiContentSink::setDefinitionText(const std::string& text) {
    callOnGui(&window_, [&] { window_.contentPane()->setDefinitionText(qs(text)); });
}

void GuiContentSink::setPageLabel(const std::string& text) {
    callOnGui(&window_, [&] { window_.contentPane()->setPageLabel(qs(text)); });
}

void GuiContentSink::setPreviousEnabled(bool enabled) {
    callOnGui(&window_, [&] { window_.contentPane()->setPreviousEnabled(enabled); });
}

void GuiContentSink::setNextEnabled(bool enabled) {
    callOnGui(&window_, [&] { window_.contentPane()->setNextEnabled(enabled); });
}

void GuiContentSink::setCaptionText(const std::string& text) {
    callOnGui(&window_, [&] { window_.setCaptionText(qs(text)); });
}

void GuiContentSink::appendLogLine(const std::string& text) {
    pauseHere(window_);
    callOnGui(&window_, [&] { window_.appendLogLine(qs(text)); });
}

void GuiContentSink::replaceLastLogLine(const std::string& text) {
    callOnGui(&window_, [&] { window_.replaceLastLogLine(qs(text)); });
}

void GuiContentSink::writeLogFileLines(const std::vector<std::string>& lines) {
    callOnGui(&window_, [&] { window_.writeLogFileLines(lines); });
}

void GuiContentSink::showProgress(bool show) {
    callOnGui(&window_, [&] { window_.showProgress(show); });
}

void GuiContentSink::pausePoint() { pauseHere(window_); }

// --- RecoveryHost ---------------------------------------------------------------

void GuiRecoveryHost::appendLogLine(const std::string& text) {
    callOnGui(&window_, [&] { window_.appendLogLine(qs(text)); });
}

void GuiRecoveryHost::clearPanels() {
    callOnGui(&window_, [&] { window_.releaseRun(); });
}

void GuiRecoveryHost::emptyTree() {
    callOnGui(&window_, [&] { window_.tree()->deleteAll(); });
}

void GuiRecoveryHost::hideProgress() {
    callOnGui(&window_, [&] { window_.showProgress(false); });
}

void GuiRecoveryHost::setCaptionText(const std::string& text) {
    callOnGui(&window_, [&] { window_.setCaptionText(qs(text)); });
}

void GuiRecoveryHost::information(const std::string& text) {
    callOnGui(&window_, [&] { window_.prompter().information(&window_, qs(text)); });
}

void GuiRecoveryHost::openFailed(const std::string& headline) {
    callOnGui(&window_, [&] { window_.showOpenFailure(qs(headline)); });
}

}  // namespace pw::ui
