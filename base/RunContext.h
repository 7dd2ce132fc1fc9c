#pragma once
// What a run of the application shares with the engine: the options the
// user chose, the busy and stop flags of the running job and the message
// sink. One RunContext lives as long as the application. Facts read from
// the files (version, collation, catalog form) are returned by the engine,
// never written here.

#include <atomic>
#include <string>

#include "base/MessageSink.h"
#include "base/RecoveryOptions.h"
#include "base/StopSignal.h"

namespace pw {

struct RunContext {
    RecoveryOptions options;
    // 1 while a run or a display works; guards every command that starts work.
    std::atomic<bool> isRunning{false};
    // Set by Stop; every long loop of the engine polls it.
    std::atomic<bool> stopRequested{false};
    MessageSink* sink = &nullMessageSink();

    bool stop() const { return stopRequested.load(std::memory_order_relaxed); }
    StopSignal stopSignal() const { return StopSignal(stopRequested); }
    MessageSink& messages() const { return *sink; }
};

}  // namespace pw
