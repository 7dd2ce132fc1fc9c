#include "export/TableWriter.h"

namespace pw {

void TableWriter::prepareBatch(RowBatch&, ColumnMap) const {}

bool TableWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r)
        if (!writeRow(mappedRow(rows, r, columns, scratch))) return false;
    return true;
}

}  // namespace pw
