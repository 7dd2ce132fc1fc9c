#pragma once
// The object definition table read into definition rows: sysobjvalues
// (object id 60) in the 2005 format, syscomments (object id 6) in SQL
// Server 2000 files. The texts of views, procedures, functions, triggers,
// defaults, check constraints and computed columns are built from them
// (catalog/DefinitionText.h).

#include <string>
#include <vector>

#include "base/MessageSink.h"
#include "base/StopSignal.h"
#include "catalog/DefinitionRow.h"
#include "catalog/TableColumn.h"
#include "catalog/TableSelection.h"
#include "storage/DamageTally.h"
#include "storage/PageStore.h"

namespace pw {

class Database;

namespace definitionText {
constexpr const char* kRetrieving = "Retrieving Objects of Sysobjvalues System Tables...........";
constexpr const char* kRetrievingDone = "Retrieving  Objects of Sysobjvalues System Tables has been done...........";
}  // namespace definitionText

// The fixed six-column layout of sysobjvalues, which the catalog does not
// describe: valclass, objid, subobjid, valnum, value, imageval.
TableLayout objectValuesLayout();

// Reads every row of the definition table. Progress and the two log lines
// go to `sink`; Stop ends the read early with the rows read so far.
std::vector<DefinitionRow> readDefinitionRows(const Database& database, const PageStore& store, MessageSink& sink,
                                              StopSignal stop = {}, DamageTally* damage = nullptr);

// (object id, column id) -> expression, for every computed column text.
ComputedColumnTexts computedColumnTexts(const std::vector<DefinitionRow>& rows);

}  // namespace pw
