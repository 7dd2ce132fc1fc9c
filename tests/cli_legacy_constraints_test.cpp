// The keys, foreign keys, defaults, check constraints, identities and
// indexes of a SQL Server 2000 catalog are scripted like those of a later
// catalog. Judged by the scripts that made the two version-539 files
// (truth/scripts/sql2000msi_*): every constraint and index they name is in
// the export's script, on its table and columns; the constraints they leave
// unnamed (pubs) are found by their table, columns and definition.

#include <gtest/gtest.h>

#include <strings.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace pw {
namespace {

std::string exportScript(const std::string& corpusName) {
    test::TempDir dir;
    const std::string script = dir.file("out.sql").string();
    const test::CommandResult result = test::runCommand(
        test::cliCommand() + " export '" + test::corpusFile(corpusName).string() + "' --to sql --out '" + script + "'");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<uint8_t> bytes = test::readFileBytes(script);
    return std::string(bytes.begin(), bytes.end());
}

// The truth scripts are ASCII, one of them in UTF-16LE: the zero bytes go.
std::string truthScript(const std::string& name) {
    const std::vector<uint8_t> bytes = test::readFileBytes(test::corpusDir() / "truth" / "scripts" / name);
    std::string text;
    for (uint8_t byte : bytes)
        if (byte != 0 && byte != 0xFF && byte != 0xFE) text.push_back(char(byte));
    return text;
}

// The script's words: split at blanks, parentheses and commas outside
// quoted names ("Order Details", [PK_x]), with the quotes dropped.
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    char closing = 0;
    for (char c : text) {
        if (closing) {
            if (c == closing) closing = 0;
            else word.push_back(c);
        } else if (c == '"' || c == '[') {
            closing = c == '"' ? '"' : ']';
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == '(' || c == ')' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool is(const std::string& word, const char* keyword) { return strcasecmp(word.c_str(), keyword) == 0; }

// "dbo.Orders" -> "Orders".
std::string unqualified(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(LegacyConstraints, EveryNamedConstraintIndexAndIdentityOfTheTruthScriptsIsScripted) {
    PW_REQUIRE_CORPUS();
    struct Case {
        const char* file;
        const char* truth;
    };
    for (const Case& c : {Case{"v539_northwind_sql2000_msi.mdf", "sql2000msi_instnwnd.sql"},
                          Case{"v539_pubs_sql2000_msi.mdf", "sql2000msi_instpubs.sql"}}) {
        SCOPED_TRACE(c.file);
        const std::string ours = exportScript(c.file);
        const std::string truth = truthScript(c.truth);

        const std::vector<std::string> words = wordsOf(truth);
        size_t constraints = 0, indexes = 0, identities = 0;
        for (size_t i = 0; i + 3 < words.size(); ++i) {
            if (is(words[i], "CONSTRAINT")) {
                const std::string& kind = words[i + 2];
                const std::string clause = is(kind, "PRIMARY")   ? "PRIMARY KEY"
                                           : is(kind, "FOREIGN") ? "FOREIGN KEY"
                                           : is(kind, "CHECK")   ? "CHECK"
                                           : is(kind, "DEFAULT") ? "DEFAULT"
                                                                 : "";
                if (clause.empty()) continue;
                ++constraints;
                EXPECT_TRUE(contains(ours, "CONSTRAINT [" + words[i + 1] + "] " + clause)) << words[i + 1];
            } else if (is(words[i], "INDEX") && is(words[i + 2], "ON")) {
                ++indexes;
                EXPECT_TRUE(contains(ours, "INDEX [" + words[i + 1] + "] ON [dbo].[" + unqualified(words[i + 3]) + "]"))
                    << words[i + 1];
            } else if (is(words[i], "IDENTITY") && i >= 2) {
                ++identities;
                EXPECT_TRUE(contains(ours, "[" + words[i - 2] + "] " + words[i - 1] + " IDENTITY(" + words[i + 1] +
                                               "," + words[i + 2] + ")"))
                    << words[i - 2];
            }
        }
        EXPECT_GT(constraints, 0u);
        EXPECT_GT(indexes, 0u);
        EXPECT_GT(identities, 0u);
    }
}

// pubs names few of its constraints: the server named the others. Each
// line below is what its CREATE TABLE in sql2000msi_instpubs.sql declares.
TEST(LegacyConstraints, UnnamedConstraintsOfPubsAreScriptedOnTheirColumns) {
    PW_REQUIRE_CORPUS();
    const std::string ours = exportScript("v539_pubs_sql2000_msi.mdf");
    const std::vector<std::string> expected = {
        "FOREIGN KEY ([pub_id]) REFERENCES [dbo].[publishers] ([pub_id])",
        "FOREIGN KEY ([au_id]) REFERENCES [dbo].[authors] ([au_id])",
        "FOREIGN KEY ([title_id]) REFERENCES [dbo].[titles] ([title_id])",
        "FOREIGN KEY ([stor_id]) REFERENCES [dbo].[stores] ([stor_id])",
        "FOREIGN KEY ([job_id]) REFERENCES [dbo].[jobs] ([job_id])",
        "PRIMARY KEY CLUSTERED ([job_id] ASC)",
        "PRIMARY KEY CLUSTERED ([au_id] ASC, [title_id] ASC)",
        "PRIMARY KEY CLUSTERED ([stor_id] ASC, [ord_num] ASC, [title_id] ASC)",
        "PRIMARY KEY NONCLUSTERED ([emp_id] ASC)",
        "DEFAULT ('UNKNOWN') FOR [phone]",
        "DEFAULT ('USA') FOR [country]",
        "DEFAULT ('UNDECIDED') FOR [type]",
        "DEFAULT (getdate()) FOR [pubdate]",
        "DEFAULT ('New Position - title not formalized yet') FOR [job_desc]",
        "DEFAULT (1) FOR [job_id]",
        "DEFAULT (10) FOR [job_lvl]",
        "DEFAULT ('9952') FOR [pub_id]",
        "DEFAULT (getdate()) FOR [hire_date]",
        "CREATE CLUSTERED INDEX [employee_ind] ON [dbo].[employee] ([lname] ASC, [fname] ASC, [minit] ASC)",
        "CREATE NONCLUSTERED INDEX [aunmind] ON [dbo].[authors] ([au_lname] ASC, [au_fname] ASC)",
        "CREATE NONCLUSTERED INDEX [titleidind] ON [dbo].[sales] ([title_id] ASC)",
        "CREATE NONCLUSTERED INDEX [auidind] ON [dbo].[titleauthor] ([au_id] ASC)",
        "[job_id] smallint IDENTITY(1,1)",
    };
    for (const std::string& line : expected) EXPECT_TRUE(contains(ours, line)) << line;
    // Statistics the server made on its own are no index.
    EXPECT_FALSE(contains(ours, "_WA_Sys"));
}

}  // namespace
}  // namespace pw
