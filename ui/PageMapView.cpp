#include "ui/PageMapView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>
#include <map>

namespace pw::ui {

// --- Cells ------------------------------------------------------------------------

PageMapCells::PageMapCells(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageMapCells"));
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void PageMapCells::setMap(const FilePageMap* map, bool byOwner) {
    map_ = map;
    byOwner_ = byOwner;
    const uint64_t pages = map ? map->pages.size() : 0;
    pagesPerCell_ = std::max<uint64_t>(1, (pages + kMaximumCells - 1) / kMaximumCells);
    chooseCellSize();
    updateGeometry();
    update();
}

void PageMapCells::setVisibleHeight(int height) {
    visibleHeight_ = height;
    chooseCellSize();
}

void PageMapCells::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int before = cellSize_;
    chooseCellSize();
    if (cellSize_ != before) updateGeometry();
}

void PageMapCells::chooseCellSize() {
    const uint64_t cells = cellCount();
    cellSize_ = kSmallestCell;
    if (cells == 0 || width() < kLargestCell || visibleHeight_ <= 0) return;
    for (int size = kLargestCell; size > kSmallestCell; --size) {
        const uint64_t perRow = uint64_t(std::max(1, (width() - 2) / size));
        if ((cells + perRow - 1) / perRow * uint64_t(size) + 2 <= uint64_t(visibleHeight_)) {
            cellSize_ = size;
            return;
        }
    }
}

uint64_t PageMapCells::cellCount() const {
    if (!map_) return 0;
    return (map_->pages.size() + pagesPerCell_ - 1) / pagesPerCell_;
}

int PageMapCells::columns() const { return std::max(1, (width() - 2) / cellSize_); }

int PageMapCells::heightForWidth(int width) const {
    const int perRow = std::max(1, (width - 2) / cellSize_);
    return int((cellCount() + uint64_t(perRow) - 1) / uint64_t(perRow)) * cellSize_ + 2;
}

QSize PageMapCells::sizeHint() const { return QSize(400, heightForWidth(400)); }

const MappedPage& PageMapCells::representative(uint64_t cell) const {
    // The first page of the run that is in use stands for it.
    const uint64_t first = cell * pagesPerCell_;
    const uint64_t end = std::min<uint64_t>(first + pagesPerCell_, map_->pages.size());
    for (uint64_t p = first; p < end; ++p)
        if (map_->pages[size_t(p)].pageClass != PageClass::Blank) return map_->pages[size_t(p)];
    return map_->pages[size_t(first)];
}

QColor PageMapCells::cellColour(uint64_t cell) const {
    const MappedPage& page = representative(cell);
    if (byOwner_ && page.owner != 0) return PageMapView::ownerColour(page.owner);
    return PageMapView::classColour(page.pageClass);
}

int64_t PageMapCells::pageAt(const QPoint& position) const {
    if (!map_ || position.x() < 1 || position.y() < 1) return -1;
    const int column = (position.x() - 1) / cellSize_;
    if (column >= columns()) return -1;
    const uint64_t cell = uint64_t((position.y() - 1) / cellSize_) * uint64_t(columns()) + uint64_t(column);
    if (cell >= cellCount()) return -1;
    return int64_t(cell * pagesPerCell_);
}

void PageMapCells::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().base());
    if (!map_) return;
    const int perRow = columns();
    const int firstRow = std::max(0, (event->rect().top() - 1) / cellSize_);
    const int lastRow = (event->rect().bottom() - 1) / cellSize_;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = 0; column < perRow; ++column) {
            const uint64_t cell = uint64_t(row) * uint64_t(perRow) + uint64_t(column);
            if (cell >= cellCount()) return;
            painter.fillRect(1 + column * cellSize_, 1 + row * cellSize_, cellSize_ - 1, cellSize_ - 1,
                             cellColour(cell));
        }
    }
}

void PageMapCells::mousePressEvent(QMouseEvent* event) {
    const int64_t page = pageAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && page >= 0) emit pageClicked(page);
    QWidget::mousePressEvent(event);
}

bool PageMapCells::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip && map_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int64_t page = pageAt(help->pos());
        if (page < 0) {
            QToolTip::hideText();
            return true;
        }
        const MappedPage& mapped = map_->pages[size_t(page)];
        QString text = pagesPerCell_ > 1
                           ? QStringLiteral("pages %1:%2 to %1:%3")
                                 .arg(map_->fileId)
                                 .arg(page)
                                 .arg(std::min<uint64_t>(uint64_t(page) + pagesPerCell_, map_->pages.size()) - 1)
                           : QStringLiteral("page %1:%2").arg(map_->fileId).arg(page);
        text += QStringLiteral("\n") + QString::fromLatin1(pageClassName(mapped.pageClass));
        if (mapped.pageClass != PageClass::Blank && mapped.pageClass != PageClass::Unread &&
            mapped.pageClass != PageClass::Unreadable)
            text += QStringLiteral(" (type %1, %2)")
                        .arg(mapped.pageType)
                        .arg(QString::fromStdString(pageTypeName(mapped.pageType)));
        if (mapped.owner != 0) {
            auto name = map_->ownerNames.find(mapped.owner);
            text += QStringLiteral("\nowner: ") + (name != map_->ownerNames.end() ? QString::fromStdString(name->second)
                                                                                  : QString::number(mapped.owner));
        }
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

// --- The dock ----------------------------------------------------------------------

