// The backup reader on hand-built backups: sets and their facts, data
// streams at every 512-byte alignment, differential sets over a full set, a
// second data stream and filler extents, stripes, prefixes of a backup,
// damaged descriptor blocks, and the compressed form with damaged chunks.

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <thread>

#include "storage/ByteReader.h"
#include "storage/backup/BackupPageSource.h"
#include "storage/backup/BackupSetList.h"
#include "storage/backup/ByteSource.h"
#include "storage/backup/StripeSiblings.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/BackupFixture.h"

namespace pw {
namespace {

using fixtures::FixtureSet;
using fixtures::FixtureSetMarks;
using fixtures::MtfFixtureWriter;

// The fixture database: 4 extents of a 40-page file, pages 0..25 allocated.
constexpr uint32_t kExtents = 4;
constexpr uint32_t kFilePages = 40;
constexpr uint32_t kAllocated = 26;

std::vector<PageBytes> databasePages(uint32_t extents, const std::string& name, uint8_t marker) {
    return fixtures::fixtureDatabasePages(extents, kFilePages, kAllocated, name, 706, marker);
}

// Pages [first, first + 8 * count) of `pages`.
std::vector<PageBytes> extentsOf(const std::vector<PageBytes>& pages, std::initializer_list<uint32_t> extents) {
    std::vector<PageBytes> out;
    for (uint32_t e : extents) out.insert(out.end(), pages.begin() + e * 8, pages.begin() + (e + 1) * 8);
    return out;
}

FixtureSet fullSet(uint32_t alignment = 2560) {
    FixtureSet set;
    set.dataStreams = {databasePages(kExtents, "fixture", 0xA1)};
    set.pageAlignment = alignment;
    return set;
}

FixtureSet differentialSet() {
    FixtureSet set;
    set.attributes = 8;
    set.setName = "fixture-Differential Database Backup";
    set.databaseName = "fixture2";
    set.firstLsn = {31, 10, 1};
    set.lastLsn = {31, 20, 1};
    set.minute = 45;
    set.dataStreams = {databasePages(3, "fixture2", 0xB2)};
    return set;
}

std::shared_ptr<const ByteSource> memory(const std::vector<uint8_t>& bytes) {
    return std::make_shared<MemoryByteSource>(bytes);
}

std::unique_ptr<BackupPageSource> openMemory(const std::vector<uint8_t>& bytes, BackupOpenOptions options = {}) {
    return std::make_unique<BackupPageSource>(std::vector<std::shared_ptr<const ByteSource>>{memory(bytes)},
                                              std::vector<std::string>{"fixture.bak"}, options);
}

PageReadStatus read(const BackupPageSource& source, int32_t page, std::array<uint8_t, kPageSize>& out) {
    return source.readPage(PagePointer{1, page}, std::span<uint8_t, kPageSize>(out));
}

uint64_t count(const std::vector<BackupProblem>& problems, BackupProblemKind kind) {
    uint64_t n = 0;
    for (const BackupProblem& p : problems)
        if (p.kind == kind) ++n;
    return n;
}

TEST(BackupReader, ListsSetsWithTheirFacts) {
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    writer.addSet(differentialSet());
    BackupSetListing listing = listBackupSets(memory(writer.bytes()), "fixture.bak");
    ASSERT_TRUE(listing.readable);
    EXPECT_FALSE(listing.compressed);
    EXPECT_EQ(listing.mediaFamilyCount, 1);
    EXPECT_TRUE(listing.problems.empty());
    ASSERT_EQ(listing.sets.size(), 2u);

    const BackupSetInfo& full = listing.sets[0];
    EXPECT_EQ(full.position, 1);
    EXPECT_EQ(full.setNumber, 1);
    EXPECT_EQ(full.kind, BackupSetKind::Full);
    EXPECT_EQ(full.setName, "fixture-Full Database Backup");
    EXPECT_EQ(full.userName, "HOST\\user");
    EXPECT_EQ(formatMtfDate(full.backupDate), "2024-05-05 19:15:01");
    EXPECT_EQ(full.timeZoneQuarterHours, -24);
    EXPECT_EQ(full.softwareMajor, 11);
    EXPECT_EQ(full.config.databaseName, "fixture");
    EXPECT_EQ(full.config.serverName, "HOST\\SQL");
    EXPECT_EQ(full.config.databaseVersion, 706);
    EXPECT_EQ(full.config.serverMajor, 11);
    EXPECT_EQ(full.config.serverBuild, 2100);
    EXPECT_EQ(formatBackupLsn(full.config.firstLsn), "30:100:1");
    EXPECT_EQ(formatBackupLsn(full.config.lastLsn), "30:180:1");
    ASSERT_EQ(full.config.files.size(), 1u);
    EXPECT_EQ(full.config.files[0].fileId, 1u);
    EXPECT_EQ(full.config.files[0].logicalName, "fixture");
    EXPECT_EQ(full.config.files[0].physicalName, "C:\\Data\\fixture.mdf");
    EXPECT_EQ(full.dataPages(), 32u);
    EXPECT_EQ(full.logBytes(), 8192u);
    EXPECT_TRUE(full.bootPageFound);
    EXPECT_EQ(full.bootVersion, 706);
    EXPECT_EQ(full.bootDatabaseName, "fixture");

    const BackupSetInfo& differential = listing.sets[1];
    EXPECT_EQ(differential.kind, BackupSetKind::Differential);
    EXPECT_EQ(differential.setNumber, 2);
    EXPECT_EQ(differential.dataPages(), 24u);
    EXPECT_EQ(differential.databaseName(), "fixture2");
    EXPECT_EQ(formatMtfDate(differential.backupDate), "2024-05-05 19:45:01");
}

TEST(BackupReader, DataStreamsAtEvery512ByteAlignment) {
    const auto expected = databasePages(kExtents, "fixture", 0xA1);
    for (uint32_t alignment = 0; alignment < kPageSize; alignment += 512) {
        SCOPED_TRACE(alignment);
        MtfFixtureWriter writer;
        writer.addSet(fullSet(alignment));
        ASSERT_EQ(writer.marks()[0].firstPages[0] % kPageSize, alignment);
        auto source = openMemory(writer.bytes());
        ASSERT_TRUE(source->isOpen());
        EXPECT_EQ(source->indexStats().pagesPlaced, 32u);
        std::array<uint8_t, kPageSize> page{};
        for (int32_t p = 0; p < 32; ++p) {
            ASSERT_EQ(read(*source, p, page), PageReadStatus::Ok);
            ASSERT_TRUE(std::equal(page.begin(), page.end(), expected[size_t(p)].begin())) << "page " << p;
        }
        EXPECT_EQ(read(*source, 32, page), PageReadStatus::Absent);
        EXPECT_EQ(source->readPage(PagePointer{2, 0}, std::span<uint8_t, kPageSize>(page)), PageReadStatus::Absent);
        EXPECT_TRUE(source->problems().empty());
    }
}

TEST(BackupReader, DifferentialSetsApplyOverTheLastFullSet) {
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    writer.addSet(differentialSet());
    auto source = openMemory(writer.bytes());
    ASSERT_TRUE(source->isOpen());
    EXPECT_EQ(source->appliedSets(), (std::vector<int>{1, 2}));
    EXPECT_EQ(source->indexStats().pagesPlaced, 32u);
    EXPECT_EQ(source->indexStats().pagesReplaced, 24u);
    std::array<uint8_t, kPageSize> page{};
    ASSERT_EQ(read(*source, 12, page), PageReadStatus::Ok);
    EXPECT_EQ(page[200], 0xB2);
    ASSERT_EQ(read(*source, 25, page), PageReadStatus::Ok);
    EXPECT_EQ(page[200], 0xA1);
    ASSERT_TRUE(source->bootFacts().has_value());
    EXPECT_EQ(source->bootFacts()->databaseName, "fixture2");
    EXPECT_EQ(source->bootFacts()->version, 706);

    auto files = source->files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].fileId, 1);
    EXPECT_EQ(files[0].pageCount, kFilePages);
    EXPECT_EQ(source->databaseFiles()[0].pagesPresent, 32u);
    EXPECT_EQ(source->databaseFiles()[0].physicalName, "C:\\Data\\fixture2.mdf");
    EXPECT_EQ(source->allocatedPageCount(), kAllocated);
    EXPECT_EQ(source->missingPageCount(), 0u);

