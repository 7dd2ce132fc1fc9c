#pragma once
// One SQLite database file with a table per recovered table (named by its
// output name: "Orders", "Sales.Orders"), the rows of each table in one
// transaction, and the table "pagewright_definitions" (name, type,
// definition, schema) of the views, procedures, functions and triggers.
//
// Column types, and what each value is bound as (never text read back):
//   tinyint smallint int bigint bit   INTEGER   the integer (bit 0/1)
//   real float                        REAL      the floating value (a real widened exactly)
//   decimal(p,s) numeric(p,s)         REAL DECIMAL(p,s)   the nearest double
//   money smallmoney                  REAL DECIMAL(19,4) / REAL DECIMAL(10,4)
//   binary varbinary image timestamp, hierarchyid geometry geography and
//   other CLR types                   BLOB      the bytes
//   sql_variant                       (none)    by the value's own base type
//   char … ntext xml, uniqueidentifier, date and time types
//                                     TEXT      UTF-8 (length given, so U+0000 stays);
//                                               date-times ISO 8601 ("2024-01-31 13:05:00.000")
// Decimal and money values are numbers (REAL affinity: comparison, ORDER
// BY, min, max and sum work as on the server, to 15 significant digits)
// and every digit stays: a value of at most 15 significant digits is the
// double nearest to it, which gives the digits back (printf('%.15g')); a
// column whose precision allows more (money, decimal(p > 15)) has an exact
// companion column "<name>_exact" (TEXT) holding the value's digits as SQL
// Server shows them wherever the value has more than 15 significant
// digits, NULL elsewhere. The exact value is coalesce(<name>_exact, <name>).
//
// A computed column that is not persisted is declared as a generated
// column (VIRTUAL) with its expression (export/SqliteExpression.h); the
// export leaves out those whose expression does not translate.
//
// writeOutcome adds the table "_export": one row per table of the export
// (status, rows written, damage, columns left out, the number columns and
// their companions), written however the export ended.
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
    bool writeOutcome(const ExportSummary& summary) override;
    std::string currentPath() const override { return options_.outputPath; }

    // The declared SQLite type of a recovered column ("" for sql_variant).
    static std::string sqliteType(const ColumnSchema& column);

    // Whether a column's values are bound as numbers with an exact
    // companion column (its precision allows more than 15 digits).
    static bool hasExactCompanion(const ColumnSchema& column);

    // The table of module definitions the writer adds.
    static constexpr const char* kDefinitionsTable = "pagewright_definitions";
    // The table of the export's account (see ExportManifest.h).
    static constexpr const char* kOutcomeTable = "_export";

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
    // Binds the parameters of one row from slot `slot` on; `textOf(c)`
    // gives the prepared text of column c, `asNull(c)` whether it is
    // written as NULL.
    template <typename TextOf, typename AsNull>
    void bindRow(sqlite3_stmt* insert, int slot, const RowView& row, const TextOf& textOf, const AsNull& asNull);
    bool step(sqlite3_stmt* insert);

    ExportOptions options_;
    sqlite3* db_ = nullptr;
    std::string tableName_;
    std::vector<sqlite3_stmt*> inserts_;  // by log2 of their rows
    size_t rowsPerInsert_ = 1;
    bool inTransaction_ = false;
    std::vector<std::string> scratch_;
    size_t columnCount_ = 0;  // columns of the schema (values per row)
    // What each parameter of a row binds: the value of a column, or the
    // exact digits of a number column.
    struct Parameter {
        size_t column = 0;
        bool exactDigits = false;
    };
    std::vector<Parameter> parameters_;
    std::string insertColumns_;  // " ("a", "b", "b_exact")"
    // Per table written so far (by output name): its number columns and
    // their companions, for _export.
    std::vector<std::pair<std::string, std::string>> numberColumns_;
};

}  // namespace pw
