// The display of a selection: table rows in display pages of 1000, each
// handed over in one piece, with the page starts, labels and per-row
// reports; Stop and Next after it; definitions; key, foreign-key and
// constraint scripts; the quiet ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/SqlName.h"
#include "catalog/TableConstraints.h"
#include "presentation/KeyScripts.h"
#include "presentation/ObjectDisplay.h"
#include "tests/PresentationFakes.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/MissingFileFixture.h"
#include "tools/fixtures/PagingFixture.h"

namespace pw {
namespace {

using Texts = std::vector<std::string>;

// A content panel whose Stop button is pressed at the display's
// `stopAtPausePoint`th pause point (one per data page).
class StoppingContent : public test::FakeContentSink {
public:
    explicit StoppingContent(fixtures::JobOwner& context) : context_(context) {}
    void pausePoint() override {
        FakeContentSink::pausePoint();
        if (stopAtPausePoint > 0 && pausePoints == stopAtPausePoint) {
            context_.stop.request();
        }
    }
    int stopAtPausePoint = 0;

private:
    fixtures::JobOwner& context_;
};

// The display's messages, sent on to whichever sink a test names.
struct ForwardedMessages : MessageSink {
    MessageSink* target = &nullMessageSink();
    void setProgressRange(uint32_t lower, uint32_t upper) override { target->setProgressRange(lower, upper); }
    void setProgressPos(uint32_t position) override { target->setProgressPos(position); }
    void setStatusText(const std::string& text) override { target->setStatusText(text); }
    void recoveryError(const std::string& text) override { target->recoveryError(text); }
    void addLogLine(const std::string& text) override { target->addLogLine(text); }
};

class DisplayTest : public ::testing::Test {
protected:
    // Opens `path` and builds the tree as a recovery run does.
    void open(const std::filesystem::path& path) {
        engine.database = OpenedDatabase::open(path.string(), context);
        ASSERT_TRUE(engine.database);
        ASSERT_TRUE(display.buildObjectTree(engine.database->file().databaseName()));
        display.finishObjectTree();
    }
    void openPaging(const std::vector<fixtures::NumberedTable>& tables) {
        ASSERT_TRUE(fixtures::writePagingDatabase(folder.file("paging.mdf"), tables));
        open(folder.file("paging.mdf"));
    }

    // What the window does for a click on `item`.
    // Each display is a job of its own, which starts without the last one's Stop.
    bool select(TreeItem item) {
        context.stop.clear();
        content.pausePoints = 0;
        display.resetPaging();
        bool result = display.displaySelectedObject(item);
        EXPECT_FALSE(content.progressShown);
        return result;
    }
    void next() {
        context.stop.clear();
        display.showNextRecords();
        EXPECT_FALSE(content.progressShown);
    }
    void previous() {
        context.stop.clear();
        display.showPreviousRecords();
        EXPECT_FALSE(content.progressShown);
    }

    TreeItem userTable(const std::string& name) {
        return tree.childNamed(display.treeBuilder().folders().userTables, name);
    }
    // The first column of every listed row.
    Texts firstValues() const {
        Texts values;
        for (const auto& row : content.rows) values.push_back(row.empty() ? std::string() : row[0]);
        return values;
    }
    static Texts numbers(int from, int to) {
        Texts values;
        for (int i = from; i <= to; ++i) values.push_back(std::to_string(i));
        return values;
    }
    size_t rowReportsInLogFile() const {
        return size_t(std::count_if(content.logFile.begin(), content.logFile.end(), [](const std::string& line) {
            return line.rfind(" row ", 0) == 0 && line.find(" inserted") != std::string::npos;
        }));
    }

