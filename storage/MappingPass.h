#pragma once
// The whole-file mapping pass: every page of every file read once, in file
// order, and attributed to the object id its header names (PageMaps). The
// pass reads a file through a walker the caller gives (the files on disk in
// large sequential reads, or the pages a backup holds), so one pass serves
// both.

#include <cstdint>
#include <functional>
#include <vector>

#include "base/JobControl.h"
#include "base/StopSignal.h"
#include "storage/ByteReader.h"
#include "storage/PageMaps.h"
#include "storage/PageSource.h"

namespace pw {

// Who a pass answers to: its Stop and where its progress goes.
struct PassControl {
    StopSignal stop;
    MessageSink* sink = nullptr;
};

// Hands the pages of file `fileId` that it holds, of [0, pageCount), to
// `visit(index, bytes)` in order; `visit` returns false to end the walk,
// and a walk over pages it does not hold ends at `stop`.
using MappedPageVisitor = std::function<bool(uint64_t index, Bytes page)>;
using FilePageWalker =
    std::function<void(int16_t fileId, uint64_t pageCount, StopSignal stop, const MappedPageVisitor& visit)>;

// How a page's file number is taken: `fromHeaders` keeps the number every
// page's header names (a backup's pages, placed by their headers);
// otherwise the primary file's pages keep theirs and a secondary file's
// pages take the number it is registered under.
struct MappedFileNumbers {
    bool fromHeaders = false;
};

// Maps every file of `files` into `maps` (emptied first), reporting progress
// and status texts to the control's sink; Stop ends the pass (what was
// mapped is kept, marked stopped). False when no page of a database was
// found: no system page, or no page at its own place.
bool mapFiles(PageMaps& maps, const std::vector<SourceFile>& files, const FilePageWalker& walk,
              MappedFileNumbers numbers, const PassControl& control);

// Adds the pages of one more file (a secondary file registered after the
// pass) to `maps`.
void mapAddedFile(PageMaps& maps, int16_t fileId, uint64_t pageCount, const FilePageWalker& walk,
                  MappedFileNumbers numbers, const PassControl& control);

}  // namespace pw
