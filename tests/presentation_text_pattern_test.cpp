// The grid's /pattern/ filter: what JavaScript's RegExp with the i flag
// answers for test(), case by case, and that no pattern backtracks.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "presentation/TextPattern.h"

namespace pw {
namespace {

TEST(TextPattern, MatchesAsJavaScriptDoes) {
    const struct {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        // literals and case
        {"lon", "London", true},
        {"LON", "london", true},
        {"don$", "London", true},
        {"^don", "London", false},
        {"^London$", "London", true},
        {"^$", "", true},
        {"", "anything", true},
        {"x", "", false},
        // any character, but not a line break
        {"a.c", "abc", true},
        {"a.c", "a\nc", false},
        {"^.*$", "two\nlines", false},
        {"^[^]*$", "two\nlines", true},
        // classes
        {"^[a-c]+$", "CAB", true},
        {"^[a-c]+$", "cabd", false},
        {"^[^0-9]+$", "abc", true},
        {"[^0-9]", "123", false},
        {"^[-a]+$", "a-a", true},
        {"^[a-]+$", "-a", true},
        {"^[\\d.]+$", "3.14", true},
        {"^[\\w-]+$", "x_1-y", true},
        {"[]", "anything", false},
        {"^[\\]]$", "]", true},
        // shorthands and boundaries
        {"^\\d{3}-\\d{4}$", "555-0100", true},
        {"^\\d{3}-\\d{4}$", "555-010", false},
        {"\\s", "no_space", false},
        {"\\S+", " x ", true},
        {"\\bcat\\b", "the cat sat", true},
        {"\\bcat\\b", "concatenate", false},
        {"\\Bcat\\B", "concatenate", true},
        {"^\\W+$", "?!", true},
        // groups, alternation, counts
        {"^(ab)+$", "ababab", true},
        {"^(ab)+$", "ababa", false},
        {"^(?:red|green|blue)$", "Green", true},
        {"^(red|green|blue)$", "greenish", false},
        {"^a{2,3}$", "aaa", true},
        {"^a{2,3}$", "aaaa", false},
        {"^a{2,}$", "aaaaaa", true},
        {"^a{2}$", "a", false},
        {"^x*?y+?z??$", "xxyy", true},
        {"a{,2}", "a{,2}", true},  // not a count: ordinary characters
        {"^(a|)+$", "aaa", true},
        {"^(a*)*b$", "aaab", true},
        // escapes
        {"^\\x41\\u00e9$", "a\xc3\x89", true},
        {"^\\.\\*\\+\\?\\(\\)\\[\\]\\{\\}\\|\\^\\$\\\\$", ".*+?()[]{}|^$\\", true},
        {"^a\\tb$", "a\tb", true},
        // UTF-8: characters, not bytes; letters of other alphabets without case
        {"^.$", "\xd0\x96", true},  // Ж
        {"^\xd0\xbc\xd0\xb8\xd1\x85\xd0\xb0\xd0\xb8\xd0\xbb$", "\xd0\x9c\xd0\xb8\xd1\x85\xd0\xb0\xd0\xb8\xd0\xbb",
         true},                                                                // михаил / Михаил
        {"^[\xd0\xb0-\xd1\x8f]+$", "\xd0\x9f\xd0\xb5\xd1\x82\xd1\x80", true},  // [а-я]+ / Петр
        {"\xc5\x9f", "\xc5\x9e", true},                                        // ş / Ş
        {"^...$", "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97", true},               // three Chinese characters
        {"^.$", "\xff", true},                                                 // a byte outside UTF-8 is one character
    };
    for (const auto& c : cases) {
        const TextPattern pattern = TextPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.valid()) << c.pattern << ": " << pattern.problem();
        EXPECT_EQ(pattern.search(c.text), c.matches) << "/" << c.pattern << "/ on '" << c.text << "'";
    }
}

TEST(TextPattern, RefusesWhatItCannotMatchAndSaysWhy) {
    const struct {
        const char* pattern;
        const char* problem;
    } cases[] = {
        {"([", "missing ]"},
        {"(ab", "missing )"},
        {"ab)", "unmatched ')'"},
        {"*a", "nothing to repeat"},
        {"a**", "nothing to repeat"},
        {"^*", "nothing to repeat"},
        {"a{3,2}", "numbers out of order in {} quantifier"},
        {"[z-a]", "range out of order in character class"},
        {"(a)\\1", "back-references are not supported"},
        {"a(?=b)", "look-arounds and named groups are not supported"},
        {"a\\", "\\ at end of pattern"},
        {"a{99999}", "a count is too large"},
        {"(a{1000}){1000}", "the pattern is too large to match fast"},
    };
    for (const auto& c : cases) {
        const TextPattern pattern = TextPattern::compile(c.pattern);
        EXPECT_EQ(pattern.problem(), c.problem) << c.pattern;
        EXPECT_FALSE(pattern.search("aaa")) << c.pattern;
    }
    std::string deep(100, '(');
    deep += std::string(100, ')');
    EXPECT_EQ(TextPattern::compile(deep).problem(), "the pattern nests too deeply");
}

// Patterns that make a backtracking matcher take exponential time, or
// recurse once per character, over long values: each answers at once.
TEST(TextPattern, NeverBacktracks) {
    const std::string as(100000, 'a');
    const struct {
        const char* pattern;
        bool matches;
    } cases[] = {
        {"(a*)*b", false}, {"^(a|aa)+$", true}, {"^(a|a)*c", false}, {"(.*a){20}x", false}, {"^(\\w+\\s?)*$", true},
    };
    const auto started = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        const TextPattern pattern = TextPattern::compile(c.pattern);
        ASSERT_TRUE(pattern.valid()) << c.pattern;
        EXPECT_EQ(pattern.search(as), c.matches) << c.pattern;
    }
    // Generous for a sanitizer build: the backtracking answer takes years.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

}  // namespace
}  // namespace pw