    BackupOpenOptions onlyFull;
    onlyFull.setPosition = 1;
    auto first = openMemory(writer.bytes(), onlyFull);
    EXPECT_EQ(first->appliedSets(), std::vector<int>{1});
    ASSERT_EQ(read(*first, 12, page), PageReadStatus::Ok);
    EXPECT_EQ(page[200], 0xA1);

    BackupOpenOptions differentialOnly;
    differentialOnly.setPosition = 2;
    auto second = openMemory(writer.bytes(), differentialOnly);
    EXPECT_EQ(second->appliedSets(), (std::vector<int>{1, 2}));
}

TEST(BackupReader, LaterStreamWinsAndFillerIsNotPlaced) {
    FixtureSet set = fullSet();
    std::vector<PageBytes> first = databasePages(kExtents, "fixture", 0xA1);
    for (int i = 0; i < 8; ++i) first.push_back(fixtures::fillerPageBytes());
    std::vector<PageBytes> again = extentsOf(databasePages(1, "fixture", 0xC3), {0});
    for (int i = 0; i < 8; ++i) again.push_back(fixtures::fillerPageBytes());
    set.dataStreams = {first, again};
    MtfFixtureWriter writer;
    writer.addSet(set);
    auto source = openMemory(writer.bytes());
    const BackupIndexStats& stats = source->indexStats();
    EXPECT_EQ(stats.pagesPlaced, 32u);
    EXPECT_EQ(stats.pagesReplaced, 8u);
    EXPECT_EQ(stats.fillerExtents, 2u);
    EXPECT_EQ(stats.unplacedExtents, 0u);
    std::array<uint8_t, kPageSize> page{};
    ASSERT_EQ(read(*source, 5, page), PageReadStatus::Ok);
    EXPECT_EQ(page[200], 0xC3);
    ASSERT_EQ(read(*source, 12, page), PageReadStatus::Ok);
    EXPECT_EQ(page[200], 0xA1);
    EXPECT_TRUE(source->problems().empty());
}

