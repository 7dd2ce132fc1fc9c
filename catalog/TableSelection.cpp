// Selecting a table: its rowset, allocation units and the layout of its
// records, one TableColumn per column in column-id order with its schema
// facts, its physical position in the record, key marks and foreign-key
// marks.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "catalog/Database.h"
#include "catalog/PhysicalColumns.h"

namespace pw {
namespace {

constexpr int32_t kColumnNotNull = 0x01;
constexpr int32_t kColumnIdentity = 0x04;
constexpr int32_t kColumnRowGuid = 0x08;
constexpr int32_t kColumnComputed = 0x10;
constexpr int32_t kColumnSparseBit = 24;
// SQL Server 2000 keeps NOT NULL in bit 0 of typestat.
constexpr uint8_t kLegacyTypeStatusNotNull = 0x01;
constexpr int32_t kFirstUserTypeId = 257;  // user type ids below are the system types (and sysname, 256)

template <typename Key>
const std::vector<size_t>& positionsOf(const std::unordered_map<Key, std::vector<size_t>>& map, Key key) {
    static const std::vector<size_t> kNone;
    auto found = map.find(key);
    return found == map.end() ? kNone : found->second;
}

std::unordered_map<int32_t, size_t> positionsByColumnId(const std::vector<TableColumn>& columns) {
    std::unordered_map<int32_t, size_t> positions;
    for (size_t i = 0; i < columns.size(); ++i) positions.emplace(columns[i].schema.columnId, i);
    return positions;
}

std::string computedTextOf(const ComputedColumnTexts& texts, int32_t objectId, int32_t columnId) {
    auto found = texts.find({objectId, columnId});
    return found == texts.end() ? std::string() : found->second;
}

// Column ids are unique, so a stable sort orders them as any sort would.
void sortByColumnId(std::vector<TableColumn>& columns) {
    std::stable_sort(columns.begin(), columns.end(),
                     [](const TableColumn& a, const TableColumn& b) { return a.schema.columnId < b.schema.columnId; });
}

// The texts of computed columns (those the records do not store).
void attachComputedTexts(TableLayout& layout, const ComputedColumnTexts& computedTexts, int32_t objectId) {
    for (TableColumn& column : layout.columns) {
        if (column.placement.stored) continue;
        std::string text = computedTextOf(computedTexts, objectId, column.schema.columnId);
        if (!text.empty()) {
            column.schema.computedText = text;
            column.schema.computed = true;
        }
    }
}

// Half-lost column rows: a column without a name is named by its id; a
// column of a type no server has takes the type its rowset column records
// (2005 and later: `rowsetColumns`), else it is read as raw bytes.
void repairHalfLostColumns(TableLayout& layout, const std::vector<const RowsetColumnRow*>& rowsetColumns) {
    for (TableColumn& column : layout.columns) {
        ColumnSchema& schema = column.schema;
        const bool nameLost = schema.name.empty();
        const bool typeLost =
            column.placement.stored && schema.typeCode == TypeCode::Unknown && schema.systemTypeId != 0;
        if (!nameLost && !typeLost) continue;
        schema.definitionLost = true;
        if (nameLost) schema.name = "_col" + std::to_string(schema.columnId);
        if (!typeLost) continue;
        for (const RowsetColumnRow* row : rowsetColumns) {
            if (row->rowsetColumnId != schema.columnId) continue;
            const StoredType stored = parseRowsetTypeInformation(row->typeInformation);
            if (typeCodeFor(stored.systemTypeId) == TypeCode::Unknown) break;
            schema.systemTypeId = stored.systemTypeId;
            schema.userTypeId = stored.systemTypeId;
            schema.typeCode = typeCodeFor(stored.systemTypeId);
            schema.maxLength = stored.maxLength;
            schema.precision = stored.precision;
            schema.scale = stored.scale;
            break;
        }
    }
}

}  // namespace

// The catalog rows that place a 2005-and-later table's columns in its
// records: the rowset's column rows, or (the 2005 release) its layout
// tables of their own.
struct Database::RowsetLayoutRows {
    std::vector<const RowsetColumnRow*> rowsetColumns;
    std::vector<RowsetColumnInfoRow> layoutInfos;
    std::vector<RowsetColumnLinkRow> layoutLinks;
};

bool Database::isObjectWithoutRows(const std::string& type) {
    static const char* const kTypes[] = {"PK", "X ", "P ", "C ", "FN", "IF", "TR", "V ", "D ", "TT", "F ", "TF",
                                         "UQ", "SN", "SO", "PC", "FS", "FT", "TA", "AF", "R ", "RF", "SQ", "EC"};
    for (const char* candidate : kTypes)
        if (type == candidate) return true;
    return false;
}

std::vector<ChildObjectEntry> Database::childObjectsOf(int32_t objectId) const {
    std::vector<ChildObjectEntry> children;
    for (size_t position : positionsOf(index_.objectsByParent, objectId)) {
        const CatalogObject& child = contents_.objects[position];
        ChildObjectEntry entry;
        entry.primaryKey = child.type == "PK";
        entry.foreignKey = child.type == "F ";
        entry.unique = child.type == "UQ";
        entry.name = child.name;
        entry.objectId = child.objectId;
        entry.type = child.type;
        children.push_back(std::move(entry));
    }
    return children;
}

TableSelection Database::selectTable(int32_t objectId, const ComputedColumnTexts& computedTexts) const {
    TableSelection selection;
    const CatalogObject* object = objectById(objectId);
    if (!object) return selection;
    selection.object = *object;
    selection.schemaName = schemaNameOf(*object);
    selection.catalogRowCount = catalogRowCount(objectId);
    if (isObjectWithoutRows(object->type)) return selection;
    TableLayout& layout = selection.layout;
    layout.legacyCatalog = legacyCatalog();
    layout.databaseCollationId = contents_.databaseCollationId;

    RowsetLayoutRows layoutRows;
    if (layout.legacyCatalog) {
        auto clustered = contents_.legacyClusteredIndexes.find(objectId);
        if (clustered != contents_.legacyClusteredIndexes.end()) selection.legacyClustered = clustered->second;
        layout.form = LayoutForm::Legacy;
        layout.columns = legacyColumnsOf(objectId);
        sortByColumnId(layout.columns);
    } else {
        layoutRows = chooseRowsetOf(objectId, selection);
        layout.form = layoutRows.rowsetColumns.empty() ? LayoutForm::Legacy : LayoutForm::Rowset;
        layout.columns = columnsOf(objectId);
        sortByColumnId(layout.columns);
        placeColumns(layout, layoutRows);
        sortByColumnId(layout.columns);
        attachComputedTexts(layout, computedTexts, objectId);
    }
    repairHalfLostColumns(layout, layoutRows.rowsetColumns);
    markIndexKeys(objectId, layout);
    markForeignKeys(objectId, layout);
    return selection;
}

Database::RowsetLayoutRows Database::chooseRowsetOf(int32_t objectId, TableSelection& selection) const {
    selection.rowset = chooseRowset(objectId);
    selection.unit = chooseAllocationUnit(selection.rowset);
    selection.units = allocationUnitsOf(objectId);
    RowsetLayoutRows rows;
    for (size_t position : positionsOf(index_.rowsetColumnsByRowset, selection.rowset.rowsetId))
        rows.rowsetColumns.push_back(&contents_.rowsetColumns[position]);
    if (rows.rowsetColumns.empty()) {
        // The 2005 release keeps the layout in two tables of its own.
        for (size_t position : positionsOf(index_.layoutInfosByRowset, selection.rowset.rowsetId))
            rows.layoutInfos.push_back(contents_.rowsetColumnInfos[position]);
        for (size_t position : positionsOf(index_.layoutLinksByRowset, selection.rowset.rowsetId))
            rows.layoutLinks.push_back(contents_.rowsetColumnLinks[position]);
    }
    return rows;
}

void Database::placeColumns(TableLayout& layout, const RowsetLayoutRows& rows) {
    if (!rows.rowsetColumns.empty()) placeByRowsetColumns(layout, rows.rowsetColumns);
    else if (!rows.layoutInfos.empty()) placeByPhysicalColumns(layout, rows.layoutInfos, rows.layoutLinks);
    else placeInColumnOrder(layout);
}

ColumnSchema Database::schemaOfType(uint8_t systemTypeId, int32_t userTypeId) const {
    ColumnSchema schema;
    schema.systemTypeId = systemTypeId;
    schema.userTypeId = userTypeId;
    schema.typeCode = typeCodeFor(systemTypeId, userTypeId);
    if (userTypeId >= kFirstUserTypeId && schema.typeCode != TypeCode::ClrType) {
        ScalarTypeRow alias = findScalarType(userTypeId, userTypeId);
        if (alias.typeId == userTypeId) schema.aliasTypeName = alias.name;
    }
    return schema;
}

std::vector<TableColumn> Database::legacyColumnsOf(int32_t objectId) const {
    // The first row with a column id wins.
    std::vector<TableColumn> columns;
    std::unordered_set<int32_t> seenColumnIds;
    const uint32_t owner = uint32_t(objectId) & kColumnOwnerMask;
    for (size_t position : positionsOf(index_.legacyColumnsByOwner, owner)) {
        const LegacyColumnRow& row = contents_.legacyColumns[position];
        if (row.systemTypeId == 0 || !seenColumnIds.insert(row.columnId).second) continue;
        TableColumn column;
        column.schema = schemaOfType(row.systemTypeId, row.userTypeId);
        column.schema.columnId = row.columnId;
        column.schema.name = row.name;
        column.schema.maxLength = row.length;
        column.schema.precision = row.precision;
        column.schema.scale = row.scale;
        column.schema.collationId = uint32_t(row.collationId == -1 ? 0 : row.collationId);
        column.schema.nullable = (row.typeStatus & kLegacyTypeStatusNotNull) == 0;
        column.schema.identity = !row.identityText.empty();
        column.schema.identityText = row.identityText;
        column.placement.stored = true;
        column.placement.placed = true;
        column.placement.physicalColumnId = row.columnId;
        column.placement.leafOffset = row.offset;
        column.placement.legacyRowOffset = row.rowOffset;
        columns.push_back(std::move(column));
    }
    return columns;
}

std::vector<TableColumn> Database::columnsOf(int32_t objectId) const {
    // The first row with a column id wins.
    std::vector<TableColumn> columns;
    std::unordered_set<int32_t> seenColumnIds;
    const uint32_t owner = uint32_t(objectId) & kColumnOwnerMask;
    for (size_t position : positionsOf(index_.columnsByOwner, owner)) {
        const ColumnRow& row = contents_.columns[position];
        if (row.number != 0 || row.systemTypeId == 0 || !seenColumnIds.insert(row.columnId).second) continue;
        TableColumn column;
        column.schema = schemaOfType(row.systemTypeId, row.userTypeId);
        column.schema.columnId = row.columnId;
        column.schema.name = row.name;
        column.schema.maxLength = row.maxLength;
        column.schema.precision = row.precision;
        column.schema.scale = row.scale;
        column.schema.collationId = uint32_t(row.collationId == -1 ? 0 : row.collationId);
        column.schema.nullable = (row.status & kColumnNotNull) == 0;
        column.schema.sparse = ((row.status >> kColumnSparseBit) & 1) != 0;
        column.schema.rowGuid = (row.status & kColumnRowGuid) != 0;
        column.schema.identity = (row.status & kColumnIdentity) != 0 && !row.identityText.empty();
        column.schema.identityText = row.identityText;
        column.schema.computed = (row.status & kColumnComputed) != 0;
        column.placement.physicalColumnId = row.columnId;
        columns.push_back(std::move(column));
    }
    return columns;
}

void Database::markIndexKeys(int32_t objectId, TableLayout& layout) const {
    // Primary and unique keys, and the clustered key's columns, from the indexes.
    std::unordered_map<int32_t, size_t> byColumnId = positionsByColumnId(layout.columns);
    std::unordered_map<int32_t, int32_t> statusOfIndex;
    std::unordered_map<int32_t, uint8_t> typeOfIndex;
    for (size_t position : positionsOf(index_.indexesByObject, objectId)) {
        const IndexRow& index = contents_.indexes[position];
        if ((index.status & 1) == 0 || index.indexId <= 0) continue;
        statusOfIndex[index.indexId] |= index.status;
        typeOfIndex[index.indexId] = index.indexType;
    }
    for (size_t position : positionsOf(index_.indexColumnsByObject, objectId)) {
        const IndexColumnRow& keyColumn = contents_.indexColumns[position];
        auto status = statusOfIndex.find(keyColumn.indexId);
        if (status == statusOfIndex.end()) continue;
        auto found = byColumnId.find(keyColumn.columnId);
        if (found == byColumnId.end()) continue;
        KeyMarks& keys = layout.columns[found->second].keys;
        if (status->second & kIndexIsPrimaryKey) keys.primaryKey = true;
        if (status->second & kIndexIsUnique) keys.uniqueKey = true;
        if (typeOfIndex[keyColumn.indexId] == 1 && keyColumn.keyOrdinal > 0 && keyColumn.keyOrdinal != 255) {
            keys.clusteredKey = true;
            keys.keyOrdinal = keyColumn.keyOrdinal;
        }
    }
}

void Database::markForeignKeys(int32_t objectId, TableLayout& layout) const {
    // From the reference pairs.
    std::unordered_map<int32_t, size_t> byColumnId = positionsByColumnId(layout.columns);
    for (size_t position : positionsOf(index_.foreignKeysByParent, objectId)) {
        const ForeignKeyColumnPair& pair = contents_.foreignKeyColumns[position];
        if (pair.referencedTableName.empty() || pair.referencedColumnName.empty()) continue;
        auto found = byColumnId.find(pair.parentColumnId);
        if (found == byColumnId.end()) continue;
        KeyMarks& keys = layout.columns[found->second].keys;
        keys.foreignKey = true;
        keys.referencedTable = pair.referencedTableName;
        keys.referencedColumn = pair.referencedColumnName;
    }
}

}  // namespace pw
