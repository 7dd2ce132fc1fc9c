#include "presentation/RecordPager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "presentation/ValueOrder.h"
#include "storage/PageGeometry.h"

namespace pw {
namespace {

// Progress moves in at most about this many steps.
constexpr size_t kProgressSteps = 100;

uint32_t clampToU32(size_t value) {
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(value);
}

// Moves the progress bar over sequence entries in at most kProgressSteps steps.
class ProgressSteps {
public:
    ProgressSteps(ProgressSink& messages, size_t upper) : messages_(messages) {
        upper_ = std::max<size_t>(upper, 1);
        step_ = std::max<size_t>(1, (upper_ + kProgressSteps - 1) / kProgressSteps);
        messages_.setProgressRange(0, clampToU32(upper_));
    }
    void done(size_t entries) {
        if (entries % step_ == 0 || entries >= upper_) messages_.setProgressPos(clampToU32(std::min(entries, upper_)));
    }

private:
    ProgressSink& messages_;
    size_t upper_ = 1;
    size_t step_ = 1;
};

}  // namespace

// Every listed row of the table, and the order the listing shows them in.
struct RecordPager::SortedListing {
    RowBatch rows;
    std::vector<uint32_t> order;
    std::string column;
    bool descending = false;
};

RecordPager::RecordPager(const JobControl& job, EngineHolder& engine, ContentSink& content,
                         const std::atomic<bool>* cancel)
    : job_(job), engine_(engine), content_(content), cancel_(cancel) {}

RecordPager::~RecordPager() = default;

void RecordPager::reset() {
    pageReader_.reset();
    selection_.reset();
    columns_.clear();
    sequence_.clear();
    kept_.clear();
    sequenceComplete_ = false;
    listedCounted_ = 0;
    pageStarts_.clear();
    sorted_.reset();
    shown_.reset();
    rowsInList_ = 0;
    pageNumber_ = 0;
    lastStopped_ = false;
}

bool RecordPager::usable() const {
    return selection_ && engine_.hasDatabase() && engineGeneration_ == engine_.generation;
}

bool RecordPager::cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }

bool RecordPager::stopped() const { return job_.stopRequested(); }

ListingTotals RecordPager::totals() const {
    ListingTotals totals;
    if (sorted_) {
        totals.known = true;
        totals.rows = int64_t(sorted_->order.size());
    } else if (sequenceComplete_) {
        totals.known = true;
        totals.rows = listedCounted_;
    }
    if (totals.known)
        totals.pages = int32_t(std::max<int64_t>(1, (totals.rows + kRowsPerDisplayPage - 1) / kRowsPerDisplayPage));
    return totals;
}

// --- The page sequence ------------------------------------------------------------

void RecordPager::countEntry(size_t entry, const RowBatch& rows) {
    for (size_t r = 0; r < rows.size(); ++r) {
        if (isUnlistedRow(rows.row(r), columns_)) continue;
        if (listedCounted_ % kRowsPerDisplayPage == 0)
            pageStarts_.push_back(PagingPosition{int64_t(entry), int64_t(r)});
        ++listedCounted_;
    }
}

bool RecordPager::walkTable(const std::function<bool()>& afterEntry) {
    TableReadOptions options = engine_.database->readOptions(engine_.read);
    options.decode.readLargeValues = false;
    std::unique_ptr<TableReader> reader = engine_.database->readTable(*selection_, options, job_.stop);
    const TablePagePlan& plan = reader->pagePlan();
    ProgressSteps progress(job_.progressSink(),
                           std::max({sequence_.size(), plan.mappedPages.size(), plan.orphanPages.size(),
                                     plan.mappedOnly ? size_t(0) : plan.allocatedPages.size()}));
    const size_t known = sequence_.size();
    size_t delivered = 0;
    bool ended = false;
    TableReadResult result = reader->read([&](const RowBatch& rows) {
        const size_t entry = delivered++;
        progress.done(delivered);
        if (cancelled()) return !(ended = true);
        content_.pausePoint();
        if (entry < known) return !(ended = stopped());  // met by an earlier walk
        if (entry < reader->pagesRead().size()) {
            sequence_.push_back(SequenceEntry{reader->pagesRead()[entry], -1, uint32_t(rows.size())});
        } else {
            // Rows delivered after the pages: kept as read.
            RowBatch& copy = kept_.emplace_back(rows.columnCount());
            copy.append(rows);
            sequence_.push_back(SequenceEntry{PagePointer{0, 0}, int32_t(kept_.size() - 1), uint32_t(rows.size())});
        }
        countEntry(entry, rows);
        if (!afterEntry() || cancelled() || stopped()) ended = true;
        return !ended;
    });
    if (!result.stopped && !ended) sequenceComplete_ = true;
    return sequenceComplete_;
}

const RowBatch* RecordPager::rowsOf(size_t entry) {
    const SequenceEntry& at = sequence_[entry];
    if (at.kept >= 0) return &kept_[size_t(at.kept)];
    if (!pageReader_) {
        TableReadOptions options = engine_.database->readOptions(engine_.read);
        options.decode.readLargeValues = true;
        pageReader_ = engine_.database->readTable(*selection_, options);
    }
    // A page that cannot be read again gives no rows.
    if (!pageReader_->readPage(at.page, pageRows_)) pageRows_.reset(pageRows_.columnCount());
    return &pageRows_;
}

