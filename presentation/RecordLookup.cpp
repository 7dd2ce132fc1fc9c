#include "presentation/RecordLookup.h"

#include "rows/OpenedDatabase.h"

namespace pw {
namespace {

bool sameOrigin(const RowOrigin& a, const RowOrigin& b) {
    return a.page == b.page && a.slot == b.slot && a.offset == b.offset && a.state == b.state;
}

}  // namespace

bool readRowAgain(const OpenedDatabase& database, const TableSelection& selection, const RowOrigin& origin,
                  RowBatch& out) {
    out.reset(selection.layout.columns.size());
    if (!selection.hasRows()) return false;
    TableReadOptions options = database.readOptions();
    options.decode.readLargeValues = true;
    // A carved or ghost row is read only when the reader looks for it.
    options.includeGhosts = options.includeGhosts || origin.state == RowState::Ghost;
    options.carveDeleted = options.carveDeleted || origin.state == RowState::Carved;
    std::unique_ptr<TableReader> reader = database.readTable(selection, options);
    RowBatch rows(selection.layout.columns.size());
    const PagePointer page =
        origin.state == RowState::Forwarded && origin.stubSlot >= 0 ? origin.stubPage : origin.page;
    if (!reader->readPage(page, rows)) return false;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!sameOrigin(rows.origin(r), origin)) continue;
        Value* values = out.beginRow(rows.origin(r));
        const RowView row = rows.row(r);
        for (size_t c = 0; c < row.size() && c < out.columnCount(); ++c) {
            values[c] = row[c];
            values[c].bytes = out.arena().copy(row[c].bytes);
        }
        return true;
    }
    return false;
}

}  // namespace pw
