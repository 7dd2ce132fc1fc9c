#pragma once
// Rows as lines of text, for the command line's row listing and the CSV
// export. One home for each dialect:
// - tsv: values separated by TAB, lines ended by LF; NULL is \N; TAB, LF,
//   CR and backslash inside a value are written \t, \n, \r and \\.
// - csv (RFC 4180): values separated by commas, lines ended by CR LF; a
//   field is quoted ("" inside) when it is empty or holds a comma, a quote,
//   CR or LF; NULL is an empty unquoted field, so an empty text ("") stays
//   apart from NULL.
// - json: one array per row; NULL is null; booleans true/false; integers
//   within ±2^53 and floating values as JSON numbers (shortest round-trip
//   digits); larger integers, decimal and money digits, dates, GUIDs,
//   binary ("0x…") and texts as JSON strings.
// Values are written through the one formatter (values/ValueText.h). A
// value no writer can write as what it is (see isWritableValue: bytes that
// did not fit the type, parts out of the type's range, a large value left
// unread) is written as NULL, as every export target writes it.
//
// With provenance, four columns follow the table's: _file, _page, _slot
// (-1 for a record found outside the slot array) and _state (live, ghost,
// carved, forwarded, orphan).

#include <string>
#include <string_view>
#include <vector>

#include "rows/RowBatch.h"

namespace pw {

enum class RowTextFormat { Tsv, Csv, Json };

// The end of a line in `format`.
std::string_view lineEnd(RowTextFormat format);

void appendTsvField(std::string& out, std::string_view text);
// A csv field; with another `delimiter` (the command line's --delimiter)
// a field holding that character is quoted as one holding a comma is.
void appendCsvField(std::string& out, std::string_view text, char delimiter = ',');
// The JSON of one value (null, true/false, a number or a string).
void appendJsonValue(std::string& out, const Value& value);
// Whether a row-text line shows `value` as NULL.
bool shownAsNull(const Value& value);

// The header line of column names, with its line end.
void appendHeaderLine(std::string& out, const std::vector<std::string>& names, RowTextFormat format,
                      bool provenance = false);
// One line for `row`, with its line end.
void appendRowLine(std::string& out, const RowView& row, RowTextFormat format, bool provenance = false);

}  // namespace pw
