// The record grid and its side views in the window, over the Northwind
// corpus file and the paging fixture: showing Orders, switching tables
// without stale columns, sorting, filtering, copying, finding, going to a
// row, a long ntext value in the value viewer (read on demand when the
// listing left it unread), a foreign-key script, Save with a partly checked
// table, Stop in the middle of a page and Next after it, a click that
// replaces a running display, the page view and the page map, and the keys.
// Expected values come from the corpus truth (truth/rows/nw2000,
// truth/pages.tsv) and the fixture's known rows.

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <map>

#include "presentation/ObjectDisplay.h"
#include "presentation/PageMapModel.h"
#include "tools/fixtures/PagingFixture.h"
#include "ui/CommandBar.h"
#include "ui/ContentPane.h"
#include "ui/FilterHeader.h"
#include "ui/LogList.h"
#include "ui/MainWindow.h"
#include "ui/ObjectTree.h"
#include "ui/PageMapView.h"
#include "ui/PageView.h"
#include "ui/RecordGrid.h"
#include "ui/RecordGridModel.h"
#include "ui/SaveCommand.h"
#include "ui/StatusBar.h"
#include "ui/ValueViewer.h"
#include "ui/tests/GuiTestSupport.h"
#include "ui/tests/TestPrompter.h"
#include "ui/tests/UiTests.h"

namespace pw::ui::test {
namespace {

// The refusal message for a command given during a run. A later slot checks that it never appears
// when a second display replaces a running one.
const QString kWait = QStringLiteral("Please wait for the running process.");
// The corpus file name. It also serves as the key of this file's rows in pages.tsv.
const char* const kNorthwind = "v655_northwind_script2008.mdf";

// A truth table of truth/rows/nw2000: the header, then the rows, values
// unescaped (\N stays as it is: NULL).
std::vector<QStringList> truthRows(const QString& table) {
    // Returns an empty vector when the truth file cannot be opened. Otherwise it returns one list
    // per line, header first.
    std::vector<QStringList> rows;
    QFile file(corpusDir() + QStringLiteral("/truth/rows/nw2000/") + table + QStringLiteral(".tsv"));
    if (!file.open(QIODevice::ReadOnly)) return rows;
    QTextStream in(&file);
    // The truth files are read as UTF-8 explicitly.
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        QStringList fields;
        for (const QString& raw : in.readLine().split(QLatin1Char('\t'))) {
            // Only a field that is exactly \N stays as NULL. Inside a longer field, the same pair
            // unescapes, so "x\Ny" becomes "xNy".
            if (raw == QStringLiteral("\\N")) {
                fields << raw;
                continue;
            }
            QString value;
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // A backslash takes the next character: n, r and t become control characters, and
                // any other character stands for itself, so a doubled backslash becomes one. A
                // backslash at the very end has nothing after it, so it stays as is.
                if (raw[i] == QLatin1Char('\\') && i + 1 < raw.size()) {
                    const QChar next = raw[++i];
                    value += next == QLatin1Char('n')   ? QChar('\n')
                             : next == QLatin1Char('r') ? QChar('\r')
                             : next == QLatin1Char('t') ? QChar('\t')
                                                        : next;
                } else {
                    value += raw[i];
                }
            }
            fields << value;
        }
        rows.push_back(fields);
    }
    return rows;
}

