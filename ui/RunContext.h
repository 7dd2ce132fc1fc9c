#pragma once
// The window's own state for its runs: the options the user chose in the
// options dialog and the sink its work reports to (the busy flag and the
// Stop belong to the owner of the work, ui/BackgroundJobs.h). Engine code
// never sees it (the layer check refuses its include outside ui/): each
// call is handed what it needs, as OpenOptions, ReadChoices and a JobControl.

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
    MessageSink* sink = &nullMessageSink();

    // The records the options ask a read to list.
    ReadChoices readChoices() const {
        return ReadChoices{options.showDeleted, options.showAdvancedDeleted, options.decodeThreads};
    }
};

}  // namespace pw::ui
