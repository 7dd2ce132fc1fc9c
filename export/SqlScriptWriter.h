#pragma once
// Writes T-SQL scripts that sqlcmd can run against an empty database:
// the schemas other than dbo, CREATE TABLE with keys, defaults and checks,
// the rows as INSERT statements (batches of at most 1000 rows, or one row
// per statement in compatible mode) with literals made from the values'
// payloads (export/SqlLiteral.h), then foreign keys and module
// definitions, separated by GO.

#include <cstdio>
#include <set>
#include <string>

#include "base/CollationList.h"
#include "catalog/TableColumn.h"
#include "export/ExportNames.h"
#include "export/ExportOptions.h"
#include "export/TableWriter.h"

namespace pw {

class SqlScriptWriter : public TableWriter {
public:
    // `collations` names column collations; `databaseCollationId` is the one
    // columns need not repeat.
    SqlScriptWriter(ExportOptions options, CollationList collations, int64_t databaseCollationId);
    ~SqlScriptWriter() override;

    TableStart beginTable(const TableSchema& table) override;
    bool writeRow(const RowView& row) override;
    // The rows' value lists, made ahead; writeBatch joins them into INSERT
    // statements.
    void prepareBatch(RowBatch& rows, ColumnMap columns) const override;
    bool writeBatch(const RowBatch& rows, ColumnMap columns) override;
    bool endTable() override;
    bool finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) override;
    // A closing comment (see scriptOutcomeComment) at the end of the one
    // script, or of the objects' script when there is one per table.
    bool writeOutcome(const ExportSummary& summary) override;
    std::string currentPath() const override { return path_; }

    // The CREATE TABLE statement of a table and its ALTER TABLE statements
    // for defaults and checks, each followed by GO: what the script holds
    // for the table before its rows (the command line's table scripts).
    std::string createTableText(const TableSchema& table) const;

private:
    // The one script's path (not per table).
    std::string scriptPath() const;
    bool openFile(const std::string& path);
    void closeFile();
    void write(std::string_view text);
    void writeSchemaOnce(const std::string& schemaName);
    void flushBatch();
    bool writesRows() const;
    // "(literal, literal …)" of the row's inserted columns; values that
    // cannot be written as what they are are counted in `undecodable`.
    void appendValueList(std::string& out, const RowView& row, uint64_t& undecodable) const;
    bool writeValueList(std::string_view list);

    ExportOptions options_;
    CollationList collations_;
    int64_t databaseCollationId_;
    FILE* out_ = nullptr;
    std::string path_;
    std::string lastPath_;                  // the last script opened
    std::set<std::string> schemasWritten_;  // in the current file
    NameRegistry tableFiles_;               // per-table script names handed out
    const TableSchema* table_ = nullptr;
    std::vector<size_t> insertColumns_;
    std::string insertHead_;
    bool identity_ = false;
    std::string batch_;
    std::string values_;
    size_t batchRows_ = 0;
    bool writeFailed_ = false;
};

// The script's closing comment: "-- Export complete: 12 tables", or how it
// was stopped or failed, the table and row where it ended, and each table
// not written ("-- Not written: dbo.Orders"). A script without it was cut
// short.
std::string scriptOutcomeComment(const ExportSummary& summary);

// The statement that creates schema `schemaName` when it is missing,
// followed by GO; empty for dbo (and an empty name).
std::string createSchemaText(const std::string& schemaName);

// The CREATE INDEX statements of a table's indexes, each followed by GO, as
// the end of the script holds them (before the foreign keys).
std::string indexesText(const TableSchema& table);

// The ALTER TABLE statements of a table's foreign keys, each followed by
// GO, as the end of the script holds them.
std::string foreignKeysText(const TableSchema& table);

// The T-SQL type of a column as the script declares it: the catalog's
// declared type, with a max type written as its largest fixed length
// (varchar(8000), nvarchar(4000), varbinary(8000)) unless `keepMaxLength`.
std::string scriptColumnType(const ColumnSchema& column, bool keepMaxLength = true);

}  // namespace pw
