#include "catalog/TablePagePlan.h"

#include "catalog/Database.h"
#include "storage/IamChain.h"

namespace pw {
namespace {

bool inside(const PageStore& store, PagePointer page) { return store.contains(page); }

}  // namespace

TablePagePlan planTablePages(const Database& database, const PageStore& store, const TableSelection& selection,
                             bool advancedMode, StopSignal stop, DamageTally* damage) {
    TablePagePlan plan;
    if (!selection.hasRows()) return plan;
    const int32_t objectId = selection.object.objectId;
    const DatabaseFile* file = database.file();

    if (database.legacyCatalog()) {
        // SQL Server 2000: data pages carry the table's id and index id 0.
        plan.pageObjectId = objectId;
        plan.pageIndexId = 0;
        plan.mappedPages = database.dataPagesOf(objectId);
        if (advancedMode) {
            plan.mappedOnly = true;
            return plan;
        }
        if (selection.legacyClustered && selection.legacyClustered->firstPage > 0) {
            PagePointer first{selection.legacyClustered->fileNumber, selection.legacyClustered->firstPage};
            if (inside(store, first)) plan.chainStart = first;
        }
        if (file) {
            auto iam = file->iamPageMap.find(objectId);
            if (iam != file->iamPageMap.end()) {
                // The table's IAM pages carry its id; those of its data (index
                // id 0, or 1 for a clustered index) map the data pages, not
                // those of its other indexes or its text and image values (255).
                std::vector<PageEntry> dataIams;
                for (const PageEntry& entry : iam->second)
                    if (entry.indexId <= 1) dataIams.push_back(entry);
                IamChainResult chain = iamChainPages(store, dataIams, stop);
                plan.allocatedPages = std::move(chain.pages);
                plan.allocationRead = true;
                plan.allocationBroken = chain.broken;
            }
        }
        return plan;
    }

    const AllocationUnitRow& unit = selection.unit;
    plan.pageObjectId = unit.pageObjectId();
    plan.pageIndexId = unit.pageIndexId();
    plan.mappedPages = database.dataPagesOfUnit(unit);
    if (advancedMode) {
        plan.mappedOnly = true;
        return plan;
    }
    if (unit.allocationUnitId == 0) return plan;  // no unit: only the mapped pages, as a fallback
    // A rowset that counts no rows and whose unit has neither a first page
    // nor a first IAM page is an empty table, not a damaged one: the pages
    // a truncated table left behind are shown in Advanced mode only.
    if (selection.rowset.rowCount == 0 && unit.firstPage.pageNumber == 0 && unit.firstIamPage.pageNumber == 0) {
        plan.emptyTable = true;
        return plan;
    }
    if (selection.rowset.indexId != 0 && inside(store, unit.firstPage)) plan.chainStart = unit.firstPage;
    if (unit.firstIamPage.pageNumber != 0) {
        if (inside(store, unit.firstIamPage)) {
            IamChainResult chain = iamChainPages(store, unit.firstIamPage, unit.allocationUnitId, stop);
            plan.allocatedPages = std::move(chain.pages);
            plan.allocationRead = true;
            plan.allocationBroken = chain.broken;
        } else {
            plan.allocationBroken = true;
        }
        if (plan.allocationBroken && damage)
            damage->add(DamageKind::ChainBroken, unit.firstIamPage, -1,
                        "the IAM chain of " + database.qualifiedNameOf(selection.object) + " ends in damage");
    } else if (inside(store, unit.firstPage) && selection.rowset.indexId == 0) {
        // A heap without an IAM page: its first page starts a chain.
        plan.chainStart = unit.firstPage;
    }
    return plan;
}

}  // namespace pw
