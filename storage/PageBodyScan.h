#pragma once
// Finds records in a page body without the slot array: from byte 96 to the
// end of the record area, a position holds a record when its status byte
// names a data record (primary, forwarded or ghost data, in the ordinary
// form) with a column count between 1 and 1024 and every part inside the
// area. The walk moves past each record found, or one byte on where none
// starts, so it ends within one pass over the page.

#include <cstdint>
#include <functional>

#include "storage/SlottedPage.h"

namespace pw {

// `visit` gets each record's page offset and its bytes (from the record
// start to the end of the record area) and returns false to end the walk.
void scanPageBody(const SlottedPage& page, const std::function<bool(uint16_t offset, Bytes record)>& visit);

// Whether `record` parses as a plausible data record, and its length.
bool plausibleDataRecord(Bytes record, size_t& length);

}  // namespace pw
