#pragma once
// A row of the record list read again with every large value read: a
// listing leaves large values unread, so the value viewer asks for the
// row's record once more, by the row's origin. The record's page is decoded
// again and the row with the same origin taken; a moved record is reached
// through the page of its forwarding stub.

#include "catalog/TableSelection.h"
#include "rows/RowBatch.h"
#include "storage/RowOrigin.h"

namespace pw {

class OpenedDatabase;

// Fills `out` (reset first) with the one row whose origin is `origin`,
// decoded with large values read. False when the page cannot be read again
// or holds no such row any more.
bool readRowAgain(const OpenedDatabase& database, const TableSelection& selection, const RowOrigin& origin,
                  RowBatch& out);

}  // namespace pw
