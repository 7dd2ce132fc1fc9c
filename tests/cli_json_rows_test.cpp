// `rows --format json` and `--format jsonl` of Northwind's Order Details,
// read back by a JSON reader of the tests' own and compared value by value
// with the truth rows: the ids and quantities are JSON integers, the
// discount (real) a JSON number equal to the truth's float, the unit price
// (money) a string holding its four decimals exactly. json is one array of
// objects, one object per line; jsonl one object per line and nothing else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/JsonTestReader.h"
#include "tests/TestSupport.h"

namespace pw {
namespace {

using test::JsonValue;

constexpr const char* kNorthwind = "v655_northwind_script2008.mdf";
const std::vector<std::string> kColumns = {"OrderID", "ProductID", "UnitPrice", "Quantity", "Discount"};

std::vector<std::map<std::string, std::string>> truthRows() {
    return test::readTsv(test::corpusDir() / "truth" / "rows" / "nw2000" / "Order Details.tsv");
}

test::CommandResult rowsOf(const std::string& format) {
    return test::runCommand(test::cliCommand() + " rows '" + test::corpusFile(kNorthwind).string() +
                            "' 'Order Details' --format " + format);
}

// One row object against its truth row.
void expectRow(const JsonValue& row, const std::map<std::string, std::string>& truth, size_t index) {
    ASSERT_EQ(row.type, JsonValue::Type::Object) << index;
    ASSERT_EQ(row.members.size(), kColumns.size()) << index;
    for (size_t c = 0; c < kColumns.size(); ++c) EXPECT_EQ(row.members[c].first, kColumns[c]) << index;
    for (const char* integer : {"OrderID", "ProductID", "Quantity"}) {
        const JsonValue* value = row.member(integer);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, JsonValue::Type::Number) << index << " " << integer;
        EXPECT_EQ(value->text, truth.at(integer)) << index << " " << integer;
    }
    const JsonValue* price = row.member("UnitPrice");
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->type, JsonValue::Type::String) << index;
    EXPECT_EQ(price->text, truth.at("UnitPrice")) << index;
    const JsonValue* discount = row.member("Discount");
    ASSERT_NE(discount, nullptr);
    EXPECT_EQ(discount->type, JsonValue::Type::Number) << index;
    // A real: the value read back as a float is the truth's float.
    EXPECT_EQ(float(std::strtod(discount->text.c_str(), nullptr)), std::strtof(truth.at("Discount").c_str(), nullptr))
        << index << " " << discount->text;
}

TEST(CliJsonRows, JsonIsAnArrayOfTypedObjectsOnePerLine) {
    PW_REQUIRE_CORPUS();
    const auto truth = truthRows();
    ASSERT_EQ(truth.size(), 2155u);
    const test::CommandResult result = rowsOf("json");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    JsonValue rows;
    ASSERT_TRUE(test::JsonTestReader::parse(result.out, rows)) << result.out.substr(0, 300);
    ASSERT_EQ(rows.type, JsonValue::Type::Array);
    ASSERT_EQ(rows.items.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) expectRow(rows.items[i], truth[i], i);
    // The layout: "[" before the first object, ",\n" between objects, "]\n" at the end.
    EXPECT_EQ(result.out.substr(0, 84),
              "[{\"OrderID\":10248,\"ProductID\":11,\"UnitPrice\":\"14.0000\",\"Quantity\":12,\"Discount\":0},\n");
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 2155);
    EXPECT_EQ(result.out.substr(result.out.size() - 3), "}]\n");
}

TEST(CliJsonRows, JsonLinesIsOneObjectPerLine) {
    PW_REQUIRE_CORPUS();
    const auto truth = truthRows();
    ASSERT_EQ(truth.size(), 2155u);
    const test::CommandResult result = rowsOf("jsonl");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string line;
    size_t index = 0;
    while (std::getline(lines, line)) {
        ASSERT_LT(index, truth.size());
        JsonValue row;
        ASSERT_TRUE(test::JsonTestReader::parse(line, row)) << index << ": " << line;
        expectRow(row, truth[index], index);
        ++index;
    }
    EXPECT_EQ(index, truth.size());
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(CliJsonRows, NoRowsIsAnEmptyArrayAndNothing) {
    PW_REQUIRE_CORPUS();
    const std::string file = "'" + test::corpusFile(kNorthwind).string() + "'";
    const test::CommandResult json =
        test::runCommand(test::cliCommand() + " rows " + file + " CustomerDemographics --format json");
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(json.out, "[]\n");
    const test::CommandResult lines =
        test::runCommand(test::cliCommand() + " rows " + file + " CustomerDemographics --format jsonl");
    EXPECT_EQ(lines.exitCode, 0) << lines.err;
    EXPECT_EQ(lines.out, "");
}

// A computed column that is not persisted has no value: json shows the
// expression that computes it as such, in every row, never as a string
// value of the column.
TEST(CliJsonRows, AComputedColumnShowsItsExpressionNotAValue) {
    PW_REQUIRE_CORPUS();
    const test::CommandResult result = test::runCommand(
        test::cliCommand() + " rows '" + test::corpusFile("pair_awlt2008_v661_XML_UPDATED_EugeneSu.mdf").string() +
        "' SalesLT.SalesOrderHeader --format jsonl");
    ASSERT_FALSE(result.out.empty()) << result.err;
    size_t lines = 0;
    for (size_t start = 0; start < result.out.size(); ++lines) {
        const size_t end = result.out.find('\n', start);
        const std::string line = result.out.substr(start, end - start);
        EXPECT_NE(line.find(",\"TotalDue\":{\"computed\":\"(isnull(([SubTotal]+[TaxAmt])+[Freight],(0)))\"},"),
                  std::string::npos)
            << line;
        EXPECT_NE(line.find("\"SalesOrderNumber\":{\"computed\":"), std::string::npos) << line;
        EXPECT_EQ(line.find("\"TotalDue\":\""), std::string::npos) << line;
        start = end == std::string::npos ? result.out.size() : end + 1;
    }
    EXPECT_EQ(lines, 32u);  // the truth's SalesOrderHeader rows
}

}  // namespace
}  // namespace pw
