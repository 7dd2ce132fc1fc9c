#include "presentation/ContentPanel.h"

#include <algorithm>

namespace pw {

void clearContentPanel(ContentSink& content, int columnCount) {
    if (columnCount > 0) {
        content.deleteAllRows();
        // The list keeps one empty-headed filler column after the table's.
        const int present = std::max(0, content.columnCount() - 1);
        for (int i = 0; i < std::min(columnCount, present); ++i) content.deleteColumn(0);
    }
    content.setDefinitionText(std::string());
}

bool isListedColumn(const TableColumn& column, bool legacyCatalog) {
    return legacyCatalog || column.placement.stored;
}

int setupRecordColumns(ContentSink& content, const TableLayout& layout, bool withRecordState) {
    content.deleteAllRows();
    int inserted = 0;
    for (const TableColumn& column : layout.columns) {
        if (!isListedColumn(column, layout.legacyCatalog)) continue;
        content.insertColumn(inserted, column.schema.name, kRecordColumnWidth);
        ++inserted;
    }
    if (withRecordState) {
        content.insertColumn(inserted, kRecordStateHeading, kRecordColumnWidth);
        ++inserted;
    }
    return inserted;
}

}  // namespace pw
