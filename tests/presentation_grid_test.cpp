// The Qt-free parts of the record grid and its side views: the typed sort
// order, the column filters, the clipboard text, the page label, the value
// viewer's xml and picture finding, the page view's hex lines and page
// parts, the page map against the page truth, a sorted listing of a whole
// table and a row read again with its large values.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "presentation/ClipboardText.h"
#include "presentation/ObjectDisplay.h"
#include "presentation/PageInspection.h"
#include "presentation/PageMapModel.h"
#include "presentation/RecordLookup.h"
#include "presentation/RowFilter.h"
#include "presentation/ValueInspection.h"
#include "presentation/ValueOrder.h"
#include "tests/PresentationFakes.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/WideTableFixture.h"

namespace pw {
namespace {

using Texts = std::vector<std::string>;

Value decimalValue(bool negative, int64_t magnitude, uint8_t scale) {
    Value v;
    v.kind = ValueKind::Decimal;
    v.negative = negative;
    v.scale = scale;
    v.setMagnitude(static_cast<unsigned __int128>(magnitude));
    return v;
}
Value dateTimeValue(int32_t days, int64_t ticks) {
    Value v;
    v.kind = ValueKind::DateTime;
    v.days = days;
    v.integer = ticks;
    return v;
}
Value floatValue(double x) {
    Value v;
    v.kind = ValueKind::Float;
    v.floating = x;
    return v;
}

// A one-column batch of `values` (texts copied into the batch).
RowBatch batchOf(const std::vector<Value>& values) {
    RowBatch batch(1);
    for (const Value& value : values) {
        Value* row = batch.beginRow(RowOrigin{});
        row[0] = value;
        row[0].bytes = batch.arena().copy(value.bytes);
    }
    return batch;
}

TEST(ValueOrder, ValuesSortByTheirPayloadNotTheirText) {
    // Each case: a list in ascending order, given shuffled.
    const std::vector<std::vector<Value>> ascending = {
        {Value::null(), Value::makeInteger(-3), Value::makeInteger(9), Value::makeInteger(10), Value::makeInteger(100)},
        {decimalValue(true, 250, 2), decimalValue(false, 0, 2), decimalValue(false, 50, 2),
         decimalValue(false, 200, 2)},
        // Across number kinds: 0.5 (float) < 1 (integer) < 1.25 (decimal).
        {floatValue(0.5), Value::makeInteger(1), decimalValue(false, 125, 2)},
        {dateTimeValue(-1, 5), dateTimeValue(0, 0), dateTimeValue(0, 300), dateTimeValue(36000, 0)},
        {Value::makeText("apple"), Value::makeText("Banana"), Value::makeText("banana"), Value::makeText("cherry")},
    };
    for (const auto& sortedValues : ascending) {
        std::vector<Value> shuffled(sortedValues.rbegin(), sortedValues.rend());
        std::rotate(shuffled.begin(), shuffled.begin() + 1, shuffled.end());
        const RowBatch batch = batchOf(shuffled);
        const std::vector<uint32_t> order = sortedOrder(batch, 0, false);
        ASSERT_EQ(order.size(), sortedValues.size());
        for (size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(compareValues(batch.row(order[i])[0], sortedValues[i]), 0) << "position " << i;
        const std::vector<uint32_t> reverse = sortedOrder(batch, 0, true);
        for (size_t i = 0; i < reverse.size(); ++i)
            EXPECT_EQ(compareValues(batch.row(reverse[i])[0], sortedValues[sortedValues.size() - 1 - i]), 0);
    }
    // Ties keep their order: "Banana" and "banana" differ only in case,
    // and the bytes decide ("B" < "b").
    EXPECT_LT(compareValues(Value::makeText("Banana"), Value::makeText("banana")), 0);
    EXPECT_LT(compareValues(Value::makeText("10"), Value::makeText("9")), 0);  // text stays text
}

TEST(ColumnFilter, EveryFormMatchesWhatItSays) {
    const struct {
        const char* filter;
        Value value;
        bool matches;
    } cases[] = {
        {"", Value::null(), true},
        {"lond", Value::makeText("London"), true},
        {"LOND", Value::makeText("london"), true},
        {"paris", Value::makeText("London"), false},
        {"lond", Value::null(), false},
        {"= 10", Value::makeInteger(10), true},
        {"=10", Value::makeInteger(100), false},
        {"<> 10", Value::makeInteger(11), true},
        {"!= 10", Value::makeInteger(10), false},
        {"< 9.5", Value::makeInteger(9), true},
        {"> 9.5", Value::makeInteger(9), false},
        {">= 2.50", decimalValue(false, 250, 2), true},
        {"<= -2.5", decimalValue(true, 250, 2), true},
        {"10..20", Value::makeInteger(20), true},
        {"10..20", Value::makeInteger(21), false},
        {"= true", Value::makeBoolean(true), true},
        {"= 'London'", Value::makeText("london"), true},
        {"> m", Value::makeText("London"), false},
        {"/^lon.on$/", Value::makeText("London"), true},
        {"/^on/", Value::makeText("London"), false},
        {"NULL", Value::null(), true},
        {"null", Value::makeText(""), false},
        {"NOT NULL", Value::makeText(""), true},
        {"not null", Value::null(), false},
        // Dates: "= day" takes every time of that day; ranges by day.
        {"= 1900-01-02", dateTimeValue(1, 300 * 3600), true},
        {"< 1900-01-02", dateTimeValue(1, 0), false},
        {"1900-01-01..1900-01-02", dateTimeValue(1, 300 * 3600 * 20), true},
        {"> 1900-01-02", dateTimeValue(2, 0), true},
    };
    for (const auto& c : cases) {
        const ColumnFilter filter = ColumnFilter::parse(c.filter);
        EXPECT_TRUE(filter.valid()) << c.filter;
        EXPECT_EQ(filter.matches(c.value), c.matches) << "filter '" << c.filter << "'";
    }
    const ColumnFilter broken = ColumnFilter::parse("/([/");
    EXPECT_FALSE(broken.valid());
    EXPECT_TRUE(broken.passesAll());
    EXPECT_TRUE(broken.matches(Value::makeText("anything")));
}

TEST(ClipboardText, CellsAreTabSeparatedAndQuotedWhenTheyMustBe) {
    EXPECT_EQ(
        formatClipboardTable({"Id", "Note"},
                             {{"1", "plain"}, {"2", "two\r\nlines"}, {"3", "say \"hi\""}, {"4", "a\tb"}, {"NULL", ""}}),
        "Id\tNote\r\n1\tplain\r\n2\t\"two\r\nlines\"\r\n3\t\"say \"\"hi\"\"\"\r\n4\t\"a\tb\"\r\nNULL\t\r\n");
}

TEST(PageLabel, TotalsStopAndSortShowInTheLabel) {
    RecordPage page;
    page.rows.reset(1);
    for (int i = 0; i < 1000; ++i) page.rows.beginRow(RowOrigin{});
    page.pageNumber = 2;
    page.firstRow = 1001;
    EXPECT_EQ(formatPageLabel(page, ListingTotals{true, 2155, 3}), "Page 2 of 3 \u2014 rows 1001\u20132000 of 2155");
    EXPECT_EQ(formatPageLabel(page, ListingTotals{}), "Page 2 \u2014 rows 1001\u20132000");
    page.stopped = true;
    page.sortedBy = "OrderDate";
    page.sortedDescending = true;
    EXPECT_EQ(formatPageLabel(page, ListingTotals{}),
              "Page 2 \u2014 rows 1001\u20132000, sorted by OrderDate descending (stopped)");
    RecordPage empty;
    EXPECT_EQ(formatPageLabel(empty, ListingTotals{true, 0, 1}), "Page 1 of 1 \u2014 no rows");
}

TEST(ValueInspection, XmlIsIndentedOneNodePerLine) {
    EXPECT_EQ(formatXmlIndented("<?xml version=\"1.0\"?><a x=\"1\"><b>text</b><c/><!-- note --><d><e>1</e></d></a>"),
              "<?xml version=\"1.0\"?>\n<a x=\"1\">\n  <b>text</b>\n  <c/>\n  <!-- note -->\n  <d>\n    <e>1</e>\n"
              "  </d>\n</a>");
    EXPECT_EQ(formatXmlIndented("not xml at all"), "not xml at all");
    EXPECT_EQ(formatXmlIndented("<a><b>"), "<a>\n  <b>");  // unclosed: as far as it goes
}

TEST(ValueInspection, PicturesAreFoundAtTheStartOrBehindAnObjectHeader) {
    const std::string png("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    EXPECT_EQ(findImage(png).format, ImageFormat::Png);
    EXPECT_EQ(findImage(png).offset, 0u);
    EXPECT_EQ(findImage("GIF89a....").format, ImageFormat::Gif);
    EXPECT_EQ(findImage(std::string("\xFF\xD8\xFF\xE0\0\x10JFIF", 10)).format, ImageFormat::Jpeg);

    // A bitmap file behind 78 bytes of object header, as the sample
    // databases' photo columns store it: "BM", file size 70, two reserved
    // zero words, pixels at 62.
    std::string bitmap(78, '\x01');
    std::string file("BM", 2);
    file += std::string("\x46\0\0\0", 4) + std::string(4, '\0') + std::string("\x3E\0\0\0", 4);
    file.resize(70, '\0');
    bitmap += file;
    EXPECT_EQ(findImage(bitmap).format, ImageFormat::Bmp);
    EXPECT_EQ(findImage(bitmap).offset, 78u);
    // "BM" whose sizes do not fit is no bitmap.
    EXPECT_EQ(findImage(std::string("xxBM\xFF\xFF\xFF\x7F", 8)).format, ImageFormat::None);
    EXPECT_EQ(findImage(std::string(2000, 'B')).format, ImageFormat::None);
}

TEST(PageInspection, HexLinesAndTheirPositions) {
    std::string bytes;
    for (int i = 0; i < 18; ++i) bytes += char(i == 17 ? 'A' : i);
    const std::string text = formatHexLines(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(text,
              "00000000  00 01 02 03 04 05 06 07  08 09 0A 0B 0C 0D 0E 0F  |................|\n"
              "00000010  10 41                                             |.A|\n");
    EXPECT_EQ(text.find('\n') + 1, kHexLineLength);
    EXPECT_EQ(text.substr(hexTextPosition(9), 2), "09");
    EXPECT_EQ(text.substr(hexTextPosition(17), 2), "41");
}

// A wide page: 14 columns, 1000 rows, in one hand-over, every value typed.
TEST(WidePage, AFourteenColumnTablePagesBy1000) {
    test::TempDir folder;
    ASSERT_TRUE(fixtures::writeWideTableDatabase(folder.file("wide.mdf"), 3000));
    fixtures::JobOwner context;
    EngineHolder engine;
    engine.database = OpenedDatabase::open(folder.file("wide.mdf").string(), context);
    ASSERT_TRUE(engine.database);
    test::FakeTreeSink tree;
    test::FakeContentSink content;
    ObjectDisplay display(context, engine, tree, content);
    ASSERT_TRUE(display.buildObjectTree(engine.database->file().databaseName()));
    display.resetPaging();
    ASSERT_TRUE(display.displaySelectedObject(
        tree.childNamed(display.treeBuilder().folders().userTables, fixtures::kWideTableName)));
    ASSERT_EQ(content.columns.size(), size_t(fixtures::kWideTableColumns));
    EXPECT_EQ(content.columns[7], "Freight");
    EXPECT_EQ(content.pagesShown, 1);
    ASSERT_EQ(content.rows.size(), 1000u);
    EXPECT_EQ(content.pageLabel, "Page 1 of 3 \u2014 rows 1\u20131000 of 3000");
    // Row n (0-based) as the fixture writes it: OrderID 10248 + n, the
    // customer code padded to nchar(5), Freight (n % 1000) * 0.3211 + 0.02,
    // ShipRegion "RJ" for every third row and NULL otherwise.
    EXPECT_EQ(content.rows[0][0], "10248");
    EXPECT_EQ(content.rows[0][1], "ALFKI");
    EXPECT_EQ(content.rows[0][7], "0.0200");
    EXPECT_EQ(content.rows[0][11], "RJ");
    EXPECT_EQ(content.rows[1][11], "NULL");
    EXPECT_EQ(content.rows[999][0], "11247");
    EXPECT_EQ(content.rows[999][7], "320.7989");
    EXPECT_TRUE(content.page->columns[7].numeric);
    EXPECT_FALSE(content.page->columns[8].numeric);
}

// --- Real files ------------------------------------------------------------------

class GridCorpusTest : public ::testing::Test {
protected:
    void open(const std::string& name) {
        PW_REQUIRE_CORPUS();
        engine.database = OpenedDatabase::open(test::corpusFile(name).string(), context);
        ASSERT_TRUE(engine.database);
        ASSERT_TRUE(display.buildObjectTree(engine.database->file().databaseName()));
        display.finishObjectTree();
    }
    int32_t tableId(const std::string& name) const {
        return engine.database->catalog().findObject(name, "U ").objectId;
    }
    TreeItem userTable(const std::string& name) {
        return tree.childNamed(display.treeBuilder().folders().userTables, name);
    }
    // A truth table of truth/rows/<variant>: header and rows, values unescaped.
    static std::vector<Texts> truthRows(const std::string& variant, const std::string& table) {
        std::ifstream in(test::corpusFile("").parent_path().parent_path() / "truth" / "rows" / variant /
                         (table + ".tsv"));
        std::vector<Texts> rows;
        std::string line;
        while (std::getline(in, line)) {
            Texts fields;
            std::string field;
            for (size_t i = 0; i <= line.size(); ++i) {
                if (i == line.size() || line[i] == '\t') {
                    fields.push_back(field);
                    field.clear();
                } else if (line[i] == '\\' && i + 1 < line.size()) {
                    const char next = line[++i];
                    field += next == 'n' ? '\n' : next == 'r' ? '\r' : next == 't' ? '\t' : next;
                } else {
                    field += line[i];
                }
            }
            rows.push_back(fields);
        }
        return rows;
    }

    fixtures::JobOwner context;
    EngineHolder engine;
    test::FakeTreeSink tree;
    test::FakeContentSink content;
    ObjectDisplay display{context, engine, tree, content};
};

TEST_F(GridCorpusTest, ThePageMapCountsEveryPageTypeAsThePageTruthDoes) {
    const std::string name = "v655_northwind_script2008.mdf";
    open(name);
    if (HasFatalFailure() || IsSkipped()) return;
    std::map<int, uint64_t> truth;
    std::ifstream in(test::corpusFile("").parent_path().parent_path() / "truth" / "pages.tsv");
    std::string file;
    int type = 0;
    uint64_t count = 0;
    std::string header;
    std::getline(in, header);
    while (in >> file >> type >> count)
        if (file == name) truth[type] = count;
    ASSERT_FALSE(truth.empty());

    const FilePageMap map = readFilePageMap(*engine.database, 1);
    EXPECT_TRUE(map.complete);
    std::map<int, uint64_t> counted;
    for (const MappedPage& page : map.pages) ++counted[page.pageType];
    EXPECT_EQ(counted, truth);
    // The data pages of Orders are owned by Orders.
    const int32_t orders = tableId("Orders");
    const std::vector<PagePointer> pages = engine.database->catalog().dataPagesOf(orders);
    ASSERT_FALSE(pages.empty());
    for (PagePointer page : pages) {
        EXPECT_EQ(map.pages[size_t(page.pageNumber)].owner, orders);
        EXPECT_EQ(map.pages[size_t(page.pageNumber)].pageClass, PageClass::Data);
    }
    EXPECT_EQ(map.ownerNames.at(orders), "dbo.Orders");
}

TEST_F(GridCorpusTest, APageIsTakenApartIntoHeaderSlotsAndRecords) {
    open("v655_northwind_script2008.mdf");
    if (HasFatalFailure() || IsSkipped()) return;
    const PagePointer first = engine.database->catalog().dataPagesOf(tableId("Shippers")).front();
    const PageInspection page = readPageInspection(*engine.database, first);
    ASSERT_TRUE(page.read) << page.problem;
    // Shippers holds 3 rows on one page.
    ASSERT_EQ(page.slotEntries.size(), 3u);
    EXPECT_TRUE(page.slotArrayUsable);
    const auto field = [&](const std::string& name) {
        for (const PageField& f : page.fields)
            if (f.name == name) return f.value;
        return std::string();
    };
    EXPECT_EQ(field("page type"), "1 (data)");
    EXPECT_EQ(field("slot count"), "3");
    EXPECT_EQ(field("this page"), "1:" + std::to_string(first.pageNumber));
    for (const PageSlot& slot : page.slotEntries) {
        EXPECT_EQ(slot.status, "record");
        EXPECT_EQ(slot.kind, "primary");
        EXPECT_GT(slot.length, 4u);
        EXPECT_EQ(page.slotAt(slot.offset), slot.slot);
        EXPECT_EQ(page.slotAt(slot.offset + slot.length - 1), slot.slot);
    }
    // Slot 0 holds the first shipper: its name lies in the record's bytes.
    const PageSlot& slot = page.slotEntries[0];
    const std::string record(reinterpret_cast<const char*>(page.buffer.bytes.data()) + slot.offset, slot.length);
    const std::string name("S\0p\0e\0e\0d\0y\0", 12);
    EXPECT_NE(record.find(name), std::string::npos);
    EXPECT_FALSE(readPageInspection(*engine.database, PagePointer{1, 1 << 30}).read);
}

TEST_F(GridCorpusTest, AWholeTableSortsByItsTypedValues) {
    open("v655_northwind_script2008.mdf");
    if (HasFatalFailure() || IsSkipped()) return;
    display.resetPaging();
    ASSERT_TRUE(display.displaySelectedObject(userTable("Order Details")));
    // Order Details: 2155 rows; sorted by Quantity (smallint) descending.
    const std::vector<Texts> truth = truthRows("nw2000", "Order Details");
    ASSERT_EQ(truth.size(), 2156u);
    const auto quantity = size_t(std::find(truth[0].begin(), truth[0].end(), "Quantity") - truth[0].begin());
    std::vector<int> quantities;
    for (size_t r = 1; r < truth.size(); ++r) quantities.push_back(std::stoi(truth[r][quantity]));
    std::sort(quantities.rbegin(), quantities.rend());

    display.sortWholeTable(3, true);  // OrderID, ProductID, UnitPrice, Quantity, Discount
    ASSERT_TRUE(content.page);
    EXPECT_EQ(content.page->sortedBy, "Quantity");
    EXPECT_EQ(content.pageLabel, "Page 1 of 3 \u2014 rows 1\u20131000 of 2155, sorted by Quantity descending");
    ASSERT_EQ(content.rows.size(), 1000u);
    for (size_t r = 0; r < 1000; ++r) ASSERT_EQ(std::stoi(content.rows[r][3]), quantities[r]) << r;
    display.showRecordsPage(3);
    ASSERT_EQ(content.rows.size(), 155u);
    for (size_t r = 0; r < 155; ++r) ASSERT_EQ(std::stoi(content.rows[r][3]), quantities[2000 + r]) << r;

    // A table past the budget is not sorted as a whole.
    EXPECT_EQ(display.pager().sortWholeTable(3, true, 8192), SortOutcome::TooLarge);
}

TEST_F(GridCorpusTest, ARowReadAgainHasItsLargeValues) {
    open("v655_northwind_script2008.mdf");
    if (HasFatalFailure() || IsSkipped()) return;
    const TableSelection employees = engine.database->selectTable(tableId("Employees"));
    // A listing leaves the ntext Notes unread.
    TableReadOptions listing = engine.database->readOptions();
    listing.decode.readLargeValues = false;
    RowBatch rows(employees.layout.columns.size());
    std::unique_ptr<TableReader> reader = engine.database->readTable(employees, listing);
    ASSERT_TRUE(reader->readPage(engine.database->catalog().dataPagesOf(tableId("Employees")).front(), rows));
    ASSERT_GT(rows.size(), 0u);
    size_t notes = 0;
    while (notes < employees.layout.columns.size() && employees.layout.columns[notes].schema.name != "Notes") ++notes;
    ASSERT_LT(notes, employees.layout.columns.size());
    ASSERT_EQ(rows.row(0)[notes].kind, ValueKind::LargeValueReference);

    RowBatch again;
    ASSERT_TRUE(readRowAgain(*engine.database, employees, rows.origin(0), again));
    ASSERT_EQ(again.size(), 1u);
    const std::vector<Texts> truth = truthRows("nw2000", "Employees");
    const std::string id = std::to_string(again.row(0)[0].integer);
    std::string expected;
    for (const Texts& row : truth)
        if (row[0] == id) expected = row[15];  // Notes
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(again.row(0)[notes].bytes), expected);
    // The photo holds a bitmap behind its object header.
    size_t photo = 0;
    while (photo < employees.layout.columns.size() && employees.layout.columns[photo].schema.name != "Photo") ++photo;
    const EmbeddedImage image = findImage(again.row(0)[photo].bytes);
    EXPECT_EQ(image.format, ImageFormat::Bmp);
    EXPECT_EQ(image.offset, 78u);
}

}  // namespace
}  // namespace pw
