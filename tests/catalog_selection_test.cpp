// Loading fixture catalogs and selecting objects: the catalog lists, the
// choice of rowset, unit and data pages, the row layout with its physical
// positions, key and foreign-key marks, and the catalog edge cases.

#include <gtest/gtest.h>

#include "storage/PageStore.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/LoadedCatalog.h"
#include "tools/fixtures/PageBuilder.h"

namespace pw {
namespace {

using fixtures::CatalogWriter;
using fixtures::ColumnSpec;
using fixtures::TableSpec;

// Builds an int column spec: system type 56 with a 4-byte width and precision 10, which the layout
// tests expect to declare as "int" and to store in the fixed part of the row; nullable unless the
// caller says otherwise.
ColumnSpec intColumn(const std::string& name, bool nullable = true) {
    ColumnSpec c;
    c.name = name;
    c.systemTypeId = 56;
    c.maxLength = 4;
    c.nullable = nullable;
    c.precision = 10;
    return c;
}

// Builds an nvarchar column spec whose length is given in bytes, not characters, so the 100 bytes
// passed for Note come back as nvarchar(50).
ColumnSpec nvarcharColumn(const std::string& name, int16_t bytes) {
    ColumnSpec c;
    c.name = name;
    c.systemTypeId = 231;
    c.maxLength = bytes;
    return c;
}

// Encodes an int column value as 4 bytes written by putU32 at offset 0, the form rowRecord takes
// for each fixed column.
std::vector<uint8_t> intBytes(int32_t value) {
    std::vector<uint8_t> bytes(4);
    fixtures::putU32(bytes, 0, uint32_t(value));
    return bytes;
}

// Each test writes its own catalog image into a fresh temporary directory and loads it back, so
// the cases share no files or state.
class CatalogSelection : public ::testing::Test {
protected:
    // Writes the writer's catalog as selection.mdf in the temp directory and loads it; the version
    // is handed to catalogImage, and the layout test for the 2005 release passes 611 in place of
    // the default. A failed load is recorded but still returned, so each caller must check the
    // database before using it.
    std::unique_ptr<fixtures::LoadedCatalog> load(CatalogWriter& writer, uint16_t version = 661) {
        fixtures::DatabaseImage image = fixtures::catalogImage(writer, "Selection", version);
        image.writeTo(dir.file("selection.mdf"));
        auto loaded = fixtures::loadCatalog(dir.file("selection.mdf"));
        EXPECT_TRUE(loaded->database);
        return loaded;
    }

    // Orders(1..3) with a primary key on OrderID and rows; Customers; a
    // foreign key from Orders.CustomerID to Customers.CustomerID.
    static void addShop(CatalogWriter& writer) {
        // Loads the standard scalar types; the load test below expects 34 of them in the catalog.
        writer.addStandardScalarTypes();
        TableSpec customers;
        customers.objectId = 1000;
        customers.name = "Customers";
        // CustomerID is the table's first column and not nullable, so primaryKey {1} names it.
        customers.columns = {intColumn("CustomerID", false), nvarcharColumn("Name", 80)};
        customers.primaryKey = {1};
        customers.primaryKeyName = "PK_Customers";
        customers.rows = {CatalogWriter::rowRecord(customers, {intBytes(1), fixtures::utf16le("Ann")})};
        writer.addTable(customers);

        TableSpec orders;
        orders.objectId = 2000;
        orders.name = "Orders";
        orders.columns = {intColumn("OrderID", false), intColumn("CustomerID", false), nvarcharColumn("Note", 100)};
        // The identity blob with seed 10 and increment 2 is what the layout later reports as
        // "identity(10,2)".
        orders.columns[0].identityBlob = fixtures::intIdentityBlob(10, 2);
        // The key spans columns 1 and 2, so CustomerID carries both a primary key mark and a
        // foreign key mark.
        orders.primaryKey = {1, 2};
        orders.primaryKeyName = "PK_Orders";
        // Three rows with OrderIDs 10, 12 and 14, all pointing at customer 1, with a null Note;
        // the count of 3 is checked as the catalog row count.
        for (int i = 0; i < 3; ++i)
            orders.rows.push_back(CatalogWriter::rowRecord(orders, {intBytes(10 + 2 * i), intBytes(1), std::nullopt}));
        writer.addTable(orders);
        // Constraint object 3000 links column 2 of Orders (CustomerID) to column 1 of Customers
        // (CustomerID).
        writer.addForeignKey(3000, "FK_Orders_Customers", 2000, {2}, 1000, {1});
    }

