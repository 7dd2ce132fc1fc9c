#include "ui/RecoveryOptionsDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "ui/Prompter.h"

namespace pw::ui {
namespace {

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QPushButton* browseButton(QWidget* parent) {
    auto* button = new QPushButton(QStringLiteral("..."), parent);
    button->setAutoDefault(false);
    button->setFixedWidth(36);
    return button;
}

}  // namespace

RecoveryOptionsDialog::RecoveryOptionsDialog(RecoveryOptions& options, Prompter& prompter, QWidget* parent)
    : QDialog(parent), options_(options), prompter_(prompter) {
    setObjectName(QStringLiteral("recoveryOptionsDialog"));
    setWindowTitle(QStringLiteral("Select Corrupted MDF file"));
    setModal(true);
    buildControls();
    initialise();
}

void RecoveryOptionsDialog::buildControls() {
    auto* layout = new QVBoxLayout(this);

    auto* fileGroup = new QGroupBox(this);
    auto* fileGrid = new QGridLayout(fileGroup);
    fileGrid->addWidget(new QLabel(QStringLiteral("Select MDF File Path:"), fileGroup), 0, 0);
    mdfPath_ = new QLineEdit(fileGroup);
    mdfPath_->setObjectName(QStringLiteral("mdfPath"));
    mdfPath_->setMinimumWidth(360);
    mdfPath_->setClearButtonEnabled(true);
    mdfPath_->setToolTip(QStringLiteral(
        "The file to recover: a primary data file (.mdf), a secondary data file (.ndf) or a backup (.bak). "
        "Type or paste its path, or choose it with the button."));
    fileGrid->addWidget(mdfPath_, 0, 1, 1, 2);
    browseMdf_ = browseButton(fileGroup);
    browseMdf_->setToolTip(QStringLiteral("Choose the file to recover"));
    fileGrid->addWidget(browseMdf_, 0, 3);
    fileGrid->addWidget(new QLabel(QStringLiteral("Select Recovery Mode:"), fileGroup), 1, 0);
    mode_ = new QComboBox(fileGroup);
    mode_->setObjectName(QStringLiteral("recoveryMode"));
    mode_->setToolTip(QStringLiteral(
        "Standard Mode reads each table through its allocation (page chain and IAM pages). Advanced Mode also "
        "takes every page whose header names the table, for files whose allocation is damaged."));
    fileGrid->addWidget(mode_, 1, 1);
    sql2000_ = new QCheckBox(QStringLiteral("Is SQL 2000"), fileGroup);
    sql2000_->setToolTip(QStringLiteral(
        "Recorded with the run only: the catalog form (SQL Server 2000 or later) is detected from the file."));
    fileGrid->addWidget(sql2000_, 1, 2);
    showDeleted_ = new QCheckBox(QStringLiteral("Show deleted records"), fileGroup);
    showDeleted_->setToolTip(QStringLiteral(
        "List deleted records still in the slot arrays (ghost records) with the live ones, with a Record State "
        "column that names each row's state."));
    fileGrid->addWidget(showDeleted_, 2, 1);
    showAdvancedDeleted_ = new QCheckBox(QStringLiteral("Show Advanced Deleted records"), fileGroup);
    showAdvancedDeleted_->setToolTip(QStringLiteral(
        "Also look for deleted records in the free space of each data page (carved records), checked against "
        "the table's layout. Finds more, and may find leftovers."));
    fileGrid->addWidget(showAdvancedDeleted_, 2, 2, 1, 2);
    fileGrid->setColumnStretch(2, 1);
    layout->addWidget(fileGroup);

    auto* collationGroup = new QGroupBox(QStringLiteral("Collation Option:"), this);
    auto* collationRow = new QHBoxLayout(collationGroup);
    autoDetect_ = new QRadioButton(QStringLiteral("Auto detect"), collationGroup);
    autoDetect_->setToolTip(QStringLiteral(
        "Decode char, varchar and text values with the code page of each column's collation, as the file records it."));
    manual_ = new QRadioButton(QStringLiteral("Manual"), collationGroup);
    manual_->setToolTip(QStringLiteral(
        "Use the collation chosen in the list in place of the database's own (for a file whose collation "
        "does not match its data)."));
    // Each radio button is its own group; the handlers switch them.
    autoDetect_->setAutoExclusive(false);
    manual_->setAutoExclusive(false);
    collation_ = new QComboBox(collationGroup);
    collation_->setObjectName(QStringLiteral("collationList"));
    collation_->setMinimumWidth(220);
    collation_->setToolTip(QStringLiteral("The collation whose code page decodes the database's text"));
    collationRow->addWidget(autoDetect_);
    collationRow->addSpacing(24);
    collationRow->addWidget(manual_);
    collationRow->addWidget(collation_);
    collationRow->addStretch(1);
    layout->addWidget(collationGroup);

    auto* logGroup = new QGroupBox(this);
    auto* logGrid = new QGridLayout(logGroup);
    logGrid->addWidget(new QLabel(QStringLiteral("Select Log file path:"), logGroup), 0, 0, 1, 2);
    logFolder_ = new QLineEdit(logGroup);
    logFolder_->setObjectName(QStringLiteral("logFolder"));
    logFolder_->setClearButtonEnabled(true);
    logFolder_->setToolTip(QStringLiteral("The folder the run's log file is written to (type, paste or choose it)."));
    logGrid->addWidget(logFolder_, 1, 0);
    browseLog_ = browseButton(logGroup);
    browseLog_->setToolTip(QStringLiteral("Choose the folder of the log file"));
    logGrid->addWidget(browseLog_, 1, 1);
    layout->addWidget(logGroup);

    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    ok_->setToolTip(QStringLiteral("Open the file with these options"));
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setToolTip(QStringLiteral("Close without opening a file (Esc)"));
    cancel_->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(browseMdf_, &QPushButton::clicked, this, &RecoveryOptionsDialog::chooseMdfFile);
    connect(browseLog_, &QPushButton::clicked, this, &RecoveryOptionsDialog::chooseLogFolder);
    connect(autoDetect_, &QRadioButton::clicked, this, &RecoveryOptionsDialog::onAutoDetect);
    connect(manual_, &QRadioButton::clicked, this, &RecoveryOptionsDialog::onManual);
    connect(collation_, &QComboBox::currentIndexChanged, this, &RecoveryOptionsDialog::onCollationChanged);
    connect(ok_, &QPushButton::clicked, this, &RecoveryOptionsDialog::onOk);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void RecoveryOptionsDialog::initialise() {
    // Position 0 means mode 1 (Standard), position 1 mode 2 (Advanced).
    mode_->insertItem(0, QStringLiteral("Standard Mode"));
    mode_->insertItem(1, QStringLiteral("Advanced Mode"));
    mode_->setCurrentIndex(0);

    onAutoDetect();

    // Every collation of the list, shown sorted by name, carrying its id.
    std::vector<std::pair<QString, int64_t>> entries;
    for (const auto& [id, entry] : options_.collations) entries.emplace_back(QString::fromStdString(entry.name), id);
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
    {
        QSignalBlocker quiet(collation_);
        for (const auto& [name, id] : entries) collation_->addItem(name, QVariant::fromValue<qlonglong>(id));
    }
    if (collation_->count() > 0) {
        collation_->setCurrentIndex(0);
        onCollationChanged(0);
    }

    logFolder_->setText(desktopFolder());
    sql2000_->setChecked(false);
    showDeleted_->setChecked(false);
    showAdvancedDeleted_->setChecked(false);
}

QString RecoveryOptionsDialog::desktopFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    QDir().mkpath(folder);
    return QDir::toNativeSeparators(folder);
}

void RecoveryOptionsDialog::chooseMdfFile() {
    QString chosen;
    {
        WaitCursor wait;
        const QString start = QFileInfo(mdfPath_->text()).absolutePath();
        chosen = QFileDialog::getOpenFileName(
            this, QString(), mdfPath_->text().isEmpty() ? QString() : start,
            QStringLiteral("Database files (*.mdf *.ndf *.bak);;Data files (*.mdf);;Secondary data files (*.ndf);;"
                           "Backups (*.bak);;All files (*)"));
    }
    if (chosen.isEmpty()) return;  // cancelled
    acceptChosenMdfPath(chosen);
}

void RecoveryOptionsDialog::acceptChosenMdfPath(const QString& path) {
    if (!QFileInfo::exists(path)) {
        prompter_.information(this, QStringLiteral("Please select valid mdf file."));
        return;
    }
    mdfPath_->setText(QDir::toNativeSeparators(path));
}

void RecoveryOptionsDialog::chooseLogFolder() {
    QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select location to save Log file(s)."),
                                                       logFolder_->text(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) return;
    acceptChosenLogFolder(chosen);
}

void RecoveryOptionsDialog::acceptChosenLogFolder(const QString& path) {
    QString folder = path.trimmed();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) logFolder_->setText(QDir::toNativeSeparators(folder));
}

