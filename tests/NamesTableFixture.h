#pragma once
// A table of 3,000 rows (Id int, Name varchar(60): about 22 pages, three
// extents) for tests that change its allocation, and the page number of its
// IAM page in a written image.

#include <cstdint>
#include <string>
#include <vector>

#include "storage/ByteReader.h"
#include "storage/PageHeader.h"
#include "tools/fixtures/AllocationPages.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/PageBuilder.h"

namespace pw::test {

constexpr int kNamesRows = 3000;
constexpr int32_t kNamesTableId = 2000;

inline fixtures::TableSpec namesTable() {
    fixtures::TableSpec table;
    table.objectId = kNamesTableId;
    table.name = "Names";
    fixtures::ColumnSpec id{"Id", 56, 4, false};
    fixtures::ColumnSpec name{"Name", 167, 60};
    name.collationId = 872468488;
    table.columns = {id, name};
    for (int i = 1; i <= kNamesRows; ++i) {
        std::vector<uint8_t> idBytes;
        fixtures::appendU32(idBytes, uint32_t(i));
        std::string text = "name " + std::to_string(i) + std::string(40, '.');
        table.rows.push_back(
            fixtures::CatalogWriter::rowRecord(table, {idBytes, std::vector<uint8_t>(text.begin(), text.end())}));
    }
    return table;
}

// The IAM page of `unit` in `image`, found by its header; 0 when there is none.
inline uint32_t iamPageOf(fixtures::DatabaseImage& image, const fixtures::TableUnit& unit) {
    uint32_t found = 0;
    for (uint32_t p = 0; p < image.pageCount(); ++p) {
        const PageBytes& page = image.page(p);
        const Bytes bytes(page.data(), page.size());
        if (page[1] == fixtures::kIamPageType && readU32(bytes, header::kObjectId) == uint32_t(unit.pageObjectId) &&
            readU16(bytes, header::kIndexId) == unit.pageIndexId)
            found = p;
    }
    return found;
}

}  // namespace pw::test
