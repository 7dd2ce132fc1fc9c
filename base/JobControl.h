#pragma once
// What the owner of a job lends each call that does the job's work: the
// Stop only the owner can request, and where the call's messages and
// progress go. A small value passed with the call; the owner keeps the
// flag and the sinks alive for as long as the call runs. A default job
// never stops and reports nowhere.

#include "base/MessageSink.h"
#include "base/StopSignal.h"

namespace pw {

struct JobControl {
    StopSignal stop;
    MessageSink* messages = &nullMessageSink();
    // Progress bar and status texts (the desktop application shows them
    // apart from the log); the message sink unless the owner names another.
    ProgressSink* progress = nullptr;

    bool stopRequested() const { return stop.requested(); }
    MessageSink& sink() const { return *messages; }
    ProgressSink& progressSink() const { return progress ? *progress : *messages; }
};

}  // namespace pw