    test::TempDir dir;
};

TEST_F(CatalogSelection, LoadsTheCatalogTablesOfThe2005Format) {
    CatalogWriter writer;
    addShop(writer);
    // Only the primary file is listed, so the loaded data file table must hold exactly one row.
    DataFileRow primary;
    primary.status = 2;
    primary.fileId = 1;
    primary.logicalName = "Selection";
    primary.physicalName = "C:\\Data\\selection.mdf";
    writer.addDataFile(primary);
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    const CatalogContents& c = db.contents();
    EXPECT_FALSE(db.legacyCatalog());
    EXPECT_EQ(loaded->file->databaseName(), "Selection");
    ASSERT_EQ(c.objects.size(), 5u);  // two tables, two keys, one foreign key
    EXPECT_EQ(c.objects[0].name, "Customers");
    // Five columns: two in Customers and three in Orders; the five rowset columns match them one
    // for one.
    EXPECT_EQ(c.columns.size(), 5u);
    EXPECT_EQ(c.rowsets.size(), 2u);
    EXPECT_EQ(c.allocationUnits.size(), 2u);
    EXPECT_EQ(c.rowsetColumns.size(), 5u);
    EXPECT_EQ(c.indexes.size(), 2u);
    // Three index columns: one for PK_Customers and two for PK_Orders.
    EXPECT_EQ(c.indexColumns.size(), 3u);
    EXPECT_EQ(c.objectReferences.size(), 2u);
    EXPECT_EQ(c.scalarTypes.size(), 34u);
    ASSERT_EQ(c.dataFiles.size(), 1u);
    EXPECT_EQ(c.dataFiles[0].logicalName, "Selection");
    ASSERT_EQ(c.foreignKeyColumns.size(), 1u);
    const ForeignKeyColumnPair& pair = c.foreignKeyColumns[0];
    EXPECT_EQ(pair.constraintName, "FK_Orders_Customers");
    EXPECT_EQ(pair.parentTableName, "Orders");
    EXPECT_EQ(pair.parentColumnName, "CustomerID");
    EXPECT_EQ(pair.referencedTableName, "Customers");
    EXPECT_EQ(pair.referencedColumnName, "CustomerID");
    // Three is the count of rows written for Orders, and all three fit on the single data page
    // checked next.
    EXPECT_EQ(db.catalogRowCount(2000), 3);
    EXPECT_EQ(db.dataPagesOf(2000).size(), 1u);
}

TEST_F(CatalogSelection, TableLayoutCarriesTypesPositionsAndMarks) {
    CatalogWriter writer;
    addShop(writer);
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    TableSelection selection = db.selectTable(2000);
    const std::vector<TableColumn>& layout = selection.layout.columns;
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_TRUE(selection.hasRows());
    EXPECT_EQ(selection.object.objectId, 2000);
    EXPECT_EQ(selection.object.name, "Orders");
    // The Rowset form means the layout was taken from the rowset column rows, which this catalog
    // holds.
    EXPECT_EQ(selection.layout.form, LayoutForm::Rowset);
    const std::vector<PagePointer> pages = db.dataPagesOf(2000);
    EXPECT_EQ(pages.size(), 1u);
    EXPECT_EQ(selection.rowset.indexId, 1);
    // With one data page, the unit's first page must be that same page.
    EXPECT_EQ(selection.unit.firstPage, pages.back());
    EXPECT_EQ(selection.catalogRowCount, 3);

    EXPECT_EQ(layout[0].schema.name, "OrderID");
    // Declared types are T-SQL now; the text once carried the storage width ("int(4)").
    EXPECT_EQ(layout[0].schema.declaredType(), "int");
    EXPECT_EQ(layout[0].schema.typeCode, TypeCode::Int);
    EXPECT_EQ(layout[0].schema.identityText, "identity(10,2)");
    EXPECT_TRUE(layout[0].schema.identity);
    EXPECT_FALSE(layout[0].schema.nullable);
    EXPECT_TRUE(layout[0].placement.stored);
    // OrderID is the first fixed column, at offset 4; CustomerID follows at 4 + 4 = 8.
    EXPECT_EQ(layout[0].placement.leafOffset, 4);
    EXPECT_EQ(layout[0].placement.nullBit, 1);
    EXPECT_TRUE(layout[0].keys.primaryKey);
    EXPECT_TRUE(layout[0].keys.clusteredKey);
    EXPECT_EQ(layout[0].keys.keyOrdinal, 1);
    EXPECT_FALSE(layout[0].keys.foreignKey);

    EXPECT_EQ(layout[1].placement.leafOffset, 8);
    EXPECT_TRUE(layout[1].keys.primaryKey);  // a column in both keys has both marks
    EXPECT_EQ(layout[1].keys.keyOrdinal, 2);
    EXPECT_TRUE(layout[1].keys.foreignKey);
    EXPECT_EQ(layout[1].keys.referencedTable, "Customers");
    EXPECT_EQ(layout[1].keys.referencedColumn, "CustomerID");

    // 100 bytes of nvarchar are 50 characters (the text once showed the bytes).
    EXPECT_EQ(layout[2].schema.declaredType(), "nvarchar(50)");
    EXPECT_EQ(layout[2].schema.typeCode, TypeCode::NVarChar);
    EXPECT_EQ(layout[2].schema.maxLength, 100);
    EXPECT_EQ(layout[2].schema.declaredLength(), 50);
    // An offset of -1 places Note in the variable part of the row, as the first variable column.
    EXPECT_EQ(layout[2].placement.leafOffset, -1);
    EXPECT_TRUE(layout[2].schema.nullable);
    EXPECT_EQ(layout[2].schema.systemTypeId, 231);
    EXPECT_EQ(layout[2].schema.userTypeId, 231);
    EXPECT_FALSE(layout[2].keys.primaryKey);

    // Orders owns two child objects: PK_Orders first, then the foreign key.
    std::vector<ChildObjectEntry> children = db.childObjectsOf(2000);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_TRUE(children[0].primaryKey);
    EXPECT_EQ(children[0].name, "PK_Orders");
    EXPECT_TRUE(children[1].foreignKey);
}

TEST_F(CatalogSelection, ObjectsWithoutRowsGiveTheirObjectRowOnly) {
    CatalogWriter writer;
    addShop(writer);
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    TableSelection orders = db.selectTable(2000);
    // The selection carries the object's id, type and name (once three
    // descriptors holding them as texts) and no layout.
    TableSelection key = db.selectTable(db.findObject("PK_Orders", "PK").objectId);
    // The test expects the key's id to be 2001, one above its table's.
    EXPECT_EQ(key.object.objectId, 2001);
    EXPECT_EQ(key.object.type, "PK");
    EXPECT_EQ(key.object.name, "PK_Orders");
    EXPECT_TRUE(key.found());
    EXPECT_FALSE(key.hasRows());
    EXPECT_TRUE(key.layout.columns.empty());
    EXPECT_TRUE(orders.hasRows());  // a selection is a value: selecting another object leaves it alone
    EXPECT_EQ(orders.layout.columns.size(), 3u);

    // findObject gives object id -1 when no name matches, and selecting -1 yields an empty
    // selection.
    TableSelection none = db.selectTable(db.findObject("NoSuchTable", "U ").objectId);
    EXPECT_FALSE(none.found());
    EXPECT_EQ(none.object.objectId, -1);
    EXPECT_TRUE(none.layout.columns.empty());
}

TEST_F(CatalogSelection, ColumnsAreOrderedByColumnIdAndTheFirstDuplicateWins) {
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    TableSpec table;
    table.objectId = 500;
    table.name = "Shuffled";
    table.columns = {intColumn("c3"), intColumn("c1"), intColumn("c2")};
    // Ids are given out of order, each name matching its id, so the sorted layout must come out as
    // c1, c2, c3.
    table.columnIds = {3, 1, 2};
    writer.addTable(table);
    // A second row for column id 1, added after the table's own rows, must be ignored because the
    // first row with that id wins.
    ColumnRow duplicate;
    duplicate.objectId = 500;
    duplicate.number = 0;
    duplicate.columnId = 1;
    duplicate.name = "late duplicate";
    duplicate.systemTypeId = 56;
    duplicate.userTypeId = 56;
    duplicate.maxLength = 4;
    writer.addColumn(duplicate);
    auto loaded = load(writer);
    TableSelection selection = loaded->database->selectTable(500);
    const std::vector<TableColumn>& layout = selection.layout.columns;
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0].schema.name, "c1");
    EXPECT_EQ(layout[1].schema.name, "c2");
    EXPECT_EQ(layout[2].schema.name, "c3");
    EXPECT_EQ(layout[0].schema.columnId, 1);
    EXPECT_EQ(layout[2].schema.columnId, 3);
}

