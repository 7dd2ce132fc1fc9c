#pragma once
// The rows of the selected table in the record list, 1000 to a display
// page, with "Previous Records" / "Next Records" paging.
//
// The table is read through a TableReader. The first display walks the
// whole table once, large values left unread, to learn its page sequence
// (the data pages in reading order, and the rows delivered outside any
// page: moved records whose forwarding stub was lost, kept as read) and to
// count its listed rows; the start (sequence entry, row within it) of every
// display page is recorded on the way, so any display page is later filled
// directly from its start. A display page is filled by decoding its data
// pages again (readPage) with large values read, and goes to the window in
// one piece: the first as soon as its rows are known, while the walk goes
// on to count the rest of the table for the page label's totals.
//
// Stop ends a walk or a fill between two data pages; what was known is
// shown, labelled "(stopped)", and the paging buttons stay usable: a later
// page whose start is not known yet walks the table on from where the
// sequence ends. A cancel (the user moved on to another object) ends the
// work at the next data page without showing anything more.
//
// The rows of each display page are reported as " row N inserted" lines of
// the log file (written in one batch), the last of them in the log pane and
// the caption bar. A sorted listing reads every row of the table (large
// values unread) when the table fits a memory budget and pages through the
// rows in the order of one column's typed values.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/JobControl.h"
#include "catalog/TableSelection.h"
#include "presentation/ContentSink.h"
#include "presentation/EngineHolder.h"
#include "presentation/RecordPage.h"
#include "rows/RowBatch.h"
#include "rows/TableReader.h"

namespace pw {

// Memory a sorted listing may take, by the bytes of the table's data pages.
constexpr uint64_t kSortedListingBudget = uint64_t(256) << 20;

struct PagingPosition {
    int64_t pageIndex = 0;  // index in the page sequence
    int64_t rowIndex = 0;   // row index within that entry's rows
};

enum class SortOutcome { Sorted, TooLarge, Stopped, NothingShown };

class RecordPager {
public:
    // `cancel` (may be null) is polled between data pages, and so is the
    // Stop of `job`, whose progress sink shows the walks' progress.
    RecordPager(const JobControl& job, EngineHolder& engine, ContentSink& content,
                const std::atomic<bool>* cancel = nullptr);
    ~RecordPager();

    // A new selection: page number, starts, counters and sort back to 0;
    // the page sequence of the previous table is dropped.
    void reset();

    // Display thread: takes `selection` (a table with rows, or an orphan
    // unit: lostUnitSelection), shows its first display page and walks the
    // rest of the table for its totals.
    // With `withRecordState` every row ends with the name of its record
    // state. `generation` goes with every page handed over. Clears a
    // pending stop request at the end.
    void showTableRecords(TableSelection selection, bool withRecordState, uint64_t generation = 0);

    // Bodies of the paging threads: the next, the previous, or display page
    // `pageNumber` (1-based; past the last known page: the last one). Each
    // clears isRunning and hides the progress bar on every exit.
    void showNextRecords();
    void showPreviousRecords();
    void showDisplayPage(int32_t pageNumber);

    // Body of the sort thread: lists the whole table in the order of listed
    // column `listedColumn` when its data pages fit `budgetBytes`, and
    // shows the first display page of that order. A negative column goes
    // back to the table's own order.
    SortOutcome sortWholeTable(int listedColumn, bool descending, uint64_t budgetBytes = kSortedListingBudget);

    // The generation the pages handed over from now on carry.
    void setGeneration(uint64_t generation) { generation_ = generation; }

    // The display page shown (0 before the first).
    int32_t displayPageNumber() const { return pageNumber_; }
    // Listed rows of the page shown.
    int32_t rowsInList() const { return rowsInList_; }
    // The last fill was ended by Stop.
    bool lastFillStopped() const { return lastStopped_; }
    // The work was cancelled (the caller ends quietly).
    bool cancelled() const;
    ListingTotals totals() const;
    // Display pages whose start is known.
    size_t knownPageCount() const { return pageStarts_.size(); }
    const std::vector<PagingPosition>& pageStarts() const { return pageStarts_; }
    size_t knownSequenceLength() const { return sequence_.size(); }
    bool sequenceComplete() const { return sequenceComplete_; }
    bool sorted() const { return sorted_ != nullptr; }
    // The table shown; null before the first display.
    const TableSelection* selection() const { return selection_.get(); }

private:
    struct SequenceEntry {
        PagePointer page{0, 0};
        int32_t kept = -1;  // index into kept_, or -1 for a page
        uint32_t rows = 0;  // rows the walk met in it
    };
    struct SortedListing;

    // Walks the table in listing mode, recording and counting the entries
    // not known yet; after each new entry `afterEntry` may end the walk by
    // returning false. False when the walk ended before the table's end.
    bool walkTable(const std::function<bool()>& afterEntry);
    // Shows the first display page of the selection taken and walks on.
    void showFirstPage();
    // Every page's rows, large values unread; false when stopped or ended.
    bool readEveryPage(const std::function<bool(const RowBatch& rows)>& onPage);
    void countEntry(size_t entry, const RowBatch& rows);
    // The rows of known entry `entry`, decoded again with large values.
    const RowBatch* rowsOf(size_t entry);
    // Display page `pageNumber` from the entries known (a sorted listing:
    // from its order).
    std::shared_ptr<RecordPage> fillFromKnown(int32_t pageNumber);
    // Fills, hands over and reports display page `pageNumber`; false when
    // the work was cancelled.
    bool present(int32_t pageNumber);
    void showPageLabel();
    void showPagingButtons();
    void finishPagingThread();
    bool usable() const;
    bool stopped() const;
    void showLabelAndCaption(int32_t pageNumber);
    void goToPage(int32_t pageNumber);

    JobControl job_;
    EngineHolder& engine_;
    ContentSink& content_;
    const std::atomic<bool>* cancel_;

    // The selection outlives the readers that refer to it.
    std::unique_ptr<TableSelection> selection_;
    std::unique_ptr<TableReader> pageReader_;
    std::vector<RecordColumn> columns_;
    uint64_t engineGeneration_ = 0;
    uint64_t generation_ = 0;
    bool withRecordState_ = false;
    std::vector<SequenceEntry> sequence_;
    std::deque<RowBatch> kept_;
    bool sequenceComplete_ = false;
    int64_t listedCounted_ = 0;
    std::vector<PagingPosition> pageStarts_;
    std::unique_ptr<SortedListing> sorted_;
    RowBatch pageRows_;
    std::shared_ptr<const RecordPage> shown_;
    int32_t rowsInList_ = 0;
    int32_t pageNumber_ = 0;
    bool lastStopped_ = false;
};

}  // namespace pw
