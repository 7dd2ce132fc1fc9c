#pragma once
// The Damage pane, docked at the right beside the side views: every entry
// of the damage the table reads of this run met (table, page, slot, kind,
// reason), one table's entries replaced when it is read again. A click on
// an entry that names a page asks for the page view at that page.

#include <QDockWidget>
#include <cstdint>
#include <map>
#include <vector>

#include "presentation/TableDamage.h"
#include "storage/PagePointer.h"

class QTableWidget;

namespace pw::ui {

class DamagePane : public QDockWidget {
    Q_OBJECT
public:
    enum Column { TableColumn, PageColumn, SlotColumn, KindColumn, ReasonColumn, ColumnCount };

    explicit DamagePane(QWidget* parent = nullptr);

    // The entries of `damage` (a table read again replaces its own).
    void showDamage(const TableDamage& damage);
    void clear();
    QTableWidget* table() const { return table_; }
    // The entry of row `row` as a click on it reports it.
    void activateRow(int row);

signals:
    void pageRequested(pw::PagePointer page, int slot);

private:
    void listEntries();

    QTableWidget* table_ = nullptr;
    // table id -> its damage, shown in table-name order of arrival.
    std::map<int32_t, TableDamage> tables_;
    std::vector<DamageEntry> shown_;
};

}  // namespace pw::ui
