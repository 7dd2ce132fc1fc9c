#pragma once
// The ALTER TABLE scripts the definition window shows for a key node of a
// table (the texts themselves come from catalog/TableConstraints.h).
//
// Keys of a 2005-and-later catalog come from the catalog's indexes and index
// columns (column order, ASC/DESC and CLUSTERED/NONCLUSTERED as stored).
// SQL Server 2000 catalogs keep no index columns in what is loaded, so
// their keys come from the column lists of the loaded tables (the columns
// whose status byte qualifies); names are bracket-quoted in every script
// so that it runs as written.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/Database.h"

namespace pw {

enum class KeyKind { Primary, Unique };

// A key found through the SQL Server 2000 table list: the table whose object
// id is `tableId`, and the qualifying columns (status bit 0 for a primary
// key; status 0 or bit 0 for a unique key).
struct LegacyKeyColumns {
    bool found = false;
    std::string tableName;
    std::vector<std::string> columns;
};
LegacyKeyColumns legacyKeyColumns(const std::vector<LegacyTable>& tables, int32_t tableId, KeyKind kind);

// The script for key `constraintName` of table `tableId`. With the
// 2005-and-later catalog the key is looked up among the table's keys; with
// the SQL Server 2000 catalog it is the walk above. When no table or key is
// found the script names no table: "ALTER TABLE  ADD PRIMARY KEY ( )".
std::string keyScript(const Database& database, KeyKind kind, int32_t tableId, const std::string& constraintName);

// The script of foreign key `constraintName` of table `tableId`:
// "ALTER TABLE [dbo].[T] WITH NOCHECK ADD CONSTRAINT [FK] FOREIGN KEY ([a])
// REFERENCES [dbo].[R] ([id])"; a comment line saying so when the catalog
// does not give its columns.
std::string foreignKeyText(const Database& database, int32_t tableId, const std::string& constraintName);

}  // namespace pw
