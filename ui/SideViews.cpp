#include "ui/SideViews.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QTableView>
#include <chrono>

#include "presentation/PageInspection.h"
#include "presentation/PageMapModel.h"
#include "presentation/RecordLookup.h"
#include "rows/OpenedDatabase.h"
#include "ui/CommandBar.h"
#include "ui/ContentPane.h"
#include "ui/Icons.h"
#include "ui/PageMapView.h"
#include "ui/PageView.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/TreeIcons.h"
#include "ui/ValueViewer.h"

namespace pw::ui {
namespace {

constexpr int kSideViewWidth = 420;
const char* const kSelectCell = "Select a cell of the record list.";

void nameToggle(QDockWidget* dock, const char* text, const QIcon& icon, const char* tip) {
    QAction* toggle = dock->toggleViewAction();
    toggle->setText(QString::fromUtf8(text));
    toggle->setIcon(icon);
    toggle->setToolTip(QString::fromUtf8(tip));
}

}  // namespace

SideViews::SideViews(QMainWindow& window, Prompter& prompter, EngineHolder& engine, ContentPane& content,
                     CommandBar& commandBar)
    : QObject(&window), window_(window), prompter_(prompter), engine_(engine), content_(content) {
    build(commandBar);
}

SideViews::~SideViews() { stopMapThread(); }

void SideViews::build(CommandBar& commandBar) {
    valueViewer_ = new ValueViewer(prompter_, &window_);
    pageView_ = new PageView(&window_);
    pageMap_ = new PageMapView(&window_);
    window_.addDockWidget(Qt::RightDockWidgetArea, valueViewer_);
    window_.addDockWidget(Qt::RightDockWidgetArea, pageView_);
    window_.addDockWidget(Qt::RightDockWidgetArea, pageMap_);
    window_.tabifyDockWidget(valueViewer_, pageView_);
    window_.tabifyDockWidget(pageView_, pageMap_);
    for (QDockWidget* dock : {static_cast<QDockWidget*>(valueViewer_), static_cast<QDockWidget*>(pageView_),
                              static_cast<QDockWidget*>(pageMap_)})
        dock->hide();
    window_.resizeDocks({valueViewer_}, {kSideViewWidth}, Qt::Horizontal);

    nameToggle(valueViewer_, "Value", icons::valueView(),
               "Show the selected cell's whole value (text, xml, hex, picture)");
    nameToggle(pageView_, "Page", icons::pageView(), "Show a page of the file: header, slot array, records and bytes");
    nameToggle(pageMap_, "Map", icons::pageMap(), "Show the file's pages by type and owner");
    commandBar.addViewButton(valueViewer_->toggleViewAction());
    commandBar.addViewButton(pageView_->toggleViewAction());
    commandBar.addViewButton(pageMap_->toggleViewAction());
    connect(valueViewer_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible) updateValueViewer();
    });
    connect(pageMap_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
        if (visible && !pageMap_->hasMap() && !mapAlive_) openPageMap();
    });
    connect(pageView_, &PageView::pageRequested, this, [this](PagePointer page) { openPageView(page); });
    connect(pageMap_, &PageMapView::pageClicked, this, [this](PagePointer page) { openPageView(page); });

    RecordGrid* grid = content_.grid();
    connect(grid, &RecordGrid::currentCellChanged, this, [this] {
        if (valueViewer_->isVisible()) updateValueViewer();
    });
    connect(grid, &RecordGrid::openValueViewerRequested, this, &SideViews::openValueViewer);
    connect(grid, &RecordGrid::showRowPageRequested, this, &SideViews::showRowPage);
}

void SideViews::openValueViewer() {
    valueViewer_->show();
    valueViewer_->raise();
    updateValueViewer();
}

