// Backups opened as databases: boot facts of every backup with a full set
// equal the manifest (the 869 and 957 ones included), the lone stripe
// member reads what it holds and counts the rest as missing, and a file of
// differential sets only opens its last set.

#include <gtest/gtest.h>

#include <string>

#include "catalog/Database.h"
#include "rows/OpenedDatabase.h"
#include "storage/DatabasePages.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"

namespace pw {
namespace {

TEST(CatalogBackupCorpus, BootFactsEqualTheManifest) {
    PW_REQUIRE_CORPUS();
    size_t checked = 0;
    for (const auto& entry : test::readTsv(test::corpusDir() / "MANIFEST.tsv")) {
        if (entry.at("kind") != "backup" || entry.at("version").empty()) continue;
        SCOPED_TRACE(entry.at("file"));
        fixtures::JobOwner context;
        auto opened = OpenedDatabase::open(test::corpusFile(entry.at("file")).string(), context);
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->fromBackup());
        const DatabaseFile& file = opened->file();
        ASSERT_TRUE(file.bootPage().has_value());
        EXPECT_EQ(std::to_string(file.bootPage()->version), entry.at("version"));
        EXPECT_EQ(std::to_string(file.bootPage()->createVersion), entry.at("create_version"));
        EXPECT_EQ(std::to_string(file.bootPage()->collationId), entry.at("collation_id"));
        EXPECT_EQ(file.databaseName(), entry.at("db_name"));
        EXPECT_NE(file.versionText(), "Unknown SQL Version");
        ++checked;
    }
    EXPECT_GE(checked, 5u);
}

TEST(CatalogBackupCorpus, ALoneStripeCountsWhatItLacks) {
    PW_REQUIRE_CORPUS();
    fixtures::JobOwner context;
    auto opened =
        OpenedDatabase::open(test::corpusFile("bak_northwind_stripe1of2_sql2014_CConocimientos.bak").string(), context);
    ASSERT_TRUE(opened);
    // truth/backups.tsv: 488 pages allocated, 232 of them missing from this member.
    EXPECT_EQ(opened->damage().count(DamageKind::PageMissing), 232u);
    EXPECT_EQ(opened->damage().count(DamageKind::FileMissing), 1u);  // the other member
    // The catalog pages present still give the tables and their counts.
    const CatalogObject* customers = nullptr;
    for (const CatalogObject& object : opened->catalog().objects())
        if (object.name == "Customers") customers = &object;
    ASSERT_NE(customers, nullptr);
    EXPECT_EQ(opened->catalog().catalogRowCount(customers->objectId), 91);
}

TEST(CatalogBackupCorpus, DifferentialSetsAloneOpenTheirLastSet) {
    PW_REQUIRE_CORPUS();
    fixtures::JobOwner context;
    auto opened =
        OpenedDatabase::open(test::corpusFile("bak_dbqlbh_6diffsets_sql2012_v706_ThanhTam2104.bak").string(), context);
    ASSERT_TRUE(opened);
    const BackupPageSource* backup = backupOf(opened->file());
    ASSERT_NE(backup, nullptr);
    EXPECT_EQ(backup->sets().size(), 6u);
    ASSERT_EQ(backup->appliedSets().size(), 1u);
    EXPECT_EQ(backup->appliedSets()[0], 6);
    for (const CatalogObject& object : opened->catalog().objects())
        if (object.type == "U ") {
            EXPECT_GT(object.objectId, 100) << "a system object listed as a user table";
        }
}

}  // namespace
}  // namespace pw
