#include "rows/ReadPipeline.h"

#include <algorithm>

namespace pw {

ReadPipeline::ReadPipeline(size_t workers, size_t tasks, Decode decode) : decode_(std::move(decode)) {
    if (workers == 0) workers = 1;
    if (tasks < workers) tasks = workers;
    tasks_.reserve(tasks);
    for (size_t i = 0; i < tasks; ++i) {
        tasks_.push_back(std::make_unique<PageTask>());
        free_.push_back(tasks_.back().get());
    }
    work_.reserve(tasks);
    done_.assign(tasks, nullptr);
    workers_.reserve(workers);
    for (size_t w = 0; w < workers; ++w) workers_.emplace_back([this, w] { work(w); });
}

ReadPipeline::~ReadPipeline() {
    cancel();
    for (std::thread& worker : workers_) worker.join();
}

bool ReadPipeline::admitsTask() const {
    if (free_.empty()) return false;
    if (inFlight_ == 0) return true;
    if (decodedTasks_ == 0) return inFlight_ < workers_.size();
    return decodedBytes_ + (undecoded_ + 1) * largestTaskBytes_ <= kMemoryBudget;
}

size_t ReadPipeline::pagesPerTask() const { return pagesPerTask_.load(std::memory_order_relaxed); }

PageTask* ReadPipeline::acquire() {
    std::unique_lock lock(mutex_);
    if (!admitsTask() && !cancelled_) {
        readerWaiting_ = true;
        freeReady_.wait(lock, [&] { return admitsTask() || cancelled_; });
        readerWaiting_ = false;
    }
    if (cancelled_) return nullptr;
    PageTask* task = free_.back();
    free_.pop_back();
    task->sequence = nextSequence_++;
    ++inFlight_;
    ++undecoded_;
    lock.unlock();
    task->count = 0;
    return task;
}

// Threads are woken after the lock is let go, so that the one woken does
// not wait for it at once.

void ReadPipeline::submit(PageTask* task) {
    std::unique_lock lock(mutex_);
    work_.push_back(task);
    const bool wake = idleWorkers_ > 0;
    lock.unlock();
    if (wake) workReady_.notify_one();
}

void ReadPipeline::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    workReady_.notify_all();
    doneReady_.notify_all();
}

void ReadPipeline::work(size_t worker) {
    for (;;) {
        PageTask* task = nullptr;
        {
            std::unique_lock lock(mutex_);
            if (workHead_ == work_.size() && !closed_ && !cancelled_) {
                ++idleWorkers_;
                workReady_.wait(lock, [&] { return workHead_ < work_.size() || closed_ || cancelled_; });
                --idleWorkers_;
            }
            if (cancelled_) return;
            if (workHead_ == work_.size()) return;  // closed and nothing left
            task = work_[workHead_++];
            if (workHead_ == work_.size()) {
                work_.clear();
                workHead_ = 0;
            }
        }
        decode_(*task, worker);
        size_t bytes = 0, largestPage = 0;
        for (size_t p = 0; p < task->count; ++p) {
            const size_t pageBytes = task->pages[p].rows.memoryBytes();
            bytes += pageBytes;
            largestPage = std::max(largestPage, pageBytes);
        }
        task->bytes = bytes;
        std::unique_lock lock(mutex_);
        --undecoded_;
        ++decodedTasks_;
        decodedBytes_ += bytes;
        largestTaskBytes_ = std::max(largestTaskBytes_, bytes);
        largestPageBytes_ = std::max(largestPageBytes_, largestPage);
        pagesPerTask_.store(
            std::clamp<size_t>(kTaskBytes / std::max<size_t>(largestPageBytes_, 1), 1, PageTask::kMostPages),
            std::memory_order_relaxed);
        done_[task->sequence % done_.size()] = task;
        // Only the task the consumer waits for, and a reading thread held
        // back by the memory counted that may now go on, are worth a wake-up.
        const bool wakeConsumer = consumerWaiting_ && task->sequence == nextDelivery_;
        const bool wakeReader = readerWaiting_ && admitsTask();
        lock.unlock();
        if (wakeConsumer) doneReady_.notify_one();
        if (wakeReader) freeReady_.notify_one();
    }
}

PageTask* ReadPipeline::next() {
    std::unique_lock lock(mutex_);
    const size_t at = nextDelivery_ % done_.size();
    auto ready = [&] { return cancelled_ || done_[at] != nullptr || (closed_ && nextDelivery_ == nextSequence_); };
    if (!ready()) {
        consumerWaiting_ = true;
        doneReady_.wait(lock, ready);
        consumerWaiting_ = false;
    }
    if (cancelled_ || done_[at] == nullptr) return nullptr;
    PageTask* task = done_[at];
    done_[at] = nullptr;
    ++nextDelivery_;
    return task;
}

void ReadPipeline::release(PageTask* task) {
    // What the pages' rows hold beyond one arena block goes now, not when
    // the task is taken again.
    for (size_t p = 0; p < task->count; ++p) task->pages[p].rows.clear();
    std::unique_lock lock(mutex_);
    decodedBytes_ -= std::min(decodedBytes_, task->bytes);
    --inFlight_;
    free_.push_back(task);
    // The reading thread, held back, goes on once half of the tasks are
    // free: it fills several at a time, woken once.
    const bool wakeReader = readerWaiting_ && admitsTask() && (free_.size() * 2 >= tasks_.size() || inFlight_ == 0);
    lock.unlock();
    if (wakeReader) freeReady_.notify_one();
}

void ReadPipeline::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    cancelledFlag_.store(true, std::memory_order_relaxed);
    freeReady_.notify_all();
    workReady_.notify_all();
    doneReady_.notify_all();
}

bool ReadPipeline::cancelled() const { return cancelledFlag_.load(std::memory_order_relaxed); }

}  // namespace pw
