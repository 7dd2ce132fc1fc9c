#pragma once
// --date-format: dates and times written with a strftime-like pattern.
// Conversions:
//   %Y year (4 digits)   %y year (2 digits)   %m month (01-12)
//   %b month name (Jan-Dec)   %d day (01-31)
//   %H hour (00-23)      %I hour (01-12)      %p AM or PM
//   %M minute            %S second            %f fraction of a second
//                                             (the digits the type keeps:
//                                             3 for datetime, 0-7 for
//                                             datetime2/datetimeoffset)
//   %z offset (+hh:mm; empty for types without one)
//   %F = %Y-%m-%d        %T = %H:%M:%S        %% a percent sign
// It applies to date, datetime, smalldatetime, datetime2 and
// datetimeoffset values (a date's time of day is 00:00:00; a
// datetimeoffset is shown in its own offset's local time); time values
// keep their ISO text. The parts are those of the value's ISO text, so
// rounding (datetime's 1/300 s) is the formatter's.

#include <string>

#include "values/Value.h"

namespace pw::cli {

// Whether `pattern` uses only the conversions above; false with `error`.
bool checkDateFormat(const std::string& pattern, std::string& error);

// Whether --date-format applies to values of `kind`.
bool takesDateFormat(ValueKind kind);

// Appends `value` (a kind takesDateFormat accepts, not NULL) written with
// `pattern` (checked).
void appendFormattedDate(std::string& out, const Value& value, const std::string& pattern);

}  // namespace pw::cli
