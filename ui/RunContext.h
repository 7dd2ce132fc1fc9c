#pragma once
// The window's own state for its runs: the options the user chose in the
// options dialog, the busy flag of the running work, the Stop the window
// owns and the sink its work reports to. Engine code never sees it (the
// layer check refuses its include outside ui/): each call is handed what it
// needs, as OpenOptions, ReadChoices and a JobControl.

#include <atomic>

// Only the desktop application's targets define this: an engine file that
// includes the window's state fails to compile.
#ifndef PW_DESKTOP_WINDOW
#error "ui/RunContext.h is the window's own state: pass options, a JobControl and sinks as arguments instead"
#endif

#include "base/JobControl.h"
#include "base/RecoveryOptions.h"
#include "rows/TableReadOptions.h"

namespace pw::ui {

struct RunContext {
    RecoveryOptions options;
    // True while a run or a display works; guards every command that starts work.
    std::atomic<bool> isRunning{false};
    StopSource stop;
    MessageSink* sink = &nullMessageSink();

    // What the work started now answers to and reports to.
    JobControl job() const { return JobControl{stop.signal(), sink, nullptr}; }
    // The records the options ask a read to list.
    ReadChoices readChoices() const {
        return ReadChoices{options.showDeleted, options.showAdvancedDeleted, options.decodeThreads};
    }
};

}  // namespace pw::ui
