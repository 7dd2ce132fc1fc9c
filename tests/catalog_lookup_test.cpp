// The catalog answers its queries through maps keyed by id; these tests
// hold them to the plain walks over the catalog lists that they replace,
// order included, on random catalogs full of shared ids and duplicates.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "catalog/ForeignKeys.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/LoadedCatalog.h"

namespace pw {
namespace {

// The plain walks.
CatalogObject walkFindObject(const CatalogContents& c, const std::string& name, const std::string& type) {
    for (const CatalogObject& object : c.objects)
        if (object.name == name && (object.type == type || (object.type != "U " && object.type != "S "))) return object;
    return CatalogObject();
}

const CatalogObject* walkObjectById(const CatalogContents& c, int32_t id) {
    for (const CatalogObject& object : c.objects)
        if (object.objectId == id) return &object;
    return nullptr;
}

RowsetRow walkChooseRowset(const CatalogContents& c, int32_t id) {
    const RowsetRow* best = nullptr;
    const RowsetRow* last = nullptr;
    for (const RowsetRow& rowset : c.rowsets) {
        if (rowset.ownerObjectId != id) continue;
        last = &rowset;
        if ((rowset.indexId == 0 || rowset.indexId == 1) && (!best || rowset.indexId <= best->indexId)) best = &rowset;
    }
    return best ? *best : last ? *last : RowsetRow();
}

std::vector<PagePointer> walkDataPages(const DatabaseFile& file, const std::vector<AllocationUnitRow>& units) {
    std::vector<PagePointer> pages;
    for (const AllocationUnitRow& unit : units) {
        auto found = file.pageMaps().data.find(unit.pageObjectId());
        if (found == file.pageMaps().data.end()) continue;
        for (const PageEntry& entry : found->second)
            if (entry.pageType == 1 && unit.ownsPage(found->first, entry.indexId))
                pages.push_back({entry.fileNumber, entry.pageNumber});
    }
    return pages;
}

std::vector<ForeignKeyColumnPair> walkForeignKeys(const CatalogContents& c) {
    std::vector<ForeignKeyColumnPair> pairs;
    for (const ObjectReferenceRow& a : c.objectReferences) {
        if (a.referenceClass != 28) continue;
        for (const ObjectReferenceRow& b : c.objectReferences) {
            if (b.referenceClass != 29 || b.dependentId != a.dependentId || b.dependentSubId != a.dependentSubId)
                continue;
            ForeignKeyColumnPair pair;
            pair.constraintId = a.dependentId;
            pair.keyOrdinal = a.dependentSubId;
            pair.parentTableId = a.independentId;
            pair.parentColumnId = a.independentSubId;
            pair.referencedTableId = b.independentId;
            pair.referencedColumnId = b.independentSubId;
            pairs.push_back(pair);
        }
    }
    for (ForeignKeyColumnPair& pair : pairs) {
        for (const CatalogObject& object : c.objects) {
            if (object.objectId == pair.parentTableId) pair.parentTableName = object.name;
            if (object.objectId == pair.referencedTableId) pair.referencedTableName = object.name;
            if (object.objectId == pair.constraintId) {
                pair.constraintName = object.name;
                pair.constraintStatus = object.status;
            }
        }
        for (const ColumnRow& column : c.columns) {
            if (column.objectId == pair.parentTableId && column.columnId == pair.parentColumnId)
                pair.parentColumnName = column.name;
            if (column.objectId == pair.referencedTableId && column.columnId == pair.referencedColumnId)
                pair.referencedColumnName = column.name;
        }
    }
    return pairs;
}

std::string describe(const ForeignKeyColumnPair& p) {
    return std::to_string(p.constraintId) + "/" + std::to_string(p.keyOrdinal) + " " + p.parentTableName + "." +
           p.parentColumnName + " -> " + p.referencedTableName + "." + p.referencedColumnName + " " + p.constraintName +
           " " + std::to_string(p.constraintStatus);
}

class CatalogLookup : public ::testing::Test {
protected:
    void SetUp() override {
        fixtures::CatalogWriter writer;
        fixtures::TableSpec table;
        table.objectId = 1;
        table.name = "seed";
        fixtures::ColumnSpec column;
        column.name = "a";
        table.columns = {column};
        writer.addTable(table);
        fixtures::catalogImage(writer).writeTo(dir.file("lookup.mdf"));
        loaded = fixtures::loadCatalog(dir.file("lookup.mdf"));
        ASSERT_TRUE(loaded->database);
    }

