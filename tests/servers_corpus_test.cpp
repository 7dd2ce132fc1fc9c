// Every corpus data file and backup with row truth, loaded into both
// servers: each table the truth lists holds on the server the rows the
// truth counts on its pages (the load's own read-back check passed too,
// or the export would have failed).

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/TestSupport.h"
#include "tests/servers/ServerInstances.h"

namespace pw {
namespace {

struct TruthTable {
    std::string schema;
    std::string table;
    std::string pageRows;
};

// The files with row truth, but for the backups that cannot be read alone
// (a stripe member, a differential set: the catalog is in another file).
std::map<std::string, std::vector<TruthTable>> truthByFile() {
    std::set<std::string> notAlone;
    for (const auto& row : test::readTsv(test::corpusDir() / "truth" / "backups.tsv")) {
        const std::string& completeness = row.at("completeness");
        if (completeness.rfind("complete", 0) != 0 || completeness.rfind("complete with", 0) == 0)
            notAlone.insert(row.at("file"));
    }
    std::map<std::string, std::vector<TruthTable>> files;
    for (const auto& row : test::readTsv(test::corpusDir() / "truth" / "rowcounts.tsv"))
        if (!notAlone.count(row.at("file")))
            files[row.at("file")].push_back({row.at("schema"), row.at("table"), row.at("page_rows")});
    return files;
}

void exportEveryFile(bool postgres) {
    const test::ServerInstances& servers = test::serverInstances();
    const auto files = truthByFile();
    ASSERT_GE(files.size(), 20u);
    int number = 0;
    for (const auto& [file, tables] : files) {
        SCOPED_TRACE(file);
        const std::string prefix = "c" + std::to_string(++number) + "_";
        const std::string address = postgres ? servers.pgAddress() : servers.myAddress();
        const test::CommandResult result = test::runCommand(
            test::cliCommand() + " export '" + test::corpusFile(file).string() + "' --to " +
            (postgres ? "postgresql" : "mariadb") + " --force --schema-prefix " + prefix + " --out '" + address + "'");
        // 3: the file's own damage was met and reported; the load is complete.
        ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 3) << result.err;
        for (const TruthTable& table : tables) {
            const std::string count =
                postgres
                    ? test::pgValue(servers,
                                    "SELECT count(*) FROM \"" + prefix + table.schema + "\".\"" + table.table + "\"")
                    : test::myValue(servers, "SELECT COUNT(*) FROM `" + prefix +
                                                 (table.schema == "dbo" ? "" : table.schema + ".") + table.table + "`");
            EXPECT_EQ(count, table.pageRows) << table.schema << "." << table.table;
        }
    }
}

TEST(ServerCorpus, EveryFileLoadsIntoPostgres) {
    PW_REQUIRE_CORPUS();
    PW_REQUIRE_SERVER(test::serverInstances().pgError);
    exportEveryFile(true);
}

TEST(ServerCorpus, EveryFileLoadsIntoMariaDb) {
    PW_REQUIRE_CORPUS();
    PW_REQUIRE_SERVER(test::serverInstances().myError);
    exportEveryFile(false);
}

}  // namespace
}  // namespace pw
