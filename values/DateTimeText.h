#pragma once
// Text of the date and time types, on the proleptic Gregorian calendar,
// from the parts the row decoder keeps (see Value). Fractions of a second
// are shown with exactly `scale` digits; a time zone offset as " +hh:mm".
// The decoder checks the ranges (dateTimePartsValid); given parts out of
// range these functions still write a bounded text.

#include <cstddef>
#include <cstdint>
#include <string>

namespace pw {

constexpr int64_t kDaysFrom0001To1900 = 693595;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kLastDay = 3652058;  // 9999-12-31 counted from 0001-01-01

struct CivilDate {
    int64_t year = 1;
    int month = 1;
    int day = 1;
};
CivilDate civilFromDays(int64_t daysSince0001);
// 10^scale for scale 0..7 (scales above 7 count as 7).
uint64_t powerOfTen(int scale);

// datetime: "yyyy-mm-dd hh:mm:ss.mmm", 1/300 s ticks rounded to whole
// milliseconds as the server rounds them (.000, .003, .007).
void appendDateTimeText(std::string& out, int64_t daysSince1900, int64_t ticks);

// The texts of the date and time types written at `p` (room for
// kMostDateTimeTextBytes); each returns the end of what it wrote.
// date: "yyyy-mm-dd"; time(scale): "hh:mm:ss[.fffffff]" of `units`
// 10^-scale seconds; datetime as above; smalldatetime: "yyyy-mm-dd
// hh:mm:ss"; datetime2(scale): "yyyy-mm-dd hh:mm:ss[.fffffff]";
// datetimeoffset(scale): the UTC parts shown as local time (the offset
// carried into the date) followed by " +hh:mm".
constexpr size_t kMostDateTimeTextBytes = 64;
char* putDateText(char* p, int64_t daysSince0001);
char* putTimeText(char* p, uint64_t units, int scale);
char* putDateTimeText(char* p, int64_t daysSince1900, int64_t ticks);
char* putSmallDateTimeText(char* p, int64_t daysSince1900, int64_t minutes);
char* putDateTime2Text(char* p, int64_t daysSince0001, uint64_t units, int scale);
char* putDateTimeOffsetText(char* p, int64_t daysSince0001, uint64_t units, int scale, int offsetMinutes);

// Whether parts read from storage form a value the type can hold.
bool dateTimePartsValid(int64_t daysSince0001, uint64_t units, int scale);

}  // namespace pw
