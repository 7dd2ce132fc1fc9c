#include "cli/LogText.h"

#include "export/RowText.h"
#include "values/DateTimeText.h"

namespace pw::cli {

std::string tsvText(const std::string& text) {
    std::string out;
    appendTsvField(out, text);
    return out;
}

std::string timeText(const LogTime& time) {
    if (!time.valid) return {};
    std::string text;
    appendDateTimeText(text, time.days, time.ticks);
    return text;
}

// The server-clock time moved to UTC by the recorded offset; empty when
// the offset is not known.
std::string utcText(const LogTime& time, const LogWalkResult& result) {
    if (!time.valid || !result.timeZoneKnown) return {};
    constexpr int64_t kTicksPerMinute = int64_t{300} * 60;
    constexpr int64_t kTicksPerDay = kTicksPerMinute * 60 * 24;
    int64_t ticks = int64_t(time.days) * kTicksPerDay + time.ticks - int64_t(result.timeZoneMinutes) * kTicksPerMinute;
    int64_t days = ticks >= 0 ? ticks / kTicksPerDay : -((-ticks + kTicksPerDay - 1) / kTicksPerDay);
    std::string text;
    appendDateTimeText(text, days, ticks - days * kTicksPerDay);
    return text;
}

}  // namespace pw::cli
