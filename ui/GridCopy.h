#pragma once
// The record list's cells as text for the clipboard: the selected rows and
// columns with their headings (presentation/ClipboardText.h), or as T-SQL
// INSERT statements whose literals come from the typed values
// (export/SqlLiteral.h, the export's own literals).

#include <QModelIndexList>
#include <QString>

namespace pw::ui {

class RecordGridModel;

// The rows and columns the selection spans, in view order: every cell of
// them (a cell between selected ones is taken too).
struct CellBlock {
    std::vector<int> rows;
    std::vector<int> columns;
};
CellBlock cellBlockOf(const QModelIndexList& selected);

// Headings, then one line per row.
QString clipboardText(const RecordGridModel& model, const CellBlock& block);
// One INSERT INTO [schema].[table] (...) VALUES (...); per row, with the
// value columns of the block. Values that cannot be written as what they
// are (a large value this listing left unread, bytes that did not fit the
// type) are written NULL, and a comment line before the statements says so.
QString insertStatements(const RecordGridModel& model, const CellBlock& block);

}  // namespace pw::ui
