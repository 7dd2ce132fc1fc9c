#pragma once
// The Stop of a running job, as long loops of the engine see it: a view of
// the flag the job's owner sets. A default signal never stops.

#include <atomic>

namespace pw {

class StopSignal {
public:
    StopSignal() = default;
    explicit StopSignal(const std::atomic<bool>& flag) : flag_(&flag) {}

    bool requested() const { return flag_ && flag_->load(std::memory_order_relaxed); }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

}  // namespace pw
