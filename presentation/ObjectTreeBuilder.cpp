#include "presentation/ObjectTreeBuilder.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace pw {
namespace {

// Progress moves in at most about this many steps.
constexpr size_t kProgressSteps = 100;

uint32_t clampToU32(size_t value) {
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(value);
}

bool isTableType(const std::string& type) { return type == "U " || type == "S "; }

TreeIcon iconForType(const std::string& type) {
    if (type == "U ") return TreeIcon::Table;
    if (type == "S ") return TreeIcon::SystemTable;
    if (type == "V ") return TreeIcon::View;
    if (type == "P ") return TreeIcon::Procedure;
    if (type == "FN" || type == "IF" || type == "TF") return TreeIcon::Function;
    if (type == "TR") return TreeIcon::Trigger;
    if (type == "D ") return TreeIcon::Default;
    return TreeIcon::Folder;
}

TreeNode folderNode() { return TreeNode{TreeNodeKind::Folder, 0, 0, false}; }

}  // namespace

std::string columnNodeText(const TableColumn& column) {
    const ColumnSchema& schema = column.schema;
    const KeyMarks& keys = column.keys;
    std::string text = schema.name + "  " + schema.declaredType();
    if (keys.primaryKey) text += "[Primary Key]";
    else if (keys.uniqueKey) text += "[Unique]";
    if (keys.foreignKey)
        text += "  (foreign key) references " + keys.referencedTable + "( " + keys.referencedColumn + ")";
    return text;
}

int32_t userTableWithMostRows(const Database& database) {
    int32_t best = -1;
    int64_t bestRows = -2;
    for (const CatalogObject& object : database.objects()) {
        if (object.type != "U " || object.name.empty()) continue;
        const int64_t rows = database.catalogRowCount(object.objectId);
        if (rows > bestRows) {
            bestRows = rows;
            best = object.objectId;
        }
    }
    return best;
}

std::string lostUnitNodeText(const LostUnit& lost) {
    const size_t pages = lost.pages.size();
    return lost.unit.name() + "  (" + std::to_string(pages) + (pages == 1 ? " page, " : " pages, ") +
           std::to_string(lost.records) + (lost.records == 1 ? " row)" : " rows)");
}

TreeItem ObjectTreeBuilder::addLostAndFound(const std::vector<LostUnit>& lost) {
    if (lost.empty() || folders_.root == kNoTreeItem || folders_.lostAndFound != kNoTreeItem) return kNoTreeItem;
    const TreeItem folder = tree_.insertItem(folders_.root, treeText::kLostAndFound, false);
    if (folder == kNoTreeItem) return kNoTreeItem;
    tree_.setIcon(folder, TreeIcon::Folder);
    nodes_[folder] = folderNode();
    folders_.lostAndFound = folder;
    for (const LostUnit& unit : lost) {
        const TreeItem item = tree_.insertItem(folder, lostUnitNodeText(unit), false);
        if (item == kNoTreeItem) continue;
        tree_.setIcon(item, TreeIcon::Table);
        TreeNode node{TreeNodeKind::LostUnit, 0, 0, false};
        node.allocationUnitId = unit.unit.allocationUnitId;
        nodes_[item] = node;
    }
    tree_.redraw();
    return folder;
}

ObjectTreeBuilder::ObjectTreeBuilder(TreeSink& tree, ContentSink& content) : tree_(tree), content_(content) {}

void ObjectTreeBuilder::reset() {
    folders_ = TreeFolders();
    primaryKeyFolder_ = kNoTreeItem;
    nodes_.clear();
    objectItems_.clear();
}

const TreeNode* ObjectTreeBuilder::nodeOf(TreeItem item) const {
    auto found = nodes_.find(item);
    return found == nodes_.end() ? nullptr : &found->second;
}

TreeItem ObjectTreeBuilder::itemOfObject(int32_t objectId) const {
    auto found = objectItems_.find(objectId);
    return found == objectItems_.end() ? kNoTreeItem : found->second;
}

