// libFuzzer target: a collation id (the first four bytes, little-endian) and
// char data (the rest). The id must resolve or be refused, the data must
// decode in the id's code page and in every supported code page, without a
// crash, a hang or a sanitizer report, each U+FFFD counted.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/Collations.h"
#include "values/CodePageText.h"
#include "values/TextDecoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t id = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
    pw::Bytes text(data + 4, size - 4);
    auto info = pw::describeCollation(id);
    auto codePage = pw::collationCodePage(id);
    if (info.has_value() != codePage.has_value() && !(codePage && *codePage == pw::kUtf8CodePage)) std::abort();
    pw::TextDecoding decoding;
    decoding.databaseCollationId = 872468488;
    decoding.databaseCodePage = 1252;
    pw::ColumnCodePage choice = pw::codePageForCollation(id, decoding);
    std::string out;
    pw::TextDecodeResult result = pw::appendCodePageText(out, text, choice.codePage);
    if (result.replaced > text.size()) std::abort();
    for (int32_t page : pw::supportedCodePages()) {
        out.clear();
        result = pw::appendCodePageText(out, text, page);
        if (result.replaced > text.size()) std::abort();
    }
    return 0;
}
