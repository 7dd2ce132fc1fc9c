// The Save command: refused while busy, the "Select Saving Mode" dialog's
// validation, an export of the demo database to every target, checked
// tables only, and no overwrite without confirmation.

#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "presentation/ObjectDisplay.h"
#include "tools/fixtures/DemoDatabase.h"
#include "ui/LogPane.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/OpenCommand.h"
#include "ui/SaveCommand.h"
#include "ui/SaveDialog.h"

#include <QCheckBox>
#include <QRadioButton>
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

const QString kCompleted = QStringLiteral("Saving process completed.");

size_t lineCount(const std::filesystem::path& path) {
    std::ifstream in(path);
    size_t lines = 0;
    std::string line;
    while (std::getline(in, line)) ++lines;
    return lines;
}

class SaveCommandTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        prompter_.clear();
        prompter_.answer = true;
        folder_ = std::make_unique<QTemporaryDir>();
        demo_ = folder_->filePath(QStringLiteral("demo.mdf"));
        QVERIFY(fixtures::writeDemoDatabase(demo_.toStdString()));
        context_ = std::make_unique<RunContext>();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        window_->waitForBackgroundThread();
        window_.reset();
        context_.reset();
    }

    void saveWithoutADatabaseAsksForOne() {
        SaveCommand save(*window_);
        save.chooseOptions = [](ExportOptions&) { return true; };
        save();
        QCOMPARE(prompter_.messages().value(0),
                 QStringLiteral("Please open a database file to save its recovered data."));
    }

    void saveWhileBusyIsRefused() {
        window_->jobs().busyFlag() = true;
        window_->save();
        QCOMPARE(prompter_.messages().value(0), QStringLiteral("Please wait for the running process."));
        window_->jobs().busyFlag() = false;
    }

    void theDialogRequiresATarget() {
        SaveDialog dialog(prompter_);
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(prompter_.messages().value(0),
                 QStringLiteral("Please select valid folder path to save the recovered data."));
        dialog.scriptFolder()->setText(folder_->path());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.options().target, ExportTarget::SqlScript);
        QVERIFY(dialog.options().keepMaxLength);
        QVERIFY(!dialog.options().provenance);
        // Row origins are saved on request, and only with the rows.
        dialog.provenanceBox()->setChecked(true);
        QVERIFY(dialog.options().provenance);
        dialog.schemaOnlyRadio()->setChecked(true);
        QVERIFY(!dialog.provenanceBox()->isEnabled());
        QVERIFY(!dialog.options().provenance);
    }

    void everyTargetSavesTheDemoDatabase() {
        openDemo();
        const std::filesystem::path out = folder_->filePath(QStringLiteral("out")).toStdString();
        std::filesystem::create_directories(out);
        for (ExportTarget target : {ExportTarget::SqlScript, ExportTarget::Csv, ExportTarget::Sqlite}) {
            prompter_.clear();
            SaveCommand save(*window_);
            save.chooseOptions = [&](ExportOptions& options) {
                options.target = target;
                options.outputPath = target == ExportTarget::Sqlite ? (out / "demo.sqlite").string() : out.string();
                return true;
            };
            save();
            window_->waitForBackgroundThread();
            QCOMPARE(prompter_.messages().value(0), kCompleted);
            QVERIFY(!window_->jobs().busyFlag());
        }
        QVERIFY(std::filesystem::exists(out / "PagewrightDemo.sql"));
        QVERIFY(std::filesystem::exists(out / "demo.sqlite"));
        QCOMPARE(lineCount(out / "Customers.csv"), size_t(1501));
        QCOMPARE(lineCount(out / "Orders.csv"), size_t(3001));
    }

    void onlyCheckedTablesAreSavedAndFilesAreNotReplacedWithoutYes() {
        openDemo();
        ObjectTree* tree = window_->panes().tree();
        TreeItem products = kNoTreeItem;
        for (int top = 0; top < tree->topLevelItemCount() && products == kNoTreeItem; ++top)
            products = find(tree, tree->handleOf(tree->topLevelItem(top)), QStringLiteral("Products"));
        QVERIFY(products != kNoTreeItem);
        tree->toggleCheck(products);
        // Checked tables are named by object id.
        const CatalogObject productsTable = window_->engine().database->catalog().findObject("Products", "U ");
        QVERIFY(productsTable.objectId > 0);
        QCOMPARE(SaveCommand::checkedUserTables(*tree, window_->objectDisplay().treeBuilder().folders().userTables),
                 std::vector<int32_t>{productsTable.objectId});

        const std::filesystem::path out = folder_->filePath(QStringLiteral("csv")).toStdString();
        std::filesystem::create_directories(out);
        auto csv = [&](ExportOptions& options) {
            options.target = ExportTarget::Csv;
            options.outputPath = out.string();
            return true;
        };
        SaveCommand save(*window_);
        save.chooseOptions = csv;
        save();
        window_->waitForBackgroundThread();
        QVERIFY(std::filesystem::exists(out / "Products.csv"));
        QVERIFY(!std::filesystem::exists(out / "Customers.csv"));

        prompter_.clear();
        prompter_.answer = false;
        std::filesystem::resize_file(out / "Products.csv", 3);
        save();
        window_->waitForBackgroundThread();
        QCOMPARE(prompter_.questions().size(), 1);
        QCOMPARE(std::filesystem::file_size(out / "Products.csv"), uintmax_t(3));
    }

private:
    static TreeItem find(ObjectTree* tree, TreeItem item, const QString& text) {
        if (tree->itemText(item) == text) return item;
        for (TreeItem c = tree->firstChild(item); c != kNoTreeItem; c = tree->nextSibling(c))
            if (TreeItem found = find(tree, c, text); found != kNoTreeItem) return found;
        return kNoTreeItem;
    }
    void openDemo() {
        const QString logFolder = folder_->path() + QLatin1Char('/');
        window_->opener().setOptionsProvider([this, logFolder](RecoveryOptions& options) {
            options.mdfPath = demo_.toStdString();
            options.logFolder = logFolder.toStdString();
            options.recoveryMode = 1;
            return true;
        });
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        prompter_.clear();
    }

    TestPrompter prompter_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString demo_;
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

std::unique_ptr<QObject> makeSaveCommandTest() { return std::make_unique<SaveCommandTest>(); }

}  // namespace pw::ui::test

#include "SaveCommandTest.moc"
