// End to end over the real files: for every row of truth/text_samples.tsv
// the command line's `rows` output holds the expected text exactly (each
// value decoded with the code page of its column's collation).

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace pw {
namespace {

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t')) cells.push_back(cell);
    if (!line.empty() && line.back() == '\t') cells.push_back("");
    return cells;
}

// The text of one tsv cell of `rows` (\t \n \r \\ escaped).
std::string unescapeTsv(const std::string& cell) {
    std::string text;
    for (size_t i = 0; i < cell.size(); ++i) {
        if (cell[i] != '\\' || i + 1 == cell.size()) {
            text += cell[i];
            continue;
        }
        char next = cell[++i];
        text += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return text;
}

struct TableText {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

TableText rowsOf(const std::string& file, const std::string& table) {
    test::CommandResult result =
        test::runCommand(test::cliCommand() + " rows '" + test::corpusFile(file).string() + "' '" + table + "'");
    // 3: the file holds damage the reader names (leftover pages of a dropped
    // unit in Ogrenci's extents); the rows are complete all the same.
    EXPECT_TRUE(result.exitCode == 0 || result.exitCode == 3) << file << " " << table << ": " << result.err;
    TableText text;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cells = splitTabs(line);
        for (std::string& cell : cells) cell = unescapeTsv(cell);
        if (text.header.empty()) text.header = cells;
        else text.rows.push_back(cells);
    }
    return text;
}

size_t columnOf(const TableText& text, const std::string& name) {
    for (size_t i = 0; i < text.header.size(); ++i)
        if (text.header[i] == name) return i;
    return text.header.size();
}

TEST(RowsTextSamples, RowsPrintsTheExpectedTextOfEverySample) {
    PW_REQUIRE_CORPUS();
    auto samples = test::readTsv(test::corpusDir() / "truth" / "text_samples.tsv");
    ASSERT_FALSE(samples.empty());
    std::map<std::pair<std::string, std::string>, TableText> tables;
    size_t matched = 0;
    for (const auto& sample : samples) {
        const std::string& file = sample.at("file");
        const std::string& table = sample.at("table");
        SCOPED_TRACE(file + " " + table + " " + sample.at("key_column") + "=" + sample.at("key") + " " +
                     sample.at("column"));
        auto key = std::make_pair(file, table);
        if (!tables.count(key)) tables[key] = rowsOf(file, table);
        const TableText& text = tables[key];
        size_t keyColumn = columnOf(text, sample.at("key_column"));
        size_t valueColumn = columnOf(text, sample.at("column"));
        ASSERT_LT(keyColumn, text.header.size());
        ASSERT_LT(valueColumn, text.header.size());
        // The key names the row; where several rows share it (company_costs
        // has several rows per employee id), one of them holds the text.
        size_t rowsWithKey = 0, rowsWithText = 0;
        std::vector<std::string> seen;
        for (const auto& row : text.rows) {
            if (row.size() != text.header.size() || row[keyColumn] != sample.at("key")) continue;
            ++rowsWithKey;
            seen.push_back(row[valueColumn]);
            if (row[valueColumn] == sample.at("expected_text")) ++rowsWithText;
        }
        EXPECT_GE(rowsWithKey, 1u);
        EXPECT_EQ(rowsWithText, 1u) << "expected \"" << sample.at("expected_text") << "\", seen "
                                    << testing::PrintToString(seen);
        matched += rowsWithText == 1 ? 1 : 0;
    }
    EXPECT_EQ(matched, samples.size());
}

}  // namespace
}  // namespace pw
