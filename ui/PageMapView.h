#pragma once
// The page map: a database file drawn as a grid of cells, one per page (or
// per run of pages for a large file), coloured by page type or by the
// object that owns the page, with a legend; a cell's tooltip names its
// pages and owner, and a click opens the page view on its first page.

#include <QDockWidget>
#include <QWidget>

#include "presentation/PageMapModel.h"

class QComboBox;
class QLabel;
class QScrollArea;

namespace pw::ui {

class PageMapCells : public QWidget {
    Q_OBJECT
public:
    // Pixels of a cell, gap included: as large as lets every cell show in
    // the visible height, within these bounds.
    static constexpr int kSmallestCell = 6;
    static constexpr int kLargestCell = 24;
    // Cells drawn at most: a larger file puts several pages in a cell.
    static constexpr uint64_t kMaximumCells = 65536;

    explicit PageMapCells(QWidget* parent = nullptr);
    void setMap(const FilePageMap* map, bool byOwner);
    uint64_t pagesPerCell() const { return pagesPerCell_; }
    uint64_t cellCount() const;
    // The first page of the cell at `position`; -1 for none.
    int64_t pageAt(const QPoint& position) const;
    QColor cellColour(uint64_t cell) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    int cellSize() const { return cellSize_; }
    // The area the cells should fit in (the scroll area's visible part).
    void setVisibleHeight(int height);

signals:
    void pageClicked(int64_t page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int columns() const;
    void chooseCellSize();
    const MappedPage& representative(uint64_t cell) const;

    const FilePageMap* map_ = nullptr;
    bool byOwner_ = false;
    uint64_t pagesPerCell_ = 1;
    int cellSize_ = 9;
    int visibleHeight_ = 0;
};

class PageMapView : public QDockWidget {
    Q_OBJECT
public:
    explicit PageMapView(QWidget* parent = nullptr);

    void setMap(FilePageMap map);
    void showLoading(const QString& text);
    void clear();
    bool hasMap() const { return hasMap_; }
    const FilePageMap& map() const { return map_; }
    PageMapCells* cells() const { return cells_; }
    QComboBox* colourChoice() const { return colour_; }
    QLabel* legend() const { return legend_; }

    static QColor classColour(PageClass pageClass);
    static QColor ownerColour(int32_t owner);

signals:
    void pageClicked(pw::PagePointer page);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateLegend();

    FilePageMap map_;
    bool hasMap_ = false;
    PageMapCells* cells_ = nullptr;
    QScrollArea* area_ = nullptr;
    QComboBox* colour_ = nullptr;
    QLabel* legend_ = nullptr;
    QLabel* status_ = nullptr;
};

}  // namespace pw::ui
