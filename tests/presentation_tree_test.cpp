// The object tree: folders, placement of objects, bold tables, and the
// first selection of a table (key folders, column nodes, constraints).

#include <gtest/gtest.h>

#include "presentation/ObjectTreeBuilder.h"
#include "tests/PresentationFakes.h"
#include "tools/fixtures/JobOwner.h"

namespace pw {
namespace {

using Texts = std::vector<std::string>;

CatalogObject object(int32_t id, const std::string& name, const std::string& type, int32_t parent = 0) {
    CatalogObject row;
    row.objectId = id;
    row.name = name;
    row.type = type;
    row.parentObjectId = parent;
    row.schemaId = 1;
    return row;
}

ColumnRow column(int32_t table, int32_t id, const std::string& name) {
    ColumnRow row;
    row.objectId = table;
    row.number = 0;
    row.columnId = id;
    row.name = name;
    row.systemTypeId = 56;
    row.userTypeId = 56;
    row.maxLength = 4;
    row.status = 1;
    return row;
}

class ObjectTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        catalog = std::make_unique<test::HandMadeCatalog>(context);
        ScalarTypeRow intType;
        intType.typeId = 56;
        intType.systemTypeId = 56;
        intType.name = "int";
        catalog->contents.scalarTypes.push_back(intType);
        catalog->reload();
    }

    // Table "Orders" (id 500) with a page of rows, a key, a foreign key and
    // constraints; table "Empty" (id 600) without pages.
    void addTables() {
        CatalogContents& db = catalog->contents;
        db.objects.push_back(object(500, "Orders", "U "));
        db.objects.push_back(object(501, "PK_Orders", "PK", 500));
        db.objects.push_back(object(502, "FK_Orders_Customers", "F ", 500));
        db.objects.push_back(object(503, "CK_Orders_Freight", "C ", 500));
        db.objects.push_back(object(504, "DF_Orders_Freight", "D ", 500));
        db.objects.push_back(object(505, "UQ_Orders", "UQ", 500));
        db.objects.push_back(object(600, "Empty", "U "));
        db.columns.push_back(column(500, 2, "CustomerId"));
        db.columns.push_back(column(500, 1, "OrderId"));
        db.columns.push_back(column(500, 3, "Freight"));
        db.columns.push_back(column(600, 1, "Id"));

        RowsetRow rowset;
        rowset.rowsetId = 7000;
        rowset.ownerObjectId = 500;
        rowset.indexId = 1;
        rowset.rowCount = 830;
        db.rowsets.push_back(rowset);
        AllocationUnitRow unit;
        unit.allocationUnitId = uint64_t(500) << 16;
        unit.type = kInRowData;
        unit.ownerId = 7000;
        unit.dataPages = 20;
        db.allocationUnits.push_back(unit);

        IndexRow key;
        key.objectId = 500;
        key.indexId = 1;
        key.name = "PK_Orders";
        key.status = 0x21;
        key.indexType = 1;
        db.indexes.push_back(key);
        IndexRow unique = key;
        unique.indexId = 2;
        unique.name = "UQ_Orders";
        unique.status = 0x49;
        unique.indexType = 2;
        db.indexes.push_back(unique);
        IndexColumnRow keyColumn;
        keyColumn.objectId = 500;
        keyColumn.indexId = 1;
        keyColumn.columnId = 1;
        keyColumn.keyOrdinal = 1;
        db.indexColumns.push_back(keyColumn);
        keyColumn.indexId = 2;
        db.indexColumns.push_back(keyColumn);
        keyColumn.columnId = 3;
        keyColumn.keyOrdinal = 2;
        db.indexColumns.push_back(keyColumn);

        ForeignKeyColumnPair pair;
        pair.parentTableId = 500;
        pair.parentColumnId = 2;
        pair.referencedTableName = "Customers";
        pair.referencedColumnName = "CustomerID";
        db.foreignKeyColumns.push_back(pair);
        catalog->reload();
    }

    bool build(const std::string& name = "Northwind") {
        builder.createTreeFolders(name);
        return builder.fillObjectTree(*catalog->database, context);
    }

    fixtures::JobOwner context;
    test::RecordingSink progress;
    std::unique_ptr<test::HandMadeCatalog> catalog;
    test::FakeTreeSink tree;
    test::FakeContentSink content;
    ObjectTreeBuilder builder{tree, content};
};

