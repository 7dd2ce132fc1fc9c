#pragma once
// How the character data of one database is decoded: the database's
// collation and code page, and the code page the user forces for files
// whose catalog lies. Passed to the decoder as an argument.

#include <cstdint>
#include <optional>

namespace pw {

struct TextDecoding {
    uint32_t databaseCollationId = 0;
    int32_t databaseCodePage = 1252;
    std::optional<int32_t> forcedCodePage;
};

struct ColumnCodePage {
    int32_t codePage = 1252;
    // The collation id is not in the collation table: the database's code
    // page is used, and the caller reports the id.
    bool unknownCollation = false;
};

// The code page of character data under collation `collationId`
// (0: no collation of its own, the database's).
ColumnCodePage codePageForCollation(uint32_t collationId, const TextDecoding& decoding);

}  // namespace pw
