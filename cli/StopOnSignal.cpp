#include "cli/StopOnSignal.h"

namespace pw::cli {
namespace {

// What the handler touches: the Stop's lock-free atomics and a
// sig_atomic_t, all safe to write from a signal handler.
StopSource* stopSource = nullptr;
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void requestStop(int signalNumber) {
    receivedSignal = signalNumber;
    if (stopSource) stopSource->request();
}

}  // namespace

StopOnSignal::StopOnSignal(StopSource& stop) {
    static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<uint64_t>::is_always_lock_free);
    stopSource = &stop;
    receivedSignal = 0;
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    // The handler is reset once it ran: a second signal ends the process.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt_);
    sigaction(SIGTERM, &action, &previousTerminate_);
}

StopOnSignal::~StopOnSignal() {
    sigaction(SIGINT, &previousInterrupt_, nullptr);
    sigaction(SIGTERM, &previousTerminate_, nullptr);
    stopSource = nullptr;
}

int StopOnSignal::signalNumber() const { return int(receivedSignal); }

}  // namespace pw::cli
