// The kept mapping result: what a page index holds comes back as it was
// written, only for the very files it was made from; damaged or foreign
// bytes give nothing; a file opened with an index folder reads the index
// instead of running the pass again, and never keeps one beside its input.

#include <gtest/gtest.h>

#include <filesystem>

#include "storage/DatabaseFile.h"
#include "storage/PageIndexFile.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/DatabaseImage.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"

namespace pw {
namespace {

PageIndexKey sampleKey() {
    PageIndexKey key;
    key.files.push_back({1, 81920, 1700000000123456789, 0, "/data/db.mdf"});
    key.files.push_back({3, 16384, 42, 100, "/data/db_2.ndf"});
    key.bootPageHash = 0x1234567890ABCDEFull;
    return key;
}

PageMaps sampleMaps() {
    PageMaps maps;
    // Pages 20-22 of object 34 in one run, page 40 alone; a data run in file 3.
    for (int32_t page : {20, 21, 22, 40}) maps.system[34].push_back(PageEntry{1, page, 1, 1});
    maps.system[7].push_back(PageEntry{1, 16, 1, 0});
    for (int32_t page = 8; page < 16; ++page) maps.data[1977058079].push_back(PageEntry{3, page, 1, 256});
    maps.iam[1977058079].push_back(PageEntry{3, 7, 10, 256});
    maps.typeCounts = {{1, 13}, {10, 1}, {0, 3}};
    maps.recognizedPages = 17;
    return maps;
}

TEST(PageIndex, WhatWasWrittenComesBackForTheSameFilesOnly) {
    const PageMaps maps = sampleMaps();
    ASSERT_EQ(maps.system.at(34).runs().size(), 2u);  // held as runs
    ASSERT_EQ(maps.data.at(1977058079).runs().size(), 1u);
    const std::vector<uint8_t> bytes = formatPageIndex(sampleKey(), maps);
    auto back = parsePageIndex(Bytes(bytes.data(), bytes.size()), sampleKey());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->system, maps.system);
    EXPECT_EQ(back->data, maps.data);
    EXPECT_EQ(back->iam, maps.iam);
    EXPECT_EQ(back->typeCounts, maps.typeCounts);
    EXPECT_EQ(back->recognizedPages, 17u);

    // Any change to the files it was made from makes it unused.
    struct Case {
        const char* what;
        void (*change)(PageIndexKey&);
    };
    const Case cases[] = {
        {"size", [](PageIndexKey& k) { k.files[0].size += 8192; }},
        {"modified", [](PageIndexKey& k) { k.files[0].modifiedNanoseconds += 1; }},
        {"origin", [](PageIndexKey& k) { k.files[1].pageOrigin = 0; }},
        {"path", [](PageIndexKey& k) { k.files[1].path = "/data/other.ndf"; }},
        {"secondary file gone", [](PageIndexKey& k) { k.files.pop_back(); }},
        {"boot page", [](PageIndexKey& k) { k.bootPageHash ^= 1; }},
    };
    for (const Case& c : cases) {
        PageIndexKey key = sampleKey();
        c.change(key);
        EXPECT_FALSE(parsePageIndex(Bytes(bytes.data(), bytes.size()), key)) << c.what;
    }
}

TEST(PageIndex, DamagedBytesGiveNothing) {
    const std::vector<uint8_t> bytes = formatPageIndex(sampleKey(), sampleMaps());
    for (size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(parsePageIndex(Bytes(bytes.data(), length), sampleKey())) << "prefix " << length;
    for (size_t offset = 0; offset < bytes.size(); offset += 7) {
        std::vector<uint8_t> flipped = bytes;
        flipped[offset] ^= 0x10;
        EXPECT_FALSE(parsePageIndex(Bytes(flipped.data(), flipped.size()), sampleKey())) << "byte " << offset;
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(parsePageIndex(Bytes(longer.data(), longer.size()), sampleKey()));
}

class PageIndexFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(input.path());
        std::filesystem::create_directories(output.path());
        fixtures::DatabaseImage image(24);
        image.addStandardPages("indexed", 661, 0);
        for (int32_t page = 16; page < 24; ++page)
            image.setPage(uint32_t(page), fixtures::PageBuilder(page, 34, 1).build());
        image.writeTo(databasePath());
    }
    std::string databasePath() const { return input.file("db.mdf").string(); }
    // Opens the file with `folder` as its index folder and maps it.
    std::unique_ptr<DatabaseFile> openMapped(const std::string& folder) {
        DatabaseFileOptions options;
        options.mapping = MappingPolicy::WhenNeeded;
        options.pageIndexDirectory = folder;
        auto file = std::make_unique<DatabaseFile>(databasePath(), options, context);
        file->requestMapping("a test asks for it");
        return file;
    }
    test::TempDir input, output;
    fixtures::JobOwner context;
};

TEST_F(PageIndexFolder, TheSecondOpenReadsTheIndexInsteadOfThePass) {
    auto first = openMapped(output.path().string());
    EXPECT_EQ(first->mappingReason(), "a test asks for it");
    const std::string kept = pageIndexPath(output.path().string(), databasePath());
    ASSERT_TRUE(std::filesystem::exists(kept));
    EXPECT_EQ(first->pageMaps().system.at(34).size(), 8u);

    auto second = openMapped(output.path().string());
    EXPECT_EQ(second->mappingReason(), "a test asks for it; its result read from the page index " + kept);
    EXPECT_EQ(second->pageMaps().system, first->pageMaps().system);
    EXPECT_EQ(second->pageMaps().typeCounts, first->pageMaps().typeCounts);

    // The file changed: the index is not used, and is made anew.
    std::filesystem::last_write_time(databasePath(),
                                     std::filesystem::last_write_time(databasePath()) + std::chrono::seconds(5));
    auto third = openMapped(output.path().string());
    EXPECT_EQ(third->mappingReason(), "a test asks for it");
}

TEST_F(PageIndexFolder, NoIndexIsKeptBesideTheInput) {
    auto file = openMapped(input.path().string());
    EXPECT_TRUE(file->isMapped());
    EXPECT_FALSE(std::filesystem::exists(pageIndexPath(input.path().string(), databasePath())));
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(input.path())) entries += entry.is_regular_file();
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace pw