    test::TempDir folder;
    ForwardedMessages messages;
    fixtures::JobOwner context{{}, &messages};
    EngineHolder engine;
    test::FakeTreeSink tree;
    StoppingContent content{context};
    ObjectDisplay display{context, engine, tree, content};
};

TEST_F(DisplayTest, A2500RowTablePagesBy1000AndBack) {
    openPaging({{"Numbers", 2500}});
    ASSERT_TRUE(select(userTable("Numbers")));
    EXPECT_TRUE(content.listShown);
    EXPECT_EQ(content.columns, (Texts{"Id", "Label"}));
    EXPECT_EQ(firstValues(), numbers(1, 1000));
    EXPECT_EQ(content.rows.front(), (Texts{"1", "row 1"}));
    // One hand-over of the page, one batch of row reports.
    EXPECT_EQ(content.pagesShown, 1);
    EXPECT_EQ(content.logBatches, 1);
    EXPECT_EQ(content.pageLabel, "Page 1 of 3 \u2014 rows 1\u20131000 of 2500");
    EXPECT_EQ(content.caption, "Numbers[1000]");
    EXPECT_FALSE(content.previousEnabled);
    EXPECT_TRUE(content.nextEnabled);
    ASSERT_GE(content.logPane.size(), 3u);
    EXPECT_EQ(content.logPane[content.logPane.size() - 3], " row 1000 inserted");
    EXPECT_EQ(content.logPane[content.logPane.size() - 2], "Numbers[1000]");
    EXPECT_EQ(content.logPane.back(), "Scanning process completed.");
    EXPECT_EQ(rowReportsInLogFile(), 1000u);
    EXPECT_EQ(display.pager().pageStarts().size(), 3u);

    next();
    EXPECT_EQ(firstValues(), numbers(1001, 2000));
    EXPECT_EQ(content.pageLabel, "Page 2 of 3 \u2014 rows 1001\u20132000 of 2500");
    EXPECT_EQ(content.caption, "1000 rows to 2000");
    EXPECT_TRUE(content.previousEnabled);
    EXPECT_TRUE(content.nextEnabled);

    next();
    EXPECT_EQ(firstValues(), numbers(2001, 2500));
    EXPECT_EQ(content.pageLabel, "Page 3 of 3 \u2014 rows 2001\u20132500 of 2500");
    EXPECT_EQ(content.caption, "2000 rows to 2500");
    EXPECT_TRUE(content.previousEnabled);
    EXPECT_FALSE(content.nextEnabled);
    EXPECT_EQ(rowReportsInLogFile(), 2500u);

    next();  // nothing follows: the page stays, Next stays off
    EXPECT_FALSE(content.nextEnabled);
    EXPECT_EQ(content.rows.size(), 500u);

    previous();
    EXPECT_EQ(firstValues(), numbers(1001, 2000));
    EXPECT_EQ(content.pageLabel, "Page 2 of 3 \u2014 rows 1001\u20132000 of 2500");
    EXPECT_TRUE(content.previousEnabled);
    EXPECT_TRUE(content.nextEnabled);

    previous();
    EXPECT_EQ(firstValues(), numbers(1, 1000));
    EXPECT_EQ(content.pageLabel, "Page 1 of 3 \u2014 rows 1\u20131000 of 2500");
    EXPECT_FALSE(content.previousEnabled);
    EXPECT_TRUE(content.nextEnabled);

    next();
    EXPECT_EQ(firstValues(), numbers(1001, 2000));

    // A jump to a page, as "go to row" makes it.
    display.showRecordsPage(3);
    EXPECT_EQ(firstValues(), numbers(2001, 2500));
}

TEST_F(DisplayTest, TablesAtThePageBoundary) {
    openPaging({{"Short", 999}, {"Exact", 1000}, {"OneMore", 1001}});
    const struct {
        const char* table;
        size_t rows;
        bool next;
        size_t starts;
        const char* label;
    } cases[] = {
        {"Short", 999, false, 1, "Page 1 of 1 \u2014 rows 1\u2013999 of 999"},
        {"Exact", 1000, false, 1, "Page 1 of 1 \u2014 rows 1\u20131000 of 1000"},
        {"OneMore", 1000, true, 2, "Page 1 of 2 \u2014 rows 1\u20131000 of 1001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        ASSERT_TRUE(select(userTable(c.table)));
        EXPECT_EQ(content.rows.size(), c.rows);
        EXPECT_EQ(content.nextEnabled, c.next);
        EXPECT_EQ(display.pager().pageStarts().size(), c.starts);
        EXPECT_EQ(content.pageLabel, c.label);
    }
    next();
    EXPECT_EQ(firstValues(), Texts{"1001"});
    EXPECT_EQ(content.pageLabel, "Page 2 of 2 \u2014 rows 1001\u20131001 of 1001");
}

TEST_F(DisplayTest, NullShowsAsNullAndEmptyRowsAreLeftOut) {
    openPaging({});
    ASSERT_TRUE(select(userTable("Gaps")));
    EXPECT_EQ(content.rows, (std::vector<Texts>{{"1", "one"}, {"NULL", "NULL"}, {"2", "NULL"}, {"NULL", "four"}}));
    EXPECT_EQ(int(content.rows.size()), fixtures::kGapsListedRows);
    EXPECT_EQ(content.pageLabel, "Page 1 of 1 \u2014 rows 1\u20134 of 4");
    EXPECT_EQ(content.caption, "Gaps[4]");
}

TEST_F(DisplayTest, EmptyRowRule) {
    const struct {
        Texts values;
        bool empty;
    } cases[] = {
        {{"NULL", "", ""}, true}, {{"", "", ""}, true}, {{"NULL", "NULL"}, false},
        {{"", "NULL"}, false},    {{"0", ""}, false},   {{}, true},
    };
    for (const auto& c : cases) EXPECT_EQ(isEmptyRow(c.values), c.empty) << ::testing::PrintToString(c.values);
}

TEST_F(DisplayTest, StopEndsTheFillAtADataPageAndNextGoesOn) {
    openPaging({{"Numbers", 2500}});
    // The rows of the table's first data page, read apart from the display.
    const TableSelection selection =
        engine.database->selectTable(display.treeBuilder().nodeOf(userTable("Numbers"))->objectId);
    size_t firstPageRows = 0;
    engine.database->readTable(selection, engine.database->readOptions())->read([&](const RowBatch& rows) {
        firstPageRows = rows.size();
        return false;
    });
    ASSERT_GT(firstPageRows, 0u);
    ASSERT_LT(firstPageRows, 1000u);

    content.stopAtPausePoint = 1;
    ASSERT_TRUE(select(userTable("Numbers")));
    EXPECT_EQ(content.rows.size(), firstPageRows);
    EXPECT_EQ(firstValues(), numbers(1, int(firstPageRows)));
    EXPECT_EQ(content.pageLabel, "Page 1 \u2014 rows 1\u2013" + std::to_string(firstPageRows) + " (stopped)");
    EXPECT_EQ(content.caption, "Numbers[" + std::to_string(firstPageRows) + "]");
    EXPECT_EQ(content.logPane.back(), "Scanning process stopped.");
    EXPECT_TRUE(content.nextEnabled);  // Next stays usable

    // Next walks on from where the stop left the table.
    content.stopAtPausePoint = 0;
    next();
    EXPECT_EQ(firstValues(), numbers(1001, 2000));
    EXPECT_EQ(content.pageLabel, "Page 2 \u2014 rows 1001\u20132000");
    EXPECT_TRUE(content.nextEnabled);
    next();
    EXPECT_EQ(firstValues(), numbers(2001, 2500));
    EXPECT_EQ(content.pageLabel, "Page 3 of 3 \u2014 rows 2001\u20132500 of 2500");
    EXPECT_FALSE(content.nextEnabled);

    // The application is idle and the next display runs in full.
    ASSERT_TRUE(select(userTable("Numbers")));
    EXPECT_EQ(content.rows.size(), 1000u);
    EXPECT_EQ(content.logPane.back(), "Scanning process completed.");
}

// A cancel (the user clicked another object) ends the display quietly.
TEST_F(DisplayTest, ACancelledDisplayShowsNothingMore) {
    openPaging({{"Numbers", 2500}});
    class Cancelling : public test::FakeContentSink {
    public:
        explicit Cancelling(ObjectDisplay*& display) : display_(display) {}
        void pausePoint() override {
            if (display_) display_->requestCancel();
        }
        ObjectDisplay*& display_;
    };
    ObjectDisplay* target = nullptr;
    Cancelling quiet(target);
    ObjectDisplay cancelled(context, engine, tree, quiet);
    ASSERT_TRUE(cancelled.buildObjectTree(engine.database->file().databaseName()));
    target = &cancelled;
    cancelled.beginWork(7);
    cancelled.resetPaging();
    const TreeItem numbersTable = tree.childNamed(cancelled.treeBuilder().folders().userTables, "Numbers");
    EXPECT_FALSE(cancelled.displaySelectedObject(numbersTable));
    EXPECT_EQ(quiet.pagesShown, 0);
    EXPECT_TRUE(quiet.logPane.empty() || quiet.logPane.back() != "Scanning process completed.");
    // The next piece of work starts uncancelled.
    target = nullptr;
    cancelled.beginWork(8);
    EXPECT_TRUE(cancelled.displaySelectedObject(numbersTable));
    ASSERT_TRUE(quiet.page);
    EXPECT_EQ(quiet.page->generation, 8u);
    EXPECT_EQ(quiet.rows.size(), 1000u);
}

// Presses Stop at the first progress report once the record list holds a
// full display page: the walk over the rest of the table is cut short.
class StopAfterAFullPage : public MessageSink {
public:
    StopAfterAFullPage(fixtures::JobOwner& context, const test::FakeContentSink& content)
        : context_(context), content_(content) {}
    void setProgressPos(uint32_t) override {
        if (armed && content_.rows.size() == size_t(kRowsPerDisplayPage)) {
            armed = false;
            context_.stop.request();
        }
    }
    bool armed = true;

private:
    fixtures::JobOwner& context_;
    const test::FakeContentSink& content_;
};

TEST_F(DisplayTest, AWalkStoppedAfterTheFirstPageIsTakenUpByTheNextPage) {
    openPaging({{"Numbers", 2500}});
    StopAfterAFullPage stopper(context, content);
    messages.target = &stopper;
    ASSERT_TRUE(select(userTable("Numbers")));
    messages.target = &nullMessageSink();
    EXPECT_FALSE(stopper.armed);
    EXPECT_EQ(firstValues(), numbers(1, 1000));
    EXPECT_TRUE(content.nextEnabled);
    EXPECT_EQ(display.pager().pageStarts().size(), 2u);
    ASSERT_FALSE(display.pager().sequenceComplete());
    const size_t known = display.pager().knownSequenceLength();

    // The pages not yet known are found by walking the table again.
    next();
    EXPECT_EQ(firstValues(), numbers(1001, 2000));
    next();
    EXPECT_EQ(firstValues(), numbers(2001, 2500));
    EXPECT_EQ(content.pageLabel, "Page 3 of 3 \u2014 rows 2001\u20132500 of 2500");
    EXPECT_FALSE(content.nextEnabled);
    EXPECT_TRUE(display.pager().sequenceComplete());
    EXPECT_GT(display.pager().knownSequenceLength(), known);
    previous();
    EXPECT_EQ(firstValues(), numbers(1001, 2000));
}

TEST_F(DisplayTest, DeletedRowsAreListedWithTheirStateWhenAskedFor) {
    openPaging({{"Numbers", 5, {2, 4}}});
    ASSERT_TRUE(select(userTable("Numbers")));
    EXPECT_EQ(content.columns, (Texts{"Id", "Label"}));
    EXPECT_EQ(content.rows, (std::vector<Texts>{{"1", "row 1"}, {"3", "row 3"}, {"5", "row 5"}}));

    engine.read.deletedRecords = true;
    ASSERT_TRUE(select(userTable("Numbers")));
    EXPECT_EQ(content.columns, (Texts{"Id", "Label", "Record State"}));
    EXPECT_EQ(content.rows, (std::vector<Texts>{{"1", "row 1", "live"},
                                                {"2", "row 2", "ghost"},
                                                {"3", "row 3", "live"},
                                                {"4", "row 4", "ghost"},
                                                {"5", "row 5", "live"}}));
    EXPECT_EQ(content.pageLabel, "Page 1 of 1 \u2014 rows 1\u20135 of 5");
    ASSERT_TRUE(content.page);
    EXPECT_EQ(content.page->rows.origin(1).state, RowState::Ghost);

    // The state column goes with the table's columns at the next selection.
    engine.read.deletedRecords = false;
    ASSERT_TRUE(select(userTable("Numbers")));
    EXPECT_EQ(content.columns, (Texts{"Id", "Label"}));
}

TEST_F(DisplayTest, APrimaryKeyScriptComesFromTheCatalogIndex) {
    openPaging({{"Numbers", 3}});
    ASSERT_TRUE(select(userTable("Numbers")));  // populates the table node
    TreeItem key = tree.childNamed(tree.childNamed(userTable("Numbers"), "PrimaryKey"), "PK_Numbers");
    ASSERT_NE(key, kNoTreeItem);
    ASSERT_TRUE(select(key));
    EXPECT_FALSE(content.listShown);
    EXPECT_EQ(content.definition,
              "ALTER TABLE [dbo].[Numbers] ADD CONSTRAINT [PK_Numbers] PRIMARY KEY CLUSTERED ([Id] ASC)");
    EXPECT_EQ(content.caption, "PK_Numbers[0]");
    EXPECT_EQ(content.pageLabel, "");
    EXPECT_TRUE(content.columns.empty());  // the table's list columns are gone
    EXPECT_TRUE(content.rows.empty());
}

// A table that had pages in a missing data file says so on its node.
TEST_F(DisplayTest, TablesOfAMissingFileSayTheyAreIncomplete) {
    ASSERT_TRUE(fixtures::writeMissingFileDatabase(folder.file("main.mdf")));
    open(folder.file("main.mdf"));
    for (const char* name : {"Table0", "Table1"}) {
        const TreeItem item = userTable(name);
        ASSERT_NE(item, kNoTreeItem) << name;
        EXPECT_EQ(tree.nodes[item].toolTip,
                  std::string(name) + ": incomplete, it had pages in missing data file 3 (Main_2)");
    }
    EXPECT_EQ(tree.nodes[userTable("Table2")].toolTip, "");
}

TEST_F(DisplayTest, FoldersAndColumnNodesShowNothing) {
    openPaging({{"Numbers", 3}});
    ASSERT_TRUE(select(userTable("Numbers")));
    for (const std::string& name : std::vector<std::string>{"Columns", "PrimaryKey"}) {
        ASSERT_TRUE(select(tree.childNamed(userTable("Numbers"), name)));
        EXPECT_EQ(content.definition, "");
        EXPECT_EQ(content.caption, name + "[0]");
    }
    ASSERT_TRUE(select(tree.firstChild(tree.childNamed(userTable("Numbers"), "Columns"))));
    // The column node shows the declared type ("int"), not the stored width.
    EXPECT_EQ(content.caption, "Id  int[Primary Key][0]");
}

TEST_F(DisplayTest, QuietEnds) {
    // No database loaded.
    EXPECT_FALSE(select(kNoTreeItem));
    openPaging({});
    const size_t lines = content.logPane.size();
    EXPECT_FALSE(select(display.treeBuilder().folders().root));
    TreeItem unnamed = tree.insertItem(display.treeBuilder().folders().views, "", true);
    EXPECT_FALSE(select(unnamed));
    EXPECT_EQ(content.logPane.size(), lines);
}

TEST_F(DisplayTest, PagingAfterANewRunDoesNothing) {
    openPaging({{"Numbers", 2500}});
    ASSERT_TRUE(select(userTable("Numbers")));
    display.resetForRun();
    engine.release();
    next();
    previous();
    EXPECT_FALSE(content.nextEnabled);
}

TEST_F(DisplayTest, KeyWalkOfTheLegacyCatalog) {
    std::vector<LegacyTable> tables(2);
    tables[0].objectId = 10;
    tables[0].name = "Orders";
    tables[0].columns = {{"OrderID", 1, 1}, {"Note", 0, 2}, {"Ship]Via", 9, 3}, {"Other", 2, 4}};
    tables[1].objectId = 20;
    tables[1].name = "Other";
    LegacyKeyColumns primary = legacyKeyColumns(tables, 10, KeyKind::Primary);
    EXPECT_TRUE(primary.found);
    EXPECT_EQ(primary.tableName, "Orders");
    EXPECT_EQ(primary.columns, (Texts{"OrderID", "Ship]Via"}));
    EXPECT_EQ(legacyKeyColumns(tables, 10, KeyKind::Unique).columns, (Texts{"OrderID", "Note", "Ship]Via"}));
    EXPECT_FALSE(legacyKeyColumns(tables, 30, KeyKind::Primary).found);
    EXPECT_EQ(bracketName("Ship]Via"), "[Ship]]Via]");
    EXPECT_EQ(checkConstraintScript("sales", "T", CheckConstraint{"CK_T", "([a]>(0))"}),
              "ALTER TABLE [sales].[T] WITH NOCHECK ADD CONSTRAINT [CK_T] CHECK ([a]>(0))");
}

// --- Real files ------------------------------------------------------------------

class CorpusDisplayTest : public DisplayTest {
protected:
    void openCorpus(const std::string& name) {
        PW_REQUIRE_CORPUS();
        open(test::corpusFile(name));
    }
    TreeItem node(const Texts& path) {
        TreeItem item = display.treeBuilder().folders().root;
        for (const std::string& text : path) item = tree.childNamed(item, text);
        return item;
    }
};

TEST_F(CorpusDisplayTest, NorthwindViewsKeysAndConstraints) {
    openCorpus("v655_northwind_script2008.mdf");
    if (HasFatalFailure() || IsSkipped()) return;
    const TreeFolders& f = display.treeBuilder().folders();
    EXPECT_EQ(tree.childrenOf(f.views).size(), 16u);
    EXPECT_EQ(tree.childrenOf(f.storedProcedures).size(), 7u);
    EXPECT_EQ(tree.childrenOf(f.userTables).size(), 13u);
    EXPECT_EQ(tree.childrenOf(f.systemTables).size(), 45u);
    EXPECT_TRUE(tree.nodes[userTable("Orders")].bold);
    EXPECT_FALSE(tree.nodes[userTable("CustomerDemographics")].bold);

    ASSERT_TRUE(select(node({"Views", "Current Product List"})));
    EXPECT_FALSE(content.listShown);
    EXPECT_NE(content.definition.find("create view \"Current Product List\""), std::string::npos) << content.definition;
    EXPECT_EQ(content.caption, "Current Product List[0]");

    ASSERT_TRUE(select(userTable("Order Details")));
    EXPECT_EQ(content.rows.size(), 1000u);
    EXPECT_EQ(content.pageLabel, "Page 1 of 3 \u2014 rows 1\u20131000 of 2155");
    EXPECT_TRUE(content.nextEnabled);
    next();
    EXPECT_EQ(content.pageLabel, "Page 2 of 3 \u2014 rows 1001\u20132000 of 2155");
    next();
    EXPECT_EQ(content.pageLabel, "Page 3 of 3 \u2014 rows 2001\u20132155 of 2155");

    ASSERT_TRUE(select(node({"Tables", "User Tables", "Order Details", "PrimaryKey", "PK_Order_Details"})));
    EXPECT_EQ(content.definition,
              "ALTER TABLE [dbo].[Order Details] ADD CONSTRAINT [PK_Order_Details] PRIMARY KEY CLUSTERED "
              "([OrderID] ASC, [ProductID] ASC)");

    ASSERT_TRUE(select(node({"Tables", "User Tables", "Order Details", "Constraint", "CK_Discount"})));
    EXPECT_EQ(content.definition,
              "ALTER TABLE [dbo].[Order Details] WITH NOCHECK ADD CONSTRAINT [CK_Discount] CHECK "
              "([Discount]>=(0) AND [Discount]<=(1))");
    ASSERT_TRUE(select(node({"Tables", "User Tables", "Order Details", "Constraint", "DF_Order_Details_Discount"})));
    EXPECT_EQ(content.definition,
              "ALTER TABLE [dbo].[Order Details] ADD CONSTRAINT [DF_Order_Details_Discount] DEFAULT ((0)) FOR "
              "[Discount]");

    // A foreign key shows its script, as the keys and constraints do.
    ASSERT_TRUE(select(userTable("Orders")));
    ASSERT_TRUE(select(node({"Tables", "User Tables", "Orders", "ForeignKey", "FK_Orders_Customers"})));
    EXPECT_FALSE(content.listShown);
    EXPECT_EQ(content.definition,
              "ALTER TABLE [dbo].[Orders] WITH NOCHECK ADD CONSTRAINT [FK_Orders_Customers] FOREIGN KEY "
              "([CustomerID]) REFERENCES [dbo].[Customers] ([CustomerID])");
    ASSERT_TRUE(select(node({"Tables", "User Tables", "Order Details", "ForeignKey", "FK_Order_Details_Products"})));
    EXPECT_EQ(content.definition,
              "ALTER TABLE [dbo].[Order Details] WITH NOCHECK ADD CONSTRAINT [FK_Order_Details_Products] FOREIGN KEY "
              "([ProductID]) REFERENCES [dbo].[Products] ([ProductID])");

    ASSERT_TRUE(select(node({"Programmability", "Store Procedure", "CustOrderHist"})));
    EXPECT_NE(content.definition.find("CustOrderHist"), std::string::npos);
    EXPECT_EQ(content.pageLabel, "");
    EXPECT_EQ(content.caption, "CustOrderHist[0]");
}

TEST_F(CorpusDisplayTest, TheFirstPageDecodesTextAsEveryOtherRead) {
    openCorpus("v655_pubs_script2008.mdf");
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(select(userTable("publishers")));
    // The rows as the catalog truth has them (script order is page order here).
    const std::vector<Texts> expected = {
        {"0736", "New Moon Books", "Boston", "MA", "USA"},
        {"0877", "Binnet & Hardley", "Washington", "DC", "USA"},
        {"1389", "Algodata Infosystems", "Berkeley", "CA", "USA"},
        {"1622", "Five Lakes Publishing", "Chicago", "IL", "USA"},
        {"1756", "Ramona Publishers", "Dallas", "TX", "USA"},
        {"9901", "GGG&G", "M\xC2\x81nchen", "NULL", "Germany"},
        {"9952", "Scootney Books", "New York", "NY", "USA"},
        {"9999", "Lucerne Publishing", "Paris", "NULL", "France"},
    };
    std::vector<Texts> shown = content.rows;
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);

    // Every table: the first display page (large values as placeholders)
    // shows what a later read of the same rows shows.
    for (TreeItem table : tree.childrenOf(display.treeBuilder().folders().userTables)) {
        const std::string name = tree.itemText(table);
        SCOPED_TRACE(name);
        ASSERT_TRUE(select(table));
        const std::vector<Texts> firstPage = content.rows;
        const TableSelection selection = engine.database->selectTable(display.treeBuilder().nodeOf(table)->objectId);
        ASSERT_TRUE(selection.hasRows());
        std::unique_ptr<TableReader> reader = engine.database->readTable(selection, engine.database->readOptions());
        std::vector<Texts> later;
        const std::vector<RecordColumn> columns = recordColumnsOf(selection.layout);
        reader->read([&](const RowBatch& rows) {
            for (size_t r = 0; r < rows.size() && later.size() < size_t(kRowsPerDisplayPage); ++r) {
                Texts values = listedValues(rows.row(r), columns);
                // The text rule and the value rule of unlisted rows agree.
                EXPECT_EQ(isEmptyRow(values), isUnlistedRow(rows.row(r), columns));
                if (!isEmptyRow(values)) later.push_back(values);
            }
            return true;
        });
        // The first display page reads large values as every later read
        // does: no placeholder is left in it.
        ASSERT_EQ(firstPage.size(), later.size());
        for (size_t r = 0; r < later.size(); ++r)
            for (size_t c = 0; c < later[r].size(); ++c)
                EXPECT_EQ(firstPage[r][c], later[r][c]) << "row " << r << " column " << c;
    }
}

TEST_F(CorpusDisplayTest, Sql2000NorthwindKeysAndRows) {
    openCorpus("v539_northwind_sql2000_msi.mdf");
    if (HasFatalFailure() || IsSkipped()) return;
    ASSERT_TRUE(engine.database->catalog().legacyCatalog());
    ASSERT_TRUE(select(userTable("Shippers")));
    EXPECT_EQ(content.rows.size(), 3u);
    TreeItem key = tree.childNamed(tree.childNamed(userTable("Shippers"), "PrimaryKey"), "PK_Shippers");
    ASSERT_NE(key, kNoTreeItem);
    ASSERT_TRUE(select(key));
    EXPECT_EQ(content.definition.rfind("ALTER TABLE [dbo].[Shippers] ADD PRIMARY KEY (", 0), 0u) << content.definition;
    ASSERT_TRUE(select(node({"Views", "Current Product List"})));
    EXPECT_NE(content.definition.find("Current Product List"), std::string::npos) << content.definition;
}

}  // namespace
}  // namespace pw