void SideViews::updateValueViewer() {
    RecordGrid* grid = content_.grid();
    RecordGridModel* model = grid->model();
    const QModelIndex index = grid->view()->currentIndex();
    const Value* value = index.isValid() ? model->valueAt(index) : nullptr;
    if (!value || !content_.recordListShown()) {
        valueViewer_->showNothing(QString::fromUtf8(kSelectCell));
        return;
    }
    const auto& page = model->page();
    const RecordColumn& column = page->columns[size_t(model->listedColumn(index.column()))];
    const RowOrigin& origin = *model->originAt(index.row());
    const QString heading = QString::fromStdString(column.name);
    const QString type = QString::fromStdString(column.declaredType);
    const QString where = QStringLiteral("Row %1, record %2 (%3)")
                              .arg(model->rowNumber(index.row()))
                              .arg(originText(origin), QString::fromLatin1(rowStateName(origin.state).data()));
    if (value->kind != ValueKind::LargeValueReference) {
        valueViewer_->showValue(heading, type, *value, where);
        return;
    }
    // A listing left the value unread: read the row again, now with it.
    if (!engine_.hasDatabase()) {
        valueViewer_->showNothing(QStringLiteral("The database is no longer open."));
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RowBatch row;
    const TableSelection selection = engine_.database->selectTable(page->tableId);
    const bool read = readRowAgain(*engine_.database, selection, origin, row);
    QApplication::restoreOverrideCursor();
    if (!read || column.valueIndex >= row.columnCount()) {
        valueViewer_->showNothing(heading + QStringLiteral(": the value could not be read again from ") +
                                  originText(origin) + QLatin1Char('.'));
        return;
    }
    valueViewer_->showValue(heading, type, row.row(0)[column.valueIndex], where);
}

void SideViews::openPageView(PagePointer page, int slot, int offset) {
    pageView_->show();
    pageView_->raise();
    if (!pageView_->isFloating() && pageView_->width() < pageView_->preferredWidth())
        window_.resizeDocks({pageView_}, {pageView_->preferredWidth()}, Qt::Horizontal);
    if (!engine_.hasDatabase()) {
        pageView_->showProblem(QStringLiteral("No database is open."));
        return;
    }
    pageView_->showInspection(readPageInspection(*engine_.database, page), slot, offset);
}

void SideViews::showRowPage(int row) {
    const RowOrigin* origin = content_.grid()->model()->originAt(row);
    if (!origin) return;
    openPageView(origin->page, origin->slot, origin->slot < 0 ? origin->offset : 0);
}

void SideViews::openPageMap() {
    pageMap_->show();
    pageMap_->raise();
    if (!engine_.hasDatabase()) {
        pageMap_->clear();
        return;
    }
    if (pageMap_->hasMap() || mapAlive_) return;
    stopMapThread();
    pageMap_->showLoading(QStringLiteral("Reading the page headers..."));
    mapAlive_ = true;
    const OpenedDatabase* database = engine_.database.get();
    const uint64_t ticket = ++mapTicket_;
    mapThread_ = std::thread([this, database, ticket] {
        auto map = std::make_shared<FilePageMap>(readFilePageMap(*database, 1, &mapCancel_));
        QMetaObject::invokeMethod(
            this,
            [this, map, ticket] {
                if (ticket != mapTicket_) return;  // stopped; the engine may be gone
                if (mapThread_.joinable()) mapThread_.join();
                mapAlive_ = false;
                pageMap_->setMap(std::move(*map));
            },
            Qt::QueuedConnection);
    });
}

void SideViews::databaseOpened() {
    if (pageMap_->isVisible() && engine_.hasDatabase()) openPageMap();
}

void SideViews::stopMapThread() {
    mapCancel_ = true;
    if (mapThread_.joinable()) mapThread_.join();
    mapCancel_ = false;
    mapAlive_ = false;
    ++mapTicket_;  // its result, still queued, is not wanted
}

void SideViews::waitForMapThread() {
    while (mapAlive_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void SideViews::release() {
    stopMapThread();
    valueViewer_->showNothing(QString::fromUtf8(kSelectCell));
    pageMap_->clear();
    pageView_->showInspection(PageInspection{});
    pageView_->showProblem(QString());
}

}  // namespace pw::ui
