#pragma once
// The record list: a table view over RecordGridModel with a filter box per
// column, sorting by a click on a column's header (ascending, descending,
// then the page's own order again), a find bar (Ctrl+F; F3 and Shift+F3 go
// on), copying of the selected cells with their headings (Ctrl+C) or as
// INSERT statements, columns sized to their contents, and a context menu
// that also reaches the window's commands for the row and its table.

#include <QWidget>
#include <memory>

#include "presentation/RecordPage.h"

class QAction;
class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace pw::ui {

class FilterHeader;
class RecordGridModel;

class RecordGrid : public QWidget {
    Q_OBJECT
public:
    explicit RecordGrid(QWidget* parent = nullptr);

    QTableView* view() const { return view_; }
    RecordGridModel* model() const { return model_; }
    FilterHeader* filterHeader() const { return header_; }
    QWidget* findBar() const { return findBar_; }
    QLineEdit* findField() const { return findField_; }
    QAction* copyAction() const { return copy_; }
    QAction* findAction() const { return find_; }

    void showPage(const std::shared_ptr<const RecordPage>& page);
    void clear();

    // Copies the selected cells (the current one when nothing is selected).
    void copySelection();
    void copySelectionAsInsert();
    // Selects the next cell (after the current one, in row order) whose
    // text contains `text`, letters without case; false when none does.
    bool findNext(const QString& text, bool backwards = false);
    void showFindBar();
    // Selects the row whose number in the table's listing is `rowNumber`;
    // false when the page does not show it (another page, or filtered out).
    bool selectRowNumber(int64_t rowNumber);
    // Sorts the page by `column` (-1: the page's own order).
    void sortByColumn(int column, Qt::SortOrder order);
    void setOriginShown(bool shown);

signals:
    void currentCellChanged();
    void openValueViewerRequested();
    void showRowPageRequested(int row);
    void exportTableRequested(int32_t tableId);
    void sortWholeTableRequested(int listedColumn, bool descending);
    void goToRowRequested();
    void originColumnToggled(bool shown);

private:
    void onHeaderClicked(int column);
    void showContextMenu(const QPoint& position);
    void resizeColumnsToContents();
    void updateSortIndicator();

    QTableView* view_ = nullptr;
    RecordGridModel* model_ = nullptr;
    FilterHeader* header_ = nullptr;
    QWidget* findBar_ = nullptr;
    QLineEdit* findField_ = nullptr;
    QLabel* findResult_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* copyInsert_ = nullptr;
    QAction* find_ = nullptr;
    int32_t shownTable_ = -1;
    uint64_t shownLostUnit_ = 0;
    size_t shownColumns_ = 0;
};

}  // namespace pw::ui
