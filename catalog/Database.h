#pragma once
// The catalog of one database, read from the system base tables of its data
// files. Constructing a Database from an opened DatabaseFile performs the
// whole load: the boot page name, the data file table, the secondary files,
// the object, schema, allocation unit, rowset and column tables (or the SQL
// Server 2000 tables when the 2005-format object table yields nothing), the
// scalar types, the rowset column, reference and index tables, and the
// foreign-key column pairs. What cannot be read is absent; loading never
// fails. After the load a Database does not change: every query is const,
// and a selection is a value returned to the caller, so any number of
// threads may query one Database.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/CatalogContents.h"
#include "catalog/CatalogIndex.h"
#include "catalog/TableSelection.h"
#include "storage/DamageTally.h"
#include "storage/DatabaseFile.h"
#include "storage/PagePointer.h"

namespace pw {

// Object ids of the system base tables, as their pages carry them.
namespace systemTable {
constexpr int32_t kLegacyObjects = 1;       // sysobjects (SQL Server 2000)
constexpr int32_t kLegacyIndexes = 2;       // sysindexes (SQL Server 2000)
constexpr int32_t kRowsetColumns = 3;       // sysrscols; syscolumns in SQL Server 2000
constexpr int32_t kRowsetColumnLinks = 4;   // rowset columns of the 2005 release
constexpr int32_t kRowsets = 5;             // sysrowsets
constexpr int32_t kLegacyComments = 6;      // syscomments (SQL Server 2000)
constexpr int32_t kAllocationUnits = 7;     // sysallocunits
constexpr int32_t kDataFiles = 8;           // sysfiles1
constexpr int32_t kLegacyUsers = 10;        // sysusers (SQL Server 2000)
constexpr int32_t kLegacyReferences = 14;   // sysreferences (SQL Server 2000)
constexpr int32_t kRowsetColumnInfos = 13;  // column layout of the 2005 release
constexpr int32_t kObjects = 34;            // sysschobjs
constexpr int32_t kColumns = 41;            // syscolpars
constexpr int32_t kScalarTypes = 50;        // sysscalartypes
constexpr int32_t kIndexes = 54;            // sysidxstats
constexpr int32_t kIndexColumns = 55;       // sysiscols
constexpr int32_t kObjectValues = 60;       // sysobjvalues
constexpr int32_t kClassObjects = 64;       // sysclsobjs (schemas among them)
constexpr int32_t kObjectReferences = 74;   // syssingleobjrefs
constexpr int32_t kLegacyAllocationUnits = 99;
}  // namespace systemTable

// Object user ids start above this; smaller ids are system objects.
constexpr int32_t kHighestSystemObjectId = 100;

class Database {
public:
    // Loads the catalog from `databaseFile`, which must stay alive as long
    // as this object. Damage met while loading goes to `damage` (optional).
    // `stop` ends the load early (what was read is kept); by default the
    // Stop of the job the file was opened for.
    explicit Database(DatabaseFile& databaseFile, DamageTally* damage = nullptr)
        : Database(databaseFile, damage, databaseFile.job().stop) {}
    Database(DatabaseFile& databaseFile, DamageTally* damage, StopSignal stop);
    // A catalog built from rows (tests, and catalogs assembled by hand);
    // `file` may be null.
    explicit Database(CatalogContents contents, const DatabaseFile* file = nullptr);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const DatabaseFile* file() const { return file_; }
    const CatalogContents& contents() const { return contents_; }
    // Whether the catalog was read from the SQL Server 2000 tables.
    bool legacyCatalog() const { return contents_.legacyCatalog; }
    uint32_t databaseCollationId() const;

    const std::vector<CatalogObject>& objects() const { return contents_.objects; }
    // The data files the catalog lists that were not found beside the
    // primary file (or belong to another database).
    const std::vector<DataFileRow>& missingDataFiles() const { return missingDataFiles_; }

    // The object with id `objectId`; null when there is none.
    const CatalogObject* objectById(int32_t objectId) const;
    // The schema (2005 and later) or owner (SQL Server 2000) of an object;
    // "dbo" when the catalog does not name it.
    std::string schemaNameOf(const CatalogObject& object) const;
    // "schema.name" of an object, for messages and file names.
    std::string qualifiedNameOf(const CatalogObject& object) const;

