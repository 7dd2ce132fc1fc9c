#include "values/DateTimeText.h"

#include <cstring>

namespace pw {
namespace {

constexpr int kMaxScale = 7;
constexpr uint64_t kPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

int clampScale(int scale) { return scale < 0 ? 0 : (scale > kMaxScale ? kMaxScale : scale); }

bool isLeap(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `value` in at least `width` digits (zeros before it) at `p`; returns the
// end. At most 20 digits of the value and 20 of padding.
char* putDigits(char* p, uint64_t value, int width) {
    char buffer[24];
    int length = 0;
    do {
        buffer[length++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && length < 20);
    for (int i = length; i < width && i < 20; ++i) *p++ = '0';
    while (length > 0) *p++ = buffer[--length];
    return p;
}

// Two digits of 0 … 99.
char* putTwo(char* p, uint64_t value) {
    p[0] = char('0' + value / 10);
    p[1] = char('0' + value % 10);
    return p + 2;
}

// "yyyy-mm-dd" (the year in at least four digits); nothing outside
// 0001-01-01 … 9999-12-31.
char* putCivilDate(char* p, int64_t daysSince0001) {
    if (daysSince0001 < 0 || daysSince0001 > kLastDay) return p;
    // Rows of a table often share their dates: the last one made by this
    // thread is kept.
    thread_local int64_t lastDay = -1;
    thread_local char lastText[10];
    if (daysSince0001 != lastDay) {
        const CivilDate date = civilFromDays(daysSince0001);
        char* q = putDigits(lastText, uint64_t(date.year), 4);
        *q++ = '-';
        q = putTwo(q, uint64_t(date.month));
        *q++ = '-';
        putTwo(q, uint64_t(date.day));
        lastDay = daysSince0001;
    }
    std::memcpy(p, lastText, sizeof lastText);
    return p + sizeof lastText;
}

// "hh:mm:ss"; nothing when the hour is above 23.
char* putClock(char* p, uint64_t secondsOfDay) {
    const uint64_t hours = secondsOfDay / 3600;
    if (hours > 23) return p;
    p = putTwo(p, hours);
    *p++ = ':';
    p = putTwo(p, secondsOfDay / 60 % 60);
    *p++ = ':';
    return putTwo(p, secondsOfDay % 60);
}

char* putFraction(char* p, uint64_t fraction, int scale) {
    if (scale <= 0) return p;
    *p++ = '.';
    return putDigits(p, fraction % kPowersOfTen[clampScale(scale)], clampScale(scale));
}

// Date and time as seconds since 0001-01-01 plus a fraction.
char* putTimestamp(char* p, int64_t totalSeconds, uint64_t fraction, int scale) {
    if (totalSeconds >= 0) {
        char* date = putCivilDate(p, totalSeconds / kSecondsPerDay);
        if (date != p) {
            *date++ = ' ';
            p = putClock(date, uint64_t(totalSeconds % kSecondsPerDay));
        }
    }
    return putFraction(p, fraction, scale);
}

template <typename Put>
void appendPut(std::string& out, Put put) {
    char text[kMostDateTimeTextBytes];
    out.append(text, size_t(put(text) - text));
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

char* putDateText(char* p, int64_t daysSince0001) { return putCivilDate(p, daysSince0001); }

char* putTimeText(char* p, uint64_t units, int scale) {
    const uint64_t unit = powerOfTen(scale);
    p = putClock(p, units / unit);
    return putFraction(p, units % unit, clampScale(scale));
}

char* putDateTimeText(char* p, int64_t daysSince1900, int64_t ticks) {
    if (ticks < 0) ticks = 0;
    // One tick is 1/300 s; the server shows it rounded to whole milliseconds.
    const int64_t milliseconds = (ticks * 10 + 1) / 3;
    char* date = putCivilDate(p, daysSince1900 + kDaysFrom0001To1900);
    if (date == p) return p;
    *date++ = ' ';
    char* clock = putClock(date, uint64_t(milliseconds / 1000));
    if (clock == date) return p;
    *clock++ = '.';
    return putDigits(clock, uint64_t(milliseconds % 1000), 3);
}

char* putSmallDateTimeText(char* p, int64_t daysSince1900, int64_t minutes) {
    char* date = putCivilDate(p, daysSince1900 + kDaysFrom0001To1900);
    if (date == p) return p;
    *date++ = ' ';
    char* clock = putClock(date, uint64_t(minutes < 0 ? 0 : minutes) * 60);
    return clock == date ? p : clock;
}

char* putDateTime2Text(char* p, int64_t daysSince0001, uint64_t units, int scale) {
    const uint64_t unit = powerOfTen(scale);
    return putTimestamp(p, daysSince0001 * kSecondsPerDay + int64_t(units / unit), units % unit, clampScale(scale));
}

char* putDateTimeOffsetText(char* p, int64_t daysSince0001, uint64_t units, int scale, int offsetMinutes) {
    const uint64_t unit = powerOfTen(scale);
    // The value is stored in UTC; the local time carries into the date.
    const int64_t seconds = daysSince0001 * kSecondsPerDay + int64_t(units / unit) + int64_t(offsetMinutes) * 60;
    p = putTimestamp(p, seconds, units % unit, clampScale(scale));
    const int minutes = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    *p++ = ' ';
    *p++ = offsetMinutes < 0 ? '-' : '+';
    p = putDigits(p, uint64_t(minutes / 60), 2);
    *p++ = ':';
    return putDigits(p, uint64_t(minutes % 60), 2);
}

void appendDateTimeText(std::string& out, int64_t daysSince1900, int64_t ticks) {
    appendPut(out, [&](char* p) { return putDateTimeText(p, daysSince1900, ticks); });
}

bool dateTimePartsValid(int64_t daysSince0001, uint64_t units, int scale) {
    return daysSince0001 >= 0 && daysSince0001 <= kLastDay && units / powerOfTen(scale) < uint64_t(kSecondsPerDay);
}

}  // namespace pw
