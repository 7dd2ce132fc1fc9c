#pragma once
// Feeds the pages of one system table to its row reader. A system table is
// found by the object id its pages carry in their headers: the reader for
// object id n takes the list of pages of n (the mapping pass's, or the one
// its allocation gives) and reads each page in list order. Only data pages
// whose header names the table are read: the mapping pass's list also holds
// the table's IAM and index pages, whose records are no rows of the table
// (an IAM page's bitmap would read as a nameless object), and the
// allocation's list holds every page of the table's extents, used or not.

#include <cstdint>
#include <functional>

#include "base/StopSignal.h"
#include "storage/PageMaps.h"
#include "storage/PageStore.h"
#include "storage/SlottedPage.h"

namespace pw {

class CatalogReader {
public:
    // `systemPages` and `source` must outlive the reader.
    CatalogReader(const PageMap& systemPages, const PageSource& source, DamageTally* damage, StopSignal stop)
        : systemPages_(systemPages), store_(source, damage), stop_(stop) {}

    const PageStore& store() const { return store_; }

    // Reads every data page listed for `objectId` and hands each to `read`.
    // A page that cannot be read is skipped; an id without pages means an
    // empty table.
    void feed(int32_t objectId, const std::function<void(const SlottedPage&)>& read) const;

private:
    const PageMap& systemPages_;
    PageStore store_;
    StopSignal stop_;
};

// Whether a page read from a system table's list is one of its data pages.
bool isSystemTableDataPage(const PageHeader& header, int32_t objectId);

}  // namespace pw
