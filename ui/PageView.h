#pragma once
// The page view: one page of the database taken apart (PageInspection):
// its header fields, its slot array (offset, length, status and kind of
// each record) and its bytes as a hex dump in which the selected record,
// or the header field, is highlighted. Any page can be typed in
// ("file:page" or a page number of file 1).

#include <QDockWidget>

#include "presentation/PageInspection.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace pw::ui {

class PageView : public QDockWidget {
    Q_OBJECT
public:
    explicit PageView(QWidget* parent = nullptr);

    // Shows `inspection`; `slot` (>= 0) or, for a record outside the slot
    // array, `recordOffset` (> 0) is highlighted.
    void showInspection(PageInspection inspection, int slot = -1, int recordOffset = 0);
    void showProblem(const QString& text);
    // Highlights bytes [offset, offset + length) of the hex dump.
    void highlight(size_t offset, size_t length);

    const PageInspection& inspection() const { return inspection_; }
    QLineEdit* addressField() const { return address_; }
    QTreeWidget* fieldList() const { return fields_; }
    QTreeWidget* slotList() const { return slots_; }
    QPlainTextEdit* hexView() const { return hex_; }
    // The highlighted byte range (length 0: none).
    size_t highlightOffset() const { return highlightOffset_; }
    size_t highlightLength() const { return highlightLength_; }

    // The width that shows a whole line of the hex dump.
    int preferredWidth() const;

    // "1:154" or "154" (file 1); false for anything else.
    static bool parseAddress(const QString& text, PagePointer& page);

signals:
    void pageRequested(pw::PagePointer page);

private:
    PageInspection inspection_;
    QLineEdit* address_ = nullptr;
    QLabel* summary_ = nullptr;
    QTreeWidget* fields_ = nullptr;
    QTreeWidget* slots_ = nullptr;
    QPlainTextEdit* hex_ = nullptr;
    size_t highlightOffset_ = 0;
    size_t highlightLength_ = 0;
};

}  // namespace pw::ui
