#pragma once
// A strict JSON reader for the tests (RFC 8259: one value, no trailing
// commas, no comments, strings with their escapes). Written for the tests
// alone, so that what the program writes is checked by a reader that shares
// no code with it. Numbers keep their text, so that a test can tell 1 from
// 1.0 and see every digit.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pw::test {

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    std::string text;  // a number's text, or a string's UTF-8 content
    std::vector<JsonValue> items;
    std::vector<std::pair<std::string, JsonValue>> members;

    // The member named `name`; null when there is none.
    const JsonValue* member(const std::string& name) const {
        for (const auto& [key, value] : members)
            if (key == name) return &value;
        return nullptr;
    }
};

class JsonTestReader {
public:
    // Reads `text` as one JSON value with nothing but blanks after it.
    static bool parse(std::string_view text, JsonValue& out) {
        JsonTestReader reader(text);
        reader.skipBlanks();
        if (!reader.value(out, 0)) return false;
        reader.skipBlanks();
        return reader.position_ == text.size();
    }

private:
    explicit JsonTestReader(std::string_view text) : text_(text) {}

    bool atEnd() const { return position_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[position_]; }
    void skipBlanks() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')) ++position_;
    }
    bool literal(std::string_view word) {
        if (text_.substr(position_, word.size()) != word) return false;
        position_ += word.size();
        return true;
    }

    bool value(JsonValue& out, int depth) {
        if (depth > 64) return false;
        const char c = peek();
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.type = JsonValue::Type::String;
            return string(out.text);
        }
        if (c == 't' && literal("true")) {
            out.type = JsonValue::Type::Boolean;
            out.boolean = true;
            return true;
        }
        if (c == 'f' && literal("false")) {
            out.type = JsonValue::Type::Boolean;
            return true;
        }
        if (c == 'n' && literal("null")) {
            out.type = JsonValue::Type::Null;
            return true;
        }
        return number(out);
    }

    bool object(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Object;
        ++position_;
        skipBlanks();
        if (peek() == '}') {
            ++position_;
            return true;
        }
        while (true) {
            skipBlanks();
            std::string key;
            if (peek() != '"' || !string(key)) return false;
            skipBlanks();
            if (peek() != ':') return false;
            ++position_;
            skipBlanks();
            JsonValue member;
            if (!value(member, depth + 1)) return false;
            out.members.emplace_back(std::move(key), std::move(member));
            skipBlanks();
            if (peek() == ',') {
                ++position_;
                continue;
            }
            if (peek() != '}') return false;
            ++position_;
            return true;
        }
    }

    bool array(JsonValue& out, int depth) {
        out.type = JsonValue::Type::Array;
        ++position_;
        skipBlanks();
        if (peek() == ']') {
            ++position_;
            return true;
        }
        while (true) {
            skipBlanks();
            JsonValue item;
            if (!value(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            skipBlanks();
            if (peek() == ',') {
                ++position_;
                continue;
            }
            if (peek() != ']') return false;
            ++position_;
            return true;
        }
    }

    static void appendUtf8(std::string& out, uint32_t c) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }

    bool hex4(uint32_t& out) {
        if (text_.size() - position_ < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[position_++];
            out <<= 4;
            if (c >= '0' && c <= '9') out |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') out |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') out |= uint32_t(c - 'A' + 10);
            else return false;
        }
        return true;
    }

    bool string(std::string& out) {
        ++position_;  // the opening quote
        while (!atEnd()) {
            const char c = text_[position_++];
            if (c == '"') return true;
            if (uint8_t(c) < 0x20) return false;  // control characters must be escaped
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (atEnd()) return false;
            const char escape = text_[position_++];
            switch (escape) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t unit = 0;
                    if (!hex4(unit)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t low = 0;
                        if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, unit);
                    break;
                }
                default: return false;
            }
        }
        return false;
    }

    bool number(JsonValue& out) {
        const size_t start = position_;
        auto digits = [&] {
            const size_t from = position_;
            while (!atEnd() && peek() >= '0' && peek() <= '9') ++position_;
            return position_ > from;
        };
        if (peek() == '-') ++position_;
        if (peek() == '0') ++position_;
        else if (!digits()) return false;
        if (peek() == '.') {
            ++position_;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++position_;
            if (peek() == '+' || peek() == '-') ++position_;
            if (!digits()) return false;
        }
        out.type = JsonValue::Type::Number;
        out.text = std::string(text_.substr(start, position_ - start));
        return true;
    }

    std::string_view text_;
    size_t position_ = 0;
};

}  // namespace pw::test
