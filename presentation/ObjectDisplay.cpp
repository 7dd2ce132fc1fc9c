#include "presentation/ObjectDisplay.h"

#include <exception>

#include "catalog/TableConstraints.h"

namespace pw {

bool hasDefinitionText(const std::string& typeCode) {
    static const char* const kCodes[] = {"F ", "P ", "D ", "C ", "PK", "FN", "TR", "IF", "V ", "UQ", "TT", "TF"};
    for (const char* code : kCodes)
        if (typeCode == code) return true;
    return false;
}

ObjectDisplay::ObjectDisplay(const JobControl& job, EngineHolder& engine, TreeSink& tree, ContentSink& content)
    : job_(job),
      engine_(engine),
      treeSink_(tree),
      content_(content),
      tree_(tree, content),
      pager_(job, engine, content, &cancel_) {}

void ObjectDisplay::resetForRun() {
    tree_.reset();
    pager_.reset();
    lost_.clear();
}

void ObjectDisplay::addLostAndFound(std::vector<LostUnit> lost) {
    if (lost.empty() || tree_.folders().lostAndFound != kNoTreeItem) return;
    if (tree_.addLostAndFound(lost) == kNoTreeItem) return;
    lost_ = std::move(lost);
}

bool ObjectDisplay::buildObjectTree(const std::string& databaseName) {
    resetForRun();
    if (!engine_.hasDatabase()) return false;
    tree_.createTreeFolders(databaseName);
    if (!tree_.fillObjectTree(engine_.database->catalog(), job_)) return false;
    tree_.markIncompleteTables(engine_.database->catalog(),
                               tablesInMissingFiles(engine_.database->catalog(), engine_.database->store()));
    return true;
}

void ObjectDisplay::finishObjectTree() {
    tree_.sortUserTables();
    treeSink_.redraw();
    if (engine_.hasDatabase()) {
        content_.clearRecordList();
        content_.setDefinitionText(std::string());
        // Read now, with its progress and log lines, rather than at the
        // first selection that needs a definition.
        engine_.database->definitions();
    }
    treeSink_.redraw();
}

// --- DisplayController ------------------------------------------------------------

void ObjectDisplay::beginWork(uint64_t generation) {
    cancel_ = false;
    generation_ = generation;
    pager_.setGeneration(generation);
}

void ObjectDisplay::requestCancel() { cancel_ = true; }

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

void ObjectDisplay::showRecordsPage(int32_t pageNumber) {
    try {
        pager_.showDisplayPage(pageNumber);
    } catch (const std::exception&) {
        endQuietly();
    }
}

void ObjectDisplay::sortWholeTable(int listedColumn, bool descending) {
    try {
        switch (pager_.sortWholeTable(listedColumn, descending)) {
            case SortOutcome::TooLarge:
                content_.appendLogLine(kSortTooLarge);
                content_.setCaptionText(kSortTooLarge);
                break;
            case SortOutcome::Stopped:
                content_.appendLogLine(kSortStopped);
                content_.setCaptionText(kSortStopped);
                break;
            case SortOutcome::Sorted:
            case SortOutcome::NothingShown: break;
        }
    } catch (const std::exception&) {
        endQuietly();
    }
}

// --- The display thread ----------------------------------------------------------------

void ObjectDisplay::endQuietly() { content_.showProgress(false); }

void ObjectDisplay::showText(const std::string& text) {
    content_.showRecordList(false);
    content_.setDefinitionText(text);
}

bool ObjectDisplay::display(TreeItem item) {
    if (!engine_.hasDatabase() || cancelled()) {
        endQuietly();
        return false;
    }
    const OpenedDatabase& database = *engine_.database;

    // Clear the display of the previous selection.
    content_.clearRecordList();
    content_.setDefinitionText(std::string());
    content_.setPageLabel(std::string());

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
        case TreeNodeKind::PrimaryKey:
        case TreeNodeKind::UniqueKey:
        case TreeNodeKind::Constraint:
        case TreeNodeKind::ForeignKey: showText(constraintScript(database, node)); break;
        case TreeNodeKind::Object: showDefinition(database, node); break;
        case TreeNodeKind::LostUnit: showLostUnit(node); break;
        case TreeNodeKind::Root:
        case TreeNodeKind::Folder:
        case TreeNodeKind::Column: break;  // nothing to show
    }
    if (cancelled()) {
        endQuietly();
        return false;
    }
    const bool rows = node.kind == TreeNodeKind::Table || node.kind == TreeNodeKind::LostUnit;
    finishDisplay(node.kind == TreeNodeKind::LostUnit && pager_.selection() ? pager_.selection()->object.name : text,
                  rows);
    return true;
}