// --- Display pages -------------------------------------------------------------

std::shared_ptr<RecordPage> RecordPager::fillFromKnown(int32_t pageNumber) {
    auto page = std::make_shared<RecordPage>();
    page->generation = generation_;
    page->tableId = selection_->orphan ? -1 : selection_->object.objectId;
    page->lostUnitId = selection_->orphan ? selection_->unit.allocationUnitId : 0;
    page->schemaName = selection_->schemaName;
    page->tableName = selection_->object.name;
    page->columns = columns_;
    page->withRecordState = withRecordState_;
    page->pageNumber = pageNumber;
    // Without the start of the following page, and with the table not
    // walked to its end, the page may lack rows: its walk was stopped.
    page->stopped = !sorted_ && !sequenceComplete_ && pageStarts_.size() <= size_t(pageNumber);
    page->rows.reset(selection_->layout.columns.size());
    const int64_t before = int64_t(pageNumber - 1) * kRowsPerDisplayPage;

    if (sorted_) {
        page->sortedBy = sorted_->column;
        page->sortedDescending = sorted_->descending;
        const size_t first = size_t(std::min<int64_t>(before, int64_t(sorted_->order.size())));
        const size_t end = std::min(sorted_->order.size(), first + size_t(kRowsPerDisplayPage));
        for (size_t i = first; i < end; ++i) {
            const RowView row = sorted_->rows.row(sorted_->order[i]);
            Value* values = page->rows.beginRow(row.origin());
            for (size_t c = 0; c < row.size(); ++c) {
                values[c] = row[c];
                values[c].bytes = page->rows.arena().copy(row[c].bytes);
            }
        }
        page->firstRow = page->rows.empty() ? 0 : before + 1;
        return page;
    }

    PagingPosition start;
    if (size_t(pageNumber - 1) < pageStarts_.size()) {
        start = pageStarts_[size_t(pageNumber - 1)];
    } else if (pageNumber != 1) {
        return page;  // not known: an empty page
    }
    for (size_t entry = size_t(std::max<int64_t>(0, start.pageIndex)); entry < sequence_.size(); ++entry) {
        if (cancelled()) return nullptr;
        const RowBatch& rows = *rowsOf(entry);
        size_t r = int64_t(entry) == start.pageIndex ? size_t(std::max<int64_t>(0, start.rowIndex)) : 0;
        for (; r < rows.size(); ++r) {
            const RowView row = rows.row(r);
            if (isUnlistedRow(row, columns_)) continue;
            if (page->rows.size() >= size_t(kRowsPerDisplayPage)) break;
            Value* values = page->rows.beginRow(row.origin());
            for (size_t c = 0; c < row.size() && c < page->rows.columnCount(); ++c) {
                values[c] = row[c];
                values[c].bytes = page->rows.arena().copy(row[c].bytes);
            }
        }
        if (page->rows.size() >= size_t(kRowsPerDisplayPage)) break;
        content_.pausePoint();
    }
    page->firstRow = page->rows.empty() ? 0 : before + 1;
    return page;
}

bool RecordPager::present(int32_t pageNumber) {
    std::shared_ptr<RecordPage> page = fillFromKnown(pageNumber);
    if (!page) return false;  // cancelled
    pageNumber_ = pageNumber;
    rowsInList_ = int32_t(page->rows.size());
    lastStopped_ = page->stopped;
    shown_ = page;
    content_.showRecordPage(page);
    if (rowsInList_ > 0) {
        std::vector<std::string> reports;
        reports.reserve(size_t(rowsInList_));
        for (int32_t i = 1; i <= rowsInList_; ++i) reports.push_back(" row " + std::to_string(i) + " inserted");
        content_.writeLogFileLines(reports);
        content_.replaceLastLogLine(reports.back());
        content_.setCaptionText(reports.back());
    }
    showPageLabel();
    return true;
}

void RecordPager::showPageLabel() {
    if (!shown_) {
        content_.setPageLabel(std::string());
        return;
    }
    content_.setPageLabel(formatPageLabel(*shown_, totals()));
}

void RecordPager::showPagingButtons() {
    content_.setPreviousEnabled(pageNumber_ > 1);
    // Next stays usable while a following page exists or may exist (the
    // walk was stopped before the table's end).
    const bool following =
        sorted_ ? totals().pages > pageNumber_ : pageStarts_.size() > size_t(pageNumber_) || !sequenceComplete_;
    content_.setNextEnabled(usable() && following);
}

void RecordPager::showTableRecords(TableSelection selection, bool withRecordState, uint64_t generation) {
    reset();
    withRecordState_ = withRecordState;
    generation_ = generation;
    selection_ = std::make_unique<TableSelection>(std::move(selection));
    engineGeneration_ = engine_.generation;
    showFirstPage();
}

