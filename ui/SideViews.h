#pragma once
// The side views of the window, docked at the right and tabbed: the value
// viewer (the grid's current cell), the page view (one page of the file)
// and the page map (every page by type and owner, read on a thread of its
// own). Their buttons join the command bar. Each reads the open database
// of the window's engine; release() empties them when it goes.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <thread>

#include "presentation/EngineHolder.h"
#include "storage/PagePointer.h"

class QMainWindow;

namespace pw::ui {

class CommandBar;
class ContentPane;
class PageMapView;
class PageView;
class Prompter;
class ValueViewer;

class SideViews : public QObject {
    Q_OBJECT
public:
    // Adds the docks to `window`; everything given must outlive this.
    SideViews(QMainWindow& window, Prompter& prompter, EngineHolder& engine, ContentPane& content,
              CommandBar& commandBar);
    ~SideViews() override;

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
    // A new database is open: the map shown is read again.
    void databaseOpened();

    // Ends the page map's thread; its result is dropped.
    void stopMapThread();
    // Waits (handling window events) for the page map's thread.
    void waitForMapThread();
    // The database goes: every view empty.
    void release();

private:
    void build(CommandBar& commandBar);

    QMainWindow& window_;
    Prompter& prompter_;
    EngineHolder& engine_;
    ContentPane& content_;
    ValueViewer* valueViewer_ = nullptr;
    PageView* pageView_ = nullptr;
    PageMapView* pageMap_ = nullptr;
    std::thread mapThread_;
    std::atomic<bool> mapCancel_{false};
    std::atomic<bool> mapAlive_{false};
    uint64_t mapTicket_ = 0;
};

}  // namespace pw::ui
