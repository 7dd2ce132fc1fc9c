#include "ui/BackupSetDialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace pw::ui {

BackupSetDialog::BackupSetDialog(const BackupSetListing& listing, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("backupSetDialog"));
    setWindowTitle(QStringLiteral("Select Backup Set"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("The backup holds %1 sets. Which one should be opened?").arg(listing.sets.size()), this));
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({QStringLiteral("Set"), QStringLiteral("Kind"), QStringLiteral("Database"),
                            QStringLiteral("Date"), QStringLiteral("Pages"), QStringLiteral("Name")});
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto* latest = new QTreeWidgetItem(list_, {QString(), QStringLiteral("last full set and its differentials")});
    latest->setData(0, Qt::UserRole, 0);
    for (const BackupSetInfo& set : listing.sets) {
        auto* item = new QTreeWidgetItem(
            list_, {QString::number(set.position), QString::fromLatin1(backupSetKindName(set.kind)),
                    QString::fromStdString(set.databaseName()), QString::fromStdString(formatMtfDate(set.backupDate)),
                    QString::number(set.dataPages()), QString::fromStdString(set.setName)});
        item->setData(0, Qt::UserRole, set.position);
    }
    list_->setCurrentItem(latest);
    layout->addWidget(list_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    resize(640, 320);
}

int BackupSetDialog::chosenSet() const {
    const QTreeWidgetItem* item = list_->currentItem();
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

bool BackupSetDialog::needsChoice(const QString& path, BackupSetListing& listing) {
    bool backup = path.endsWith(QStringLiteral(".bak"), Qt::CaseInsensitive);
    if (!backup) {
        // A media header block starts a backup whatever its name: "TAPE".
        QFile file(path);
        backup = file.open(QIODevice::ReadOnly) && file.read(4) == QByteArrayLiteral("TAPE");
    }
    if (!backup) return false;
    listing = listBackupSets(path.toStdString());
    return listing.readable && listing.sets.size() > 1;
}

}  // namespace pw::ui