// Pages found by bisection of the data streams are the pages the index
// gives, whatever the streams hold: in order, with a differential set over
// them, a later stream repeating extents with filler, extents out of order,
// an extent no header names. What the bisection cannot find, the index
// (built then) answers.
TEST(BackupReader, PagesFoundOnDemandAreThoseOfTheIndex) {
    const std::vector<PageBytes> pages = databasePages(kExtents, "fixture", 0xA1);
    std::vector<PageBytes> withFiller = pages;
    for (int i = 0; i < 8; ++i) withFiller.push_back(fixtures::fillerPageBytes());
    std::vector<PageBytes> repeated = extentsOf(databasePages(1, "fixture", 0xC3), {0});
    for (int i = 0; i < 8; ++i) repeated.push_back(fixtures::fillerPageBytes());
    std::vector<PageBytes> unnamed = pages;
    unnamed.insert(unnamed.begin() + 16, 8, PageBytes(kPageSize, 0));

    const struct {
        const char* name;
        std::vector<std::vector<PageBytes>> streams;
        bool differential;
    } cases[] = {
        {"in order", {pages}, false},
        {"differential on top", {pages}, true},
        {"repeated extents and filler", {withFiller, repeated}, false},
        {"out of order", {extentsOf(pages, {2, 0, 3, 1})}, false},
        {"unnamed extent", {unnamed}, false},
    };
    BackupOpenOptions onDemand;
    onDemand.findPagesOnDemand = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureSet set = fullSet();
        set.dataStreams = c.streams;
        MtfFixtureWriter writer;
        writer.addSet(set);
        if (c.differential) writer.addSet(differentialSet());
        auto indexed = openMemory(writer.bytes());
        auto found = openMemory(writer.bytes(), onDemand);
        ASSERT_TRUE(found->isOpen());
        EXPECT_EQ(found->files().size(), indexed->files().size());
        EXPECT_EQ(found->files()[0].pageCount, indexed->files()[0].pageCount);
        ASSERT_TRUE(found->bootFacts().has_value());
        EXPECT_EQ(found->bootFacts()->databaseName, indexed->bootFacts()->databaseName);
        std::array<uint8_t, kPageSize> expected{};
        std::array<uint8_t, kPageSize> page{};
        for (int32_t p = 0; p < int32_t(kFilePages); ++p) {
            const PageReadStatus status = read(*indexed, p, expected);
            ASSERT_EQ(read(*found, p, page), status) << "page " << p;
            if (status == PageReadStatus::Ok) {
                ASSERT_EQ(page, expected) << "page " << p;
            }
        }
        EXPECT_EQ(found->indexStats().pagesPlaced, indexed->indexStats().pagesPlaced);
        EXPECT_EQ(found->missingPageCount(), indexed->missingPageCount());
        EXPECT_EQ(found->problems().size(), indexed->problems().size());
        EXPECT_FALSE(found->findsPagesOnDemand());
    }

    // Reading the pages it holds, a sound backup never builds its index.
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    auto found = openMemory(writer.bytes(), onDemand);
    std::array<uint8_t, kPageSize> page{};
    for (int32_t p = 31; p >= 0; --p) ASSERT_EQ(read(*found, p, page), PageReadStatus::Ok);
    EXPECT_TRUE(found->findsPagesOnDemand());
    // A page it lacks is answered by the index, built then.
    EXPECT_EQ(read(*found, 33, page), PageReadStatus::Absent);
    EXPECT_FALSE(found->findsPagesOnDemand());
}

// A backup in one file is read on demand; a cut one is indexed at open.
TEST(BackupReader, OnlySoundBackupsAreReadOnDemand) {
    BackupOpenOptions onDemand;
    onDemand.findPagesOnDemand = true;
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    std::vector<uint8_t> cut = writer.bytes();
    cut.resize(writer.marks()[0].firstPages[0] + 20 * kPageSize);
    EXPECT_TRUE(openMemory(writer.bytes(), onDemand)->findsPagesOnDemand());
    EXPECT_FALSE(openMemory(cut, onDemand)->findsPagesOnDemand());
}

TEST(BackupReader, ExtentWithoutPageHeadersIsReported) {
    FixtureSet set = fullSet();
    set.dataStreams[0].insert(set.dataStreams[0].end(), 8, PageBytes(kPageSize, 0));
    MtfFixtureWriter writer;
    writer.addSet(set);
    auto source = openMemory(writer.bytes());
    EXPECT_EQ(source->indexStats().pagesPlaced, 32u);
    EXPECT_EQ(source->indexStats().unplacedExtents, 1u);
    auto problems = source->problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, BackupProblemKind::UnplacedExtent);
    EXPECT_EQ(problems[0].offset, writer.marks()[0].firstPages[0] + 32 * kPageSize);
}

