#pragma once
// Decodes the records of one data page of a table into rows: the records
// of the slot array in slot order (a forwarding stub gives the record it
// points at, a moved record met in slot order is noted and left for its
// stub), ghost records when asked, records carved from the free space, and
// on a page whose slot array is unusable the records a scan of the body
// finds. One decoder per thread: it holds the thread's row decoder, large
// value reader and page buffer; the table's plans are shared and read-only.
//
// Pages read on the way (forwarding targets, large values) go through a
// page store of the decoder's own whose damage goes where the caller says
// for each page, so that damage can be gathered page by page and handed
// on in page order.

#include <cstdint>
#include <vector>

#include "catalog/TablePagePlan.h"
#include "rows/LargeValueReader.h"
#include "rows/RowBatch.h"
#include "rows/RowDecoder.h"
#include "rows/TableReadOptions.h"
#include "storage/DamageTally.h"
#include "storage/PageStore.h"
#include "storage/RecordView.h"
#include "storage/SlottedPage.h"
#include "values/ColumnPlan.h"

namespace pw {

// A record's key in the sets of moved records: file, page and slot.
uint64_t recordKeyOf(PagePointer page, int32_t slot);

// Whether a page whose header is `header`, read at `page`, feeds the table:
// a data page of the table's allocation unit that names a page of the file
// (its own place, or another when pages were moved: counted as misplaced,
// its records still the table's). A page of another unit is counted only
// when `countForeign`. An orphan unit's page must name its own place, and
// nothing is counted.
bool pageBelongsToTable(const TablePagePlan& plan, PagePointer page, const PageHeader& header, bool countForeign,
                        DamageTally* damage);

// What decoding one page noted besides its rows: moved records met in slot
// order, and moved records reached through their stubs.
struct PageNotes {
    std::vector<uint64_t> forwardedSeen;
    std::vector<uint64_t> forwardedReached;
    void clear() {
        forwardedSeen.clear();
        forwardedReached.clear();
    }
};

class PageDecoder {
public:
    // Everything given must outlive the decoder.
    PageDecoder(const TablePlan& plan, const TablePagePlan& pagePlan, const TableReadOptions& options,
                const PageSource& source);

    // Appends the rows of `buffer`, the table's page `page`, to `rows`.
    // Damage goes to `damage`, damage met reading other pages to
    // `storeDamage` (either may be null). `released`: a page whose header
    // names the table but that its allocation no longer lists; every record
    // on it is deleted data (state carved), and its stubs are not followed.
    // `suspect`: the page failed its torn-page or checksum check. The rows
    // of a suspect page, or of a page with a record that could not be
    // decoded, take the state suspect (counted in `damage`). `foreign`: a
    // released page whose header names another unit (a dropped table's
    // leftovers in free space): only its records that fit the table's
    // layout are taken.
    void decodePage(PagePointer page, const PageBuffer& buffer, RowBatch& rows, PageNotes& notes, DamageTally* damage,
                    DamageTally* storeDamage, bool released = false, bool suspect = false, bool foreign = false);

    // Appends the row of the moved record at `slot` of `buffer` (page
    // `page`) whose stub was never met; `suspect` as for decodePage.
    void decodeMovedRecord(PagePointer page, int32_t slot, const PageBuffer& buffer, RowBatch& rows,
                           DamageTally* damage, DamageTally* storeDamage, bool suspect = false);

private:
    void decodeSlots(PagePointer page, const SlottedPage& slotted, RowBatch& rows, PageNotes& notes, bool released,
                     bool foreign);
    // An orphan unit's page: the records of its slot array, state orphan
    // (ghost), decoded by the layout they fit or raw.
    void decodeOrphanSlots(PagePointer page, const SlottedPage& slotted, RowBatch& rows);
    void carve(PagePointer page, const SlottedPage& slotted, RowBatch& rows, bool slotArrayLost);
    bool followStub(PagePointer page, int32_t slot, RowId target, RowBatch& rows, PageNotes& notes);
    bool plausibleForTable(Bytes record) const;
    void decodeRecord(Bytes record, const RowOrigin& origin, RowBatch& rows);
    // Gives the rows from `firstRow` on the state suspect, and counts them.
    void markSuspect(RowBatch& rows, size_t firstRow);

    const TablePlan& plan_;
    const TablePagePlan& pagePlan_;
    const TableReadOptions& options_;
    PageStore store_;
    LargeValueReader largeValues_;
    RowDecoder decoder_;
    PageBuffer stubBuffer_;
    DamageTally* damage_ = nullptr;  // of the page being decoded
    bool recordFailed_ = false;      // a record of that page could not be decoded
    size_t expectedFixedEnd_ = 0;
    std::vector<uint16_t> knownOffsets_;
    std::vector<VariableColumn> variables_;
};

}  // namespace pw
