#pragma once
// Lost and found: data pages that belong to no table of the catalog. The
// mapping pass attributes every data page to the allocation unit its header
// names; a unit no object of the catalog selects (a dropped table's
// leftovers, a table whose catalog rows were destroyed), or one of a user
// table whose columns are all lost, is an orphan. Its
// pages are not thrown away: they are listed here and read as rows by the
// table reader (rows/LostAndFound.h).
//
// Finding orphans needs the whole-file pass (it runs on the first call).

#include <cstdint>
#include <string>
#include <vector>

#include "storage/PagePointer.h"

namespace pw {

class Database;

struct OrphanUnit {
    // The unit the pages' headers name: object id and index id.
    int32_t pageObjectId = 0;
    uint16_t pageIndexId = 0;
    uint64_t allocationUnitId = 0;
    // Its data pages, in file order.
    std::vector<PagePointer> pages;

    // "#orphan:<allocation unit id>", the name the command line and the
    // export give it.
    std::string name() const;
};

// The orphan units of the database, ascending by unit id.
std::vector<OrphanUnit> findOrphanUnits(const Database& database);

// The unit id in a name "#orphan:<unit id>"; 0 when `name` is no such name.
uint64_t orphanUnitIdOf(const std::string& name);

}  // namespace pw