TEST_F(CatalogSelection, ComputedColumnGetsItsDefinitionText) {
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    TableSpec table;
    table.objectId = 600;
    table.name = "Lines";
    table.columns = {intColumn("Quantity"), intColumn("Price"), intColumn("Total")};
    table.columns[2].computed = true;
    writer.addTable(table);
    auto loaded = load(writer);
    // The texts of computed columns by (object id, column id), as the
    // definition table gives them.
    const ComputedColumnTexts texts = {{{600, 2}, "A"}, {{600, 3}, "([Quantity]*[Price])"}, {{601, 3}, "B"}};
    // The texts are passed in at selection time; the catalog load itself does not read them.
    TableSelection selection = loaded->database->selectTable(600, texts);
    const std::vector<TableColumn>& layout = selection.layout.columns;
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_TRUE(layout[0].placement.stored);
    EXPECT_TRUE(layout[1].placement.stored);
    EXPECT_TRUE(layout[1].schema.computedText.empty());  // a stored column takes no text
    EXPECT_FALSE(layout[2].placement.stored);
    EXPECT_TRUE(layout[2].schema.computed);
    EXPECT_EQ(layout[2].schema.computedText, "([Quantity]*[Price])");
}

TEST_F(CatalogSelection, AViewNamedLikeATableWinsWhenItComesFirst) {
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    CatalogObject view;
    view.objectId = 700;
    view.name = "Sales";
    view.type = "V ";
    // The view is added before the table of the same name.
    writer.addObject(view);
    TableSpec table;
    table.objectId = 701;
    table.name = "Sales";
    table.columns = {intColumn("Amount")};
    writer.addTable(table);
    CatalogObject laterView;
    laterView.objectId = 702;
    laterView.name = "Stock";
    laterView.type = "V ";
    TableSpec stock;
    stock.objectId = 703;
    stock.name = "Stock";
    stock.columns = {intColumn("Count")};
    // For Stock the order is reversed: the table goes in before the view.
    writer.addTable(stock);
    writer.addObject(laterView);
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    // A lookup for a table named Sales returns the view, because the view comes first in the list.
    EXPECT_EQ(db.findObject("Sales", "U ").objectId, 700);
    TableSelection sales = db.selectTable(db.findObject("Sales", "U ").objectId);
    EXPECT_EQ(sales.object.type, "V ");  // the view: no layout
    EXPECT_FALSE(sales.hasRows());
    // For Stock the table comes first, so a lookup of type "U " finds it, while a lookup of type
    // "V " still reaches the later view.
    EXPECT_EQ(db.findObject("Stock", "U ").objectId, 703);
    EXPECT_EQ(db.findObject("Stock", "V ").objectId, 702);
    EXPECT_EQ(db.findObject("sales", "U ").objectId, -1);  // names compare exactly
}

