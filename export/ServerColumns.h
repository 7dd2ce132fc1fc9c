#pragma once
// The columns a table gets on a database server (PostgreSQL, MariaDB), and
// the text each value is sent as. One source column becomes one or more
// server columns, chosen so that nothing is lost:
//   - the value in the server's nearest type (ServerPart::Value);
//   - for datetime2(7), time(7) and datetimeoffset(7), whose seventh digit
//     the servers cannot hold (both keep microseconds), "<name>_exact": the
//     full text, filled only where the seventh digit is not zero;
//   - for datetimeoffset, "<name>_offset": the original offset in minutes
//     (the value itself is stored as its UTC instant);
//   - on PostgreSQL, whose text cannot hold U+0000, "<name>_bytes": the
//     exact UTF-8 bytes of the values that hold one (the text column keeps
//     the value without it). Added when the first such value arrives.
// The text of a value is the server's own output form where one is cheap
// to match, so that the read-back check can compare what was sent with
// what the server holds.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "export/ExportModel.h"

namespace pw {

enum class ServerKind { Postgres, MariaDb };

enum class ServerPart { Value, ExactText, OffsetMinutes, NulBytes };

// How the read-back check compares a column.
enum class CheckMeasure {
    Count,   // the number of non-NULL values
    Sum,     // and their exact sum (integers, decimal, money, bit)
    Length,  // and the sum of their lengths in bytes (text, binary)
};

struct ServerColumn {
    std::string name;
    std::string type;   // the declared server type
    size_t source = 0;  // the schema column it comes from
    ServerPart part = ServerPart::Value;
    CheckMeasure measure = CheckMeasure::Count;
    int sumScale = 0;    // CheckMeasure::Sum: the scale of the sum's digits
    bool bytes = false;  // sent as bytes (bytea, BLOB)
    bool xml = false;    // PostgreSQL xml (loaded as text, checked, then converted)
};

// A computed column that is not persisted has no value to load: left out.
bool isLeftOut(const TableColumn& column);
// "computed columns without a stored value left out: A, B" ("" for none).
std::string leftOutColumnsNote(const TableSchema& table);

// The server columns of `table`, in order (companions follow the table's
// own columns).
std::vector<ServerColumn> serverColumnsOf(const TableSchema& table, ServerKind kind);

// The companion "<name>_bytes" of a text column, named apart from `taken`.
ServerColumn nulBytesColumnOf(const ServerColumn& text, const std::vector<ServerColumn>& taken);

// Whether the text column `column` needs its U+0000 companion for `value`.
bool holdsNul(const Value& value);

// One value as sent. `null` when the server gets NULL; `unwritable` when
// the value could not be written as what it is (written as NULL, counted).
struct ServerCell {
    bool null = true;
    bool unwritable = false;
    bool nulRemoved = false;  // a text whose U+0000 were left out (see NulBytes)
    std::string_view data;    // text, or the raw bytes of a bytes column
};

// The cell of `value` for `column`; `scratch` (at least kServerScratchBytes
// long) holds the text when it is made here.
constexpr size_t kServerScratchBytes = 160;
ServerCell serverCellOf(const Value& value, const ServerColumn& column, ServerKind kind, char* scratch,
                        std::string& textScratch);

}  // namespace pw
