#pragma once
// What the content panel shows for a selection in the object tree: the rows
// of a table (through the RecordPager), the definition text of a view,
// procedure, function, trigger, default or constraint, or the ALTER TABLE
// script of a key. Also the part of a recovery run that builds the tree and
// reads the definitions once the catalog is loaded.
//
// A selection is resolved through the node the tree builder made for the
// item: its kind and object id decide what is shown, never its text.
//
// The window calls resetPaging on its own thread, then one of the other
// DisplayController operations on a background thread; each ends by
// clearing isRunning and hiding the progress bar, whichever way it ends.

#include <string>

#include "app/RunContext.h"
#include "presentation/ContentSink.h"
#include "presentation/DisplayController.h"
#include "presentation/EngineHolder.h"
#include "presentation/KeyScripts.h"
#include "presentation/ObjectTreeBuilder.h"
#include "presentation/RecordPager.h"
#include "presentation/TreeSink.h"

namespace pw {

constexpr const char* kScanningCompleted = "Scanning process completed.";

// The type codes whose objects have a definition text to show.
bool hasDefinitionText(const std::string& typeCode);

class ObjectDisplay : public DisplayController {
public:
    ObjectDisplay(RunContext& context, EngineHolder& engine, TreeSink& tree, ContentSink& content);

    // --- The recovery run (worker thread) --------------------------------
    // A new run: forgets the tree handles, the list columns and the paging
    // state of the previous one.
    void resetForRun();
    // Builds the folders under `databaseName` and places every object;
    // false when no object could be placed.
    bool buildObjectTree(const std::string& databaseName);
    // Sorts "User Tables", redraws, and reads the definitions.
    void finishObjectTree();

    // --- DisplayController ------------------------------------------------
    void resetPaging() override;
    bool displaySelectedObject(TreeItem item) override;
    void showPreviousRecords() override;
    void showNextRecords() override;

    ObjectTreeBuilder& treeBuilder() { return tree_; }
    RecordPager& pager() { return pager_; }
    // List columns set up for the table shown last.
    int listedColumnCount() const { return listedColumns_; }

private:
    bool display(TreeItem item);
    void endQuietly();
    void showText(const std::string& text);
    void finishDisplay(const std::string& nodeText);
    void showTable(const OpenedDatabase& database, TreeItem item, const TreeNode& node);
    void showDefinition(const OpenedDatabase& database, const TreeNode& node);
    void showKeyScript(const OpenedDatabase& database, const TreeNode& node, KeyKind kind);

    RunContext& context_;
    EngineHolder& engine_;
    TreeSink& treeSink_;
    ContentSink& content_;
    ObjectTreeBuilder tree_;
    RecordPager pager_;
    int listedColumns_ = 0;
};

}  // namespace pw
