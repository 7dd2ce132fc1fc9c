#pragma once
// Reads every row of one table: plans its pages (catalog/TablePagePlan.h),
// reads each page once, checks that the page belongs to the table, decodes
// its records and hands the rows on page by page, each row with its origin
// (file, page, slot, state). Used by the command line, the record list and
// the export.
//
// What is read:
// - the records of the slot array, in slot order; a forwarding stub gives
//   the record it points at (state forwarded); the moved records are not
//   read again in slot order;
// - ghost (deleted) records still in the slot array when `includeGhosts`;
// - records found in the free space of a page when `carveDeleted`
//   (state carved), checked against the table's layout;
// - on a page whose slot array is unusable, the records a scan of the page
//   body finds (state carved, and counted).
// A page whose header names another allocation unit, or that is not a
// data page, never feeds the table; a data page of another unit is counted.
// Damage met on the way goes to the tally; Stop is honoured between pages.
// An orphan unit (lost and found, TableSelection::orphan) is read the same
// way over its own pages, its damage counted nowhere.
//
// Threads (TableReadOptions::decodeThreads): the single-threaded read walks,
// reads and decodes on the calling thread (also chosen for a table of a
// few pages when the threads were left to the reader). The parallel read walks the
// page lists on a reading thread of its own (each page read once, page
// chains followed in order), decodes on a pool of decoding threads (each
// with its own row decoder, large-value reader and buffers) and delivers
// the pages to the calling thread in the order they were read, through
// bounded queues (values/ReadPipeline.h). Both give the same batches in the
// same order, and each tally the same entries in the same order: damage is
// gathered page by page and handed on with the page.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "base/StopSignal.h"
#include "catalog/TablePagePlan.h"
#include "catalog/TableSelection.h"
#include "rows/PageDecoder.h"
#include "rows/RowBatch.h"
#include "rows/TableReadOptions.h"
#include "storage/DamageTally.h"
#include "storage/PageStore.h"
#include "values/ColumnPlan.h"
#include "values/TextDecoding.h"

namespace pw {

class Database;
struct PageWork;
class PageTaskSink;

struct TableReadResult {
    uint64_t rows = 0;
    uint64_t pagesRead = 0;
    // The read ended before the table's end: the consumer returned false,
    // or Stop was requested.
    bool stopped = false;
    PageListSource source = PageListSource::None;
    // Standard mode met damage in the allocation and took the pages the
    // mapping pass attributed to the table.
    bool usedPageMap = false;
};

// Work on a batch done on the thread that decoded it, before the batch is
// handed on in page order: formatting its rows into batch.prepared(), say.
// Runs on several threads at once (for different batches) in a parallel
// read, so it must only read shared state.
using BatchPreparer = std::function<void(RowBatch& rows)>;

class TableReader {
public:
    // Everything given must outlive the reader.
    TableReader(const Database& database, const PageStore& store, const TableSelection& selection,
                const TextDecoding& text, TableReadOptions options, StopSignal stop = {},
                DamageTally* damage = nullptr);
    ~TableReader();

    const TableSelection& selection() const { return selection_; }
    const TablePlan& plan() const { return plan_; }
    const TablePagePlan& pagePlan() const { return pagePlan_; }
    const TableReadOptions& options() const { return options_; }

    // Reads the whole table. `onPage` gets the rows of each page read, in
    // reading order, on the calling thread (the batch may be empty), and
    // returns false to end the read. `prepare` (optional) runs first on
    // each batch, on the thread that decoded it.
    TableReadResult read(const std::function<bool(const RowBatch& rows)>& onPage, const BatchPreparer& prepare = {});

    // The data pages read by the last read(), in reading order; during a
    // read, the pages delivered so far. Empty unless
    // TableReadOptions::listPagesRead.
    const std::vector<PagePointer>& pagesRead() const { return pagesRead_; }

    // Decodes one page (after read(), any page of pagesRead()) into `rows`
    // (cleared first). False when the page cannot be read or is not one of
    // the table's.
    bool readPage(PagePointer page, RowBatch& rows);
    // Decodes `pages` (of pagesRead(), say) as readPage does, on the
    // decoding threads of a parallel read: `onPage` gets the rows of each
    // page in the order given (no rows for a page that cannot be read or is
    // not the table's) and returns false to end. Stop is honoured between
    // pages.
    void readPages(const std::vector<PagePointer>& pages, const std::function<bool(const RowBatch& rows)>& onPage,
                   const BatchPreparer& prepare = {});

private:
    struct WalkResult {
        bool stopped = false;
        PageListSource source = PageListSource::None;
        bool usedPageMap = false;
    };

    void walk(PageTaskSink& sink, WalkResult& result);
    // Hands on one page of an orphan unit, to be decoded when it is the unit's.
    void takeOrphanPage(PageTaskSink& sink, PageStore& reads, PagePointer page);
    // Runs `walkPages` (on a reading thread of its own in a parallel read)
    // and hands every page it submits to `deliver` in order, decoded when
    // it is to be; `deliver` returns false to end the read.
    // `expectedPages`: about how many pages the walk gives.
    void run(const std::function<void(PageTaskSink& sink)>& walkPages,
             const std::function<bool(PageWork& work)>& deliver, const BatchPreparer& prepare, WalkResult& walked,
             size_t expectedPages);
    void mergeDamage(PageWork& task);
    void decodeTask(PageWork& task, PageDecoder& decoder, const BatchPreparer& prepare);
    // Hands a task's damage and notes on; true when it holds a page's rows.
    bool collect(PageWork& task);
    DamageTally* readerDamageOf(PageWork& task) const;
    DamageTally* storeDamageOf(PageWork& task) const;
    void reportUnknownCollations();

    const Database& database_;
    const PageStore& store_;
    const TableSelection& selection_;
    TableReadOptions options_;
    StopSignal stop_;
    DamageTally* damage_;
    TablePlan plan_;
    TablePagePlan pagePlan_;
    std::unique_ptr<PageDecoder> decoder_;  // the calling thread's
    std::vector<PagePointer> pagesRead_;
    // Forwarded records met in slot order, and the stubs' targets reached.
    std::set<uint64_t> forwardedSeen_;
    std::unordered_set<uint64_t> forwardedReached_;
};

}  // namespace pw
