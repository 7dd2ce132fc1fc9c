#pragma once
// A target of the export: receives each table's schema, its rows as typed
// values, and at the end the foreign keys and module definitions. Writers
// never read display text back: each binds or writes the value's payload.

#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportModel.h"
#include "values/RowBatch.h"

namespace pw {

// How beginTable went.
enum class TableStart {
    Ready,    // rows may follow
    Skipped,  // this table cannot be written (error() says why); the others can
    Failed,   // the target cannot be written at all (error() says why)
};

class TableWriter {
public:
    virtual ~TableWriter() = default;
    virtual TableStart beginTable(const TableSchema& table) = 0;
    // One value per column of the table's schema. False with error() set
    // when the target cannot be written.
    virtual bool writeRow(const RowView& row) = 0;
    virtual bool endTable() = 0;
    // After the last table: foreign keys (all tables exist by then) and the
    // definitions of views, procedures, functions and triggers.
    virtual bool finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) = 0;
    // Values written as NULL because they could not be written as what
    // they are (see isWritableValue), over the writer's life.
    uint64_t undecodableValues() const { return undecodable_; }
    const std::string& error() const { return error_; }
    // The output that exists and was not replaced (no overwrite), when that
    // is why the target cannot be written; empty otherwise.
    const std::string& existingOutput() const { return existingOutput_; }
    // Where the current table went (file path).
    virtual std::string currentPath() const = 0;

protected:
    std::string error_;
    std::string existingOutput_;
    uint64_t undecodable_ = 0;
};

}  // namespace pw
