#pragma once
// Feeds the pages of one system table to its row reader. A system table is
// found by the object id its pages carry in their headers: the reader for
// object id n takes the mapping pass's list of system pages of n and reads
// each data page in list order. The list also holds the table's IAM and
// index pages; their records are no rows of the table (an IAM page's bitmap
// would read as a nameless object), so only pages of type 1 are read.

#include <cstdint>
#include <functional>

#include "app/StopSignal.h"
#include "storage/DatabaseFile.h"
#include "storage/PageStore.h"
#include "storage/SlottedPage.h"

namespace pw {

class CatalogReader {
public:
    CatalogReader(const DatabaseFile& file, DamageTally* damage, StopSignal stop)
        : file_(file), store_(file, damage), stop_(stop) {}

    const PageStore& store() const { return store_; }

    // Reads every data page listed for `objectId` and hands each to `read`.
    // A page that cannot be read is skipped; an id without pages means an
    // empty table.
    void feed(int32_t objectId, const std::function<void(const SlottedPage&)>& read) const;

private:
    const DatabaseFile& file_;
    PageStore store_;
    StopSignal stop_;
};

}  // namespace pw
