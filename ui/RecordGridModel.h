#pragma once
// The record list as a table model over one display page (RecordPage): the
// page's listed columns, then the record state column while deleted
// records are shown, then the "Page:Slot" column when asked for. A page
// goes in with one reset; values are formatted only when a cell is drawn.
//
// Rows can be filtered (one filter per column, presentation/RowFilter.h)
// and sorted by a column's typed values (presentation/ValueOrder.h), both
// within the page; the view's rows map to the page's rows through one
// index list. NULL is drawn grey and italic, numbers right-aligned, long
// and multi-line values are cut in the cell and shown whole in the tooltip
// (the value viewer shows everything), and each row not live in its table
// (ghost, carved, forwarded, orphan) is tinted by its state.

#include <QAbstractTableModel>
#include <memory>
#include <string>
#include <vector>

#include "presentation/RecordPage.h"
#include "presentation/RowFilter.h"

namespace pw::ui {

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Characters of a value a cell shows before it is cut.
    static constexpr int kCellTextLength = 200;
    // Characters of a value a tooltip shows.
    static constexpr int kToolTipTextLength = 2000;

    enum class ColumnKind { Value, State, Origin };

    explicit RecordGridModel(QObject* parent = nullptr);

    // Shows `page` (null: nothing). Filters and the sort stay while the
    // page belongs to the same table and has the same columns.
    void setPage(std::shared_ptr<const RecordPage> page);
    const std::shared_ptr<const RecordPage>& page() const { return page_; }
    void clear() { setPage(nullptr); }

    // The "Page:Slot" column.
    void setOriginShown(bool shown);
    bool originShown() const { return originShown_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Filters: `text` as typed (empty: none). False when the text is no
    // valid filter (it then filters nothing; problem() says why).
    bool setFilter(int column, const QString& text);
    QString filterText(int column) const;
    QString filterProblem(int column) const;
    void clearFilters();
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    ColumnKind columnKind(int column) const;
    // The listed column behind a grid column (-1 for state and origin).
    int listedColumn(int column) const;
    // The page's row index behind a view row.
    int pageRow(int row) const;
    // The value behind a cell; null for state and origin cells.
    const Value* valueAt(const QModelIndex& index) const;
    const RowOrigin* originAt(int row) const;
    // The whole text of a cell (NULL as "NULL").
    QString fullText(int row, int column) const;
    QString headingText(int column) const;
    // The row's number in the table's listing (1-based).
    int64_t rowNumber(int row) const;
    // Widths that fit the texts of each column (header included), in
    // characters, capped at `maximumCharacters`.
    std::vector<int> contentWidths(int maximumCharacters) const;

private:
    void rebuildRows();
    void applySort();

    std::shared_ptr<const RecordPage> page_;
    std::vector<uint32_t> rows_;  // view row -> page row
    std::vector<ColumnFilter> filters_;
    std::vector<QString> filterTexts_;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    bool originShown_ = false;
};

// "ghost" … tints; invalid for live rows.
QColor stateTint(RowState state);
// "1:154 slot 3", "1:154 @ 0x1F0" for a record found outside the slot array.
QString originText(const RowOrigin& origin);

}  // namespace pw::ui
