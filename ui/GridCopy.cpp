#include "ui/GridCopy.h"

#include <algorithm>
#include <set>

#include "catalog/SqlName.h"
#include "export/SqlLiteral.h"
#include "presentation/ClipboardText.h"
#include "ui/RecordGridModel.h"

namespace pw::ui {

CellBlock cellBlockOf(const QModelIndexList& selected) {
    std::set<int> rows, columns;
    for (const QModelIndex& index : selected) {
        rows.insert(index.row());
        columns.insert(index.column());
    }
    return CellBlock{std::vector<int>(rows.begin(), rows.end()), std::vector<int>(columns.begin(), columns.end())};
}

QString clipboardText(const RecordGridModel& model, const CellBlock& block) {
    std::vector<std::string> headings;
    for (int column : block.columns) headings.push_back(model.headingText(column).toStdString());
    std::vector<std::vector<std::string>> rows;
    rows.reserve(block.rows.size());
    for (int row : block.rows) {
        std::vector<std::string> cells;
        for (int column : block.columns) cells.push_back(model.fullText(row, column).toStdString());
        rows.push_back(std::move(cells));
    }
    return QString::fromStdString(formatClipboardTable(headings, rows));
}

QString insertStatements(const RecordGridModel& model, const CellBlock& block) {
    const auto& page = model.page();
    if (!page) return QString();
    std::vector<int> columns;
    for (int column : block.columns)
        if (model.listedColumn(column) >= 0) columns.push_back(column);
    if (columns.empty()) return QString();
    std::string head = "INSERT INTO " + bracketName(page->schemaName.empty() ? "dbo" : page->schemaName) + "." +
                       bracketName(page->tableName) + " (";
    for (size_t i = 0; i < columns.size(); ++i)
        head += (i ? ", " : "") + bracketName(model.headingText(columns[i]).toStdString());
    head += ") VALUES (";
    std::string statements;
    bool unwritten = false;
    for (int row : block.rows) {
        statements += head;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i) statements += ", ";
            const Value* value = model.valueAt(model.index(row, columns[i]));
            if (!value) {
                statements += "NULL";
                continue;
            }
            if (!appendSqlLiteral(statements, *value)) unwritten = true;
        }
        statements += ");\r\n";
    }
    if (unwritten)
        statements =
            "-- Values that could not be written as what they are (large values this listing left unread, "
            "bytes that do not fit their type) are written NULL.\r\n" +
            statements;
    return QString::fromStdString(statements);
}

}  // namespace pw::ui
