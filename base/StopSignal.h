#pragma once
// The Stop of a running job, as long loops of the engine see it: a read-only
// view of the flag the job's owner sets (a StopSource, or a plain flag). A
// default signal never stops. Only the owner requests or clears a Stop; the
// engine never writes it.

#include <atomic>
#include <cstdint>

namespace pw {

class StopSignal {
public:
    StopSignal() = default;
    // A plain flag: requested while it is set.
    explicit StopSignal(const std::atomic<bool>& flag) : flag_(&flag) {}
    // A StopSource's flag and the count of its requests.
    StopSignal(const std::atomic<bool>& flag, const std::atomic<uint64_t>& requests)
        : flag_(&flag), requests_(&requests) {}

    bool requested() const {
        if (!flag_ || !flag_->load(std::memory_order_relaxed)) return false;
        return !requests_ || requests_->load(std::memory_order_relaxed) != forgotten_;
    }

    // The same Stop with the request made so far forgotten, for work that
    // goes on after a step the request ended (the open after a stopped
    // whole-file pass reads what was mapped); a later request counts again.
    // A plain flag cannot tell requests apart: its signal stays as it is.
    StopSignal renewed() const {
        StopSignal signal = *this;
        if (requests_ && requested()) signal.forgotten_ = requests_->load(std::memory_order_relaxed);
        return signal;
    }

private:
    static constexpr uint64_t kNoneForgotten = UINT64_MAX;
    const std::atomic<bool>* flag_ = nullptr;
    const std::atomic<uint64_t>* requests_ = nullptr;
    uint64_t forgotten_ = kNoneForgotten;
};

// The Stop of a job, held by the job's owner (a window's background jobs,
// a command-line command, a test): it requests and clears the Stop, and
// lends the job's calls its signal.
class StopSource {
public:
    void request() {
        requests_.fetch_add(1, std::memory_order_relaxed);
        flag_.store(true, std::memory_order_relaxed);
    }
    // The next job starts without the last one's Stop.
    void clear() { flag_.store(false, std::memory_order_relaxed); }
    bool requested() const { return flag_.load(std::memory_order_relaxed); }
    StopSignal signal() const { return StopSignal(flag_, requests_); }

private:
    std::atomic<bool> flag_{false};
    std::atomic<uint64_t> requests_{0};
};

}  // namespace pw
