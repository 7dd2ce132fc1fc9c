// JSON text: the escapes of the one string escaper and the writer's
// separators and numbers.

#include <gtest/gtest.h>

#include "base/Json.h"

namespace pw {
namespace {

TEST(AppJson, StringsEscapeQuotesBackslashesAndControlCharacters) {
    std::string out;
    appendJsonString(out, std::string("a\"b\\c\n\r\t\b\f\x01\x1f", 12) + std::string(1, '\0') + "\xC3\xA4");
    EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\r\\t\\b\\f\\u0001\\u001f\\u0000\xC3\xA4\"");
    EXPECT_EQ(jsonQuote(""), "\"\"");
}

TEST(AppJson, WriterSeparatesMembersAndElements) {
    JsonWriter json;
    json.beginObject().key("n").value(int64_t(-9007199254740993)).key("u").value(uint64_t(18446744073709551615u));
    json.key("list").beginArray().value(true).null().numberText("1.5e-7").value("x").endArray();
    json.key("empty").beginObject().endObject().endObject();
    EXPECT_EQ(json.text(),
              "{\"n\":-9007199254740993,\"u\":18446744073709551615,\"list\":[true,null,1.5e-7,\"x\"],\"empty\":{}}");
}

}  // namespace
}  // namespace pw