TreeItem ObjectTreeBuilder::insertFirst(TreeItem parent, const std::string& text, const TreeNode& node, TreeIcon icon) {
    TreeItem item = tree_.insertItem(parent, text, true);
    if (item == kNoTreeItem) return item;
    if (icon != TreeIcon::Folder) tree_.setIcon(item, icon);
    if (node.objectId != 0) tree_.setItemData(item, node.objectId);
    nodes_[item] = node;
    return item;
}

void ObjectTreeBuilder::createTreeFolders(const std::string& databaseName) {
    reset();
    folders_.root = tree_.insertItem(kNoTreeItem, databaseName.empty() ? treeText::kDefaultRoot : databaseName, false);
    if (folders_.root != kNoTreeItem) {
        nodes_[folders_.root] = TreeNode{TreeNodeKind::Root, 0, 0, false};
        tree_.setIcon(folders_.root, TreeIcon::Database);
    }
    folders_.tables = insertFirst(folders_.root, treeText::kTables, folderNode());
    folders_.userTables = insertFirst(folders_.tables, treeText::kUserTables, folderNode());
    folders_.systemTables = insertFirst(folders_.tables, treeText::kSystemTables, folderNode());
    folders_.programmability = insertFirst(folders_.root, treeText::kProgrammability, folderNode());
    folders_.functions = insertFirst(folders_.programmability, treeText::kFunctions, folderNode());
    folders_.storedProcedures = insertFirst(folders_.programmability, treeText::kStoredProcedures, folderNode());
    folders_.views = insertFirst(folders_.root, treeText::kViews, folderNode());
    folders_.defaults = insertFirst(folders_.programmability, treeText::kDefault, folderNode());
    folders_.triggers = insertFirst(folders_.programmability, treeText::kTriggers, folderNode());
}

TreeItem ObjectTreeBuilder::folderForType(const std::string& type) const {
    if (type == "V ") return folders_.views;
    if (type == "FN" || type == "IF" || type == "TF") return folders_.functions;
    if (type == "P ") return folders_.storedProcedures;
    if (type == "TR") return folders_.triggers;
    if (type == "D ") return folders_.defaults;
    if (type == "U ") return folders_.userTables;
    if (type == "S ") return folders_.systemTables;
    return kNoTreeItem;
}

bool ObjectTreeBuilder::fillObjectTree(const Database& database, const JobControl& job) {
    const std::vector<CatalogObject>& objects = database.objects();
    const size_t count = objects.size();
    if (count == 0) return false;
    ProgressSink& messages = job.progressSink();
    messages.setProgressRange(0, clampToU32(count));
    content_.setCaptionText(treeText::kCreatingTree);
    content_.appendLogLine(treeText::kCreatingTree);
    messages.setProgressPos(0);

    // Names that stand twice in one folder are shown with their schema.
    std::map<std::pair<TreeItem, std::string>, int> namesInFolder;
    for (const CatalogObject& object : objects) {
        const TreeItem folder = folderForType(object.type);
        if (!object.name.empty() && folder != kNoTreeItem) ++namesInFolder[{folder, object.name}];
    }

    const size_t progressStep = std::max<size_t>(1, (count + kProgressSteps - 1) / kProgressSteps);
    bool processed = false;
    for (size_t i = 0; i < count; ++i) {
        // Stop ends the build; what is placed stays.
        if (job.stopRequested()) break;
        const CatalogObject& object = objects[i];
        if (object.name.empty()) continue;
        processed = true;
        const TreeItem folder = folderForType(object.type);
        if (folder != kNoTreeItem && !objectItems_.count(object.objectId)) {
            const bool table = isTableType(object.type);
            const std::string text = namesInFolder[{folder, object.name}] > 1
                                         ? database.schemaNameOf(object) + "." + object.name
                                         : object.name;
            const TreeItem node = insertFirst(
                folder, text, TreeNode{table ? TreeNodeKind::Table : TreeNodeKind::Object, object.objectId, 0, false},
                iconForType(object.type));
            if (node != kNoTreeItem) objectItems_[object.objectId] = node;
            if (table && node != kNoTreeItem) {
                insertFirst(node, treeText::kColumns, TreeNode{TreeNodeKind::Folder, 0, object.objectId, false});
                const TableSelection selection = database.selectTable(object.objectId);
                // Tables with rows are bold, by what the catalog records.
                if (selection.hasRows() &&
                    (database.catalogDataPages(object.objectId) > 0 || database.catalogRowCount(object.objectId) > 0))
                    tree_.setBold(node, true);
            }
        }
        if (i % progressStep == 0) messages.setProgressPos(clampToU32(i));
    }

    tree_.sortChildren(folders_.storedProcedures);
    tree_.sortChildren(folders_.functions);
    content_.setCaptionText(treeText::kTreeDone);
    content_.appendLogLine(treeText::kTreeDone);
    messages.setProgressPos(clampToU32(count));
    return processed;
}

