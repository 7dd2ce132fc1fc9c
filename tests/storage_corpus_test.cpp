// Every corpus file opens; its boot page facts equal the manifest and its
// page counts by type equal the reference counts; damaged copies behave.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "storage/DatabaseFile.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"

namespace pw {
namespace {

using Row = std::map<std::string, std::string>;

using test::readTsv;

TEST(StorageCorpus, BootFactsAndPageCountsMatchReference) {
    PW_REQUIRE_CORPUS();
    auto manifest = readTsv(test::corpusDir() / "MANIFEST.tsv");
    auto pageCounts = readTsv(test::corpusDir() / "truth" / "pages.tsv");
    ASSERT_FALSE(manifest.empty());
    size_t checked = 0;
    for (const Row& entry : manifest) {
        // Data files here; secondary files and backups have tests of their own.
        if (entry.at("kind") != "data") continue;
        ++checked;
        SCOPED_TRACE(entry.at("file"));
        fixtures::JobOwner context;
        DatabaseFile file(test::corpusFile(entry.at("file")).string(), false, context);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.pageOrigin(), 0u);
        file.loadDatabaseName();
        ASSERT_TRUE(file.bootPage().has_value());
        EXPECT_EQ(std::to_string(file.bootPage()->version), entry.at("version"));
        EXPECT_EQ(std::to_string(file.bootPage()->createVersion), entry.at("create_version"));
        EXPECT_EQ(file.databaseName(), entry.at("db_name"));
        EXPECT_EQ(std::to_string(file.bootPage()->collationId), entry.at("collation_id"));
        EXPECT_NE(file.versionText(), "Unknown SQL Version");
        std::map<int32_t, uint64_t> expected;
        for (const Row& count : pageCounts)
            if (count.at("file") == entry.at("file"))
                expected[std::stoi(count.at("page_type"))] = std::stoull(count.at("count"));
        EXPECT_EQ(file.pageMaps().typeCounts, expected);
    }
    EXPECT_GE(checked, 50u);
}

TEST(StorageCorpus, SecondaryFilesAreNamedAsSuchAndTiedByTheirBindingId) {
    PW_REQUIRE_CORPUS();
    const std::vector<std::string> files = test::corpusFilesOfKind("secondary");
    ASSERT_EQ(files.size(), 2u);
    std::set<std::string> bindings;
    std::set<int16_t> fileIds;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        fixtures::JobOwner context;
        DatabaseFile file(test::corpusFile(name).string(), false, context);
        ASSERT_TRUE(file.isOpen());
        EXPECT_TRUE(file.isSecondaryFile());
        EXPECT_EQ(file.fileHeader().filegroupId, 2);
        EXPECT_EQ(file.fileHeader().sizeInPages, 128u);
        fileIds.insert(file.fileHeader().fileId);
        bindings.insert(file.fileHeader().bindingIdText());
        file.loadDatabaseName();
        EXPECT_FALSE(file.bootPage().has_value() && file.bootPage()->version != 0) << "no boot facts are invented";
    }
    EXPECT_EQ(fileIds, (std::set<int16_t>{3, 4}));
    EXPECT_EQ(bindings.size(), 1u);
    // A primary file's header names file 1.
    fixtures::JobOwner context;
    DatabaseFile primary(test::corpusFile("v655_pubs_script2008.mdf").string(), false, context);
    EXPECT_FALSE(primary.isSecondaryFile());
    EXPECT_EQ(primary.fileHeader().fileId, 1);
}

TEST(StorageCorpus, AFileThatIsNoDatabaseIsRefused) {
    test::TempDir dir;
    // Bytes of a program: not one page names its own position.
    std::vector<uint8_t> program = test::readFileBytes("/bin/ls");
    ASSERT_GT(program.size(), 8192u);
    test::writeFileBytes(dir.file("ls.mdf"), program);
    test::RecordingSink sink;
    fixtures::JobOwner context;
    context.sink = &sink;
    DatabaseFile file(dir.file("ls.mdf").string(), false, context);
    EXPECT_FALSE(file.isOpen());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0],
              "Wheteher File is not valid mdf file or file is highly corrupted...........\n"
              "no page of it has a database page header: it is not a SQL Server data file, or every page of it is "
              "damaged");
}

class DamagedCopies : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::corpusDir().empty()) return;
        original = test::readFileBytes(test::corpusFile("v655_northwind_script2008.mdf"));
    }
    std::unique_ptr<DatabaseFile> open(const std::vector<uint8_t>& bytes, test::RecordingSink& sink) {
        test::writeFileBytes(dir.file("copy.mdf"), bytes);
        context.sink = &sink;
        return std::make_unique<DatabaseFile>(dir.file("copy.mdf").string(), false, context);
    }
    size_t mappedPages(const DatabaseFile& file) {
        size_t count = 0;
        for (const auto& [id, pages] : file.pageMaps().system) count += pages.size();
        return count;
    }
    test::TempDir dir;
    fixtures::JobOwner context;
    std::vector<uint8_t> original;
};

