#include "export/ExportManifest.h"

namespace pw {

const std::vector<std::string>& manifestColumnNames() {
    static const std::vector<std::string> names = {
        "table",        "output_name", "status",     "rows_written",     "undecodable_values",
        "damage_count", "damage",      "stopped_at", "columns_left_out", "note"};
    return names;
}

std::string leftOutColumnsText(const std::vector<LeftOutColumn>& columns) {
    std::string text;
    for (const LeftOutColumn& column : columns)
        text += (text.empty() ? "" : "; ") + column.name + " (" + column.reason + ")";
    return text;
}

std::vector<ManifestRow> manifestRows(const ExportSummary& summary) {
    std::vector<ManifestRow> rows;
    rows.reserve(summary.tables.size());
    for (const TableExportSummary& table : summary.tables) {
        ManifestRow row;
        row.table = table.table;
        row.outputName = table.outputName;
        row.status = std::string(tableExportStatusName(table.status));
        row.rowsWritten = table.rows;
        row.undecodableValues = table.undecodableValues;
        row.damageCount = table.damage.total();
        row.damage = table.damage.empty() ? std::string() : table.damage.summary();
        if (table.status == TableExportStatus::Stopped || table.status == TableExportStatus::Failed)
            row.stoppedAt = "after row " + std::to_string(table.rows) +
                            (table.lastRowOrigin.empty() ? std::string() : " (from " + table.lastRowOrigin + ")");
        row.columnsLeftOut = leftOutColumnsText(table.leftOutColumns);
        row.note = table.note;
        if (table.status == TableExportStatus::Failed && !summary.error.empty())
            row.note = summary.error + (row.note.empty() ? "" : "; " + row.note);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace pw
