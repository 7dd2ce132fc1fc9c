/*
 * Wraps a one-column QTreeWidget around a check-state model (model_) addressed by TreeItem
 * handles, with items_ mapping each handle to its widget item. Each widget item stores its handle
 * and a 64-bit caller value under two user roles, so handleOf can turn any Qt item back into a
 * handle. The checkboxes only mirror model_.displayState: after every insert, toggle or enable
 * change, the affected items and their ancestors are redrawn. Mouse and key handlers use hitTest
 * to tell a checkbox click, which toggles and emits checkboxClicked, from a label click or Return,
 * which emits objectSelected for enabled items. deleteAll empties the widget, items_, icons_,
 * damaged_ and the model together.
 */
#include "ui/ObjectTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>

#include "ui/TreeIcons.h"

namespace pw::ui {
namespace {

// Both values live on column 0, the only column; the handle is read back by handleOf and the
// caller's value by itemData.
constexpr int kHandleRole = Qt::UserRole;
constexpr int kItemDataRole = Qt::UserRole + 1;
// Tooltips show at most the first 80 characters of the label.
constexpr int kToolTipLength = 80;

// Mixed becomes PartiallyChecked; Unchecked and any other value fall through to Qt::Unchecked.
Qt::CheckState qtState(CheckState state) {
    switch (state) {
        case CheckState::Checked: return Qt::Checked;
        case CheckState::Mixed: return Qt::PartiallyChecked;
        case CheckState::Unchecked: break;
    }
    return Qt::Unchecked;
}

}  // namespace

// Every new item starts with the Folder icon, the same kind iconOf reports for an item never given
// setIcon.
ObjectTree::ObjectTree(QWidget* parent) : QTreeWidget(parent), nodeIcon_(icons::treeIcon(TreeIcon::Folder)) {
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAllColumnsShowFocus(true);
    setUniformRowHeights(true);
    setIconSize(QSize(16, 16));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The selection stays visible while another window has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
}

QTreeWidgetItem* ObjectTree::widgetItem(TreeItem item) const {
    auto it = items_.find(item);
    return it == items_.end() ? nullptr : it->second;
}

TreeItem ObjectTree::handleOf(const QTreeWidgetItem* item) const {
    return item ? TreeItem(item->data(0, kHandleRole).toULongLong()) : kNoTreeItem;
}

// An unknown parent handle yields kNoTreeItem with nothing created; kNoTreeItem as parent means a
// top-level item. The model is asked first, so a refused insert leaves the widget untouched.
TreeItem ObjectTree::insertItem(TreeItem parent, const QString& text, bool asFirstChild) {
    QTreeWidgetItem* parentItem = nullptr;
    if (parent != kNoTreeItem) {
        parentItem = widgetItem(parent);
        if (!parentItem) return kNoTreeItem;
    }
    TreeItem handle = model_.insert(parent);
    if (handle == kNoTreeItem) return kNoTreeItem;
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setIcon(0, nodeIcon_);
    item->setToolTip(0, text.left(kToolTipLength));
    item->setData(0, kHandleRole, QVariant::fromValue<qulonglong>(handle));
    // Item data starts at 0, the same value itemData returns for an unknown handle.
    item->setData(0, kItemDataRole, QVariant::fromValue<qlonglong>(0));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    // Setting the check role at all is what makes the checkbox appear; the state actually shown
    // comes from the model.
    item->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    if (parentItem) {
        if (asFirstChild) parentItem->insertChild(0, item);
        else parentItem->addChild(item);
    } else {
        if (asFirstChild) insertTopLevelItem(0, item);
        else addTopLevelItem(item);
    }
    items_.emplace(handle, item);
    // The ancestors are redrawn because the model's displayed state of a parent may depend on its
    // children.
    showCheckStates(model_.ancestors(handle));
    return handle;
}

void ObjectTree::deleteAll() {
    // clear() deletes the widget items, so items_ must be emptied with it or its pointers would
    // dangle.
    clear();
    items_.clear();
    icons_.clear();
    damaged_.clear();
    model_.clear();
}

void ObjectTree::markDamage(TreeItem item, const QString& toolTip) {
    QTreeWidgetItem* w = widgetItem(item);
    // damaged_.insert fails on a second call, so the badge and the extra tooltip line are added
    // once per item; an unknown handle does nothing.
    if (!w || !damaged_.insert(item).second) return;
    w->setIcon(0, icons::withDamageBadge(w->icon(0)));
    w->setToolTip(0, w->toolTip(0) + QLatin1Char('\n') + toolTip);
}

QString ObjectTree::itemText(TreeItem item) const {
    QTreeWidgetItem* w = widgetItem(item);
    return w ? w->text(0) : QString();
}

// The parent comes from the model, while firstChild and nextSibling follow the widget's order and
// so reflect sortChildren.
TreeItem ObjectTree::parentOf(TreeItem item) const { return model_.parentOf(item); }

TreeItem ObjectTree::firstChild(TreeItem item) const {
    QTreeWidgetItem* w = widgetItem(item);
    if (!w) return kNoTreeItem;
    return w->childCount() > 0 ? handleOf(w->child(0)) : kNoTreeItem;
}

TreeItem ObjectTree::nextSibling(TreeItem item) const {
    QTreeWidgetItem* w = widgetItem(item);
    if (!w) return kNoTreeItem;
    if (QTreeWidgetItem* parentItem = w->parent()) {
        int index = parentItem->indexOfChild(w);
        return index + 1 < parentItem->childCount() ? handleOf(parentItem->child(index + 1)) : kNoTreeItem;
    }
    // Top-level items have no parent item, so their sibling is found through the top-level index.
    int index = indexOfTopLevelItem(w);
    return index + 1 < topLevelItemCount() ? handleOf(topLevelItem(index + 1)) : kNoTreeItem;
}

void ObjectTree::setItemData(TreeItem item, int64_t data) {
    if (QTreeWidgetItem* w = widgetItem(item)) w->setData(0, kItemDataRole, QVariant::fromValue<qlonglong>(data));
}

int64_t ObjectTree::itemData(TreeItem item) const {
    QTreeWidgetItem* w = widgetItem(item);
    return w ? w->data(0, kItemDataRole).toLongLong() : 0;
}

void ObjectTree::setBold(TreeItem item, bool bold) {
    QTreeWidgetItem* w = widgetItem(item);
    if (!w) return;
    QFont font = w->font(0);
    font.setBold(bold);
    w->setFont(0, font);
}

void ObjectTree::setToolTip(TreeItem item, const QString& text) {
    if (QTreeWidgetItem* w = widgetItem(item)) w->setToolTip(0, text);
}

void ObjectTree::setIcon(TreeItem item, TreeIcon icon) {
    QTreeWidgetItem* w = widgetItem(item);
    if (!w) return;
    w->setIcon(0, icons::treeIcon(icon));
    // The kind is remembered because a TreeIcon cannot be read back from the QIcon.
    icons_[item] = icon;
}

TreeIcon ObjectTree::iconOf(TreeItem item) const {
    auto found = icons_.find(item);
    return found == icons_.end() ? TreeIcon::Folder : found->second;
}

bool ObjectTree::isBold(TreeItem item) const {
    QTreeWidgetItem* w = widgetItem(item);
    return w && w->font(0).bold();
}

void ObjectTree::sortChildren(TreeItem item) {
    // kNoTreeItem sorts the top-level items; with fewer than two children there is nothing to do.
    QTreeWidgetItem* parentItem = item == kNoTreeItem ? invisibleRootItem() : widgetItem(item);
    if (!parentItem || parentItem->childCount() < 2) return;
    TreeItem current = selectedTreeItem();
    // Each child's expanded flag is saved before the children are taken out and restored after
    // they are re-added, as is the selection.
    std::vector<std::pair<QTreeWidgetItem*, bool>> expanded;
    expanded.reserve(size_t(parentItem->childCount()));
    for (int i = 0; i < parentItem->childCount(); ++i)
        expanded.emplace_back(parentItem->child(i), parentItem->child(i)->isExpanded());
    QList<QTreeWidgetItem*> children = parentItem->takeChildren();
    // Case-insensitive and stable: "b", "A", "a" become "A", "a", "b", with equal labels keeping
    // their earlier order.
    std::stable_sort(children.begin(), children.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QString::compare(a->text(0), b->text(0), Qt::CaseInsensitive) < 0;
    });
    parentItem->addChildren(children);
    for (const auto& [child, wasExpanded] : expanded) child->setExpanded(wasExpanded);
    if (current != kNoTreeItem) selectTreeItem(current);
}