TEST_F(ObjectTreeTest, FoldersStandInTheirFixedOrder) {
    builder.createTreeFolders("");
    EXPECT_EQ(tree.childTexts(kNoTreeItem), Texts{"RepairDataBase"});
    EXPECT_EQ(tree.childTexts(builder.folders().root), (Texts{"Views", "Programmability", "Tables"}));
    EXPECT_EQ(tree.childTexts(builder.folders().programmability),
              (Texts{"Triggers", "Default", "Store Procedure", "Function"}));
    EXPECT_EQ(tree.childTexts(builder.folders().tables), (Texts{"System Tables", "User Tables"}));
    for (const auto& [item, node] : tree.nodes) EXPECT_EQ(node.data, 0) << node.text;
}

TEST_F(ObjectTreeTest, ObjectsGoToTheFolderOfTheirKind) {
    CatalogContents& db = catalog->contents;
    context.sink = &progress;
    db.objects = {
        object(1, "vA", "V "),      object(2, "vB", "V "),      object(3, "pZ", "P "),     object(4, "pY", "P "),
        object(5, "fInline", "IF"), object(6, "fScalar", "FN"), object(7, "fTable", "TF"), object(8, "trA", "TR"),
        object(9, "trB", "TR"),     object(10, "dA", "D "),     object(11, "sysA", "S "),  object(12, "sysB", "S "),
        object(13, "", "U "),       object(14, "PK_x", "PK"),   object(15, "Zeta", "U "),  object(16, "Alpha", "U ")};
    catalog->reload();
    ASSERT_TRUE(build());
    const TreeFolders& f = builder.folders();
    EXPECT_EQ(tree.childTexts(f.views), (Texts{"vB", "vA"}));
    EXPECT_EQ(tree.childTexts(f.storedProcedures), (Texts{"pY", "pZ"}));
    EXPECT_EQ(tree.childTexts(f.functions), (Texts{"fInline", "fScalar", "fTable"}));
    EXPECT_EQ(tree.childTexts(f.triggers), (Texts{"trB", "trA"}));
    EXPECT_EQ(tree.childTexts(f.defaults), Texts{"dA"});
    EXPECT_EQ(tree.childTexts(f.systemTables), (Texts{"sysB", "sysA"}));
    EXPECT_EQ(tree.childTexts(f.userTables), (Texts{"Alpha", "Zeta"}));
    builder.sortUserTables();
    EXPECT_EQ(tree.childTexts(f.userTables), (Texts{"Alpha", "Zeta"}));
    EXPECT_EQ(tree.childTexts(tree.childNamed(f.userTables, "Zeta")), Texts{"Columns"});
    // Object nodes carry their object id; folders carry 0.
    EXPECT_EQ(tree.itemData(tree.childNamed(f.views, "vA")), 1);
    EXPECT_EQ(tree.itemData(tree.childNamed(f.userTables, "Zeta")), 15);
    EXPECT_EQ(tree.itemData(tree.childNamed(tree.childNamed(f.userTables, "Zeta"), "Columns")), 0);
    EXPECT_EQ(builder.nodeOf(tree.childNamed(f.userTables, "Zeta"))->kind, TreeNodeKind::Table);
    EXPECT_EQ(builder.nodeOf(tree.childNamed(f.views, "vB"))->objectId, 2);
    EXPECT_EQ(builder.itemOfObject(16), tree.childNamed(f.userTables, "Alpha"));
    EXPECT_EQ(content.logPane, (Texts{"Creating Tree.........", "Process done........."}));
    EXPECT_EQ(content.caption, "Process done.........");
    ASSERT_FALSE(progress.ranges.empty());
    EXPECT_EQ(progress.ranges.front(), std::make_pair(0u, 16u));
    EXPECT_EQ(progress.positions.back(), 16u);
}

TEST_F(ObjectTreeTest, OnlyUnnamedObjectsGiveNoTree) {
    CatalogContents& db = catalog->contents;
    EXPECT_FALSE(build());  // no objects at all
    db.objects = {object(1, "", "U "), object(2, "", "V ")};
    catalog->reload();
    tree.deleteAll();
    EXPECT_FALSE(build());
    db.objects.push_back(object(3, "FK_only", "F "));  // no node, but counts as processed
    catalog->reload();
    tree.deleteAll();
    EXPECT_TRUE(build());
}

