#include "presentation/ObjectDisplay.h"

#include <exception>

#include "catalog/TableConstraints.h"
#include "presentation/ContentPanel.h"

namespace pw {

bool hasDefinitionText(const std::string& typeCode) {
    static const char* const kCodes[] = {"F ", "P ", "D ", "C ", "PK", "FN", "TR", "IF", "V ", "UQ", "TT", "TF"};
    for (const char* code : kCodes)
        if (typeCode == code) return true;
    return false;
}

ObjectDisplay::ObjectDisplay(RunContext& context, EngineHolder& engine, TreeSink& tree, ContentSink& content)
    : context_(context),
      engine_(engine),
      treeSink_(tree),
      content_(content),
      tree_(context, tree, content),
      pager_(context, engine, content) {}

void ObjectDisplay::resetForRun() {
    tree_.reset();
    pager_.reset();
    listedColumns_ = 0;
}

bool ObjectDisplay::buildObjectTree(const std::string& databaseName) {
    resetForRun();
    if (!engine_.hasDatabase()) return false;
    tree_.createTreeFolders(databaseName);
    return tree_.fillObjectTree(engine_.database->catalog());
}

void ObjectDisplay::finishObjectTree() {
    tree_.sortUserTables();
    treeSink_.redraw();
    if (engine_.hasDatabase()) {
        clearContentPanel(content_, listedColumns_);
        listedColumns_ = 0;
        // Read now, with its progress and log lines, rather than at the
        // first selection that needs a definition.
        engine_.database->definitions();
    }
    treeSink_.redraw();
}

// --- DisplayController ------------------------------------------------------------

void ObjectDisplay::resetPaging() { pager_.reset(); }

bool ObjectDisplay::displaySelectedObject(TreeItem item) {
    try {
        return display(item);
    } catch (const std::exception&) {
        // Only the standard library throws (memory): the display is over.
        endQuietly();
        return false;
    }
}

void ObjectDisplay::showNextRecords() {
    try {
        pager_.showNextRecords();
    } catch (const std::exception&) {
        endQuietly();
    }
}

void ObjectDisplay::showPreviousRecords() {
    try {
        pager_.showPreviousRecords();
    } catch (const std::exception&) {
        endQuietly();
    }
}

// --- The display thread ----------------------------------------------------------------

void ObjectDisplay::endQuietly() {
    context_.isRunning = false;
    content_.showProgress(false);
}

void ObjectDisplay::showText(const std::string& text) {
    content_.showRecordList(false);
    content_.setDefinitionText(text);
}

bool ObjectDisplay::display(TreeItem item) {
    // A stop request left over from work that had ended is not for this
    // display; a Stop pressed from now on clears isRunning as well.
    context_.stopRequested = false;
    if (!engine_.hasDatabase()) {
        endQuietly();
        return false;
    }
    const OpenedDatabase& database = *engine_.database;

    // Clear the display of the previous selection.
    clearContentPanel(content_, listedColumns_);
    listedColumns_ = 0;

    // Items the builder did not make, and the root, stand for nothing.
    const TreeNode* found = item == kNoTreeItem ? nullptr : tree_.nodeOf(item);
    if (!found || found->kind == TreeNodeKind::Root) {
        endQuietly();
        return false;
    }
    const TreeNode node = *found;
    const std::string text = treeSink_.itemText(item);
    if (text.empty()) {
        endQuietly();
        return false;
    }

    switch (node.kind) {
        case TreeNodeKind::Table: showTable(database, item, node); break;
        case TreeNodeKind::PrimaryKey: showKeyScript(database, node, KeyKind::Primary); break;
        case TreeNodeKind::UniqueKey: showKeyScript(database, node, KeyKind::Unique); break;
        case TreeNodeKind::Object:
        case TreeNodeKind::Constraint:
        case TreeNodeKind::ForeignKey: showDefinition(database, node); break;
        case TreeNodeKind::Root:
        case TreeNodeKind::Folder:
        case TreeNodeKind::Column: break;  // nothing to show
    }
    finishDisplay(text);
    return true;
}

void ObjectDisplay::showTable(const OpenedDatabase& database, TreeItem item, const TreeNode& node) {
    tree_.populateTableNode(database.catalog(), item, 0);
    TableSelection selection = database.selectTable(node.objectId);
    if (!selection.hasRows()) return;
    const bool withRecordState = database.readOptions().includeGhosts;
    content_.showRecordList(true);
    content_.setPreviousEnabled(false);
    content_.setNextEnabled(false);
    listedColumns_ = setupRecordColumns(content_, selection.layout, withRecordState);
    pager_.showTableRecords(std::move(selection), withRecordState);
}

void ObjectDisplay::finishDisplay(const std::string& nodeText) {
    content_.setPreviousEnabled(false);
    content_.setNextEnabled(pager_.knownPageCount() > 1);
    const int rows = content_.rowCount();
    pager_.advanceDisplayPageNumber();
    const std::string label = formatPageLabel(pager_.displayPageNumber(), rows, rows > 0 ? 1 : 0, rows);
    const std::string summary = nodeText + "[" + std::to_string(rows) + "]";
    content_.setCaptionText(summary);
    content_.appendLogLine(summary);
    content_.setPageLabel(label);
    content_.repaintList();
    content_.showProgress(false);
    context_.isRunning = false;
    content_.appendLogLine(kScanningCompleted);
}

void ObjectDisplay::showKeyScript(const OpenedDatabase& database, const TreeNode& node, KeyKind kind) {
    const Database& catalog = database.catalog();
    const CatalogObject* key = catalog.objectById(node.objectId);
    showText(keyScript(catalog, kind, node.tableId, key ? key->name : std::string()));
}

void ObjectDisplay::showDefinition(const OpenedDatabase& database, const TreeNode& node) {
    const Database& catalog = database.catalog();
    const CatalogObject* object = catalog.objectById(node.objectId);
    if (!object || !hasDefinitionText(object->type)) return;
    const std::string definition = database.definitionText(node.objectId);
    showText(definition);
    if (node.kind != TreeNodeKind::Constraint) return;

    const CatalogObject* table = catalog.objectById(node.tableId);
    if (!table) return;
    const std::string schema = catalog.schemaNameOf(*table);
    if (object->type == "D ") {
        // A default constraint is no check: it is scripted as the default it
        // is when its column is known, else its definition stays as shown.
        for (const DefaultConstraint& constraint :
             defaultConstraintsOf(catalog, table->objectId, database.definitions())) {
            if (constraint.name != object->name) continue;
            showText(defaultConstraintScript(schema, table->name, object->name, constraint.definition,
                                             constraint.column));
            return;
        }
        return;
    }
    showText(checkConstraintScript(schema, table->name, object->name, definition));
}

}  // namespace pw