void ObjectTreeBuilder::sortUserTables() { tree_.sortChildren(folders_.userTables); }

void ObjectTreeBuilder::markIncompleteTables(const Database& database, const std::vector<TableInMissingFiles>& tables) {
    for (const TableInMissingFiles& table : tables) {
        const TreeItem item = itemOfObject(table.objectId);
        if (item == kNoTreeItem) continue;
        std::string files;
        for (const int16_t fileId : table.fileIds) {
            if (!files.empty()) files += ", ";
            files += missingFileText(database, fileId);
        }
        tree_.setToolTip(item, tree_.itemText(item) + ": incomplete, it had pages in missing data file " + files);
    }
}

bool ObjectTreeBuilder::populateTableNode(const Database& database, TreeItem item) {
    auto found = nodes_.find(item);
    if (found == nodes_.end() || found->second.kind != TreeNodeKind::Table || found->second.populated) return false;
    const int32_t tableId = found->second.objectId;
    const TreeItem columnsFolder = tree_.firstChild(item);

    const TableSelection selection = database.selectTable(tableId);
    // A table the catalog does not find (or that has no columns) is tried
    // again at its next selection.
    if (!selection.hasRows()) return true;
    nodes_[item].populated = true;

    const TreeItem primaryKey =
        insertFirst(item, treeText::kPrimaryKey, TreeNode{TreeNodeKind::Folder, 0, tableId, false});
    const TreeItem constraint =
        insertFirst(item, treeText::kConstraint, TreeNode{TreeNodeKind::Folder, 0, tableId, false});
    const TreeItem unique = insertFirst(item, treeText::kUnique, TreeNode{TreeNodeKind::Folder, 0, tableId, false});
    const TreeItem foreignKey =
        insertFirst(item, treeText::kForeignKey, TreeNode{TreeNodeKind::Folder, 0, tableId, false});
    primaryKeyFolder_ = primaryKey;

    // Inserted last to first, each as first child: the nodes end up in
    // column order.
    const std::vector<TableColumn>& columns = selection.layout.columns;
    for (auto column = columns.rbegin(); column != columns.rend(); ++column)
        if (!column->schema.name.empty())
            insertFirst(columnsFolder, columnNodeText(*column), TreeNode{TreeNodeKind::Column, 0, tableId, false},
                        column->keys.primaryKey || column->keys.uniqueKey ? TreeIcon::KeyColumn : TreeIcon::Column);

    for (const ChildObjectEntry& child : database.childObjectsOf(tableId)) {
        if (child.type == "PK")
            insertFirst(primaryKey, child.name, TreeNode{TreeNodeKind::PrimaryKey, child.objectId, tableId, false},
                        TreeIcon::PrimaryKey);
        else if (child.type == "F ")
            insertFirst(foreignKey, child.name, TreeNode{TreeNodeKind::ForeignKey, child.objectId, tableId, false},
                        TreeIcon::ForeignKey);
        else if (child.type == "C " || child.type == "D ")
            insertFirst(constraint, child.name, TreeNode{TreeNodeKind::Constraint, child.objectId, tableId, false},
                        TreeIcon::Constraint);
        else if (child.type == "UQ")
            insertFirst(unique, child.name, TreeNode{TreeNodeKind::UniqueKey, child.objectId, tableId, false},
                        TreeIcon::UniqueKey);
    }
    return true;
}

}  // namespace pw