TEST_F(ObjectTreeTest, TablesWithRowsAreBold) {
    addTables();
    ASSERT_TRUE(build());
    const TreeFolders& f = builder.folders();
    EXPECT_TRUE(tree.nodes[tree.childNamed(f.userTables, "Orders")].bold);
    EXPECT_FALSE(tree.nodes[tree.childNamed(f.userTables, "Empty")].bold);
}

TEST_F(ObjectTreeTest, TheFirstSelectionOfATableFillsItOnce) {
    addTables();
    ASSERT_TRUE(build());
    TreeItem orders = tree.childNamed(builder.folders().userTables, "Orders");
    ASSERT_TRUE(builder.populateTableNode(*catalog->database, orders));
    EXPECT_EQ(tree.childTexts(orders), (Texts{"ForeignKey", "Unique", "Constraint", "PrimaryKey", "Columns"}));
    EXPECT_EQ(builder.primaryKeyFolder(), tree.childNamed(orders, "PrimaryKey"));
    // Column nodes show the declared type ("int"), not the stored width.
    EXPECT_EQ(tree.childTexts(tree.childNamed(orders, "Columns")),
              (Texts{"OrderId  int[Primary Key]", "CustomerId  int  (foreign key) references Customers( CustomerID)",
                     "Freight  int[Unique]"}));
    EXPECT_EQ(tree.childTexts(tree.childNamed(orders, "PrimaryKey")), Texts{"PK_Orders"});
    EXPECT_EQ(tree.childTexts(tree.childNamed(orders, "ForeignKey")), Texts{"FK_Orders_Customers"});
    EXPECT_EQ(tree.childTexts(tree.childNamed(orders, "Constraint")),
              (Texts{"DF_Orders_Freight", "CK_Orders_Freight"}));
    EXPECT_EQ(tree.childTexts(tree.childNamed(orders, "Unique")), Texts{"UQ_Orders"});
    // Key and constraint nodes carry their own object ids and know their table.
    const TreeItem check = tree.childNamed(tree.childNamed(orders, "Constraint"), "CK_Orders_Freight");
    const TreeItem key = tree.childNamed(tree.childNamed(orders, "PrimaryKey"), "PK_Orders");
    EXPECT_EQ(tree.itemData(check), 503);
    EXPECT_EQ(tree.itemData(key), 501);
    EXPECT_EQ(builder.nodeOf(check)->kind, TreeNodeKind::Constraint);
    EXPECT_EQ(builder.nodeOf(key)->kind, TreeNodeKind::PrimaryKey);
    EXPECT_EQ(builder.nodeOf(key)->tableId, 500);
    EXPECT_EQ(tree.itemData(tree.firstChild(tree.childNamed(orders, "Columns"))), 0);

    const size_t nodes = tree.nodes.size();
    EXPECT_FALSE(builder.populateTableNode(*catalog->database, orders));
    EXPECT_EQ(tree.nodes.size(), nodes);
    // A folder or a column node is no table node.
    EXPECT_FALSE(builder.populateTableNode(*catalog->database, tree.childNamed(orders, "Columns")));
    EXPECT_FALSE(builder.populateTableNode(*catalog->database, builder.folders().userTables));
}

TEST_F(ObjectTreeTest, KeyNodesOfTheLegacyCatalogKnowTheirTable) {
    addTables();
    catalog->contents.legacyCatalog = true;
    LegacyColumnRow id;
    id.name = "OrderId";
    id.objectId = 500;
    id.systemTypeId = 56;
    id.length = 4;
    id.columnId = 1;
    id.rowOffset = 4;
    catalog->contents.legacyColumns.push_back(id);
    catalog->reload();
    ASSERT_TRUE(build());
    // The SQL Server 2000 key scripts are found through the key's table:
    // every key node carries the table's id (and its own id as item data).
    TreeItem orders = tree.childNamed(builder.folders().userTables, "Orders");
    ASSERT_TRUE(builder.populateTableNode(*catalog->database, orders));
    const TreeItem primary = tree.childNamed(tree.childNamed(orders, "PrimaryKey"), "PK_Orders");
    const TreeItem unique = tree.childNamed(tree.childNamed(orders, "Unique"), "UQ_Orders");
    const TreeItem foreign = tree.childNamed(tree.childNamed(orders, "ForeignKey"), "FK_Orders_Customers");
    EXPECT_EQ(builder.nodeOf(primary)->tableId, 500);
    EXPECT_EQ(builder.nodeOf(unique)->tableId, 500);
    EXPECT_EQ(builder.nodeOf(foreign)->tableId, 500);
    EXPECT_EQ(tree.itemData(primary), 501);
    EXPECT_EQ(tree.itemData(unique), 505);
    EXPECT_EQ(tree.itemData(foreign), 502);
}

