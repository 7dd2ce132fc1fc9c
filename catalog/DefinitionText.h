#pragma once
// Rebuilding a definition text (view, procedure, check constraint, computed
// column …) from the pieces of the object definition table.
//
// A piece with a zero byte anywhere but at its start is UTF-16LE text; any
// other piece is single-byte text of the Windows ANSI code page (1252),
// appended only when it differs from the text built so far.

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/DefinitionRow.h"

namespace pw {

// The text of every row of object `objectId`, in the rows' order. Empty
// when there is none.
std::string definitionTextFor(const std::vector<DefinitionRow>& rows, int32_t objectId);

// As above, only rows whose sub-id is also `subId` (the text of a computed
// column).
std::string definitionTextFor(const std::vector<DefinitionRow>& rows, int32_t objectId, int32_t subId);

}  // namespace pw
