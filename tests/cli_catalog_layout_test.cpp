// Record layouts from the catalog's rowset columns, on real files and on
// damaged copies of them. Tables with a non-unique clustered index carry a
// hidden uniquifier in every record, and tables altered by DROP COLUMN keep
// the dropped column's place: neither is a column of the table nor damage.
// A catalog whose layout rows are lost must say so instead of printing
// values one column off; a lost page of the rowset table must not lead a
// table to another index's pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "storage/PageGeometry.h"
#include "tests/TestSupport.h"

namespace pw {
namespace {

using test::corpusDir;
using test::corpusFile;
using test::runCommand;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The column names truth/columns.tsv gives a table, in column-id order.
std::string truthHeader(const std::string& file, const std::string& table) {
    std::map<int, std::string> names;
    for (const auto& row : test::readTsv(corpusDir() / "truth" / "columns.tsv"))
        if (row.at("file") == file && row.at("table") == table) names[std::stoi(row.at("column_id"))] = row.at("name");
    std::string header;
    for (const auto& [id, name] : names) header += (header.empty() ? "" : "\t") + name;
    return header;
}

test::CommandResult rows(const std::filesystem::path& file, const std::string& table) {
    return runCommand(test::cliCommand() + " rows '" + file.string() + "' " + table);
}

TEST(CatalogLayout, HiddenUniquifierAndDroppedColumnsAreNoColumns) {
    PW_REQUIRE_CORPUS();
    struct Case {
        const char* file;
        const char* table;
        int rowCount;  // rows the truth holds (rowcounts.tsv or rows/), -1: not recorded
    };
    const Case cases[] = {
        {"v611_aspnetdb.mdf", "aspnet_Applications", 0},  // uniquifier: rowset column 0
        {"v611_aspnetdb.mdf", "aspnet_Membership", 0},    // uniquifier behind a two-column key
        {"v611_pubs_from2000_anh.mdf", "employee", 43},   // uniquifier of a table made by SQL Server 2000
        {"v611_softqld_vi.mdf", "Diem", 12},              // a dropped column (rowset column 0x10000)
        {"v611_softqld_vi.mdf", "Diemtongket", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.table);
        const test::CommandResult result = rows(corpusFile(c.file), c.table);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("_col"), std::string::npos) << result.err;
        const std::vector<std::string> lines = splitLines(result.out);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], truthHeader(c.file, c.table));
        EXPECT_EQ(int(lines.size()) - 1, c.rowCount);
    }
}

TEST(CatalogLayout, EmployeeRowsEqualTheTruth) {
    PW_REQUIRE_CORPUS();
    const test::CommandResult result = rows(corpusFile("v611_pubs_from2000_anh.mdf"), "employee");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> got = splitLines(result.out);
    const std::vector<uint8_t> truth = test::readFileBytes(corpusDir() / "truth/rows/pubs2000/employee.tsv");
    std::vector<std::string> want = splitLines(std::string(truth.begin(), truth.end()));
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

// A damaged copy of a corpus file: each edit xors bytes at an offset of a page.
struct Edit {
    int32_t page;
    size_t offset;
    uint8_t mask;  // xor mask; 0: the byte is zeroed
};

std::filesystem::path damagedCopy(const test::TempDir& dir, const std::string& file, const std::vector<Edit>& edits,
                                  int32_t zeroedPage = -1) {
    std::vector<uint8_t> bytes = test::readFileBytes(corpusFile(file));
    if (zeroedPage >= 0) {
        const size_t start = size_t(zeroedPage) * kPageSize;
        std::fill(bytes.begin() + long(start), bytes.begin() + long(start + kPageSize), uint8_t(0));
    }
    for (const Edit& edit : edits) bytes.at(size_t(edit.page) * kPageSize + edit.offset) ^= edit.mask;
    const std::filesystem::path path = dir.file(file);
    test::writeFileBytes(path, bytes);
    return path;
}

TEST(CatalogLayout, LostLayoutRowsAreSaidWithTheTable) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    // Page 1:243 holds the physical column rows (object 13) of employee.
    const auto path = damagedCopy(dir, "v611_pubs_from2000_anh.mdf", {}, 243);
    const test::CommandResult result = rows(path, "employee");
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("record layout of dbo.employee"), std::string::npos) << result.err;
}

TEST(CatalogLayout, FlippedBitsInTheRowsetTableKeepTheTablesRows) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    // 16 bit flips in page 1:18 (sysrowsets); the one at offset 7 makes the
    // page header name index 1024, so every rowset row of the page is lost,
    // Suppliers' clustered rowset among them, while its nonclustered
    // indexes' rowset rows survive on another page.
    const std::vector<Edit> flips = {{18, 7, 0x04},    {18, 1320, 0x80}, {18, 1525, 0x20}, {18, 1543, 0x08},
                                     {18, 1598, 0x01}, {18, 3230, 0x10}, {18, 3245, 0x40}, {18, 3291, 0x20},
                                     {18, 4286, 0x01}, {18, 4350, 0x02}, {18, 4467, 0x80}, {18, 5232, 0x01},
                                     {18, 6716, 0x10}, {18, 6958, 0x20}, {18, 7294, 0x02}, {18, 7704, 0x20}};
    const auto path = damagedCopy(dir, "v655_northwind_from2000.mdf", flips);
    const test::CommandResult pristine = rows(corpusFile("v655_northwind_from2000.mdf"), "Suppliers");
    ASSERT_EQ(pristine.exitCode, 0);
    ASSERT_EQ(splitLines(pristine.out).size(), 30u);  // the header and the 29 rows of Northwind's script
    for (const char* mode : {"standard", "advanced"}) {
        SCOPED_TRACE(mode);
        const test::CommandResult damaged =
            runCommand(test::cliCommand() + " rows '" + path.string() + "' Suppliers --mode " + mode);
        EXPECT_EQ(damaged.out, pristine.out) << damaged.err;
    }
}

// A table the catalog counts rows of is never read as empty in silence:
// when the way to its pages is lost, the loss is counted (exit 3) and the
// table named.
TEST(CatalogLayout, ATableWhosePagesCannotBeReachedIsNotReadAsEmpty) {
    PW_REQUIRE_CORPUS();
    struct Case {
        const char* file;
        int32_t page;
        size_t offset;  // the byte set to `value`; kPageSize: the whole page zeroed
        uint8_t value;
        const char* table;
    };
    const Case cases[] = {
        // The first page of the allocation unit table: AspNetUsers (3 rows)
        // loses its unit row.
        {"v852_mushroomteahouse.mdf", 416, kPageSize, 0, "AspNetUsers"},
        // The type byte of discounts' only data page (3 rows) says IAM page.
        {"v539_pubs_sql2000_msi.mdf", 126, 1, 10, "discounts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.table);
        test::TempDir dir;
        std::vector<uint8_t> bytes = test::readFileBytes(corpusFile(c.file));
        const size_t start = size_t(c.page) * kPageSize;
        if (c.offset == kPageSize) std::fill(bytes.begin() + long(start), bytes.begin() + long(start + kPageSize), 0);
        else bytes.at(start + c.offset) = c.value;
        const std::filesystem::path path = dir.file(c.file);
        test::writeFileBytes(path, bytes);
        const test::CommandResult result = rows(path, c.table);
        EXPECT_EQ(result.exitCode, 3) << result.err;
        EXPECT_NE(result.err.find(std::string("dbo.") + c.table), std::string::npos) << result.err;
    }
}

}  // namespace
}  // namespace pw