    // Random catalog lists over small id ranges, so that ids, names and
    // owners collide; rowset, unit and (object, index) ids stay unique as
    // the server keeps them. The catalog is rebuilt from the lists, over the
    // fixture's file with a random page map.
    void randomize(uint32_t seed) {
        std::mt19937 random(seed);
        auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        CatalogContents c;
        const char* types[] = {"U ", "S ", "V ", "P ", "PK", "F ", "UQ", "IT", "TR"};
        for (int i = 0; i < 300; ++i) {
            CatalogObject object;
            object.objectId = pick(1, 120);
            object.name = "n" + std::to_string(pick(0, 60));
            object.type = types[pick(0, 8)];
            object.parentObjectId = pick(0, 3) ? pick(0, 120) : 0;
            object.status = pick(0, 9);
            c.objects.push_back(object);
        }
        for (int i = 0; i < 800; ++i) {
            ColumnRow column;
            column.objectId = pick(1, 120) | (pick(0, 5) == 0 ? 0x01000000 : 0);
            column.number = int16_t(pick(0, 6) == 0 ? 1 : 0);
            column.columnId = pick(1, 12);
            column.name = "c" + std::to_string(i);
            column.systemTypeId = uint8_t(pick(0, 10) == 0 ? 0 : 56);
            column.userTypeId = 56;
            column.maxLength = 4;
            column.status = pick(0, 1);
            c.columns.push_back(column);
        }
        for (int i = 0; i < 200; ++i) {
            RowsetRow rowset;
            rowset.rowsetId = 1000 + uint64_t(i);
            rowset.ownerObjectId = pick(1, 120);
            rowset.indexId = pick(0, 3);
            rowset.rowCount = pick(0, 99);
            c.rowsets.push_back(rowset);
            for (int u = pick(0, 2); u > 0; --u) {
                AllocationUnitRow unit;
                unit.allocationUnitId =
                    (uint64_t(pick(0, 2)) << 48) | (uint64_t(pick(1, 30)) << 16) | uint64_t(c.allocationUnits.size());
                unit.type = uint8_t(pick(1, 3));
                unit.ownerId = rowset.rowsetId;
                unit.firstPage = {1, pick(0, 1)};
                c.allocationUnits.push_back(unit);
            }
            for (int k = pick(0, 4); k > 0; --k) {
                RowsetColumnRow column;
                column.rowsetId = rowset.rowsetId;
                column.rowsetColumnId = pick(1, 12);
                column.heapColumnId = pick(1, 12);
                column.leafOffset = pick(-5, 40);
                column.nullBit = pick(1, 12);
                c.rowsetColumns.push_back(column);
            }
        }
        loaded->file->pageMapsForUpdate().data.clear();
        for (int i = 0; i < 400; ++i) {
            PageEntry entry;
            entry.fileNumber = 1;
            entry.pageNumber = i;
            entry.pageType = pick(0, 5) == 0 ? 2 : 1;
            entry.indexId = uint16_t(pick(0, 2));
            loaded->file->pageMapsForUpdate().data[pick(1, 30)].push_back(entry);
        }
        for (int i = 0; i < 300; ++i) {
            ObjectReferenceRow reference;
            reference.referenceClass = uint8_t(pick(27, 30));
            reference.dependentId = pick(1, 40);
            reference.dependentSubId = pick(0, 3);
            reference.independentId = pick(1, 120);
            reference.independentSubId = pick(1, 12);
            c.objectReferences.push_back(reference);
        }
        for (int object = 1; object <= 120; ++object)
            for (int index = 1; index <= pick(0, 3); ++index) {
                IndexRow row;
                row.objectId = object;
                row.indexId = index;
                row.status = pick(0, 127);
                row.indexType = uint8_t(pick(0, 2));
                c.indexes.push_back(row);
                for (int k = pick(1, 3); k > 0; --k) {
                    IndexColumnRow column;
                    column.objectId = object;
                    column.indexId = index;
                    column.columnId = pick(1, 12);
                    column.keyOrdinal = uint8_t(pick(0, 3));
                    c.indexColumns.push_back(column);
                }
            }
        c.foreignKeyColumns = buildForeignKeyColumns(c.objectReferences, c.objects, c.columns);
        loaded->database = std::make_unique<Database>(std::move(c), loaded->file.get());
    }