TEST_F(ObjectTreeTest, ColumnNodeTexts) {
    struct Case {
        bool primary, unique, foreign;
        std::string referencedColumn, expected;
    } cases[] = {
        {false, false, false, "", "c  int"},
        {true, true, false, "", "c  int[Primary Key]"},
        {false, true, false, "", "c  int[Unique]"},
        {false, false, true, "", "c  int  (foreign key) references R( )"},
        {true, false, true, "k", "c  int[Primary Key]  (foreign key) references R( k)"},
    };
    for (const Case& c : cases) {
        TableColumn column;
        column.schema.name = "c";
        column.schema.systemTypeId = 56;
        column.schema.typeCode = TypeCode::Int;
        column.schema.maxLength = 4;
        column.keys.primaryKey = c.primary;
        column.keys.uniqueKey = c.unique;
        column.keys.foreignKey = c.foreign;
        column.keys.referencedTable = "R";
        column.keys.referencedColumn = c.referencedColumn;
        EXPECT_EQ(columnNodeText(column), c.expected);
    }
    // Declared lengths are in the type's units: characters for nvarchar.
    TableColumn text;
    text.schema.name = "Label";
    text.schema.systemTypeId = 231;
    text.schema.typeCode = TypeCode::NVarChar;
    text.schema.maxLength = 80;
    EXPECT_EQ(columnNodeText(text), "Label  nvarchar(40)");
    text.schema.maxLength = -1;
    EXPECT_EQ(columnNodeText(text), "Label  nvarchar(max)");
}

TEST_F(ObjectTreeTest, NamesThatRepeatInAFolderShowTheirSchema) {
    CatalogContents& db = catalog->contents;
    db.schemaNames = {{1, "dbo"}, {5, "sales"}};
    CatalogObject sales = object(11, "Orders", "U ");
    sales.schemaId = 5;
    CatalogObject view = object(12, "Orders", "V ");  // another folder: no clash
    db.objects = {object(10, "Orders", "U "), sales, view, object(13, "Customers", "U ")};
    catalog->reload();
    ASSERT_TRUE(build());
    builder.sortUserTables();
    const TreeFolders& f = builder.folders();
    EXPECT_EQ(tree.childTexts(f.userTables), (Texts{"Customers", "dbo.Orders", "sales.Orders"}));
    EXPECT_EQ(tree.childTexts(f.views), Texts{"Orders"});
    EXPECT_EQ(builder.nodeOf(tree.childNamed(f.userTables, "dbo.Orders"))->objectId, 10);
    EXPECT_EQ(builder.nodeOf(tree.childNamed(f.userTables, "sales.Orders"))->objectId, 11);
    EXPECT_EQ(tree.itemData(tree.childNamed(f.userTables, "sales.Orders")), 11);
}

TEST_F(ObjectTreeTest, ATableTheCatalogNoLongerFindsStaysUnpopulated) {
    CatalogContents& db = catalog->contents;
    db.objects = {object(700, "Gone", "U ")};
    catalog->reload();
    ASSERT_TRUE(build());
    TreeItem table = tree.childNamed(builder.folders().userTables, "Gone");
    // Nodes are resolved by object id: a catalog without object 700 has no
    // table for the node, whatever names it holds.
    db.objects.front().objectId = 701;
    Database& changed = catalog->reload();
    EXPECT_TRUE(builder.populateTableNode(changed, table));
    EXPECT_EQ(tree.childTexts(table), Texts{"Columns"});
    EXPECT_TRUE(builder.populateTableNode(changed, table));  // tried again
}

TEST_F(ObjectTreeTest, TheUserTableWithMostRows) {
    addTables();
    // No row counts in the catalog: the first user table wins the tie.
    EXPECT_EQ(userTableWithMostRows(*catalog->database), 500);
    catalog->contents.rowsets.front().ownerObjectId = 600;
    catalog->contents.rowsets.front().rowCount = 7;
    EXPECT_EQ(userTableWithMostRows(catalog->reload()), 600);
    catalog->contents.objects.clear();
    EXPECT_EQ(userTableWithMostRows(catalog->reload()), -1);
}

}  // namespace
}  // namespace pw
