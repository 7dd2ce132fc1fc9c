#include "cli/StopOnSignal.h"

namespace pw::cli {
namespace {

// What the handler touches: a lock-free atomic and a sig_atomic_t, both
// safe to write from a signal handler.
std::atomic<bool>* stopFlag = nullptr;
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void requestStop(int signalNumber) {
    receivedSignal = signalNumber;
    if (stopFlag) stopFlag->store(true, std::memory_order_relaxed);
}

}  // namespace

StopOnSignal::StopOnSignal(std::atomic<bool>& flag) {
    static_assert(std::atomic<bool>::is_always_lock_free);
    stopFlag = &flag;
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
    stopFlag = nullptr;
}

int StopOnSignal::signalNumber() const { return int(receivedSignal); }

}  // namespace pw::cli
