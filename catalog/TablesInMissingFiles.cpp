#include "catalog/TablesInMissingFiles.h"

#include <algorithm>
#include <set>

#include "catalog/Database.h"
#include "storage/IamChain.h"

namespace pw {

std::string missingFileText(const Database& database, int16_t fileId) {
    std::string text = std::to_string(fileId);
    for (const DataFileRow& row : database.missingDataFiles())
        if (row.fileId == fileId && !row.logicalName.empty()) text += " (" + row.logicalName + ")";
    return text;
}

std::vector<TableInMissingFiles> tablesInMissingFiles(const Database& database, const PageStore& store,
                                                      StopSignal stop) {
    std::vector<TableInMissingFiles> tables;
    std::set<int16_t> missing;
    for (const DataFileRow& row : database.missingDataFiles())
        if (row.fileId > 0 && row.fileId <= INT16_MAX) missing.insert(int16_t(row.fileId));
    if (missing.empty()) return tables;

    for (const CatalogObject& object : database.objects()) {
        if (stop.requested()) break;
        if (Database::isObjectWithoutRows(object.type)) continue;
        std::set<int16_t> named;
        auto note = [&](PagePointer page) {
            if (page.pageNumber != 0 && missing.count(page.fileNumber)) named.insert(page.fileNumber);
        };
        for (const AllocationUnitRow& unit : database.allocationUnitsOf(object.objectId)) {
            note(unit.firstPage);
            note(unit.rootPage);
            note(unit.firstIamPage);
            // The chain is read where it can be: its pages may map a
            // missing file's extents from a file that is there.
            if (unit.firstIamPage.pageNumber == 0 || missing.count(unit.firstIamPage.fileNumber)) continue;
            const IamChainResult chain = iamChainPages(store, unit.firstIamPage, unit.allocationUnitId, stop);
            for (const PageList::Run& run : chain.pages.runs())
                if (missing.count(run.fileNumber)) named.insert(run.fileNumber);
        }
        if (!named.empty()) tables.push_back({object.objectId, std::vector<int16_t>(named.begin(), named.end())});
    }
    return tables;
}

}  // namespace pw
