#pragma once
// A table's keys and constraints as the catalog records them: primary and
// unique keys from the indexes and index columns, check and default
// constraints with their definition texts, foreign keys from the reference
// pairs. Used by the key scripts of the display and by the export.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/DefinitionRow.h"

namespace pw {

class Database;

struct KeyColumn {
    std::string name;
    bool descending = false;
};

struct KeyConstraint {
    std::string name;
    bool primary = false;
    bool clustered = false;
    std::vector<KeyColumn> columns;
};

struct CheckConstraint {
    std::string name;
    std::string definition;  // "([Discount]>=(0))"
};

struct DefaultConstraint {
    std::string name;
    std::string column;
    std::string definition;  // "((0))"
};

struct ForeignKey {
    std::string name;
    std::vector<std::string> columns;
    int32_t referencedTableId = -1;
    std::string referencedSchema = "dbo";  // the referenced table's schema
    std::string referencedTable;
    std::vector<std::string> referencedColumns;
};

// An index that is no key: CREATE [UNIQUE] CLUSTERED|NONCLUSTERED INDEX.
struct IndexDefinition {
    std::string name;
    bool unique = false;
    bool clustered = false;
    std::vector<KeyColumn> columns;     // key columns in key order
    std::vector<std::string> included;  // INCLUDE columns in column order
};

// Index status bits (sysidxstats) and index column status bits (sysiscols).
constexpr int32_t kIndexStatusIsIndex = 0x01;  // an index; statistics rows lack it
constexpr int32_t kIndexStatusUnique = 0x08;
constexpr int32_t kIndexStatusPrimaryKey = 0x20;
constexpr int32_t kIndexStatusUniqueConstraint = 0x40;
constexpr int32_t kIndexColumnDescending = 0x04;
constexpr int32_t kIndexColumnIncluded = 0x10;
// sysidxstats index types with a CREATE INDEX script here.
constexpr uint8_t kIndexTypeClustered = 1;
constexpr uint8_t kIndexTypeNonclustered = 2;

// Primary key first, then unique constraints, in index id order.
std::vector<KeyConstraint> keyConstraintsOf(const Database& database, int32_t tableId);
// The key whose constraint (or index) is named `name` on `tableId`.
const KeyConstraint* findKey(const std::vector<KeyConstraint>& keys, const std::string& name);
std::vector<CheckConstraint> checkConstraintsOf(const Database& database, int32_t tableId,
                                                const std::vector<DefinitionRow>& definitions);
std::vector<DefaultConstraint> defaultConstraintsOf(const Database& database, int32_t tableId,
                                                    const std::vector<DefinitionRow>& definitions);
// The clustered and nonclustered indexes of a table that are neither its
// primary key nor a unique constraint, in index id order, with the columns
// whose names are known. An index none of whose key columns is known is
// left out.
std::vector<IndexDefinition> indexesOf(const Database& database, int32_t tableId);
// Foreign keys whose names and columns are all known; the referenced
// table's schema comes from its object row ("dbo" when the row is lost).
std::vector<ForeignKey> foreignKeysOf(const Database& database, int32_t tableId);

// The T-SQL of the constraints, names bracket-quoted. One home for every
// script of a key or constraint (the export's CREATE TABLE and ALTER TABLE
// statements, the definition display).

// "CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([a] ASC, [b] DESC)": the clause
// inside CREATE TABLE.
std::string keyConstraintClause(const KeyConstraint& key);
// "ALTER TABLE [dbo].[T] ADD CONSTRAINT [PK_T] PRIMARY KEY CLUSTERED ([a] ASC, [b] DESC)".
std::string keyConstraintScript(const std::string& schemaName, const std::string& tableName, const KeyConstraint& key);
// "ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT [FK_T_R] FOREIGN KEY ([a]) REFERENCES [dbo].[R] ([id])".
std::string foreignKeyScript(const std::string& schemaName, const std::string& tableName, const ForeignKey& key);
// "ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT [CK_T] CHECK ([a]>(0))".
std::string checkConstraintScript(const std::string& schemaName, const std::string& tableName,
                                  const CheckConstraint& check);
// "ALTER TABLE [dbo].[T] ADD CONSTRAINT [DF_T_a] DEFAULT ((1)) FOR [a]".
std::string defaultConstraintScript(const std::string& schemaName, const std::string& tableName,
                                    const DefaultConstraint& value);
// "CREATE UNIQUE NONCLUSTERED INDEX [IX_T] ON [dbo].[T] ([a] ASC, [b] DESC) INCLUDE ([c])".
std::string createIndexScript(const std::string& schemaName, const std::string& tableName,
                              const IndexDefinition& index);

// The schema name of schema id `schemaId` ("dbo" for 1).
std::string schemaNameOf(int32_t schemaId);

}  // namespace pw
