#include "ui/TreeIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace pw::ui::icons {
namespace {

using Painter = std::function<void(QPainter&, qreal)>;

QIcon drawn(const Painter& paint) {
    QIcon icon;
    for (int size : {16, 24, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, size / 16.0);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// A table grid in a 16-unit box: a header band and rows.
void grid(QPainter& p, qreal s, QColor header, QColor lines) {
    p.setPen(QPen(lines, 0.8 * s));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5 * s, 2.5 * s, 13 * s, 11 * s));
    p.setBrush(header);
    p.drawRect(QRectF(1.5 * s, 2.5 * s, 13 * s, 3 * s));
    for (qreal y : {8.5, 11.0}) p.drawLine(QPointF(1.5 * s, y * s), QPointF(14.5 * s, y * s));
    p.drawLine(QPointF(6 * s, 5.5 * s), QPointF(6 * s, 13.5 * s));
}

void badge(QPainter& p, qreal s, QColor color, const QString& text) {
    p.setPen(QPen(color.darker(150), 0.8 * s));
    p.setBrush(color);
    p.drawRoundedRect(QRectF(1 * s, 1 * s, 14 * s, 14 * s), 3 * s, 3 * s);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(std::max(6, int((text.size() > 1 ? 8 : 10) * s)));
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 16 * s, 16 * s), Qt::AlignCenter, text);
}

void key(QPainter& p, qreal s, QColor color) {
    p.setPen(QPen(color.darker(160), 0.9 * s));
    p.setBrush(color);
    p.drawEllipse(QRectF(1.5 * s, 4.5 * s, 6 * s, 6 * s));
    p.drawRect(QRectF(7 * s, 6.8 * s, 7.5 * s, 1.6 * s));
    p.drawRect(QRectF(11.5 * s, 8.2 * s, 1.5 * s, 2.5 * s));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(3.5 * s, 6.5 * s, 2 * s, 2 * s));
}

void folder(QPainter& p, qreal s) {
    const QColor color(232, 190, 80);
    p.setPen(QPen(color.darker(150), 0.8 * s));
    p.setBrush(color.lighter(110));
    QPainterPath path;
    path.moveTo(1.5 * s, 3.5 * s);
    path.lineTo(6 * s, 3.5 * s);
    path.lineTo(7.5 * s, 5 * s);
    path.lineTo(14.5 * s, 5 * s);
    path.lineTo(14.5 * s, 13 * s);
    path.lineTo(1.5 * s, 13 * s);
    path.closeSubpath();
    p.drawPath(path);
    p.setBrush(color);
    p.drawRect(QRectF(1.5 * s, 6.5 * s, 13 * s, 6.5 * s));
}

void cylinder(QPainter& p, qreal s) {
    const QColor body(70, 130, 200);
    p.setPen(QPen(body.darker(160), 0.8 * s));
    p.setBrush(body);
    p.drawRect(QRectF(2.5 * s, 4 * s, 11 * s, 8 * s));
    p.drawEllipse(QRectF(2.5 * s, 10 * s, 11 * s, 4 * s));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(2.9 * s, 9 * s, 10.2 * s, 3 * s));
    p.setPen(QPen(body.darker(160), 0.8 * s));
    p.setBrush(body.lighter(150));
    p.drawEllipse(QRectF(2.5 * s, 2 * s, 11 * s, 4 * s));
}

