#pragma once
// What the content panel shows for a selection in the object tree: the rows
// of a table (through the RecordPager), the definition text of a view,
// procedure, function, trigger or default, or the ALTER TABLE script of a
// key or constraint (primary, unique and foreign keys, checks, defaults;
// catalog/TableConstraints.h is the one home of those scripts). Also the part of a recovery run that builds the tree
// and reads the definitions once the catalog is loaded.
//
// A selection is resolved through the node the tree builder made for the
// item: its kind and object id decide what is shown, never its text.
//
// The window calls resetPaging on its own thread, then one of the other
// DisplayController operations on a background thread; each ends by
// hiding the progress bar, whichever way it ends. Every operation answers
// to the Stop of the job given at construction (its owner, the window's
// background jobs, requests and clears it) and reports there; the records
// it lists are those the run chose (EngineHolder::read).

#include <atomic>
#include <string>

#include "base/JobControl.h"
#include "presentation/ContentSink.h"
#include "presentation/DisplayController.h"
#include "presentation/EngineHolder.h"
#include "presentation/KeyScripts.h"
#include "presentation/ObjectTreeBuilder.h"
#include "presentation/RecordPager.h"
#include "presentation/TreeSink.h"

namespace pw {

constexpr const char* kScanningCompleted = "Scanning process completed.";
constexpr const char* kScanningStopped = "Scanning process stopped.";
constexpr const char* kSortTooLarge =
    "The table is too large to sort as a whole; the rows of the page shown are sorted instead.";
constexpr const char* kSortStopped = "Sorting of the table stopped.";

// The type codes whose objects have a definition text to show.
bool hasDefinitionText(const std::string& typeCode);

class ObjectDisplay : public DisplayController {
public:
    ObjectDisplay(const JobControl& job, EngineHolder& engine, TreeSink& tree, ContentSink& content);

    // --- The recovery run (worker thread) --------------------------------
    // A new run: forgets the tree handles, the list columns and the paging
    // state of the previous one.
    void resetForRun();
    // Builds the folders under `databaseName` and places every object;
    // false when no object could be placed.
    bool buildObjectTree(const std::string& databaseName);
    // Sorts "User Tables", redraws, and reads the definitions.
    void finishObjectTree();
    // Once the whole-file pass found orphan units: keeps them and adds the
    // "Lost and found" folder (nothing when `lost` is empty or the folder
    // is there). Called while no background operation runs.
    void addLostAndFound(std::vector<LostUnit> lost);
    const std::vector<LostUnit>& lostUnits() const { return lost_; }

    // --- DisplayController ------------------------------------------------
    void beginWork(uint64_t generation) override;
    void requestCancel() override;
    void resetPaging() override;
    bool displaySelectedObject(TreeItem item) override;
    void showPreviousRecords() override;
    void showNextRecords() override;
    void showRecordsPage(int32_t pageNumber) override;
    void sortWholeTable(int listedColumn, bool descending) override;

    // The generation of the work begun last.
    uint64_t generation() const { return generation_.load(); }

    ObjectTreeBuilder& treeBuilder() { return tree_; }
    RecordPager& pager() { return pager_; }

private:
    bool display(TreeItem item);
    void endQuietly();
    void showText(const std::string& text);
    void finishDisplay(const std::string& nodeText, bool table);
    void showTable(const OpenedDatabase& database, TreeItem item, const TreeNode& node);
    void showDefinition(const OpenedDatabase& database, const TreeNode& node);
    void showLostUnit(const TreeNode& node);
    std::string constraintScript(const OpenedDatabase& database, const TreeNode& node) const;
    bool cancelled() const { return cancel_.load(std::memory_order_relaxed); }

    JobControl job_;
    EngineHolder& engine_;
    TreeSink& treeSink_;
    ContentSink& content_;
    std::atomic<bool> cancel_{false};
    std::atomic<uint64_t> generation_{0};
    ObjectTreeBuilder tree_;
    RecordPager pager_;
    std::vector<LostUnit> lost_;
};

}  // namespace pw