// A file header claiming 2^31 - 1 pages: past the GAM interval held, the
// allocation is unknown, counted without walking page by page.
TEST(BackupReader, HugeClaimedFileSizeIsCheckedInBoundedSteps) {
    FixtureSet set = fullSet();
    set.dataStreams[0][0] = fixtures::fileHeaderPageBytes(1, 1, 0x7FFFFFFF);
    MtfFixtureWriter writer;
    writer.addSet(set);
    auto source = openMemory(writer.bytes());
    ASSERT_TRUE(source->isOpen());
    EXPECT_EQ(source->files()[0].pageCount, 0x7FFFFFFFu);
    EXPECT_EQ(source->missingPageCount(), 0u);
    EXPECT_EQ(source->allocatedPageCount(), kAllocated);
    auto problems = source->problems();
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].kind, BackupProblemKind::AllocationUnknown);
    EXPECT_EQ(problems[0].count, 0x7FFFFFFFu - 511232u);
}

TEST(BackupReader, StripeMembersReadTogetherAndAlone) {
    const auto pages = databasePages(kExtents, "fixture", 0xA1);
    FixtureSet a = fullSet();
    a.dataStreams = {extentsOf(pages, {0, 2})};
    FixtureSet b = fullSet();
    b.dataStreams = {extentsOf(pages, {1, 3})};
    MtfFixtureWriter first(2), second(2, 8, 2);
    first.addSet(a);
    second.addSet(b);

    test::TempDir dir;
    test::writeFileBytes(dir.file("fixture_1.bak"), first.bytes());
    test::writeFileBytes(dir.file("fixture_2.bak"), second.bytes());
    test::writeFileBytes(dir.file("fixture_3.txt"), {1, 2, 3});
    const std::string one = dir.file("fixture_1.bak").string();
    const std::string two = dir.file("fixture_2.bak").string();
    EXPECT_EQ(findStripeSiblings(one), (std::vector<std::string>{one, two}));
    EXPECT_EQ(findStripeSiblings(two), (std::vector<std::string>{two, one}));

    BackupPageSource both({one, two});
    ASSERT_TRUE(both.isOpen());
    EXPECT_EQ(both.mediaCount(), 2u);
    EXPECT_EQ(both.indexStats().pagesPlaced, 32u);
    EXPECT_EQ(both.missingPageCount(), 0u);
    EXPECT_TRUE(both.problems().empty());
    std::array<uint8_t, kPageSize> page{};
    for (int32_t p = 0; p < 32; ++p) {
        ASSERT_EQ(read(both, p, page), PageReadStatus::Ok);
        ASSERT_TRUE(std::equal(page.begin(), page.end(), pages[size_t(p)].begin())) << "page " << p;
    }

    BackupPageSource alone({one});
    EXPECT_EQ(alone.mediaFamilyCount(), 2);
    EXPECT_EQ(alone.indexStats().pagesPlaced, 16u);
    // Allocated pages of extents 1 and 3: 8..15, 24 and 25.
    EXPECT_EQ(alone.missingPageCount(), 10u);
    ASSERT_EQ(alone.missingPages().size(), 2u);
    EXPECT_EQ(alone.missingPages()[0].firstPage, 8u);
    EXPECT_EQ(alone.missingPages()[0].count, 8u);
    EXPECT_EQ(alone.missingPages()[1].firstPage, 24u);
    EXPECT_EQ(alone.missingPages()[1].count, 2u);
    auto problems = alone.problems();
    EXPECT_EQ(count(problems, BackupProblemKind::IncompleteStripe), 1u);
    EXPECT_EQ(count(problems, BackupProblemKind::MissingPages), 1u);
    EXPECT_EQ(read(alone, 9, page), PageReadStatus::Absent);

    // A member of another backup is not merged.
    FixtureSet other = b;
    other.firstLsn = {99, 1, 1};
    MtfFixtureWriter stranger(2);
    stranger.addSet(other);
    test::writeFileBytes(dir.file("other.bak"), stranger.bytes());
    BackupPageSource mixed({one, dir.file("other.bak").string()});
    EXPECT_EQ(mixed.indexStats().pagesPlaced, 16u);
    EXPECT_EQ(count(mixed.problems(), BackupProblemKind::StripeMismatch), 1u);
    EXPECT_EQ(count(mixed.problems(), BackupProblemKind::IncompleteStripe), 1u);
}