TEST_F(DamagedCopies, ShiftedAppendedAndCutFilesStillMap) {
    PW_REQUIRE_CORPUS();
    test::RecordingSink sink;
    auto healthy = open(original, sink);
    ASSERT_TRUE(healthy->isOpen());
    auto healthyMaps = healthy->pageMaps().system;

    std::vector<uint8_t> prefixed(100, 0x5A);
    prefixed.insert(prefixed.end(), original.begin(), original.end());
    auto shifted = open(prefixed, sink);
    ASSERT_TRUE(shifted->isOpen());
    EXPECT_EQ(shifted->pageOrigin(), 100u);
    EXPECT_EQ(mappedPages(*shifted), mappedPages(*healthy));
    shifted->loadDatabaseName();
    EXPECT_EQ(shifted->databaseName(), "C:\\DBS\\NORTHWND.MDF");

    std::vector<uint8_t> appended = original;
    appended.insert(appended.end(), 100, 0x5A);
    auto withTail = open(appended, sink);
    ASSERT_TRUE(withTail->isOpen());
    EXPECT_EQ(withTail->pageOrigin(), 0u);
    EXPECT_EQ(mappedPages(*withTail), mappedPages(*healthy));

    size_t cutPages = original.size() / 8192 / 2;
    std::vector<uint8_t> cut(original.begin(), original.begin() + long(cutPages * 8192 + 3000));
    auto truncated = open(cut, sink);
    ASSERT_TRUE(truncated->isOpen());
    EXPECT_EQ(truncated->pageOrigin(), 0u);
    EXPECT_EQ(truncated->pageCount(), cutPages);
    for (const auto& [id, pages] : truncated->pageMaps().system)
        for (const PageEntry& entry : pages) EXPECT_LT(uint64_t(entry.pageNumber), cutPages);
}

TEST_F(DamagedCopies, ZeroedBootPageGivesEmptyNameAndRunGoesOn) {
    PW_REQUIRE_CORPUS();
    test::RecordingSink sink;
    std::vector<uint8_t> bytes = original;
    std::fill(bytes.begin() + 9 * 8192, bytes.begin() + 10 * 8192, 0);
    auto file = open(bytes, sink);
    ASSERT_TRUE(file->isOpen());
    file->loadDatabaseName();
    EXPECT_EQ(file->databaseName(), "");
}

TEST_F(DamagedCopies, RefusedFilesReportTheirMessage) {
    test::RecordingSink sink;
    auto tiny = open(std::vector<uint8_t>(8191, 1), sink);
    EXPECT_FALSE(tiny->isOpen());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0],
              "Wheteher File is not valid mdf file or file is highly corrupted...........\n"
              "the file holds 8191 bytes, less than one page (8192 bytes): it holds no page of a database");

    auto noSystemPages = open(std::vector<uint8_t>(8192 * 4, 0xFF), sink);
    EXPECT_FALSE(noSystemPages->isOpen());
    EXPECT_EQ(sink.errors.back(),
              "Wheteher File is not valid mdf file or file is highly corrupted...........\n"
              "no page of it has a database page header: it is not a SQL Server data file, or every page of it is "
              "damaged");

    fixtures::JobOwner missingContext;
    test::RecordingSink missingSink;
    missingContext.sink = &missingSink;
    DatabaseFile missing(dir.file("absent.mdf").string(), false, missingContext);
    EXPECT_FALSE(missing.isOpen());
    ASSERT_EQ(missingSink.errors.size(), 1u);
    EXPECT_EQ(missingSink.errors[0], "File cannot be open...........\nit cannot be opened: No such file or directory");
}

TEST_F(DamagedCopies, OnePageFileOpensAndReadsRespectBounds) {
    test::RecordingSink sink;
    // A file of one page: a file header page (a file of zeros is no database).
    PageBytes headerPage = fixtures::PageBuilder(0, 99, 15).build();
    auto file = open(std::vector<uint8_t>(headerPage.begin(), headerPage.end()), sink);
    ASSERT_TRUE(file->isOpen());
    EXPECT_EQ(file->pageCount(), 1u);
    EXPECT_FALSE(file->readPageBytes({1, 0}).has_value());
    EXPECT_TRUE(file->readPageBytes({1, 0}, true).has_value());
    EXPECT_FALSE(file->readPageBytes({3, 1}).has_value());
    EXPECT_FALSE(file->readPageBytes({0, 1}).has_value());
    EXPECT_FALSE(file->readPageBytes({1, -4}).has_value());
}

TEST_F(DamagedCopies, StopDuringMappingKeepsWhatWasFound) {
    PW_REQUIRE_CORPUS();
    struct StoppingSink : test::RecordingSink {
        fixtures::JobOwner* context = nullptr;
        bool mapping = false;
        void setStatusText(const std::string& text) override {
            mapping = text == "Mapping Database Objects...........";
        }
        void setProgressPos(uint32_t position) override {
            if (mapping && position > 100) context->stop.request();
        }
    } sink;
    sink.context = &context;
    auto file = open(original, sink);
    EXPECT_TRUE(file->isOpen());            // system pages were met before the stop
    EXPECT_TRUE(context.stop.requested());  // the request is the owner's: the open never clears it
    EXPECT_LT(mappedPages(*file), original.size() / 8192);
}

}  // namespace
}  // namespace pw
