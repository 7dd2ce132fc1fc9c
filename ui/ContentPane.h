#pragma once
// The content pane that fills the view: the record grid with its page label
// and the "Previous Records" / "Next Records" buttons for a table, or the
// read-only definition window for everything else. At start only the empty
// definition window shows. Laid out by layouts, so it keeps its share of
// the window at any window size.

#include <QWidget>
#include <memory>

#include "presentation/RecordPage.h"

class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QTableView;
class QToolButton;

namespace pw::ui {

class DamageBanner;
class RecordGrid;

class ContentPane : public QWidget {
    Q_OBJECT
public:
    explicit ContentPane(QWidget* parent = nullptr);

    RecordGrid* grid() const { return grid_; }
    QTableView* recordList() const;
    QPlainTextEdit* definitionWindow() const { return definition_; }
    QLabel* pageLabel() const { return pageLabel_; }
    // "77 of 830 rows shown by the filters" while filters hide rows.
    QLabel* filterNote() const { return filterNote_; }
    QToolButton* previousButton() const { return previous_; }
    QToolButton* nextButton() const { return next_; }
    // Above the grid: what the read of the table shown lost (hidden for a
    // healthy table).
    DamageBanner* damageBanner() const { return damageBanner_; }

    // Record list.
    void showRecordPage(const std::shared_ptr<const RecordPage>& page);
    void clearRecordList();
    int rowCount() const;
    int columnCount() const;
    // The whole text of a cell and a column's heading, as the grid shows
    // them (view order).
    QString cellText(int row, int column) const;
    QString headerText(int column) const;

    // true: grid, page label and buttons shown, definition hidden.
    void showRecordList(bool show);
    bool recordListShown() const;
    void setDefinitionText(const QString& text);
    QString definitionText() const;
    void setPageLabel(const QString& text);
    QString pageLabelText() const;
    void setPreviousEnabled(bool enabled);
    void setNextEnabled(bool enabled);

signals:
    void previousRecordsClicked();
    void nextRecordsClicked();

private:
    void updateFilterNote();

    RecordGrid* grid_ = nullptr;
    DamageBanner* damageBanner_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QWidget* gridPage_ = nullptr;
    QPlainTextEdit* definition_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QLabel* filterNote_ = nullptr;
    QToolButton* previous_ = nullptr;
    QToolButton* next_ = nullptr;
};

}  // namespace pw::ui