QIcon make(TreeIcon kind) {
    switch (kind) {
        case TreeIcon::Database: return drawn([](QPainter& p, qreal s) { cylinder(p, s); });
        case TreeIcon::Folder: return drawn([](QPainter& p, qreal s) { folder(p, s); });
        case TreeIcon::Table:
            return drawn([](QPainter& p, qreal s) { grid(p, s, QColor(90, 140, 210), QColor(60, 90, 140)); });
        case TreeIcon::SystemTable:
            return drawn([](QPainter& p, qreal s) { grid(p, s, QColor(150, 150, 150), QColor(100, 100, 100)); });
        case TreeIcon::View:
            return drawn([](QPainter& p, qreal s) {
                grid(p, s, QColor(110, 180, 120), QColor(60, 120, 70));
                p.setBrush(QColor(255, 255, 255, 200));
                p.drawEllipse(QRectF(7 * s, 8 * s, 7 * s, 5 * s));
            });
        case TreeIcon::Procedure:
            return drawn([](QPainter& p, qreal s) { badge(p, s, QColor(130, 90, 180), QStringLiteral("P")); });
        case TreeIcon::Function:
            return drawn([](QPainter& p, qreal s) { badge(p, s, QColor(40, 140, 160), QStringLiteral("fx")); });
        case TreeIcon::Trigger:
            return drawn([](QPainter& p, qreal s) { badge(p, s, QColor(210, 120, 30), QStringLiteral("T")); });
        case TreeIcon::Default:
            return drawn([](QPainter& p, qreal s) { badge(p, s, QColor(120, 120, 120), QStringLiteral("D")); });
        case TreeIcon::Constraint:
            return drawn([](QPainter& p, qreal s) { badge(p, s, QColor(60, 150, 60), QStringLiteral("C")); });
        case TreeIcon::Column:
            return drawn([](QPainter& p, qreal s) {
                p.setPen(QPen(QColor(60, 90, 140), 0.8 * s));
                p.setBrush(QColor(200, 220, 245));
                p.drawRect(QRectF(5.5 * s, 1.5 * s, 5 * s, 13 * s));
            });
        case TreeIcon::KeyColumn:
        case TreeIcon::PrimaryKey: return drawn([](QPainter& p, qreal s) { key(p, s, QColor(230, 180, 40)); });
        case TreeIcon::UniqueKey: return drawn([](QPainter& p, qreal s) { key(p, s, QColor(180, 180, 190)); });
        case TreeIcon::ForeignKey:
            return drawn([](QPainter& p, qreal s) {
                key(p, s, QColor(120, 170, 230));
                p.setPen(QPen(QColor(40, 80, 160), 1.2 * s));
                p.drawLine(QPointF(9 * s, 2.5 * s), QPointF(14 * s, 2.5 * s));
                p.drawLine(QPointF(12 * s, 1 * s), QPointF(14 * s, 2.5 * s));
                p.drawLine(QPointF(12 * s, 4 * s), QPointF(14 * s, 2.5 * s));
            });
    }
    return drawn([](QPainter& p, qreal s) { folder(p, s); });
}

}  // namespace

QIcon treeIcon(TreeIcon kind) {
    static std::map<TreeIcon, QIcon> made;
    auto found = made.find(kind);
    if (found == made.end()) found = made.emplace(kind, make(kind)).first;
    return found->second;
}

QIcon valueView() {
    return drawn([](QPainter& p, qreal s) {
        p.setPen(QPen(QColor(60, 60, 60), 0.8 * s));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2.5 * s, 1.5 * s, 11 * s, 13 * s));
        for (qreal y : {4.5, 7.0, 9.5, 12.0}) p.drawLine(QPointF(4.5 * s, y * s), QPointF(11.5 * s, y * s));
    });
}

QIcon pageView() {
    return drawn([](QPainter& p, qreal s) {
        p.setPen(QPen(QColor(60, 60, 60), 0.8 * s));
        p.setBrush(QColor(250, 245, 225));
        p.drawRect(QRectF(2.5 * s, 1.5 * s, 11 * s, 13 * s));
        p.setBrush(QColor(90, 140, 210));
        p.drawRect(QRectF(2.5 * s, 1.5 * s, 11 * s, 2.5 * s));
        p.setBrush(QColor(230, 120, 90));
        p.drawRect(QRectF(4.5 * s, 6 * s, 7 * s, 2 * s));
    });
}

QIcon pageMap() {
    return drawn([](QPainter& p, qreal s) {
        const QColor colors[] = {QColor(90, 140, 210), QColor(110, 180, 120), QColor(230, 180, 40),
                                 QColor(200, 200, 200)};
        p.setPen(Qt::NoPen);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                p.setBrush(colors[(x * 3 + y * 5) % 4]);
                p.drawRect(QRectF((1 + x * 3.6) * s, (1 + y * 3.6) * s, 3 * s, 3 * s));
            }
    });
}

QIcon withDamageBadge(const QIcon& base) {
    constexpr int kSide = 16;
    constexpr int kBadge = 9;
    QPixmap picture = base.pixmap(kSide, kSide);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(kSide - kBadge, kSide - kBadge, kBadge, kBadge);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0xd0, 0x20, 0x20));
    painter.drawEllipse(badge.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(QPen(Qt::white, 1.5));
    const qreal middle = badge.center().x();
    painter.drawLine(QPointF(middle, badge.top() + 2), QPointF(middle, badge.bottom() - 3.5));
    painter.drawPoint(QPointF(middle, badge.bottom() - 2));
    painter.end();
    return QIcon(picture);
}

}  // namespace pw::ui::icons
