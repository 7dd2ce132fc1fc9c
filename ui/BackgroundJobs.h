#pragma once
// The owner of the window's background work: the one background thread (a
// recovery run, a display or the Save command's export), the busy flag that
// guards every command that starts work, the Stop of that work and the
// pause gate a Stop question closes. Only this owner requests or clears the
// Stop; the work it starts is lent the signal (control()).
//
// Work ends on its own thread; the owner joins it on the window's thread
// and then calls the ended handler with the kind of work that ended.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

#include "base/JobControl.h"
#include "ui/PauseGate.h"

class QWidget;

namespace pw::ui {

class Prompter;

enum class WorkKind { None, Recovery, Display, Save };

class BackgroundJobs : public QObject {
    Q_OBJECT
public:
    explicit BackgroundJobs(QObject* parent = nullptr);
    // Asks running work to stop and waits (handling events) for it to end.
    ~BackgroundJobs() override;

    // Window thread, after the thread of ended work was joined.
    void setEndedHandler(std::function<void(WorkKind ended)> handler) { onEnded_ = std::move(handler); }

    // Starts `body` on the background thread; false while other work runs.
    // The busy flag and the Stop are cleared once the body has returned.
    bool start(std::function<void()> body, WorkKind kind);

    // The busy flag: set by whoever starts work, cleared by the work (or
    // its end). Commands that start work are refused while it is set.
    std::atomic<bool>& busyFlag() { return busy_; }
    bool isBusy() const { return busy_.load() || alive_.load(); }
    // The background thread has not ended yet.
    bool threadAlive() const { return alive_.load(); }
    WorkKind runningWork() const { return work_; }

    // What the work started now answers to and reports to.
    JobControl control(MessageSink* messages) const { return JobControl{stop_.signal(), messages, nullptr}; }
    StopSignal stopSignal() const { return stop_.signal(); }
    // Stops the running work: the flag drops and the Stop is requested.
    void requestStop();
    // The Stop command: asks `prompter` (the work waits at the pause gate
    // meanwhile) and stops the work when the user confirms while it still
    // runs; true when it was stopped.
    bool confirmStop(Prompter& prompter, QWidget* dialogParent);
    bool stopRequested() const { return stop_.requested(); }
    PauseGate& pauseGate() { return pauseGate_; }

    // Waits (handling window events) until the thread has ended and was
    // joined, and so has any work the ended handler started.
    void waitUntilEnded();
    // Joins an ended thread (the ended handler runs).
    void reap();

private:
    void join();

    std::function<void(WorkKind)> onEnded_;
    std::thread thread_;
    std::atomic<bool> alive_{false};
    std::atomic<bool> busy_{false};
    WorkKind work_ = WorkKind::None;
    StopSource stop_;
    PauseGate pauseGate_;
};

}  // namespace pw::ui
