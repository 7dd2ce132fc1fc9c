#pragma once
// Fixtures for the row tests:
// - RowsFixtureFile: pages placed into an in-memory image, written to a
//   temporary folder and opened as a DatabaseFile; its table (the pages
//   whose headers carry kFixtureTableId, index id 0) is read through the
//   table reader over a catalog built by hand;
// - decodeRecords: records decoded on their own by the row decoder.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/Database.h"
#include "rows/RowDecoder.h"
#include "rows/TableReader.h"
#include "storage/DatabaseFile.h"
#include "storage/PageStore.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/DatabaseImage.h"
#include "tools/fixtures/JobOwner.h"
#include "values/ValueText.h"

namespace pw::test {

// The object id the pages of the fixture table carry.
constexpr int32_t kFixtureTableId = 1977058079;

// What the catalog says about the fixture table's pages.
struct FixtureUnit {
    PagePointer firstPage{0, 0};
    PagePointer firstIamPage{0, 0};
    int32_t rowsetIndexId = 0;  // 0: a heap; 1: a clustered index
    int64_t rowCount = -1;      // the rowset's row count; -1: unknown
    // A SQL Server 2000 catalog: the table's clustered index row, when given,
    // names the first page of the chain.
    bool legacyCatalog = false;
    std::optional<PagePointer> legacyClusteredFirstPage;
};

// The rows a read delivered (all pages in one batch) and what it met.
struct TableRows {
    RowBatch rows;
    DamageTally damage;
    TableReadResult result;
    std::vector<PagePointer> pagesRead;

    std::string text(size_t row, size_t column) const { return valueText(rows.row(row)[column]); }
    const Value& value(size_t row, size_t column) const { return rows.row(row)[column]; }
    const RowOrigin& origin(size_t row) const { return rows.origin(row); }
};

class RowsFixtureFile {
public:
    explicit RowsFixtureFile(uint32_t pageCount = 48) : image(pageCount) {
        image.addStandardPages("rows", 661, 872468488);
    }

    // Writes the image and opens it (once; later calls reopen).
    DatabaseFile& open() {
        file.reset();
        image.writeTo(dir.file("rows.mdf"));
        file = std::make_unique<DatabaseFile>(dir.file("rows.mdf").string(), advancedMode, context);
        return *file;
    }

    // Reads the fixture table with `layout` through a table reader (opening
    // the file first when it is not open).
    std::unique_ptr<TableRows> readTable(const TableLayout& layout, TableReadOptions options = {},
                                         const FixtureUnit& unit = {}, const TextDecoding& text = {}) {
        if (!file) open();
        CatalogContents contents;
        contents.legacyCatalog = unit.legacyCatalog;
        Database database(std::move(contents), file.get());
        TableSelection selection;
        selection.object.objectId = kFixtureTableId;
        selection.object.name = "Fixture";
        selection.object.type = "U ";
        selection.schemaName = "dbo";
        selection.layout = layout;
        selection.layout.legacyCatalog = unit.legacyCatalog;
        if (unit.legacyCatalog) {
            if (unit.legacyClusteredFirstPage) {
                LegacyIndexRow clustered;
                clustered.objectId = kFixtureTableId;
                clustered.indexId = 1;
                clustered.fileNumber = unit.legacyClusteredFirstPage->fileNumber;
                clustered.firstPage = unit.legacyClusteredFirstPage->pageNumber;
                selection.legacyClustered = clustered;
            }
        } else {
            selection.rowset.rowsetId = 0x0100000000010000ull;
            selection.rowset.ownerObjectId = kFixtureTableId;
            selection.rowset.indexId = unit.rowsetIndexId;
            selection.rowset.rowCount = unit.rowCount;
            selection.unit.allocationUnitId = allocationUnitIdOf(kFixtureTableId, 0);
            selection.unit.type = kInRowData;
            selection.unit.ownerId = selection.rowset.rowsetId;
            selection.unit.firstPage = unit.firstPage;
            selection.unit.rootPage = unit.firstPage;
            selection.unit.firstIamPage = unit.firstIamPage;
            selection.units = {selection.unit};
        }
        auto out = std::make_unique<TableRows>();
        PageStore store(*file, &out->damage);
        TableReader reader(database, store, selection, text, options, {}, &out->damage);
        out->rows.reset(layout.columns.size());
        out->result = reader.read([&](const RowBatch& batch) {
            out->rows.append(batch);
            return true;
        });
        out->pagesRead = reader.pagesRead();
        return out;
    }

    fixtures::DatabaseImage image;
    fixtures::JobOwner context;
    bool advancedMode = false;  // the file opened in Advanced mode
    std::unique_ptr<DatabaseFile> file;
    TempDir dir;
};

// Records decoded on their own: no page, no large values read.
struct DecodedRecords {
    TableLayout layout;
    TablePlan plan;
    RowBatch rows;
    DamageTally damage;
    std::vector<bool> accepted;  // per record: whether it gave a row

    std::string text(size_t row, size_t column) const { return valueText(rows.row(row)[column]); }
    const Value& value(size_t row, size_t column) const { return rows.row(row)[column]; }
    std::vector<std::string> texts(size_t row) const {
        std::vector<std::string> out;
        for (const Value& value : rows.row(row)) out.push_back(valueText(value));
        return out;
    }
};

inline std::unique_ptr<DecodedRecords> decodeRecords(const std::vector<std::vector<uint8_t>>& records,
                                                     TableLayout layout, const TextDecoding& text = {},
                                                     bool definitionRows = false) {
    auto out = std::make_unique<DecodedRecords>();
    out->layout = std::move(layout);
    out->plan = makeTablePlan(out->layout, text, definitionRows);
    RowDecoder decoder(out->plan, DecodeOptions{}, nullptr);
    out->rows.reset(out->plan.columns.size());
    for (size_t i = 0; i < records.size(); ++i) {
        RowOrigin origin;
        origin.page = PagePointer{1, 200};
        origin.slot = int32_t(i);
        const std::vector<uint8_t>& record = records[i];
        out->accepted.push_back(decoder.decode(Bytes(record.data(), record.size()), origin, out->rows, &out->damage));
    }
    return out;
}

inline TableLayout layoutOf(std::vector<TableColumn> columns, LayoutForm form = LayoutForm::Rowset) {
    TableLayout layout;
    layout.columns = std::move(columns);
    layout.form = form;
    return layout;
}

}  // namespace pw::test
