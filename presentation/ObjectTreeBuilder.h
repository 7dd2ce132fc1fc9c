#pragma once
// The object tree of a loaded database: a root named after the database,
// fixed folders (views, programmability, tables) and one node per catalog
// object sorted into the folder of its kind. Table nodes carry a "Columns"
// child from the start; their column nodes and key folders are filled the
// first time the table is selected.
//
// Every node stands for what it shows: the builder keeps, for each item it
// inserts, its kind and the object id it stands for (and, below a table,
// the table's id), so a selection is resolved by id, never by the node's
// text. Object nodes also carry their object id as item data (folders and
// column nodes carry 0). A node is named by its object's name; when two
// objects of one folder share a name (tables of different schemas) both
// are named "schema.name".
//
// Every node goes in as the first child of its parent, so unsorted folders
// show their nodes in reverse insertion order. The builder reaches the tree
// only through its TreeSink; the folder handles it keeps are the ones the
// display code compares selections against.

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/JobControl.h"
#include "catalog/Database.h"
#include "catalog/TableColumn.h"
#include "catalog/TablesInMissingFiles.h"
#include "presentation/ContentSink.h"
#include "presentation/TreeSink.h"
#include "rows/LostAndFound.h"

namespace pw {

// Node texts of the fixed folders and the progress lines.
namespace treeText {
constexpr const char* kDefaultRoot = "RepairDataBase";
constexpr const char* kViews = "Views";
constexpr const char* kProgrammability = "Programmability";
constexpr const char* kTables = "Tables";
constexpr const char* kTriggers = "Triggers";
constexpr const char* kDefault = "Default";
constexpr const char* kStoredProcedures = "Store Procedure";
constexpr const char* kFunctions = "Function";
constexpr const char* kSystemTables = "System Tables";
constexpr const char* kUserTables = "User Tables";
constexpr const char* kColumns = "Columns";
constexpr const char* kPrimaryKey = "PrimaryKey";
constexpr const char* kConstraint = "Constraint";
constexpr const char* kUnique = "Unique";
constexpr const char* kForeignKey = "ForeignKey";
constexpr const char* kLostAndFound = "Lost and found";
constexpr const char* kCreatingTree = "Creating Tree.........";
constexpr const char* kTreeDone = "Process done.........";
}  // namespace treeText

struct TreeFolders {
    TreeItem root = kNoTreeItem;
    TreeItem tables = kNoTreeItem;
    TreeItem userTables = kNoTreeItem;
    TreeItem systemTables = kNoTreeItem;
    TreeItem programmability = kNoTreeItem;
    TreeItem functions = kNoTreeItem;
    TreeItem storedProcedures = kNoTreeItem;
    TreeItem views = kNoTreeItem;
    TreeItem defaults = kNoTreeItem;
    TreeItem triggers = kNoTreeItem;
    // Added once the whole-file pass found pages no table owns.
    TreeItem lostAndFound = kNoTreeItem;
};

enum class TreeNodeKind : uint8_t {
    Root,
    Folder,      // a fixed folder, or a folder below a table ("Columns", "PrimaryKey" …)
    Table,       // a user or system table
    Object,      // a view, procedure, function, trigger or default
    Column,      // a column of a table
    PrimaryKey,  // below a table's "PrimaryKey" folder
    UniqueKey,   // below a table's "Unique" folder
    Constraint,  // a check or default constraint, below a table's "Constraint" folder
    ForeignKey,  // below a table's "ForeignKey" folder
    LostUnit,    // an orphan allocation unit, below "Lost and found"
};

struct TreeNode {
    TreeNodeKind kind = TreeNodeKind::Folder;
    int32_t objectId = 0;           // the object the node stands for; 0 for folders and columns
    int32_t tableId = 0;            // below a table: the table's object id
    bool populated = false;         // a table node whose key folders and columns are filled
    uint64_t allocationUnitId = 0;  // a lost unit's node: the unit
};

// The text of a lost unit's node: its name as the command line gives it,
// then its data pages and rows ("#orphan:N  (2 pages, 14 rows)").
std::string lostUnitNodeText(const LostUnit& lost);

// The text of a column node: name, two spaces, the declared type
// ("nvarchar(40)"), then "[Primary Key]" or "[Unique]", then the foreign-key
// reference.
std::string columnNodeText(const TableColumn& column);

// The object id of the user table ("U ") whose catalog row count is the
// largest (the first such table on a tie); -1 when there is no named user
// table.
int32_t userTableWithMostRows(const Database& database);

class ObjectTreeBuilder {
public:
    ObjectTreeBuilder(TreeSink& tree, ContentSink& content);

    // Forgets every handle (the tree was emptied).
    void reset();

    // Inserts the root (`databaseName`, or "RepairDataBase" when empty) and
    // the nine folders, each with item data 0, and keeps their handles.
    void createTreeFolders(const std::string& databaseName);

    // Places every named object of `database` under its folder, makes table
    // nodes with rows bold and sorts the procedure and function folders.
    // Stop ends the walk; what was placed stays. False when no object with
    // a name was met.
    bool fillObjectTree(const Database& database, const JobControl& job = {});

    // Sorts "User Tables" by text (the end of a successful build).
    void sortUserTables();

    // Adds the "Lost and found" folder as the root's last child, one node
    // per unit in the order given; nothing when `lost` is empty, the tree
    // has no root, or the folder was added already. The folder's handle.
    TreeItem addLostAndFound(const std::vector<LostUnit>& lost);
    // Marks the nodes of tables that had pages in data files that are
    // missing: their tooltip says so and names the files.
    void markIncompleteTables(const Database& database, const std::vector<TableInMissingFiles>& tables);

    // First selection of the table node `item`: selects the table by its id
    // and fills its key folders, column nodes and constraint nodes. False, with nothing done,
    // when `item` is not an unpopulated table node. A table the catalog
    // does not find stays unpopulated (true: it was tried).
    bool populateTableNode(const Database& database, TreeItem item);

    const TreeFolders& folders() const { return folders_; }
    // The "PrimaryKey" folder of the table populated last.
    TreeItem primaryKeyFolder() const { return primaryKeyFolder_; }
    // What the item stands for; null for items the builder did not insert.
    const TreeNode* nodeOf(TreeItem item) const;
    // The table or object node of object `objectId`; kNoTreeItem when none.
    TreeItem itemOfObject(int32_t objectId) const;

private:
    TreeItem insertFirst(TreeItem parent, const std::string& text, const TreeNode& node,
                         TreeIcon icon = TreeIcon::Folder);
    TreeItem folderForType(const std::string& type) const;

    TreeSink& tree_;
    ContentSink& content_;
    TreeFolders folders_;
    TreeItem primaryKeyFolder_ = kNoTreeItem;
    std::unordered_map<TreeItem, TreeNode> nodes_;
    std::unordered_map<int32_t, TreeItem> objectItems_;
};

}  // namespace pw
