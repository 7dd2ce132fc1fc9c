#pragma once
// What the read of the table shown lost, made visible: once a display of a
// table has ended, the table is read again on a thread of its own with a
// damage tally of its own (presentation/TableDamageRead.h). A table that
// lost data gets a badge in the tree with a tooltip naming the kinds and
// counts, the banner above the grid, its entries in the Damage pane, and
// its summary in the status bar and the log pane. A healthy table shows
// none of it.
//
// Each table is checked once per run; a check of a table no longer shown
// still marks the tree. A check's result carries its ticket: one of a
// released database is dropped.

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <thread>

#include "presentation/EngineHolder.h"
#include "presentation/TableDamage.h"

namespace pw {
class ObjectTreeBuilder;
}

namespace pw::ui {

class DamagePane;
struct WindowPanes;

class TableDamageWatch : public QObject {
    Q_OBJECT
public:
    // Everything given must outlive this.
    TableDamageWatch(EngineHolder& engine, const WindowPanes& panes, const ObjectTreeBuilder& tree, DamagePane& pane,
                     QObject* parent = nullptr);
    ~TableDamageWatch() override;

    // A new object is displayed: the banner goes.
    void displayStarted();
    // A display ended: the table the grid shows is checked (once per run).
    void displayEnded();
    // Window thread: the check's result.
    void show(const TableDamage& damage);
    // Ends a running check and forgets the tables checked (the database goes).
    void release();
    // Waits (handling window events) until no check runs.
    void waitUntilDone();
    bool isRunning() const { return running_; }

private:
    void stopThread();

    EngineHolder& engine_;
    const WindowPanes& panes_;
    const ObjectTreeBuilder& tree_;
    DamagePane& pane_;
    std::set<int32_t> checked_;
    // The banners of the tables checked that lost data.
    std::map<int32_t, QString> banners_;
    int32_t runningTable_ = -1;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    uint64_t ticket_ = 0;
};

}  // namespace pw::ui
