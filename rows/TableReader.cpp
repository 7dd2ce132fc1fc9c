#include "rows/TableReader.h"

#include <algorithm>
#include <thread>

#include "catalog/Database.h"
#include "rows/PageSet.h"
#include "rows/ReadPipeline.h"
#include "storage/PfsPages.h"
#include "storage/SlottedPage.h"

namespace pw {

// Where the walk puts the pages it read: decoded and delivered at once
// (the single-threaded read), or handed to the pipeline.
class PageTaskSink {
public:
    virtual ~PageTaskSink() = default;
    // The place of the next page, empty; null once the read was ended.
    virtual PageWork* acquire() = 0;
    // The page acquired last is filled.
    virtual void submit(PageWork* work) = 0;
    // No page follows.
    virtual void finish() = 0;
    virtual bool cancelled() const = 0;
};

namespace {

// Tasks in flight per decoding thread: enough to keep every thread busy
// while one page is slow, few enough to keep the memory small (a task
// holds a few pages and their decoded rows, some 100 KB each).
constexpr size_t kTasksPerThread = 2;
constexpr size_t kExtraTasks = 2;
constexpr unsigned kMostDecodeThreads = 64;
constexpr size_t kFewPages = 4;

// The single-threaded read: each page is decoded and delivered as soon as
// it was read.
class InlineSink : public PageTaskSink {
public:
    // `ended`: the consumer ended the read.
    InlineSink(std::function<void(PageWork&)> handle, const bool& ended) : handle_(std::move(handle)), ended_(ended) {}
    PageWork* acquire() override {
        if (ended_) return nullptr;
        work_.reset();
        return &work_;
    }
    void submit(PageWork* work) override { handle_(*work); }
    void finish() override {}
    bool cancelled() const override { return ended_; }

private:
    std::function<void(PageWork&)> handle_;
    const bool& ended_;
    PageWork work_;
};

// Pages go to the pipeline a task at a time.
class PipelineSink : public PageTaskSink {
public:
    explicit PipelineSink(ReadPipeline& pipeline) : pipeline_(pipeline) {}
    PageWork* acquire() override {
        if (!task_) task_ = pipeline_.acquire();
        if (!task_) return nullptr;
        PageWork& work = task_->pages[task_->count++];
        work.reset();
        return &work;
    }
    void submit(PageWork*) override {
        if (task_->count < std::min(PageTask::kMostPages, pipeline_.pagesPerTask())) return;
        pipeline_.submit(task_);
        task_ = nullptr;
    }
    // A task taken holds a sequence number: it goes on even when empty.
    void finish() override {
        if (task_) pipeline_.submit(task_);
        task_ = nullptr;
    }
    bool cancelled() const override { return pipeline_.cancelled(); }

private:
    ReadPipeline& pipeline_;
    PageTask* task_ = nullptr;
};

}  // namespace

unsigned decodeThreadsFor(unsigned requested) {
    if (requested == 1) return 0;
    if (requested == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        return cores <= 1 ? 0 : std::min(cores, kMostDecodeThreads);
    }
    return std::min(requested, kMostDecodeThreads);
}

TableReader::TableReader(const Database& database, const PageStore& store, const TableSelection& selection,
                         const TextDecoding& text, TableReadOptions options, StopSignal stop, DamageTally* damage)
    : database_(database),
      store_(store),
      selection_(selection),
      options_(options),
      stop_(stop),
      // An orphan unit's pages are nobody's table: what they hold is no loss.
      damage_(selection.orphan ? nullptr : damage),
      plan_(makeTablePlan(selection.layout, text)) {
    pagePlan_ = planTablePages(database_, store_, selection_, options_.advancedMode, stop_, damage_);
    decoder_ = std::make_unique<PageDecoder>(plan_, pagePlan_, options_, store_.source());
}

TableReader::~TableReader() = default;

DamageTally* TableReader::readerDamageOf(PageWork& task) const { return damage_ ? &task.damage : nullptr; }

DamageTally* TableReader::storeDamageOf(PageWork& task) const {
    DamageTally* target = store_.damage();
    if (!target) return nullptr;
    // One tally for both keeps their entries in the order they were met.
    return target == damage_ ? &task.damage : &task.storeDamage;
}

void TableReader::mergeDamage(PageWork& task) {
    DamageTally* storeTarget = store_.damage();
    if (storeTarget && storeTarget != damage_ && !task.storeDamage.holdsNothing()) storeTarget->merge(task.storeDamage);
    if (damage_ && !task.damage.holdsNothing()) damage_->merge(task.damage);
}

bool TableReader::collect(PageWork& task) {
    mergeDamage(task);
    forwardedSeen_.insert(task.notes.forwardedSeen.begin(), task.notes.forwardedSeen.end());
    forwardedReached_.insert(task.notes.forwardedReached.begin(), task.notes.forwardedReached.end());
    return task.decode;
}

void TableReader::run(const std::function<void(PageTaskSink& sink)>& walkPages,
                      const std::function<bool(PageWork& work)>& deliver, const BatchPreparer& prepare,
                      WalkResult& walked, size_t expectedPages) {
    // A table of a few pages is read at once on this thread unless threads
    // were asked for: starting them would take longer.
    const unsigned threads =
        options_.decodeThreads == 0 && expectedPages <= kFewPages ? 0 : decodeThreadsFor(options_.decodeThreads);
    if (threads == 0) {
        bool ended = false;
        InlineSink sink(
            [&](PageWork& task) {
                if (task.decode) decodeTask(task, *decoder_, prepare);
                ended = !deliver(task);
            },
            ended);
        walkPages(sink);
        if (ended) walked.stopped = true;
        return;
    }
    std::vector<std::unique_ptr<PageDecoder>> decoders;
    for (unsigned w = 0; w < threads; ++w)
        decoders.push_back(std::make_unique<PageDecoder>(plan_, pagePlan_, options_, store_.source()));
    ReadPipeline pipeline(threads, threads * kTasksPerThread + kExtraTasks, [&](PageTask& task, size_t worker) {
        for (size_t p = 0; p < task.count; ++p)
            if (task.pages[p].decode) decodeTask(task.pages[p], *decoders[worker], prepare);
    });
    PipelineSink sink(pipeline);
    std::thread reading([&] {
        walkPages(sink);
        sink.finish();
        pipeline.close();
    });
    // Stop is seen after each page delivered, as the single-threaded walk
    // sees it before each page it reads: no page follows it.
    bool ended = false;
    while (PageTask* task = pipeline.next()) {
        for (size_t p = 0; p < task->count && !ended; ++p) ended = !deliver(task->pages[p]) || stop_.requested();
        pipeline.release(task);
        if (ended) pipeline.cancel();
    }
    reading.join();
    if (ended) walked.stopped = true;
}

void TableReader::readPages(const std::vector<PagePointer>& pages, const std::function<bool(const RowBatch&)>& onPage,
                            const BatchPreparer& prepare) {
    WalkResult walked;
    run(
        [&](PageTaskSink& sink) {
            PageStore reads(store_.source());
            for (PagePointer page : pages) {
                if (sink.cancelled() || stop_.requested()) return;
                PageWork* work = sink.acquire();
                if (!work) return;
                reads.setDamage(storeDamageOf(*work));
                work->page = page;
                work->rows.reset(plan_.columns.size());
                // Nobody's pages are read without a word about their damage.
                const PageRead read =
                    pagePlan_.orphan ? reads.readUnrecorded(page, work->buffer) : reads.read(page, work->buffer);
                work->suspect = read.check == PageCheck::Torn || read.check == PageCheck::ChecksumMismatch;
                work->decode = read.ok() && pageBelongsToTable(pagePlan_, page, PageHeader::parse(work->buffer.view()),
                                                               false, readerDamageOf(*work));
                sink.submit(work);
            }
        },
        [&](PageWork& work) {
            mergeDamage(work);
            return onPage(work.rows);
        },
        prepare, walked, pages.size());
}

void TableReader::decodeTask(PageWork& task, PageDecoder& decoder, const BatchPreparer& prepare) {
    task.rows.reset(plan_.columns.size());
    decoder.decodePage(task.page, task.buffer, task.rows, task.notes, readerDamageOf(task), storeDamageOf(task),
                       task.released, task.suspect, task.foreign);
    if (prepare) prepare(task.rows);
}

void TableReader::reportUnknownCollations() {
    if (!damage_) return;
    for (const ColumnPlan& column : plan_.columns)
        if (column.unknownCollation)
            damage_->add(DamageKind::UnknownCollation, {0, 0}, -1,
                         database_.qualifiedNameOf(selection_.object) + "." + column.column->schema.name +
                             ": collation id " + std::to_string(column.column->schema.collationId) +
                             " is not in the collation table; decoded with code page " +
                             std::to_string(column.codePage));
}

void TableReader::takeOrphanPage(PageTaskSink& sink, PageStore& reads, PagePointer page) {
    PageWork* task = sink.acquire();
    if (!task) return;
    // A page that cannot be read, or that names another unit or place, gives
    // no batch; nothing about it is counted.
    if (reads.readUnrecorded(page, task->buffer).ok() &&
        pageBelongsToTable(pagePlan_, page, PageHeader::parse(task->buffer.view()), false, nullptr)) {
        task->decode = true;
        task->page = page;
    }
    sink.submit(task);
}

void TableReader::walk(PageTaskSink& sink, WalkResult& result) {
    PageSet visited(store_);
    // The walk's own store: what a read meets goes to the page's task.
    PageStore reads(store_.source());
    if (pagePlan_.orphan) {
        for (PagePointer page : pagePlan_.orphanPages) {
            if (sink.cancelled() || stop_.requested()) {
                result.stopped = true;
                return;
            }
            takeOrphanPage(sink, reads, page);
        }
        return;
    }
    PageAllocationStates allocationStates(reads);

    // Reads `page` (once per read) and hands it on; it is decoded when it
    // is one of the table's. Returns the page's header through `header`
    // when it could be read. `allocated`: the table's allocation lists the
    // page, so a page the PFS calls allocated that is blank or another
    // unit's is damage. `listed`: the page comes from a list of candidates
    // (the extents of the table's allocation, pages found by their
    // headers), so the PFS has the last word on it: a page it calls free is
    // no page of the table.
    // The allocation led to a page in use that is not the table's: the
    // table's pages may lie elsewhere, and the whole-file pass finds them.
    bool allocationDoubted = false;
    // The page numbers the headers of the pages decoded named: a page that
    // names one of them again is a stale copy, not a second page of rows.
    std::unordered_set<uint64_t> namedPages;
    auto process = [&](PagePointer page, bool allocated, PageHeader* header, bool released = false,
                       bool listed = true) -> bool {
        if (!visited.insert(page)) return false;
        PageWork* task = sink.acquire();
        if (!task) return false;
        DamageTally* damage = readerDamageOf(*task);
        reads.setDamage(storeDamageOf(*task));
        // The page's own damage is recorded once the page is known to be the
        // table's: a free page's torn bytes are nobody's loss.
        PageRead read = reads.readUnrecorded(page, task->buffer);
        if (!read.ok()) {
            reads.recordDamage(page, read);
            if (read.status == PageReadStatus::Absent && damage)
                damage->add(DamageKind::PageMissing, page, -1, "the source does not hold this page");
            sink.submit(task);
            return false;
        }
        PageHeader parsed = PageHeader::parse(task->buffer.view());
        if (header) *header = parsed;
        if (listed) {
            std::optional<bool> inUse = allocationStates.isAllocated(page);
            if (inUse && !*inUse) {
                // Free space that still holds an earlier owner's records:
                // the deleted-record scan reads it when the owner was this
                // table; otherwise it is only noted (lost and found has it).
                const bool ownUnit = pageBelongsToTable(pagePlan_, page, parsed, false, nullptr);
                if (options_.carveDeleted && (ownUnit || parsed.pageType == kDataPage)) {
                    // Another unit's leftovers give only the records that fit the table.
                    task->decode = true;
                    task->released = true;
                    task->foreign = !ownUnit;
                    task->page = page;
                    sink.submit(task);
                    return true;
                }
                if (damage && parsed.objectId != 0 && parsed.slotCount > 0 &&
                    (parsed.pageType == kDataPage || parsed.pageType == kIndexPage))
                    damage->noteLeftoverPage(page);
                sink.submit(task);
                return false;
            }
        }
        reads.recordDamage(page, read);
        if (!pageBelongsToTable(pagePlan_, page, parsed, true, damage)) {
            const bool blank = parsed.pageType == 0 && parsed.thisPage.pageNumber == 0 && parsed.objectId == 0;
            // The table's own index pages (same object in the header) are no damage.
            if (allocated && (blank || parsed.pageType == kIndexPage || parsed.pageType == kTextMixPage) &&
                parsed.objectId != pagePlan_.pageObjectId) {
                std::optional<bool> inUse = allocationStates.isAllocated(page);
                if (inUse && *inUse) {
                    allocationDoubted = true;
                    if (damage)
                        damage->add(
                            DamageKind::PageMissing, page, -1,
                            blank ? "allocated to the table but blank" : "allocated to the table but another unit's");
                }
            }
            // A page of the table's unit that is no page its rows or index
            // can be on (its type overwritten): a page of rows lost.
            if (allocated && pagePlan_.ownsPage(parsed.objectId, parsed.indexId) && parsed.pageType != kIndexPage &&
                parsed.pageType != kTextMixPage && parsed.pageType != kTextTreePage) {
                std::optional<bool> inUse = allocationStates.isAllocated(page);
                if (inUse && *inUse && damage)
                    damage->add(DamageKind::PageMissing, page, -1,
                                "allocated to the table but of page type " + std::to_string(parsed.pageType));
            }
            // A data page of another unit where the table's chain or
            // allocation leads (counted above as foreign): the table's page
            // may have been moved, and the whole-file pass finds it.
            if ((allocated || !listed) && parsed.pageType == kDataPage &&
                !pagePlan_.ownsPage(parsed.objectId, parsed.indexId))
                allocationDoubted = true;
            sink.submit(task);
            return false;
        }
        const uint64_t named =
            (uint64_t(uint16_t(parsed.thisPage.fileNumber)) << 32) | uint64_t(uint32_t(parsed.thisPage.pageNumber));
        if (!namedPages.insert(named).second) {
            sink.submit(task);
            return false;
        }
        task->decode = true;
        task->released = released;
        task->suspect = read.check == PageCheck::Torn || read.check == PageCheck::ChecksumMismatch;
        task->page = page;
        sink.submit(task);
        return true;
    };
    auto stopped = [&] {
        if (sink.cancelled() || stop_.requested()) {
            result.stopped = true;
            return true;
        }
        return false;
    };

    if (pagePlan_.mappedOnly) {
        result.source = PageListSource::PageMap;
        for (PagePointer page : pagePlan_.mappedPages) {
            if (stopped()) return;
            process(page, false, nullptr);
        }
        for (const PageEntry& entry : pagePlan_.allocatedPages) {
            const PagePointer page{entry.fileNumber, entry.pageNumber};
            if (stopped()) return;
            if (visited.contains(page)) continue;
            process(page, true, nullptr);
        }
        return;
    }
    bool chainSound = false;
    if (pagePlan_.chainStart) {
        result.source = PageListSource::PageChain;
        PagePointer current = *pagePlan_.chainStart;
        chainSound = true;
        while (current.pageNumber != 0) {
            if (stopped()) return;
            if (visited.contains(current) || !store_.contains(current)) {
                chainSound = false;  // a loop, or a link out of the files
                break;
            }
            PageHeader header;
            if (!process(current, false, &header, false, false)) {
                chainSound = false;
                break;
            }
            current = header.nextPage;
        }
        if (!chainSound && damage_) {
            PageWork* task = sink.acquire();
            if (!task) return;
            task->damage.add(DamageKind::ChainBroken, current, -1,
                             "the page chain of " + database_.qualifiedNameOf(selection_.object) +
                                 " ends in damage; the table's allocation is read as well");
            sink.submit(task);
        }
    }
    if (pagePlan_.allocationRead) {
        if (result.source == PageListSource::None) result.source = PageListSource::Allocation;
        for (const PageEntry& entry : pagePlan_.allocatedPages) {
            const PagePointer page{entry.fileNumber, entry.pageNumber};
            if (stopped()) return;
            if (visited.contains(page)) continue;
            process(page, true, nullptr);
        }
    }
    const bool allocationSound = pagePlan_.allocationRead && !pagePlan_.allocationBroken;
    if (!allocationSound || allocationDoubted) {
        // No sound allocation says which pages are the table's: the pages
        // whose headers say so complete what the chain and the allocation gave.
        if (result.source == PageListSource::None) result.source = PageListSource::PageMap;
        std::vector<PagePointer> found;
        const std::vector<PagePointer>* mapped = &pagePlan_.mappedPages;
        if (allocationSound && mapped->empty()) {
            found = mappedPagesOfTable(
                database_, selection_,
                "pages allocated to " + database_.qualifiedNameOf(selection_.object) + " are not its own");
            mapped = &found;
        }
        for (PagePointer page : *mapped) {
            if (stopped()) return;
            if (visited.contains(page)) continue;
            if (process(page, false, nullptr)) result.usedPageMap = true;
        }
    }
    if (options_.carveDeleted) {
        // The deleted-record scan also reads the pages whose headers still
        // name the table but that its allocation no longer lists: a table
        // that shrank let them go with their records, which are deleted
        // rows (state carved), never live ones.
        const std::vector<PagePointer> named = mappedPagesOfTable(
            database_, selection_,
            "the deleted-record scan reads the pages " + database_.qualifiedNameOf(selection_.object) + " let go of",
            MappingCause::Asked);
        for (PagePointer page : named) {
            if (stopped()) return;
            if (visited.contains(page)) continue;
            if (process(page, false, nullptr, true)) result.usedPageMap = true;
        }
    }
}

bool TableReader::readPage(PagePointer page, RowBatch& rows) {
    rows.reset(plan_.columns.size());
    PageBuffer buffer;
    const PageRead read = pagePlan_.orphan ? store_.readUnrecorded(page, buffer) : store_.read(page, buffer);
    if (!read.ok()) return false;
    if (!pageBelongsToTable(pagePlan_, page, PageHeader::parse(buffer.view()), false, damage_)) return false;
    PageNotes notes;
    decoder_->decodePage(page, buffer, rows, notes, damage_, store_.damage(), false,
                         read.check == PageCheck::Torn || read.check == PageCheck::ChecksumMismatch);
    return true;
}

TableReadResult TableReader::read(const std::function<bool(const RowBatch&)>& onPage, const BatchPreparer& prepare) {
    TableReadResult result;
    pagesRead_.clear();
    forwardedSeen_.clear();
    forwardedReached_.clear();
    reportUnknownCollations();
    if (!selection_.hasRows() || pagePlan_.emptyTable) return result;

    bool consumerEnded = false;
    // Hands a task on to the consumer, in page order.
    auto deliver = [&](PageWork& task) {
        if (!collect(task)) return true;
        if (options_.listPagesRead) pagesRead_.push_back(task.page);
        ++result.pagesRead;
        result.rows += task.rows.size();
        consumerEnded = !onPage(task.rows);
        return !consumerEnded;
    };
    WalkResult walked;
    const size_t expectedPages =
        std::max({pagePlan_.mappedPages.size(), pagePlan_.allocatedPages.size(), pagePlan_.orphanPages.size()});
    run([&](PageTaskSink& sink) { walk(sink, walked); }, deliver, prepare, walked, expectedPages);
    result.source = walked.source;
    result.usedPageMap = walked.usedPageMap;
    if (walked.stopped || consumerEnded) {
        result.stopped = true;
        return result;
    }

    // Moved records whose stubs were not met: their rows are still the table's.
    RowBatch rows(plan_.columns.size());
    PageBuffer buffer;
    for (uint64_t key : forwardedSeen_) {
        if (forwardedReached_.count(key)) continue;
        if (stop_.requested()) {
            result.stopped = true;
            return result;
        }
        PagePointer page{int16_t(key >> 48), int32_t(uint32_t(key >> 16))};
        const int32_t slot = int32_t(key & 0xFFFF);
        const PageRead pageRead = store_.read(page, buffer);
        if (!pageRead.ok()) continue;
        rows.reset(plan_.columns.size());
        decoder_->decodeMovedRecord(page, slot, buffer, rows, damage_, store_.damage(),
                                    pageRead.check == PageCheck::Torn || pageRead.check == PageCheck::ChecksumMismatch);
        if (prepare) prepare(rows);
        result.rows += rows.size();
        if (!onPage(rows)) {
            result.stopped = true;
            return result;
        }
    }
    // The catalog counts rows, yet no page of the table was read: its pages
    // or the way to them are lost. A table is never read as empty in silence.
    if (result.rows == 0 && result.pagesRead == 0 && selection_.catalogRowCount > 0 && damage_)
        damage_->add(DamageKind::PageMissing, {0, 0}, -1,
                     "the catalog counts " + std::to_string(selection_.catalogRowCount) + " rows of " +
                         database_.qualifiedNameOf(selection_.object) + ", but no page of it was found");
    return result;
}

}  // namespace pw