TEST_F(CatalogSelection, RowsetChoicePrefersHeapOrClusteredAndTheLaterPartition) {
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    TableSpec heap;
    heap.objectId = 800;
    heap.name = "Heap";
    heap.columns = {intColumn("a")};
    fixtures::TableUnit unit = writer.addTable(heap);
    // Two extra rowsets for the same heap: nonclustered, with a catalog row count of 50, and
    // secondPartition, with 70.
    RowsetRow nonclustered{0x0100000000990000ull, 1, 800, 2, 1, 0, 1, 50};
    RowsetRow secondPartition{0x0100000000980000ull, 1, 800, 0, 2, 0, 1, 70};
    writer.addRowset(nonclustered);
    writer.addRowset(secondPartition);
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    TableSelection selection = db.selectTable(800);
    // The selection keeps secondPartition over the nonclustered rowset, and its count of 70
    // becomes the catalog row count.
    EXPECT_EQ(selection.rowset.rowsetId, secondPartition.rowsetId);
    EXPECT_EQ(db.catalogRowCount(800), 70);
    EXPECT_EQ(selection.catalogRowCount, 70);
    std::vector<uint64_t> rowsets;
    for (const RowsetRow& rowset : db.contents().rowsets)
        if (rowset.ownerObjectId == 800) rowsets.push_back(rowset.rowsetId);
    // Three rowsets belong to object 800: the one addTable made, then the two added here, in that
    // order.
    ASSERT_EQ(rowsets.size(), 3u);
    EXPECT_EQ(rowsets[0], unit.rowsetId);
    // Only addTable created an allocation unit, so the selection holds that single unit.
    ASSERT_EQ(selection.units.size(), 1u);
    EXPECT_EQ(selection.units[0].allocationUnitId, unit.allocationUnitId);
}

