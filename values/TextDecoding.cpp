#include "values/TextDecoding.h"

#include "app/CollationList.h"

namespace pw {
namespace {

const CollationList& collationTable() {
    static const CollationList table = loadCollationList(collationFileBesideExecutable());
    return table;
}

}  // namespace

ColumnCodePage codePageForCollation(uint32_t collationId, const TextDecoding& decoding) {
    ColumnCodePage result;
    result.codePage = decoding.databaseCodePage > 0 ? decoding.databaseCodePage : 1252;
    if (decoding.forcedCodePage) {
        result.codePage = *decoding.forcedCodePage;
        return result;
    }
    if (collationId == 0 || collationId == 0xFFFFFFFFu || collationId == decoding.databaseCollationId) return result;
    auto key = findCollationKey(collationTable(), int32_t(collationId));
    if (!key) {
        result.unknownCollation = true;
        return result;
    }
    const int32_t codePage = collationTable().at(*key).codePage;
    if (codePage > 0) result.codePage = codePage;
    return result;
}

}  // namespace pw
