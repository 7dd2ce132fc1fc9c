#include "catalog/TableConstraints.h"

#include <algorithm>
#include <map>

#include "catalog/Database.h"
#include "catalog/DefinitionText.h"
#include "catalog/SqlName.h"

namespace pw {
namespace {

std::string columnName(const Database& database, int32_t tableId, int32_t columnId) {
    for (const ColumnRow& column : database.contents().columns)
        if (column.objectId == tableId && column.columnId == columnId && column.number <= 0) return column.name;
    for (const LegacyColumnRow& column : database.contents().legacyColumns)
        if (column.objectId == tableId && column.columnId == columnId && column.number <= 0) return column.name;
    return {};
}

// The column a default object is bound to (cdefault in SQL Server 2000).
std::string defaultColumnOf(const Database& database, int32_t tableId, int32_t defaultId) {
    std::string name;
    for (const ColumnRow& row : database.contents().columns)
        if (row.objectId == tableId && row.defaultObjectId == defaultId) name = row.name;
    for (const LegacyColumnRow& row : database.contents().legacyColumns)
        if (row.objectId == tableId && row.defaultObjectId == defaultId && row.number <= 0) name = row.name;
    return name;
}

}  // namespace

std::string schemaNameOf(int32_t schemaId) {
    if (schemaId == 1 || schemaId < 0) return "dbo";
    if (schemaId == 4) return "sys";
    if (schemaId == 3) return "INFORMATION_SCHEMA";
    return "schema_" + std::to_string(schemaId);
}

std::vector<KeyConstraint> keyConstraintsOf(const Database& database, int32_t tableId) {
    std::vector<KeyConstraint> keys;
    std::vector<const IndexRow*> candidates;
    for (const IndexRow& index : database.contents().indexes)
        if (index.objectId == tableId && index.indexId > 0 &&
            (index.status & (kIndexStatusPrimaryKey | kIndexStatusUniqueConstraint)))
            candidates.push_back(&index);
    std::stable_sort(candidates.begin(), candidates.end(), [](const IndexRow* a, const IndexRow* b) {
        bool aPrimary = a->status & kIndexStatusPrimaryKey, bPrimary = b->status & kIndexStatusPrimaryKey;
        if (aPrimary != bPrimary) return aPrimary;
        return a->indexId < b->indexId;
    });
    for (const IndexRow* index : candidates) {
        KeyConstraint key;
        key.name = index->name;
        key.primary = (index->status & kIndexStatusPrimaryKey) != 0;
        key.clustered = index->indexType == 1;
        std::vector<const IndexColumnRow*> members;
        for (const IndexColumnRow& column : database.contents().indexColumns)
            if (column.objectId == tableId && column.indexId == index->indexId && column.keyOrdinal > 0 &&
                column.keyOrdinal != 255)
                members.push_back(&column);
        std::stable_sort(members.begin(), members.end(), [](const IndexColumnRow* a, const IndexColumnRow* b) {
            return a->keyOrdinal < b->keyOrdinal;
        });
        for (const IndexColumnRow* member : members)
            key.columns.push_back({columnName(database, tableId, member->columnId),
                                   member->status > 0 && (member->status & kIndexColumnDescending) != 0});
        keys.push_back(std::move(key));
    }
    return keys;
}

std::vector<IndexDefinition> indexesOf(const Database& database, int32_t tableId) {
    std::vector<const IndexRow*> rows;
    for (const IndexRow& index : database.contents().indexes)
        if (index.objectId == tableId && index.indexId > 0 && (index.status & kIndexStatusIsIndex) &&
            !(index.status & (kIndexStatusPrimaryKey | kIndexStatusUniqueConstraint)) &&
            (index.indexType == kIndexTypeClustered || index.indexType == kIndexTypeNonclustered))
            rows.push_back(&index);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const IndexRow* a, const IndexRow* b) { return a->indexId < b->indexId; });
    std::vector<IndexDefinition> indexes;
    for (const IndexRow* row : rows) {
        IndexDefinition index;
        index.name = row->name;
        index.unique = (row->status & kIndexStatusUnique) != 0;
        index.clustered = row->indexType == kIndexTypeClustered;
        std::vector<const IndexColumnRow*> keys, included;
        for (const IndexColumnRow& column : database.contents().indexColumns) {
            if (column.objectId != tableId || column.indexId != row->indexId) continue;
            if (column.keyOrdinal > 0 && column.keyOrdinal != 255) keys.push_back(&column);
            else if (column.status > 0 && (column.status & kIndexColumnIncluded)) included.push_back(&column);
        }
        std::stable_sort(keys.begin(), keys.end(), [](const IndexColumnRow* a, const IndexColumnRow* b) {
            return a->keyOrdinal < b->keyOrdinal;
        });
        std::stable_sort(included.begin(), included.end(),
                         [](const IndexColumnRow* a, const IndexColumnRow* b) { return a->columnId < b->columnId; });
        for (const IndexColumnRow* key : keys) {
            std::string name = columnName(database, tableId, key->columnId);
            const bool descending = key->status > 0 && (key->status & kIndexColumnDescending) != 0;
            if (!name.empty()) index.columns.push_back({name, descending});
        }
        for (const IndexColumnRow* column : included) {
            std::string name = columnName(database, tableId, column->columnId);
            if (!name.empty()) index.included.push_back(name);
        }
        if (!index.name.empty() && !index.columns.empty()) indexes.push_back(std::move(index));
    }
    return indexes;
}

const KeyConstraint* findKey(const std::vector<KeyConstraint>& keys, const std::string& name) {
    for (const KeyConstraint& key : keys)
        if (key.name == name) return &key;
    return nullptr;
}

