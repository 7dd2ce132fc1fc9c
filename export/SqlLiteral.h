#pragma once
// T-SQL literals from typed values, exact and independent of the server's
// language and date format settings:
//   NULL · bit 1/0 · integers, decimal and money digits as they are ·
//   float and real as the shortest digits that read back to the same
//   value (a float without an exponent gets "E0", so that the server reads
//   an approximate number and not a decimal) · dates and times as quoted
//   ISO 8601 ('2024-01-31T13:05:00.000', '2020-01-02T03:04:05.1234567-05:30',
//   '0001-01-01', '23:59:59.9999999') · GUIDs quoted · binary 0x… ·
//   text and xml N'…' with quotes doubled; a U+0000 in a text is written as
//   NCHAR(0) joined to the rest (a script holds no NUL byte).
// A value of a sql_variant column is written as CAST(literal AS base type)
// where the bare literal would give the variant another base type.

#include <string>
#include <string_view>

#include "values/Value.h"

namespace pw {

// Appends the literal of `value`. False when the value cannot be written
// as what it is (see isWritableValue): "NULL" is appended and the caller
// counts it.
bool appendSqlLiteral(std::string& out, const Value& value);

// N'It''s': every single quote doubled (the text must hold no U+0000).
std::string unicodeStringLiteral(std::string_view text);

}  // namespace pw
