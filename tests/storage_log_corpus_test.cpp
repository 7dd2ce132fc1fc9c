// The transaction log reader over the corpus: every log file, log backup
// and backup log section walks without damage; the log backups' ranges are
// those of the backup history; the changes the truth lists are records of
// the right operation on the right page.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "storage/log/LogSource.h"

namespace pw {
namespace {

using test::corpusDir;
using test::corpusFile;
using test::corpusFilesOfKind;

constexpr const char* kAwltLog = "pair_awlt2008_v661_UPDATED_EugeneSu_log.ldf";

struct Walked {
    LogWalkResult result;
    std::vector<LogRecord> records;
    std::vector<std::vector<uint8_t>> bytes;
};

Walked walkCorpus(const std::string& name, bool keepBytes = false) {
    Walked walked;
    walked.result = walkLog(corpusFile(name).string(), [&](const LogRecord& record, Bytes bytes) {
        walked.records.push_back(record);
        if (keepBytes) walked.bytes.emplace_back(bytes.begin(), bytes.end());
    });
    return walked;
}

TEST(LogCorpus, EveryLogWalksWithoutDamage) {
    PW_REQUIRE_CORPUS();
    std::vector<std::string> files = corpusFilesOfKind("log");
    const size_t logFiles = files.size();
    for (const char* kind : {"logbackup", "backup"})
        for (const std::string& file : corpusFilesOfKind(kind)) files.push_back(file);
    ASSERT_GE(logFiles, 4u);
    ASSERT_GE(files.size(), 19u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        Walked walked = walkCorpus(file);
        EXPECT_NE(walked.result.kind, LogSourceKind::None) << walked.result.error;
        EXPECT_EQ(walked.result.stats.damageCount, 0u);
        EXPECT_EQ(walked.result.stats.parityStops, 0u);
        // The second member of the striped pair carries no log; every other file does.
        if (file.find("stripe2of2") == std::string::npos) {
            EXPECT_GT(walked.records.size(), 0u);
        }
    }
}

// backups.tsv: "log backup set (no data pages, no image): first LSN 39:474:1, last LSN 39:541:1".
TEST(LogCorpus, LogBackupRangesAreTheHistoryRanges) {
    PW_REQUIRE_CORPUS();
    const std::regex range("first LSN ([0-9:]+), last LSN ([0-9:]+)");
    size_t checked = 0;
    for (const auto& row : test::readTsv(corpusDir() / "truth" / "backups.tsv")) {
        const std::string& file = row.at("file");
        std::smatch match;
        if (file.rfind("trn_", 0) != 0 || !std::regex_search(row.at("completeness"), match, range)) continue;
        SCOPED_TRACE(file);
        Walked walked = walkCorpus(file);
        ASSERT_EQ(walked.result.sections.size(), 1u);
        EXPECT_EQ(walked.result.sections[0].setKind, "log");
        const Lsn first = *parseLsnText(match[1].str());
        const Lsn last = *parseLsnText(match[2].str());
        ASSERT_FALSE(walked.records.empty());
        // The first record is the first LSN; the blocks end where the last LSN begins.
        EXPECT_EQ(formatLsn(walked.records.front().lsn), formatLsn(first));
        EXPECT_EQ(formatLsn(walked.result.stats.endLsn), formatLsn(last));
        EXPECT_EQ(formatLsn(walked.result.sections[0].firstLsn), formatLsn(first));
        EXPECT_EQ(formatLsn(walked.result.sections[0].lastLsn), formatLsn(last));
        for (const LogRecord& record : walked.records) {
            EXPECT_GE(record.lsn, first);
            EXPECT_LT(record.lsn, last);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 3u);
}

// The chain: each log backup begins where the previous one ended.
TEST(LogCorpus, LogBackupsFormAChain) {
    PW_REQUIRE_CORPUS();
    Lsn previousEnd;
    for (const char* name :
         {"trn_restoretimeclean_log1_sql2016_v852_dataplat.trn", "trn_restoretimeclean_log2_sql2016_v852_dataplat.trn",
          "trn_restoretimeclean_log3_sql2016_v852_dataplat.trn"}) {
        Walked walked = walkCorpus(name);
        ASSERT_FALSE(walked.records.empty()) << name;
        if (!previousEnd.isZero()) {
            EXPECT_EQ(formatLsn(walked.records.front().lsn), formatLsn(previousEnd)) << name;
        }
        previousEnd = walked.result.stats.endLsn;
    }
    EXPECT_EQ(formatLsn(previousEnd), "39:588:1");
}

// truth/log_changes.tsv: each change's record (operation, transaction, file
// offset, page) is one record of the walk.
TEST(LogCorpus, TruthChangesAreRecordsOfTheirOperationAndPage) {
    PW_REQUIRE_CORPUS();
    const std::regex named(
        "transaction ([0-9a-f]{4}:[0-9a-f]{8}), (?:one )?(modify-row|modify-columns|insert-rows) "
        "record at 0x([0-9a-f]+)(?: \\(page ([0-9]+):([0-9]+)(?: slot ([0-9]+))?\\))?");
    std::map<std::string, Walked> walks;
    size_t checked = 0, modifiesOn546 = 0, insertsOn109 = 0;
    for (const auto& row : test::readTsv(corpusDir() / "truth" / "log_changes.tsv")) {
        std::smatch match;
        const std::string note = row.at("note");
        if (!std::regex_search(note, match, named)) continue;  // "same record" rows name no record of their own
        const std::string& file = row.at("log_file");
        if (!walks.count(file)) walks[file] = walkCorpus(file);
        const Walked& walked = walks[file];
        const uint64_t offset = std::stoull(match[3].str(), nullptr, 16);
        auto found = std::find_if(walked.records.begin(), walked.records.end(),
                                  [&](const LogRecord& record) { return record.fileOffset == offset; });
        SCOPED_TRACE(note);
        ASSERT_NE(found, walked.records.end());
        EXPECT_EQ(formatTransactionId(found->transactionId), match[1].str());
        const std::string kind = match[2].str();
        const std::string expectedOperation = kind == "insert-rows" ? "insert" : kind;
        EXPECT_EQ(logOperationName(found->operation), expectedOperation);
        // The table's page where the note does not name it: SalesLT.Customer lives on 1:546 (README).
        const std::string page = match[4].matched                        ? match[4].str() + ":" + match[5].str()
                                 : row.at("table") == "SalesLT.Customer" ? "1:546"
                                                                         : "1:109";
        EXPECT_EQ(std::to_string(found->fileId) + ":" + std::to_string(found->pageNumber), page);
        if (match[6].matched) {
            EXPECT_EQ(std::to_string(found->slot), match[6].str());
        }
        EXPECT_FALSE(found->stale);
        if (page == "1:546" && expectedOperation != "insert") ++modifiesOn546;
        if (page == "1:109" && expectedOperation == "insert") ++insertsOn109;
        ++checked;
    }
    EXPECT_EQ(modifiesOn546, 8u);  // the README: 8 transactions update SalesLT.Customer
    EXPECT_EQ(insertsOn109, 3u);
    EXPECT_EQ(checked, 11u);
}

// The README: the mvcmusicstore log still holds the inserts of the seed
// rows; "AC/DC", "Rock" and "Jazz" appear in UTF-16 in insert records.
TEST(LogCorpus, SeedRowsAreInInsertRecords) {
    PW_REQUIRE_CORPUS();
    Walked walked = walkCorpus("pair_mvcmusicstore_sql2008r2_v661_log.ldf", true);
    for (const std::string text : {"AC/DC", "Rock", "Jazz"}) {
        std::vector<uint8_t> utf16;
        for (char c : text) utf16.insert(utf16.end(), {uint8_t(c), 0});
        bool found = false;
        for (size_t i = 0; i < walked.records.size() && !found; ++i)
            found = walked.records[i].operation == uint8_t(LogOperation::InsertRows) &&
                    std::search(walked.bytes[i].begin(), walked.bytes[i].end(), utf16.begin(), utf16.end()) !=
                        walked.bytes[i].end();
        EXPECT_TRUE(found) << text;
    }
}

// indifly: VLF sequence numbers are not in file order (79, 80, 75, 76, 77,
// 78); the walk still gives the current records in LSN order.
TEST(LogCorpus, RecordsArriveInLsnOrderWhateverTheVlfOrder) {
    PW_REQUIRE_CORPUS();
    Walked walked = walkCorpus("pair_indifly_sql2016_v852_Rohitgta77_log.ldf");
    std::vector<uint32_t> sequences;
    for (const LogVlf& vlf : walked.result.stats.vlfs) sequences.push_back(vlf.sequence);
    EXPECT_EQ(sequences, (std::vector<uint32_t>{79, 80, 75, 76, 77, 78}));
    Lsn previous;
    size_t current = 0;
    for (const LogRecord& record : walked.records) {
        if (record.stale) continue;
        EXPECT_LT(previous, record.lsn);
        previous = record.lsn;
        ++current;
    }
    EXPECT_GT(current, 1000u);
}

// mvcmusicstore: 4 VLFs, 2 used (README).
TEST(LogCorpus, NeverUsedVlfsAreInactive) {
    PW_REQUIRE_CORPUS();
    Walked walked = walkCorpus("pair_mvcmusicstore_sql2008r2_v661_log.ldf");
    ASSERT_EQ(walked.result.stats.vlfs.size(), 4u);
    EXPECT_EQ(walked.result.stats.activeVlfs(), 2u);
    Walked northwind = walkCorpus("pair_northwnd_sql2008_v655_mikebrind_log.ldf");
    EXPECT_EQ(northwind.result.stats.vlfs.size(), 12u);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// The command line with the paired data file: the catalog names the table
// of each row operation (README: 8 transactions update SalesLT.Customer on
// page 1:546, 3 insert a SalesLT.CustomerAddress row on page 1:109).
TEST(LogCorpus, CommandNamesTheTablesThroughTheDataFile) {
    PW_REQUIRE_CORPUS();
    const std::string base = test::cliCommand() + " log " + corpusFile(kAwltLog).string() + " --data " +
                             corpusFile("pair_awlt2008_v661_XML_UPDATED_EugeneSu.mdf").string();
    const test::CommandResult modifies = test::runCommand(base + " --table SalesLT.Customer --operation modify");
    ASSERT_EQ(modifies.exitCode, 0) << modifies.err;
    std::set<std::string> transactions;
    size_t lines = 0;
    for (size_t at = modifies.out.find('\n') + 1; at < modifies.out.size();) {
        const size_t end = modifies.out.find('\n', at);
        const std::string line = modifies.out.substr(at, end - at);
        at = end + 1;
        ++lines;
        EXPECT_NE(line.find("\tSalesLT.Customer\t1:546:"), std::string::npos) << line;
        transactions.insert(line.substr(line.find('\t') + 1, 13));
    }
    EXPECT_EQ(lines, 8u);
    EXPECT_EQ(transactions.size(), 8u);
    const test::CommandResult inserts = test::runCommand(base + " --table CustomerAddress --operation insert");
    ASSERT_EQ(inserts.exitCode, 0) << inserts.err;
    size_t onPage109 = 0;
    for (size_t at = inserts.out.find("\t1:109:"); at != std::string::npos; at = inserts.out.find("\t1:109:", at + 1))
        ++onPage109;
    EXPECT_EQ(onPage109, 3u);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// A data file finds its log beside it (NAME_log.ldf), and the transactions
// listing gives each of the truth's 11 transactions as committed with row
// operations (copies in a temporary folder: the corpus names differ).
TEST(LogCorpus, DataFileFindsItsLogBesideIt) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    std::filesystem::copy_file(corpusFile("pair_awlt2008_v661_XML_UPDATED_EugeneSu.mdf"), dir.file("awlt.mdf"));
    std::filesystem::copy_file(corpusFile(kAwltLog), dir.file("awlt_log.ldf"));
    const test::CommandResult listing =
        test::runCommand(test::cliCommand() + " log " + dir.file("awlt.mdf").string() + " --transactions");
    ASSERT_EQ(listing.exitCode, 0) << listing.err;
    std::set<std::string> expected;
    const std::regex named("transaction ([0-9a-f]{4}:[0-9a-f]{8})");
    for (const auto& row : test::readTsv(corpusDir() / "truth" / "log_changes.tsv")) {
        std::smatch match;
        const std::string note = row.at("note");
        if (std::regex_search(note, match, named)) expected.insert(match[1].str());
    }
    ASSERT_EQ(expected.size(), 11u);
    for (const std::string& id : expected) {
        const size_t at = listing.out.find("\n" + id + "\t");
        ASSERT_NE(at, std::string::npos) << id;
        const std::string line = listing.out.substr(at + 1, listing.out.find('\n', at + 1) - at - 1);
        EXPECT_NE(line.find("\tcommitted\t"), std::string::npos) << line;
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), "current") << line;
    }
    // Without a log beside it, the data file names the way to give one.
    std::filesystem::remove(dir.file("awlt_log.ldf"));
    const test::CommandResult missing = test::runCommand(test::cliCommand() + " log " + dir.file("awlt.mdf").string());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("--log"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

std::vector<std::string> splitText(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t at = 0;
    for (size_t next; (next = text.find(separator, at)) != std::string::npos; at = next + separator.size())
        parts.push_back(text.substr(at, next - at));
    parts.push_back(text.substr(at));
    return parts;
}

// The music store log's insert records, decoded with the data file's
// catalog, give the seed rows (truth/rows/mvcmusicstore, names in place of
// ids): 10 genres, 137 artists and 246 albums, as multisets.
TEST(LogCorpus, InsertRowImagesDecodeToTheSeedRows) {
    PW_REQUIRE_CORPUS();
    const test::CommandResult result = test::runCommand(
        test::cliCommand() + " log " + corpusFile("pair_mvcmusicstore_sql2008r2_v661_log.ldf").string() + " --data " +
        corpusFile("v661_mvcmusicstore.mdf").string() + " --operation insert");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, std::vector<std::vector<std::string>>> rows;  // table -> decoded rows
    for (const std::string& line : splitText(result.out, "\n")) {
        const std::vector<std::string> fields = splitText(line, "\t");
        if (fields.size() < 11 || fields[10].empty() || fields[0] == "lsn") continue;
        rows[fields[6]].push_back(splitText(fields[10], " | "));
    }
    std::map<std::string, std::string> genreById, artistById;
    std::multiset<std::string> genres, artists, albums;
    for (const auto& row : rows["dbo.Genres"]) {  // GenreId | Name | Description
        genreById[row.at(0)] = row.at(1);
        genres.insert(row.at(1) + "\t" + row.at(2));
    }
    for (const auto& row : rows["dbo.Artists"]) {  // ArtistId | Name
        artistById[row.at(0)] = row.at(1);
        artists.insert(row.at(1));
    }
    for (const auto& row : rows["dbo.Albums"])  // AlbumId | GenreId | ArtistId | Title | Price | AlbumArtUrl
        albums.insert(genreById[row.at(1)] + "\t" + artistById[row.at(2)] + "\t" + row.at(3) + "\t" + row.at(4) + "\t" +
                      row.at(5));

    auto truth = [](const std::string& file) {
        const std::vector<uint8_t> bytes = test::readFileBytes(corpusDir() / "truth" / "rows" / "mvcmusicstore" / file);
        std::multiset<std::string> lines;
        for (const std::string& line : splitText(std::string(bytes.begin(), bytes.end()), "\n"))
            if (!line.empty()) lines.insert(line);
        return lines;
    };
    std::multiset<std::string> expectedGenres = truth("Genres.resolved.tsv");
    expectedGenres.erase("Name\tDescription");
    std::multiset<std::string> expectedArtists = truth("Artists.resolved.tsv");
    expectedArtists.erase("Name");
    std::multiset<std::string> expectedAlbums = truth("Albums.resolved.tsv");
    expectedAlbums.erase("Genre\tArtist\tTitle\tPrice\tAlbumArtUrl");
    EXPECT_EQ(genres.size(), 10u);
    EXPECT_EQ(artists.size(), 137u);
    EXPECT_EQ(albums.size(), 246u);
    EXPECT_EQ(genres, expectedGenres);
    EXPECT_EQ(artists, expectedArtists);
    EXPECT_EQ(albums, expectedAlbums);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// restoretimeclean: the inserts of the three log backups, decoded with the
// full backup's catalog, are the 30 dbo.steps rows of full + differential
// (truth/rows/restoretimeclean_fulldiff), in LSN order, plus the one row of
// step 40 that the README says a TRUNCATE TABLE transaction follows.
TEST(LogCorpus, LogBackupInsertsAreTheChainsRows) {
    PW_REQUIRE_CORPUS();
    std::vector<std::string> decoded;
    std::string truncateBegin;
    for (const char* name :
         {"trn_restoretimeclean_log1_sql2016_v852_dataplat.trn", "trn_restoretimeclean_log2_sql2016_v852_dataplat.trn",
          "trn_restoretimeclean_log3_sql2016_v852_dataplat.trn"}) {
        const std::string base = test::cliCommand() + " log " + corpusFile(name).string() + " --data " +
                                 corpusFile("bak_restoretimeclean_full_sql2016_v852_c661_dataplat.bak").string();
        const test::CommandResult inserts = test::runCommand(base + " --table dbo.steps --operation insert");
        ASSERT_EQ(inserts.exitCode, 0) << inserts.err;
        for (const std::string& line : splitText(inserts.out, "\n")) {
            const std::vector<std::string> fields = splitText(line, "\t");
            if (fields.size() < 11 || fields[0] == "lsn") continue;
            ASSERT_FALSE(fields[10].empty()) << line;
            decoded.push_back(fields[0] + "\t" + fields[10]);
        }
        const test::CommandResult transactions = test::runCommand(base + " --transactions");
        for (const std::string& line : splitText(transactions.out, "\n")) {
            const std::vector<std::string> fields = splitText(line, "\t");
            if (fields.size() > 4 && fields[4] == "TRUNCATE TABLE") truncateBegin = fields[1];
        }
    }
    ASSERT_EQ(decoded.size(), 31u);
    // The first insert is step 40, before the TRUNCATE TABLE transaction.
    const std::vector<std::string> first = splitText(decoded.front(), "\t");
    EXPECT_EQ(first[1], "40 | 2019-05-02 20:59:58.7030000");
    ASSERT_FALSE(truncateBegin.empty());
    EXPECT_LT(*parseLsnText(first[0]), *parseLsnText(truncateBegin));

    const std::vector<uint8_t> bytes =
        test::readFileBytes(corpusDir() / "truth" / "rows" / "restoretimeclean_fulldiff" / "dbo.steps.tsv");
    std::vector<std::string> expected;
    for (const std::string& line : splitText(std::string(bytes.begin(), bytes.end()), "\n"))
        if (!line.empty() && line != "step\tdt")
            expected.push_back(splitText(line, "\t")[0] + " | " + splitText(line, "\t")[1]);
    ASSERT_EQ(expected.size(), 30u);
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::vector<std::string> row = splitText(decoded[i + 1], "\t");
        EXPECT_EQ(row[1], expected[i]);
        if (i > 0) {
            EXPECT_LT(*parseLsnText(splitText(decoded[i], "\t")[0]), *parseLsnText(row[0]));
        }
    }
    EXPECT_GT(*parseLsnText(splitText(decoded[1], "\t")[0]), *parseLsnText(truncateBegin));
}

}  // namespace
}  // namespace pw
