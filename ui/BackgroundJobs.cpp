#include "ui/BackgroundJobs.h"

#include <QCoreApplication>
#include <chrono>
#include <exception>

#include "ui/AppTexts.h"
#include "ui/Prompter.h"

namespace pw::ui {

BackgroundJobs::BackgroundJobs(QObject* parent) : QObject(parent) {}

BackgroundJobs::~BackgroundJobs() {
    // A test or an abnormal end may leave the thread running: it ends at
    // its next Stop check, its calls into the window still carried out.
    pauseGate_.open();
    stop_.request();
    onEnded_ = nullptr;
    waitUntilEnded();
    stop_.clear();
}

bool BackgroundJobs::start(std::function<void()> body, WorkKind kind) {
    if (alive_) return false;
    join();  // ended already; only reaped late
    // A Stop of work that has ended is not for this one.
    stop_.clear();
    alive_ = true;
    work_ = kind;
    thread_ = std::thread([this, body = std::move(body)] {
        try {
            body();
        } catch (const std::exception&) {
            // Only the standard library throws (memory): the work is over.
        }
        // The work is over, whichever way it ended; so is its Stop.
        busy_ = false;
        stop_.clear();
        alive_ = false;
        QMetaObject::invokeMethod(
            this, [this] { reap(); }, Qt::QueuedConnection);
    });
    return true;
}

void BackgroundJobs::requestStop() {
    busy_ = false;
    stop_.request();
}

bool BackgroundJobs::confirmStop(Prompter& prompter, QWidget* dialogParent) {
    if (!busy_) return false;
    // The work waits while the question is open.
    pauseGate_.close();
    const bool confirmed = prompter.askYesNo(dialogParent, QString::fromUtf8(kAskStop), PromptIcon::Information);
    const bool stopped = confirmed && busy_;
    if (stopped) requestStop();
    pauseGate_.open();
    return stopped;
}

void BackgroundJobs::reap() {
    if (!alive_) join();
}

void BackgroundJobs::join() {
    if (!thread_.joinable()) return;
    thread_.join();
    const WorkKind ended = work_;
    work_ = WorkKind::None;
    if (onEnded_) onEnded_(ended);
}

void BackgroundJobs::waitUntilEnded() {
    // The thread may be waiting for the window: keep handling its calls.
    // The ended handler may start work queued behind the ended one.
    do {
        while (alive_) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        join();
    } while (alive_);
}

}  // namespace pw::ui
