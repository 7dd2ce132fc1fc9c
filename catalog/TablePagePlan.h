#pragma once
// Where the rows of a table are to be read from, worked out from the
// catalog before any data page is read:
// - Standard mode follows the table's own structures: the page chain of a
//   clustered index from its first page, then every page the allocation
//   (IAM chain) gives the table's unit that the chain did not reach; when
//   both fail, the pages the mapping pass attributed to the unit.
// - Advanced mode trusts no allocation structure: the pages whose headers
//   name the table's unit, in file order.
// - An orphan unit (lost and found) is read over its own pages alone
//   (TableSelection::orphan).
// Every list is checked page by page when read: a page feeds the table only
// when its header names the table's allocation unit.

#include <cstdint>
#include <optional>
#include <vector>

#include "base/StopSignal.h"
#include "catalog/TableSelection.h"
#include "storage/DamageTally.h"
#include "storage/DatabaseFile.h"
#include "storage/PageList.h"
#include "storage/PagePointer.h"
#include "storage/PageStore.h"

namespace pw {

class Database;
class DatabaseFile;

enum class PageListSource : uint8_t { None, PageChain, Allocation, PageMap };

struct TablePagePlan {
    // The allocation unit the table's data pages carry in their headers:
    // object id and index id (index id 0 is also accepted for unit index id
    // 1: clustered data pages written by SQL Server 2000).
    int32_t pageObjectId = 0;
    uint16_t pageIndexId = 0;
    // The first page of a clustered index's page chain, walked first.
    std::optional<PagePointer> chainStart;
    // The pages the allocation gives the unit, in allocation order (a page
    // may repeat), as runs.
    PageList allocatedPages;
    bool allocationRead = false;    // an IAM chain was read
    bool allocationBroken = false;  // it ended in damage
    // The pages the mapping pass attributed to the unit, in file order:
    // listed only where they are read (Advanced mode, or an allocation that
    // cannot be followed), and the pass runs for them then.
    std::vector<PagePointer> mappedPages;
    // Advanced mode: only the mapped pages are read.
    bool mappedOnly = false;
    // The catalog says the table is empty and it has no pages at all.
    bool emptyTable = false;
    // An orphan unit: only `orphanPages` are read, unchecked by allocation
    // and PFS, each taken only when its header names the unit and its own
    // place (a page that names another is no page of it); nothing met on
    // them is counted as damage, and their rows take state orphan.
    bool orphan = false;
    std::vector<PagePointer> orphanPages;
    // With `orphan`: the records are read raw (OrphanPages::rawRecords).
    bool rawRecords = false;

    // Whether a page whose header says (objectId, indexId) is one of the table's.
    bool ownsPage(int32_t objectId, uint16_t indexId) const {
        if (objectId != pageObjectId) return false;
        return indexId == pageIndexId || (indexId == 0 && pageIndexId == 1);
    }
};

// The pages whose headers name the table's unit, found by the whole-file
// pass (run now, `reason` saying why, when it has not run yet: as damage
// met by the fast path, or because it was asked for). For a table whose
// allocation led to pages that are not its own, the pass finds where its
// pages really are; for the deleted-record scan, the pages it let go of.
std::vector<PagePointer> mappedPagesOfTable(const Database& database, const TableSelection& selection,
                                            const std::string& reason, MappingCause cause = MappingCause::Damage);

TablePagePlan planTablePages(const Database& database, const PageStore& store, const TableSelection& selection,
                             bool advancedMode, StopSignal stop = {}, DamageTally* damage = nullptr);

}  // namespace pw
