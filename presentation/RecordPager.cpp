#include "presentation/RecordPager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <limits>

#include "presentation/ContentPanel.h"
#include "values/ValueText.h"

namespace pw {
namespace {

// Progress moves in at most about this many steps.
constexpr size_t kProgressSteps = 100;
constexpr const char* kNullText = "NULL";

uint32_t clampToU32(size_t value) {
    return value > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : uint32_t(value);
}

// Moves the progress bar over sequence entries in at most kProgressSteps steps.
class ProgressSteps {
public:
    ProgressSteps(MessageSink& messages, size_t upper) : messages_(messages) { setUpper(upper); }
    void setUpper(size_t upper) {
        upper_ = std::max<size_t>(upper, 1);
        step_ = std::max<size_t>(1, (upper_ + kProgressSteps - 1) / kProgressSteps);
        messages_.setProgressRange(0, clampToU32(upper_));
    }
    void done(size_t entries) {
        if (entries % step_ == 0 || entries >= upper_) messages_.setProgressPos(clampToU32(std::min(entries, upper_)));
    }

private:
    MessageSink& messages_;
    size_t upper_ = 1;
    size_t step_ = 1;
};

}  // namespace

std::string formatPageLabel(int32_t pageNumber, int64_t rows, int64_t firstRow, int64_t lastRow) {
    char text[128];
    std::snprintf(text, sizeof text, "%s%d - [%" PRId64 "](%" PRId64 "-%" PRId64 ") Records", kPageLabelPrefix,
                  pageNumber, rows, firstRow, lastRow);
    return text;
}

std::vector<std::string> listedValues(const RowView& row, const TableLayout& layout) {
    std::vector<std::string> values;
    values.reserve(layout.columns.size() + 1);
    for (size_t c = 0; c < layout.columns.size() && c < row.size(); ++c) {
        if (!isListedColumn(layout.columns[c], layout.legacyCatalog)) continue;
        values.push_back(row[c].isNull() ? std::string(kNullText) : valueText(row[c]));
    }
    return values;
}

bool isEmptyRow(const std::vector<std::string>& values) {
    size_t empty = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].empty() || (i == 0 && values[i] == kNullText)) ++empty;
    return empty == values.size();
}

RecordPager::RecordPager(RunContext& context, EngineHolder& engine, ContentSink& content)
    : context_(context), engine_(engine), content_(content) {}

RecordPager::~RecordPager() = default;

void RecordPager::reset() {
    pageReader_.reset();
    selection_.reset();
    sequence_.clear();
    kept_.clear();
    sequenceComplete_ = false;
    history_.clear();
    rowsInList_ = 0;
    pageNumber_ = 0;
}

bool RecordPager::usable() const {
    return selection_ && engine_.hasDatabase() && generation_ == engine_.generation;
}

// Stop clears isRunning, so either flag ends the fill.
bool RecordPager::stopped() const { return context_.stop() || !context_.isRunning.load(); }

void RecordPager::showTableRecords(TableSelection selection, bool withRecordState) {
    reset();
    history_.assign(1, PagingPosition{});
    withRecordState_ = withRecordState;
    selection_ = std::make_unique<TableSelection>(std::move(selection));
    generation_ = engine_.generation;
    // The first display leaves large values unread: the list shows their
    // placeholders and the walk over the whole table stays quick.
    if (engine_.hasDatabase() && selection_->hasRows()) fillDisplayPage(1, false);
    if (context_.stopRequested) context_.stopRequested = false;
}

TableReader& RecordPager::pageReader() {
    if (!pageReader_) {
        TableReadOptions options = engine_.database->readOptions();
        options.decode.readLargeValues = true;
        pageReader_ = engine_.database->readTable(*selection_, options, context_.stopSignal());
    }
    return *pageReader_;
}

const RowBatch* RecordPager::rowsOf(size_t entry) {
    const SequenceEntry& at = sequence_[entry];
    if (at.kept >= 0) return &kept_[size_t(at.kept)];
    // A page that cannot be read again gives no rows.
    if (!pageReader().readPage(at.page, pageRows_)) pageRows_.reset(pageRows_.columnCount());
    return &pageRows_;
}

bool RecordPager::walkTable(bool readLargeValues, const RowConsumer& consume) {
    TableReadOptions options = engine_.database->readOptions();
    options.decode.readLargeValues = readLargeValues;
    std::unique_ptr<TableReader> reader = engine_.database->readTable(*selection_, options, context_.stopSignal());
    const TablePagePlan& plan = reader->pagePlan();
    ProgressSteps progress(context_.messages(),
                           std::max({sequence_.size(), plan.mappedPages.size(),
                                     plan.mappedOnly ? size_t(0) : plan.allocatedPages.size()}));
    const size_t known = sequence_.size();
    size_t delivered = 0;
    bool consuming = true;
    bool interrupted = false;
    TableReadResult result = reader->read([&](const RowBatch& rows) {
        const size_t entry = delivered++;
        progress.done(delivered);
        if (entry < known) return !stopped();  // met by an earlier walk
        if (entry < reader->pagesRead().size()) {
            sequence_.push_back(SequenceEntry{reader->pagesRead()[entry], -1});
        } else {
            // Rows delivered after the pages: kept as read.
            RowBatch& copy = kept_.emplace_back(rows.columnCount());
            copy.append(rows);
            sequence_.push_back(SequenceEntry{PagePointer{0, 0}, int32_t(kept_.size() - 1)});
        }
        // Once the display page is full the walk goes on to learn the rest
        // of the sequence; a Stop ends it.
        if (consuming) consuming = consume(entry, rows);
        if (stopped()) interrupted = true;
        return !interrupted;
    });
    if (!result.stopped && !interrupted) sequenceComplete_ = true;
    return sequenceComplete_;
}

