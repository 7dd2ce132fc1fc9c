// The collation table: every collation id of the real files decodes their
// text exactly (truth/text_samples.tsv), hand-derived ids give the names and
// code pages of the public documentation, every combination of a known
// designator, flags and version resolves, and the shipped list equals the
// compiled table.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/CollationList.h"
#include "base/CollationTable.h"
#include "base/Collations.h"
#include "tests/TestSupport.h"
#include "values/CodePageText.h"

namespace pw {
namespace {

std::vector<uint8_t> fromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The code page column of the truth file: "cp1251" -> 1251.
int32_t truthCodePage(const std::string& text) { return text.rfind("cp", 0) == 0 ? std::stoi(text.substr(2)) : -1; }

TEST(CollationTable, DecodesEverySampleOfTheRealFiles) {
    PW_REQUIRE_CORPUS();
    auto samples = test::readTsv(test::corpusDir() / "truth" / "text_samples.tsv");
    ASSERT_FALSE(samples.empty());
    std::set<uint32_t> ids;
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.at("file") + " " + sample.at("table") + "." + sample.at("column"));
        uint32_t id = uint32_t(std::stoul(sample.at("collation_id")));
        ids.insert(id);
        std::optional<int32_t> codePage = collationCodePage(id);
        ASSERT_TRUE(codePage.has_value());
        EXPECT_EQ(*codePage, truthCodePage(sample.at("code_page")));
        std::vector<uint8_t> bytes = fromHex(sample.at("bytes_hex"));
        std::string text;
        TextDecodeResult result = appendCodePageText(text, Bytes(bytes), *codePage);
        EXPECT_EQ(text, sample.at("expected_text"));
        EXPECT_EQ(result.replaced, 0u);
    }
    EXPECT_EQ(ids, (std::set<uint32_t>{53269, 53274, 53284}));
}

TEST(CollationTable, KnowsEveryCollationOfTheManifest) {
    PW_REQUIRE_CORPUS();
    auto files = test::readTsv(test::corpusDir() / "MANIFEST.tsv");
    ASSERT_FALSE(files.empty());
    size_t checked = 0;
    for (const auto& file : files) {
        const std::string& text = file.at("collation_id");
        if (text.empty()) continue;  // secondary files, logs, a stripe member: no boot page
        auto info = describeCollation(uint32_t(std::stoul(text)));
        EXPECT_TRUE(info.has_value()) << file.at("file") << " " << text;
        ++checked;
    }
    EXPECT_GT(checked, 50u);
}