// Every prefix of a backup opens without harm; cut inside the data stream,
// the whole pages before the cut are read and the rest reported missing.
TEST(BackupReader, PrefixesReadWhatTheyHold) {
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    const std::vector<uint8_t>& whole = writer.bytes();
    const size_t firstPage = writer.marks()[0].firstPages[0];
    const size_t dataEnd = firstPage + 32 * kPageSize;
    std::array<uint8_t, kPageSize> page{};
    for (size_t cut = 0; cut <= whole.size(); cut += (cut < firstPage ? 97 : 1531)) {
        SCOPED_TRACE(cut);
        std::vector<uint8_t> prefix(whole.begin(), whole.begin() + long(cut));
        BackupSetListing listing = listBackupSets(memory(prefix), "cut.bak");
        auto source = openMemory(prefix);
        if (cut < firstPage) {
            EXPECT_EQ(source->indexStats().pagesPlaced, 0u);
            continue;
        }
        ASSERT_TRUE(source->isOpen());
        const uint64_t wholePages = std::min<uint64_t>((cut - firstPage) / kPageSize, 32);
        EXPECT_EQ(source->indexStats().pagesPlaced, wholePages);
        auto problems = source->problems();
        if (cut < dataEnd) {
            EXPECT_EQ(count(problems, BackupProblemKind::TruncatedStream), 1u);
            ASSERT_EQ(listing.sets.size(), 1u);
            EXPECT_EQ(listing.sets[0].dataPages(), wholePages);
        }
        if (wholePages >= 2) {  // the PFS page (page 1) is held
            EXPECT_EQ(source->missingPageCount(), kAllocated - std::min<uint64_t>(wholePages, kAllocated));
        } else if (wholePages > 0) {
            EXPECT_EQ(count(problems, BackupProblemKind::AllocationUnknown), 1u);
        }
        if (wholePages > 0) {
            EXPECT_EQ(read(*source, int32_t(wholePages - 1), page), PageReadStatus::Ok);
            if (wholePages < 32) {
                EXPECT_EQ(read(*source, int32_t(wholePages), page), PageReadStatus::Absent);
            }
        }
    }
}

