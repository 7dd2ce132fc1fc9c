#include "ui/BackgroundMapping.h"

#include <QMetaObject>
#include <exception>
#include <memory>

#include "base/MessageSink.h"
#include "rows/OpenedDatabase.h"

namespace pw::ui {

// The pass's progress, turned into whole percents and queued to the window's
// thread only when the percent changes (at most about a hundred reports).
class BackgroundMapping::ProgressSink : public MessageSink {
public:
    ProgressSink(BackgroundMapping& owner, uint64_t ticket) : owner_(owner), ticket_(ticket) {}

    void setProgressRange(uint32_t lower, uint32_t upper) override {
        lower_ = lower;
        upper_ = upper > lower ? upper : lower;
        report(0);
    }
    void setProgressPos(uint32_t position) override {
        if (upper_ == lower_) return;
        const uint64_t done = position > lower_ ? uint64_t(position - lower_) : 0;
        report(int(std::min<uint64_t>(100, done * 100 / (upper_ - lower_))));
    }

private:
    void report(int percent) {
        if (percent == percent_) return;
        percent_ = percent;
        BackgroundMapping* owner = &owner_;
        const uint64_t ticket = ticket_;
        QMetaObject::invokeMethod(
            owner,
            [owner, ticket, percent] {
                if (ticket == owner->ticket_ && owner->onProgress_) owner->onProgress_(percent);
            },
            Qt::QueuedConnection);
    }

    BackgroundMapping& owner_;
    uint64_t ticket_;
    uint32_t lower_ = 0;
    uint32_t upper_ = 0;
    int percent_ = -1;
};

BackgroundMapping::BackgroundMapping(QObject* parent) : QObject(parent) {}

BackgroundMapping::~BackgroundMapping() { cancel(); }

void BackgroundMapping::start(const OpenedDatabase& database) {
    cancel();
    running_ = true;
    const uint64_t ticket = ++ticket_;
    const OpenedDatabase* opened = &database;
    thread_ = std::thread([this, opened, ticket] {
        auto lost = std::make_shared<std::vector<LostUnit>>();
        const StopSignal stop(cancel_);
        try {
            ProgressSink progress(*this, ticket);
            const bool mapped = opened->file().requestMapping(
                "the desktop application maps the whole file in the background to look for lost and found",
                MappingCause::Asked, stop, progress);
            if (mapped && !stop.requested()) *lost = surveyLostAndFound(*opened, stop);
        } catch (const std::exception&) {
            // Only the standard library throws (memory): no lost and found.
            lost->clear();
        }
        if (stop.requested()) return;  // cancel() joins; nothing is reported
        QMetaObject::invokeMethod(
            this, [this, ticket, lost] { finish(ticket, std::move(*lost)); }, Qt::QueuedConnection);
    });
}

void BackgroundMapping::finish(uint64_t ticket, std::vector<LostUnit> lost) {
    if (ticket != ticket_) return;  // a cancelled pass
    if (thread_.joinable()) thread_.join();
    running_ = false;
    if (onFinished_) onFinished_(std::move(lost));
}

void BackgroundMapping::cancel() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
    cancel_ = false;
    ++ticket_;  // reports still queued are not wanted
    running_ = false;
}

}  // namespace pw::ui
