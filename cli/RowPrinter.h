#pragma once
// The lines `rows` writes for a table, in the row-text dialects of
// export/RowText.h (tsv, csv: the CSV export's dialect) and in the command
// line's own forms:
// - json: one array of objects, as `sqlite3 -json` writes them: "[" then
//   one object per line ({"column":value,…}), "," between lines, "]" at
//   the end ("[]" for no rows);
// - jsonl: one object per line, nothing around them;
// - insert: one INSERT statement per row with the SQL export's literals,
//   between SET IDENTITY_INSERT ON and OFF when the table has an identity
//   column.
// JSON keys are the column names; a name that is empty or repeats an
// earlier one is "_col<column id>". A computed column that is not
// persisted has no value: json shows its expression as
// {"computed":"(expression)"}, never as a value of the column. The options (--no-header, --delimiter,
// --null, --date-format, --binary) change only what they name; without
// them a tsv or csv line is the byte-exact line of export/RowText.h.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/TableSelection.h"
#include "rows/RowBatch.h"

namespace pw::cli {

enum class RowFormat { Tsv, Csv, Json, JsonLines, Insert };
enum class BinaryText { Hex, Base64, Raw };

struct RowPrinterOptions {
    RowFormat format = RowFormat::Tsv;
    bool header = true;                   // tsv, csv
    bool provenance = false;              // _file, _page, _slot, _state after the columns
    char delimiter = ',';                 // csv
    std::optional<std::string> nullText;  // tsv, csv: NULL written as this text
    std::string dateFormat;               // empty: ISO text (see cli/DateFormat.h)
    BinaryText binary = BinaryText::Hex;  // "0x…", base64, or the bytes as they are
};

class RowPrinter {
public:
    RowPrinter(RowPrinterOptions options, const TableSelection& selection);

    // What comes before the first row (the header line, "[" …).
    std::string begin() const;
    // One row, with its line end (and, in json, the separator from the
    // row before).
    void appendRow(std::string& out, const RowView& row);
    // One row's line without the separator from the row before: safe to
    // call from several threads at once, each with its own `scratch`.
    void appendLine(std::string& out, const RowView& row, std::string& scratch) const;
    // What stands between two rows' lines (json: ",\n").
    std::string_view rowSeparator() const;
    // What comes after the last row.
    std::string end() const;

private:
    void appendText(std::string& out, const Value& value, bool& replaced) const;
    // Whether the value's text (no date pattern) holds only bytes no format escapes.
    bool plainText(const Value& value) const;
    void appendProvenance(std::string& out, const RowOrigin& origin) const;

    RowPrinterOptions options_;
    std::vector<std::string> names_;     // column names
    std::vector<std::string> jsonKeys_;  // "\"OrderID\":"
    std::vector<bool> expressionOnly_;   // computed and not persisted: the value is its expression
    std::vector<size_t> insertColumns_;  // columns an INSERT names
    std::string insertHead_;             // "INSERT INTO [dbo].[T] ([a], [b]) VALUES ("
    std::string identityTable_;          // "[dbo].[T]" when the table has an identity column
    uint64_t rows_ = 0;
    std::string text_;
};

}  // namespace pw::cli
