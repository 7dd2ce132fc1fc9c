// The desktop application: single instance, collation list, main window.
//
//   pagewright [FILE]                  the interactive application; with FILE
//                                      it opens FILE with the default options
//   pagewright --screenshot OUT [--view grid|viewer|page|map]
//              [--filter COLUMN:TEXT] [--column NAME] [FILE [TABLE]]
//                                      draws the window into the image OUT;
//                                      with FILE after a run over FILE and the
//                                      first display page of TABLE (default:
//                                      the user table with the most rows), and
//                                      the view asked for: the grid (with a
//                                      filter typed above COLUMN), the value
//                                      viewer on the first row's value of
//                                      column NAME (default: its first large
//                                      value), the page view of the first
//                                      row's page, or the page map
//   pagewright --version               prints the version

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "base/CollationList.h"
#include "presentation/ObjectDisplay.h"
#include "ui/AppTexts.h"
#include "ui/ContentPane.h"
#include "ui/DisplayFlow.h"
#include "ui/FilterHeader.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/ObjectTreePane.h"
#include "ui/OpenCommand.h"
#include "ui/PageMapView.h"
#include "ui/Prompter.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/RecoveryOptionsDialog.h"
#include "ui/RunContext.h"
#include "ui/SideViews.h"
#include "ui/SingleInstanceGuard.h"