TEST_F(CatalogSelection, UnitsSharingASystemObjectIdKeepTheirPagesApart) {
    // A user unit whose pages carry object id 34 (as sysschobjs' do) at index
    // id 256: its rows are no object rows, and its pages are its own.
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    TableSpec table;
    table.objectId = 900;
    table.name = "Collides";
    table.columns = {intColumn("a", false), intColumn("b", false), intColumn("c", false), intColumn("d", false),
                     intColumn("e", false)};
    // Giving the user table's pages object id 34 makes them collide with the system object added
    // below.
    table.pageObjectId = 34;
    // The second column holds a repeated-byte value, and the checks below show none of these four
    // rows is read as an object row.
    for (int i = 0; i < 4; ++i)
        table.rows.push_back(CatalogWriter::rowRecord(
            table, {intBytes(900 + i), intBytes(0x4C4C4C4C), intBytes(0), intBytes(0), intBytes(0)}));
    fixtures::TableUnit unit = writer.addTable(table);
    EXPECT_EQ(unit.pageObjectId, 34);
    // sysschobjs' own rowset and unit, as the server keeps them.
    writer.addRowset(RowsetRow{0x0001000000220000ull, 1, 34, 1, 1, 0, 1, 2});
    AllocationUnitRow objectsUnit;
    objectsUnit.allocationUnitId = 0x0001000000220000ull;
    objectsUnit.type = 1;
    objectsUnit.ownerId = 0x0001000000220000ull;
    objectsUnit.status = 0;
    writer.addAllocationUnit(objectsUnit);
    CatalogObject sysschobjs;
    sysschobjs.objectId = 34;
    sysschobjs.name = "sysschobjs";
    sysschobjs.type = "S ";
    writer.addObject(sysschobjs);
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    // Only two objects are expected, Collides and sysschobjs, so the rows on the colliding pages
    // added no objects.
    ASSERT_EQ(db.objects().size(), 2u);
    EXPECT_EQ(db.objects()[0].name, "Collides");
    PageStore store(*loaded->file);
    PageBuffer buffer;
    std::vector<PagePointer> pages = db.dataPagesOf(900);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(store.read(pages[0], buffer).ok());
    // Object 900 resolves to its own page, whose header carries index id 256, while object 34
    // resolves to the page with index id 1.
    EXPECT_EQ(PageHeader::parse(buffer.view()).indexId, 256);
    pages = db.dataPagesOf(34);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_TRUE(store.read(pages[0], buffer).ok());
    EXPECT_EQ(PageHeader::parse(buffer.view()).indexId, 1);
}

