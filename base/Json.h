#pragma once
// JSON text: the one string escaper and a small streaming writer for the
// structured outputs (command line, row lines). Output is UTF-8; strings
// are passed through byte for byte except for '"', '\\' and the control
// characters below U+0020, which are escaped. Numbers never depend on the
// process locale.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

// Appends `text` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view text);
std::string jsonQuote(std::string_view text);

class JsonWriter {
public:
    JsonWriter& beginObject();
    JsonWriter& endObject();
    JsonWriter& beginArray();
    JsonWriter& endArray();
    JsonWriter& key(std::string_view name);
    JsonWriter& value(std::string_view text);
    JsonWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonWriter& value(const std::string& text) { return value(std::string_view(text)); }
    JsonWriter& value(int64_t number);
    JsonWriter& value(uint64_t number);
    JsonWriter& value(int number) { return value(int64_t(number)); }
    JsonWriter& value(unsigned number) { return value(uint64_t(number)); }
    JsonWriter& value(bool flag);
    JsonWriter& null();
    // A number already written as JSON number text ("1.5e-7").
    JsonWriter& numberText(std::string_view text);
    const std::string& text() const { return out_; }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

}  // namespace pw