QColor PageMapView::classColour(PageClass pageClass) {
    switch (pageClass) {
        case PageClass::Unread: return QColor(235, 235, 235);
        case PageClass::Unreadable: return QColor(200, 30, 30);
        case PageClass::Blank: return QColor(250, 250, 250).darker(108);
        case PageClass::Data: return QColor(70, 130, 200);
        case PageClass::Index: return QColor(110, 180, 120);
        case PageClass::LargeValue: return QColor(160, 110, 200);
        case PageClass::Iam: return QColor(230, 170, 40);
        case PageClass::Allocation: return QColor(220, 110, 60);
        case PageClass::FileHeader: return QColor(60, 60, 60);
        case PageClass::Other: return QColor(150, 150, 150);
    }
    return Qt::gray;
}

QColor PageMapView::ownerColour(int32_t owner) {
    // Well apart hues for neighbouring ids (golden-ratio steps).
    const double hue = std::fmod(double(uint32_t(owner)) * 0.618033988749895, 1.0);
    return QColor::fromHsvF(float(hue), 0.55f, 0.85f);
}

PageMapView::PageMapView(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pageMap"));
    setWindowTitle(QStringLiteral("Page Map"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Colour by:"), body));
    colour_ = new QComboBox(body);
    colour_->setObjectName(QStringLiteral("pageMapColour"));
    colour_->addItem(QStringLiteral("Page type"));
    colour_->addItem(QStringLiteral("Owner"));
    colour_->setToolTip(QStringLiteral("Colour each page by its type, or by the table or index it belongs to"));
    top->addWidget(colour_);
    status_ = new QLabel(body);
    top->addWidget(status_, 1);
    layout->addLayout(top);
    area_ = new QScrollArea(body);
    area_->setWidgetResizable(true);
    cells_ = new PageMapCells(area_);
    area_->setWidget(cells_);
    area_->viewport()->installEventFilter(this);
    layout->addWidget(area_, 1);
    legend_ = new QLabel(body);
    legend_->setObjectName(QStringLiteral("pageMapLegend"));
    legend_->setWordWrap(true);
    legend_->setTextFormat(Qt::RichText);
    layout->addWidget(legend_);
    setWidget(body);
    connect(colour_, &QComboBox::currentIndexChanged, this, [this] {
        cells_->setMap(hasMap_ ? &map_ : nullptr, colour_->currentIndex() == 1);
        updateLegend();
    });
    connect(cells_, &PageMapCells::pageClicked, this, [this](int64_t page) {
        emit pageClicked(PagePointer{map_.fileId, int32_t(page)});
    });
    clear();
}

bool PageMapView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_->viewport() && event->type() == QEvent::Resize)
        cells_->setVisibleHeight(area_->viewport()->height());
    return QDockWidget::eventFilter(watched, event);
}

void PageMapView::clear() {
    hasMap_ = false;
    map_ = FilePageMap();
    cells_->setMap(nullptr, false);
    status_->setText(QStringLiteral("No database is open."));
    legend_->clear();
}

void PageMapView::showLoading(const QString& text) { status_->setText(text); }

void PageMapView::setMap(FilePageMap map) {
    map_ = std::move(map);
    hasMap_ = true;
    cells_->setMap(&map_, colour_->currentIndex() == 1);
    QString status = QStringLiteral("File %1: %2 pages").arg(map_.fileId).arg(map_.pageCount);
    if (map_.pages.size() < map_.pageCount) status += QStringLiteral(" (the first %1 shown)").arg(map_.pages.size());
    if (cells_->pagesPerCell() > 1) status += QStringLiteral(", %1 pages a cell").arg(cells_->pagesPerCell());
    if (!map_.complete) status += QStringLiteral(", not every page read");
    status_->setText(status);
    updateLegend();
}

void PageMapView::updateLegend() {
    if (!hasMap_) {
        legend_->clear();
        return;
    }
    auto swatch = [](const QColor& colour, const QString& text) {
        return QStringLiteral("<span style=\"background:%1\">&nbsp;&nbsp;&nbsp;</span>&nbsp;%2&nbsp;&nbsp; ")
            .arg(colour.name(), text.toHtmlEscaped());
    };
    QString html;
    if (colour_->currentIndex() == 1) {
        // The owners with the most pages.
        std::map<int32_t, uint64_t> counts;
        for (const MappedPage& page : map_.pages)
            if (page.owner != 0) ++counts[page.owner];
        std::vector<std::pair<uint64_t, int32_t>> ranked;
        ranked.reserve(counts.size());
        for (const auto& [owner, count] : counts) ranked.emplace_back(count, owner);
        std::sort(ranked.rbegin(), ranked.rend());
        for (size_t i = 0; i < ranked.size() && i < 12; ++i) {
            auto name = map_.ownerNames.find(ranked[i].second);
            html += swatch(ownerColour(ranked[i].second),
                           QStringLiteral("%1 (%2)")
                               .arg(name != map_.ownerNames.end() ? QString::fromStdString(name->second)
                                                                  : QString::number(ranked[i].second))
                               .arg(ranked[i].first));
        }
    } else {
        std::map<PageClass, uint64_t> counts;
        for (const MappedPage& page : map_.pages) ++counts[page.pageClass];
        for (const auto& [pageClass, count] : counts)
            html += swatch(classColour(pageClass),
                           QStringLiteral("%1: %2").arg(QString::fromLatin1(pageClassName(pageClass))).arg(count));
    }
    legend_->setText(html);
}

}  // namespace pw::ui
