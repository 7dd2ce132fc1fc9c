#pragma once
// Loads the tables into a PostgreSQL database through libpq: per table one
// transaction that creates it (schema as in the source, or under a
// prefix), loads its rows with COPY (text format), converts xml columns,
// checks what the server holds against what was sent (ServerLoadCheck),
// adds the keys, sets identity sequences past the largest value, and
// commits. A table that fails at any step is rolled back: the server never
// keeps a half-loaded table. Foreign keys are added at the end (NOT VALID:
// recovered rows may have lost the rows they reference).
//
// Column types: see ServerColumns.h and the table in the README. Check
// constraints and defaults are T-SQL: kept as the table's comment.

#include <string>
#include <vector>

#include "export/ExportOptions.h"
#include "export/ServerColumns.h"
#include "export/ServerLoadCheck.h"
#include "export/TableWriter.h"

struct pg_conn;

namespace pw {

class PostgresWriter : public TableWriter {
public:
    explicit PostgresWriter(ExportOptions options);
    ~PostgresWriter() override;

    TableStart beginTable(const TableSchema& table) override;
    bool writeRow(const RowView& row) override;
    bool writeBatch(const RowBatch& rows, ColumnMap columns) override;
    bool endTable() override;
    bool finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) override;
    std::string currentPath() const override;
    std::string tableNote() const override { return note_; }
    // The server holds each table whole or not at all (one transaction per
    // table, checked before its commit); how the export ended is the
    // command's account of loaded and not written tables, not a table here.
    bool writeOutcome(const ExportSummary&) override { return true; }

    // Connects and disconnects: "" when the server accepts the address,
    // else why not.
    static std::string testConnection(const std::string& address);
    static std::string quoteName(const std::string& name);

private:
    bool connect();
    // Runs `sql`; false with error_ set to the server's message.
    bool execute(const std::string& sql);
    bool startCopy();
    bool flushCopy();
    bool endCopy();
    // Ends the failed table: the copy abandoned, the transaction rolled
    // back; error_ names the table and says why.
    void abandonTable(const std::string& why);
    bool addNulCompanion(size_t column);
    bool convertXmlColumns();
    bool checkLoad();
    void addKeys();
    std::string qualifiedName() const;

    ExportOptions options_;
    pg_conn* connection_ = nullptr;
    TableSchema table_;
    std::string schemaName_;
    std::vector<ServerColumn> columns_;
    std::vector<bool> hasNulCompanion_;  // per schema column
    ServerLoadCheck check_;
    std::string buffer_;
    bool copying_ = false;
    bool inTransaction_ = false;
    uint64_t rowsInCopy_ = 0;
    uint64_t nulValues_ = 0;
    std::string note_;
    std::string textScratch_;
};

}  // namespace pw
