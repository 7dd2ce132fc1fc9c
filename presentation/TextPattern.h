#pragma once
// The regular expression of the grid's /pattern/ filter. It is matched by
// stepping every possible position of the pattern along the text at once,
// never by backtracking: the time is bounded by the text's length times
// the pattern's size, so no typed pattern can hang the window however it
// nests ("(a*)*b"), and a long value needs no deep stack.
//
// The forms of JavaScript patterns that users type:
//   literals, .  (any character but a line break)
//   [abc] [a-z] [^...]  with \d \w \s inside
//   \d \w \s and \D \W \S, \b \B, ^ $ (start and end of the value)
//   ( ) and (?: ) groups, alternation |
//   * + ? {n} {n,} {n,m}  (the lazy forms *? +? ?? are accepted: a filter
//                          only asks whether the value holds a match)
//   \t \n \r \f \v \0 \xHH \uHHHH, and any escaped punctuation
// Letters compare without case (Latin, Greek and Cyrillic letters).
// Values and patterns are UTF-8, matched character by character.
// Back-references and look-arounds cannot be matched without backtracking
// and are refused with a message, as is a pattern too large to match fast.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class TextPattern {
public:
    // A pattern that does not compile says why in problem() and matches
    // nothing.
    static TextPattern compile(std::string_view pattern);

    bool valid() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }

    // Whether some part of text matches.
    bool search(std::string_view text) const;

    // The most steps a compiled pattern may take per character of text.
    static constexpr size_t kMaxProgram = 4000;

    // A set of characters: [a-z], \d, ...
    struct Range {
        char32_t low;
        char32_t high;
    };
    struct CharClass {
        std::vector<Range> ranges;
        bool negated = false;
        bool contains(char32_t c) const;
    };

private:
    friend class PatternCompiler;

    enum class Op : uint8_t { Char, Any, Class, Split, Jump, Begin, End, WordBoundary, NotWordBoundary, Match };
    struct Instruction {
        Op op = Op::Match;
        char32_t codePoint = 0;  // Char: folded
        uint32_t x = 0;          // Class: index; Split, Jump: target
        uint32_t y = 0;          // Split: second target
    };

    bool addThread(std::vector<uint32_t>& dense, std::vector<uint32_t>& sparse, size_t& count,
                   std::vector<uint32_t>& stack, uint32_t start, char32_t before, char32_t after) const;
    bool consumes(const Instruction& instruction, char32_t c) const;

    std::vector<Instruction> program_;
    std::vector<CharClass> classes_;
    bool anchored_ = false;  // begins with ^ on every path
    std::string problem_;
};

// A letter's lower-case form for matching without case (Latin, Greek,
// Cyrillic); other characters are returned unchanged.
char32_t foldCase(char32_t c);

}  // namespace pw
