#include "ui/PageView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pw::ui {
namespace {

QTreeWidget* list(QWidget* parent, const QStringList& headings) {
    auto* tree = new QTreeWidget(parent);
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setHeaderLabels(headings);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

}  // namespace

PageView::PageView(QWidget* parent) : QDockWidget(parent) {
    setObjectName(QStringLiteral("pageView"));
    setWindowTitle(QStringLiteral("Page"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Page:"), body));
    address_ = new QLineEdit(body);
    address_->setObjectName(QStringLiteral("pageAddress"));
    address_->setPlaceholderText(QStringLiteral("file:page"));
    address_->setToolTip(QStringLiteral("A page as file:page (1:154), or a page number of the primary file"));
    address_->setMaximumWidth(140);
    top->addWidget(address_);
    auto* show = new QPushButton(QStringLiteral("Show"), body);
    top->addWidget(show);
    summary_ = new QLabel(body);
    summary_->setObjectName(QStringLiteral("pageSummary"));
    top->addWidget(summary_, 1);
    layout->addLayout(top);

    // The header fields and the slot array side by side, the bytes under them.
    auto* split = new QSplitter(Qt::Vertical, body);
    auto* parts = new QSplitter(Qt::Horizontal, split);
    fields_ = list(parts, {QStringLiteral("Header field"), QStringLiteral("Value")});
    fields_->setObjectName(QStringLiteral("pageFields"));
    slots_ = list(parts, {QStringLiteral("Slot"), QStringLiteral("Offset"), QStringLiteral("Length"),
                          QStringLiteral("Status"), QStringLiteral("Record")});
    slots_->setObjectName(QStringLiteral("pageSlots"));
    hex_ = new QPlainTextEdit(split);
    hex_->setObjectName(QStringLiteral("pageHex"));
    hex_->setReadOnly(true);
    hex_->setLineWrapMode(QPlainTextEdit::NoWrap);
    hex_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    layout->addWidget(split, 1);
    setWidget(body);

    auto request = [this] {
        PagePointer page{1, 0};
        if (parseAddress(address_->text(), page)) emit pageRequested(page);
        else showProblem(QStringLiteral("Type a page as file:page, for example 1:154."));
    };
    connect(show, &QPushButton::clicked, this, request);
    connect(address_, &QLineEdit::returnPressed, this, request);
    connect(slots_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        const int slot = item->data(0, Qt::UserRole).toInt();
        for (const PageSlot& entry : inspection_.slotEntries)
            if (entry.slot == slot) highlight(entry.offset, entry.length);
    });
    connect(fields_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index >= 0 && size_t(index) < inspection_.fields.size())
            highlight(inspection_.fields[size_t(index)].offset, inspection_.fields[size_t(index)].length);
    });
}

int PageView::preferredWidth() const {
    // A whole line of the dump, its scroll bar and the dock's margins.
    const QFontMetrics metrics(hex_->font());
    return metrics.horizontalAdvance(QString(int(kHexLineLength), QLatin1Char('0'))) + 60;
}

bool PageView::parseAddress(const QString& text, PagePointer& page) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    bool fileOk = true, pageOk = false;
    int file = 1;
    qlonglong number = 0;
    if (parts.size() == 2) {
        file = parts[0].trimmed().toInt(&fileOk);
        number = parts[1].trimmed().toLongLong(&pageOk);
    } else if (parts.size() == 1) {
        number = parts[0].trimmed().toLongLong(&pageOk);
    }
    if (!fileOk || !pageOk || file < 1 || file > INT16_MAX || number < 0 || number > INT32_MAX) return false;
    page = PagePointer{int16_t(file), int32_t(number)};
    return true;
}

void PageView::showProblem(const QString& text) { summary_->setText(text); }

void PageView::showInspection(PageInspection inspection, int slot, int recordOffset) {
    inspection_ = std::move(inspection);
    fields_->clear();
    slots_->clear();
    hex_->clear();
    highlightOffset_ = highlightLength_ = 0;
    address_->setText(QStringLiteral("%1:%2").arg(inspection_.page.fileNumber).arg(inspection_.page.pageNumber));
    if (!inspection_.read) {
        summary_->setText(QString::fromStdString(inspection_.problem));
        return;
    }
    summary_->setText(QStringLiteral("%1 slots%2; %3")
                          .arg(inspection_.slotEntries.size())
                          .arg(inspection_.slotArrayUsable ? QString() : QStringLiteral(" (slot array unusable)"))
                          .arg(QString::fromStdString(inspection_.check)));
    for (size_t i = 0; i < inspection_.fields.size(); ++i) {
        const PageField& field = inspection_.fields[i];
        auto* item =
            new QTreeWidgetItem(fields_, {QString::fromStdString(field.name), QString::fromStdString(field.value)});
        item->setData(0, Qt::UserRole, int(i));
        item->setToolTip(
            0, QStringLiteral("bytes %1 to %2 of the page").arg(field.offset).arg(field.offset + field.length - 1));
    }
    QTreeWidgetItem* chosen = nullptr;
    for (const PageSlot& entry : inspection_.slotEntries) {
        auto* item = new QTreeWidgetItem(
            slots_, {QString::number(entry.slot), QString::number(entry.offset), QString::number(entry.length),
                     QString::fromStdString(entry.status), QString::fromStdString(entry.kind)});
        item->setData(0, Qt::UserRole, entry.slot);
        if (entry.slot == slot) chosen = item;
    }
    const Bytes bytes = inspection_.buffer.view();
    hex_->setPlainText(QString::fromStdString(formatHexLines(bytes.data(), bytes.size())));
    if (chosen) {
        slots_->setCurrentItem(chosen);
        slots_->scrollToItem(chosen);
    } else if (recordOffset > 0) {
        // A record outside the slot array: from its offset to the next
        // record or the record area's end, as far as the page goes.
        size_t end = bytes.size();
        for (const PageSlot& entry : inspection_.slotEntries)
            if (entry.offset > size_t(recordOffset) && entry.offset < end) end = entry.offset;
        highlight(size_t(recordOffset), std::min<size_t>(end - size_t(recordOffset), 256));
    }
}

void PageView::highlight(size_t offset, size_t length) {
    highlightOffset_ = offset;
    highlightLength_ = length;
    QList<QTextEdit::ExtraSelection> selections;
    const Bytes bytes = inspection_.buffer.view();
    if (length > 0 && offset < bytes.size()) {
        const size_t last = std::min(bytes.size(), offset + length) - 1;
        QTextCharFormat format;
        format.setBackground(QColor(255, 214, 120));
        // One selection per line of the dump.
        for (size_t line = offset / 16; line <= last / 16; ++line) {
            const size_t from = std::max(offset, line * 16);
            const size_t to = std::min(last, line * 16 + 15);
            QTextCursor cursor(hex_->document());
            cursor.setPosition(int(hexTextPosition(from)));
            cursor.setPosition(int(hexTextPosition(to) + 2), QTextCursor::KeepAnchor);
            QTextEdit::ExtraSelection selection;
            selection.cursor = cursor;
            selection.format = format;
            selections << selection;
        }
        QTextCursor start(hex_->document());
        start.setPosition(int(hexTextPosition(offset)));
        hex_->setTextCursor(start);
        hex_->centerCursor();
    }
    hex_->setExtraSelections(selections);
}

}  // namespace pw::ui
