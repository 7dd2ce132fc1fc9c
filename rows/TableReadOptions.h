#pragma once
// How a table is read: which records, how values are decoded, and how
// many threads decode its pages.

#include "rows/RowDecoder.h"

namespace pw {

// What the user chose to see of a table's records, passed with each read:
// deleted records (ghosts) and, with them, records carved from free space,
// and the threads that decode pages.
struct ReadChoices {
    bool deletedRecords = false;
    bool carveDeleted = false;  // only with deletedRecords
    // 0 one per processor core, 1 the single-threaded read (see below).
    unsigned decodeThreads = 0;
};

struct TableReadOptions {
    bool advancedMode = false;
    bool includeGhosts = false;
    bool carveDeleted = false;
    DecodeOptions decode;
    // Threads that decode pages while one thread reads them: 0 takes one
    // per processor core, and reads on the calling thread alone when the
    // machine has a single core; 1 reads and decodes on the calling thread.
    // Every setting delivers the same rows, damage and page order.
    unsigned decodeThreads = 0;
    // Keep the list of the data pages read (TableReader::pagesRead), eight
    // bytes a page; a reader whose caller never asks for it leaves it empty.
    bool listPagesRead = true;
};

// The decoding threads `requested` gives on this machine (0 for the
// single-threaded path).
unsigned decodeThreadsFor(unsigned requested);

}  // namespace pw
