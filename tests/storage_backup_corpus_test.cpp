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

std::vector<Row> backupTruth() { return test::readTsv(test::corpusDir() / "truth" / "backups.tsv"); }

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

// The backups and log backups of the manifest.
size_t manifestBackups() {
    size_t n = 0;
    for (const Row& row : test::readTsv(test::corpusDir() / "MANIFEST.tsv"))
        if (row.at("kind") == "backup" || row.at("kind") == "logbackup") ++n;
    return n;
}

bool isLogBackup(const Row& row) { return row.at("sets").find(":log:") != std::string::npos; }

TEST(BackupCorpus, SetsAsTruth) {
    PW_REQUIRE_CORPUS();
    auto truth = backupTruth();
    ASSERT_FALSE(truth.empty());
    ASSERT_EQ(truth.size(), manifestBackups());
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
            // The log section of a striped backup lies in its first member.
            if (listing.mediaFamilySequence == 1) {
                EXPECT_EQ(set.logBytes(), 65536u);
            }
            EXPECT_EQ(set.compressed, listing.compressed);
        }
        // A log backup's first and last LSN as the completeness column states them.
        if (isLogBackup(row)) {
            ASSERT_EQ(listing.sets.size(), 1u);
            const BackupConfig& config = listing.sets[0].config;
            EXPECT_NE(row.at("completeness")
                          .find("first LSN " + formatBackupLsn(config.firstLsn) + ", last LSN " +
                                formatBackupLsn(config.lastLsn)),
                      std::string::npos);
        }
    }
}

TEST(BackupCorpus, BootFactsAsManifest) {
    PW_REQUIRE_CORPUS();
    // The configuration names the database as the server knew it when the
    // backup was taken; in these files that is not the boot page's name.
    const std::map<std::string, std::string> configNames = {
        {"bak_stripetest_mediapassword_sql2008r2_v661_dataplat.bak", "stripetest"},
        {"bak_restoretimestripe_stripe1of2_sql2008r2_dataplat.bak", "RestoreTimeStripe"},
        {"bak_restoretimestripe_stripe2of2_sql2008r2_dataplat.bak", "RestoreTimeStripe"}};
    size_t checked = 0;
    for (const Row& row : backupTruth()) {
        const Row* manifest = manifestRow(row.at("file"));
        ASSERT_NE(manifest, nullptr);
        if (manifest->at("version").empty()) continue;  // the stripe member has no boot page
        SCOPED_TRACE(row.at("file"));
        const std::string path = test::corpusFile(row.at("file")).string();
        BackupSetListing listing = listBackupSets(path);
        ASSERT_FALSE(listing.sets.empty());
        const BackupSetInfo& last = listing.sets.back();
        // The configuration agrees with the boot page.
        EXPECT_EQ(std::to_string(last.config.databaseVersion), manifest->at("version"));
        const auto renamed = configNames.find(row.at("file"));
        EXPECT_EQ(last.config.databaseName, renamed == configNames.end() ? manifest->at("db_name") : renamed->second);
        if (isLogBackup(row)) {
            EXPECT_FALSE(last.bootPageFound);  // a log backup holds no pages
            ++checked;
            continue;
        }
        // A stripe member may lack the boot page: the members together hold it.
        BackupPageSource source(findStripeSiblings(path));
        ASSERT_TRUE(source.bootFacts().has_value());
        EXPECT_EQ(last.bootPageFound, listing.mediaFamilyCount == 1 || listing.mediaFamilySequence == 2);
        EXPECT_EQ(std::to_string(source.bootFacts()->version), manifest->at("version"));
        EXPECT_EQ(std::to_string(source.bootFacts()->createVersion), manifest->at("create_version"));
        EXPECT_EQ(source.bootFacts()->databaseName, manifest->at("db_name"));
        ++checked;
    }
    EXPECT_EQ(checked, manifestBackups() - 1);
}

