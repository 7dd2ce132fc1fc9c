#pragma once
// The whole-file mapping pass of the opened database, run on a thread of its
// own once the tree of the fast open is shown, then the survey of lost and
// found (orphan allocation units) it makes possible. The user browses and
// reads tables meanwhile: readers that need the map wait for this pass (see
// storage/DatabaseFile.h).
//
// The pass has its own Stop (cancel) and its own progress, and never waits
// for the window: its reports are queued to the window's thread and carry
// the ticket of the pass they belong to, so a report of a cancelled pass is
// dropped. cancel() returns once the thread has ended; the database may be
// released then.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "rows/LostAndFound.h"

namespace pw {
class OpenedDatabase;
}

namespace pw::ui {

class BackgroundMapping : public QObject {
    Q_OBJECT
public:
    explicit BackgroundMapping(QObject* parent = nullptr);
    ~BackgroundMapping() override;

    // Window thread: the pass's progress in percent (first 0, last 100).
    void setProgressHandler(std::function<void(int percent)> handler) { onProgress_ = std::move(handler); }
    // Window thread: the pass ended (or the file was mapped already) and
    // the survey found these units (none: empty).
    void setFinishedHandler(std::function<void(std::vector<LostUnit> lost)> handler) {
        onFinished_ = std::move(handler);
    }

    // Starts the pass over `database` (a pass still running is cancelled
    // first). A file mapped already is only surveyed, without progress.
    // `database` must stay open until the finished handler ran or cancel()
    // returned.
    void start(const OpenedDatabase& database);
    // Ends the running pass and waits for its thread; what it would still
    // report is dropped.
    void cancel();
    // A pass or its survey runs, or its result has not been handed over.
    bool isRunning() const { return running_; }

private:
    class ProgressSink;
    void finish(uint64_t ticket, std::vector<LostUnit> lost);

    std::function<void(int)> onProgress_;
    std::function<void(std::vector<LostUnit>)> onFinished_;
    std::thread thread_;
    std::atomic<bool> cancel_{false};
    uint64_t ticket_ = 0;
    bool running_ = false;
};

}  // namespace pw::ui
