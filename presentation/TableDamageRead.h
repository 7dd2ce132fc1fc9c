#pragma once
// Reads a table once, large values left unread, with a page store and a
// damage tally of its own, to learn what the read of that table meets (the
// display's walk reports to the database's tally, where damage met before
// is not counted again). Runs on a thread of its own; `stop` and `cancel`
// (may be null) are polled between data pages, and a read they end is
// marked incomplete.

#include <atomic>
#include <cstdint>

#include "base/StopSignal.h"
#include "presentation/TableDamage.h"
#include "rows/TableReadOptions.h"

namespace pw {

class OpenedDatabase;

TableDamage readTableDamage(const OpenedDatabase& database, int32_t tableId, const ReadChoices& choices,
                            StopSignal stop = {}, const std::atomic<bool>* cancel = nullptr);

}  // namespace pw