void RecordPager::fillDisplayPage(int32_t pageNumber, bool readLargeValues) {
    const PagingPosition start = history_[size_t(pageNumber - 1)];
    content_.deleteAllRows();
    rowsInList_ = 0;
    content_.showProgress(true);
    const TableLayout& layout = selection_->layout;

    bool interrupted = false;
    bool following = false;
    PagingPosition next;
    const size_t first = size_t(std::max<int64_t>(0, start.pageIndex));
    auto consume = [&](size_t entry, const RowBatch& rows) -> bool {
        if (entry < first) return true;
        size_t r = entry == first ? size_t(std::max<int64_t>(0, start.rowIndex)) : 0;
        for (; r < rows.size(); ++r) {
            if (stopped()) {
                interrupted = true;
                return false;
            }
            const RowView row = rows.row(r);
            std::vector<std::string> values = listedValues(row, layout);
            if (isEmptyRow(values)) continue;
            if (rowsInList_ >= kRowsPerDisplayPage) {
                following = true;
                next = PagingPosition{int64_t(entry), int64_t(r)};
                return false;
            }
            if (withRecordState_) values.emplace_back(rowStateName(row.origin().state));
            content_.appendRow(values);
            ++rowsInList_;
            reportRow();
        }
        return true;
    };

    // The entries known: their pages decoded again (on the decoding
    // threads of the reader, in order), then the rows kept as read.
    bool going = true;
    if (first < sequence_.size()) {
        ProgressSteps progress(context_.messages(), sequence_.size());
        size_t entry = first;
        std::vector<PagePointer> pages;
        for (size_t e = first; e < sequence_.size() && sequence_[e].kept < 0; ++e) pages.push_back(sequence_[e].page);
        if (!pages.empty() && !stopped()) {
            pageReader().readPages(pages, [&](const RowBatch& rows) {
                if (stopped()) {
                    interrupted = true;
                    return false;
                }
                going = consume(entry, rows);
                progress.done(++entry);
                return going;
            });
            if (!interrupted && going && entry < first + pages.size() && stopped()) interrupted = true;
        } else if (!pages.empty()) {
            interrupted = true;
        }
        for (; entry < sequence_.size() && going && !interrupted; ++entry) {
            if (stopped()) {
                interrupted = true;
                break;
            }
            going = consume(entry, *rowsOf(entry));
            progress.done(entry + 1);
        }
    }
    // Past them: the table is walked for the rest.
    if (going && !interrupted && !sequenceComplete_) walkTable(readLargeValues, consume);

    // A stopped fill leaves the history alone: the starts it knows stay true.
    if (interrupted) return;
    history_.resize(size_t(pageNumber));
    if (following) history_.push_back(next);
}

void RecordPager::reportRow() {
    const std::string text = " row " + std::to_string(rowsInList_) + " inserted";
    content_.setCaptionText(text);
    content_.replaceLastLogLine(text);
    content_.writeLogFileLine(text);
}

void RecordPager::showPageLabelAndCaption(int32_t pageNumber) {
    const int64_t before = int64_t(pageNumber - 1) * kRowsPerDisplayPage;
    const int64_t rows = rowsInList_;
    const int64_t first = rows > 0 ? before + 1 : before;
    const int64_t last = before + rows;
    content_.setPageLabel(formatPageLabel(pageNumber, rows, first, last));
    char caption[96];
    std::snprintf(caption, sizeof caption, "%" PRId64 " rows to %" PRId64, before, last);
    content_.setCaptionText(caption);
}

void RecordPager::finishPagingThread() {
    content_.showProgress(false);
    if (context_.stopRequested) context_.stopRequested = false;
    context_.isRunning = false;
}

void RecordPager::showNextRecords() {
    // A stop request left over from work that had ended is not for this page.
    context_.stopRequested = false;
    content_.setPageLabel(std::string());
    if (!usable() || history_.size() < 2 || history_.size() <= size_t(pageNumber_)) {
        content_.setNextEnabled(false);
        finishPagingThread();
        return;
    }
    content_.setPreviousEnabled(true);
    content_.setNextEnabled(true);
    const int32_t page = pageNumber_ + 1;
    fillDisplayPage(page, true);
    pageNumber_ = page;
    showPageLabelAndCaption(page);
    content_.setNextEnabled(history_.size() > size_t(page));
    content_.repaintList();
    finishPagingThread();
}

void RecordPager::showPreviousRecords() {
    context_.stopRequested = false;
    content_.setPageLabel(std::string());
    if (!usable() || history_.size() < 2 || pageNumber_ <= 1) {
        content_.setPreviousEnabled(false);
        content_.setNextEnabled(usable() && history_.size() > size_t(std::max(pageNumber_, 1)));
        finishPagingThread();
        return;
    }
    content_.setNextEnabled(true);
    const int32_t page = pageNumber_ - 1;
    fillDisplayPage(page, true);
    pageNumber_ = page;
    showPageLabelAndCaption(page);
    content_.setPreviousEnabled(page > 1);
    content_.setNextEnabled(history_.size() > size_t(page));
    content_.repaintList();
    finishPagingThread();
}

}  // namespace pw