TEST(CollationTable, HandDerivedIds) {
    // Ids worked out by hand from the id layout: the flag order and the
    // version field of [MS-TDS] 2.2.5.1.2 "Collation Rule Definition" and of
    // COLLATIONPROPERTY (Transact-SQL) ("Version": 0, 1 for _90, 2 for _100,
    // 3 for _140); names and code pages from "Windows Collation Designators"
    // (SQL Server 2000 Books Online), "Windows Collation Name" (the table of
    // collation versions 100 and 90) and "SQL Server Collation Name" (sort
    // order ids). The first group are ids real files hold.
    struct Known {
        uint32_t id;
        const char* name;
        int32_t codePage;
    } known[] = {
        {53256, "Latin1_General_CI_AS", 1252},               // 0xD008
        {53269, "Cyrillic_General_CI_AS", 1251},             // 0xD015
        {53274, "Turkish_CI_AS", 1254},                      // 0xD01A
        {53275, "Ukrainian_CI_AS", 1251},                    // 0xD01B
        {53284, "Chinese_PRC_CI_AS", 936},                   // 0xD024
        {53251, "Chinese_Taiwan_Stroke_CI_AS", 950},         // 0xD003
        {53288, "Modern_Spanish_CI_AS", 1252},               // 0xD028
        {61448, "Latin1_General_CI_AI", 1252},               // 0xF008
        {4104, "Latin1_General_CI_AS_KS_WS", 1252},          // 0x1008, sys.objects.type
        {65544, "Latin1_General_BIN", 1252},                 // 0x10008
        {872468488, "SQL_Latin1_General_CP1_CI_AS", 1252},   // 0x3400D008: sort order 52
        {520142856, "SQL_Latin1_General_CP437_CS_AS", 437},  // 0x1F00C008: sort order 31
        {0x20008, "Latin1_General_BIN2", 1252},
        {0x0008, "Latin1_General_CS_AS_KS_WS", 1252},
        {0xC015, "Cyrillic_General_CS_AS", 1251},
        {0x20D008, "Latin1_General_100_CI_AS", 1252},
        {0x24D008, "Latin1_General_100_CI_AS_SC_UTF8", 65001},
        {0x260008, "Latin1_General_100_BIN2_UTF8", 65001},
        {0x10D010, "Japanese_90_CI_AS", 932},
        {0x20D024, "Chinese_Simplified_Pinyin_100_CI_AS", 936},
        {0x34D010, "Japanese_XJIS_140_CI_AS_UTF8", 65001},
        {0x20F015, "Cyrillic_General_100_CI_AI", 1251},
        {0x6A00D008, "SQL_Latin1_General_CP1251_CI_AS", 1251},  // sort order 106
        {0x8200D008, "SQL_Latin1_General_CP1254_CI_AS", 1254},  // sort order 130: negative as int32
        {0x28020008, "SQL_Latin1_General_CP850_BIN2", 850},     // sort order 40 with _BIN2
    };
    for (const Known& k : known) {
        auto info = describeCollation(k.id);
        ASSERT_TRUE(info.has_value()) << k.name;
        EXPECT_EQ(info->name, k.name) << k.id;
        EXPECT_EQ(info->codePage, k.codePage) << k.name;
        EXPECT_EQ(collationCodePage(k.id), std::optional<int32_t>(k.codePage)) << k.name;
    }
    // Nothing for: no collation, designator index 0 and 2047, sort order
    // 48, version 4, _BIN together with _BIN2.
    for (uint32_t id : {0u, 0xD000u, 0xD7FFu, 0x3000D008u, 0x40D008u, 0x30008u}) {
        EXPECT_FALSE(describeCollation(id).has_value()) << id;
        EXPECT_FALSE(collationCodePage(id).has_value()) << id;
    }
    EXPECT_EQ(formatCollationName(0xD7FF), "collation id 55295");
}

TEST(CollationTable, CodePageOfTaiwaneseDataIs950) {
    // v611_renthouse_a.mdf (collation 53251), Renter.Name: three values that
    // read as Chinese given names in 950 only (hand-checked against 936,
    // 949 and 932, which give broken or unrelated text).
    const std::vector<std::pair<std::vector<uint8_t>, const char*>> values = {
        {{0xA4, 0x70, 0xA9, 0xFA}, "\xE5\xB0\x8F\xE6\x98\x8E"},  // 小明
        {{0xA4, 0x70, 0xB5, 0xD8}, "\xE5\xB0\x8F\xE8\x8F\xAF"},  // 小華
        {{0xA4, 0x70, 0xA7, 0xF5}, "\xE5\xB0\x8F\xE6\x9D\x8E"},  // 小李
    };
    ASSERT_EQ(collationCodePage(53251), std::optional<int32_t>(950));
    for (const auto& [bytes, expected] : values) EXPECT_EQ(decodeCodePage(Bytes(bytes), 950), expected);
}

TEST(CollationTable, FieldsOfTheId) {
    CollationIdFields fields = parseCollationId(0x8224D7FFu);
    EXPECT_EQ(fields.designatorIndex, 0x7FFu);
    EXPECT_TRUE(fields.ignoreCase);
    EXPECT_FALSE(fields.ignoreAccent);
    EXPECT_TRUE(fields.ignoreKana);
    EXPECT_TRUE(fields.ignoreWidth);
    EXPECT_FALSE(fields.binary);
    EXPECT_FALSE(fields.binary2);
    EXPECT_TRUE(fields.utf8);
    EXPECT_EQ(fields.version, 2u);
    EXPECT_EQ(fields.sortId, 0x82u);
}

