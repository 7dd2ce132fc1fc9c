// `rows --binary`: Northwind's category pictures (image values behind text
// pointers) written as hex, base64 and raw bytes, each read back by the
// test's own decoder and compared with the truth rows' bytes.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace pw {
namespace {

constexpr const char* kNorthwind = "v655_northwind_script2008.mdf";

std::string bytesOfHex(const std::string& hex) {
    std::string bytes;
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 2; i + 1 < hex.size(); i += 2) bytes.push_back(char(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    return bytes;
}

std::string bytesOfBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) return "<not base64>";
        bits = (bits << 6) | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(char((bits >> count) & 0xFF));
        }
    }
    return bytes;
}

// The tsv fields of one line, with \t \n \r \\ undone.
std::vector<std::string> tsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

TEST(CliBinaryRows, EveryEncodingGivesTheTruthBytes) {
    PW_REQUIRE_CORPUS();
    const auto truth = test::readTsv(test::corpusDir() / "truth" / "rows" / "nw2000" / "Categories.tsv");
    ASSERT_EQ(truth.size(), 8u);
    for (const char* encoding : {"hex", "base64", "raw"}) {
        SCOPED_TRACE(encoding);
        const test::CommandResult result =
            test::runCommand(test::cliCommand() + " rows '" + test::corpusFile(kNorthwind).string() +
                             "' Categories --no-header --binary " + encoding);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::istringstream lines(result.out);
        std::string line;
        size_t row = 0;
        while (std::getline(lines, line)) {
            ASSERT_LT(row, truth.size());
            const std::vector<std::string> fields = tsvFields(line);
            ASSERT_EQ(fields.size(), 4u) << row;
            EXPECT_EQ(fields[1], truth[row].at("CategoryName"));
            const std::string expected = bytesOfHex(truth[row].at("Picture"));
            ASSERT_GT(expected.size(), 10000u);
            const std::string& picture = fields[3];
            if (std::string(encoding) == "hex") EXPECT_EQ(picture, truth[row].at("Picture")) << row;
            else if (std::string(encoding) == "base64") EXPECT_EQ(bytesOfBase64(picture), expected) << row;
            else EXPECT_EQ(picture, expected) << row;
            ++row;
        }
        EXPECT_EQ(row, truth.size());
    }
}

}  // namespace
}  // namespace pw
