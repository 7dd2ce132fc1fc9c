#pragma once
// SQL Server collations by their 32-bit collation id: the name and the code
// page of the char/varchar/text data.
//
// The id is read by its structure, so every combination of a known
// designator (or SQL sort order), comparison flags and version resolves,
// not only the names listed somewhere:
//
//   bits  0-11  Windows collation designator index
//   bit   12    ignore case (_CI)        bit 13  ignore accent (_AI)
//   bit   14    ignore kana type         bit 15  ignore width
//               (clear: _KS)                     (clear: _WS)
//   bit   16    _BIN                     bit 17  _BIN2
//   bit   18    _UTF8 (char data is UTF-8 whatever the designator)
//   bits 20-23  version: 0 (2000), 1 (_90), 2 (_100), 3 (_140)
//   bits 24-31  SQL collation sort order id; 0 for a Windows collation
//
// tools/make_collation_list.py records how each field was established and
// generates the designator and sort order tables (base/CollationTable.cpp).
//
// The compiled table needs no file. The list file "collation.txt" of the
// executable (beside it, or in ../share/pagewright when installed; name TAB
// id TAB code page, see base/CollationList.h) is an
// optional user extension: it is read once, at the first lookup through
// findCollation / findCollationCodePage, and an entry there that differs
// from the compiled table (or names an id the table does not know) wins.
// describeCollation / collationCodePage read the compiled table only.
//
// Every function here is safe to call from several threads.

#include <cstdint>
#include <optional>
#include <string>

#include "base/CollationList.h"

namespace pw {

constexpr int32_t kUtf8CodePage = 65001;

struct CollationIdFields {
    uint32_t designatorIndex = 0;  // bits 0-11
    bool ignoreCase = false;
    bool ignoreAccent = false;
    bool ignoreKana = false;
    bool ignoreWidth = false;
    bool binary = false;
    bool binary2 = false;
    bool utf8 = false;
    uint32_t version = 0;  // bits 20-23
    uint32_t sortId = 0;   // bits 24-31
};

// Splits an id into its fields; never fails.
CollationIdFields parseCollationId(uint32_t collationId);

struct CollationInfo {
    std::string name;
    int32_t codePage = 0;  // 0: a Unicode-only collation (no char data)
};

// The compiled table: name and code page of a SQL collation (known sort
// order id) or a Windows collation (known designator index, version 0-3).
// Nothing for id 0, unknown sort orders or designators, versions above 3,
// and for _BIN together with _BIN2.
std::optional<CollationInfo> describeCollation(uint32_t collationId);

// The code page alone, without building a name (no allocation): as
// describeCollation, and 65001 for any Windows collation with the _UTF8 bit
// even when its designator is unknown.
std::optional<int32_t> collationCodePage(uint32_t collationId);

// As the two above, the user's collation file first (see the top).
std::optional<CollationInfo> findCollation(uint32_t collationId);
std::optional<int32_t> findCollationCodePage(uint32_t collationId);

// As findCollation, with the entries of `overrides` (keyed by the id read as
// a signed number, as the list file writes it) before everything else.
std::optional<CollationInfo> findCollation(uint32_t collationId, const CollationList& overrides);

// The name of a collation id for messages: the collation's name, else
// "collation id N".
std::string formatCollationName(uint32_t collationId);

}  // namespace pw
