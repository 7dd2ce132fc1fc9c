#include "export/TableWriter.h"

namespace pw {

RowView mappedRow(const RowBatch& rows, size_t index, ColumnMap columns, std::vector<Value>& scratch) {
    RowView row = rows.row(index);
    if (!columns) return row;
    scratch.resize(columns->size());
    for (size_t c = 0; c < columns->size(); ++c) scratch[c] = (*columns)[c] < row.size() ? row[(*columns)[c]] : Value::null();
    return RowView(scratch.data(), scratch.size(), &rows.origin(index));
}

void TableWriter::prepareBatch(RowBatch&, ColumnMap) const {}

bool TableWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r)
        if (!writeRow(mappedRow(rows, r, columns, scratch))) return false;
    return true;
}

}  // namespace pw