TEST(BackupReader, DamagedDescriptorBlocksAreReported) {
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    const FixtureSetMarks& marks = writer.marks()[0];
    struct Case {
        const char* name;
        size_t offset;
        BackupProblemKind kind;
        size_t sets;
        uint64_t pages;
        bool configFound;
    };
    const std::vector<Case> cases = {
        {"set block", marks.setOffset + 10, BackupProblemKind::BadBlockChecksum, 0, 0, false},
        {"configuration block", marks.configOffset + 20, BackupProblemKind::BadBlockChecksum, 1, 32, false},
        {"configuration stream header", marks.configOffset + 56 + 9, BackupProblemKind::BadStreamHeader, 1, 32, false},
        {"data block", marks.dataBlocks[0] + 30, BackupProblemKind::BadBlockChecksum, 1, 0, true},
        {"data stream header", marks.firstPages[0] - 24 + 3, BackupProblemKind::BadStreamHeader, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = writer.bytes();
        bytes[c.offset] ^= 0x5A;
        BackupSetListing listing = listBackupSets(memory(bytes), "damaged.bak");
        ASSERT_TRUE(listing.readable);
        ASSERT_EQ(listing.sets.size(), c.sets);
        ASSERT_EQ(count(listing.problems, c.kind), 1u);
        if (c.sets) {
            EXPECT_EQ(listing.sets[0].dataPages(), c.pages);
            EXPECT_EQ(listing.sets[0].config.found, c.configFound);
        }
        auto source = openMemory(bytes);
        EXPECT_EQ(source->isOpen(), c.sets > 0);
        EXPECT_EQ(source->indexStats().pagesPlaced, c.pages);
    }
}

// Bytes that cannot be read, as a lost compressed chunk leaves them.
class HoleByteSource : public ByteSource {
public:
    HoleByteSource(std::vector<uint8_t> bytes, uint64_t holeStart, uint64_t holeEnd)
        : bytes_(std::move(bytes)), holeStart_(holeStart), holeEnd_(holeEnd) {}
    uint64_t size() const override { return bytes_.size(); }
    size_t readAt(uint64_t offset, std::span<uint8_t> out) const override {
        if (offset >= bytes_.size() || (offset >= holeStart_ && offset < holeEnd_)) return 0;
        uint64_t end = std::min<uint64_t>(offset + out.size(), bytes_.size());
        if (offset < holeStart_) end = std::min(end, holeStart_);
        std::copy(bytes_.begin() + long(offset), bytes_.begin() + long(end), out.begin());
        return size_t(end - offset);
    }

private:
    std::vector<uint8_t> bytes_;
    uint64_t holeStart_, holeEnd_;
};

TEST(BackupReader, WalkResumesAfterAnUnreadableStretch) {
    MtfFixtureWriter writer;
    writer.addSet(fullSet());
    const FixtureSetMarks& marks = writer.marks()[0];
    // The configuration block cannot be read; the data block after it can.
    auto source = std::make_shared<HoleByteSource>(writer.bytes(), marks.configOffset + 100, marks.dataBlocks[0] - 8);
    BackupSetListing listing = listBackupSets(source, "hole.bak");
    ASSERT_EQ(listing.sets.size(), 1u);
    EXPECT_FALSE(listing.sets[0].config.found);
    EXPECT_EQ(listing.sets[0].dataPages(), 32u);
    // The unreadable stream header, and the bytes skipped to the data block.
    ASSERT_EQ(listing.problems.size(), 2u);
    EXPECT_EQ(listing.problems[0].kind, BackupProblemKind::SkippedBytes);
    EXPECT_EQ(listing.problems[1].kind, BackupProblemKind::SkippedBytes);
    EXPECT_EQ(listing.problems[1].offset + listing.problems[1].count, marks.dataBlocks[0]);
}

TEST(BackupReader, NotABackup) {
    std::vector<uint8_t> noise(20000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 31 + 7);
    BackupSetListing listing = listBackupSets(memory(noise), "noise.bin");
    EXPECT_FALSE(listing.readable);
    ASSERT_EQ(listing.problems.size(), 1u);
    EXPECT_EQ(listing.problems[0].kind, BackupProblemKind::NotABackup);
    auto source = openMemory(noise);
    EXPECT_FALSE(source->isOpen());
    EXPECT_TRUE(source->files().empty());

    BackupSetListing missing = listBackupSets("/nonexistent/backup.bak");
    EXPECT_FALSE(missing.readable);
    ASSERT_EQ(missing.problems.size(), 1u);
    EXPECT_EQ(missing.problems[0].kind, BackupProblemKind::UnreadableFile);
}

class CompressedBackup : public ::testing::Test {
protected:
    void SetUp() override {
        writer.addSet(fullSet(0));
        plain = writer.bytes();
        firstPage = writer.marks()[0].firstPages[0];
        // The first chunk ends where the first page starts: the next chunks
        // hold one extent each.
        compressed = fixtures::compressBackupFixture(plain, writer.tapeSize(), 65536, firstPage - writer.tapeSize());
        ASSERT_FALSE(compressed.empty());
        size_t at = 4096;
        while (at + 28 <= compressed.size()) {
            chunks.push_back(at);
            at += 28 + readU16(Bytes(compressed), at + 2);
        }
        ASSERT_EQ(at, compressed.size());
    }
    MtfFixtureWriter writer;
    std::vector<uint8_t> plain;
    std::vector<uint8_t> compressed;
    std::vector<size_t> chunks;  // file offsets of the chunk headers
    size_t firstPage = 0;
};

TEST_F(CompressedBackup, SamePagesAsThePlainBackup) {
    auto plainSource = openMemory(plain);
    auto source = openMemory(compressed);
    ASSERT_TRUE(source->isOpen());
    EXPECT_TRUE(source->isCompressed());
    EXPECT_TRUE(source->problems().empty());
    EXPECT_EQ(source->indexStats().pagesPlaced, 32u);
    std::array<uint8_t, kPageSize> a{}, b{};
    for (int32_t p = 0; p < 32; ++p) {
        ASSERT_EQ(read(*source, p, a), PageReadStatus::Ok);
        ASSERT_EQ(read(*plainSource, p, b), PageReadStatus::Ok);
        ASSERT_EQ(a, b) << "page " << p;
    }
    BackupSetListing listing = listBackupSets(memory(compressed), "fixture.bak");
    EXPECT_TRUE(listing.compressed);
    EXPECT_EQ(listing.chunkCount, chunks.size());
    EXPECT_EQ(listing.streamSize, plain.size() - writer.tapeSize());
    ASSERT_EQ(listing.sets.size(), 1u);
    EXPECT_TRUE(listing.sets[0].compressed);
    EXPECT_EQ(listing.sets[0].bootDatabaseName, "fixture");

    // Chunks not aligned to pages give the same pages too.
    auto small = fixtures::compressBackupFixture(plain, writer.tapeSize(), 12288);
    ASSERT_FALSE(small.empty());
    auto smallSource = openMemory(small);
    for (int32_t p = 0; p < 32; ++p) {
        ASSERT_EQ(read(*smallSource, p, a), PageReadStatus::Ok);
        ASSERT_EQ(read(*plainSource, p, b), PageReadStatus::Ok);
        ASSERT_EQ(a, b) << "page " << p;
    }
}

// A corrupt chunk holding extent 1 (pages 8..15): its pages are unreadable,
// placed between extents 0 and 2, and the chunk is reported.
TEST_F(CompressedBackup, CorruptChunkMakesItsPagesUnreadable) {
    std::vector<uint8_t> bytes = compressed;
    bytes[chunks[2] + 28 + 5] ^= 0x01;  // a code length: the table oversubscribes
    auto source = openMemory(bytes);
    ASSERT_TRUE(source->isOpen());
    EXPECT_EQ(source->indexStats().inferredExtents, 1u);
    EXPECT_EQ(source->indexStats().pagesPlaced, 32u);
    std::array<uint8_t, kPageSize> page{};
    for (int32_t p = 0; p < 32; ++p) {
        EXPECT_EQ(read(*source, p, page), p >= 8 && p < 16 ? PageReadStatus::Unreadable : PageReadStatus::Ok) << p;
    }
    auto problems = source->problems();
    ASSERT_EQ(count(problems, BackupProblemKind::CorruptChunk), 1u);
    for (const BackupProblem& p : problems) {
        if (p.kind == BackupProblemKind::CorruptChunk) {
            EXPECT_EQ(p.offset, chunks[2]);
        }
    }
    EXPECT_EQ(source->missingPageCount(), 0u);
}

// A damaged chunk header: the walk resumes at the next chunk; the lost chunk
// is taken as 64 KiB, so the pages after it keep their places.
TEST_F(CompressedBackup, LostChunkHeaderIsSkipped) {
    std::vector<uint8_t> bytes = compressed;
    bytes[chunks[2]] = 0x00;
    auto source = openMemory(bytes);
    ASSERT_TRUE(source->isOpen());
    auto problems = source->problems();
    ASSERT_EQ(count(problems, BackupProblemKind::LostChunks), 1u);
    std::array<uint8_t, kPageSize> page{};
    for (int32_t p = 0; p < 32; ++p) {
        EXPECT_EQ(read(*source, p, page), p >= 8 && p < 16 ? PageReadStatus::Unreadable : PageReadStatus::Ok) << p;
    }
}

// A compressed backup is read on demand too (its chunks decoded as the
// bisection reaches them); one whose chunk walk lost a chunk is indexed at
// open.
TEST_F(CompressedBackup, ReadOnDemandUnlessAChunkIsLost) {
    BackupOpenOptions onDemand;
    onDemand.findPagesOnDemand = true;
    auto fromCompressed = openMemory(compressed, onDemand);
    EXPECT_TRUE(fromCompressed->findsPagesOnDemand());
    auto plainSource = openMemory(plain);
    std::array<uint8_t, kPageSize> expected{};
    std::array<uint8_t, kPageSize> page{};
    for (int32_t p = 0; p < 32; ++p) {
        ASSERT_EQ(read(*fromCompressed, p, page), PageReadStatus::Ok) << p;
        ASSERT_EQ(read(*plainSource, p, expected), PageReadStatus::Ok) << p;
        ASSERT_EQ(page, expected) << p;
    }
    EXPECT_TRUE(fromCompressed->findsPagesOnDemand());

    // A chunk that does not decode, found as its pages are read: they are
    // unreadable, the others read, and the chunk is reported.
    std::vector<uint8_t> corrupt = compressed;
    corrupt[chunks[2] + 28 + 5] ^= 0x01;
    auto damaged = openMemory(corrupt, onDemand);
    for (int32_t p = 0; p < 32; ++p)
        EXPECT_EQ(read(*damaged, p, page), p >= 8 && p < 16 ? PageReadStatus::Unreadable : PageReadStatus::Ok) << p;
    EXPECT_EQ(count(damaged->problems(), BackupProblemKind::CorruptChunk), 1u);

    std::vector<uint8_t> bytes = compressed;
    bytes[chunks[2]] = 0x00;
    EXPECT_FALSE(openMemory(bytes, onDemand)->findsPagesOnDemand());
}

// Reads from several threads share two cached chunks and still deliver
// every page's bytes.
TEST_F(CompressedBackup, ConcurrentReads) {
    auto plainSource = openMemory(plain);
    BackupOpenOptions options;
    options.cachedChunks = 2;
    auto source = openMemory(compressed, options);
    std::vector<std::array<uint8_t, kPageSize>> expected(32);
    for (int32_t p = 0; p < 32; ++p) ASSERT_EQ(read(*plainSource, p, expected[size_t(p)]), PageReadStatus::Ok);
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            std::array<uint8_t, kPageSize> page{};
            for (int round = 0; round < 10; ++round) {
                for (int32_t i = 0; i < 32; ++i) {
                    const int32_t p = (i * 7 + t * 5 + round) % 32;
                    if (read(*source, p, page) != PageReadStatus::Ok || page != expected[size_t(p)]) ++wrong[size_t(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(CompressedBackup, FlippedBytesNeverCrash) {
    // Every 97th byte flipped in turn: the reader reports, never fails.
    for (size_t at = 0; at < compressed.size(); at += 97) {
        std::vector<uint8_t> bytes = compressed;
        bytes[at] ^= 0xFF;
        auto source = openMemory(bytes);
        std::array<uint8_t, kPageSize> page{};
        size_t ok = 0;
        for (int32_t p = 0; p < 32; ++p) ok += read(*source, p, page) == PageReadStatus::Ok;
        if (ok < 32 && source->isOpen()) {
            EXPECT_FALSE(source->problems().empty()) << "flip at " << at;
        }
    }
}

// The set kind comes from the configuration's backup type: a log backup's
// set says "normal" in its attributes like a full one, and holds no pages.
TEST(BackupReader, LogBackupSetsAreNamedByTheirConfiguration) {
    FixtureSet log;
    log.backupType = 'L';
    log.setName = "fixture-Transaction Log Backup";
    MtfFixtureWriter writer;
    writer.addSet(log);
    BackupSetListing listing = listBackupSets(memory(writer.bytes()), "fixture.trn");
    ASSERT_EQ(listing.sets.size(), 1u);
    EXPECT_EQ(listing.sets[0].attributes, 4u);
    EXPECT_EQ(listing.sets[0].kind, BackupSetKind::Log);
    EXPECT_EQ(formatBackupLsn(listing.sets[0].config.firstLsn), "30:100:1");
    EXPECT_EQ(formatBackupLsn(listing.sets[0].config.lastLsn), "30:180:1");
    auto source = openMemory(writer.bytes());
    EXPECT_FALSE(source->isOpen());
    EXPECT_EQ(count(source->problems(), BackupProblemKind::LogBackup), 1u);
}

// A 16-byte media password field in the TAPE block moves its RAID stream:
// the family count is read from the stream, wherever it lies.
TEST(BackupReader, MediaPasswordFieldMovesTheRaidStream) {
    for (uint16_t family : {1, 2}) {
        SCOPED_TRACE(family);
        MtfFixtureWriter writer(family, 8, 1, true);
        writer.addSet(fullSet());
        const std::vector<uint8_t>& bytes = writer.bytes();
        // Where the count lies without the field, two bytes of the media set id.
        EXPECT_EQ(readU16(Bytes(bytes), 0xB6), 0x3534);
        EXPECT_EQ(readU16(Bytes(bytes), 0xC6), family);
        BackupSetListing listing = listBackupSets(memory(bytes), "fixture.bak");
        EXPECT_EQ(listing.mediaFamilyCount, family);
        auto source = openMemory(bytes);
        EXPECT_EQ(count(source->problems(), BackupProblemKind::IncompleteStripe), family == 1 ? 0u : 1u);
    }
}

// A differential in a file of its own is read on top of the full backup it
// names (base LSN and base set id), found beside it or named; a full backup
// with another identity is refused.
TEST(BackupReader, DifferentialFileReadOnItsFullBackup) {
    FixtureSet full = fullSet();
    full.setGuidByte = 0x5A;
    FixtureSet diff = differentialSet();
    diff.differentialBaseLsn = {30, 100, 1};  // the full set's checkpoint LSN (its first LSN here)
    diff.differentialBaseGuidByte = 0x5A;
    FixtureSet otherFull = fullSet();
    otherFull.setGuidByte = 0x77;
    MtfFixtureWriter fullWriter, diffWriter, otherWriter;
    fullWriter.addSet(full);
    diffWriter.addSet(diff);
    otherWriter.addSet(otherFull);

    test::TempDir dir;
    const std::string diffPath = dir.file("db_diff.bak").string();
    const std::string fullPath = dir.file("db_full.bak").string();
    const std::string otherPath = dir.file("other.bak").string();
    test::writeFileBytes(diffPath, diffWriter.bytes());
    test::writeFileBytes(otherPath, otherWriter.bytes());

    // Alone (no full backup beside it): its own 24 pages, the rest missing.
    BackupPageSource alone({diffPath});
    ASSERT_TRUE(alone.isOpen());
    EXPECT_EQ(alone.basePath(), "");
    EXPECT_EQ(alone.indexStats().pagesPlaced, 24u);
    EXPECT_EQ(alone.missingPageCount(), 2u);  // pages 24 and 25 of extent 3
    EXPECT_EQ(count(alone.problems(), BackupProblemKind::NoFullSet), 1u);

    test::writeFileBytes(fullPath, fullWriter.bytes());
    BackupOpenOptions named;
    named.basePaths = {fullPath};
    for (const BackupOpenOptions& options : {BackupOpenOptions{}, named}) {
        BackupPageSource source({diffPath}, options);
        ASSERT_TRUE(source.isOpen());
        EXPECT_EQ(source.basePath(), fullPath);
        EXPECT_EQ(source.indexStats().pagesPlaced, 32u);
        EXPECT_EQ(source.indexStats().pagesReplaced, 24u);
        EXPECT_EQ(source.missingPageCount(), 0u);
        EXPECT_TRUE(source.problems().empty());
        std::array<uint8_t, kPageSize> page{};
        ASSERT_EQ(read(source, 12, page), PageReadStatus::Ok);
        EXPECT_EQ(page[200], 0xB2);  // the differential's copy
        ASSERT_EQ(read(source, 25, page), PageReadStatus::Ok);
        EXPECT_EQ(page[200], 0xA1);  // the full backup's
    }

    BackupOpenOptions wrong;
    wrong.basePaths = {otherPath};
    BackupPageSource refused({diffPath}, wrong);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(count(refused.problems(), BackupProblemKind::BaseMismatch), 1u);
}

}  // namespace
}  // namespace pw