TEST_F(CatalogSelection, ClusteredPagesWrittenBeforeAnUpgradeBelongToTheirUnit) {
    // SQL Server 2000 wrote a clustered table's data pages with index id 0;
    // after an upgrade its unit says index id 1.
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    TableSpec table;
    table.objectId = 21575115;
    table.name = "Orders";
    table.columns = {intColumn("OrderID", false)};
    table.primaryKey = {1};
    writer.addTable(table);
    RowsetRow rowset{0x0001014935cb0000ull, 1, 21575115, 1, 1, 0, 1, 2};
    AllocationUnitRow upgraded;
    upgraded.allocationUnitId = 0x0001014935cb0000ull;  // object 21575115, index 1
    upgraded.type = 1;
    upgraded.ownerId = rowset.rowsetId;
    upgraded.status = 0;
    upgraded.firstPage = {1, 5};
    TableSpec legacyTable;
    legacyTable.objectId = 2137058649;
    legacyTable.name = "Old";
    legacyTable.columns = {intColumn("x")};
    legacyTable.primaryKey = {1};
    writer.addRowset(RowsetRow{0x00010000f0000000ull, 1, 2137058649, 1, 1, 0, 1, 2});
    AllocationUnitRow oldUnit;
    // The id is the object id shifted left by 16 bits, with bit 48 set and the low 16 bits left at
    // zero.
    oldUnit.allocationUnitId = (uint64_t(1) << 48) | (uint64_t(2137058649u) << 16);
    oldUnit.type = 1;
    oldUnit.ownerId = 0x00010000f0000000ull;
    oldUnit.status = 0;
    oldUnit.firstPage = {1, 5};
    writer.addAllocationUnit(oldUnit);
    CatalogObject oldObject;
    oldObject.objectId = 2137058649;
    oldObject.name = "Old";
    oldObject.type = "U ";
    writer.addObject(oldObject);
    // Data records for index ids 0, 1 and 2; the assertion expects only the first two to be
    // counted as the unit's pages.
    writer.addDataRecord(2137058649, 0, CatalogWriter::rowRecord(legacyTable, {intBytes(1)}));
    writer.addDataRecord(2137058649, 1, CatalogWriter::rowRecord(legacyTable, {intBytes(2)}));
    writer.addDataRecord(2137058649, 2, CatalogWriter::rowRecord(legacyTable, {intBytes(3)}));
    auto loaded = load(writer);
    const Database& db = *loaded->database;
    EXPECT_EQ(db.dataPagesOf(db.findObject("Old", "U ").objectId).size(), 2u);  // index ids 0 and 1, not 2
}

