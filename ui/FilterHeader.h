#pragma once
// The record list's column header with a row of filter boxes under the
// column names, one per column, kept under its column as columns are
// resized or scrolled. Typing in a box reports filterChanged after a short
// pause; a box whose text is no valid filter turns red and says why.

#include <QHeaderView>
#include <vector>

class QLineEdit;
class QTimer;

namespace pw::ui {

class FilterHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit FilterHeader(QWidget* parent = nullptr);

    // One box per column; the texts given stay in the boxes.
    void setBoxes(int count, const std::vector<QString>& texts = {});
    int boxCount() const { return int(boxes_.size()); }
    QLineEdit* box(int column) const;
    void setBoxProblem(int column, const QString& problem);
    void clearBoxes();

    QSize sizeHint() const override;
    // Puts every box under its column (after a scroll of the view).
    void placeBoxes();

signals:
    void filterChanged(int column, const QString& text);

protected:
    void updateGeometries() override;

private:
    int boxHeight() const;

    std::vector<QLineEdit*> boxes_;
    QTimer* pause_ = nullptr;
    int pendingColumn_ = -1;
};

}  // namespace pw::ui
