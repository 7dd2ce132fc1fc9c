// The values at the edges of their types, loaded into PostgreSQL and
// MariaDB and read back one by one through the documented mapping (the
// expected texts are written out by hand from the values' definitions).

#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "export/MariaDbWriter.h"
#include "export/PostgresWriter.h"
#include "tests/ValueBuilders.h"
#include "tests/servers/ServerInstances.h"

namespace pw {
namespace {

using test::column;
using test::dateTimeValue;
using test::kindValue;
using test::kNull;
using test::moneyValue;

Value decimal(bool negative, unsigned __int128 magnitude, uint8_t precision, uint8_t scale) {
    Value v = kindValue(ValueKind::Decimal);
    v.negative = negative;
    v.setMagnitude(magnitude);
    v.precision = precision;
    v.scale = scale;
    return v;
}

Value bytes(ValueKind kind, std::string_view data) {
    Value v = kindValue(kind);
    v.bytes = data;
    return v;
}

Value floating(double number) {
    Value v = kindValue(ValueKind::Float);
    v.floating = number;
    return v;
}

unsigned __int128 nines(int digits) {
    unsigned __int128 value = 0;
    for (int i = 0; i < digits; ++i) value = value * 10 + 9;
    return value;
}

// Days from 0001-01-01: 2020-01-01 is day 737424 (.NET ticks 637134336000000000 / 864000000000).
constexpr int32_t kDay20200101 = 737424;
constexpr int32_t kDay20200601 = kDay20200101 + 31 + 29 + 31 + 30 + 31;
constexpr int32_t kDay99991231 = 3652058;
constexpr int64_t kUnitsPerSecond = 10000000;
constexpr size_t kLargeBytes = 1 << 20;

uint8_t patternByte(size_t i) { return uint8_t((i * 7 + 3) % 256); }

struct HardTable {
    TableSchema schema;
    std::vector<std::vector<Value>> rows;
    std::string large;
    std::string textWithNul = std::string("a\0b", 3);
    std::string unicodeWithNul = std::string("\xC3\xA9\0", 3);
    std::string guid = std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F", 16);
    std::string rowversion = std::string("\x00\x00\x00\x00\x00\x00\x0F\xA1", 8);

    HardTable() {
        schema.objectId = 1;
        schema.schemaName = "dbo";
        schema.name = "hard_cases";
        schema.outputName = "hard_cases";
        using namespace systemType;
        schema.columns = {column("id", kInt, 4),
                          column("m", kMoney, 8, 19, 4),
                          column("sm", kSmallMoney, 4, 10, 4),
                          column("d380", kDecimal, 17, 38, 0),
                          column("d3838", kDecimal, 17, 38, 38),
                          column("dt", kDateTime, 8),
                          column("dt2", kDateTime2, 8, 27, 7),
                          column("t7", kTime, 5, 16, 7),
                          column("dto", kDateTimeOffset, 10, 34, 7),
                          column("g", kUniqueIdentifier, 16),
                          column("vc", kVarChar, 50),
                          column("nvc", kNVarChar, 100),
                          column("vb", kVarBinary, -1),
                          column("rv", kTimestamp, 8),
                          column("sv", kSqlVariant, 8016),
                          column("x", kXml, -1),
                          column("f", kFloat, 8, 53),
                          column("b", kBit, 1)};
        schema.columns[0].schema.nullable = false;
        schema.columns[0].schema.identity = true;
        schema.keys.push_back({"PK_hard_cases", true, true, {{"id", false}}});
        large.resize(kLargeBytes);
        for (size_t i = 0; i < kLargeBytes; ++i) large[i] = char(patternByte(i));
        Value variantInt = Value::makeInteger(42);
        variantInt.variantType = kInt;
        Value variantText = Value::makeText("h\xC3\xA9");
        variantText.variantType = kNVarChar;
        rows.push_back(
            {Value::makeInteger(1), moneyValue(INT64_MAX), moneyValue(INT32_MAX), decimal(false, nines(38), 38, 0),
             decimal(false, nines(38), 38, 38), dateTimeValue(ValueKind::DateTime, 0, 1),
             dateTimeValue(ValueKind::DateTime2, kDay99991231, 86400 * kUnitsPerSecond - 1, 7),
             dateTimeValue(ValueKind::Time, 0, 86400 * kUnitsPerSecond - 1, 7),
             dateTimeValue(ValueKind::DateTimeOffset, kDay20200601, 36000 * kUnitsPerSecond + 1234567, 7, 330),
             bytes(ValueKind::Guid, guid), bytes(ValueKind::Text, textWithNul), bytes(ValueKind::Text, unicodeWithNul),
             bytes(ValueKind::Binary, large), bytes(ValueKind::Binary, rowversion), variantInt,
             bytes(ValueKind::Xml, "<a>1</a>"), floating(0.1), Value::makeBoolean(true)});
        rows.push_back({Value::makeInteger(2), moneyValue(INT64_MIN), moneyValue(INT32_MIN),
                        decimal(true, nines(38), 38, 0), decimal(true, 1, 38, 38),
                        dateTimeValue(ValueKind::DateTime, 0, 2), dateTimeValue(ValueKind::DateTime2, 0, 0, 7),
                        dateTimeValue(ValueKind::Time, 0, 1, 7),
                        dateTimeValue(ValueKind::DateTimeOffset, kDay20200101, 0, 7, -480),
                        bytes(ValueKind::Guid, guid), Value::makeText(""), Value::makeText(""),
                        bytes(ValueKind::Binary, ""), bytes(ValueKind::Binary, rowversion), variantText,
                        bytes(ValueKind::Xml, "not <well"), floating(-1e300), Value::makeBoolean(false)});
        std::vector<Value> nulls(schema.columns.size());
        nulls[0] = Value::makeInteger(3);
        rows.push_back(nulls);
    }