TEST_F(CatalogSelection, LayoutTablesOfThe2005ReleaseMapColumnsToTheirPlaces) {
    // Without sysrscols rows the layout comes from tables 13 and 4: the
    // physical column of each catalog column, its offset and null bit.
    CatalogWriter writer;
    writer.addStandardScalarTypes();
    TableSpec table;
    table.objectId = 1100;
    table.name = "Apps";
    table.columns = {nvarcharColumn("Name", 512), nvarcharColumn("Lowered", 512), intColumn("Id")};
    table.primaryKey = {2};
    // The scratch writer is used only to obtain the rowset id; its table is never written into the
    // image.
    CatalogWriter scratch;
    fixtures::TableUnit unit = scratch.addTable(table);
    // The same table with the layout rows of the 2005 release only.
    for (size_t i = 0; i < table.columns.size(); ++i) {
        ColumnRow row;
        row.objectId = 1100;
        row.number = 0;
        row.columnId = int32_t(i + 1);
        row.name = table.columns[i].name;
        row.systemTypeId = table.columns[i].systemTypeId;
        row.userTypeId = table.columns[i].systemTypeId;
        row.maxLength = table.columns[i].maxLength;
        row.status = 0;
        writer.addColumn(row);
    }
    CatalogObject object;
    object.objectId = 1100;
    object.name = "Apps";
    object.type = "U ";
    writer.addObject(object);
    writer.addRowset(RowsetRow{unit.rowsetId, 1, 1100, 1, 1, 0, 1, 0});
    // Physical order: uniquifier (var 1), Lowered (var 2), Name (var 3), Id (fixed at 4).
    writer.addRowsetColumnInfo({unit.rowsetId, 1, -1, 1});
    writer.addRowsetColumnInfo({unit.rowsetId, 2, -2, 2});
    writer.addRowsetColumnInfo({unit.rowsetId, 3, -3, 3});
    writer.addRowsetColumnInfo({unit.rowsetId, 4, 4, 4});
    writer.addRowsetColumnLink({unit.rowsetId, 0, 1});  // rowset column 0: the uniquifier
    // The links map catalog column 1 (Name) to physical column 3, column 2 (Lowered) to 2, and
    // column 3 (Id) to 4.
    writer.addRowsetColumnLink({unit.rowsetId, 1, 3});
    writer.addRowsetColumnLink({unit.rowsetId, 2, 2});
    writer.addRowsetColumnLink({unit.rowsetId, 3, 4});
    auto loaded = load(writer, 611);
    const Database& db = *loaded->database;
    // The text keyed by column id 4 names a column the table lacks.
    TableSelection selection = db.selectTable(1100, {{{1100, 4}, "X"}});
    const CatalogContents& c = db.contents();
    // The rowset column table is empty, which proves the layout was built from the info and link
    // rows.
    ASSERT_TRUE(c.rowsetColumns.empty());
    ASSERT_EQ(c.rowsetColumnInfos.size(), 4u);
    ASSERT_EQ(c.rowsetColumnLinks.size(), 4u);
    const std::vector<TableColumn>& layout = selection.layout.columns;
    ASSERT_EQ(layout.size(), 3u);
    EXPECT_EQ(layout[0].schema.name, "Name");
    // Name reaches physical column 3 through its link, and the info row for 3 gives offset -3, the
    // third variable column.
    EXPECT_EQ(layout[0].placement.physicalColumnId, 3);
    EXPECT_EQ(layout[0].placement.leafOffset, -3);
    EXPECT_EQ(layout[1].placement.physicalColumnId, 2);
    EXPECT_EQ(layout[1].placement.leafOffset, -2);
    EXPECT_EQ(layout[2].placement.physicalColumnId, 4);
    EXPECT_EQ(layout[2].placement.leafOffset, 4);
    // The uniquifier is no column of the table: it is kept apart, with its
    // place, so that it is neither shown nor counted as damage.
    ASSERT_EQ(selection.layout.hiddenColumns.size(), 1u);
    EXPECT_EQ(selection.layout.hiddenColumns[0].kind, HiddenColumnKind::Uniquifier);
    EXPECT_EQ(selection.layout.hiddenColumns[0].placement.leafOffset, -1);
    EXPECT_TRUE(selection.layout.unplacedColumnIds.empty());
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// Types as the rowset column table records them, each proved on a corpus
// file against its column table: decimal(4,2) and (19,0), numeric(18,0),
// time(7), datetime2(7), datetimeoffset(7), varchar(50), nvarchar(max), int.
TEST(RowsetTypeInformation, GivesTheColumnType) {
    // One expectation per value: the system type id, maximum length, precision and scale that
    // parsing the value must yield.
    struct Case {
        int32_t typeInformation;
        uint8_t systemTypeId;
        int16_t maxLength;
        uint8_t precision, scale;
    };
    const Case cases[] = {
        {0x0002046a, 106, 5, 4, 2},  {0x0000136a, 106, 9, 19, 0}, {0x0000126c, 108, 9, 18, 0},
        {0x00000729, 41, 5, 0, 7},   {0x0000072a, 42, 8, 0, 7},   {0x0000072b, 43, 10, 0, 7},
        {0x000032a7, 167, 50, 0, 0}, {0x000000e7, 231, -1, 0, 0}, {0x00000038, 56, 4, 0, 0},
    };
    // Each value is parsed on its own; the hex value printed with each failure names the case that
    // broke.
    for (const Case& c : cases) {
        const StoredType stored = parseRowsetTypeInformation(c.typeInformation);
        EXPECT_EQ(stored.systemTypeId, c.systemTypeId) << std::hex << c.typeInformation;
        EXPECT_EQ(stored.maxLength, c.maxLength) << std::hex << c.typeInformation;
        EXPECT_EQ(stored.precision, c.precision) << std::hex << c.typeInformation;
        EXPECT_EQ(stored.scale, c.scale) << std::hex << c.typeInformation;
    }
}

// Half-lost column rows: a nameless column is named by its id; a column of
// a type no server has takes the type its rowset column records; both are
// marked, so that a read counts them.
TEST(HalfLostColumns, AreNamedByIdAndTypedByTheirRowsetColumn) {
    // The contents are built in memory with no database file, so only selectTable's own logic is
    // exercised.
    CatalogContents c;
    CatalogObject table;
    table.objectId = 500;
    table.name = "Orders";
    table.type = "U ";
    table.schemaId = 1;
    c.objects.push_back(table);
    // Adds a column row for object 500 with a 4-byte width; only the id, name and type vary.
    auto column = [&](int32_t id, const std::string& name, uint8_t type) {
        ColumnRow row;
        row.objectId = 500;
        row.columnId = id;
        row.name = name;
        row.systemTypeId = type;
        row.userTypeId = type;
        row.maxLength = 4;
        row.number = 0;
        c.columns.push_back(row);
    };
    column(1, "Id", 56);
    column(2, "", 56);       // the name lost
    column(3, "Note", 253);  // a type no server has
    RowsetRow rowset;
    rowset.rowsetId = 7000;
    rowset.ownerObjectId = 500;
    rowset.indexId = 0;
    c.rowsets.push_back(rowset);
    // One rowset column per catalog column, each with a null bit equal to its id.
    for (int32_t id : {1, 2, 3}) {
        RowsetColumnRow placed;
        placed.rowsetId = 7000;
        placed.rowsetColumnId = id;
        placed.heapColumnId = id;
        placed.nullBit = id;
        // Columns 1 and 2 sit at fixed offsets 4 and 8; column 3 is the first variable column.
        placed.leafOffset = id == 3 ? -1 : 4 * id;
        // Column 3's value is the one the table above parses as varchar(50); the others use the
        // int value 0x38.
        placed.typeInformation = id == 3 ? 0x000032a7 : 0x38;
        c.rowsetColumns.push_back(placed);
    }
    // The contents are moved into the Database and are not used again.
    Database database(std::move(c));
    const TableSelection selection = database.selectTable(500);
    ASSERT_EQ(selection.layout.columns.size(), 3u);
    const ColumnSchema& id = selection.layout.columns[0].schema;
    const ColumnSchema& nameless = selection.layout.columns[1].schema;
    const ColumnSchema& retyped = selection.layout.columns[2].schema;
    EXPECT_FALSE(id.definitionLost);
    // The lost name is rebuilt from the column id, so column 2 becomes "_col2".
    EXPECT_EQ(nameless.name, "_col2");
    EXPECT_TRUE(nameless.definitionLost);
    EXPECT_EQ(nameless.declaredType(), "int");
    EXPECT_EQ(retyped.name, "Note");
    EXPECT_TRUE(retyped.definitionLost);
    // The unknown type 253 is replaced by the type its rowset column records, which gives
    // varchar(50).
    EXPECT_EQ(retyped.declaredType(), "varchar(50)");
}

}  // namespace
}  // namespace pw
