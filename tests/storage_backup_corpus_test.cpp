// Every corpus backup read through the backup reader: its sets equal
// truth/backups.tsv, the pages of its last full set equal truth/pages.tsv
// page type by page type, its boot facts equal the manifest, the stripe
// member reports the pages the other member holds, and the pages of the
// compressed backups equal the pages found by scanning their decoded
// streams.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include "storage/ByteReader.h"
#include "storage/PageHeader.h"
#include "storage/backup/BackupPageSource.h"
#include "storage/backup/BackupSetList.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/CompressedBackupStream.h"
#include "storage/backup/StripeSiblings.h"
#include "tests/TestSupport.h"

namespace pw {
namespace {

using Row = std::map<std::string, std::string>;

std::vector<Row> backupTruth() {
    return test::readTsv(test::corpusDir() / "truth" / "backups.tsv");
}

const Row* manifestRow(const std::string& file) {
    static const std::vector<Row> manifest = test::readTsv(test::corpusDir() / "MANIFEST.tsv");
    for (const Row& row : manifest)
        if (row.at("file") == file) return &row;
    return nullptr;
}

std::map<int32_t, uint64_t> truthPageTypes(const std::string& file) {
    std::map<int32_t, uint64_t> counts;
    for (const Row& row : test::readTsv(test::corpusDir() / "truth" / "pages.tsv"))
        if (row.at("file") == file) counts[std::stoi(row.at("page_type"))] = std::stoull(row.at("count"));
    return counts;
}

std::string setsText(const BackupSetListing& listing) {
    std::string text;
    for (const BackupSetInfo& set : listing.sets)
        text += (text.empty() ? "" : " ") + std::to_string(set.position) + ":" + backupSetKindName(set.kind) + ":" +
                std::to_string(set.dataPages());
    return text;
}

uint64_t count(const std::vector<BackupProblem>& problems, BackupProblemKind kind) {
    uint64_t n = 0;
    for (const BackupProblem& p : problems)
        if (p.kind == kind) ++n;
    return n;
}

TEST(BackupCorpus, SetsAsTruth) {
    PW_REQUIRE_CORPUS();
    auto truth = backupTruth();
    ASSERT_EQ(truth.size(), 7u);
    for (const Row& row : truth) {
        SCOPED_TRACE(row.at("file"));
        BackupSetListing listing = listBackupSets(test::corpusFile(row.at("file")).string());
        ASSERT_TRUE(listing.readable);
        EXPECT_EQ(setsText(listing), row.at("sets"));
        EXPECT_EQ(listing.compressed, row.at("compressed") == "yes");
        EXPECT_EQ(std::to_string(listing.mediaFamilyCount), row.at("media_family_count"));
        EXPECT_TRUE(listing.problems.empty()) << formatBackupProblem(listing.problems.front());
        if (listing.compressed) {
            // The truth counts the soft filemark before the chunks and the
            // decoded chunks; the stream also holds the two filemarks after them.
            EXPECT_EQ(std::to_string(listing.streamSize - 2 * 4096), row.at("decoded_bytes"));
        }
        for (const BackupSetInfo& set : listing.sets) {
            EXPECT_TRUE(set.config.found);
            EXPECT_TRUE(set.backupDate.valid());
            EXPECT_EQ(set.logBytes(), 65536u);
            EXPECT_EQ(set.compressed, listing.compressed);
        }
    }
}

TEST(BackupCorpus, BootFactsAsManifest) {
    PW_REQUIRE_CORPUS();
    size_t checked = 0;
    for (const Row& row : backupTruth()) {
        const Row* manifest = manifestRow(row.at("file"));
        ASSERT_NE(manifest, nullptr);
        if (manifest->at("version").empty()) continue;  // the stripe member has no boot page
        SCOPED_TRACE(row.at("file"));
        BackupSetListing listing = listBackupSets(test::corpusFile(row.at("file")).string());
        ASSERT_FALSE(listing.sets.empty());
        const BackupSetInfo& last = listing.sets.back();
        EXPECT_TRUE(last.bootPageFound);
        EXPECT_EQ(std::to_string(last.bootVersion), manifest->at("version"));
        EXPECT_EQ(std::to_string(last.bootCreateVersion), manifest->at("create_version"));
        EXPECT_EQ(last.bootDatabaseName, manifest->at("db_name"));
        // The configuration stream agrees with the boot page.
        EXPECT_EQ(std::to_string(last.config.databaseVersion), manifest->at("version"));
        EXPECT_EQ(last.config.databaseName, manifest->at("db_name"));
        ++checked;
    }
    EXPECT_EQ(checked, 6u);
}

TEST(BackupCorpus, LastFullSetPagesAsTruth) {
    PW_REQUIRE_CORPUS();
    size_t checked = 0;
    for (const Row& row : backupTruth()) {
        SCOPED_TRACE(row.at("file"));
        BackupPageSource source({test::corpusFile(row.at("file")).string()});
        ASSERT_TRUE(source.isOpen());
        if (row.at("image_set").empty()) {
            EXPECT_EQ(count(source.problems(), BackupProblemKind::NoFullSet), 1u);
            continue;
        }
        ASSERT_EQ(source.appliedSets(), std::vector<int>{std::stoi(row.at("image_set"))});
        const BackupIndexStats& stats = source.indexStats();
        EXPECT_EQ(std::to_string(stats.pagesPlaced), row.at("pages_found"));
        EXPECT_EQ(std::to_string(stats.extentsPlaced), row.at("extents_found"));
        EXPECT_EQ(std::to_string(stats.fillerExtents), row.at("filler_extents_unplaced"));
        EXPECT_EQ(std::to_string(stats.pagesReplaced), row.at("pages_replaced_by_later_copy"));
        EXPECT_EQ(stats.unplacedExtents, 0u);
        EXPECT_EQ(std::to_string(source.allocatedPageCount()), row.at("pfs_allocated_pages"));
        EXPECT_EQ(std::to_string(source.missingPageCount()), row.at("pfs_allocated_missing"));
        ASSERT_EQ(source.databaseFiles().size(), 1u);
        EXPECT_EQ(source.databaseFiles()[0].fileId, 1);
        EXPECT_EQ(std::to_string(source.databaseFiles()[0].pageCount), row.at("file_size_pages"));
        EXPECT_TRUE(source.databaseFiles()[0].sizeFromHeader);
        EXPECT_EQ(source.isCompressed(), row.at("compressed") == "yes");

        // Page types of every page held, read through the page source.
        std::map<int32_t, uint64_t> types;
        std::array<uint8_t, kPageSize> page{};
        uint64_t withHeader = 0;
        for (const ExtentLocation& extent : source.index().extents()) {
            for (uint32_t slot = 0; slot < 8; ++slot) {
                PagePointer pointer{extent.fileId, int32_t(extent.firstPage + slot)};
                ASSERT_EQ(source.readPage(pointer, std::span<uint8_t, kPageSize>(page)), PageReadStatus::Ok);
                ++types[page[header::kPageType]];
                if (readU32(Bytes(page), header::kThisPage) == extent.firstPage + slot &&
                    readI16(Bytes(page), header::kThisFile) == extent.fileId)
                    ++withHeader;
            }
        }
        EXPECT_EQ(types, truthPageTypes(row.at("file")));
        EXPECT_EQ(std::to_string(withHeader), row.at("pages_with_header"));
        ++checked;
    }
    EXPECT_EQ(checked, 6u);
}

TEST(BackupCorpus, StripeMemberReportsTheOtherMembersPages) {
    PW_REQUIRE_CORPUS();
    const std::string path = test::corpusFile("bak_northwind_stripe1of2_sql2014_CConocimientos.bak").string();
    // The other member is not in the corpus: the finder returns the file alone.
    EXPECT_EQ(findStripeSiblings(path), std::vector<std::string>{path});
    BackupPageSource source({path});
    ASSERT_TRUE(source.isOpen());
    EXPECT_EQ(source.mediaFamilyCount(), 2);
    EXPECT_EQ(source.missingPageCount(), 232u);
    EXPECT_EQ(source.allocatedPageCount(), 488u);
    uint64_t listed = 0;
    for (const PageRange& range : source.missingPages()) listed += range.count;
    EXPECT_EQ(listed, 232u);
    auto problems = source.problems();
    EXPECT_EQ(count(problems, BackupProblemKind::IncompleteStripe), 1u);
    ASSERT_EQ(count(problems, BackupProblemKind::MissingPages), 1u);
    for (const BackupProblem& p : problems) {
        if (p.kind == BackupProblemKind::MissingPages) {
            EXPECT_EQ(p.count, 232u);
        }
    }
    // The boot page is in the other member.
    EXPECT_FALSE(source.bootFacts().has_value());
    std::array<uint8_t, kPageSize> page{};
    EXPECT_EQ(source.readPage(PagePointer{1, 9}, std::span<uint8_t, kPageSize>(page)), PageReadStatus::Absent);
}

TEST(BackupCorpus, SixDifferentialSets) {
    PW_REQUIRE_CORPUS();
    const std::string path = test::corpusFile("bak_dbqlbh_6diffsets_sql2012_v706_ThanhTam2104.bak").string();
    BackupSetListing listing = listBackupSets(path);
    ASSERT_EQ(listing.sets.size(), 6u);
    const char* names[] = {"DB_QLBH", "DB_QLBH", "DB_QLBH1", "DB_QLBH1", "DB_QLBH1", "DB_QLBH1"};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(listing.sets[i].kind, BackupSetKind::Differential);
        EXPECT_EQ(listing.sets[i].setNumber, i + 1);
        EXPECT_EQ(listing.sets[i].databaseName(), names[i]);
    }
    // Without a full set the last set is read alone.
    BackupPageSource source({path});
    ASSERT_TRUE(source.isOpen());
    EXPECT_EQ(source.appliedSets(), std::vector<int>{6});
    EXPECT_EQ(source.indexStats().pagesPlaced, 40u);
    ASSERT_TRUE(source.bootFacts().has_value());
    EXPECT_EQ(source.bootFacts()->databaseName, "DB_QLBH1");
    // A chosen set: the second one.
    BackupOpenOptions options;
    options.setPosition = 2;
    BackupPageSource second({path}, options);
    EXPECT_EQ(second.appliedSets(), std::vector<int>{2});
    EXPECT_EQ(second.indexStats().pagesPlaced, 40u);
    ASSERT_TRUE(second.bootFacts().has_value());
    EXPECT_EQ(second.bootFacts()->databaseName, "DB_QLBH");
}

// Pages found by scanning the whole decoded stream at 512-byte steps for
// page headers naming themselves (the later copy wins) equal the pages the
// index delivers.
TEST(BackupCorpus, CompressedPagesEqualTheirDecodedStream) {
    PW_REQUIRE_CORPUS();
    const std::vector<std::string> files = {"bak_tsqlv4_sql2016_v852_COMPRESSED_JoeyCheung.bak",
                                            "bak_schooldb_sql2022_v957_COMPRESSED_BelalMuhamed.bak"};
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = test::corpusFile(name).string();
        auto file = std::make_shared<FileByteSource>(path);
        CompressedBackupStream stream(file, path);
        std::vector<uint8_t> decoded(stream.size());
        ASSERT_EQ(stream.readAt(0, decoded), decoded.size());
        EXPECT_TRUE(stream.decodeProblems().empty());
        EXPECT_TRUE(stream.problems().empty());
        // The decoded stream is an MTF stream: a soft filemark first.
        EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + 4), "SFMB");

        std::map<std::pair<int16_t, uint32_t>, size_t> scanned;
        Bytes all(decoded);
        for (size_t at = 0; at + kPageSize <= decoded.size(); at += 512) {
            Bytes page = all.subspan(at, kPageSize);
            if (page[0] != 1 || page[1] == 0 || page[1] == 101) continue;
            const int16_t fileId = readI16(page, header::kThisFile);
            const uint32_t pageId = readU32(page, header::kThisPage);
            // A self-describing header: page 0 is the file header page.
            if (fileId != 1 || (pageId == 0 && page[1] != 15) || pageId > 100000) continue;
            scanned[{fileId, pageId}] = at;
        }
        BackupPageSource source({path});
        ASSERT_TRUE(source.isOpen());
        std::array<uint8_t, kPageSize> page{};
        size_t compared = 0;
        for (const auto& [key, at] : scanned) {
            if (!source.index().contains(PagePointer{key.first, int32_t(key.second)})) continue;
            ASSERT_EQ(source.readPage(PagePointer{key.first, int32_t(key.second)}, std::span<uint8_t, kPageSize>(page)),
                      PageReadStatus::Ok);
            ASSERT_TRUE(std::equal(page.begin(), page.end(), decoded.begin() + long(at))) << "page " << key.second;
            ++compared;
        }
        const Row* truth = nullptr;
        auto rows = backupTruth();
        for (const Row& row : rows)
            if (row.at("file") == name) truth = &row;
        ASSERT_NE(truth, nullptr);
        // Every page with its own header was found both ways.
        EXPECT_EQ(std::to_string(compared), truth->at("pages_with_header"));
    }
}

}  // namespace
}  // namespace pw
