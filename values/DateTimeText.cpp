#include "values/DateTimeText.h"

namespace pw {
namespace {

constexpr int kMaxScale = 7;
constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

int clampScale(int scale) { return scale < 0 ? 0 : (scale > kMaxScale ? kMaxScale : scale); }

bool isLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void appendDigits(std::string& out, uint64_t value, int width) {
    char buffer[24];
    int length = 0;
    do {
        buffer[length++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && length < 20);
    for (int i = length; i < width; ++i) out.push_back('0');
    while (length > 0) out.push_back(buffer[--length]);
}

// Date and time as seconds since 0001-01-01 plus a fraction.
void appendTimestamp(std::string& out, int64_t totalSeconds, uint64_t fraction, int scale) {
    if (totalSeconds >= 0) {
        std::string::size_type mark = out.size();
        if (appendCivilDate(out, totalSeconds / kSecondsPerDay)) {
            out.push_back(' ');
            appendClock(out, uint64_t(totalSeconds % kSecondsPerDay));
        } else {
            out.resize(mark);
        }
    }
    appendFraction(out, fraction, scale);
}

}  // namespace

uint64_t powerOfTen(int scale) { return kPowersOfTen[clampScale(scale)]; }

CivilDate civilFromDays(int64_t days) {
    CivilDate date;
    if (days < 0) days = 0;
    int64_t n400 = days / 146097;
    int64_t rest = days % 146097;
    int64_t n100 = rest / 36524;
    if (n100 > 3) n100 = 3;
    rest -= n100 * 36524;
    int64_t n4 = rest / 1461;
    rest -= n4 * 1461;
    int64_t n1 = rest / 365;
    if (n1 > 3) n1 = 3;
    rest -= n1 * 365;
    date.year = n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1;
    static constexpr int kCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    static constexpr int kLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    const int* table = isLeap(date.year) ? kLeap : kCommon;
    int month = 1;
    while (month < 12 && rest >= table[month]) ++month;
    date.month = month;
    date.day = int(rest - table[month - 1]) + 1;
    return date;
}

int64_t daysFromCivil(int64_t year, int month, int day) {
    static constexpr int kCommon[13] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
    static constexpr int kLeap[13] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};
    const int64_t y = year - 1;
    const int64_t before = y * 365 + y / 4 - y / 100 + y / 400;
    const int* table = isLeap(year) ? kLeap : kCommon;
    const int m = month < 1 ? 1 : (month > 12 ? 12 : month);
    return before + table[m - 1] + day - 1;
}

bool appendCivilDate(std::string& out, int64_t daysSince0001) {
    if (daysSince0001 < 0 || daysSince0001 > kLastDay) return false;
    CivilDate date = civilFromDays(daysSince0001);
    appendDigits(out, uint64_t(date.year), 4);
    out.push_back('-');
    appendDigits(out, uint64_t(date.month), 2);
    out.push_back('-');
    appendDigits(out, uint64_t(date.day), 2);
    return true;
}

bool appendClock(std::string& out, uint64_t secondsOfDay) {
    uint64_t hours = secondsOfDay / 3600;
    if (hours > 23) return false;
    appendDigits(out, hours, 2);
    out.push_back(':');
    appendDigits(out, secondsOfDay / 60 % 60, 2);
    out.push_back(':');
    appendDigits(out, secondsOfDay % 60, 2);
    return true;
}

void appendFraction(std::string& out, uint64_t fraction, int scale) {
    if (scale <= 0) return;
    out.push_back('.');
    appendDigits(out, fraction % kPowersOfTen[clampScale(scale)], clampScale(scale));
}

void appendDateText(std::string& out, int64_t daysSince0001) { appendCivilDate(out, daysSince0001); }

void appendTimeText(std::string& out, uint64_t units, int scale) {
    const uint64_t unit = powerOfTen(scale);
    std::string::size_type mark = out.size();
    if (!appendClock(out, units / unit)) out.resize(mark);
    appendFraction(out, units % unit, clampScale(scale));
}

void appendDateTimeText(std::string& out, int64_t daysSince1900, int64_t ticks) {
    if (ticks < 0) ticks = 0;
    // One tick is 1/300 s; the server shows it rounded to whole milliseconds.
    const int64_t milliseconds = (ticks * 10 + 1) / 3;
    std::string::size_type mark = out.size();
    if (!appendCivilDate(out, daysSince1900 + kDaysFrom0001To1900)) return;
    out.push_back(' ');
    if (!appendClock(out, uint64_t(milliseconds / 1000))) {
        out.resize(mark);
        return;
    }
    out.push_back('.');
    appendDigits(out, uint64_t(milliseconds % 1000), 3);
}

void appendSmallDateTimeText(std::string& out, int64_t daysSince1900, int64_t minutes) {
    std::string::size_type mark = out.size();
    if (!appendCivilDate(out, daysSince1900 + kDaysFrom0001To1900)) return;
    out.push_back(' ');
    if (!appendClock(out, uint64_t(minutes < 0 ? 0 : minutes) * 60)) out.resize(mark);
}

void appendDateTime2Text(std::string& out, int64_t daysSince0001, uint64_t units, int scale) {
    const uint64_t unit = powerOfTen(scale);
    appendTimestamp(out, daysSince0001 * kSecondsPerDay + int64_t(units / unit), units % unit, clampScale(scale));
}

void appendDateTimeOffsetText(std::string& out, int64_t daysSince0001, uint64_t units, int scale,
                              int offsetMinutes) {
    const uint64_t unit = powerOfTen(scale);
    // The value is stored in UTC; the local time carries into the date.
    int64_t seconds = daysSince0001 * kSecondsPerDay + int64_t(units / unit) + int64_t(offsetMinutes) * 60;
    appendTimestamp(out, seconds, units % unit, clampScale(scale));
    int minutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    out.push_back(' ');
    out.push_back(offsetMinutes < 0 ? '-' : '+');
    appendDigits(out, uint64_t(minutes / 60), 2);
    out.push_back(':');
    appendDigits(out, uint64_t(minutes % 60), 2);
}

bool dateTimePartsValid(int64_t daysSince0001, uint64_t units, int scale) {
    return daysSince0001 >= 0 && daysSince0001 <= kLastDay && units / powerOfTen(scale) < uint64_t(kSecondsPerDay);
}

}  // namespace pw