TEST(CollationTable, EveryCombinationOfAKnownDesignatorResolves) {
    const uint32_t styles[] = {0x10000, 0x20000, 0x0000, 0x1000, 0x2000, 0x3000, 0x4000, 0x8000, 0xC000, 0xF000};
    size_t resolved = 0;
    for (size_t d = 0; d < collation::kDesignatorCount; ++d) {
        const collation::Designator& designator = collation::kDesignators[d];
        for (uint32_t version = 0; version <= 3; ++version) {
            for (uint32_t style : styles) {
                for (bool utf8 : {false, true}) {
                    uint32_t id = designator.index | style | (utf8 ? 0x40000u : 0u) | (version << 20);
                    auto info = describeCollation(id);
                    ASSERT_TRUE(info.has_value()) << id;
                    EXPECT_EQ(info->codePage, utf8 ? kUtf8CodePage : designator.codePage) << info->name;
                    EXPECT_EQ(collationCodePage(id), std::optional<int32_t>(info->codePage)) << info->name;
                    ++resolved;
                }
            }
        }
    }
    EXPECT_EQ(resolved, collation::kDesignatorCount * 4 * 10 * 2);
    for (size_t s = 0; s < collation::kSqlSortOrderCount; ++s) {
        const collation::SqlSortOrder& order = collation::kSqlSortOrders[s];
        auto info = describeCollation(uint32_t(order.sortId) << 24 | 0xD008);
        ASSERT_TRUE(info.has_value()) << order.name;
        EXPECT_EQ(info->name, order.name);
        EXPECT_EQ(info->codePage, order.codePage);
    }
}

TEST(CollationTable, ShippedListHoldsTheCompiledFacts) {
    for (const std::string& path :
         {std::string(PW_SOURCE_DIR) + "/base/collation.txt", std::string(PW_BINARY_DIR) + "/collation.txt"}) {
        CollationList list = loadCollationList(path);
        ASSERT_GT(list.size(), 2000u) << path;
        for (const auto& [id, entry] : list) {
            auto info = describeCollation(uint32_t(int32_t(id)));
            ASSERT_TRUE(info.has_value()) << entry.name;
            EXPECT_EQ(info->name, entry.name) << id;
            EXPECT_EQ(info->codePage, entry.codePage) << entry.name;
        }
        EXPECT_TRUE(collationOverrides(list).empty()) << path;
    }
}

TEST(CollationTable, UserListOverridesWhatDiffers) {
    CollationList list = parseCollationList(
        "Latin1_General_CI_AS\t53256\t1252\n"  // as compiled: no override
        "My_Cyrillic\t53269\t1252\n"           // renamed and re-paged
        "Custom_CI_AS\t55295\t1250\n");        // an id the table does not know
    CollationList overrides = collationOverrides(list);
    ASSERT_EQ(overrides.size(), 2u);
    auto mine = findCollation(53269, overrides);
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(mine->name, "My_Cyrillic");
    EXPECT_EQ(mine->codePage, 1252);
    auto custom = findCollation(55295, overrides);
    ASSERT_TRUE(custom.has_value());
    EXPECT_EQ(custom->codePage, 1250);
    auto compiled = findCollation(53284, overrides);
    ASSERT_TRUE(compiled.has_value());
    EXPECT_EQ(compiled->name, "Chinese_PRC_CI_AS");
    // Beside the test executable there is no collation file: nothing overrides.
    EXPECT_TRUE(userCollationOverrides().empty());
    EXPECT_EQ(findCollationCodePage(53269), std::optional<int32_t>(1251));
}

}  // namespace
}  // namespace pw
