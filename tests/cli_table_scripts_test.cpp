// `schema --sql` is what the SQL export writes, for every table of every
// corpus data file and backup: the export's schema-only script, after its
// fixed header, begins with exactly the text `schema FILE --sql` prints
// (each table's CREATE SCHEMA, CREATE TABLE, defaults and checks in the
// export's order, then the foreign keys), and holds no other table; and
// `schema FILE TABLE --sql` of each table (of three files) is that table's
// CREATE TABLE block of the script, followed by foreign-key statements the
// script holds.

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace pw {
namespace {

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string fileText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = test::readFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

size_t countOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

constexpr const char* kForeignKeyStart = "ALTER TABLE ";
constexpr const char* kForeignKeyMark = " FOREIGN KEY (";

// The statements ("...\r\nGO\r\n") of `text`.
std::vector<std::string> statements(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end = text.find("\r\nGO\r\n"); end != std::string::npos; end = text.find("\r\nGO\r\n", start)) {
        out.push_back(text.substr(start, end + 6 - start));
        start = end + 6;
    }
    if (start < text.size()) out.push_back(text.substr(start));
    return out;
}

TEST(CliTableScripts, SchemaSqlIsWhatTheExportWrites) {
    PW_REQUIRE_CORPUS();
    std::vector<std::string> files = test::corpusFilesOfKind("data");
    for (const std::string& backup : test::corpusFilesOfKind("backup")) files.push_back(backup);
    ASSERT_GE(files.size(), 50u);
    // Each table alone (one run of the program per table) in the files
    // where names repeat across schemas, schemas other than dbo abound, or
    // names are not ASCII.
    const std::set<std::string> perTable = {"v655_northwind_script2008.mdf", "v655_member_from2005_cjk.mdf",
                                            "bak_tsqlv4_sql2016_v852_COMPRESSED_JoeyCheung.bak"};
    test::TempDir dir;
    size_t tables = 0, tablesOneByOne = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string file = test::corpusFile(name).string();
        const std::string cli = test::cliCommand() + " ";
        const std::filesystem::path scriptPath = dir.file(name + ".sql");
        const test::CommandResult exported =
            test::runCommand(cli + "export " + shellQuoted(file) + " --to sql --schema-only -q --out " +
                             shellQuoted(scriptPath.string()));
        ASSERT_TRUE(exported.exitCode == 0 || exported.exitCode == 3) << exported.err;
        const std::string script = fileText(scriptPath);
        const std::string header = "-- Recovered by Pagewright from " + file +
                                   "\r\nSET ANSI_NULLS ON\r\nGO\r\nSET QUOTED_IDENTIFIER ON\r\nGO\r\n\r\n";
        ASSERT_EQ(script.substr(0, header.size()), header);

        const test::CommandResult all = test::runCommand(cli + "schema " + shellQuoted(file) + " --sql -q");
        ASSERT_TRUE(all.exitCode == 0 || all.exitCode == 3) << all.err;
        EXPECT_EQ(script.substr(header.size(), all.out.size()), all.out);
        // What follows in the script are the lost and found tables (pages no
        // catalog table owns, found when the file was mapped) and module
        // definitions: no catalog table is left.
        const std::string rest = script.substr(std::min(script.size(), header.size() + all.out.size()));
        const std::string lostTable = "CREATE TABLE [dbo].[lost_and_found_";
        EXPECT_TRUE(rest.rfind("CREATE TABLE [", 0) == std::string::npos || rest.rfind(lostTable, 0) == 0);
        EXPECT_EQ(countOf(script, "\nCREATE TABLE [") - countOf(script, "\n" + lostTable),
                  countOf("\n" + all.out, "\nCREATE TABLE ["));
        tables += countOf("\n" + all.out, "\nCREATE TABLE [");
        if (!perTable.count(name)) continue;

        const test::CommandResult names = test::runCommand(cli + "tables " + shellQuoted(file) + " -1 -q");
        ASSERT_TRUE(names.exitCode == 0 || names.exitCode == 3) << names.err;
        std::istringstream lines(names.out);
        std::string table;
        while (std::getline(lines, table)) {
            SCOPED_TRACE(table);
            const test::CommandResult one =
                test::runCommand(cli + "schema " + shellQuoted(file) + " " + shellQuoted(table) + " --sql -q");
            if (one.out.empty()) {
                // A table the export leaves out: it says why, and the loss is counted.
                EXPECT_EQ(one.exitCode, 3);
                EXPECT_NE(one.err.find(" has no script: "), std::string::npos) << one.err;
                continue;
            }
            ASSERT_TRUE(one.exitCode == 0 || one.exitCode == 3) << one.err;
            ++tablesOneByOne;
            // CREATE SCHEMA, CREATE TABLE, defaults and checks form one block
            // of the script; the indexes and the foreign keys stand at its end.
            std::string block;
            for (const std::string& statement : statements(one.out)) {
                const bool foreignKey = statement.rfind(kForeignKeyStart, 0) == 0 &&
                                        statement.find(kForeignKeyMark) != std::string::npos &&
                                        statement.find(" WITH NOCHECK ADD CONSTRAINT ") != std::string::npos;
                const bool index =
                    statement.rfind("CREATE ", 0) == 0 && statement.find(" INDEX [") != std::string::npos;
                if (foreignKey || index) EXPECT_NE(all.out.find(statement), std::string::npos) << statement;
                else block += statement;
            }
            // A schema's CREATE SCHEMA is written once, before its first table.
            const size_t schemaEnd = block.rfind("IF SCHEMA_ID(", 0) == 0 ? block.find("\r\nGO\r\n") + 6 : 0;
            EXPECT_NE(all.out.find(block.substr(schemaEnd)), std::string::npos) << block;
            if (schemaEnd) {
                EXPECT_NE(all.out.find(block.substr(0, schemaEnd)), std::string::npos);
            }
        }
    }
    EXPECT_GT(tables, 300u);
    EXPECT_EQ(tablesOneByOne, 13u + 1u + 16u);
}

}  // namespace
}  // namespace pw
