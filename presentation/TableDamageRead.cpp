#include "presentation/TableDamageRead.h"

#include <algorithm>
#include <set>
#include <utility>

#include "catalog/Database.h"
#include "rows/OpenedDatabase.h"
#include "rows/TableReader.h"
#include "storage/PageStore.h"

namespace pw {

TableDamage readTableDamage(const OpenedDatabase& database, int32_t tableId, const ReadChoices& choices,
                            StopSignal stop, const std::atomic<bool>* cancel) {
    TableDamage damage;
    damage.tableId = tableId;
    const TableSelection selection = database.selectTable(tableId);
    damage.tableName = database.catalog().qualifiedNameOf(selection.object);
    damage.catalogRows = selection.catalogRowCount;
    if (!selection.hasRows()) return damage;

    DamageTally tally;
    PageStore store(database.file(), &tally);
    TableReadOptions options = database.readOptions(choices);
    options.decode.readLargeValues = false;
    options.listPagesRead = true;
    TableReader reader(database.catalog(), store, selection, database.textDecoding(), options, stop, &tally);
    bool cancelled = false;
    const TableReadResult result = reader.read([&](const RowBatch& rows) {
        for (size_t r = 0; r < rows.size(); ++r) {
            const RowState state = rows.origin(r).state;
            if (state == RowState::Live || state == RowState::Forwarded || state == RowState::Suspect)
                ++damage.rowsRead;
        }
        cancelled = cancel && cancel->load();
        return !cancelled;
    });
    damage.complete = !result.stopped && !cancelled;
    takeTally(damage, tally);
    // A page where the chain broke that the allocation did not yield
    // either: its rows are not among those read.
    std::set<std::pair<int32_t, int32_t>> read;
    for (PagePointer page : reader.pagesRead()) read.insert({page.fileNumber, page.pageNumber});
    for (const DamageEntry& entry : damage.entries) {
        if (entry.kind != DamageKind::ChainBroken || entry.page.pageNumber == 0) continue;
        if (read.count({entry.page.fileNumber, entry.page.pageNumber}) > 0) continue;
        const bool known = std::any_of(
            damage.brokenChainPagesUnread.begin(), damage.brokenChainPagesUnread.end(), [&](PagePointer page) {
                return page.fileNumber == entry.page.fileNumber && page.pageNumber == entry.page.pageNumber;
            });
        if (!known) damage.brokenChainPagesUnread.push_back(entry.page);
    }
    return damage;
}

}  // namespace pw
