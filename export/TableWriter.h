#pragma once
// A target of the export: receives each table's schema, its rows as typed
// values, and at the end the foreign keys and module definitions. Writers
// never read display text back: each binds or writes the value's payload.

#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportModel.h"
#include "export/ExportSummary.h"
#include "rows/RowBatch.h"

namespace pw {

// How beginTable went.
enum class TableStart {
    Ready,    // rows may follow
    Skipped,  // this table cannot be written (error() says why); the others can
    Failed,   // the target cannot be written at all (error() says why)
};

// Which delivered value each column of the schema takes (null: the values
// as delivered, one per column).
using ColumnMap = const std::vector<size_t>*;

// The row `index` of `rows` as the schema's columns see it; `scratch` holds
// the values when they are rearranged.
inline RowView mappedRow(const RowBatch& rows, size_t index, ColumnMap columns, std::vector<Value>& scratch) {
    RowView row = rows.row(index);
    if (!columns) return row;
    scratch.resize(columns->size());
    for (size_t c = 0; c < columns->size(); ++c)
        scratch[c] = (*columns)[c] < row.size() ? row[(*columns)[c]] : Value::null();
    return RowView(scratch.data(), scratch.size(), &rows.origin(index));
}

class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual TableStart beginTable(const TableSchema& table) = 0;
    // One value per column of the table's schema. False with error() set
    // when the target cannot be written.
    virtual bool writeRow(const RowView& row) = 0;
    // Work on a batch done ahead of writing it, on the thread that decoded
    // it (formatting its rows into rows.prepared()). Runs for several
    // batches at once, so it only reads what beginTable set up. The
    // default does nothing.
    virtual void prepareBatch(RowBatch& rows, ColumnMap columns) const;
    // Writes every row of a batch that prepareBatch saw, in order. False
    // with error() set when the target cannot be written. The default
    // writes row by row.
    virtual bool writeBatch(const RowBatch& rows, ColumnMap columns);
    virtual bool endTable() = 0;
    // After the last table: foreign keys (all tables exist by then) and the
    // definitions of views, procedures, functions and triggers.
    virtual bool finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) = 0;
    // Last of all, however the export ended (after finish, or after a
    // table that stopped or failed): records the account of every table
    // inside the output and closes it. Best effort after a failure: false
    // with error() set when the account could not be written.
    virtual bool writeOutcome(const ExportSummary& summary) = 0;
    // Values written as NULL because they could not be written as what
    // they are (see isWritableValue), over the writer's life.
    uint64_t undecodableValues() const { return undecodable_; }
    const std::string& error() const { return error_; }
    // The output that exists and was not replaced (no overwrite), when that
    // is why the target cannot be written; empty otherwise.
    const std::string& existingOutput() const { return existingOutput_; }
    // Where the current table went (file path).
    virtual std::string currentPath() const = 0;
    // What the summary says about the table just ended beyond its rows
    // (values a server target kept in a companion column, keys it refused).
    virtual std::string tableNote() const { return {}; }

protected:
    std::string error_;
    std::string existingOutput_;
    uint64_t undecodable_ = 0;
};

}  // namespace pw
