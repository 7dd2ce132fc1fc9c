// Pages a table let go of (its allocation no longer lists them, their
// headers still name it) hold deleted rows: the deleted-record scan reads
// them through the whole-file pass and gives their records as carved, never
// as live; a plain read does not see them.

#include <gtest/gtest.h>

#include <map>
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

// Id -> state of every row a read gives.
std::map<std::string, RowState> readIds(const OpenedDatabase& database, bool deletedScan) {
    TableReadOptions options = database.readOptions();
    options.includeGhosts = deletedScan;
    options.carveDeleted = deletedScan;
    const TableSelection selection = database.selectTable(2000);
    auto reader = database.readTable(selection, options);
    std::map<std::string, RowState> ids;
    reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            const bool added = ids.emplace(valueText(rows.row(r)[0]), rows.origin(r).state).second;
            EXPECT_TRUE(added) << "row " << valueText(rows.row(r)[0]) << " read twice";
        }
        return true;
    });
    return ids;
}

TEST(ReleasedPages, TheDeletedRecordScanGivesTheirRowsAsCarved) {
    CatalogWriter writer;
    writer.setWritesAllocation(true);
    writer.addStandardScalarTypes();
    const fixtures::TableUnit unit = writer.addTable(test::namesTable());
    fixtures::DatabaseImage image = fixtures::catalogImage(writer);

    // The table lets its last extent go: its bit is cleared in the IAM page.
    const uint32_t iamPage = test::iamPageOf(image, unit);
    ASSERT_NE(iamPage, 0u);
    PageBytes& iam = image.page(iamPage);
    const IamPage parsed = parseIamPage(Bytes(iam.data(), iam.size()));
    const size_t bitmapAt = size_t(parsed.bitmap.data() - iam.data());
    uint32_t lastExtent = 0;
    for (uint32_t e = 0; e < parsed.bitmap.size() * 8; ++e)
        if (parsed.bitmap[e / 8] & (1u << (e % 8))) lastExtent = e;
    ASSERT_NE(lastExtent, 0u);
    iam[bitmapAt + lastExtent / 8] &= uint8_t(~(1u << (lastExtent % 8)));

    test::TempDir dir;
    image.writeTo(dir.file("released.mdf"));
    fixtures::JobOwner context;
    auto database = OpenedDatabase::open(dir.file("released.mdf").string(), context);
    ASSERT_TRUE(database);

    const std::map<std::string, RowState> live = readIds(*database, false);
    EXPECT_FALSE(database->file().isMapped()) << "a plain read needs no pass";
    ASSERT_GT(live.size(), 0u);
    ASSERT_LT(live.size(), size_t(test::kNamesRows)) << "the released extent held rows";
    for (const auto& [id, state] : live) EXPECT_EQ(state, RowState::Live) << id;

    const std::map<std::string, RowState> scanned = readIds(*database, true);
    EXPECT_EQ(database->file().mappingCause(), MappingCause::Asked);
    // Every row the fixture wrote comes back once: the allocated pages' as
    // live, the released extent's as carved.
    ASSERT_EQ(scanned.size(), size_t(test::kNamesRows));
    for (int i = 1; i <= test::kNamesRows; ++i) {
        const std::string id = std::to_string(i);
        ASSERT_TRUE(scanned.count(id)) << id;
        EXPECT_EQ(scanned.at(id), live.count(id) ? RowState::Live : RowState::Carved) << id;
    }
    EXPECT_EQ(database->damage().count(DamageKind::PageMissing), 0u) << database->damage().summary();
}

}  // namespace
}  // namespace pw
