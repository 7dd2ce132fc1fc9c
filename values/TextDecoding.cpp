#include "values/TextDecoding.h"

#include "base/Collations.h"

namespace pw {
namespace {

constexpr int32_t kFallbackCodePage = 1252;

int32_t databaseDefault(const TextDecoding& decoding) {
    if (decoding.databaseCodePage > 0) return decoding.databaseCodePage;
    return kFallbackCodePage;
}

}  // namespace

int32_t codePageOfDatabaseCollation(uint32_t collationId) {
    if (collationId == 0) return kFallbackCodePage;
    std::optional<int32_t> codePage = findCollationCodePage(collationId);
    return codePage && *codePage > 0 ? *codePage : kFallbackCodePage;
}

ColumnCodePage codePageForCollation(uint32_t collationId, const TextDecoding& decoding) {
    ColumnCodePage result;
    result.codePage = databaseDefault(decoding);
    if (decoding.forcedCodePage) {
        result.codePage = *decoding.forcedCodePage;
        return result;
    }
    if (collationId == 0 || collationId == 0xFFFFFFFFu || collationId == decoding.databaseCollationId) return result;
    std::optional<int32_t> codePage = findCollationCodePage(collationId);
    if (!codePage) {
        result.unknownCollation = true;
        return result;
    }
    // A Unicode-only collation (code page 0) holds no 8-bit data: the
    // database's code page stands in.
    if (*codePage > 0) result.codePage = *codePage;
    return result;
}

}  // namespace pw
