#include "ui/LogList.h"

namespace pw::ui {

LogList::LogList(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void LogList::insertLine(int index, const QString& text) {
    index = qBound(0, index, count());
    insertItem(index, text);
    scrollToItem(item(index));
}

void LogList::replaceLastLine(const QString& text) {
    if (count() == 0) {
        addItem(text);
        return;
    }
    item(count() - 1)->setText(text);
}

void LogList::replaceLine(int index, const QString& text) {
    if (index < 0 || index >= count()) {
        replaceLastLine(text);
        return;
    }
    item(index)->setText(text);
}

QStringList LogList::lines() const {
    QStringList result;
    for (int i = 0; i < count(); ++i) result << item(i)->text();
    return result;
}

}  // namespace pw::ui
