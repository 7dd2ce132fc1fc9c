#include "ui/DamagePane.h"

#include <QHeaderView>
#include <QTableWidget>

namespace pw::ui {
namespace {

QTableWidgetItem* cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setToolTip(text);
    return item;
}

QString pageText(const DamageEntry& entry) {
    if (entry.page.pageNumber == 0 && entry.page.fileNumber == 0) return {};
    QString text = QStringLiteral("%1:%2").arg(entry.page.fileNumber).arg(entry.page.pageNumber);
    if (entry.lastPageNumber > entry.page.pageNumber) text += QStringLiteral("\u2013%1").arg(entry.lastPageNumber);
    return text;
}

}  // namespace

DamagePane::DamagePane(QWidget* parent) : QDockWidget(QStringLiteral("Damage"), parent) {
    setObjectName(QStringLiteral("damagePane"));
    table_ = new QTableWidget(0, ColumnCount, this);
    table_->setObjectName(QStringLiteral("damageList"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Table"), QStringLiteral("Page"), QStringLiteral("Slot"),
                                       QStringLiteral("Kind"), QStringLiteral("Reason")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    setWidget(table_);
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) { activateRow(row); });
}

void DamagePane::showDamage(const TableDamage& damage) {
    tables_[damage.tableId] = damage;
    listEntries();
}

void DamagePane::clear() {
    tables_.clear();
    listEntries();
}

void DamagePane::listEntries() {
    shown_.clear();
    table_->setRowCount(0);
    for (const auto& [id, damage] : tables_) {
        const QString name = QString::fromStdString(damage.tableName);
        for (const DamageEntry& entry : damage.entries) {
            const int row = table_->rowCount();
            table_->insertRow(row);
            table_->setItem(row, TableColumn, cell(name));
            table_->setItem(row, PageColumn, cell(pageText(entry)));
            table_->setItem(row, SlotColumn, cell(entry.slot < 0 ? QString() : QString::number(entry.slot)));
            table_->setItem(row, KindColumn,
                            cell(QString::fromLatin1(damageKindKey(entry.kind).data(),
                                                     qsizetype(damageKindKey(entry.kind).size()))));
            table_->setItem(row, ReasonColumn, cell(QString::fromStdString(entry.detail)));
            shown_.push_back(entry);
        }
    }
    table_->resizeColumnsToContents();
}

void DamagePane::activateRow(int row) {
    if (row < 0 || size_t(row) >= shown_.size()) return;
    const DamageEntry& entry = shown_[size_t(row)];
    if (entry.page.pageNumber == 0 && entry.page.fileNumber == 0) return;  // no page to show
    emit pageRequested(entry.page, entry.slot);
}

}  // namespace pw::ui