    // The scalar type row naming system type `systemTypeId`; a row of
    // sentinels (empty name) when there is none.
    ScalarTypeRow findScalarType(int32_t systemTypeId, int32_t userTypeId) const;

    // The first object named `name` (exactly) of type `type`; an object
    // named `name` whose type is neither "U " nor "S " is taken at once when
    // it comes first. Id -1 when nothing matches. (Catalog-internal
    // lookups; names a user types are resolved by NameLookup.)
    CatalogObject findObject(const std::string& name, const std::string& type) const;

    // Everything needed to read the rows of table `objectId`: its layout,
    // rowset and allocation units. `computedTexts` give the expressions of
    // computed columns (may be empty). A selection of an object without
    // rows of its own (a view, a procedure) has an empty layout.
    TableSelection selectTable(int32_t objectId, const ComputedColumnTexts& computedTexts = {}) const;

    // The objects whose parent is `objectId` (constraints, triggers …).
    std::vector<ChildObjectEntry> childObjectsOf(int32_t objectId) const;

    // Types of objects that have no rows of their own ("V ", "P ", "PK" …).
    static bool isObjectWithoutRows(const std::string& type);

    // Whether the catalog was found through the allocation from the boot
    // page (no whole-file pass was needed), rather than through the pages
    // the mapping pass attributed to the system tables.
    bool readThroughAllocation() const { return throughAllocation_; }
    // The pages listed for system table `objectId` (header object id) by
    // whichever way the catalog was found; the list may hold pages that are
    // not the table's data pages, which readers skip.
    const PageList& systemPagesOf(int32_t objectId) const;
    // The data pages the catalog counts for a table (sysallocunits of its
    // heap or clustered index, sysindexes in SQL Server 2000); -1 when it
    // records none.
    int64_t catalogDataPages(int32_t objectId) const;

    RowsetRow chooseRowset(int32_t objectId) const;
    AllocationUnitRow chooseAllocationUnit(const RowsetRow& rowset) const;
    // The data pages the mapping pass attributed to the table's allocation
    // units, in file order (the pass runs first when it has not).
    std::vector<PagePointer> dataPagesOf(int32_t objectId) const;
    // The data pages the mapping pass attributed to one allocation unit.
    std::vector<PagePointer> dataPagesOfUnit(const AllocationUnitRow& unit) const;
    // The allocation units of every rowset of the object, in rowset order.
    std::vector<AllocationUnitRow> allocationUnitsOf(int32_t objectId) const;
    // The row count the catalog records: the chosen rowset's (2005 and
    // later) or sysindexes' (SQL Server 2000); -1 when unknown.
    int64_t catalogRowCount(int32_t objectId) const;

private:
    // The steps of selectTable (catalog/TableSelection.cpp).
    struct RowsetLayoutRows;
    // Picks the table's rowset and allocation units into `selection` and
    // gives the rows that place its columns.
    RowsetLayoutRows chooseRowsetOf(int32_t objectId, TableSelection& selection) const;
    static void placeColumns(TableLayout& layout, const RowsetLayoutRows& rows);
    // A column's schema from its type ids, with its alias type's name.
    ColumnSchema schemaOfType(uint8_t systemTypeId, int32_t userTypeId) const;
    // The table's columns by its column rows (SQL Server 2000, or later).
    std::vector<TableColumn> legacyColumnsOf(int32_t objectId) const;
    std::vector<TableColumn> columnsOf(int32_t objectId) const;
    // Key marks: primary, unique and clustered keys from the indexes;
    // foreign keys from the reference pairs.
    void markIndexKeys(int32_t objectId, TableLayout& layout) const;
    void markForeignKeys(int32_t objectId, TableLayout& layout) const;

    void load(DatabaseFile& databaseFile, DamageTally* damage, StopSignal stop);
    void loadTables(DatabaseFile& databaseFile, const PageMap& systemPages, DamageTally* damage, StopSignal stop);
    std::vector<PagePointer> dataPagesOfUnits(const std::vector<AllocationUnitRow>& units) const;

    CatalogContents contents_;
    const DatabaseFile* file_ = nullptr;
    CatalogIndex index_;
    bool throughAllocation_ = false;
    PageMap allocationSystemPages_;  // the system pages the allocation gave
    std::vector<DataFileRow> missingDataFiles_;
};

}  // namespace pw