    void load(TableWriter& writer) const {
        ASSERT_EQ(writer.beginTable(schema), TableStart::Ready) << writer.error();
        RowOrigin origin;
        for (const std::vector<Value>& row : rows)
            ASSERT_TRUE(writer.writeRow(RowView(row.data(), row.size(), &origin))) << writer.error();
        ASSERT_TRUE(writer.endTable()) << writer.error();
        ASSERT_TRUE(writer.finish({schema}, {})) << writer.error();
    }
};

const std::string k38Nines(38, '9');

// column -> the three rows' texts as the server gives them back.
using Expected = std::vector<std::pair<std::string, std::vector<std::string>>>;

TEST(ServerHardValues, PostgresReadsBackThroughTheMapping) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.pgError);
    ExportOptions options;
    options.target = ExportTarget::Postgres;
    options.outputPath = servers.pgAddress();
    options.serverSchemaPrefix = "hard_";
    options.overwrite = true;
    HardTable table;
    PostgresWriter writer(options);
    table.load(writer);
    EXPECT_NE(writer.tableNote().find("1 values of x are not well-formed xml"), std::string::npos)
        << writer.tableNote();
    EXPECT_NE(writer.tableNote().find("2 texts hold U+0000"), std::string::npos) << writer.tableNote();
    const Expected expected = {
        {"m", {"922337203685477.5807", "-922337203685477.5808", kNull}},
        {"sm", {"214748.3647", "-214748.3648", kNull}},
        {"d380", {k38Nines, "-" + k38Nines, kNull}},
        {"d3838", {"0." + k38Nines, "-0." + std::string(37, '0') + "1", kNull}},
        {"dt", {"1900-01-01 00:00:00.003", "1900-01-01 00:00:00.007", kNull}},
        {"dt2", {"9999-12-31 23:59:59.999999", "0001-01-01 00:00:00", kNull}},
        {"dt2_exact", {"9999-12-31 23:59:59.9999999", kNull, kNull}},
        {"t7", {"23:59:59.999999", "00:00:00", kNull}},
        {"t7_exact", {"23:59:59.9999999", "00:00:00.0000001", kNull}},
        {"dto", {"2020-06-01 10:00:00.123456+00", "2020-01-01 00:00:00+00", kNull}},
        {"dto_exact", {"2020-06-01 15:30:00.1234567 +05:30", kNull, kNull}},
        {"dto_offset", {"330", "-480", kNull}},
        {"g", {"03020100-0504-0706-0809-0a0b0c0d0e0f", "03020100-0504-0706-0809-0a0b0c0d0e0f", kNull}},
        {"vc", {"ab", "", kNull}},
        {"vc_bytes", {"\\x610062", kNull, kNull}},
        {"nvc", {"\xC3\xA9", "", kNull}},
        {"nvc_bytes", {"\\xc3a900", kNull, kNull}},
        {"octet_length(vb)", {"1048576", "0", kNull}},
        {"CASE WHEN octet_length(vb) = 1048576 THEN get_byte(vb, 524287) || ',' || get_byte(vb, 1048575) END",
         {std::to_string(patternByte(524287)) + "," + std::to_string(patternByte(1048575)), kNull, kNull}},
        {"rv", {"\\x0000000000000fa1", "\\x0000000000000fa1", kNull}},
        {"sv", {"{\"type\": \"int\", \"value\": 42}", "{\"type\": \"nvarchar\", \"value\": \"h\xC3\xA9\"}", kNull}},
        {"x", {"<a>1</a>", kNull, kNull}},
        {"x_text", {kNull, "not <well", kNull}},
        {"pg_typeof(x)", {"xml", "xml", "xml"}},
        {"f", {"0.1", "-1e+300", kNull}},
        {"b", {"true", "false", kNull}},
    };
    for (const auto& [expression, values] : expected) {
        const std::string select =
            expression.find('(') == std::string::npos ? "\"" + expression + "\"::text" : expression;
        const auto rows = test::pgQuery(servers, "SELECT " + select + " FROM hard_dbo.hard_cases ORDER BY id");
        ASSERT_EQ(rows.size(), 3u) << expression << ": " << (rows.empty() ? "" : rows[0][0]);
        for (size_t r = 0; r < 3; ++r) EXPECT_EQ(rows[r][0], values[r]) << expression << " row " << r + 1;
    }
    // The key and the identity: the next generated id follows the largest.
    EXPECT_EQ(test::pgValue(servers, "SELECT count(*) FROM pg_constraint WHERE conname = 'PK_hard_cases'"), "1");
    EXPECT_EQ(test::pgValue(servers, "INSERT INTO hard_dbo.hard_cases DEFAULT VALUES RETURNING id"), "4");
}

