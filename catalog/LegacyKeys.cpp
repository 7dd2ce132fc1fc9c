#include "catalog/LegacyKeys.h"

#include <map>
#include <string>
#include <utility>

#include "catalog/TableConstraints.h"

namespace pw {
namespace {

int32_t indexStatusOf(int32_t legacy) {
    using namespace legacyIndexStatus;
    int32_t status = 0;
    if (!(legacy & (kStatistics | kHypothetical | kAutoStatistics))) status |= kIndexStatusIsIndex;
    if (legacy & kUnique) status |= kIndexStatusUnique;
    if (legacy & kPrimaryKey) status |= kIndexStatusPrimaryKey;
    if (legacy & kUniqueConstraint) status |= kIndexStatusUniqueConstraint;
    return status;
}

}  // namespace

void addLegacyIndexes(const std::vector<LegacyIndexDefinition>& definitions, std::vector<IndexRow>& indexes,
                      std::vector<IndexColumnRow>& indexColumns) {
    for (const LegacyIndexDefinition& definition : definitions) {
        IndexRow index;
        index.objectId = definition.objectId;
        index.indexId = definition.indexId;
        index.name = definition.name;
        index.status = indexStatusOf(definition.status);
        index.indexType = definition.indexId == 1 ? kIndexTypeClustered : kIndexTypeNonclustered;
        indexes.push_back(std::move(index));
        for (size_t i = 0; i < definition.keyColumnIds.size(); ++i) {
            IndexColumnRow column;
            column.objectId = definition.objectId;
            column.indexId = definition.indexId;
            column.ordinal = int32_t(i + 1);
            column.status = 0;
            column.columnId = definition.keyColumnIds[i];
            column.keyOrdinal = uint8_t(i + 1);
            indexColumns.push_back(column);
        }
    }
}

std::vector<ForeignKeyColumnPair> buildLegacyForeignKeyColumns(const std::vector<LegacyReferenceRow>& references,
                                                               const std::vector<CatalogObject>& objects,
                                                               const std::vector<LegacyColumnRow>& columns) {
    std::map<int32_t, std::string> objectNames;
    for (const CatalogObject& object : objects) objectNames.emplace(object.objectId, object.name);
    std::map<std::pair<int32_t, int32_t>, std::string> columnNames;
    for (const LegacyColumnRow& column : columns)
        if (column.number <= 0)
            columnNames.emplace(std::make_pair(column.objectId, int32_t(column.columnId)), column.name);
    auto nameOf = [](const auto& names, const auto& key) {
        auto found = names.find(key);
        return found == names.end() ? std::string() : found->second;
    };

    std::vector<ForeignKeyColumnPair> pairs;
    for (const LegacyReferenceRow& reference : references) {
        for (size_t i = 0; i < reference.columnIds.size() && i < reference.referencedColumnIds.size(); ++i) {
            ForeignKeyColumnPair pair;
            pair.constraintId = reference.constraintId;
            pair.keyOrdinal = int32_t(i + 1);
            pair.parentTableId = reference.tableId;
            pair.parentColumnId = reference.columnIds[i];
            pair.referencedTableId = reference.referencedTableId;
            pair.referencedColumnId = reference.referencedColumnIds[i];
            pair.constraintName = nameOf(objectNames, reference.constraintId);
            pair.parentTableName = nameOf(objectNames, reference.tableId);
            pair.referencedTableName = nameOf(objectNames, reference.referencedTableId);
            pair.parentColumnName = nameOf(columnNames, std::make_pair(reference.tableId, pair.parentColumnId));
            pair.referencedColumnName =
                nameOf(columnNames, std::make_pair(reference.referencedTableId, pair.referencedColumnId));
            pairs.push_back(std::move(pair));
        }
    }
    return pairs;
}

}  // namespace pw
