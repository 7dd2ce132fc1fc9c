#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "ui/RecoveryOptionsDialog.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

const QString kBadSqlPath = QStringLiteral("Please select valid SQL file path to continue the recovery process.");
const QString kBadLogPath = QStringLiteral("Please select valid Log file path to continue the recovery process.");

void touch(const QString& path) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class RecoveryOptionsDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        options_ = RecoveryOptions{};
        options_.collations = parseCollationList("b_collation\t5\t1252\nA_collation\t9\t936\nc_collation\t2\t1250\n");
        options_.autoDetectCollation = false;
        prompter_.clear();
        QVERIFY(folder_.isValid());
    }

    void startsInItsInitialState() {
        RecoveryOptionsDialog dialog(options_, prompter_);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Select Corrupted MDF file"));
        QCOMPARE(dialog.modeList()->count(), 2);
        QCOMPARE(dialog.modeList()->itemText(0), QStringLiteral("Standard Mode"));
        QCOMPARE(dialog.modeList()->itemText(1), QStringLiteral("Advanced Mode"));
        QCOMPARE(dialog.modeList()->currentIndex(), 0);
        QVERIFY(dialog.autoDetectButton()->isChecked());
        QVERIFY(!dialog.manualButton()->isChecked());
        QVERIFY(!dialog.collationList()->isEnabled());
        QVERIFY(options_.autoDetectCollation);
        // Sorted by name, each carrying its id; the first is chosen.
        QCOMPARE(dialog.collationList()->count(), 3);
        QCOMPARE(dialog.collationList()->itemText(0), QStringLiteral("A_collation"));
        QCOMPARE(dialog.collationList()->itemText(1), QStringLiteral("b_collation"));
        QCOMPARE(dialog.collationList()->itemText(2), QStringLiteral("c_collation"));
        QCOMPARE(options_.manualCollationId, int64_t(9));
        // Both paths can be typed or pasted.
        QVERIFY(!dialog.mdfPathEdit()->isReadOnly());
        QVERIFY(!dialog.logFolderEdit()->isReadOnly());
        // Every option says what it does.
        for (QWidget* option : std::initializer_list<QWidget*>{
                 dialog.mdfPathEdit(), dialog.logFolderEdit(), dialog.modeList(), dialog.collationList(),
                 dialog.sql2000Box(), dialog.showDeletedBox(), dialog.showAdvancedDeletedBox(),
                 dialog.autoDetectButton(), dialog.manualButton(), dialog.okButton(), dialog.cancelButton()})
            QVERIFY2(!option->toolTip().isEmpty(), qPrintable(option->objectName()));
        QCOMPARE(dialog.mdfPathEdit()->text(), QString());
        QCOMPARE(dialog.logFolderEdit()->text(), RecoveryOptionsDialog::desktopFolder());
        QVERIFY(QFileInfo(dialog.logFolderEdit()->text()).isDir());
        QVERIFY(!dialog.sql2000Box()->isChecked());
        QVERIFY(!dialog.showDeletedBox()->isChecked());
        QVERIFY(!dialog.showAdvancedDeletedBox()->isChecked());
        QCOMPARE(dialog.sql2000Box()->text(), QStringLiteral("Is SQL 2000"));
        QCOMPARE(dialog.showDeletedBox()->text(), QStringLiteral("Show deleted records"));
        QCOMPARE(dialog.showAdvancedDeletedBox()->text(), QStringLiteral("Show Advanced Deleted records"));
    }

    void okRefusesABadDataFilePath_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("create");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("missing mdf") << QStringLiteral("missing.mdf") << false;
        QTest::newRow("missing bak") << QStringLiteral("missing.bak") << false;
        QTest::newRow("folder named mdf") << QStringLiteral("dir.mdf") << false;
    }
    void okRefusesABadDataFilePath() {
        QFETCH(QString, name);
        QFETCH(bool, create);
        QString path = name.isEmpty() ? QString() : folder_.filePath(name);
        if (create) touch(path);
        if (name == QStringLiteral("dir.mdf")) QDir(folder_.path()).mkdir(name);
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.mdfPathEdit()->setText(path);
        dialog.onOk();
        QCOMPARE(prompter_.messages(), QStringList{kBadSqlPath});
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(options_.mdfPath.empty());
    }

    // Data files, secondary files and backups open alike: an existing file
    // passes whatever its name, typed with spaces around it too.
    void okTakesAnyExistingFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("mdf") << QStringLiteral("x.mdf");
        QTest::newRow("ndf") << QStringLiteral("data.ndf");
        QTest::newRow("bak") << QStringLiteral("full.bak");
        QTest::newRow("other") << QStringLiteral("copy.bin");
    }
    void okTakesAnyExistingFile() {
        QFETCH(QString, name);
        const QString path = folder_.filePath(name);
        touch(path);
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.mdfPathEdit()->setText(QStringLiteral(" ") + path + QStringLiteral(" "));
        dialog.logFolderEdit()->setText(folder_.path());
        dialog.onOk();
        QVERIFY(prompter_.messages().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(options_.mdfPath), QDir::toNativeSeparators(path));
    }

    void okRefusesAMissingLogFolder() {
        QString mdf = folder_.filePath(QStringLiteral("Data.MDF.bak"));  // .MDF anywhere passes
        touch(mdf);
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.mdfPathEdit()->setText(mdf);
        dialog.logFolderEdit()->setText(folder_.filePath(QStringLiteral("no-such-folder")));
        dialog.onOk();
        QCOMPARE(prompter_.messages(), QStringList{kBadLogPath});
        dialog.logFolderEdit()->setText(QString());
        dialog.onOk();
        QCOMPARE(prompter_.messages(), (QStringList{kBadLogPath, kBadLogPath}));
        QVERIFY(options_.logFolder.empty());
    }

    void okStoresEveryOption() {
        QString mdf = folder_.filePath(QStringLiteral("x.mdf"));
        touch(mdf);
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.acceptChosenMdfPath(mdf);
        dialog.acceptChosenLogFolder(QStringLiteral("  ") + folder_.path() + QStringLiteral("  "));
        QCOMPARE(dialog.logFolderEdit()->text(), QDir::toNativeSeparators(folder_.path()));
        dialog.modeList()->setCurrentIndex(1);
        dialog.sql2000Box()->setChecked(true);
        dialog.showAdvancedDeletedBox()->setChecked(true);
        dialog.onOk();
        QVERIFY(prompter_.messages().isEmpty());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(options_.mdfPath), QDir::toNativeSeparators(mdf));
        QCOMPARE(QString::fromStdString(options_.logFolder),
                 QDir::toNativeSeparators(folder_.path()) + QDir::separator());
        QCOMPARE(options_.recoveryMode, 2);
        QVERIFY(options_.legacyCatalog);
        QVERIFY(!options_.showDeleted);
        QVERIFY(options_.showAdvancedDeleted);
    }

    void aFolderEndingInASeparatorIsStoredUnchanged() {
        QString mdf = folder_.filePath(QStringLiteral("x.mdf"));
        touch(mdf);
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.mdfPathEdit()->setText(mdf);
        dialog.logFolderEdit()->setText(QDir::rootPath());
        dialog.onOk();
        QCOMPARE(QString::fromStdString(options_.logFolder), QDir::rootPath());
        QCOMPARE(options_.recoveryMode, 1);
    }

    void chosenMdfFileMustExist() {
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.acceptChosenMdfPath(folder_.filePath(QStringLiteral("gone.mdf")));
        QCOMPARE(prompter_.messages(), QStringList{QStringLiteral("Please select valid mdf file.")});
        QCOMPARE(dialog.mdfPathEdit()->text(), QString());
        dialog.acceptChosenLogFolder(folder_.filePath(QStringLiteral("gone")));
        QCOMPARE(dialog.logFolderEdit()->text(), RecoveryOptionsDialog::desktopFolder());
    }

    void escapeCancelsTheDialog() {
        RecoveryOptionsDialog dialog(options_, prompter_);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(options_.mdfPath.empty());
    }

    void collationChoiceOutlivesCancel() {
        {
            RecoveryOptionsDialog dialog(options_, prompter_);
            dialog.manualButton()->click();
            QVERIFY(!dialog.autoDetectButton()->isChecked());
            QVERIFY(dialog.manualButton()->isChecked());
            QVERIFY(dialog.collationList()->isEnabled());
            dialog.collationList()->setCurrentIndex(2);
            dialog.cancelButton()->click();
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
        }
        QVERIFY(!options_.autoDetectCollation);
        QCOMPARE(options_.manualCollationId, int64_t(2));
        QVERIFY(options_.mdfPath.empty());
        // Clicking a checked radio button keeps it checked.
        RecoveryOptionsDialog again(options_, prompter_);
        again.autoDetectButton()->click();
        QVERIFY(again.autoDetectButton()->isChecked());
        QVERIFY(options_.autoDetectCollation);
    }

private:
    RecoveryOptions options_;
    TestPrompter prompter_;
    QTemporaryDir folder_;
};

}  // namespace

std::unique_ptr<QObject> makeRecoveryOptionsDialogTest() { return std::make_unique<RecoveryOptionsDialogTest>(); }

}  // namespace pw::ui::test

#include "RecoveryOptionsDialogTest.moc"
