#pragma once
// Loads the tables into a MariaDB database through its C client: per
// table, CREATE TABLE (InnoDB, utf8mb4 with binary comparison, so that no
// key the source held refuses its rows), then one transaction of
// multi-row INSERT statements, the read-back check (ServerLoadCheck) and
// COMMIT; then keys and AUTO_INCREMENT for identity columns. MariaDB
// commits DDL on its own, so a table that fails after its CREATE is
// dropped again (through a new connection when the old one was lost): the
// server never keeps a half-loaded table. Tables of schemas other than dbo
// are named "schema.name" (MariaDB has no schemas inside a database).
// Foreign keys are added at the end without checking existing rows.

#include <optional>
#include <string>
#include <vector>

#include "export/ExportOptions.h"
#include "export/ServerAddress.h"
#include "export/ServerColumns.h"
#include "export/ServerLoadCheck.h"
#include "export/TableWriter.h"

struct st_mysql;

namespace pw {

class MariaDbWriter : public TableWriter {
public:
    explicit MariaDbWriter(ExportOptions options);
    ~MariaDbWriter() override;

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

    static std::string testConnection(const std::string& address);
    static std::string quoteName(const std::string& name);

private:
    // Statement bytes at most before an INSERT is sent (a longer row goes alone).
    static constexpr size_t kStatementBytes = 4 << 20;

    bool connect();
    bool execute(const std::string& sql);
    bool flushInsert();
    void abandonTable(const std::string& why);
    void addKeys();
    std::string serverTableName(const TableSchema& table) const;

    ExportOptions options_;
    std::optional<MariaDbAddress> address_;
    st_mysql* connection_ = nullptr;
    TableSchema table_;
    std::string tableName_;
    bool created_ = false;
    std::vector<ServerColumn> columns_;
    ServerLoadCheck check_;
    std::string insertHead_;
    std::string statement_;
    std::string note_;
    std::string textScratch_;
};

}  // namespace pw
