// 8-bit character data by code page (double-byte pages and UTF-8 with the
// count of what could not be decoded), the code page of a column and the
// resolver the decoder calls per column. Expected texts are hand-derived
// from the vendors' mapping tables (the code page tables Microsoft published
// on unicode.org: CP932.TXT, CP936.TXT, CP949.TXT, CP950.TXT, CP1251.TXT,
// CP1254.TXT) and, for UTF-8, from the Unicode Standard's "maximal subpart"
// rule for replacing ill-formed sequences (chapter 3.9, U+FFFD substitution).

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/TableFixtures.h"
#include "values/CodePageText.h"
#include "values/ColumnPlan.h"
#include "values/TextDecoding.h"

namespace pw {
namespace {

using ByteVector = std::vector<uint8_t>;

TEST(ValuesCodePage, DecodesWindowsCodePages) {
    struct Case {
        int32_t codePage;
        ByteVector bytes;
        const char* expected;
    } cases[] = {
        {1252, {0x48, 0x80, 0xFC}, "H\xE2\x82\xAC\xC3\xBC"},
        {1252, {0x81, 0x8D, 0x8F, 0x90, 0x9D}, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {1250, {0x8A}, "\xC5\xA0"},  // S caron
        {1251, {0xC0, 0xFF}, "\xD0\x90\xD1\x8F"},
        {1253, {0xC1}, "\xCE\x91"},
        {1254, {0xF0}, "\xC4\x9F"},
        {1255, {0xE0}, "\xD7\x90"},
        {1256, {0xC7}, "\xD8\xA7"},
        {1257, {0xC0}, "\xC4\x84"},
        {874, {0xA1}, "\xE0\xB8\x81"},
        {437, {0x82}, "\xC3\xA9"},
        {850, {0x82}, "\xC3\xA9"},
        {932, {0x93, 0xFA, 0x96, 0x7B}, "\xE6\x97\xA5\xE6\x9C\xAC"},  // 日本
        {936, {0xD6, 0xD0}, "\xE4\xB8\xAD"},                          // 中
        {949, {0xC7, 0xD1}, "\xED\x95\x9C"},                          // 한
        {950, {0xA4, 0xA4}, "\xE4\xB8\xAD"},                          // 中
        {65001, {0xE4, 0xB8, 0xAD}, "\xE4\xB8\xAD"},
        {65001,
         {0x41, 0xFF, 0x42},
         "A\xEF\xBF\xBD"
         "B"},
        {932, {0x41, 0x82}, "A\xEF\xBF\xBD"},         // cut-off lead byte
        {932, {0x82, 0x20, 0x41}, "\xEF\xBF\xBD A"},  // bad trail byte, rest kept
        {4242, {0xE9}, "\xC3\xA9"},                   // unknown page: 1252
        {1252, {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeCodePage(Bytes(c.bytes), c.codePage), c.expected) << c.codePage;
}

TEST(ValuesCodePage, ThreadsDecodeIndependently) {
    const ByteVector bytes = {0x93, 0xFA, 0x96, 0x7B, 0x41};
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i)
                if (decodeCodePage(Bytes(bytes), t % 2 ? 932 : 1251).empty()) ++failures[size_t(t)];
        });
    }
    for (auto& thread : threads) thread.join();
    for (int failure : failures) EXPECT_EQ(failure, 0);
}

TEST(ValuesCodePage, CodePageForColumn) {
    // Ids from the collation table (base/collation.txt): 53256
    // Latin1_General_CI_AS (1252), 53269 Cyrillic_General_CI_AS (1251),
    // -1677668323 SQL_Estonian_CP1257_CI_AS (1257), 2150421
    // Cyrillic_General_100_CI_AS (1251); 12345 and 99 name no collation.
    TextDecoding decoding;
    decoding.databaseCollationId = 872468488;
    decoding.databaseCodePage = 1252;
    auto codePage = [&](uint32_t collationId) { return codePageForCollation(collationId, decoding).codePage; };
    EXPECT_EQ(codePage(53269), 1251);
    EXPECT_EQ(codePage(uint32_t(int32_t(-1677668323))), 1257);  // a SQL collation: its sort id
    EXPECT_EQ(codePage(2150421), 1251);                         // a later version of the designator
    EXPECT_EQ(codePage(12345), 1252);                           // unknown: database code page
    EXPECT_TRUE(codePageForCollation(12345, decoding).unknownCollation);
    EXPECT_FALSE(codePageForCollation(53269, decoding).unknownCollation);
    decoding.databaseCodePage = 950;
    EXPECT_EQ(codePage(12345), 950);
    EXPECT_EQ(codePage(0), 950);
    EXPECT_EQ(codePage(0xFFFFFFFFu), 950);
    EXPECT_FALSE(codePageForCollation(0, decoding).unknownCollation);
    decoding.databaseCollationId = 53269;
    EXPECT_EQ(codePage(53269), 950);  // the database collation: the database code page wins
    decoding.databaseCodePage = 0;
    EXPECT_EQ(codePage(99), 1252);  // no usable database code page
    decoding.forcedCodePage = 1253;
    EXPECT_EQ(codePage(53256), 1253);  // a forced code page wins over every collation
    EXPECT_EQ(codePage(12345), 1253);
}

struct Decoded {
    int32_t codePage;
    ByteVector bytes;
    const char* expected;
    size_t replaced;
};

void expectDecodes(const std::vector<Decoded>& cases) {
    for (const Decoded& c : cases) {
        std::string out = "<";
        TextDecodeResult result = appendCodePageText(out, Bytes(c.bytes), c.codePage);
        EXPECT_EQ(out, std::string("<") + c.expected) << c.codePage << " case " << (&c - cases.data());
        EXPECT_EQ(result.replaced, c.replaced) << c.codePage << " case " << (&c - cases.data());
    }
}

TEST(ValuesCodePage, DecodesWholeCharactersOfEachPage) {
    expectDecodes({
        // 日本 ア ｶﾅ: two double-byte kanji, a double-byte katakana, two single-byte half-width katakana.
        {932,
         {0x93, 0xFA, 0x96, 0x7B, 0x83, 0x41, 0xB6, 0xC5},
         "\xE6\x97\xA5\xE6\x9C\xAC\xE3\x82\xA2\xEF\xBD\xB6\xEF\xBE\x85",
         0},
        {932, {0x82, 0xA0}, "\xE3\x81\x82", 0},  // あ
        // 系统管理 and the euro sign 0x80 of code page 936.
        {936,
         {0xCF, 0xB5, 0xCD, 0xB3, 0xB9, 0xDC, 0xC0, 0xED, 0x80},
         "\xE7\xB3\xBB\xE7\xBB\x9F\xE7\xAE\xA1\xE7\x90\x86\xE2\x82\xAC",
         0},
        {949, {0xC7, 0xD1, 0xB1, 0xB9, 0xBE, 0xEE}, "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4", 0},  // 한국어
        {950, {0xA4, 0x70, 0xB5, 0xD8, 0xA4, 0xA4}, "\xE5\xB0\x8F\xE8\x8F\xAF\xE4\xB8\xAD", 0},  // 小華中
        {1251,
         {0xC0, 0xED, 0xE0, 0xF1, 0xF2, 0xE0, 0xF1, 0xE8, 0xFF},
         "\xD0\x90\xD0\xBD\xD0\xB0\xD1\x81\xD1\x82\xD0\xB0\xD1\x81\xD0\xB8\xD1\x8F",
         0},  // Анастасия
        {1254,
         {0x4B, 0x6F, 0xF0, 0x75, 0xFE, 0x75, 0xDD, 0xFD},
         "Ko\xC4\x9Fu\xC5\x9Fu\xC4\xB0\xC4\xB1",
         0},  // Koğuşuİı
        {65001,
         {0xD0, 0x9F, 0xE4, 0xB8, 0xAD, 0xF0, 0x9F, 0x98, 0x80},
         "\xD0\x9F\xE4\xB8\xAD\xF0\x9F\x98\x80",
         0},  // П中😀
    });
}

TEST(ValuesCodePage, LeadByteWithoutItsTrailIsReplacedAndCounted) {
    expectDecodes({
        // A value ending with a lone lead byte: the characters before it
        // stay, the lead byte is one U+FFFD, nothing is dropped or merged.
        {932, {0x93, 0xFA, 0x93}, "\xE6\x97\xA5\xEF\xBF\xBD", 1},
        {936, {0xD6, 0xD0, 0xD6}, "\xE4\xB8\xAD\xEF\xBF\xBD", 1},
        {949, {0xC7, 0xD1, 0xC7}, "\xED\x95\x9C\xEF\xBF\xBD", 1},
        {950, {0xA4, 0xA4, 0xA4}, "\xE4\xB8\xAD\xEF\xBF\xBD", 1},
        {950, {0xA4}, "\xEF\xBF\xBD", 1},
        // A lead byte before a byte that cannot follow it: the ASCII byte stays.
        {932, {0x82, 0x20, 0x41}, "\xEF\xBF\xBD A", 1},
        {949,
         {0xC7, 0x41},
         "\xEF\xBF\xBD"
         "A",
         1},
        // Bytes no character starts with.
        {932,
         {0xA0, 0x41},
         "\xEF\xBF\xBD"
         "A",
         1},
        {936, {0xFF}, "\xEF\xBF\xBD", 1},
    });
    // Two values cut between a lead and a trail byte decode apart: the
    // first value's lead byte never takes the second value's first byte
    // (96 7B together would be 本).
    std::string out;
    const ByteVector first = {0x41, 0x96};
    const ByteVector second = {0x7B, 0x42};
    size_t replaced = appendCodePageText(out, Bytes(first), 932).replaced;
    replaced += appendCodePageText(out, Bytes(second), 932).replaced;
    EXPECT_EQ(out, "A\xEF\xBF\xBD{B");
    EXPECT_EQ(replaced, 1u);
}

TEST(ValuesCodePage, InvalidUtf8IsReplacedPerMaximalSubpart) {
    expectDecodes({
        {65001, {0xE4, 0xB8}, "\xEF\xBF\xBD", 1},  // cut-off sequence: one
        {65001, {0xE4, 0xB8, 0xAD, 0xE4, 0xB8}, "\xE4\xB8\xAD\xEF\xBF\xBD", 1},
        {65001,
         {0xE4, 0xB8, 0x41},
         "\xEF\xBF\xBD"
         "A",
         1},
        {65001, {0xF0, 0x9F, 0x98}, "\xEF\xBF\xBD", 1},
        {65001,
         {0x41, 0xFF, 0x42},
         "A\xEF\xBF\xBD"
         "B",
         1},
        {65001, {0xC0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD", 2},  // overlong
        {65001, {0xE0, 0x80, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
        {65001, {0xED, 0xA0, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},  // surrogate
        {65001, {0xF4, 0x90, 0x80, 0x80}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 4},
        {65001, {0x80}, "\xEF\xBF\xBD", 1},
        {65001, {0xF5}, "\xEF\xBF\xBD", 1},
        {65001, {0xF0, 0x90, 0x80, 0x80}, "\xF0\x90\x80\x80", 0},  // U+10000 is fine
    });
}

TEST(ValuesCodePage, SingleBytePagesReplaceOnlyWhatHasNoCharacter) {
    expectDecodes({
        {1252, {0x81}, "\xC2\x81", 0},      // 0x80-0x9F gaps: the C1 control, as Windows converts it
        {1253, {0xAA}, "\xEF\xBF\xBD", 1},  // unassigned in 1253
        {874, {0xDB}, "\xEF\xBF\xBD", 1},   // unassigned in 874
    });
}

TEST(ValuesCodePage, SupportedCodePages) {
    const std::vector<int32_t> expected = {437,  850,  874,  932,  936,  949,  950,  1250, 1251,
                                           1252, 1253, 1254, 1255, 1256, 1257, 1258, 65001};
    auto pages = supportedCodePages();
    EXPECT_EQ(std::vector<int32_t>(pages.begin(), pages.end()), expected);
    EXPECT_TRUE(isSupportedCodePage(936));
    EXPECT_FALSE(isSupportedCodePage(1200));
    EXPECT_FALSE(isSupportedCodePage(0));
}

TEST(ValuesCodePage, ResolverPicksTheColumnCodePage) {
    struct Case {
        uint32_t column;
        uint32_t database;
        std::optional<int> forced;
        int32_t codePage;
        bool unknown;
    } cases[] = {
        {53269, 872468488, std::nullopt, 1251, false},  // Cyrillic_General_CI_AS column in a 1252 database
        {0, 53284, std::nullopt, 936, false},           // no collation: the database default
        {0, 0, std::nullopt, 1252, false},              // no database collation either
        {55295, 53274, std::nullopt, 1254, true},       // designator 2047 is unknown: the database default
        {55295, 0, std::nullopt, 1252, true},
        {53283, 53269, std::nullopt, 1251, false},      // Hindi_CI_AS is Unicode only: the database default
        {0x24D008, 53256, std::nullopt, 65001, false},  // Latin1_General_100_CI_AS_SC_UTF8
        {0x24D7FF, 53256, std::nullopt, 65001, false},  // _UTF8 bit: UTF-8 whatever the designator
        {872468488, 53269, 1251, 1251, false},          // the user's code page wins
        {55295, 53269, 874, 874, false},
    };
    for (const Case& c : cases) {
        TextDecoding decoding;
        decoding.databaseCollationId = c.database;
        decoding.databaseCodePage = codePageOfDatabaseCollation(c.database);
        if (c.forced) decoding.forcedCodePage = *c.forced;
        ColumnCodePage choice = codePageForCollation(c.column, decoding);
        EXPECT_EQ(choice.codePage, c.codePage) << c.column;
        EXPECT_EQ(choice.unknownCollation, c.unknown) << c.column;
    }
}

TEST(ValuesCodePage, ForcedCodePageAppliesToEveryColumn) {
    TextDecoding decoding;
    decoding.databaseCollationId = 872468488;
    decoding.databaseCodePage = 1252;
    EXPECT_EQ(codePageForCollation(53269, decoding).codePage, 1251);
    EXPECT_EQ(codePageForCollation(872468488, decoding).codePage, 1252);
    EXPECT_EQ(codePageForCollation(55295, decoding).codePage, 1252);
    decoding.forcedCodePage = 1251;
    for (uint32_t id : {53269u, 872468488u, 55295u, 0u, 0xFFFFFFFFu})
        EXPECT_EQ(codePageForCollation(id, decoding).codePage, 1251) << id;
}

TEST(ValuesCodePage, UnknownCollationsAreMarkedOncePerCharacterColumn) {
    // The table reader names every column marked here in the damage tally.
    TableLayout layout;
    auto add = [&](TypeCode code, int16_t length, const char* name, uint32_t collationId) {
        TableColumn column = fixtures::storedColumn(code, length, name, int32_t(layout.columns.size()) + 1, 4, 1);
        column.schema.collationId = collationId;
        layout.columns.push_back(column);
    };
    add(TypeCode::VarChar, 10, "known", 53274);
    add(TypeCode::Char, 10, "odd", 55295);
    add(TypeCode::NVarChar, 20, "wide", 55295);  // Unicode data needs no code page
    add(TypeCode::Text, 16, "notes", 2047);
    add(TypeCode::Int, 4, "number", 0);
    TextDecoding decoding;
    decoding.databaseCollationId = 53269;
    decoding.databaseCodePage = 1251;
    TablePlan plan = makeTablePlan(layout, decoding);
    std::vector<std::string> unknown;
    for (const ColumnPlan& column : plan.columns)
        if (column.unknownCollation)
            unknown.push_back(column.column->schema.name + ":" + std::to_string(column.codePage));
    EXPECT_EQ(unknown, (std::vector<std::string>{"odd:1251", "notes:1251"}));
    decoding.forcedCodePage = 1252;  // the user chose the code page: nothing to report
    plan = makeTablePlan(layout, decoding);
    for (const ColumnPlan& column : plan.columns) EXPECT_FALSE(column.unknownCollation) << column.column->schema.name;
}

}  // namespace
}  // namespace pw
