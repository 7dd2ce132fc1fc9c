#include "catalog/TablePagePlan.h"

#include "catalog/Database.h"
#include "storage/IamChain.h"
#include "storage/PageHeader.h"

namespace pw {
namespace {

bool inside(const PageStore& store, PagePointer page) { return store.contains(page); }

}  // namespace

std::vector<PagePointer> mappedPagesOfTable(const Database& database, const TableSelection& selection,
                                            const std::string& reason, MappingCause cause) {
    if (const DatabaseFile* file = database.file()) file->requestMapping(reason, cause);
    return database.legacyCatalog() ? database.dataPagesOf(selection.object.objectId)
                                    : database.dataPagesOfUnit(selection.unit);
}

TablePagePlan planTablePages(const Database& database, const PageStore& store, const TableSelection& selection,
                             bool advancedMode, StopSignal stop, DamageTally* damage) {
    TablePagePlan plan;
    if (!selection.hasRows()) return plan;
    if (selection.orphan) {
        plan.pageObjectId = selection.unit.pageObjectId();
        plan.pageIndexId = selection.unit.pageIndexId();
        plan.orphan = true;
        plan.orphanPages = selection.orphan->pages;
        plan.rawRecords = selection.orphan->rawRecords;
        return plan;
    }
    const int32_t objectId = selection.object.objectId;
    const DatabaseFile* file = database.file();
    const std::string tableName = database.qualifiedNameOf(selection.object);
    // The pages whose headers name the table are its pages only when its
    // allocation cannot be followed (or in Advanced mode): only then does
    // the mapping pass run for them.
    auto takeMappedPages = [&](const std::string& reason, const std::vector<AllocationUnitRow>& units) {
        if (file) file->requestMapping(reason, advancedMode ? MappingCause::Asked : MappingCause::Damage);
        plan.mappedPages =
            database.legacyCatalog() ? database.dataPagesOf(objectId) : database.dataPagesOfUnit(units.front());
    };

    if (database.legacyCatalog()) {
        // SQL Server 2000: data pages carry the table's id and index id 0.
        plan.pageObjectId = objectId;
        plan.pageIndexId = 0;
        if (advancedMode) {
            takeMappedPages("Advanced mode reads the pages whose headers name " + tableName, {});
            plan.mappedOnly = true;
        }
        if (!advancedMode && selection.legacyClustered && selection.legacyClustered->firstPage > 0) {
            PagePointer first{selection.legacyClustered->fileNumber, selection.legacyClustered->firstPage};
            if (inside(store, first)) plan.chainStart = first;
        }
        const auto& dataIndexes = database.contents().legacyDataIndexes;
        auto row = dataIndexes.find(objectId);
        // As below: no first page, no IAM page and no rows is an empty table.
        if (!advancedMode && row != dataIndexes.end() && row->second.rowCount == 0 && row->second.firstPage == 0 &&
            row->second.firstIamPage.pageNumber == 0) {
            plan.emptyTable = true;
            return plan;
        }
        if (file && file->isMapped()) {
            const PageMap& iamPages = file->pageMaps().iam;
            auto iam = iamPages.find(objectId);
            if (iam != iamPages.end()) {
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
        } else if (row != dataIndexes.end() && row->second.firstIamPage.pageNumber != 0) {
            // Not mapped: the IAM chain sysindexes names for the table's data.
            const PagePointer firstIam = row->second.firstIamPage;
            if (inside(store, firstIam)) {
                IamChainResult chain =
                    iamChainPages(store, firstIam, allocationUnitIdOf(objectId, uint16_t(row->second.indexId)), stop);
                plan.allocatedPages = std::move(chain.pages);
                plan.allocationRead = true;
                plan.allocationBroken = chain.broken;
            } else {
                plan.allocationBroken = true;
            }
        }
        // Advanced mode checks the allocation after the mapped pages (see below).
        if (advancedMode) return plan;
        if (!plan.allocationRead || plan.allocationBroken)
            takeMappedPages(plan.allocationBroken ? "the IAM chain of " + tableName + " ends in damage"
                                                  : "no IAM chain for " + tableName,
                            {});
        return plan;
    }

    AllocationUnitRow unit = selection.unit;
    if (unit.allocationUnitId == 0 && selection.rowset.rowsetId != 0) {
        // The rowset's unit row is lost (a table always has an in-row unit,
        // even an empty one): that is loss, said whatever is found. The
        // server gives the in-row unit of a rowset the rowset's own id, so
        // the pages whose headers name that unit are looked for; the
        // decoder still refuses records that do not fit the table.
        unit.allocationUnitId = selection.rowset.rowsetId;
        unit.type = kInRowData;
        unit.ownerId = selection.rowset.rowsetId;
        plan.pageObjectId = unit.pageObjectId();
        plan.pageIndexId = unit.pageIndexId();
        takeMappedPages("the catalog gives " + tableName + " no allocation unit", {unit});
        if (damage) {
            const std::string counted =
                selection.catalogRowCount > 0
                    ? " (the catalog counts " + std::to_string(selection.catalogRowCount) + " rows)"
                    : std::string();
            damage->add(DamageKind::CatalogDamaged, {0, 0}, -1,
                        "the allocation unit row of " + tableName + " is lost" + counted + ": " +
                            std::to_string(plan.mappedPages.size()) + " pages whose headers name allocation unit " +
                            std::to_string(unit.allocationUnitId) +
                            " were read instead (an orphan unit whose records fit the table is listed by tables and "
                            "read as #orphan:<unit id>)");
        }
        return plan;
    }
    plan.pageObjectId = unit.pageObjectId();
    plan.pageIndexId = unit.pageIndexId();
    if (advancedMode) {
        takeMappedPages("Advanced mode reads the pages whose headers name " + tableName, {unit});
        plan.mappedOnly = true;
        // The allocation, where it can be read, is checked after the mapped
        // pages: what it gives that no header named is read or counted as
        // Standard mode would, so Advanced mode never says less.
        if (unit.firstIamPage.pageNumber != 0 && inside(store, unit.firstIamPage)) {
            IamChainResult chain = iamChainPages(store, unit.firstIamPage, unit.allocationUnitId, stop);
            plan.allocatedPages = std::move(chain.pages);
            plan.allocationRead = true;
            plan.allocationBroken = chain.broken;
        }
        return plan;
    }
    if (unit.allocationUnitId == 0) {
        // No unit: only the mapped pages, as a fallback.
        takeMappedPages("the catalog gives " + tableName + " no allocation unit", {unit});
        return plan;
    }
    // A rowset that counts no rows and whose unit has neither a first page
    // nor a first IAM page is an empty table, not a damaged one: the pages
    // a truncated table left behind are shown in Advanced mode only. (A
    // table that lost its rowset row has no count: its pages are looked
    // for by their headers.)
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
                        "the IAM chain of " + tableName + " ends in damage");
    } else if (inside(store, unit.firstPage) && selection.rowset.indexId == 0) {
        // A heap without an IAM page: its first page starts a chain.
        plan.chainStart = unit.firstPage;
    }
    if (!plan.allocationRead || plan.allocationBroken)
        takeMappedPages(plan.allocationBroken ? "the IAM chain of " + tableName + " ends in damage"
                                              : tableName + " has no IAM page",
                        {unit});
    return plan;
}

}  // namespace pw
