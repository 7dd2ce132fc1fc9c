#pragma once
// The keys, indexes and foreign keys of a SQL Server 2000 catalog in the
// form a 2005-and-later catalog gives them (index rows, index column rows,
// foreign-key column pairs), so that one set of queries and one set of
// scripts serves both.

#include <vector>

#include "catalog/rows/CatalogObject.h"
#include "catalog/rows/ForeignKeyColumnPair.h"
#include "catalog/rows/IndexRow.h"
#include "catalog/rows/LegacyColumnRow.h"
#include "catalog/rows/LegacyIndexDefinition.h"
#include "catalog/rows/LegacyReferenceRow.h"

namespace pw {

// Index and statistics rows: statistics and hypothetical indexes become
// rows without the index bit, as in the later catalogs; the key columns
// become index column rows with their key ordinals.
void addLegacyIndexes(const std::vector<LegacyIndexDefinition>& definitions, std::vector<IndexRow>& indexes,
                      std::vector<IndexColumnRow>& indexColumns);

// One pair per key column, named from the object and column rows.
std::vector<ForeignKeyColumnPair> buildLegacyForeignKeyColumns(const std::vector<LegacyReferenceRow>& references,
                                                               const std::vector<CatalogObject>& objects,
                                                               const std::vector<LegacyColumnRow>& columns);

}  // namespace pw
