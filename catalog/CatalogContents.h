#pragma once
// The rows of the system base tables as the catalog loader read them. A
// plain value: the loader fills it, a Database answers queries over it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalog/rows/AllocationUnitRow.h"
#include "catalog/rows/CatalogObject.h"
#include "catalog/rows/ChildObjectEntry.h"
#include "catalog/rows/ColumnRow.h"
#include "catalog/rows/DataFileRow.h"
#include "catalog/rows/ForeignKeyColumnPair.h"
#include "catalog/rows/IndexRow.h"
#include "catalog/rows/LegacyColumnRow.h"
#include "catalog/rows/LegacyIndexRow.h"
#include "catalog/rows/LegacyTable.h"
#include "catalog/rows/ObjectReferenceRow.h"
#include "catalog/rows/RowsetColumnInfoRow.h"
#include "catalog/rows/RowsetColumnRow.h"
#include "catalog/rows/RowsetRow.h"
#include "catalog/rows/ScalarTypeRow.h"

namespace pw {

struct CatalogContents {
    bool legacyCatalog = false;  // read from the SQL Server 2000 tables
    uint32_t databaseCollationId = 0;
    std::vector<CatalogObject> objects;
    std::vector<ColumnRow> columns;
    std::vector<LegacyColumnRow> legacyColumns;
    std::vector<LegacyTable> legacyTables;
    std::map<int32_t, LegacyIndexRow> legacyClusteredIndexes;
    // SQL Server 2000 only: the row count sysindexes records for each table
    // (its heap or clustered-index row).
    std::map<int32_t, int64_t> legacyRowCounts;
    // SQL Server 2000 only: each table's heap or clustered-index row of
    // sysindexes (its first IAM page, its data page count).
    std::map<int32_t, LegacyIndexRow> legacyDataIndexes;
    std::vector<AllocationUnitRow> allocationUnits;
    std::vector<RowsetRow> rowsets;
    std::vector<ScalarTypeRow> scalarTypes;
    std::vector<RowsetColumnRow> rowsetColumns;
    std::vector<RowsetColumnInfoRow> rowsetColumnInfos;
    std::vector<RowsetColumnLinkRow> rowsetColumnLinks;
    std::vector<ObjectReferenceRow> objectReferences;
    std::vector<IndexRow> indexes;
    std::vector<IndexColumnRow> indexColumns;
    std::vector<ForeignKeyColumnPair> foreignKeyColumns;
    std::vector<DataFileRow> dataFiles;
    // Schema id (2005 and later) or owner id (SQL Server 2000) -> name.
    std::map<int32_t, std::string> schemaNames;
};

}  // namespace pw
