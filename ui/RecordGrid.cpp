#include "ui/RecordGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/FilterHeader.h"
#include "ui/GridCopy.h"
#include "ui/RecordGridModel.h"

namespace pw::ui {
namespace {

constexpr int kMaximumColumnCharacters = 48;
constexpr int kMinimumColumnWidth = 48;
constexpr int kCellPadding = 14;

}  // namespace

RecordGrid::RecordGrid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("recordGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    model_ = new RecordGridModel(this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("recordList"));
    header_ = new FilterHeader(view_);
    view_->setHorizontalHeader(header_);
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideRight);
    view_->setAlternatingRowColors(false);
    view_->setShowGrid(true);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
    view_->verticalHeader()->setMinimumSectionSize(1);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    header_->setStretchLastSection(false);
    header_->setSortIndicatorShown(false);
    layout->addWidget(view_, 1);

    // The find bar.
    findBar_ = new QWidget(this);
    findBar_->setObjectName(QStringLiteral("findBar"));
    auto* findLayout = new QHBoxLayout(findBar_);
    findLayout->setContentsMargins(2, 0, 2, 0);
    findLayout->addWidget(new QLabel(QStringLiteral("Find:"), findBar_));
    findField_ = new QLineEdit(findBar_);
    findField_->setObjectName(QStringLiteral("findField"));
    findField_->setPlaceholderText(QStringLiteral("Text in this page"));
    findField_->setClearButtonEnabled(true);
    findLayout->addWidget(findField_, 1);
    auto* previous = new QToolButton(findBar_);
    previous->setText(QStringLiteral("Previous"));
    previous->setToolTip(QStringLiteral("Previous match (Shift+F3)"));
    auto* next = new QToolButton(findBar_);
    next->setText(QStringLiteral("Next"));
    next->setToolTip(QStringLiteral("Next match (F3)"));
    auto* close = new QToolButton(findBar_);
    close->setText(QStringLiteral("Close"));
    close->setToolTip(QStringLiteral("Close the find bar (Esc)"));
    findResult_ = new QLabel(findBar_);
    findLayout->addWidget(previous);
    findLayout->addWidget(next);
    findLayout->addWidget(findResult_);
    findLayout->addWidget(close);
    findBar_->hide();
    layout->addWidget(findBar_);
    connect(findField_, &QLineEdit::returnPressed, this, [this] { findNext(findField_->text()); });
    connect(next, &QToolButton::clicked, this, [this] { findNext(findField_->text()); });
    connect(previous, &QToolButton::clicked, this, [this] { findNext(findField_->text(), true); });
    connect(close, &QToolButton::clicked, this, [this] {
        findBar_->hide();
        view_->setFocus();
    });

