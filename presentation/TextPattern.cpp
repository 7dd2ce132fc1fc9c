#include "presentation/TextPattern.h"

#include <algorithm>
#include <optional>

namespace pw {
namespace {

// Upper-case letters and the distance to their lower-case forms. Parity:
// 0 every code point of the range, 1 the even ones, 2 the odd ones.
struct CaseRange {
    char32_t low;
    char32_t high;
    int delta;
    int parity;
};
constexpr CaseRange kCaseRanges[] = {
    {0x41, 0x5A, 32, 0},    {0xC0, 0xD6, 32, 0},   {0xD8, 0xDE, 32, 0},   {0x100, 0x12F, 1, 1},
    {0x132, 0x137, 1, 1},   {0x139, 0x148, 1, 2},  {0x14A, 0x177, 1, 1},  {0x178, 0x178, -121, 0},
    {0x179, 0x17E, 1, 2},   {0x391, 0x3A1, 32, 0}, {0x3A3, 0x3AB, 32, 0}, {0x400, 0x40F, 80, 0},
    {0x410, 0x42F, 32, 0},  {0x460, 0x481, 1, 1},  {0x48A, 0x4BF, 1, 1},  {0x1E00, 0x1E95, 1, 1},
    {0x1EA0, 0x1EFF, 1, 1},
};

bool parityHolds(char32_t c, int parity) { return parity == 0 || (parity == 1) == (c % 2 == 0); }

char32_t unfoldCase(char32_t c) {
    for (const CaseRange& range : kCaseRanges) {
        const char32_t upper = char32_t(int64_t(c) - range.delta);
        if (upper >= range.low && upper <= range.high && parityHolds(upper, range.parity)) return upper;
    }
    return c;
}

constexpr char32_t kNone = 0xFFFFFFFF;  // before the start, after the end
constexpr char32_t kReplacement = 0xFFFD;

// The code point at text[at], and how many bytes it takes; a byte that
// does not begin a well-formed sequence stands for itself as U+FFFD.
char32_t decodeAt(std::string_view text, size_t at, size_t& length) {
    const auto byte = [&](size_t i) { return uint8_t(text[i]); };
    const uint8_t lead = byte(at);
    length = 1;
    if (lead < 0x80) return lead;
    size_t extra = 0;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) extra = 1, c = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) extra = 2, c = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) extra = 3, c = lead & 0x07;
    else return kReplacement;
    if (at + extra >= text.size()) return kReplacement;
    for (size_t i = 1; i <= extra; ++i) {
        const uint8_t next = byte(at + i);
        if ((next & 0xC0) != 0x80) return kReplacement;
        c = (c << 6) | (next & 0x3F);
    }
    const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
    length = 1 + extra;
    return c;
}