TreeItem ObjectTree::selectedTreeItem() const { return handleOf(currentItem()); }

void ObjectTree::selectTreeItem(TreeItem item) {
    QTreeWidgetItem* w = widgetItem(item);
    if (!w) return;
    setCurrentItem(w);
    w->setSelected(true);
    scrollToItem(w);
}

bool ObjectTree::toggleCheck(TreeItem item) {
    // When the model declines the toggle nothing is redrawn, and false tells callers not to emit
    // checkboxClicked.
    if (!model_.toggle(item)) return false;
    // A toggle can change what descendants and ancestors display, so both sets are redrawn.
    showCheckStates(model_.subtree(item));
    showCheckStates(model_.ancestors(item));
    return true;
}

void ObjectTree::setItemEnabled(TreeItem item, bool enabled) {
    QTreeWidgetItem* w = widgetItem(item);
    if (!w) return;
    model_.setEnabled(item, enabled);
    // A disabled item gets no flags, so Qt greys it and will not select it; the model is told too,
    // so clicks and Return on it emit nothing.
    w->setFlags(enabled ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::ItemFlags());
    showCheckState(item);
    showCheckStates(model_.ancestors(item));
}

void ObjectTree::showCheckState(TreeItem item) {
    if (QTreeWidgetItem* w = widgetItem(item)) {
        Qt::CheckState state = qtState(model_.displayState(item));
        // The state is written only when it differs, sparing Qt a redundant item change.
        if (w->checkState(0) != state) w->setCheckState(0, state);
    }
}

