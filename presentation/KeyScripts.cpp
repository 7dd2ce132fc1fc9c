#include "presentation/KeyScripts.h"

#include "catalog/SqlName.h"
#include "catalog/TableConstraints.h"

namespace pw {
namespace {

constexpr uint8_t kLegacyKeyStatusBit = 0x01;

bool qualifies(uint8_t status, KeyKind kind) {
    if (kind == KeyKind::Primary) return (status & kLegacyKeyStatusBit) != 0;
    return status == 0 || (status & kLegacyKeyStatusBit) != 0;
}

std::string joinedNames(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + bracketName(names[i]);
    return text;
}

// No table was found for the key: the script names none.
std::string scriptWithoutTable(KeyKind kind, const std::string& constraintName) {
    if (kind == KeyKind::Primary) return "ALTER TABLE  ADD PRIMARY KEY ( )";
    return "ALTER TABLE  WITH NOCHECK ADD CONSTRAINT " + bracketName(constraintName) + " UNIQUE ( )";
}

std::string schemaOfTable(const Database& database, int32_t tableId) {
    const CatalogObject* table = database.objectById(tableId);
    return table ? database.schemaNameOf(*table) : std::string("dbo");
}

std::string legacyKeyScript(const Database& database, KeyKind kind, int32_t tableId,
                            const std::string& constraintName) {
    LegacyKeyColumns key = legacyKeyColumns(database.contents().legacyTables, tableId, kind);
    if (!key.found) return scriptWithoutTable(kind, constraintName);
    // This catalog form does not tell the index kind or the column order
    // directions, so the script leaves both to the server's defaults.
    const std::string table = bracketName(schemaOfTable(database, tableId)) + "." + bracketName(key.tableName);
    if (kind == KeyKind::Primary) return "ALTER TABLE " + table + " ADD PRIMARY KEY (" + joinedNames(key.columns) + ")";
    return "ALTER TABLE " + table + " WITH NOCHECK ADD CONSTRAINT " + bracketName(constraintName) +
           " UNIQUE \r\n(\r\n" + joinedNames(key.columns) + "\r\n)";
}

}  // namespace

LegacyKeyColumns legacyKeyColumns(const std::vector<LegacyTable>& tables, int32_t tableId, KeyKind kind) {
    LegacyKeyColumns key;
    for (const LegacyTable& table : tables) {
        if (table.objectId != tableId) continue;
        key.found = true;
        key.tableName = table.name;
        key.columns.clear();
        for (const LegacyTableColumn& column : table.columns)
            if (qualifies(column.typeStatus, kind)) key.columns.push_back(column.name);
    }
    return key;
}

std::string keyScript(const Database& database, KeyKind kind, int32_t tableId, const std::string& constraintName) {
    if (database.legacyCatalog()) return legacyKeyScript(database, kind, tableId, constraintName);
    const CatalogObject* table = database.objectById(tableId);
    if (!table) return scriptWithoutTable(kind, constraintName);
    const std::vector<KeyConstraint> keys = keyConstraintsOf(database, tableId);
    const KeyConstraint* key = findKey(keys, constraintName);
    if (!key || key->primary != (kind == KeyKind::Primary) || key->columns.empty())
        return scriptWithoutTable(kind, constraintName);
    return keyConstraintScript(database.schemaNameOf(*table), table->name, *key);
}

std::string foreignKeyText(const Database& database, int32_t tableId, const std::string& constraintName) {
    const CatalogObject* table = database.objectById(tableId);
    if (table)
        for (const ForeignKey& key : foreignKeysOf(database, tableId))
            if (key.name == constraintName) return foreignKeyScript(database.schemaNameOf(*table), table->name, key);
    return "-- The catalog does not give the columns of foreign key " + bracketName(constraintName) + ".";
}

}  // namespace pw