TEST(BackupCorpus, LastFullSetPagesAsTruth) {
    PW_REQUIRE_CORPUS();
    size_t checked = 0;
    for (const Row& row : backupTruth()) {
        SCOPED_TRACE(row.at("file"));
        // Opened as the commands open it: with the other stripe members
        // found beside it (a differential finds its full backup itself).
        BackupPageSource source(findStripeSiblings(test::corpusFile(row.at("file")).string()));
        if (isLogBackup(row)) {
            EXPECT_FALSE(source.isOpen());
            EXPECT_EQ(count(source.problems(), BackupProblemKind::LogBackup), 1u);
            continue;
        }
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

        // Page types of every page the file itself holds (member 0: not the
        // other stripe members, not the full backup under a differential),
        // read through the page source.
        std::map<int32_t, uint64_t> types;
        std::array<uint8_t, kPageSize> page{};
        uint64_t withHeader = 0;
        for (const ExtentLocation& extent : source.index().extents()) {
            for (uint32_t slot = 0; slot < 8; ++slot) {
                PagePointer pointer{extent.fileId, int32_t(extent.firstPage + slot)};
                ASSERT_EQ(source.readPage(pointer, std::span<uint8_t, kPageSize>(page)), PageReadStatus::Ok);
                if (extent.member == 0) ++types[page[header::kPageType]];
                if (readU32(Bytes(page), header::kThisPage) == extent.firstPage + slot &&
                    readI16(Bytes(page), header::kThisFile) == extent.fileId)
                    ++withHeader;
            }
        }
        EXPECT_EQ(types, truthPageTypes(row.at("file")));
        EXPECT_EQ(std::to_string(withHeader), row.at("pages_with_header"));
        ++checked;
    }
    EXPECT_EQ(checked, manifestBackups() - 4);  // not the differential-only backup and the 3 log backups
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

// The differential of the restoretimeclean chain read on top of its full
// backup: named with the base option, found beside it, and refused on a
// full backup of another database. Figures from truth/backups.tsv.
TEST(BackupCorpus, DifferentialReadOnItsFullBackup) {
    PW_REQUIRE_CORPUS();
    const std::string full = test::corpusFile("bak_restoretimeclean_full_sql2016_v852_c661_dataplat.bak").string();
    const std::string diff = test::corpusFile("bak_restoretimeclean_diff_sql2016_v852_c661_dataplat.bak").string();
    const Row* truth = nullptr;
    const std::vector<Row> rows = backupTruth();
    for (const Row& row : rows)
        if (row.at("file") == "bak_restoretimeclean_diff_sql2016_v852_c661_dataplat.bak") truth = &row;
    ASSERT_NE(truth, nullptr);

    BackupOpenOptions named;
    named.basePaths = {full};
    BackupOpenOptions beside;  // looked for in the folder
    for (const BackupOpenOptions& options : {named, beside}) {
        BackupPageSource source({diff}, options);
        ASSERT_TRUE(source.isOpen());
        EXPECT_EQ(source.basePath(), full);
        EXPECT_EQ(source.baseSetPosition(), 1);
        EXPECT_EQ(std::to_string(source.indexStats().pagesPlaced), truth->at("pages_found"));
        EXPECT_EQ(std::to_string(source.indexStats().pagesReplaced), truth->at("pages_replaced_by_later_copy"));
        EXPECT_EQ(std::to_string(source.allocatedPageCount()), truth->at("pfs_allocated_pages"));
        EXPECT_EQ(source.missingPageCount(), 0u);
        EXPECT_TRUE(source.problems().empty()) << formatBackupProblem(source.problems().front());
    }

    // Not its base: the open is refused, with the reason.
    BackupOpenOptions wrong;
    wrong.basePaths = {test::corpusFile("bak_stripetest_mediapassword_sql2008r2_v661_dataplat.bak").string()};
    BackupPageSource refused({diff}, wrong);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(count(refused.problems(), BackupProblemKind::BaseMismatch), 1u);

    // Without looking beside it, the differential alone: its 80 pages, and
    // the pages only the full backup holds counted as missing.
    BackupOpenOptions alone;
    alone.findBaseBeside = false;
    BackupPageSource lonely({diff}, alone);
    ASSERT_TRUE(lonely.isOpen());
    EXPECT_EQ(lonely.indexStats().pagesPlaced, 80u);
    EXPECT_GT(lonely.missingPageCount(), 0u);
    auto problems = lonely.problems();
    ASSERT_EQ(count(problems, BackupProblemKind::NoFullSet), 1u);
    for (const BackupProblem& p : problems)
        if (p.kind == BackupProblemKind::NoFullSet) {
            EXPECT_EQ(p.count, lonely.missingPageCount());
        }
}

// The backup whose TAPE block carries a media password field is one
// complete member: the family count is read from its RAID stream.
TEST(BackupCorpus, MediaPasswordFieldMovesTheFamilyCount) {
    PW_REQUIRE_CORPUS();
    const std::string path = test::corpusFile("bak_stripetest_mediapassword_sql2008r2_v661_dataplat.bak").string();
    BackupSetListing listing = listBackupSets(path);
    EXPECT_EQ(listing.mediaFamilyCount, 1);
    EXPECT_EQ(findStripeSiblings(path), std::vector<std::string>{path});
    BackupPageSource source({path});
    ASSERT_TRUE(source.isOpen());
    EXPECT_EQ(source.missingPageCount(), 0u);
    EXPECT_TRUE(source.problems().empty());
}

// The members of the restoretimestripe backup find each other beside
// either one, by their media set id.
TEST(BackupCorpus, StripeMembersFindEachOther) {
    PW_REQUIRE_CORPUS();
    const std::string one = test::corpusFile("bak_restoretimestripe_stripe1of2_sql2008r2_dataplat.bak").string();
    const std::string two = test::corpusFile("bak_restoretimestripe_stripe2of2_sql2008r2_dataplat.bak").string();
    EXPECT_EQ(findStripeSiblings(one), (std::vector<std::string>{one, two}));
    EXPECT_EQ(findStripeSiblings(two), (std::vector<std::string>{two, one}));
    EXPECT_EQ(listBackupSets(one).mediaFamilySequence, 1);
    EXPECT_EQ(listBackupSets(two).mediaFamilySequence, 2);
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