namespace {

// Answers every box at once and writes its text to the error stream.
class ConsolePrompter : public pw::ui::Prompter {
public:
    void message(QWidget*, const QString& text, pw::ui::PromptIcon) override {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
    bool askYesNo(QWidget*, const QString& text, pw::ui::PromptIcon) override {
        std::fprintf(stderr, "%s [No]\n", text.toLocal8Bit().constData());
        return false;
    }
};

// The options of a run started from the command line: Standard mode, the
// log in the temporary folder.
void useDefaultOptions(pw::RecoveryOptions& options, const QString& dataFile) {
    options.mdfPath = QDir::toNativeSeparators(dataFile).toStdString();
    options.recoveryMode = int32_t(pw::RecoveryMode::Standard);
    options.logFolder = QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/')).toStdString();
}

struct ScreenshotRequest {
    QString outPath;
    QString dataFile;
    QString table;   // empty: the user table with the most rows
    QString view;    // grid, viewer, page, map
    QString filter;  // COLUMN:TEXT
    QString column;  // the viewer's column
};

// Shows the tree's folders and the table asked for (by name, or the user
// table with the most rows), selected and displayed; waits for its first
// display page.
void showTable(pw::ui::MainWindow& window, const QString& name) {
    if (!window.engine().hasDatabase()) return;
    const pw::Database& catalog = window.engine().database->catalog();
    int32_t tableId = pw::userTableWithMostRows(catalog);
    if (!name.isEmpty()) tableId = catalog.findObject(name.toStdString(), "U ").objectId;
    pw::ui::ObjectTree* tree = window.panes().tree();
    const pw::ObjectTreeBuilder& builder = window.objectDisplay().treeBuilder();
    const pw::TreeFolders& folders = builder.folders();
    for (pw::TreeItem folder : {folders.root, folders.tables, folders.userTables, folders.views,
                                folders.programmability, folders.storedProcedures})
        if (QTreeWidgetItem* item = tree->widgetItem(folder)) item->setExpanded(true);
    const pw::TreeItem table = tableId == -1 ? pw::kNoTreeItem : builder.itemOfObject(tableId);
    if (table == pw::kNoTreeItem) return;
    tree->selectTreeItem(table);
    tree->scrollToItem(tree->widgetItem(table), QAbstractItemView::PositionAtCenter);
    window.displays().displayObject(table);
    window.waitForBackgroundThread();
}

int columnNamed(const pw::ui::RecordGridModel& model, const QString& name) {
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headingText(c).compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

// The first column of the page whose declared type holds large values.
int firstLargeColumn(const pw::ui::RecordGridModel& model) {
    const auto& page = model.page();
    if (!page) return -1;
    for (size_t c = 0; c < page->columns.size(); ++c) {
        const std::string& type = page->columns[c].declaredType;
        for (const char* large : {"image", "ntext", "text", "xml", "(max)"})
            if (type.find(large) != std::string::npos) return int(c);
    }
    return page->columns.empty() ? -1 : 0;
}

void prepareView(pw::ui::MainWindow& window, const ScreenshotRequest& request) {
    pw::ui::RecordGrid* grid = window.panes().content->grid();
    pw::ui::RecordGridModel* model = grid->model();
    if (!request.filter.isEmpty()) {
        const int colon = int(request.filter.indexOf(QLatin1Char(':')));
        const int column = colon > 0 ? columnNamed(*model, request.filter.left(colon)) : -1;
        if (column >= 0) {
            const QString text = request.filter.mid(colon + 1);
            if (QLineEdit* box = grid->filterHeader()->box(column)) box->setText(text);
            model->setFilter(column, text);
            grid->view()->scrollTo(model->index(0, column), QAbstractItemView::PositionAtCenter);
        }
    }
    if (request.view == QStringLiteral("viewer")) {
        const int column = request.column.isEmpty() ? firstLargeColumn(*model) : columnNamed(*model, request.column);
        if (column >= 0 && model->rowCount() > 0) grid->view()->setCurrentIndex(model->index(0, column));
        window.sideViews().openValueViewer();
    } else if (request.view == QStringLiteral("page")) {
        if (model->rowCount() > 0) {
            grid->view()->setCurrentIndex(model->index(0, 0));
            window.sideViews().showRowPage(0);
        }
    } else if (request.view == QStringLiteral("map")) {
        window.sideViews().openPageMap();
        window.waitForBackgroundThread();
    }
}

int takeScreenshot(pw::ui::RunContext& context, const ScreenshotRequest& request) {
    ConsolePrompter prompter;
    pw::ui::MainWindow window(context, prompter);
    window.resize(1280, 800);
    window.show();
    window.resizeDocks({window.panes().treePane}, {280}, Qt::Horizontal);
    QApplication::processEvents();
    if (!request.dataFile.isEmpty()) {
        window.opener().setOptionsProvider([&](pw::RecoveryOptions& options) {
            useDefaultOptions(options, request.dataFile);
            return true;
        });
        window.opener().openFile();
        window.waitForBackgroundThread();
        showTable(window, request.table);
        prepareView(window, request);
    }
    QApplication::processEvents();
    if (!window.grab().save(request.outPath)) {
        std::fprintf(stderr, "cannot write %s\n", request.outPath.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Orvex"));
    QCoreApplication::setApplicationName(QStringLiteral("Pagewright"));
    QGuiApplication::setApplicationDisplayName(QString::fromUtf8(pw::ui::kAppTitle));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(pw::ui::kAppTitle));
    parser.addHelpOption();
    QCommandLineOption version(QStringLiteral("version"), QStringLiteral("Print the version and end."));
    parser.addOption(version);
    QCommandLineOption screenshot(QStringLiteral("screenshot"), QStringLiteral("Draw the window into <image> and end."),
                                  QStringLiteral("image"));
    parser.addOption(screenshot);
    QCommandLineOption view(QStringLiteral("view"),
                            QStringLiteral("With --screenshot: the view to show (grid, viewer, page, map)."),
                            QStringLiteral("view"), QStringLiteral("grid"));
    parser.addOption(view);
    QCommandLineOption filter(QStringLiteral("filter"),
                              QStringLiteral("With --screenshot: a filter typed above a column, as COLUMN:TEXT."),
                              QStringLiteral("filter"));
    parser.addOption(filter);
    QCommandLineOption column(QStringLiteral("column"),
                              QStringLiteral("With --screenshot --view viewer: the column whose value is shown."),
                              QStringLiteral("name"));
    parser.addOption(column);
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("Data file to recover (with --screenshot)."),
                                 QStringLiteral("[file]"));
    parser.addPositionalArgument(QStringLiteral("table"), QStringLiteral("With --screenshot: the table to show."),
                                 QStringLiteral("[table]"));
    parser.process(app);
    if (parser.isSet(version)) {
        std::printf("pagewright %s\n", PW_VERSION);
        return 0;
    }

    pw::ui::RunContext context;
    if (parser.isSet(screenshot)) {
        context.options.collations = pw::loadCollationList(pw::collationFilePath());
        const QStringList files = parser.positionalArguments();
        ScreenshotRequest request;
        request.outPath = parser.value(screenshot);
        request.dataFile = files.value(0);
        request.table = files.value(1);
        request.view = parser.value(view);
        request.filter = parser.value(filter);
        request.column = parser.value(column);
        const QStringList views = {QStringLiteral("grid"), QStringLiteral("viewer"), QStringLiteral("page"),
                                   QStringLiteral("map")};
        if (!views.contains(request.view)) {
            std::fprintf(stderr, "--view takes grid, viewer, page or map\n");
            return 2;
        }
        return takeScreenshot(context, request);
    }

    pw::ui::SingleInstanceGuard guard;
    if (!guard.acquire()) {
        QMessageBox::information(nullptr, QString::fromUtf8(pw::ui::kAppTitle),
                                 QString::fromUtf8(pw::ui::kAnotherInstance));
        return 0;
    }
    context.options.collations = pw::loadCollationList(pw::collationFilePath());

    pw::ui::MainWindow window(context, pw::ui::defaultPrompter());
    if (window.layoutRestored()) {
        window.show();  // as the user left it
    } else {
        // A first start: maximised, with a size to come back to.
        window.resize(1280, 800);
        window.showMaximized();
    }
    const QStringList files = parser.positionalArguments();
    if (!files.isEmpty()) {
        // The first Open takes the file of the command line; later ones ask.
        const QString& dataFile = files.first();
        auto firstRun = std::make_shared<bool>(true);
        window.opener().setOptionsProvider([&window, dataFile, firstRun](pw::RecoveryOptions& options) {
            if (*firstRun) {
                *firstRun = false;
                useDefaultOptions(options, dataFile);
                return true;
            }
            pw::ui::RecoveryOptionsDialog dialog(options, window.prompter(), &window);
            return dialog.exec() == QDialog::Accepted;
        });
        QTimer::singleShot(0, &window, [&window] { window.opener().openFile(); });
    }
    return app.exec();
}