void ObjectDisplay::showTable(const OpenedDatabase& database, TreeItem item, const TreeNode& node) {
    tree_.populateTableNode(database.catalog(), item);
    TableSelection selection = database.selectTable(node.objectId);
    if (!selection.hasRows()) return;
    const bool withRecordState = database.readOptions(engine_.read).includeGhosts;
    content_.showRecordList(true);
    content_.setPreviousEnabled(false);
    content_.setNextEnabled(false);
    pager_.showTableRecords(std::move(selection), withRecordState, generation_.load());
}

void ObjectDisplay::showLostUnit(const TreeNode& node) {
    for (const LostUnit& lost : lost_) {
        if (lost.unit.allocationUnitId != node.allocationUnitId) continue;
        content_.showRecordList(true);
        content_.setPreviousEnabled(false);
        content_.setNextEnabled(false);
        pager_.showTableRecords(lostUnitSelection(*engine_.database, lost),
                                engine_.database->readOptions(engine_.read).includeGhosts, generation_.load());
        return;
    }
}

void ObjectDisplay::finishDisplay(const std::string& nodeText, bool table) {
    const int rows = table && pager_.selection() ? pager_.rowsInList() : 0;
    const bool stopped = table && pager_.lastFillStopped();
    content_.setPreviousEnabled(false);
    content_.setNextEnabled(table && (pager_.knownPageCount() > 1 || !pager_.sequenceComplete()) &&
                            pager_.selection() != nullptr);
    const std::string summary = nodeText + "[" + std::to_string(rows) + "]";
    content_.setCaptionText(summary);
    content_.appendLogLine(summary);
    content_.showProgress(false);
    content_.appendLogLine(stopped ? kScanningStopped : kScanningCompleted);
}

std::string ObjectDisplay::constraintScript(const OpenedDatabase& database, const TreeNode& node) const {
    const Database& catalog = database.catalog();
    const CatalogObject* object = catalog.objectById(node.objectId);
    const std::string name = object ? object->name : std::string();
    switch (node.kind) {
        case TreeNodeKind::PrimaryKey: return keyScript(catalog, KeyKind::Primary, node.tableId, name);
        case TreeNodeKind::UniqueKey: return keyScript(catalog, KeyKind::Unique, node.tableId, name);
        case TreeNodeKind::ForeignKey: return foreignKeyText(catalog, node.tableId, name);
        case TreeNodeKind::Constraint: break;
        default: return std::string();
    }
    if (!object || !hasDefinitionText(object->type)) return std::string();
    std::string definition = database.definitionText(node.objectId);  // not const: the returns move it
    const CatalogObject* table = catalog.objectById(node.tableId);
    if (!table) return definition;
    const std::string schema = catalog.schemaNameOf(*table);
    if (object->type == "D ") {
        // A default constraint is scripted as the default it is when its
        // column is known, else its definition stays as it is.
        for (const DefaultConstraint& constraint :
             defaultConstraintsOf(catalog, table->objectId, database.definitions()))
            if (constraint.name == object->name) return defaultConstraintScript(schema, table->name, constraint);
        return definition;
    }
    return checkConstraintScript(schema, table->name, CheckConstraint{object->name, definition});
}

void ObjectDisplay::showDefinition(const OpenedDatabase& database, const TreeNode& node) {
    const CatalogObject* object = database.catalog().objectById(node.objectId);
    if (!object || !hasDefinitionText(object->type)) return;
    showText(database.definitionText(node.objectId));
}

}  // namespace pw