void RecoveryOptionsDialog::onAutoDetect() {
    autoDetect_->setChecked(true);
    manual_->setChecked(false);
    collation_->setEnabled(false);
    options_.autoDetectCollation = true;
}

void RecoveryOptionsDialog::onManual() {
    autoDetect_->setChecked(false);
    manual_->setChecked(true);
    collation_->setEnabled(true);
    options_.autoDetectCollation = false;
}

void RecoveryOptionsDialog::onCollationChanged(int index) {
    if (index < 0) return;
    options_.manualCollationId = collation_->itemData(index).toLongLong();
}

void RecoveryOptionsDialog::onOk() {
    const QString mdfPath = QDir::toNativeSeparators(mdfPath_->text().trimmed());
    // Any file name passes (data files, secondary files and backups open
    // alike); the file itself must exist.
    if (mdfPath.isEmpty() || !QFileInfo(mdfPath).isFile()) {
        prompter_.information(this,
                              QStringLiteral("Please select valid SQL file path to continue the recovery process."));
        return;
    }
    QString logFolder = logFolder_->text().trimmed();
    if (logFolder.isEmpty() || !QFileInfo(logFolder).isDir()) {
        prompter_.information(this,
                              QStringLiteral("Please select valid Log file path to continue the recovery process."));
        return;
    }
    const QChar separator = QDir::separator();
    if (!logFolder.endsWith(separator) && !logFolder.endsWith(QLatin1Char('/'))) logFolder += separator;
    options_.logFolder = logFolder.toStdString();
    options_.mdfPath = mdfPath.toStdString();
    options_.recoveryMode =
        mode_->currentIndex() == 1 ? int32_t(RecoveryMode::Advanced) : int32_t(RecoveryMode::Standard);
    options_.legacyCatalog = sql2000_->isChecked();
    options_.showDeleted = showDeleted_->isChecked();
    options_.showAdvancedDeleted = showAdvancedDeleted_->isChecked();
    accept();
}

}  // namespace pw::ui
