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

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include "app/StopSignal.h"
#include "catalog/TablePagePlan.h"
#include "catalog/TableSelection.h"
#include "storage/DamageTally.h"
#include "storage/PageStore.h"
#include "storage/SlottedPage.h"
#include "values/ColumnPlan.h"
#include "values/LargeValueReader.h"
#include "values/RowBatch.h"
#include "values/RowDecoder.h"
#include "values/TextDecoding.h"

namespace pw {

class Database;

struct TableReadOptions {
    bool advancedMode = false;
    bool includeGhosts = false;
    bool carveDeleted = false;
    DecodeOptions decode;
};

struct TableReadResult {
    uint64_t rows = 0;
    uint64_t pagesRead = 0;
    bool stopped = false;
    PageListSource source = PageListSource::None;
    // Standard mode met damage in the allocation and took the pages the
    // mapping pass attributed to the table.
    bool usedPageMap = false;
};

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

    // Reads the whole table. `onPage` gets the rows of each page read (the
    // batch may be empty) and returns false to end the read.
    TableReadResult read(const std::function<bool(const RowBatch& rows)>& onPage);

    // The data pages read by the last read(), in reading order.
    const std::vector<PagePointer>& pagesRead() const { return pagesRead_; }

    // Decodes one page (after read(), any page of pagesRead()) into `rows`
    // (cleared first). False when the page cannot be read or is not one of
    // the table's.
    bool readPage(PagePointer page, RowBatch& rows);

private:
    bool decodePage(PagePointer page, const PageBuffer& buffer, RowBatch& rows);
    void decodeSlots(PagePointer page, const SlottedPage& slotted, RowBatch& rows);
    void carve(PagePointer page, const SlottedPage& slotted, RowBatch& rows, bool slotArrayLost);
    bool followStub(PagePointer page, int32_t slot, RowId target, RowBatch& rows);
    bool pageBelongs(PagePointer page, const PageHeader& header, bool countForeign);
    bool plausibleForTable(Bytes record) const;

    const Database& database_;
    const PageStore& store_;
    const TableSelection& selection_;
    TableReadOptions options_;
    StopSignal stop_;
    DamageTally* damage_;
    TablePlan plan_;
    TablePagePlan pagePlan_;
    LargeValueReader largeValues_;
    RowDecoder decoder_;
    std::vector<PagePointer> pagesRead_;
    // Forwarded records met in slot order, and the stubs' targets reached.
    std::set<uint64_t> forwardedSeen_;
    std::unordered_set<uint64_t> forwardedReached_;
    size_t expectedFixedEnd_ = 0;
    PageBuffer stubBuffer_;
};

}  // namespace pw
