#include "ui/TableDamageWatch.h"

#include <QCoreApplication>
#include <chrono>

#include "presentation/ObjectTreeBuilder.h"
#include "presentation/TableDamageRead.h"
#include "rows/OpenedDatabase.h"
#include "ui/ContentPane.h"
#include "ui/DamageBanner.h"
#include "ui/DamagePane.h"
#include "ui/LogPane.h"
#include "ui/ObjectTree.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/StatusBar.h"
#include "ui/WindowPanes.h"

namespace pw::ui {

TableDamageWatch::TableDamageWatch(EngineHolder& engine, const WindowPanes& panes, const ObjectTreeBuilder& tree,
                                   DamagePane& pane, QObject* parent)
    : QObject(parent), engine_(engine), panes_(panes), tree_(tree), pane_(pane) {}

TableDamageWatch::~TableDamageWatch() { stopThread(); }

void TableDamageWatch::displayStarted() { panes_.content->damageBanner()->clear(); }

void TableDamageWatch::displayEnded() {
    const auto& page = panes_.content->grid()->model()->page();
    if (!page || page->tableId < 0 || !engine_.hasDatabase()) return;
    const int32_t tableId = page->tableId;
    if (!checked_.insert(tableId).second) {
        // Checked in this run: its banner again.
        auto banner = banners_.find(tableId);
        if (banner != banners_.end()) panes_.content->damageBanner()->showDamage(banner->second);
        return;
    }
    stopThread();
    running_ = true;
    runningTable_ = tableId;
    const OpenedDatabase* database = engine_.database.get();
    const ReadChoices choices = engine_.read;
    const uint64_t ticket = ++ticket_;
    thread_ = std::thread([this, database, choices, tableId, ticket] {
        TableDamage damage = readTableDamage(*database, tableId, choices, {}, &cancel_);
        QMetaObject::invokeMethod(
            this,
            [this, damage = std::move(damage), ticket] {
                if (ticket != ticket_) return;  // stopped; the engine may be gone
                if (thread_.joinable()) thread_.join();
                running_ = false;
                show(damage);
            },
            Qt::QueuedConnection);
    });
}

void TableDamageWatch::show(const TableDamage& damage) {
    // A check the user's move cut short says nothing.
    if (!damage.complete) {
        checked_.erase(damage.tableId);
        return;
    }
    if (!damage.hasLoss()) return;
    const QString banner = QString::fromStdString(formatDamageBanner(damage));
    banners_[damage.tableId] = banner;
    const QString summary = QString::fromStdString(formatDamageSummary(damage));
    const TreeItem item = tree_.itemOfObject(damage.tableId);
    if (item != kNoTreeItem) panes_.tree()->markDamage(item, QString::fromStdString(formatDamageToolTip(damage)));
    pane_.showDamage(damage);
    panes_.status->showDamageSummary(summary);
    panes_.log->appendLine(summary);
    const auto& page = panes_.content->grid()->model()->page();
    if (page && page->tableId == damage.tableId) panes_.content->damageBanner()->showDamage(banner);
}

void TableDamageWatch::release() {
    stopThread();
    checked_.clear();
    banners_.clear();
    pane_.clear();
    panes_.content->damageBanner()->clear();
    panes_.status->showDamageSummary(QString());
}

void TableDamageWatch::waitUntilDone() {
    while (running_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TableDamageWatch::stopThread() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
    cancel_ = false;
    // The table cut short is checked again when it is shown again.
    if (running_) checked_.erase(runningTable_);
    running_ = false;
    ++ticket_;  // its result, still queued, is not wanted
}

}  // namespace pw::ui