    test::TempDir dir;
    std::unique_ptr<fixtures::LoadedCatalog> loaded;
};

TEST_F(CatalogLookup, ForeignKeyPairsEqualTheNestedWalk) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        randomize(seed);
        const CatalogContents& c = loaded->database->contents();
        std::vector<ForeignKeyColumnPair> expected = walkForeignKeys(c);
        ASSERT_EQ(c.foreignKeyColumns.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(describe(c.foreignKeyColumns[i]), describe(expected[i]));
    }
}

TEST_F(CatalogLookup, FindObjectEqualsTheWalkOverTheList) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        randomize(seed);
        const Database& db = *loaded->database;
        for (int n = 0; n <= 61; ++n)
            for (const char* type : {"U ", "S ", "V "}) {
                std::string name = "n" + std::to_string(n);
                ASSERT_EQ(db.findObject(name, type).objectId, walkFindObject(db.contents(), name, type).objectId);
            }
    }
}

TEST_F(CatalogLookup, SelectionsEqualTheWalksOverTheLists) {
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        randomize(seed);
        const Database& db = *loaded->database;
        const CatalogContents& c = db.contents();
        // Objects are selected by id: the first object row with the id.
        for (int32_t id = 0; id <= 121; ++id) {
            SCOPED_TRACE(id);
            TableSelection selection = db.selectTable(id);
            const CatalogObject* expected = walkObjectById(c, id);
            if (!expected) {
                EXPECT_FALSE(selection.found());
                continue;
            }
            ASSERT_TRUE(selection.found());
            EXPECT_EQ(selection.object.name, expected->name);
            EXPECT_EQ(selection.object.type, expected->type);

            std::vector<std::string> children;
            for (const CatalogObject& object : c.objects)
                if (object.parentObjectId == id) children.push_back(object.name + object.type);
            std::vector<ChildObjectEntry> childObjects = db.childObjectsOf(id);
            ASSERT_EQ(childObjects.size(), children.size());
            for (size_t i = 0; i < children.size(); ++i)
                EXPECT_EQ(childObjects[i].name + childObjects[i].type, children[i]);
            if (Database::isObjectWithoutRows(expected->type)) {
                EXPECT_TRUE(selection.layout.columns.empty());
                continue;
            }

            EXPECT_EQ(selection.rowset.rowsetId, walkChooseRowset(c, id).rowsetId);
            std::vector<AllocationUnitRow> units;
            for (const RowsetRow& rowset : c.rowsets) {
                if (rowset.ownerObjectId != id) continue;
                for (const AllocationUnitRow& unit : c.allocationUnits)
                    if (unit.ownerId == rowset.rowsetId) units.push_back(unit);
            }
            ASSERT_EQ(selection.units.size(), units.size());
            for (size_t i = 0; i < units.size(); ++i)
                EXPECT_EQ(selection.units[i].allocationUnitId, units[i].allocationUnitId);
            EXPECT_EQ(db.dataPagesOf(id), walkDataPages(*loaded->file, units));

            // The first row of each column id (number 0, a known type), in
            // column-id order.
            std::map<int32_t, std::string> columns;
            for (const ColumnRow& column : c.columns) {
                if ((uint32_t(column.objectId) & 0xFCFFFFFF) != (uint32_t(id) & 0xFCFFFFFF) || column.number != 0 ||
                    column.systemTypeId == 0)
                    continue;
                columns.emplace(column.columnId, column.name);
            }
            const std::vector<TableColumn>& layout = selection.layout.columns;
            ASSERT_EQ(layout.size(), columns.size());
            size_t position = 0;
            for (const auto& [columnId, name] : columns) {
                EXPECT_EQ(layout[position].schema.columnId, columnId);
                EXPECT_EQ(layout[position].schema.name, name);
                ++position;
            }

            // Key marks as the walk over the index columns and their indexes
            // gives them: a clustered index's key columns carry their ordinal.
            for (const TableColumn& column : layout) {
                bool primary = false, unique = false, clustered = false;
                uint8_t ordinal = 0;
                for (const IndexColumnRow& key : c.indexColumns) {
                    if (key.objectId != id || key.columnId != column.schema.columnId) continue;
                    for (const IndexRow& index : c.indexes) {
                        if (index.objectId != id || index.indexId != key.indexId || !(index.status & 1) ||
                            index.indexId <= 0)
                            continue;
                        primary |= (index.status & 0x20) != 0;
                        unique |= (index.status & 0x08) != 0;
                        if (index.indexType == 1 && key.keyOrdinal > 0 && key.keyOrdinal != 255) {
                            clustered = true;
                            ordinal = key.keyOrdinal;
                        }
                    }
                }
                EXPECT_EQ(column.keys.primaryKey, primary);
                EXPECT_EQ(column.keys.uniqueKey, unique);
                EXPECT_EQ(column.keys.clusteredKey, clustered);
                EXPECT_EQ(column.keys.keyOrdinal, ordinal);
            }
        }
    }
}

}  // namespace
}  // namespace pw