TEST(ServerHardValues, MariaDbReadsBackThroughTheMapping) {
    const test::ServerInstances& servers = test::serverInstances();
    PW_REQUIRE_SERVER(servers.myError);
    ExportOptions options;
    options.target = ExportTarget::MariaDb;
    options.outputPath = servers.myAddress();
    options.serverSchemaPrefix = "hard_";
    options.overwrite = true;
    HardTable table;
    MariaDbWriter writer(options);
    table.load(writer);
    const Expected expected = {
        {"m", {"922337203685477.5807", "-922337203685477.5808", kNull}},
        {"sm", {"214748.3647", "-214748.3648", kNull}},
        {"d380", {k38Nines, "-" + k38Nines, kNull}},
        {"d3838", {"0." + k38Nines, "-0." + std::string(37, '0') + "1", kNull}},
        {"dt", {"1900-01-01 00:00:00.003", "1900-01-01 00:00:00.007", kNull}},
        {"dt2", {"9999-12-31 23:59:59.999999", "0001-01-01 00:00:00.000000", kNull}},
        {"dt2_exact", {"9999-12-31 23:59:59.9999999", kNull, kNull}},
        {"t7", {"23:59:59.999999", "00:00:00.000000", kNull}},
        {"t7_exact", {"23:59:59.9999999", "00:00:00.0000001", kNull}},
        {"dto", {"2020-06-01 10:00:00.123456", "2020-01-01 00:00:00.000000", kNull}},
        {"dto_exact", {"2020-06-01 15:30:00.1234567 +05:30", kNull, kNull}},
        {"dto_offset", {"330", "-480", kNull}},
        {"g", {"03020100-0504-0706-0809-0a0b0c0d0e0f", "03020100-0504-0706-0809-0a0b0c0d0e0f", kNull}},
        {"HEX(vc)", {"610062", "", kNull}},
        {"HEX(nvc)", {"C3A900", "", kNull}},
        {"LENGTH(vb)", {"1048576", "0", kNull}},
        {"CONCAT(ORD(SUBSTRING(vb, 524288, 1)), ',', ORD(SUBSTRING(vb, 1048576, 1)))",
         {std::to_string(patternByte(524287)) + "," + std::to_string(patternByte(1048575)), "0,0", kNull}},
        {"HEX(rv)", {"0000000000000FA1", "0000000000000FA1", kNull}},
        {"JSON_EXTRACT(sv, '$.type')", {"\"int\"", "\"nvarchar\"", kNull}},
        {"JSON_UNQUOTE(JSON_EXTRACT(sv, '$.value'))", {"42", "h\xC3\xA9", kNull}},
        {"x", {"<a>1</a>", "not <well", kNull}},
        {"f", {"0.1", "-1e300", kNull}},
        {"b", {"1", "0", kNull}},
    };
    for (const auto& [expression, values] : expected) {
        const std::string select = expression.find('(') == std::string::npos ? "`" + expression + "`" : expression;
        const auto rows = test::myQuery(servers, "SELECT " + select + " FROM hard_hard_cases ORDER BY id");
        ASSERT_EQ(rows.size(), 3u) << expression << ": " << (rows.empty() ? "" : rows[0][0]);
        for (size_t r = 0; r < 3; ++r) EXPECT_EQ(rows[r][0], values[r]) << expression << " row " << r + 1;
    }
    EXPECT_EQ(test::myValue(servers,
                            "SELECT COUNT(*) FROM information_schema.TABLE_CONSTRAINTS WHERE TABLE_NAME = "
                            "'hard_hard_cases' AND CONSTRAINT_TYPE = 'PRIMARY KEY'"),
              "1");
    EXPECT_EQ(test::myValue(servers,
                            "SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_NAME = "
                            "'hard_hard_cases'"),
              "4");
}

}  // namespace
}  // namespace pw
