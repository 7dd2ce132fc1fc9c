#pragma once
// SIGINT and SIGTERM as Stop: while one of these lives, the first such
// signal requests the run's Stop (the engine finishes what it is writing,
// marks the output and returns) instead of ending the process; a second
// one ends it as usual. The verb then exits with 128 + the signal's
// number (130 for SIGINT, 143 for SIGTERM).

#include <csignal>

#include "base/StopSignal.h"

namespace pw::cli {

class StopOnSignal {
public:
    explicit StopOnSignal(StopSource& stop);
    ~StopOnSignal();
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;

    // The signal that asked to stop; 0 when none came.
    int signalNumber() const;
    // 128 + signalNumber(), the exit code of a process a signal ended.
    int exitCode() const { return 128 + signalNumber(); }

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace pw::cli
