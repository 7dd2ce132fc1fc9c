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
// (0: no collation of its own, the database's): the forced code page when
// set; the collation's (base/Collations.h, the user's collation file first);
// the database's for an unknown id (reported) and for a Unicode-only one.
// No allocation after the first call of the process.
ColumnCodePage codePageForCollation(uint32_t collationId, const TextDecoding& decoding);

// The code page of a database whose boot page names `collationId`; 1252
// for 0, an unknown id or a Unicode-only collation.
int32_t codePageOfDatabaseCollation(uint32_t collationId);

}  // namespace pw
