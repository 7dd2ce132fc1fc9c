#pragma once
// One SQLite database file with a table per recovered table (named by its
// output name: "Orders", "Sales.Orders"), the rows of each table in one
// transaction, and the table "pagewright_definitions" (name, type,
// definition, schema) of the views, procedures, functions and triggers.
//
// Column types, and what each value is bound as (never text read back):
//   tinyint smallint int bigint bit   INTEGER   the integer (bit 0/1)
//   real float                        REAL      the floating value (a real widened exactly)
//   decimal(p,s) numeric(p,s)         DECIMAL_TEXT(p,s)   TEXT: every digit
//   money smallmoney                  DECIMAL_TEXT(19,4) / DECIMAL_TEXT(10,4)
//   binary varbinary image timestamp, hierarchyid geometry geography and
//   other CLR types                   BLOB      the bytes
//   sql_variant                       (none)    by the value's own base type
//   char … ntext xml, uniqueidentifier, date and time types
//                                     TEXT      UTF-8 (length given, so U+0000 stays);
//                                               date-times ISO 8601 ("2024-01-31 13:05:00.000")
// Decimal and money values are kept as text because SQLite's numbers are
// 64-bit integers and doubles: a decimal(38,0) or a money value near its
// limits would lose digits. The declared type contains "TEXT", which gives
// the column TEXT affinity (SQLite never turns the digits into a number),
// and carries the precision and scale for readers of the schema.
// Values that cannot be written as what they are become NULL and are
// counted (undecodableValues); so is a value larger than SQLite's limit.

#include <string>
#include <vector>

#include "export/ExportOptions.h"
#include "export/TableWriter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pw {

class SqliteWriter : public TableWriter {
public:
    explicit SqliteWriter(ExportOptions options);
    ~SqliteWriter() override;

    TableStart beginTable(const TableSchema& table) override;
    bool writeRow(const RowView& row) override;
    // The texts of the values SQLite takes as text though they are no
    // text (decimal and money digits, date-times, GUIDs), made ahead;
    // writeBatch binds them.
    void prepareBatch(RowBatch& rows, ColumnMap columns) const override;
    bool writeBatch(const RowBatch& rows, ColumnMap columns) override;
    bool endTable() override;
    bool finish(const std::vector<TableSchema>& tables, const std::vector<ModuleDefinition>& modules) override;
    std::string currentPath() const override { return options_.outputPath; }

    // The declared SQLite type of a recovered column ("" for sql_variant).
    static std::string sqliteType(const ColumnSchema& column);

    // The table of module definitions the writer adds.
    static constexpr const char* kDefinitionsTable = "pagewright_definitions";

private:
    // Rows per INSERT statement at most (SQLite's parameter limit may allow
    // fewer): one statement and step for many rows.
    static constexpr size_t kMostRowsPerInsert = 32;

    bool open();
    bool execute(const std::string& sql);
    // The INSERT statement of `rows` rows (a power of two), prepared on
    // first use; null with error() set when SQLite refuses it.
    sqlite3_stmt* insertFor(size_t rows);
    void finalizeInserts();
    // Binds a value whose text (when it is bound as one) is `text`.
    void bindPrepared(sqlite3_stmt* insert, int slot, const Value& value, std::string_view text);
    bool step(sqlite3_stmt* insert);

    ExportOptions options_;
    sqlite3* db_ = nullptr;
    std::string tableName_;
    std::vector<sqlite3_stmt*> inserts_;  // by log2 of their rows
    size_t rowsPerInsert_ = 1;
    bool inTransaction_ = false;
    std::vector<std::string> scratch_;
    size_t columnCount_ = 0;
};

}  // namespace pw
