// Loading the catalog: the order of the steps matters. The data file table
// comes first so that the secondary files join the page maps before any
// other system table is read; the object table decides the catalog format.

#include "catalog/Database.h"

#include <unordered_map>
#include <unordered_set>

#include "catalog/CatalogAllocation.h"
#include "catalog/CatalogReader.h"
#include "catalog/ForeignKeys.h"
#include "catalog/LegacyKeys.h"
#include "catalog/SecondaryFiles.h"
#include "catalog/readers/SystemTableReaders.h"

namespace pw {
namespace {

// The first file version with the 2005 catalog (SQL Server 2005 is 611).
constexpr uint16_t kFirst2005FormatVersion = 611;

void loadLegacyTables(const CatalogReader& pages, CatalogContents& c) {
    std::vector<LegacyIndexDefinition> indexDefinitions;
    pages.feed(systemTable::kLegacyIndexes, [&](const SlottedPage& page) {
        catalog::readLegacyIndexRows(page, c.legacyClusteredIndexes, c.legacyRowCounts, &c.legacyDataIndexes);
        catalog::readLegacyIndexDefinitions(page, indexDefinitions);
    });
    addLegacyIndexes(indexDefinitions, c.indexes, c.indexColumns);

    // User tables with a clustered index, named after their first object row.
    std::unordered_map<int32_t, size_t> firstObjectById;
    for (size_t i = 0; i < c.objects.size(); ++i) firstObjectById.emplace(c.objects[i].objectId, i);
    std::unordered_map<int32_t, size_t> tableById;
    for (const auto& [objectId, row] : c.legacyClusteredIndexes) {
        if (objectId <= kHighestSystemObjectId || row.indexId != 1) continue;
        LegacyTable table;
        table.objectId = objectId;
        auto found = firstObjectById.find(objectId);
        if (found != firstObjectById.end()) table.name = c.objects[found->second].name;
        tableById.emplace(objectId, c.legacyTables.size());
        c.legacyTables.push_back(std::move(table));
    }

    uint64_t repairCounter = 0;
    pages.feed(systemTable::kRowsetColumns, [&](const SlottedPage& page) {
        size_t first = c.legacyColumns.size();
        catalog::readLegacyColumnRows(page, repairCounter, c.legacyColumns);
        for (size_t i = first; i < c.legacyColumns.size(); ++i) {
            const LegacyColumnRow& row = c.legacyColumns[i];
            auto table = tableById.find(row.objectId);
            if (table == tableById.end()) continue;
            c.legacyTables[table->second].columns.push_back({row.name, row.typeStatus, row.columnOrder});
        }
    });

    std::vector<LegacyReferenceRow> references;
    pages.feed(systemTable::kLegacyReferences,
               [&](const SlottedPage& page) { catalog::readLegacyReferenceRows(page, references); });
    c.foreignKeyColumns = buildLegacyForeignKeyColumns(references, c.objects, c.legacyColumns);
}

// Tables whose object rows were lost but whose columns survive become user
// tables named by their id. System objects never do. With no object row at
// all every other column owner does; otherwise only owners that still own
// storage (a rowset row, an index row or data pages), so that the
// parameters of a procedure do not become a table.
void rebuildTablesFromColumns(CatalogContents& c, const DatabaseFile& file, DamageTally* damage) {
    const bool noObjects = c.objects.empty();
    std::unordered_set<int32_t> known;
    for (const CatalogObject& object : c.objects) known.insert(object.objectId);
    auto orphaned = [&](int32_t objectId) { return !known.count(objectId) && objectId > kHighestSystemObjectId; };
    bool anyOrphan = false;
    for (const ColumnRow& column : c.columns) anyOrphan = anyOrphan || orphaned(column.objectId);
    for (const LegacyColumnRow& column : c.legacyColumns) anyOrphan = anyOrphan || orphaned(column.objectId);
    if (!anyOrphan) return;
    std::unordered_set<int32_t> withStorage;
    for (const RowsetRow& rowset : c.rowsets) withStorage.insert(rowset.ownerObjectId);
    for (const auto& [objectId, row] : c.legacyClusteredIndexes) withStorage.insert(objectId);
    for (const auto& [objectId, count] : c.legacyRowCounts) withStorage.insert(objectId);
    // Columns whose object row is lost: the pages the files hold tell which
    // of their owners still own storage.
    if (!noObjects) file.requestMapping("columns of the catalog have lost their object row");
    for (const auto& [objectId, pages] : file.pageMaps().data) withStorage.insert(objectId);
    auto rebuild = [&](int32_t objectId) {
        if (known.count(objectId) || objectId <= kHighestSystemObjectId) return;
        if (!noObjects && !withStorage.count(objectId)) return;
        known.insert(objectId);
        CatalogObject object;
        object.objectId = objectId;
        object.name = std::to_string(objectId);
        object.type = "U ";
        object.rebuilt = true;
        c.objects.push_back(std::move(object));
        if (damage && !noObjects)
            damage->add(DamageKind::CatalogDamaged, {0, 0}, -1,
                        "the object row of table " + std::to_string(objectId) +
                            " is lost; rebuilt from its columns and named by its id");
    };
    for (const ColumnRow& column : c.columns)
        if (column.number == 0 || noObjects) rebuild(column.objectId);
    for (const LegacyColumnRow& column : c.legacyColumns) rebuild(column.objectId);
}

}  // namespace

Database::Database(DatabaseFile& databaseFile, DamageTally* damage, StopSignal stop) : file_(&databaseFile) {
    load(databaseFile, damage, stop);
    index_.build(contents_);
}

Database::Database(CatalogContents contents, const DatabaseFile* file) : contents_(std::move(contents)), file_(file) {
    index_.build(contents_);
}

uint32_t Database::databaseCollationId() const { return contents_.databaseCollationId; }

void Database::load(DatabaseFile& file, DamageTally* damage, StopSignal stop) {
    // Stop during a pass made for the catalog ends the pass, not the load:
    // what was mapped is read.
    auto mapForCatalog = [&](const std::string& reason) {
        file.requestMapping(reason);
        if (file.pageMaps().stopped) stop = stop.renewed();
    };
    file.loadDatabaseName();
    // A file not yet mapped had its boot page at its place: the catalog is
    // looked for through the allocation first, and only what cannot be
    // followed costs the whole-file pass.
    if (!file.isMapped()) {
        if (!file.bootPage()) {
            mapForCatalog("the boot page cannot be read");
        } else {
            PageStore quiet(file);  // what this meets is met again below, and counted then
            CatalogAllocation allocation = readCatalogAllocation(*file.bootPage(), quiet, stop);
            if (allocation.problem.empty()) {
                allocationSystemPages_ = std::move(allocation.systemPages);
                throughAllocation_ = true;
            } else {
                mapForCatalog("the allocation cannot be followed: " + allocation.problem);
            }
        }
    }
    if (throughAllocation_) {
        loadTables(file, allocationSystemPages_, damage, stop);
        if (!contents_.objects.empty() || stop.requested()) return;
        // The allocation led to an object table without rows: the pages
        // the headers name may still hold them.
        contents_ = CatalogContents();
        throughAllocation_ = false;
        allocationSystemPages_.clear();
        mapForCatalog("the object table found through the allocation holds no rows");
        file.loadDatabaseName();
    }
    loadTables(file, file.pageMaps().system, damage, stop);
}

void Database::loadTables(DatabaseFile& file, const PageMap& systemPages, DamageTally* damage, StopSignal stop) {
    CatalogContents& c = contents_;

    if (file.bootPage()) c.databaseCollationId = file.bootPage()->collationId;
    CatalogReader pages(systemPages, file, damage, stop);

    if (!stop.requested())
        pages.feed(systemTable::kDataFiles,
                   [&](const SlottedPage& page) { catalog::readDataFileRows(page, c.dataFiles); });

    if (file.searchesSecondaryFiles()) {
        resolveSecondaryFiles(file, c.dataFiles);
        // A data file the catalog lists that is not beside the primary file:
        // the pages of its tables there are missing.
        missingDataFiles_.clear();
        for (const DataFileRow& row : c.dataFiles) {
            if (row.fileId <= 1 || (row.status & kDataFileIsLog)) continue;
            auto found = file.secondaryFiles().find(int16_t(row.fileId));
            if (found != file.secondaryFiles().end() && found->second.path == row.physicalName) continue;
            missingDataFiles_.push_back(row);
            if (!damage) continue;
            damage->add(DamageKind::FileMissing, {int16_t(row.fileId), 0}, -1,
                        "data file " + std::to_string(row.fileId) + " (" + row.logicalName + ", " + row.recordedName +
                            ") is not beside the primary file as " + row.physicalName +
                            ", or belongs to another database: the pages of its tables there are missing");
        }
    }

    // The object table: the 2005 format first; nothing there means SQL
    // Server 2000. The counter runs on across both passes.
    uint64_t repairCounter = 0;
    c.legacyCatalog = false;
    pages.feed(systemTable::kObjects,
               [&](const SlottedPage& page) { catalog::readObjectRows(page, false, repairCounter, c.objects); });
    if (c.objects.empty()) {
        c.legacyCatalog = true;
        pages.feed(systemTable::kLegacyObjects,
                   [&](const SlottedPage& page) { catalog::readObjectRows(page, true, repairCounter, c.objects); });
        // Neither object table gave a row: a damaged 2005-or-later catalog
        // (its column rows can still name the tables) rather than a SQL
        // Server 2000 one, unless the boot page says the file is that old.
        if (c.objects.empty() &&
            !(file.bootPage() && file.bootPage()->version > 0 && file.bootPage()->version < kFirst2005FormatVersion))
            c.legacyCatalog = false;
    }
    const bool legacy = c.legacyCatalog;

    if (!stop.requested()) {
        int32_t unitsId = legacy ? systemTable::kLegacyAllocationUnits : systemTable::kAllocationUnits;
        pages.feed(unitsId, [&](const SlottedPage& page) { catalog::readAllocationUnitRows(page, c.allocationUnits); });
    }
    pages.feed(systemTable::kRowsets, [&](const SlottedPage& page) { catalog::readRowsetRows(page, c.rowsets); });
    pages.feed(legacy ? systemTable::kLegacyUsers : systemTable::kClassObjects,
               [&](const SlottedPage& page) { catalog::readSchemaRows(page, legacy, c.schemaNames); });

    if (legacy) {
        loadLegacyTables(pages, c);
    } else {
        repairCounter = 0;
        pages.feed(systemTable::kColumns,
                   [&](const SlottedPage& page) { catalog::readColumnRows(page, repairCounter, c.columns); });
    }

    rebuildTablesFromColumns(c, file, damage);

    pages.feed(systemTable::kScalarTypes,
               [&](const SlottedPage& page) { catalog::readScalarTypeRows(page, c.scalarTypes); });

    if (!legacy) {
        pages.feed(systemTable::kRowsetColumns,
                   [&](const SlottedPage& page) { catalog::readRowsetColumnRows(page, c.rowsetColumns); });
        pages.feed(systemTable::kObjectReferences,
                   [&](const SlottedPage& page) { catalog::readObjectReferenceRows(page, c.objectReferences); });
        pages.feed(systemTable::kIndexes, [&](const SlottedPage& page) { catalog::readIndexRows(page, c.indexes); });
        pages.feed(systemTable::kIndexColumns,
                   [&](const SlottedPage& page) { catalog::readIndexColumnRows(page, c.indexColumns); });
        if (!stop.requested())
            pages.feed(systemTable::kRowsetColumnInfos,
                       [&](const SlottedPage& page) { catalog::readRowsetColumnInfoRows(page, c.rowsetColumnInfos); });
        pages.feed(systemTable::kRowsetColumnLinks,
                   [&](const SlottedPage& page) { catalog::readRowsetColumnLinkRows(page, c.rowsetColumnLinks); });
        if (!stop.requested()) c.foreignKeyColumns = buildForeignKeyColumns(c.objectReferences, c.objects, c.columns);
    }
}

}  // namespace pw
