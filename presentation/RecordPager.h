#pragma once
// The rows of the selected table in the record list, 1000 to a display
// page, with "Previous Records" / "Next Records" paging.
//
// The table is read through a TableReader. The first display walks the
// whole table once, large values left unread: it lists the rows of the
// first display page as they come and learns the table's page sequence
// (the data pages in reading order, and the rows delivered outside any
// page: moved records whose forwarding stub was lost, kept as read). Later
// display pages decode their pages again (readPages, on the reader's
// decoding threads, in order) with large values read. Should the sequence be incomplete (Stop during the walk), a
// fill that runs past its end walks the table again for the rest.
//
// The paging history holds the start (index in the page sequence, row
// index within that page's rows) of every display page met so far, oldest
// first; while a following display page is known to exist, its start is
// the newest entry. A start is recorded only when a listed row beyond the
// 1000th exists, so a later display page starts directly at its first page
// and row without decoding the pages before it.
//
// Every row inserted is reported in the caption bar, in the last line of
// the log pane and as a line of the log file. Rows whose values are all
// empty (the first value may also be NULL) are not listed. Stop ends a fill
// at the current row; what was inserted stays.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/RunContext.h"
#include "catalog/TableSelection.h"
#include "presentation/ContentSink.h"
#include "presentation/EngineHolder.h"
#include "values/RowBatch.h"
#include "values/TableReader.h"

namespace pw {

constexpr int32_t kRowsPerDisplayPage = 1000;
constexpr const char* kPageLabelPrefix = "Page";

struct PagingPosition {
    int64_t pageIndex = 0;
    int64_t rowIndex = 0;
};

// "Page%d - [%lld](%lld-%lld) Records".
std::string formatPageLabel(int32_t pageNumber, int64_t rows, int64_t firstRow, int64_t lastRow);

// The texts a row shows in the record list: one per listed column of
// `layout` (see isListedColumn), NULL values as "NULL", every other value
// through the value formatter.
std::vector<std::string> listedValues(const RowView& row, const TableLayout& layout);
// Whether the row is left out: its first value is empty or "NULL" and every
// later value is empty.
bool isEmptyRow(const std::vector<std::string>& values);

class RecordPager {
public:
    RecordPager(RunContext& context, EngineHolder& engine, ContentSink& content);
    ~RecordPager();

    // A new selection: page number, history and counters back to 0; the
    // page sequence of the previous table is dropped.
    void reset();

    // Display thread: takes `selection` (a table with rows) and fills the
    // first display page, walking the table as described above. With
    // `withRecordState` every row ends with the name of its record state
    // (the record list has the column for it). Clears a pending stop
    // request at the end.
    void showTableRecords(TableSelection selection, bool withRecordState);

    // Bodies of the next-page and previous-page threads. Each clears
    // isRunning and hides the progress bar on every exit.
    void showNextRecords();
    void showPreviousRecords();

    // Display pages shown since the selection (the display thread moves it
    // from 0 to 1 after the first page).
    int32_t displayPageNumber() const { return pageNumber_; }
    void advanceDisplayPageNumber() { ++pageNumber_; }
    // Display pages known: 1 after a first page, 2 and more once a
    // following page is known to exist.
    size_t knownPageCount() const { return history_.size(); }
    int32_t rowsInList() const { return rowsInList_; }
    const std::deque<PagingPosition>& history() const { return history_; }
    // Entries of the page sequence known so far, and whether it is the
    // whole table's.
    size_t knownSequenceLength() const { return sequence_.size(); }
    bool sequenceComplete() const { return sequenceComplete_; }

private:
    // One entry of the page sequence: a data page, or rows kept as read.
    struct SequenceEntry {
        PagePointer page{0, 0};
        int32_t kept = -1;  // index into kept_, or -1 for a page
    };
    // Takes the rows of one sequence entry; false ends the fill.
    using RowConsumer = std::function<bool(size_t entry, const RowBatch& rows)>;

    // Fills display page `pageNumber` (1-based) from its recorded start.
    void fillDisplayPage(int32_t pageNumber, bool readLargeValues);
    // Walks the table, recording the sequence entries not known yet and
    // handing them to `consume` until it returns false. False when the
    // walk was stopped before the table's end.
    bool walkTable(bool readLargeValues, const RowConsumer& consume);
    // The rows of known sequence entry `entry` (re-decoded, or as kept).
    const RowBatch* rowsOf(size_t entry);
    // The reader that decodes known pages again (large values read).
    TableReader& pageReader();
    void reportRow();
    void finishPagingThread();
    void showPageLabelAndCaption(int32_t pageNumber);
    bool usable() const;
    bool stopped() const;

    RunContext& context_;
    EngineHolder& engine_;
    ContentSink& content_;

    // The selection outlives the reader that refers to it.
    std::unique_ptr<TableSelection> selection_;
    std::unique_ptr<TableReader> pageReader_;
    uint64_t generation_ = 0;
    bool withRecordState_ = false;
    std::vector<SequenceEntry> sequence_;
    std::deque<RowBatch> kept_;
    bool sequenceComplete_ = false;
    RowBatch pageRows_;
    std::deque<PagingPosition> history_;
    int32_t rowsInList_ = 0;
    int32_t pageNumber_ = 0;
};

}  // namespace pw
