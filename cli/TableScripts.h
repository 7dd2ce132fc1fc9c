#pragma once
// The T-SQL scripts the command line prints (`schema --sql`, `definition`):
// exactly what the SQL export writes, made by its own writer from its own
// plan of the tables (the names it writes, the keys, defaults, checks and
// foreign keys it keeps), in its style: CR LF line ends, each statement
// followed by GO.

#include <string>
#include <vector>

#include "export/Exporter.h"
#include "export/SqlScriptWriter.h"
#include "rows/OpenedDatabase.h"

namespace pw::cli {

class TableScripts {
public:
    // Plans every user table as the export does; `options` carries the
    // writer's choices (keepMaxLength, saveCollation).
    TableScripts(const OpenedDatabase& database, const CollationList& collations, const ExportOptions& options);

    // The planned tables in the export's order (those it leaves out too,
    // with their reason).
    const std::vector<PlannedTableSchema>& plan() const { return plan_; }
    const PlannedTableSchema* plannedTable(int32_t objectId) const;

    // One table: CREATE SCHEMA (when not dbo), CREATE TABLE with its keys,
    // then its defaults and checks, then its indexes that are no key, then its
    // foreign keys.
    std::string tableScript(const TableSchema& table) const;
    // Every table the export writes, as its script holds them: for each, in
    // order, CREATE SCHEMA the first time a schema other than dbo is met,
    // CREATE TABLE, defaults and checks and a blank line; then every index
    // that is no key; then every foreign key.
    std::string allTablesScript() const;

    // The script of a key, foreign key, default or check constraint, as
    // an ALTER TABLE statement followed by GO. A constraint the plan does
    // not hold (a SQL Server 2000 catalog's keys; a table left out) comes
    // from the catalog; a default or check whose column or table is not
    // known gives its stored expression. Empty when nothing is known.
    std::string constraintScript(const CatalogObject& constraint) const;

private:
    const OpenedDatabase& database_;
    SqlScriptWriter writer_;
    std::vector<PlannedTableSchema> plan_;
};

}  // namespace pw::cli
