// The system views every SQL Server 2000 database holds (sysconstraints,
// syssegments: sysobjects marks them as shipped with the server) are never
// scripted as the user's views; the user's views all are.

#include <gtest/gtest.h>

#include <string>

#include "tests/TestSupport.h"

namespace pw {
namespace {

size_t occurrences(const std::string& text, const std::string& word) {
    size_t count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

TEST(LegacySystemViews, AreNotScriptedAsTheUsersViews) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    const std::string script = dir.file("northwind.sql").string();
    const test::CommandResult result = test::runCommand(test::cliCommand() + " export '" +
                                                        test::corpusFile("v539_northwind_sql2000_msi.mdf").string() +
                                                        "' --to sql --out '" + script + "'");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<uint8_t> bytes = test::readFileBytes(script);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("sysconstraints"), std::string::npos);
    EXPECT_EQ(text.find("syssegments"), std::string::npos);
    // Northwind's script (truth/scripts/sql2000msi_instnwnd.sql) creates 16 views.
    EXPECT_EQ(occurrences(text, "create view "), 16u);
}

}  // namespace
}  // namespace pw
