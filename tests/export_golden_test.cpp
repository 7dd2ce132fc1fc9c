// The script of a table holding every column type, compared with a reviewed
// golden file (tests/golden/every_type.sql). Set PW_UPDATE_GOLDEN=1 to
// rewrite the golden file after a reviewed change.
//
// The values are given as typed payloads, worked out by hand from the
// golden file's literals (day counts from the proleptic Gregorian
// calendar, datetime ticks of 1/300 s, a GUID's first three groups stored
// little-endian).

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstdlib>

#include "export/SqlScriptWriter.h"
#include "rows/RowBatch.h"
#include "tests/TestSupport.h"

namespace pw {
namespace {

struct TypedValue {
    const char* name;
    uint8_t systemType;
    int16_t maxLength;
    Value value;
};

Value makeValue(ValueKind kind) {
    Value v;
    v.kind = kind;
    return v;
}

Value dateTimeValue(ValueKind kind, int32_t days, int64_t units, uint8_t scale = 0, int16_t offset = 0) {
    Value v = makeValue(kind);
    v.days = days;
    v.integer = units;
    v.scale = scale;
    v.offsetMinutes = offset;
    return v;
}

Value decimalValue(bool negative, unsigned __int128 magnitude, uint8_t precision, uint8_t scale) {
    Value v = makeValue(ValueKind::Decimal);
    v.negative = negative;
    v.setMagnitude(magnitude);
    v.precision = precision;
    v.scale = scale;
    return v;
}

Value floating(ValueKind kind, double number) {
    Value v = makeValue(kind);
    v.floating = number;
    return v;
}

Value money(int64_t tenThousandths) {
    Value v = makeValue(ValueKind::Money);
    v.integer = tenThousandths;
    return v;
}

Value withBytes(ValueKind kind, std::string_view bytes) {
    Value v = makeValue(kind);
    v.bytes = bytes;
    return v;
}

constexpr int64_t kTicksPerSecond = 300;
constexpr int64_t kSevenDigits = 10000000;

TEST(ExportGolden, ScriptOfEveryColumnType) {
    static const char kBinary[] = "\x00\xFF\x10\xAB";
    static const char kGuid[] = "\xFF\x19\x96\x6F\x86\x8B\x11\xD0\xB4\x2D\x00\xC0\x4F\xC9\x64\xFF";
    static const char kPng[] = "\x89PNG";
    static const char kTimestamp[] = "\x00\x00\x00\x00\x00\x00\x07\xD1";
    const unsigned __int128 decimalDigits =
        static_cast<unsigned __int128>(12345678901234567890ULL) * 10000000000ULL + 1234567890ULL;
    Value variant = Value::makeText("42");
    variant.variantType = 231;  // an nvarchar inside the variant
    const TypedValue values[] = {
        {"c_bigint", 127, 8, Value::makeInteger(INT64_MIN)},
        {"c_binary", 173, 4, withBytes(ValueKind::Binary, std::string_view(kBinary, 4))},
        {"c_bit", 104, 1, Value::makeBoolean(true)},
        {"c_char", 175, 5, Value::makeText("ab   ")},
        // 1996-07-04 is day 35248 after 1900-01-01; 13:45:30 and 299 ticks (.997).
        {"c_datetime", 61, 8,
         dateTimeValue(ValueKind::DateTime, 35248, (13 * 3600 + 45 * 60 + 30) * kTicksPerSecond + 299)},
        {"c_date", 40, 3, dateTimeValue(ValueKind::Date, 0, 0)},
        {"c_time", 41, 5, dateTimeValue(ValueKind::Time, 0, 86400 * kSevenDigits - 1, 7)},
        // 2024-02-29 is day 738944 after 0001-01-01.
        {"c_datetime2", 42, 8, dateTimeValue(ValueKind::DateTime2, 738944, 12 * 3600 * kSevenDigits + 500, 7)},
        // 03:04:05.1234567 at -05:30 is 08:34:05.1234567 UTC on 2020-01-02 (day 737425).
        {"c_datetimeoffset", 43, 10,
         dateTimeValue(ValueKind::DateTimeOffset, 737425, (8 * 3600 + 34 * 60 + 5) * kSevenDigits + 1234567, 7, -330)},
        {"c_int", 56, 4, Value::makeInteger(INT32_MIN)},
        {"c_nchar", 239, 10, Value::makeText("會員  ")},
        {"c_nvarchar", 231, -1, Value::makeText("It's \"quoted\"\r\nand long")},
        {"c_smallint", 52, 2, Value::makeInteger(-32768)},
        {"c_tinyint", 48, 1, Value::makeInteger(255)},
        {"c_uniqueidentifier", 36, 16, withBytes(ValueKind::Guid, std::string_view(kGuid, 16))},
        {"c_varbinary", 165, -1, withBytes(ValueKind::Binary, {})},
        {"c_varchar", 167, 50, Value::makeText("Ünïcödé in 1252")},
        {"c_ntext", 99, 16, Value::null()},
        {"c_sql_variant", 98, 8016, variant},
        {"c_money", 60, 8, money(INT64_MIN)},
        {"c_float", 62, 8, floating(ValueKind::Float, DBL_MAX)},
        {"c_numeric", 108, 5, decimalValue(false, 55, 9, 2)},
        {"c_decimal", 106, 17, decimalValue(true, decimalDigits, 38, 10)},
        {"c_image", 34, 16, withBytes(ValueKind::Binary, std::string_view(kPng, 4))},
        {"c_text", 35, 16, Value::makeText("plain text")},
        // 2079-06-06 is day 65535 after 1900-01-01; 23:59 is minute 1439.
        {"c_smalldatetime", 58, 4, dateTimeValue(ValueKind::SmallDateTime, 65535, 1439)},
        {"c_real", 59, 4, floating(ValueKind::Real, double(FLT_MAX))},
        {"c_smallmoney", 122, 4, money(2147483647)},
        {"c_timestamp", 189, 8, withBytes(ValueKind::Binary, std::string_view(kTimestamp, 8))},
        {"c_hierarchyid", 240, 892, withBytes(ValueKind::Binary, "X")},
        {"c_xml", 241, -1, withBytes(ValueKind::Xml, "<a b=\"1\">x</a>")},
    };
    TableSchema table;
    table.objectId = 1237;
    table.name = "EveryType";
    table.outputName = "EveryType";
    int32_t columnId = 1;
    RowBatch rows(std::size(values) + 1);
    Value* row = rows.beginRow(RowOrigin{});
    for (const TypedValue& v : values) {
        TableColumn column;
        column.schema.name = v.name;
        column.schema.systemTypeId = v.systemType;
        column.schema.userTypeId = v.systemType == 240 ? systemType::kHierarchyIdUserType : v.systemType;
        column.schema.typeCode = typeCodeFor(v.systemType, column.schema.userTypeId);
        column.schema.maxLength = v.maxLength;
        column.schema.columnId = columnId++;
        column.schema.nullable = v.systemType != 56;
        if (v.systemType == 108) column.schema.precision = 9, column.schema.scale = 2;
        if (v.systemType == 106) column.schema.precision = 38, column.schema.scale = 10;
        if (v.systemType == 41 || v.systemType == 42 || v.systemType == 43) column.schema.scale = 7;
        if (v.systemType == 56) column.schema.identity = true, column.schema.identityText = "identity(1,1)";
        column.placement.stored = true;
        table.columns.push_back(column);
        *row++ = v.value;
    }
    TableColumn computed;
    computed.schema.name = "c_computed";
    computed.schema.systemTypeId = 56;
    computed.schema.userTypeId = 56;
    computed.schema.typeCode = TypeCode::Int;
    computed.schema.columnId = columnId++;
    computed.schema.computed = true;
    computed.schema.computedText = "([c_int]*(2))";
    table.columns.push_back(computed);
    *row = Value::null();
    table.keys.push_back({"PK_EveryType", true, true, {{"c_int", false}, {"c_date", true}}});
    table.checks.push_back({"CK_EveryType_tinyint", "([c_tinyint]>(0))"});
    table.defaults.push_back({"DF_EveryType_bit", "c_bit", "((1))"});

    test::TempDir dir;
    ExportOptions options;
    options.outputPath = dir.path().string();
    options.databaseName = "golden";
    SqlScriptWriter writer(options, {}, 0);
    ASSERT_EQ(writer.beginTable(table), TableStart::Ready);
    ASSERT_TRUE(writer.writeRow(rows.row(0)));
    ASSERT_TRUE(writer.endTable());
    ASSERT_TRUE(writer.finish({table}, {}));
    EXPECT_EQ(writer.undecodableValues(), 0u);
    auto bytes = test::readFileBytes(dir.file("golden.sql"));
    std::string script(bytes.begin(), bytes.end());

    std::filesystem::path golden = std::filesystem::path(PW_SOURCE_DIR) / "tests" / "golden" / "every_type.sql";
    if (std::getenv("PW_UPDATE_GOLDEN")) {
        std::filesystem::create_directories(golden.parent_path());
        test::writeFileBytes(golden, bytes);
    }
    auto expected = test::readFileBytes(golden);
    EXPECT_EQ(script, std::string(expected.begin(), expected.end()));
}

}  // namespace
}  // namespace pw