bool isWordChar(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isLineBreak(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

constexpr TextPattern::Range kDigits[] = {{'0', '9'}};
constexpr TextPattern::Range kWordChars[] = {{'0', '9'}, {'A', 'Z'}, {'_', '_'}, {'a', 'z'}};
constexpr TextPattern::Range kSpaces[] = {{0x09, 0x0D},     {0x20, 0x20},     {0xA0, 0xA0},     {0x1680, 0x1680},
                                          {0x2000, 0x200A}, {0x2028, 0x2029}, {0x202F, 0x202F}, {0x205F, 0x205F},
                                          {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};

}  // namespace

char32_t foldCase(char32_t c) {
    for (const CaseRange& range : kCaseRanges)
        if (c >= range.low && c <= range.high && parityHolds(c, range.parity))
            return char32_t(int64_t(c) + range.delta);
    return c;
}

bool TextPattern::CharClass::contains(char32_t c) const {
    const auto holds = [&](char32_t x) {
        for (const Range& range : ranges)
            if (x >= range.low && x <= range.high) return true;
        return false;
    };
    const bool inside = holds(c) || holds(foldCase(c)) || holds(unfoldCase(c));
    return inside != negated;
}

// Reads a pattern into a tree and emits the program from it.
class PatternCompiler {
public:
    explicit PatternCompiler(std::string_view pattern) {
        for (size_t at = 0; at < pattern.size();) {
            size_t length = 1;
            text_.push_back(decodeAt(pattern, at, length));
            at += length;
        }
    }

    TextPattern run() {
        TextPattern result;
        if (text_.size() > 4096) return fail(result, "the pattern is too long");
        const std::optional<size_t> root = alternation(0);
        if (!root) return fail(result, problem_);
        if (at_ < text_.size()) return fail(result, "unmatched ')'");
        out_ = &result;
        result.classes_ = classes_;
        if (!emit(*root)) return fail(result, "the pattern is too large to match fast");
        if (!push({TextPattern::Op::Match})) return fail(result, "the pattern is too large to match fast");
        result.anchored_ = !result.program_.empty() && result.program_.front().op == TextPattern::Op::Begin;
        return result;
    }

private:
    enum class Kind { Empty, Char, Any, Class, Begin, End, WordBoundary, NotWordBoundary, Concat, Alternate, Repeat };
    struct Node {
        explicit Node(Kind k) : kind(k) {}
        Kind kind;
        char32_t codePoint = 0;
        uint32_t classIndex = 0;
        uint32_t min = 0;
        uint32_t max = 0;  // kUnbounded: no upper bound
        std::vector<size_t> children;
    };
    static constexpr uint32_t kUnbounded = 0xFFFFFFFF;
    static constexpr int kMaxDepth = 64;
    static constexpr uint32_t kMaxCount = 10000;

    static TextPattern fail(TextPattern& result, std::string why) {
        result = TextPattern();
        result.problem_ = std::move(why);
        return result;
    }

    bool atEnd() const { return at_ >= text_.size(); }
    char32_t peek(size_t ahead = 0) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : kNone; }

    size_t add(Node node) {
        nodes_.push_back(std::move(node));
        return nodes_.size() - 1;
    }

    std::nullopt_t error(std::string why) {
        if (problem_.empty()) problem_ = std::move(why);
        return std::nullopt;
    }

    std::optional<size_t> alternation(int depth) {
        if (depth > kMaxDepth) return error("the pattern nests too deeply");
        Node alternate{Kind::Alternate};
        for (;;) {
            const std::optional<size_t> branch = sequence(depth);
            if (!branch) return std::nullopt;
            alternate.children.push_back(*branch);
            if (peek() != '|') break;
            ++at_;
        }
        if (alternate.children.size() == 1) return alternate.children.front();
        return add(std::move(alternate));
    }

    std::optional<size_t> sequence(int depth) {
        Node concat{Kind::Concat};
        while (!atEnd() && peek() != '|' && peek() != ')') {
            const std::optional<size_t> item = atom(depth);
            if (!item) return std::nullopt;
            const std::optional<size_t> repeated = quantified(*item);
            if (!repeated) return std::nullopt;
            concat.children.push_back(*repeated);
        }
        return add(std::move(concat));
    }

    // Reads digits; false when there are none or the number is too big.
    bool number(uint32_t& value) {
        const size_t start = at_;
        uint64_t n = 0;
        while (!atEnd() && peek() >= '0' && peek() <= '9') {
            n = n * 10 + (peek() - '0');
            if (n > kMaxCount) n = kMaxCount + 1;
            ++at_;
        }
        value = uint32_t(n);
        return at_ > start;
    }

    // {n}, {n,}, {n,m} at the current position; leaves the position
    // unchanged and gives false when the brace does not begin one (it is
    // then an ordinary character).
    bool braces(uint32_t& min, uint32_t& max) {
        const size_t start = at_;
        ++at_;  // {
        if (!number(min)) return at_ = start, false;
        max = min;
        if (peek() == ',') {
            ++at_;
            if (!number(max)) max = kUnbounded;
        }
        if (peek() != '}') return at_ = start, false;
        ++at_;
        return true;
    }

    std::optional<size_t> quantified(size_t item) {
        uint32_t min = 0;
        uint32_t max = 0;
        const char32_t c = peek();
        if (c == '*') min = 0, max = kUnbounded, ++at_;
        else if (c == '+') min = 1, max = kUnbounded, ++at_;
        else if (c == '?') min = 0, max = 1, ++at_;
        else if (c == '{') {
            if (!braces(min, max)) return item;
        } else return item;
        if (min > kMaxCount || (max != kUnbounded && max > kMaxCount)) return error("a count is too large");
        if (max != kUnbounded && max < min) return error("numbers out of order in {} quantifier");
        const Kind kind = nodes_[item].kind;
        if (kind == Kind::Begin || kind == Kind::End || kind == Kind::WordBoundary || kind == Kind::NotWordBoundary)
            return error("nothing to repeat");
        if (peek() == '?') ++at_;  // lazy: the same for a yes/no search
        if (peek() == '*' || peek() == '+' || peek() == '?' || (peek() == '{' && [&] {
                uint32_t a = 0, b = 0;
                const size_t keep = at_;
                const bool is = braces(a, b);
                at_ = keep;
                return is;
            }()))
            return error("nothing to repeat");
        Node repeat{Kind::Repeat};
        repeat.min = min;
        repeat.max = max;
        repeat.children.push_back(item);
        return add(std::move(repeat));
    }

    size_t classNode(TextPattern::CharClass charClass) {
        Node node{Kind::Class};
        node.classIndex = uint32_t(classes_.size());
        classes_.push_back(std::move(charClass));
        return add(std::move(node));
    }

    template <size_t N>
    static void addRanges(std::vector<TextPattern::Range>& to, const TextPattern::Range (&ranges)[N]) {
        to.insert(to.end(), ranges, ranges + N);
    }

    // The complement of a set of ranges over every code point.
    template <size_t N>
    static void addComplement(std::vector<TextPattern::Range>& to, const TextPattern::Range (&ranges)[N]) {
        char32_t next = 0;
        for (const TextPattern::Range& range : ranges) {
            if (range.low > next) to.push_back({next, char32_t(range.low - 1)});
            next = range.high + 1;
        }
        to.push_back({next, 0x10FFFF});
    }

    // \d \w \s and their negations, inside or outside a class.
    bool shorthand(char32_t letter, std::vector<TextPattern::Range>& to) {
        switch (letter) {
            case 'd': addRanges(to, kDigits); return true;
            case 'D': addComplement(to, kDigits); return true;
            case 'w': addRanges(to, kWordChars); return true;
            case 'W': addComplement(to, kWordChars); return true;
            case 's': addRanges(to, kSpaces); return true;
            case 'S': addComplement(to, kSpaces); return true;
            default: return false;
        }
    }

    // The character an escape stands for (after the backslash); nullopt
    // with a problem when it stands for none.
    std::optional<char32_t> escapedChar(bool inClass) {
        if (atEnd()) return error("\\ at end of pattern");
        const char32_t c = text_[at_++];
        const auto hex = [&](size_t digits) -> std::optional<char32_t> {
            char32_t value = 0;
            for (size_t i = 0; i < digits; ++i) {
                const char32_t d = peek();
                int v = -1;
                if (d >= '0' && d <= '9') v = int(d - '0');
                else if (d >= 'a' && d <= 'f') v = int(d - 'a' + 10);
                else if (d >= 'A' && d <= 'F') v = int(d - 'A' + 10);
                if (v < 0) return std::nullopt;
                value = value * 16 + char32_t(v);
                ++at_;
            }
            return value;
        };
        switch (c) {
            case 't': return U'\t';
            case 'n': return U'\n';
            case 'r': return U'\r';
            case 'f': return U'\f';
            case 'v': return U'\v';
            case '0':
                if (peek() >= '0' && peek() <= '9') return error("back-references and octal escapes are not supported");
                return U'\0';
            case 'x':
            case 'u': {
                const size_t start = at_;
                if (std::optional<char32_t> value = hex(c == 'x' ? 2 : 4)) return value;
                at_ = start;
                return c;  // \x or \u without its digits stands for the letter
            }
            case 'b':
                if (inClass) return U'\b';
                break;
            default: break;
        }
        if (c >= '1' && c <= '9') return error("back-references are not supported");
        if (c == 'c' || c == 'k' || c == 'p' || c == 'P')
            return error(std::string("\\") + char(c) + " is not supported");
        return c;  // punctuation and other letters stand for themselves
    }

    std::optional<size_t> bracket() {
        ++at_;  // [
        TextPattern::CharClass charClass;
        if (peek() == '^') charClass.negated = true, ++at_;
        for (;;) {  // [] matches nothing, [^] anything
            if (atEnd()) return error("missing ]");
            const char32_t c = peek();
            if (c == ']') break;
            ++at_;
            std::optional<char32_t> low = c;
            if (c == '\\') {
                if (shorthand(peek(), charClass.ranges)) {
                    ++at_;
                    continue;
                }
                low = escapedChar(true);
                if (!low) return std::nullopt;
            }
            if (peek() == '-' && peek(1) != ']' && peek(1) != kNone) {
                ++at_;  // -
                char32_t h = peek();
                ++at_;
                std::optional<char32_t> high = h;
                if (h == '\\') {
                    std::vector<TextPattern::Range> probe;
                    if (shorthand(peek(), probe)) {
                        // [a-\d]: the dash is an ordinary character
                        ++at_;
                        charClass.ranges.push_back({*low, *low});
                        charClass.ranges.push_back({'-', '-'});
                        charClass.ranges.insert(charClass.ranges.end(), probe.begin(), probe.end());
                        continue;
                    }
                    high = escapedChar(true);
                    if (!high) return std::nullopt;
                }
                if (*high < *low) return error("range out of order in character class");
                charClass.ranges.push_back({*low, *high});
                continue;
            }
            charClass.ranges.push_back({*low, *low});
        }
        ++at_;  // ]
        return classNode(std::move(charClass));
    }

    std::optional<size_t> atom(int depth) {
        const char32_t c = text_[at_];
        switch (c) {
            case '(': {
                ++at_;
                if (peek() == '?') {
                    if (peek(1) == ':') {
                        at_ += 2;
                    } else {
                        return error("look-arounds and named groups are not supported");
                    }
                }
                const std::optional<size_t> inner = alternation(depth + 1);
                if (!inner) return std::nullopt;
                if (peek() != ')') return error("missing )");
                ++at_;
                return inner;
            }
            case '[': return bracket();
            case '.': {
                ++at_;
                return add(Node(Kind::Any));
            }
            case '^': ++at_; return add(Node(Kind::Begin));
            case '$': ++at_; return add(Node(Kind::End));
            case '*':
            case '+':
            case '?': return error("nothing to repeat");
            case '{': {
                uint32_t a = 0, b = 0;
                const size_t keep = at_;
                if (braces(a, b)) return error("nothing to repeat");
                at_ = keep;
                break;
            }
            case '\\': {
                ++at_;
                const char32_t letter = peek();
                if (letter == 'b' || letter == 'B') {
                    ++at_;
                    return add(Node(letter == 'b' ? Kind::WordBoundary : Kind::NotWordBoundary));
                }
                TextPattern::CharClass shortClass;
                if (shorthand(letter, shortClass.ranges)) {
                    ++at_;
                    return classNode(std::move(shortClass));
                }
                const std::optional<char32_t> escaped = escapedChar(false);
                if (!escaped) return std::nullopt;
                Node node{Kind::Char};
                node.codePoint = *escaped;
                return add(std::move(node));
            }
            default: break;
        }
        ++at_;
        Node node{Kind::Char};
        node.codePoint = c;
        return add(std::move(node));
    }

    // Emitting: false once the program outgrows its bound.
    bool push(TextPattern::Instruction instruction) {
        if (out_->program_.size() >= TextPattern::kMaxProgram) return false;
        out_->program_.push_back(instruction);
        return true;
    }
    uint32_t here() const { return uint32_t(out_->program_.size()); }

    bool emit(size_t index) {
        using Op = TextPattern::Op;
        const Node& node = nodes_[index];
        switch (node.kind) {
            case Kind::Empty: return true;
            case Kind::Char: return push({Op::Char, foldCase(node.codePoint)});
            case Kind::Any: return push({Op::Any});
            case Kind::Class: return push({Op::Class, 0, node.classIndex});
            case Kind::Begin: return push({Op::Begin});
            case Kind::End: return push({Op::End});
            case Kind::WordBoundary: return push({Op::WordBoundary});
            case Kind::NotWordBoundary: return push({Op::NotWordBoundary});
            case Kind::Concat:
                for (const size_t child : node.children)
                    if (!emit(child)) return false;
                return true;
            case Kind::Alternate: {
                // split L1, next; L1: branch; jump end; next: split ...
                std::vector<uint32_t> jumps;
                for (size_t i = 0; i < node.children.size(); ++i) {
                    const bool last = i + 1 == node.children.size();
                    uint32_t split = 0;
                    if (!last) {
                        split = here();
                        if (!push({Op::Split})) return false;
                        out_->program_[split].x = here();
                    }
                    if (!emit(node.children[i])) return false;
                    if (!last) {
                        jumps.push_back(here());
                        if (!push({Op::Jump})) return false;
                        out_->program_[split].y = here();
                    }
                }
                for (const uint32_t jump : jumps) out_->program_[jump].x = here();
                return true;
            }
            case Kind::Repeat: {
                const size_t child = node.children.front();
                for (uint32_t i = 0; i < node.min; ++i)
                    if (!emit(child)) return false;
                if (node.max == kUnbounded) {
                    // loop: split body, out; body; jump loop; out:
                    const uint32_t loop = here();
                    if (!push({Op::Split})) return false;
                    out_->program_[loop].x = here();
                    if (!emit(child)) return false;
                    if (!push({Op::Jump, 0, loop})) return false;
                    out_->program_[loop].y = here();
                    return true;
                }
                // Each optional copy: split body, end.
                std::vector<uint32_t> splits;
                for (uint32_t i = node.min; i < node.max; ++i) {
                    splits.push_back(here());
                    if (!push({Op::Split})) return false;
                    out_->program_[splits.back()].x = here();
                    if (!emit(child)) return false;
                }
                for (const uint32_t split : splits) out_->program_[split].y = here();
                return true;
            }
        }
        return false;
    }

    std::vector<char32_t> text_;
    size_t at_ = 0;
    std::vector<Node> nodes_;
    std::vector<TextPattern::CharClass> classes_;
    std::string problem_;
    TextPattern* out_ = nullptr;
};

TextPattern TextPattern::compile(std::string_view pattern) { return PatternCompiler(pattern).run(); }

bool TextPattern::consumes(const Instruction& instruction, char32_t c) const {
    switch (instruction.op) {
        case Op::Char: return foldCase(c) == instruction.codePoint;
        case Op::Any: return !isLineBreak(c);
        case Op::Class: return classes_[instruction.x].contains(c);
        default: return false;
    }
}

// Adds the thread at start and every thread it reaches without reading a
// character; before and after are the characters around the position.
// True when one of them reaches the end of the pattern.
bool TextPattern::addThread(std::vector<uint32_t>& dense, std::vector<uint32_t>& sparse, size_t& count,
                            std::vector<uint32_t>& stack, uint32_t start, char32_t before, char32_t after) const {
    stack.clear();
    stack.push_back(start);
    while (!stack.empty()) {
        const uint32_t pc = stack.back();
        stack.pop_back();
        if (sparse[pc] < count && dense[sparse[pc]] == pc) continue;
        sparse[pc] = uint32_t(count);
        dense[count++] = pc;
        const Instruction& instruction = program_[pc];
        switch (instruction.op) {
            case Op::Match: return true;
            case Op::Jump: stack.push_back(instruction.x); break;
            case Op::Split:
                stack.push_back(instruction.y);
                stack.push_back(instruction.x);
                break;
            case Op::Begin:
                if (before == kNone) stack.push_back(pc + 1);
                break;
            case Op::End:
                if (after == kNone) stack.push_back(pc + 1);
                break;
            case Op::WordBoundary:
            case Op::NotWordBoundary: {
                const bool boundary = (before != kNone && isWordChar(before)) != (after != kNone && isWordChar(after));
                if (boundary == (instruction.op == Op::WordBoundary)) stack.push_back(pc + 1);
                break;
            }
            default: break;  // reads a character: stepped along the text
        }
    }
    return false;
}

bool TextPattern::search(std::string_view text) const {
    if (!valid() || program_.empty()) return false;
    const size_t size = program_.size();
    std::vector<uint32_t> currentDense(size), currentSparse(size), nextDense(size), nextSparse(size), stack;
    stack.reserve(size);
    size_t current = 0;
    size_t next = 0;

    size_t at = 0;
    char32_t before = kNone;
    size_t length = 0;
    char32_t c = text.empty() ? kNone : decodeAt(text, 0, length);
    for (;;) {
        if ((at == 0 || !anchored_) && addThread(currentDense, currentSparse, current, stack, 0, before, c))
            return true;
        if (c == kNone || (current == 0 && anchored_)) return false;
        const size_t after = at + length;
        size_t afterLength = 0;
        const char32_t following = after < text.size() ? decodeAt(text, after, afterLength) : kNone;
        next = 0;
        for (size_t i = 0; i < current; ++i) {
            const uint32_t pc = currentDense[i];
            if (consumes(program_[pc], c) && addThread(nextDense, nextSparse, next, stack, pc + 1, c, following))
                return true;
        }
        std::swap(currentDense, nextDense);
        std::swap(currentSparse, nextSparse);
        current = next;
        at = after;
        before = c;
        c = following;
        length = afterLength;
    }
}

}  // namespace pw
