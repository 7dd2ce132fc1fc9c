#pragma once
// The one options record of the application, filled by the options dialog
// (or the command line) before a run and read by the engine.

#include <cstdint>
#include <optional>
#include <string>

#include "base/CollationList.h"

namespace pw {

enum class RecoveryMode : int32_t { Standard = 1, Advanced = 2 };

struct RecoveryOptions {
    std::string mdfPath;
    int32_t recoveryMode = 0;    // 2 = Advanced, anything else Standard
    bool legacyCatalog = false;  // "Is SQL 2000": recorded only; the run detects the catalog form
    bool showDeleted = false;
    bool showAdvancedDeleted = false;
    std::string logFolder;  // always ends with a separator once set by the dialog
    // Collations the user chose to list (the desktop application loads
    // collation.txt here for its manual choice); they win over the compiled
    // table of base/Collations.h. Empty: the compiled table alone.
    CollationList collations;
    bool autoDetectCollation = true;
    int64_t manualCollationId = 0;
    // The user's code page for every char/varchar/text value of the run
    // (one of values/CodePageText.h's supported pages), for files whose
    // catalog names the wrong collation; unset: each column's collation decides.
    std::optional<int32_t> forcedCodePage;
    // Threads that decode a table's pages: 0 one per processor core (none
    // besides the reading thread on a single core), 1 the single-threaded
    // read. Every setting gives the same rows in the same order.
    unsigned decodeThreads = 0;

    bool advancedMode() const { return recoveryMode == int32_t(RecoveryMode::Advanced); }
};

}  // namespace pw
