#pragma once
// The parallel read of one table: a reading thread walks the table's pages
// in order and hands each page it read to a pool of decoding threads
// through a bounded queue; the decoded pages come back to the consumer in
// the order they were read (a reorder buffer keyed by sequence number).
// A fixed set of tasks circulates (free → reading → decoding → done →
// consumed → free), so the memory a read holds is bounded whatever the
// table's size: when the consumer is slow the reading thread waits for a
// free task, when a page is slow the others wait in the reorder buffer.
// Pages whose rows take much memory (large values read whole) make the
// tasks smaller and fewer: a task takes as many pages as kTaskBytes holds
// of the largest page decoded so far, and a new task starts only while
// the tasks in flight, counted at the largest task decoded so far, stay
// within kMemoryBudget. Until the first task is decoded, tasks hold one
// page and no more tasks than decoding threads are in flight.
//
// Pages that are not decoded (not the table's, unreadable) still travel in
// a task, so that what the reading thread met on them reaches the consumer
// in page order too.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "rows/PageDecoder.h"
#include "rows/RowBatch.h"
#include "storage/DamageTally.h"
#include "storage/PageStore.h"

namespace pw {

// One page on its way through a read.
struct PageWork {
    bool decode = false;    // a page of the table; false: only its damage to hand on
    bool released = false;  // a page the table let go of: its records are deleted data
    bool suspect = false;   // the page failed its torn-page or checksum check
    bool foreign = false;   // released, and its header names another unit: only records that fit the table
    PagePointer page{0, 0};
    PageBuffer buffer;
    RowBatch rows;
    PageNotes notes;
    DamageTally damage;       // the reader's damage met on this page
    DamageTally storeDamage;  // what reading pages met, when the store reports elsewhere

    void reset() {
        decode = false;
        released = false;
        suspect = false;
        foreign = false;
        page = PagePointer{0, 0};
        rows.clear();
        notes.clear();
        if (!damage.holdsNothing()) damage.clear();
        if (!storeDamage.holdsNothing()) storeDamage.clear();
    }
};

// Consecutive pages that travel together, so that the threads meet once
// per few pages rather than once per page.
struct PageTask {
    static constexpr size_t kMostPages = 16;
    uint64_t sequence = 0;
    std::array<PageWork, kMostPages> pages;
    size_t count = 0;  // pages in use, in reading order
    size_t bytes = 0;  // the memory its decoded rows hold
};

class ReadPipeline {
public:
    static constexpr size_t kTaskBytes = size_t(2) << 20;
    static constexpr size_t kMemoryBudget = size_t(64) << 20;

    // Decodes one task on decoding thread `worker` (0 … workers - 1).
    using Decode = std::function<void(PageTask& task, size_t worker)>;

    // Starts `workers` decoding threads (at least 1) over `tasks` tasks.
    ReadPipeline(size_t workers, size_t tasks, Decode decode);
    // Cancels what is left and joins the decoding threads.
    ~ReadPipeline();
    ReadPipeline(const ReadPipeline&) = delete;
    ReadPipeline& operator=(const ReadPipeline&) = delete;

    // Reading thread: a free task, empty, with the next sequence number;
    // waits while every task is in use. Null once cancelled.
    PageTask* acquire();
    // Reading thread: a task filled, to be decoded.
    void submit(PageTask* task);
    // Reading thread: how many pages a task takes now (1 … kMostPages).
    size_t pagesPerTask() const;
    // Reading thread: no task follows.
    void close();

    // Consumer: the task of the next sequence number, once it is done.
    // Null when every task submitted before close() was delivered, or
    // after cancel().
    PageTask* next();
    // Consumer: a task delivered by next() is free again.
    void release(PageTask* task);
    // Ends the read: acquire() and next() return null from now on.
    void cancel();
    bool cancelled() const;

private:
    void work(size_t worker);
    bool admitsTask() const;

    Decode decode_;
    mutable std::mutex mutex_;
    std::condition_variable freeReady_;
    std::condition_variable workReady_;
    std::condition_variable doneReady_;
    std::vector<std::unique_ptr<PageTask>> tasks_;
    std::vector<PageTask*> free_;
    std::vector<PageTask*> work_;  // a queue: taken from workHead_
    size_t workHead_ = 0;
    std::vector<PageTask*> done_;  // by sequence number modulo the task count
    uint64_t nextSequence_ = 0;
    uint64_t nextDelivery_ = 0;
    bool closed_ = false;
    bool cancelled_ = false;
    // Who waits, so that nobody is woken for nothing.
    bool readerWaiting_ = false;
    bool consumerWaiting_ = false;
    size_t idleWorkers_ = 0;
    // What the tasks in flight (acquired, not yet released) hold.
    size_t inFlight_ = 0;
    size_t undecoded_ = 0;     // of them, not decoded yet
    size_t decodedBytes_ = 0;  // of the decoded ones
    size_t decodedTasks_ = 0;  // over the read
    size_t largestTaskBytes_ = 0;
    size_t largestPageBytes_ = 0;
    // Read without the lock, page by page, by the reading thread.
    std::atomic<size_t> pagesPerTask_{1};
    std::atomic<bool> cancelledFlag_{false};
    std::vector<std::thread> workers_;
};

}  // namespace pw