std::vector<CheckConstraint> checkConstraintsOf(const Database& database, int32_t tableId,
                                                const std::vector<DefinitionRow>& definitions) {
    std::vector<CheckConstraint> checks;
    for (const CatalogObject& object : database.contents().objects)
        if (object.type == "C " && object.parentObjectId == tableId)
            checks.push_back({object.name, definitionTextFor(definitions, object.objectId)});
    return checks;
}

std::vector<DefaultConstraint> defaultConstraintsOf(const Database& database, int32_t tableId,
                                                    const std::vector<DefinitionRow>& definitions) {
    std::vector<DefaultConstraint> defaults;
    for (const CatalogObject& object : database.contents().objects) {
        if (object.type != "D " || object.parentObjectId != tableId) continue;
        std::string column = defaultColumnOf(database, tableId, object.objectId);
        std::string text = definitionTextFor(definitions, object.objectId);
        if (!column.empty() && !text.empty()) defaults.push_back({object.name, column, text});
    }
    return defaults;
}

std::vector<ForeignKey> foreignKeysOf(const Database& database, int32_t tableId) {
    std::map<int32_t, std::vector<const ForeignKeyColumnPair*>> byConstraint;
    std::vector<int32_t> order;
    for (const ForeignKeyColumnPair& pair : database.contents().foreignKeyColumns) {
        if (pair.parentTableId != tableId) continue;
        if (!byConstraint.count(pair.constraintId)) order.push_back(pair.constraintId);
        byConstraint[pair.constraintId].push_back(&pair);
    }
    std::vector<ForeignKey> keys;
    for (int32_t id : order) {
        auto pairs = byConstraint[id];
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto* a, const auto* b) { return a->keyOrdinal < b->keyOrdinal; });
        ForeignKey key;
        key.name = pairs.front()->constraintName;
        key.referencedTableId = pairs.front()->referencedTableId;
        key.referencedTable = pairs.front()->referencedTableName;
        if (const CatalogObject* referenced = database.objectById(key.referencedTableId))
            key.referencedSchema = database.schemaNameOf(*referenced);
        for (const auto* pair : pairs) {
            key.columns.push_back(pair->parentColumnName);
            key.referencedColumns.push_back(pair->referencedColumnName);
        }
        bool complete = !key.name.empty() && !key.referencedTable.empty();
        for (size_t i = 0; i < key.columns.size(); ++i)
            complete = complete && !key.columns[i].empty() && !key.referencedColumns[i].empty();
        if (complete) keys.push_back(std::move(key));
    }
    return keys;
}

namespace {

std::string qualifiedTable(const std::string& schemaName, const std::string& tableName) {
    return bracketName(schemaName) + "." + bracketName(tableName);
}

std::string bracketedList(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + bracketName(names[i]);
    return text;
}

}  // namespace

std::string keyConstraintClause(const KeyConstraint& key) {
    std::string text = "CONSTRAINT " + bracketName(key.name) + (key.primary ? " PRIMARY KEY " : " UNIQUE ") +
                       (key.clustered ? "CLUSTERED" : "NONCLUSTERED") + " (";
    for (size_t i = 0; i < key.columns.size(); ++i)
        text += (i ? ", " : "") + bracketName(key.columns[i].name) + (key.columns[i].descending ? " DESC" : " ASC");
    return text + ")";
}

std::string keyConstraintScript(const std::string& schemaName, const std::string& tableName, const KeyConstraint& key) {
    return "ALTER TABLE " + qualifiedTable(schemaName, tableName) + " ADD " + keyConstraintClause(key);
}

std::string foreignKeyScript(const std::string& schemaName, const std::string& tableName, const ForeignKey& key) {
    return "ALTER TABLE " + qualifiedTable(schemaName, tableName) + " WITH NOCHECK ADD CONSTRAINT " +
           bracketName(key.name) + " FOREIGN KEY (" + bracketedList(key.columns) + ") REFERENCES " +
           qualifiedTable(key.referencedSchema, key.referencedTable) + " (" + bracketedList(key.referencedColumns) +
           ")";
}

std::string checkConstraintScript(const std::string& schemaName, const std::string& tableName,
                                  const CheckConstraint& check) {
    return "ALTER TABLE " + qualifiedTable(schemaName, tableName) + " WITH NOCHECK ADD CONSTRAINT " +
           bracketName(check.name) + " CHECK " + check.definition;
}

std::string defaultConstraintScript(const std::string& schemaName, const std::string& tableName,
                                    const DefaultConstraint& value) {
    return "ALTER TABLE " + qualifiedTable(schemaName, tableName) + " ADD CONSTRAINT " + bracketName(value.name) +
           " DEFAULT " + value.definition + " FOR " + bracketName(value.column);
}

std::string createIndexScript(const std::string& schemaName, const std::string& tableName,
                              const IndexDefinition& index) {
    std::string text = std::string("CREATE ") + (index.unique ? "UNIQUE " : "") +
                       (index.clustered ? "CLUSTERED" : "NONCLUSTERED") + " INDEX " + bracketName(index.name) + " ON " +
                       qualifiedTable(schemaName, tableName) + " (";
    for (size_t i = 0; i < index.columns.size(); ++i)
        text += (i ? ", " : "") + bracketName(index.columns[i].name) + (index.columns[i].descending ? " DESC" : " ASC");
    text += ")";
    if (!index.included.empty()) text += " INCLUDE (" + bracketedList(index.included) + ")";
    return text;
}

}  // namespace pw
