#pragma once
// The page-origin probe: where the pages of a file start. A file whose size
// is no whole number of pages holds stray bytes at its start (the pages
// start at the remainder) or at its end (they start at byte 0). The probe
// looks for a page that names its own place, first at the given origin,
// then at byte 0.

#include <cstdint>

#include "base/JobControl.h"
#include "storage/ByteReader.h"
#include "storage/FileHandle.h"

namespace pw {

// Where the probe found a page carrying its own page number.
enum class ProbeResult { NoMatch, MatchAtOrigin, MatchAtZero };

// A page of a database at position `index`: a header of version 1, a known
// page type and its own page number. Four bytes equal to the position alone
// also occur inside rows (a cut file read at the wrong origin met them).
bool namesItsOwnPlace(Bytes page, uint64_t index);

// The probe over an open file of `pageCount` pages: pass A at `origin`,
// pass B at 0 (only when `origin` is not 0). Reports progress to the job's
// sink and ends early at its Stop (NoMatch).
ProbeResult probePageOrigin(const FileHandle& file, uint64_t pageCount, uint64_t origin, const JobControl& job);

}  // namespace pw
