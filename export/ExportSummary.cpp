#include "export/ExportSummary.h"

namespace pw {

std::string_view tableExportStatusName(TableExportStatus status) {
    switch (status) {
        case TableExportStatus::Complete: return "complete";
        case TableExportStatus::Stopped: return "stopped";
        case TableExportStatus::Failed: return "failed";
        case TableExportStatus::Skipped: return "skipped";
        case TableExportStatus::NotWritten: return "not written";
    }
    return "not written";
}

std::string tableOutcomeText(const TableExportSummary& table) {
    std::string text = table.table + ": " + std::string(tableExportStatusName(table.status));
    switch (table.status) {
        case TableExportStatus::Stopped:
        case TableExportStatus::Failed:
            text += " after row " + std::to_string(table.rows);
            if (!table.lastRowOrigin.empty()) text += " (the last written came from " + table.lastRowOrigin + ")";
            break;
        case TableExportStatus::Complete: text += ", " + std::to_string(table.rows) + " rows"; break;
        case TableExportStatus::Skipped:
        case TableExportStatus::NotWritten: break;
    }
    if (!table.note.empty()) text += "; " + table.note;
    return text;
}

const TableExportSummary* interruptedTable(const ExportSummary& summary) {
    for (const TableExportSummary& table : summary.tables)
        if (table.status == TableExportStatus::Stopped || table.status == TableExportStatus::Failed) return &table;
    return nullptr;
}

std::vector<std::string> exportOutcomeLines(const ExportSummary& summary) {
    std::vector<std::string> lines;
    size_t notWritten = 0;
    for (const TableExportSummary& table : summary.tables)
        if (table.status == TableExportStatus::NotWritten) ++notWritten;
    std::string head = !summary.ok       ? "Export failed: " + summary.error
                       : summary.stopped ? std::string("Export stopped before it was complete")
                                         : std::string("Export complete");
    head += ": " + std::to_string(summary.tables.size()) + " tables";
    if (notWritten) head += ", " + std::to_string(notWritten) + " not written";
    lines.push_back(head);
    if (const TableExportSummary* table = interruptedTable(summary))
        lines.push_back("It ended in " + tableOutcomeText(*table));
    for (const TableExportSummary& table : summary.tables)
        if (table.status == TableExportStatus::NotWritten) lines.push_back("Not written: " + table.table);
        else if (table.status == TableExportStatus::Skipped)
            lines.push_back("Skipped: " + table.table + " (" + table.note + ")");
    return lines;
}

}  // namespace pw
