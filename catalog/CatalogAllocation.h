#pragma once
// The way to the catalog that reads no page it does not need. The boot page
// names the first page of the allocation unit table (sysallocunits; in SQL
// Server 2000 files the index table, sysindexes); its page chain gives every
// allocation unit with its first IAM page, and the IAM chains of the system
// tables' units give their pages. A sound database is read this way from
// the boot page on, however large its files are.
//
// Nothing found this way is trusted further than it can be checked: every
// page of the unit table must be a data page of that table at the place its
// chain says, every IAM page one of its unit. The first thing that is not
// makes the whole result unusable (`problem` says what it was), and the
// caller falls back on the whole-file mapping pass. Pages the IAM chains
// list are not read here: a page of a unit's extent that turns out not to
// be the table's (one not yet used, or left over) is skipped by its reader.

#include <cstdint>
#include <string>

#include "base/StopSignal.h"
#include "storage/BootPage.h"
#include "storage/PageMaps.h"
#include "storage/PageStore.h"

namespace pw {

struct CatalogAllocation {
    // The pages the allocation gives each system table (header object id
    // 1-100, heap or clustered index), as data pages in file order.
    PageMap systemPages;
    // Whether the unit table was SQL Server 2000's index table.
    bool legacyFormat = false;
    // Why the allocation cannot be used; empty when it can.
    std::string problem;
};

// Reads the allocation of the system tables of the database whose boot page
// is `boot`, through `store` (which should record no damage: what it meets
// here is met again when the catalog is read).
CatalogAllocation readCatalogAllocation(const BootPage& boot, const PageStore& store, StopSignal stop = {});

}  // namespace pw