void ObjectTree::showCheckStates(const std::vector<TreeItem>& items) {
    for (TreeItem item : items) showCheckState(item);
}

ObjectTree::HitArea ObjectTree::hitTest(const QPoint& pos, TreeItem* hit) const {
    if (hit) *hit = kNoTreeItem;
    QModelIndex index = indexAt(pos);
    if (!index.isValid()) return HitArea::Nowhere;
    index = index.sibling(index.row(), 0);
    QTreeWidgetItem* w = itemFromIndex(index);
    if (hit) *hit = handleOf(w);
    QRect cell = visualRect(index);
    // Left of the cell is the indentation; only its last step, one indentation wide, holds the
    // expand button, and only for items with children. With indentation 20 and the cell starting
    // at x 60, x from 40 to 59 hits the button.
    if (pos.x() < cell.left()) {
        // The indentation; its last step holds the expand button.
        bool onButton = w->childCount() > 0 && pos.x() >= cell.left() - indentation();
        return onButton ? HitArea::ExpandButton : HitArea::Nowhere;
    }
    // The option is built the way the item is painted, so the style's sub-element rectangles match
    // the checkbox, icon and text on screen.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = cell;
    option.index = index;
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration |
                       QStyleOptionViewItem::HasDisplay;
    option.checkState = w->checkState(0);
    option.icon = w->icon(0);
    option.text = w->text(0);
    option.font = w->font(0);
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = iconSize().isValid() ? iconSize() : QSize(16, 16);
    QStyle* s = style();
    if (s->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this).contains(pos)) return HitArea::CheckBox;
    if (s->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this).contains(pos)) return HitArea::Icon;
    QRect textRect = s->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The text rectangle may run to the cell's right edge, so the label is taken as the text's
    // width plus the focus margin on each side; clicks beyond it count as RightOfLabel.
    int margin = s->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    int labelWidth = option.fontMetrics.horizontalAdvance(option.text) + 2 * margin;
    if (pos.x() >= textRect.left() && pos.x() < textRect.left() + labelWidth) return HitArea::Label;
    return pos.x() >= textRect.left() ? HitArea::RightOfLabel : HitArea::Nowhere;
}

void ObjectTree::mousePressEvent(QMouseEvent* event) {
    TreeItem item = kNoTreeItem;
    HitArea area = hitTest(event->position().toPoint(), &item);
    // A checkbox click is consumed here and never reaches QTreeWidget.
    if (event->button() == Qt::LeftButton && area == HitArea::CheckBox) {
        if (toggleCheck(item)) {
            selectTreeItem(item);  // the selection follows the check
            emit checkboxClicked(item, model_.isChecked(item));
        }
        event->accept();
        return;
    }
    // The base class handles selection and expansion first; only a label click on an enabled item
    // then emits objectSelected, so icon clicks emit nothing.
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && area == HitArea::Label && item != kNoTreeItem && model_.isEnabled(item)) {
        selectTreeItem(item);
        emit objectSelected(item);
    }
}

void ObjectTree::keyPressEvent(QKeyEvent* event) {
    // The keypad modifier is ignored, so the keypad's Enter counts the same as Return.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const TreeItem item = selectedTreeItem();
        if (item != kNoTreeItem && model_.isEnabled(item)) emit objectSelected(item);
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        TreeItem item = selectedTreeItem();
        // Space toggles the current item; with nothing selected the handle is kNoTreeItem and the
        // decision is the model's.
        if (toggleCheck(item)) emit checkboxClicked(item, model_.isChecked(item));
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace pw::ui
