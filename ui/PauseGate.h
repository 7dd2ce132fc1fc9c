#pragma once
// Holds background work while the user answers a question about it (the
// Stop confirmation): the window closes the gate before asking and opens
// it after; the work waits at its next report through the sinks. Never
// waits on the window's own thread.

#include <condition_variable>
#include <mutex>

namespace pw::ui {

class PauseGate {
public:
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            closed_ = false;
        }
        opened_.notify_all();
    }
    bool isClosed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    // Background threads: returns once the gate is open.
    void waitWhileClosed() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return !closed_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable opened_;
    bool closed_ = false;
};

}  // namespace pw::ui
