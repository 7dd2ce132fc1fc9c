// The code page of char data on the command line, over a fixture database
// labelled SQL_Latin1_General_CP1_CI_AS (code page 1252) whose table holds
// Cyrillic bytes of code page 1251 in a column of the database collation, in
// a Cyrillic_General_CI_AS column, and text in a column with a collation id
// no table knows:
//  * rows decodes each column by its collation, the unknown one with the
//    database default, names the unknown one on stderr and exits 3 (the
//    text of that column may be wrong);
//  * rows --code-page 1251 decodes every column as 1251;
//  * an unsupported --code-page is a usage error (exit 2);
//  * schema names the collations that differ from the database's.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/CatalogWriter.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/PageBuilder.h"
#include "values/ValueText.h"

namespace pw {
namespace {

using fixtures::CatalogWriter;
using fixtures::ColumnSpec;
using fixtures::TableSpec;

constexpr int32_t kDatabaseCollation = 872468488;  // SQL_Latin1_General_CP1_CI_AS, what catalogImage writes
constexpr int32_t kCyrillicGeneral = 53269;        // Cyrillic_General_CI_AS
constexpr int32_t kUnknownCollation = 55295;       // 0xD7FF: designator index 2047, known to nothing

// Привет in code page 1251; read as 1252 it is Ïðèâåò.
const std::vector<uint8_t> kPrivet = {0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2};
// Café in code page 1252; read as 1251 it is Cafй.
const std::vector<uint8_t> kCafe = {0x43, 0x61, 0x66, 0xE9};

ColumnSpec varcharColumn(const std::string& name, int32_t collationId) {
    ColumnSpec c;
    c.name = name;
    c.systemTypeId = 167;
    c.maxLength = 20;
    c.collationId = collationId;
    return c;
}

class CliCodePage : public ::testing::Test {
protected:
    void SetUp() override {
        CatalogWriter writer;
        writer.addStandardScalarTypes();
        TableSpec notes;
        notes.objectId = 1000;
        notes.name = "Notes";
        ColumnSpec id;
        id.name = "id";
        id.nullable = false;
        id.precision = 10;
        notes.columns = {id, varcharColumn("labelled", kDatabaseCollation), varcharColumn("cyrillic", kCyrillicGeneral),
                         varcharColumn("odd", kUnknownCollation)};
        std::vector<uint8_t> one(4);
        fixtures::putU32(one, 0, 1);
        notes.rows = {CatalogWriter::rowRecord(notes, {one, kPrivet, kPrivet, kCafe})};
        writer.addTable(notes);
        fixtures::catalogImage(writer, "CodePages", 661).writeTo(dir.file("codepages.mdf"));
    }

    test::CommandResult cli(const std::string& arguments) {
        return test::runCommand(test::cliCommand() + " " + arguments);
    }
    std::string file() const { return "'" + dir.file("codepages.mdf").string() + "'"; }

    test::TempDir dir;
};

TEST_F(CliCodePage, ColumnsDecodeByTheirCollationAndUnknownOnesAreReported) {
    test::CommandResult result = cli("rows " + file() + " Notes");
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(result.out,
              "id\tlabelled\tcyrillic\todd\n"
              "1\t\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2\t"  // Ïðèâåò
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\t"     // Привет
              "Caf\xC3\xA9\n");                                        // Café
    EXPECT_NE(result.err.find("unknown_collation: dbo.Notes.odd: collation id 55295 is not in the collation table; "
                              "decoded with code page 1252"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("cyrillic"), std::string::npos) << result.err;
}

TEST_F(CliCodePage, ForcedCodePageDecodesEveryColumn) {
    test::CommandResult result = cli("rows " + file() + " Notes --code-page 1251");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "id\tlabelled\tcyrillic\todd\n"
              "1\t\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\t"  // Привет
              "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\t"     // Привет
              "Caf\xD0\xB9\n");                                        // Cafй
    EXPECT_EQ(result.err.find("unknown collation"), std::string::npos) << result.err;
}

TEST_F(CliCodePage, UnsupportedCodePageIsAUsageError) {
    for (const char* bad : {"1200", "abc", "-1", ""}) {
        test::CommandResult result = cli("rows " + file() + " Notes --code-page '" + bad + "'");
        EXPECT_EQ(result.exitCode, 2) << bad;
        EXPECT_NE(result.err.find("unsupported code page"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty()) << bad;
    }
    test::CommandResult exported =
        cli("export " + file() + " --to csv --out '" + dir.file("csv").string() + "' --code-page 12345");
    EXPECT_EQ(exported.exitCode, 2);
}

TEST_F(CliCodePage, ExportTakesTheCodePage) {
    test::CommandResult result =
        cli("export " + file() + " --to csv --out '" + dir.file("csv").string() + "' --code-page 1251");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<uint8_t> csv = test::readFileBytes(dir.file("csv") / "Notes.csv");
    std::string text(csv.begin(), csv.end());
    EXPECT_NE(text.find("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xC3\x8F\xC3\xB0"), std::string::npos) << text;
}

TEST_F(CliCodePage, SchemaNamesCollationsThatDifferFromTheDatabase) {
    test::CommandResult result = cli("schema " + file() + " Notes --format tsv");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lastCells;
    size_t start = 0;
    while (start < result.out.size()) {
        size_t end = result.out.find('\n', start);
        std::string line = result.out.substr(start, end - start);
        lastCells.push_back(line.substr(line.rfind('\t') + 1));
        start = end == std::string::npos ? result.out.size() : end + 1;
    }
    EXPECT_EQ(lastCells,
              (std::vector<std::string>{"collation", "", "", "Cyrillic_General_CI_AS", "collation id 55295"}));
}

TEST_F(CliCodePage, EngineReportsTheUnknownCollationOnce) {
    fixtures::JobOwner context;
    auto opened = OpenedDatabase::open(dir.file("codepages.mdf").string(), context);
    ASSERT_TRUE(opened);
    TableSelection selection = opened->selectTable(1000);
    auto reader = opened->readTable(selection, opened->readOptions());
    std::vector<std::string> texts;
    reader->read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            texts.clear();
            for (const Value& value : rows.row(r)) texts.push_back(valueText(value));
        }
        return true;
    });
    EXPECT_EQ(texts, (std::vector<std::string>{"1", "\xC3\x8F\xC3\xB0\xC3\xA8\xC3\xA2\xC3\xA5\xC3\xB2",
                                               "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "Caf\xC3\xA9"}));
    EXPECT_EQ(opened->damage().count(DamageKind::UnknownCollation), 1u);
    EXPECT_EQ(opened->damage().total(), 1u);
}

}  // namespace
}  // namespace pw
