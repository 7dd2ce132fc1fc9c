/*
 * Produces T-SQL scripts with the same SqlScriptWriter settings and table plan that the SQL export
 * uses, so printed scripts match exported ones. The constructor plans the tables once, and every
 * later call reads that plan. tableScript and allTablesScript build CREATE SCHEMA, CREATE TABLE,
 * index and foreign-key text from planned schemas. constraintScript looks a constraint up in the
 * plan first and falls back to the catalog. The OpenedDatabase is held by reference and must
 * outlive the object.
 */
#include "cli/TableScripts.h"

#include <set>

#include "catalog/TableConstraints.h"
#include "presentation/KeyScripts.h"

namespace pw::cli {
namespace {

// Appended after each constraint statement, keeping the export's CR LF style.
constexpr const char* kBatchEnd = "\r\nGO\r\n";

// A linear search that returns the first item whose name matches, so with duplicate names the
// earlier one wins. It returns nullptr when nothing matches.
template <typename Item>
const Item* named(const std::vector<Item>& items, const std::string& name) {
    for (const Item& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

}  // namespace

// The writer is given the database's own collation id alongside the collation list. The plan is
// made for the SqlScript target so that it matches what the SQL export plans.
TableScripts::TableScripts(const OpenedDatabase& database, const CollationList& collations,
                           const ExportOptions& options)
    : database_(database),
      writer_(options, collations, database.catalog().databaseCollationId()),
      plan_(planExportTables(database, ExportTarget::SqlScript)) {}

// A linear search of the plan by object id. It returns nullptr for objects the plan does not hold,
// skipped tables included.
const PlannedTableSchema* TableScripts::plannedTable(int32_t objectId) const {
    for (const PlannedTableSchema& table : plan_)
        if (table.schema.objectId == objectId) return &table;
    return nullptr;
}

std::string TableScripts::tableScript(const TableSchema& table) const {
    return createSchemaText(table.schemaName) + writer_.createTableText(table) + indexesText(table) +
           foreignKeysText(table);
}

// Indexes and foreign keys are gathered apart and appended after every CREATE TABLE. A foreign key
// can then name a table that comes later in the plan. The set lets each schema name reach
// createSchemaText only once.
std::string TableScripts::allTablesScript() const {
    std::string text, indexes, foreignKeys;
    std::set<std::string> schemas;
    for (const PlannedTableSchema& table : plan_) {
        // Tables the plan leaves out carry a non-empty reason and add nothing.
        if (!table.skipReason.empty()) continue;
        if (schemas.insert(table.schema.schemaName).second) text += createSchemaText(table.schema.schemaName);
        text += writer_.createTableText(table.schema) + "\r\n";
        indexes += indexesText(table.schema);
        foreignKeys += foreignKeysText(table.schema);
    }
    return text + indexes + foreignKeys;
}

std::string TableScripts::constraintScript(const CatalogObject& constraint) const {
    const Database& catalog = database_.catalog();
    const CatalogObject* parent = catalog.objectById(constraint.parentObjectId);
    const PlannedTableSchema* planned = plannedTable(constraint.parentObjectId);
    const std::string& type = constraint.type;
    // The plan is used only for a planned table that was not skipped. If the constraint's name is
    // not found in the table's matching list, control falls through to the catalog branches.
    if (planned && planned->skipReason.empty()) {
        const TableSchema& table = planned->schema;
        // Catalog type codes are two characters, so one-letter kinds carry a trailing blank ("F ",
        // "D ", "C ").
        if (type == "PK" || type == "UQ") {
            if (const KeyConstraint* key = named(table.keys, constraint.name))
                return keyConstraintScript(table.schemaName, table.name, *key) + kBatchEnd;
        } else if (type == "F ") {
            if (const ForeignKey* key = named(table.foreignKeys, constraint.name))
                return foreignKeyScript(table.schemaName, table.name, *key) + kBatchEnd;
        } else if (type == "D ") {
            if (const DefaultConstraint* value = named(table.defaults, constraint.name))
                return defaultConstraintScript(table.schemaName, table.name, *value) + kBatchEnd;
        } else if (type == "C ") {
            if (const CheckConstraint* check = named(table.checks, constraint.name))
                return checkConstraintScript(table.schemaName, table.name, *check) + kBatchEnd;
        }
    }
    // Not in the plan: from the catalog, with the names it records.
    if (parent && (type == "PK" || type == "UQ")) {
        const std::string script =
            keyScript(catalog, type == "PK" ? KeyKind::Primary : KeyKind::Unique, parent->objectId, constraint.name);
        // The key script names no table when neither catalog form knows the key's columns.
        if (script.find("ALTER TABLE  ") == 0) return {};
        return script + kBatchEnd;
    }
    // A foreign key not found under its name on the parent gives an empty script, not the stored
    // definition.
    if (parent && type == "F ") {
        const std::vector<ForeignKey> keys = foreignKeysOf(catalog, parent->objectId);
        if (const ForeignKey* key = named(keys, constraint.name))
            return foreignKeyScript(catalog.schemaNameOf(*parent), parent->name, *key) + kBatchEnd;
        return {};
    }
    // A default or check whose table or column the plan does not know: the
    // expression the catalog keeps.
    return database_.definitionText(constraint.objectId);
}

}  // namespace pw::cli