void RecordPager::showFirstPage() {
    columns_ = recordColumnsOf(selection_->layout);
    if (!engine_.hasDatabase() || !selection_->hasRows()) return;

    // The first display page goes over as soon as its rows are known; the
    // walk goes on to count the rest of the table.
    bool shown = false;
    bool cancelledWork = false;
    walkTable([&] {
        if (!shown && pageStarts_.size() >= 2) {
            shown = true;
            if (!present(1)) cancelledWork = true;
        }
        return !cancelledWork;
    });
    if (cancelled() || cancelledWork) return;
    if (!shown) present(1);
    else showPageLabel();  // now with the totals
}

void RecordPager::finishPagingThread() { content_.showProgress(false); }

void RecordPager::showLabelAndCaption(int32_t pageNumber) {
    const int64_t before = int64_t(pageNumber - 1) * kRowsPerDisplayPage;
    char caption[96];
    std::snprintf(caption, sizeof caption, "%" PRId64 " rows to %" PRId64, before, before + rowsInList_);
    content_.setCaptionText(caption);
    showPageLabel();
}

void RecordPager::goToPage(int32_t pageNumber) {
    if (!usable() || pageNumber < 1) {
        showPagingButtons();
        finishPagingThread();
        return;
    }
    content_.showProgress(true);
    if (!sorted_ && !sequenceComplete_ && pageStarts_.size() <= size_t(pageNumber)) {
        // The page, or its end, lies past what is known: walk on.
        walkTable([&] { return pageStarts_.size() <= size_t(pageNumber); });
        if (cancelled()) {
            finishPagingThread();
            return;
        }
    }
    // Past the last page: the last one.
    const int32_t last = sorted_ ? totals().pages : int32_t(std::max<size_t>(1, pageStarts_.size()));
    const int32_t page = std::min(pageNumber, last);
    if (!present(page)) {
        finishPagingThread();
        return;
    }
    showLabelAndCaption(page);
    showPagingButtons();
    finishPagingThread();
}

void RecordPager::showNextRecords() { goToPage(pageNumber_ + 1); }

void RecordPager::showPreviousRecords() { goToPage(std::max(1, pageNumber_ - 1)); }

void RecordPager::showDisplayPage(int32_t pageNumber) { goToPage(pageNumber); }

bool RecordPager::readEveryPage(const std::function<bool(const RowBatch& rows)>& onPage) {
    TableReadOptions options = engine_.database->readOptions(engine_.read);
    options.decode.readLargeValues = false;
    std::unique_ptr<TableReader> reader = engine_.database->readTable(*selection_, options, job_.stop);
    return !reader->read(onPage).stopped;
}

SortOutcome RecordPager::sortWholeTable(int listedColumn, bool descending, uint64_t budgetBytes) {
    auto finish = [&](SortOutcome outcome) {
        finishPagingThread();
        return outcome;
    };
    if (!usable()) return finish(SortOutcome::NothingShown);
    if (listedColumn < 0 || size_t(listedColumn) >= columns_.size()) {
        sorted_.reset();
        goToPage(1);
        return SortOutcome::Sorted;
    }
    // The data pages decide whether the rows fit; the sequence's length is
    // known once walked, the catalog's page list otherwise.
    const uint64_t pages = sequenceComplete_ ? sequence_.size()
                           : selection_->orphan
                               ? selection_->orphan->pages.size()
                               : engine_.database->catalog().dataPagesOf(selection_->object.objectId).size();
    if (pages * kPageSize > budgetBytes) return finish(SortOutcome::TooLarge);

    content_.showProgress(true);
    auto listing = std::make_unique<SortedListing>();
    listing->rows.reset(selection_->layout.columns.size());
    uint64_t pagesRead = 0;
    bool overBudget = false;
    bool interrupted = false;
    ProgressSteps progress(job_.progressSink(), std::max<size_t>(size_t(pages), 1));
    const bool complete = readEveryPage([&](const RowBatch& rows) {
        progress.done(size_t(++pagesRead));
        if (cancelled() || stopped()) return !(interrupted = true);
        content_.pausePoint();
        if (pagesRead * kPageSize > budgetBytes) return !(overBudget = true);
        for (size_t r = 0; r < rows.size(); ++r) {
            const RowView row = rows.row(r);
            if (isUnlistedRow(row, columns_)) continue;
            Value* values = listing->rows.beginRow(row.origin());
            for (size_t c = 0; c < row.size() && c < listing->rows.columnCount(); ++c) {
                values[c] = row[c];
                values[c].bytes = listing->rows.arena().copy(row[c].bytes);
            }
        }
        return true;
    });
    if (cancelled()) return finish(SortOutcome::NothingShown);
    if (overBudget) return finish(SortOutcome::TooLarge);
    if (interrupted || !complete) return finish(SortOutcome::Stopped);
    const RecordColumn& column = columns_[size_t(listedColumn)];
    listing->order = sortedOrder(listing->rows, column.valueIndex, descending);
    listing->column = column.name;
    listing->descending = descending;
    sorted_ = std::move(listing);
    goToPage(1);
    return SortOutcome::Sorted;
}

}  // namespace pw