    // Actions of the grid.
    copy_ = new QAction(QStringLiteral("Copy"), this);
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    copy_->setToolTip(QStringLiteral("Copy the selected cells with their column names, as tab-separated text"));
    connect(copy_, &QAction::triggered, this, &RecordGrid::copySelection);
    view_->addAction(copy_);
    copyInsert_ = new QAction(QStringLiteral("Copy as INSERT statements"), this);
    connect(copyInsert_, &QAction::triggered, this, &RecordGrid::copySelectionAsInsert);
    find_ = new QAction(QStringLiteral("Find..."), this);
    find_->setShortcut(QKeySequence::Find);
    find_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(find_, &QAction::triggered, this, &RecordGrid::showFindBar);
    addAction(find_);
    auto* findAgain = new QAction(this);
    findAgain->setShortcut(QKeySequence::FindNext);
    findAgain->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findAgain, &QAction::triggered, this, [this] { findNext(findField_->text()); });
    addAction(findAgain);
    auto* findBack = new QAction(this);
    findBack->setShortcut(QKeySequence::FindPrevious);
    findBack->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findBack, &QAction::triggered, this, [this] { findNext(findField_->text(), true); });
    addAction(findBack);
    auto* closeFind = new QAction(this);
    closeFind->setShortcut(Qt::Key_Escape);
    closeFind->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(closeFind, &QAction::triggered, this, [this] {
        if (!findBar_->isVisible()) return;
        findBar_->hide();
        view_->setFocus();
    });
    findBar_->addAction(closeFind);

    connect(header_, &QHeaderView::sectionClicked, this, &RecordGrid::onHeaderClicked);
    connect(header_, &FilterHeader::filterChanged, this, [this](int column, const QString& text) {
        const bool valid = model_->setFilter(column, text);
        header_->setBoxProblem(column, valid ? QString() : model_->filterProblem(column));
    });
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, header_, &FilterHeader::placeBoxes);
    connect(view_, &QTableView::customContextMenuRequested, this, &RecordGrid::showContextMenu);
    connect(view_, &QTableView::doubleClicked, this, [this] { emit openValueViewerRequested(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { emit currentCellChanged(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { emit currentCellChanged(); });
}

void RecordGrid::showPage(const std::shared_ptr<const RecordPage>& page) {
    const bool newTable = !page || page->tableId != shownTable_ || page->lostUnitId != shownLostUnit_ ||
                          page->columns.size() != shownColumns_;
    model_->setPage(page);
    shownTable_ = page ? page->tableId : -1;
    shownLostUnit_ = page ? page->lostUnitId : 0;
    shownColumns_ = page ? page->columns.size() : 0;
    std::vector<QString> texts;
    for (int c = 0; c < model_->columnCount(); ++c) texts.push_back(model_->filterText(c));
    header_->setBoxes(model_->columnCount(), texts);
    if (newTable) resizeColumnsToContents();
    updateSortIndicator();
    if (page && model_->rowCount() > 0) view_->setCurrentIndex(model_->index(0, 0));
}

void RecordGrid::clear() { showPage(nullptr); }

void RecordGrid::setOriginShown(bool shown) {
    model_->setOriginShown(shown);
    std::vector<QString> texts;
    for (int c = 0; c < model_->columnCount(); ++c) texts.push_back(model_->filterText(c));
    header_->setBoxes(model_->columnCount(), texts);
    resizeColumnsToContents();
    emit originColumnToggled(shown);
}

void RecordGrid::resizeColumnsToContents() {
    const std::vector<int> widths = model_->contentWidths(kMaximumColumnCharacters);
    const QFontMetrics metrics = view_->fontMetrics();
    const int character = metrics.horizontalAdvance(QLatin1Char('0'));
    for (size_t c = 0; c < widths.size(); ++c)
        view_->setColumnWidth(int(c), std::max(kMinimumColumnWidth, widths[c] * character + kCellPadding));
}

void RecordGrid::onHeaderClicked(int column) {
    // Ascending, descending, then the page's own order.
    Qt::SortOrder order = Qt::AscendingOrder;
    int sortColumn = column;
    if (model_->sortColumn() == column) {
        if (model_->sortOrder() == Qt::AscendingOrder) order = Qt::DescendingOrder;
        else sortColumn = -1;
    }
    sortByColumn(sortColumn, order);
}

void RecordGrid::sortByColumn(int column, Qt::SortOrder order) {
    model_->sort(column, order);
    updateSortIndicator();
}

void RecordGrid::updateSortIndicator() {
    if (model_->sortColumn() < 0) {
        header_->setSortIndicatorShown(false);
        header_->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(model_->sortColumn(), model_->sortOrder());
}

void RecordGrid::copySelection() {
    QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    if (selected.isEmpty() && view_->currentIndex().isValid()) selected << view_->currentIndex();
    if (selected.isEmpty()) return;
    QApplication::clipboard()->setText(clipboardText(*model_, cellBlockOf(selected)));
}

void RecordGrid::copySelectionAsInsert() {
    QModelIndexList selected = view_->selectionModel()->selectedIndexes();
    if (selected.isEmpty() && view_->currentIndex().isValid()) selected << view_->currentIndex();
    if (selected.isEmpty()) return;
    CellBlock block = cellBlockOf(selected);
    // A statement needs whole rows unless columns were chosen on purpose:
    // one selected cell per row stands for the row.
    if (block.columns.size() == 1) {
        block.columns.clear();
        for (int c = 0; c < model_->columnCount(); ++c) block.columns.push_back(c);
    }
    QApplication::clipboard()->setText(insertStatements(*model_, block));
}

void RecordGrid::showFindBar() {
    findBar_->show();
    findField_->setFocus();
    findField_->selectAll();
}

bool RecordGrid::findNext(const QString& text, bool backwards) {
    const int rows = model_->rowCount();
    const int columns = model_->columnCount();
    findResult_->clear();
    if (text.isEmpty() || rows == 0 || columns == 0) return false;
    const int cells = rows * columns;
    const QModelIndex current = view_->currentIndex();
    int at = current.isValid() ? current.row() * columns + current.column() : (backwards ? cells : -1);
    for (int step = 0; step < cells; ++step) {
        at = backwards ? (at - 1 + cells) % cells : (at + 1) % cells;
        const int row = at / columns;
        const int column = at % columns;
        if (model_->fullText(row, column).contains(text, Qt::CaseInsensitive)) {
            const QModelIndex found = model_->index(row, column);
            view_->setCurrentIndex(found);
            view_->scrollTo(found, QAbstractItemView::PositionAtCenter);
            return true;
        }
    }
    findResult_->setText(QStringLiteral("Not found in this page"));
    return false;
}

bool RecordGrid::selectRowNumber(int64_t rowNumber) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->rowNumber(row) != rowNumber) continue;
        const QModelIndex index = model_->index(row, std::max(0, view_->currentIndex().column()));
        view_->setCurrentIndex(index);
        view_->selectRow(row);
        view_->scrollTo(index, QAbstractItemView::PositionAtCenter);
        return true;
    }
    return false;
}

void RecordGrid::showContextMenu(const QPoint& position) {
    const QModelIndex index = view_->indexAt(position);
    QMenu menu(this);
    menu.addAction(copy_);
    menu.addAction(copyInsert_);
    menu.addSeparator();
    QAction* viewer = menu.addAction(QStringLiteral("Show value in the viewer"));
    viewer->setEnabled(index.isValid());
    QAction* page = menu.addAction(QStringLiteral("Show the row's page"));
    page->setEnabled(index.isValid());
    QAction* origin = menu.addAction(QStringLiteral("Show page and slot of every row"));
    origin->setCheckable(true);
    origin->setChecked(model_->originShown());
    menu.addSeparator();
    const int listed = index.isValid() ? model_->listedColumn(index.column()) : -1;
    const QString columnName = listed >= 0 ? model_->headingText(index.column()) : QString();
    QAction* sortUp = menu.addAction(QStringLiteral("Sort whole table by %1 ascending").arg(columnName));
    QAction* sortDown = menu.addAction(QStringLiteral("Sort whole table by %1 descending").arg(columnName));
    QAction* sortOff = menu.addAction(QStringLiteral("Table order"));
    sortUp->setEnabled(listed >= 0);
    sortDown->setEnabled(listed >= 0);
    sortOff->setEnabled(model_->page() && !model_->page()->sortedBy.empty());
    QAction* clearFilters = menu.addAction(QStringLiteral("Clear filters"));
    QAction* goTo = menu.addAction(QStringLiteral("Go to row..."));
    menu.addSeparator();
    QAction* exportTable = menu.addAction(QStringLiteral("Export this table..."));
    // Lost and found is not exported from here.
    exportTable->setEnabled(model_->page() != nullptr && model_->page()->lostUnitId == 0);

    QAction* chosen = menu.exec(view_->viewport()->mapToGlobal(position));
    if (!chosen) return;
    if (chosen == viewer) emit openValueViewerRequested();
    else if (chosen == page) emit showRowPageRequested(index.row());
    else if (chosen == origin) setOriginShown(origin->isChecked());
    else if (chosen == sortUp) emit sortWholeTableRequested(listed, false);
    else if (chosen == sortDown) emit sortWholeTableRequested(listed, true);
    else if (chosen == sortOff) emit sortWholeTableRequested(-1, false);
    else if (chosen == clearFilters) {
        model_->clearFilters();
        header_->clearBoxes();
    } else if (chosen == goTo) emit goToRowRequested();
    else if (chosen == exportTable && model_->page()) emit exportTableRequested(model_->page()->tableId);
}

}  // namespace pw::ui