// Each slot gets a fresh temporary folder, context and window. Here questions are answered Yes by
// default, and no question hook is set.
class RecordGridTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        prompter_.clear();
        prompter_.answer = true;
        prompter_.onQuestion = nullptr;
        // Reassigning the pointer deletes the previous slot's temporary folder.
        folder_ = std::make_unique<QTemporaryDir>();
        context_ = std::make_unique<RunContext>();
        window_ = std::make_unique<MainWindow>(*context_, prompter_);
        window_->resize(1280, 800);
        window_->show();
        QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    }
    void cleanup() {
        // Waits for any run left going before the window is destroyed.
        window_->waitForBackgroundThread();
        window_.reset();
        context_.reset();
    }

    // Orders arrives as one page of 830 rows and 14 columns, and its headings match the truth
    // header; the truth holds 831 lines, the header plus 830 rows. Switching tables must replace
    // the columns each time: Shippers shows 3 and Region only its own 2, and Order Details, opened
    // after a key node, shows exactly five headings.
    void ordersShowAndTablesSwitchWithoutStaleColumns() {
        if (!openNorthwind()) return;
        ContentPane* panel = window_->panes().content;
        clickLabel(userTable(QStringLiteral("Orders")));
        QCOMPARE(panel->rowCount(), 830);
        QCOMPARE(panel->columnCount(), 14);
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 1 of 1 \u2014 rows 1\u2013830 of 830"));
        const std::vector<QStringList> truth = truthRows(QStringLiteral("Orders"));
        QCOMPARE(int(truth.size()), 831);
        for (int c = 0; c < 14; ++c) QCOMPARE(panel->headerText(c), truth[0][c]);
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("10248"));
        QCOMPARE(panel->cellText(0, 8), QStringLiteral("Vins et alcools Chevalier"));

        // NULL is drawn apart from text, numbers lean right, columns fit
        // their texts.
        RecordGridModel* model = panel->grid()->model();
        const QModelIndex region = model->index(0, 11);  // ShipRegion of 10248: NULL
        QCOMPARE(model->data(region).toString(), QStringLiteral("NULL"));
        // A NULL cell gets an italic font and its own foreground color, while an ordinary text
        // cell has no font value at all.
        QVERIFY(model->data(region, Qt::FontRole).value<QFont>().italic());
        QVERIFY(model->data(region, Qt::ForegroundRole).isValid());
        QVERIFY(!model->data(model->index(0, 8), Qt::FontRole).isValid());
        // Column 7 (Freight) is numeric and aligned right; column 8 is text and aligned left.
        QCOMPARE(model->data(model->index(0, 7), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
                 Qt::AlignRight);
        QCOMPARE(model->data(model->index(0, 8), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignLeft,
                 Qt::AlignLeft);
        QVERIFY(panel->recordList()->columnWidth(8) > panel->recordList()->columnWidth(6));  // ShipName, ShipVia

        // Shippers, then Region: Region shows its own two columns only.
        clickLabel(userTable(QStringLiteral("Shippers")));
        QCOMPARE(panel->columnCount(), 3);
        clickLabel(userTable(QStringLiteral("Region")));
        QCOMPARE(panel->columnCount(), 2);
        QCOMPARE(panel->headerText(0), QStringLiteral("RegionID"));
        QCOMPARE(panel->headerText(1), QStringLiteral("RegionDescription"));
        QCOMPARE(panel->rowCount(), 4);
        // Order Details after a key node: five columns, Discount once.
        clickLabel(child(child(userTable(QStringLiteral("Shippers")), QStringLiteral("PrimaryKey")),
                         QStringLiteral("PK_Shippers")));
        clickLabel(userTable(QStringLiteral("Order Details")));
        QStringList headings;
        for (int c = 0; c < panel->columnCount(); ++c) headings << panel->headerText(c);
        QCOMPARE(headings,
                 (QStringList{QStringLiteral("OrderID"), QStringLiteral("ProductID"), QStringLiteral("UnitPrice"),
                              QStringLiteral("Quantity"), QStringLiteral("Discount")}));
    }

    // Exercises sorting, filtering, copying, find and go-to-row on Orders and Order Details,
    // checking each result against the truth rows.
    void sortFilterFindCopyAndGoToRow() {
        if (!openNorthwind()) return;
        ContentPane* panel = window_->panes().content;
        RecordGrid* grid = panel->grid();
        clickLabel(userTable(QStringLiteral("Orders")));
        const std::vector<QStringList> truth = truthRows(QStringLiteral("Orders"));

        // A click on Freight's header sorts by the money value, not its text.
        QHeaderView* header = panel->recordList()->horizontalHeader();
        // The current cell is placed on Freight and scrolled into view, so the header section is
        // on screen. The click then lands in the section's middle, 6 pixels down.
        panel->recordList()->setCurrentIndex(grid->model()->index(0, 7));
        panel->recordList()->scrollTo(grid->model()->index(0, 7));
        const QPoint freight(header->sectionViewportPosition(7) + header->sectionSize(7) / 2, 6);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, freight);
        std::vector<double> freights;
        // Expected order: the truth values parsed as doubles and sorted ascending. Compared as
        // numbers, 99.9 comes before 100.5, though as text "100.5" comes first.
        for (size_t r = 1; r < truth.size(); ++r) freights.push_back(truth[r][7].toDouble());
        std::sort(freights.begin(), freights.end());
        for (int r = 0; r < 830; ++r) QCOMPARE(panel->cellText(r, 7).toDouble(), freights[size_t(r)]);
        // The current cell stays on its row (order 10248) wherever it went.
        QCOMPARE(panel->cellText(panel->recordList()->currentIndex().row(), 0), QStringLiteral("10248"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, freight);  // descending
        QCOMPARE(panel->cellText(0, 7).toDouble(), freights.back());
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, freight);  // the page's own order
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("10248"));

        // Filters: typed above ShipCountry, then a range on Freight.
        int france = 0, french100to200 = 0;
        for (size_t r = 1; r < truth.size(); ++r) {
            if (truth[r][13] != QStringLiteral("France")) continue;
            ++france;
            const double value = truth[r][7].toDouble();
            if (value >= 100 && value <= 200) ++french100to200;
        }
        QLineEdit* country = grid->filterHeader()->box(13);
        QVERIFY(country);
        // The check below expects "= france" to match cells reading "France".
        QTest::keyClicks(country, QStringLiteral("= france"));
        QTest::keyClick(country, Qt::Key_Return);
        QCOMPARE(panel->rowCount(), france);
        for (int r = 0; r < panel->rowCount(); ++r) QCOMPARE(panel->cellText(r, 13), QStringLiteral("France"));
        QCOMPARE(panel->filterNote()->text(), QStringLiteral("%1 of 830 rows shown by the filters").arg(france));
        QLineEdit* freightBox = grid->filterHeader()->box(7);
        // A range in a second box narrows the France rows further, so the filters combine.
        QTest::keyClicks(freightBox, QStringLiteral("100..200"));
        QTest::keyClick(freightBox, Qt::Key_Return);
        QCOMPARE(panel->rowCount(), french100to200);
        freightBox->clear();
        QTest::keyClicks(freightBox, QStringLiteral("/([/"));  // no valid pattern: red, filters nothing
        QTest::keyClick(freightBox, Qt::Key_Return);
        // The bad pattern only marks its box. The rows fall back to those of the country filter
        // alone.
        QVERIFY(freightBox->styleSheet().contains(QStringLiteral("background")));
        QCOMPARE(panel->rowCount(), france);
        freightBox->clear();
        QTest::keyClick(freightBox, Qt::Key_Return);
        country->clear();
        QTest::keyClick(country, Qt::Key_Return);
        // Clearing both boxes brings back all 830 rows and empties the filter note.
        QCOMPARE(panel->rowCount(), 830);
        QVERIFY(panel->filterNote()->text().isEmpty());

        // Copy a block of cells with their headings (Ctrl+C).
        QTableView* view = panel->recordList();
        view->setFocus();
        // A 2x2 block is copied as a heading line and then the rows. Cells are separated by tabs
        // and every line ends in "\r\n", the last one too.
        view->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("OrderID\tCustomerID\r\n") + truth[1][0] + QLatin1Char('\t') + truth[1][1] +
                     QStringLiteral("\r\n") + truth[2][0] + QLatin1Char('\t') + truth[2][1] + QStringLiteral("\r\n"));
        // As INSERT statements: the literals of the typed values.
        view->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(0, 1)),
                                       QItemSelectionModel::ClearAndSelect);
        // The INSERT uses each column's typed literal: the integer 10248 bare, and the customer id
        // as an N'' string.
        grid->copySelectionAsInsert();
        QCOMPARE(QApplication::clipboard()->text(),
                 QStringLiteral("INSERT INTO [dbo].[Orders] ([OrderID], [CustomerID]) VALUES (10248, N'VINET');\r\n"));

        // Find (Ctrl+F) and go on from the found cell.
        QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(grid->findBar()->isVisible());
        // The search ignores case: "chop-suey" finds a cell containing "Chop-suey" and makes it
        // the current cell. findNext returns false when no cell matches.
        QTest::keyClicks(grid->findField(), QStringLiteral("chop-suey"));
        QTest::keyClick(grid->findField(), Qt::Key_Return);
        const QModelIndex found = view->currentIndex();
        QVERIFY(found.isValid());
        QVERIFY(
            panel->cellText(found.row(), found.column()).contains(QStringLiteral("Chop-suey"), Qt::CaseInsensitive));
        QVERIFY(!grid->findNext(QStringLiteral("no such text anywhere")));

        // Go to a row of another display page.
        clickLabel(userTable(QStringLiteral("Order Details")));
        // Pages hold 1000 rows, so row 1500 of 2155 falls on page 2 (rows 1001-2000), and there
        // are 3 pages in all. rowNumber maps the view row back to its table row number.
        window_->displays().goToRow(1500);
        window_->waitForBackgroundThread();
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 2 of 3 \u2014 rows 1001\u20132000 of 2155"));
        QCOMPARE(grid->model()->rowNumber(view->currentIndex().row()), int64_t(1500));
        // Row 12 takes the display back to page 1.
        window_->displays().goToRow(12);
        window_->waitForBackgroundThread();
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 1 of 3 \u2014 rows 1\u20131000 of 2155"));
        QCOMPARE(grid->model()->rowNumber(view->currentIndex().row()), int64_t(12));
    }

    // Checks the value viewer on Employees: a multi-line address, a long Notes value, the photo as
    // a picture with a hex view and save, and a Notes value left unread by a whole-table sort.
    void aLongNtextValueShowsWholeInTheViewer() {
        if (!openNorthwind()) return;
        ContentPane* panel = window_->panes().content;
        RecordGrid* grid = panel->grid();
        clickLabel(userTable(QStringLiteral("Employees")));
        const std::vector<QStringList> truth = truthRows(QStringLiteral("Employees"));
        const int notes = int(truth[0].indexOf(QStringLiteral("Notes")));
        const int address = int(truth[0].indexOf(QStringLiteral("Address")));
        // Both indexes must be found and must not be the id column 0.
        QVERIFY(notes > 0 && address > 0);
        // Finds the truth row by its first column, the id, and returns an empty string when no row
        // matches.
        auto truthOf = [&](const QString& id, int column) {
            for (const QStringList& row : truth)
                if (row[0] == id) return row[column];
            return QString();
        };

        // The cell shows one line; the viewer the whole value.
        QTableView* view = panel->recordList();
        const QModelIndex cell = grid->model()->index(0, address);
        // The grid cell shows the value on one line, even though the value holds a line break.
        QVERIFY(!grid->model()->data(cell).toString().contains(QLatin1Char('\n')));
        view->setCurrentIndex(cell);
        window_->sideViews().openValueViewer();
        ValueViewer* viewer = window_->sideViews().valueViewer();
        QVERIFY(viewer->isVisible());
        const QString id = panel->cellText(0, 0);
        // "507 - 20th Ave. E.\r\nApt. 2A": the text shows its line break, the
        // bytes the viewer saves keep it as stored.
        QCOMPARE(viewer->text(), QString(truthOf(id, address)).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QCOMPARE(QString::fromStdString(viewer->bytes()), truthOf(id, address));

        view->setCurrentIndex(grid->model()->index(0, notes));
        // Moving the current cell refreshes the open viewer; it does not need to be opened again.
        QCOMPARE(QString::fromStdString(viewer->bytes()), truthOf(id, notes));
        QVERIFY(viewer->text().size() > 150);
        // The photo: a bitmap behind its object header, shown as a picture.
        const int photo = int(truth[0].indexOf(QStringLiteral("Photo")));
        view->setCurrentIndex(grid->model()->index(0, photo));
        QVERIFY(viewer->hasPicture());
        // The hex view begins at offset zero.
        QVERIFY(viewer->hexText().startsWith(QStringLiteral("00000000  15 1C 2F 00")));
        const QString saved = folder_->filePath(QStringLiteral("photo.bin"));
        QVERIFY(viewer->saveTo(saved));
        // The saved file's size is the truth field's length minus two, halved; a 10-character
        // field, for example, means 4 bytes.
        QCOMPARE(QFileInfo(saved).size(), qint64(truth[1][photo].size() - 2) / 2);

        // Sorted over the whole table, the listing leaves large values
        // unread: the viewer reads the one it shows.
        QCOMPARE(window_->displays().sortWholeTable(1, false), 1);  // LastName
        window_->waitForBackgroundThread();
        QVERIFY(panel->pageLabelText().contains(QStringLiteral("sorted by LastName")));
        const Value* unread = grid->model()->valueAt(grid->model()->index(0, notes));
        QVERIFY(unread);
        QCOMPARE(unread->kind, ValueKind::LargeValueReference);
        view->setCurrentIndex(grid->model()->index(0, notes));
        // Making that cell current makes the viewer read the referenced value, which must equal
        // the truth.
        QCOMPARE(QString::fromStdString(viewer->bytes()), truthOf(panel->cellText(0, 0), notes));
        QCOMPARE(panel->cellText(0, 1), QStringLiteral("Buchanan"));  // the first LastName
    }

    // A foreign key node shows its definition script instead of the record list.
    void aForeignKeyShowsItsScript() {
        if (!openNorthwind()) return;
        clickLabel(userTable(QStringLiteral("Orders")));
        const TreeItem key = child(child(userTable(QStringLiteral("Orders")), QStringLiteral("ForeignKey")),
                                   QStringLiteral("FK_Orders_Shippers"));
        QVERIFY(key != kNoTreeItem);
        clickLabel(key);
        ContentPane* panel = window_->panes().content;
        QVERIFY(!panel->recordListShown());
        QCOMPARE(
            panel->definitionText(),
            QStringLiteral("ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Shippers] FOREIGN KEY "
                           "([ShipVia]) REFERENCES [dbo].[Shippers] ([ShipperID])"));
    }

    // Checking Orders and then unchecking its Freight column leaves Orders Mixed, with 13 of 14
    // columns checked. Answering No to the one question saves nothing. Answering Yes writes one
    // .sql script that holds Orders with every column and its rows, but not the unchecked
    // Shippers, and logs the column counts.
    void savingAPartlyCheckedTableAsksAndSavesItsColumns() {
        if (!openNorthwind()) return;
        ObjectTree* tree = window_->panes().tree();
        const TreeItem orders = userTable(QStringLiteral("Orders"));
        clickLabel(orders);  // fills its column nodes
        tree->toggleCheck(orders);
        // A column node's text is its name, two spaces, then its type.
        const TreeItem freight = child(child(orders, QStringLiteral("Columns")), QStringLiteral("Freight  money"));
        QVERIFY(freight != kNoTreeItem);
        tree->toggleCheck(freight);
        QCOMPARE(tree->checkState(orders), CheckState::Mixed);
        const auto partly =
            SaveCommand::partlyCheckedUserTables(*tree, window_->objectDisplay().treeBuilder().folders().userTables);
        QCOMPARE(int(partly.size()), 1);
        QCOMPARE(partly[0].checkedColumns, 13);
        QCOMPARE(partly[0].columns, 14);

        const QString out = folder_->filePath(QStringLiteral("script"));
        QDir().mkpath(out);
        // Takes the place of the export dialog: it picks a SQL script into the out folder, and
        // returning true lets the save go on.
        auto script = [&](ExportOptions& options) {
            options.target = ExportTarget::SqlScript;
            options.outputPath = out.toStdString();
            return true;
        };
        // No: nothing is saved, and the question named the table.
        prompter_.answer = false;
        SaveCommand save(*window_);
        save.chooseOptions = script;
        save();
        window_->waitForBackgroundThread();
        QCOMPARE(prompter_.questions().size(), 1);
        QCOMPARE(prompter_.questions()[0],
                 QStringLiteral("Tables are saved with all their columns. These tables are only partly checked: "
                                "Orders (13 of 14 columns checked). Save them with all their columns?"));
        QVERIFY(QDir(out).isEmpty());

        // Yes: Orders is saved, every checked column with it.
        prompter_.clear();
        prompter_.answer = true;
        save();
        window_->waitForBackgroundThread();
        QVERIFY(prompter_.messages().contains(QStringLiteral("Saving process completed.")));
        const QStringList scripts = QDir(out).entryList({QStringLiteral("*.sql")});
        QCOMPARE(scripts.size(), 1);
        QFile file(out + QLatin1Char('/') + scripts[0]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.contains(QStringLiteral("CREATE TABLE [dbo].[Orders]")));
        const QStringList columns = truthRows(QStringLiteral("Orders"))[0];
        for (const QString& column : columns)
            QVERIFY2(text.contains(QLatin1Char('[') + column + QLatin1Char(']')), qPrintable(column));
        QVERIFY(text.contains(QStringLiteral("10248")));
        QVERIFY(!text.contains(QStringLiteral("CREATE TABLE [dbo].[Shippers]")));  // not checked
        QVERIFY(window_->panes().logList()->lines().contains(
            QStringLiteral("Orders: saved with all 14 columns (13 checked).")));
    }

    // Fills a table of 2500 rows and stops the display at its first progress report. The question
    // keeps the pause gate closed while it is open, and the gate opens again after the answer. The
    // partial page keeps its rows in order, and its label ends in "(stopped)" with no total. Next
    // stays enabled and carries on through the later pages.
    void stopInTheMiddleOfAPageThenNext() {
        const QString path = folder_->filePath(QStringLiteral("paging.mdf"));
        QVERIFY(fixtures::writePagingDatabase(std::filesystem::path(path.toStdString()), {{"Numbers", 2500}}));
        open(path);
        ContentPane* panel = window_->panes().content;

        // Stop at the display's first progress report; the question holds
        // the work while it is open.
        bool stopped = false, heldWhileAsking = false;
        // The default answer is Yes, so the stop goes ahead once asked.
        prompter_.onQuestion = [&](const QString&) { heldWhileAsking = window_->jobs().pauseGate().isClosed(); };
        auto hook =
            connect(window_->panes().status->progressBar(), &QProgressBar::valueChanged, window_.get(), [&](int value) {
                // The stopped flag makes sure stop is called only once, however many progress
                // values follow.
                if (stopped || value <= 0 || !window_->jobs().busyFlag()) return;
                stopped = true;
                window_->stop();
            });
        clickLabel(userTable(QStringLiteral("Numbers")));
        // Disconnected straight after the click, so the paging below never triggers a stop.
        disconnect(hook);
        QVERIFY(stopped);
        QVERIFY(heldWhileAsking);
        QVERIFY(!window_->jobs().pauseGate().isClosed());
        const int shown = panel->rowCount();
        QVERIFY(shown > 0 && shown < 1000);
        // Column 0 counts rows from 1, so when 437 rows are shown, for example, the last one reads
        // "437".
        QCOMPARE(panel->cellText(shown - 1, 0), QString::number(shown));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 1 \u2014 rows 1\u2013%1 (stopped)").arg(shown));
        QVERIFY(panel->nextButton()->isEnabled());
        const QStringList lines = window_->panes().logList()->lines();
        QVERIFY(lines.contains(QString::fromUtf8(kStopLogged)));
        QCOMPARE(lines.last(), QStringLiteral("Scanning process stopped."));

        // Next goes on to rows 1001-2000, then the last page with the totals.
        page(panel->nextButton());
        QCOMPARE(panel->rowCount(), 1000);
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("1001"));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 2 \u2014 rows 1001\u20132000"));
        page(panel->nextButton());
        // The last page holds rows 2001-2500, 500 of them, so index 499 is row 2500.
        QCOMPARE(panel->cellText(499, 1), QStringLiteral("row 2500"));
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 3 of 3 \u2014 rows 2001\u20132500 of 2500"));
        QVERIFY(!panel->nextButton()->isEnabled());
        page(panel->previousButton());
        QCOMPARE(panel->cellText(0, 0), QStringLiteral("1001"));
    }

    // A second display request made while the first is still running is accepted, not refused. In
    // the end the window shows Short with its 999 rows and remembers it, and Numbers logs no
    // summary line.
    void aClickWhileATableLoadsShowsTheNewObject() {
        const QString path = folder_->filePath(QStringLiteral("paging.mdf"));
        QVERIFY(fixtures::writePagingDatabase(std::filesystem::path(path.toStdString()),
                                              {{"Numbers", 2500}, {"Short", 999}}));
        open(path);
        prompter_.clear();
        // The second request comes while the first display works: it is
        // not refused, and it is what the window shows in the end.
        QCOMPARE(window_->displays().displayObject(userTable(QStringLiteral("Numbers"))), 1);
        QVERIFY(window_->jobs().isBusy());
        // Confirms that a display, and not some other work, is running when the second request
        // comes.
        QCOMPARE(window_->jobs().runningWork(), WorkKind::Display);
        QCOMPARE(window_->displays().displayObject(userTable(QStringLiteral("Short"))), 1);
        window_->waitForBackgroundThread();
        QVERIFY(!prompter_.messages().contains(kWait));
        ContentPane* panel = window_->panes().content;
        QCOMPARE(panel->rowCount(), 999);
        QCOMPARE(panel->pageLabelText(), QString::fromUtf8("Page 1 of 1 \u2014 rows 1\u2013999 of 999"));
        QCOMPARE(window_->displays().rememberedItem(), userTable(QStringLiteral("Short")));
        QVERIFY(!window_->jobs().busyFlag());
        const QStringList lines = window_->panes().logList()->lines();
        QCOMPARE(lines.last(), QStringLiteral("Scanning process completed."));
        QVERIFY(lines.contains(QStringLiteral("Short[999]")));
        // The cancelled display ended without its summary.
        for (const QString& line : lines) QVERIFY2(!line.startsWith(QStringLiteral("Numbers[")), qPrintable(line));
    }

    void theContentKeepsItsShareAtAnySize() {
        // Events are processed after each resize so the layout takes the new size before the
        // checks.
        window_->resize(1600, 1000);
        QApplication::processEvents();
        window_->resize(820, 560);
        QApplication::processEvents();
        ContentPane* panel = window_->panes().content;
        QVERIFY2(panel->width() > 300, qPrintable(QString::number(panel->width())));
        QVERIFY2(panel->height() > 150, qPrintable(QString::number(panel->height())));
    }

    // Opening a backup with six sets asks the chooser once, and a -1 answer starts no run and logs
    // nothing. A backup with one set opens without asking, so the chooser count stays at 1, and
    // the database reports that it comes from a backup.
    void aBackupWithSeveralSetsAsksWhichSet() {
        const QString several =
            corpusDir() + QStringLiteral("/files/bak_dbqlbh_6diffsets_sql2012_v706_ThanhTam2104.bak");
        const QString single = corpusDir() + QStringLiteral("/files/bak_pubs_sql2012_v706_UGR95.bak");
        if (!QFile::exists(several) || !QFile::exists(single)) {
            if (qEnvironmentVariableIsSet("CI")) QFAIL("../shared/corpus is missing");
            QSKIP("../shared/corpus is absent; corpus tests skipped");
        }
        int asked = 0;
        size_t sets = 0;
        window_->opener().setBackupSetChooser([&](const BackupSetListing& listing) {
            ++asked;
            sets = listing.sets.size();
            return -1;  // Cancel
        });
        const QString logFolder = folder_->path() + QLatin1Char('/');
        QString path = several;
        // The path is captured by reference, so changing it before the second Open reuses this
        // same provider for the other file.
        window_->opener().setOptionsProvider([&path, logFolder](RecoveryOptions& options) {
            options.mdfPath = path.toStdString();
            options.logFolder = logFolder.toStdString();
            return true;
        });
        window_->opener().openFile();
        QCOMPARE(asked, 1);
        QCOMPARE(sets, size_t(6));
        QVERIFY(!window_->jobs().isBusy());  // cancelled: no run
        QVERIFY(window_->panes().logList()->lines().isEmpty());
        // A backup of one set opens without the question.
        path = single;
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        QCOMPARE(asked, 1);
        QVERIFY(prompter_.messages().contains(QStringLiteral("Scanning process completed.")));
        QVERIFY(window_->engine().hasDatabase());
        QVERIFY(window_->engine().database->fromBackup());
    }

    // Opens the page of the first Shippers row: the page matches the row's origin, it has been
    // read, its slot list has three entries, and the record is highlighted at the row's offset.
    // The page map's counts per page type must equal the truth exactly, and clicking the second
    // cell opens that page.
    void pageViewAndPageMap() {
        if (!openNorthwind()) return;
        ContentPane* panel = window_->panes().content;
        clickLabel(userTable(QStringLiteral("Shippers")));
        // The first row's page, its record highlighted.
        const RowOrigin origin = *panel->grid()->model()->originAt(0);
        window_->sideViews().showRowPage(0);
        PageView* view = window_->sideViews().pageView();
        QVERIFY(view->isVisible());
        QCOMPARE(view->inspection().page, origin.page);
        QVERIFY(view->inspection().read);
        QCOMPARE(view->slotList()->topLevelItemCount(), 3);
        QCOMPARE(view->highlightOffset(), size_t(origin.offset));
        QVERIFY(view->highlightLength() > 4);
        const QString hex = view->hexView()->toPlainText();
        QCOMPARE(hex.count(QLatin1Char('\n')), 512);  // 8192 bytes, 16 a line

        // The page map counts the file's pages as the page truth does.
        window_->sideViews().openPageMap();
        window_->waitForBackgroundThread();
        PageMapView* map = window_->sideViews().pageMapView();
        QVERIFY(map->hasMap());
        std::map<int, int> truth, counted;
        QFile pages(corpusDir() + QStringLiteral("/truth/pages.tsv"));
        QVERIFY(pages.open(QIODevice::ReadOnly));
        // Keeps only the lines that have three fields and whose first field is this file's name,
        // mapping the second field to the third.
        for (const QByteArray& line : pages.readAll().split('\n')) {
            const QList<QByteArray> fields = line.split('\t');
            if (fields.size() == 3 && fields[0] == kNorthwind) truth[fields[1].toInt()] = fields[2].toInt();
        }
        // The whole maps are compared, so a missing or an extra page type fails the check.
        for (const MappedPage& page : map->map().pages) ++counted[page.pageType];
        QCOMPARE(counted, truth);
        // A click on a cell opens its page.
        PageMapCells* cells = map->cells();
        QVERIFY(cells->cellSize() >= PageMapCells::kSmallestCell);
        // pageAt confirms that this point, just past the first cell's width, belongs to page 1.
        const QPoint second(1 + cells->cellSize() + 2, 3);
        QCOMPARE(cells->pageAt(second), int64_t(1));
        QTest::mouseClick(cells, Qt::LeftButton, {}, second);
        QCOMPARE(view->inspection().page, (PagePointer{1, 1}));
    }

    // Enter displays the selected table and F5 displays it again. Ctrl+O reaches the options
    // provider, Ctrl+S reaches the save handler, and Open uses the standard Open shortcut. Each
    // kind of object gets its own tree icon.
    void keysOpenReloadAndSelect() {
        if (!openNorthwind()) return;
        window_->activateWindow();
        // The window must be active for the key clicks sent to it to arrive.
        QVERIFY(QTest::qWaitForWindowActive(window_.get()));
        // Enter on the selected tree item displays it.
        ObjectTree* tree = window_->panes().tree();
        const TreeItem shippers = userTable(QStringLiteral("Shippers"));
        tree->selectTreeItem(shippers);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Return);
        window_->waitForBackgroundThread();
        QCOMPARE(window_->panes().content->rowCount(), 3);
        QCOMPARE(window_->displays().rememberedItem(), shippers);
        // F5 displays it again.
        const int lines = int(window_->panes().logList()->lines().size());
        QTest::keyClick(window_.get(), Qt::Key_F5);
        window_->waitForBackgroundThread();
        QVERIFY(window_->panes().logList()->lines().size() > lines);
        QCOMPARE(window_->panes().logList()->lines().last(), QStringLiteral("Scanning process completed."));
        // Ctrl+O and Ctrl+S reach their commands.
        int asked = 0;
        window_->opener().setOptionsProvider([&](RecoveryOptions&) { return ++asked, false; });
        QTest::keyClick(window_.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(asked, 1);
        int saves = 0;
        window_->setSaveHandler([&] { ++saves; });
        QTest::keyClick(window_.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(saves, 1);
        QCOMPARE(window_->panes().action(Command::Open)->shortcut(), QKeySequence(QKeySequence::Open));
        // Each kind of object has its picture.
        const TreeFolders& folders = window_->objectDisplay().treeBuilder().folders();
        QCOMPARE(tree->iconOf(shippers), TreeIcon::Table);
        QCOMPARE(tree->iconOf(child(folders.views, QStringLiteral("Invoices"))), TreeIcon::View);
        QCOMPARE(tree->iconOf(child(folders.storedProcedures, QStringLiteral("CustOrderHist"))), TreeIcon::Procedure);
        QCOMPARE(tree->iconOf(folders.root), TreeIcon::Database);
        QCOMPARE(tree->iconOf(child(child(shippers, QStringLiteral("PrimaryKey")), QStringLiteral("PK_Shippers"))),
                 TreeIcon::PrimaryKey);
    }

private:
    // The QFAIL and QSKIP macros return without a value, so this bool helper calls QTest::qFail
    // and qSkip and returns false instead. Each caller then returns itself when the result is
    // false.
    bool openNorthwind() {
        const QString path = corpusDir() + QStringLiteral("/files/") + QString::fromLatin1(kNorthwind);
        if (!QFile::exists(path)) {
            if (qEnvironmentVariableIsSet("CI")) {
                QTest::qFail("../shared/corpus is missing", __FILE__, __LINE__);
                return false;
            }
            QTest::qSkip("../shared/corpus is absent; corpus tests skipped", __FILE__, __LINE__);
            return false;
        }
        open(path);
        return true;
    }
    void open(const QString& path) {
        // The log folder is this slot's temporary folder, with a trailing slash.
        useOptions(*window_, path, folder_->path() + QLatin1Char('/'));
        window_->opener().openFile();
        window_->waitForBackgroundThread();
        // A QVERIFY inside a helper returns only from the helper; the failure is still recorded
        // for the slot.
        QVERIFY(prompter_.messages().contains(QStringLiteral("Scanning process completed.")));
        // Cleared so each slot counts only the messages that follow the open.
        prompter_.clear();
    }
    TreeItem userTable(const QString& name) const {
        return child(window_->objectDisplay().treeBuilder().folders().userTables, name);
    }
    TreeItem child(TreeItem item, const QString& text) const {
        return childNamed(*window_->panes().tree(), item, text);
    }
    void clickLabel(TreeItem item) { test::clickLabel(*window_, item); }
    // Clicks a paging button that must be enabled, then waits until the window is idle again.
    void page(QToolButton* button) {
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        window_->waitForBackgroundThread();
        QVERIFY(!window_->jobs().busyFlag());
    }

    // Declared before the window, so the prompter and temporary folder are destroyed after it.
    TestPrompter prompter_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<RunContext> context_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace

// Returns the test object as a QObject, ready to be run by QTest.
std::unique_ptr<QObject> makeRecordGridTest() { return std::make_unique<RecordGridTest>(); }

}  // namespace pw::ui::test

#include "RecordGridTest.moc"
