// The fast open reads a table through its IAM chain; when that leads to
// pages the PFS calls allocated but that are blank, the allocation is
// wrong, and the table's pages are looked for by the whole-file pass: every
// row comes back, the misplaced pages are counted, and the reading path
// says why the pass ran.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "rows/OpenedDatabase.h"
#include "storage/ByteReader.h"
#include "storage/IamPage.h"
#include "storage/PageHeader.h"
#include "tests/NamesTableFixture.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/AllocationPages.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using fixtures::CatalogWriter;
using fixtures::ColumnSpec;
using fixtures::TableSpec;

TEST(FastOpenFallback, PagesTheAllocationMisplacesAreFoundByThePass) {
    CatalogWriter writer;
    writer.setWritesAllocation(true);
    writer.addStandardScalarTypes();
    const fixtures::TableUnit unit = writer.addTable(test::namesTable());
    fixtures::DatabaseImage image = fixtures::catalogImage(writer);

    // The table's IAM page, found by its header; its second extent's bit
    // moved to an extent of blank pages past the end of the image.
    const uint32_t iamPage = test::iamPageOf(image, unit);
    ASSERT_NE(iamPage, 0u);
    PageBytes& iam = image.page(iamPage);
    const IamPage parsed = parseIamPage(Bytes(iam.data(), iam.size()));
    const size_t bitmapAt = size_t(parsed.bitmap.data() - iam.data());
    std::vector<uint32_t> extents;
    for (uint32_t e = 0; e < parsed.bitmap.size() * 8; ++e)
        if (parsed.bitmap[e / 8] & (1u << (e % 8))) extents.push_back(e);
    ASSERT_GE(extents.size(), 3u);
    const uint32_t blankExtent = (image.pageCount() + 7) / 8;
    ASSERT_LT(blankExtent / 8, parsed.bitmap.size());
    iam[bitmapAt + extents[1] / 8] &= uint8_t(~(1u << (extents[1] % 8)));
    iam[bitmapAt + blankExtent / 8] |= uint8_t(1u << (blankExtent % 8));
    image.setPage(blankExtent * 8 + 7, PageBytes(kPageSize, 0));
    // A PFS page that calls the written pages allocated, and the blank
    // extent the IAM page now names.
    std::vector<uint8_t> pfsBytes(8088, 0);
    for (uint32_t p = 0; p < image.pageCount(); ++p) {
        const PageBytes& page = image.page(p);
        const bool written = std::any_of(page.begin(), page.end(), [](uint8_t b) { return b != 0; });
        if (written || p / 8 == blankExtent) pfsBytes[p] = 0x40;
    }
    fixtures::PageBuilder pfs(1, 99, 11);
    pfs.addRecord(fixtures::allocationRecord(pfsBytes));
    image.setPage(1, pfs.build());

    test::TempDir dir;
    image.writeTo(dir.file("misplaced.mdf"));
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("misplaced.mdf").string(), context);
    ASSERT_TRUE(database);
    EXPECT_FALSE(database->file().isMapped()) << "the catalog is found without the pass";

    const TableSelection selection = database->selectTable(2000);
    auto reader = database->readTable(selection, database->readOptions());
    std::set<std::string> ids;
    reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) ids.insert(valueText(rows.row(r)[0]));
        return true;
    });
    EXPECT_EQ(ids.size(), size_t(test::kNamesRows));
    EXPECT_TRUE(ids.count("1") && ids.count(std::to_string(test::kNamesRows)));
    EXPECT_EQ(database->damage().count(DamageKind::PageMissing), 8u) << database->damage().summary();
    EXPECT_EQ(database->file().mappingCause(), MappingCause::Damage);
    EXPECT_NE(database->readingPathText().find("pages allocated to dbo.Names are not its own"), std::string::npos)
        << database->readingPathText();
}

}  // namespace
}  // namespace pw
