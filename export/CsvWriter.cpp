#include "export/CsvWriter.h"

#include <filesystem>

#include "export/ExportManifest.h"
#include "export/ExportModel.h"
#include "export/ExportNames.h"
#include "export/RowText.h"

namespace pw {

CsvWriter::CsvWriter(ExportOptions options) : options_(std::move(options)) {}

CsvWriter::~CsvWriter() {
    if (out_) std::fclose(out_);
}

bool CsvWriter::write(const std::string& text) {
    if (!out_ || std::fwrite(text.data(), 1, text.size(), out_) != text.size()) failed_ = true;
    return !failed_;
}

TableStart CsvWriter::beginTable(const TableSchema& table) {
    std::error_code ec;
    path_ = (std::filesystem::path(options_.outputPath) / (safeFileName(table.outputName) + ".csv")).string();
    if (!options_.overwrite && std::filesystem::exists(path_, ec)) {
        error_ = path_ + " exists; not overwritten";
        existingOutput_ = path_;
        return TableStart::Failed;
    }
    if (!manifestChecked_) {
        // The manifest of an earlier export is replaced only when files may be.
        manifestChecked_ = true;
        const std::string manifest = (std::filesystem::path(options_.outputPath) / kManifestFile).string();
        if (!options_.overwrite && std::filesystem::exists(manifest, ec)) {
            error_ = manifest + " exists; not overwritten";
            existingOutput_ = manifest;
            return TableStart::Failed;
        }
    }
    out_ = std::fopen(path_.c_str(), "wb");
    // Written in large pieces: a few write calls per megabyte, not one per page of rows.
    if (out_) std::setvbuf(out_, nullptr, _IOFBF, size_t(1) << 20);
    if (!out_) {
        // The folder is writable (the export made it): the name is this table's problem.
        error_ = "cannot write " + path_;
        std::error_code folderError;
        return std::filesystem::is_directory(options_.outputPath, folderError) ? TableStart::Skipped
                                                                               : TableStart::Failed;
    }
    failed_ = false;
    std::vector<std::string> names;
    for (const TableColumn& column : table.columns) names.push_back(column.schema.name);
    line_.clear();
    appendHeaderLine(line_, names, RowTextFormat::Csv);
    if (!write(line_)) {
        error_ = "writing " + path_ + " failed";
        return TableStart::Failed;
    }
    return TableStart::Ready;
}

bool CsvWriter::writeRow(const RowView& row) {
    for (const Value& value : row)
        if (!value.isNull() && !isWritableValue(value)) ++undecodable_;
    line_.clear();
    appendRowLine(line_, row, RowTextFormat::Csv);
    if (!write(line_)) error_ = "writing " + path_ + " failed";
    return !failed_;
}

void CsvWriter::prepareBatch(RowBatch& rows, ColumnMap columns) const {
    PreparedRows& lines = rows.prepared();
    std::vector<Value> scratch;
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowView row = mappedRow(rows, r, columns, scratch);
        for (const Value& value : row)
            if (!value.isNull() && !isWritableValue(value)) ++lines.count;
        appendRowLine(lines.bytes, row, RowTextFormat::Csv);
        lines.ends.push_back(uint32_t(lines.bytes.size()));
    }
}

bool CsvWriter::writeBatch(const RowBatch& rows, ColumnMap columns) {
    const PreparedRows& lines = rows.prepared();
    if (lines.ends.size() != rows.size()) return TableWriter::writeBatch(rows, columns);  // not prepared
    undecodable_ += lines.count;
    if (!write(lines.bytes)) error_ = "writing " + path_ + " failed";
    return !failed_;
}

bool CsvWriter::endTable() {
    if (out_) {
        failed_ |= std::fclose(out_) != 0;
        out_ = nullptr;
    }
    if (failed_) error_ = "writing " + path_ + " failed";
    return !failed_;
}

}  // namespace pw

namespace pw {

bool CsvWriter::writeOutcome(const ExportSummary& summary) {
    if (out_) {
        // The table that failed: what it holds stays.
        std::fclose(out_);
        out_ = nullptr;
    }
    const std::string manifest = (std::filesystem::path(options_.outputPath) / kManifestFile).string();
    std::error_code ec;
    if (!summary.existingOutput.empty() && summary.existingOutput == manifest) return false;
    std::string text;
    appendHeaderLine(text, manifestColumnNames(), RowTextFormat::Csv);
    for (const ManifestRow& row : manifestRows(summary)) {
        size_t field = 0;
        auto add = [&](const std::string& value) {
            if (field++) text += ',';
            appendCsvField(text, value);
        };
        add(row.table);
        add(row.outputName);
        add(row.status);
        add(std::to_string(row.rowsWritten));
        add(std::to_string(row.undecodableValues));
        add(std::to_string(row.damageCount));
        add(row.damage);
        add(row.stoppedAt);
        add(row.columnsLeftOut);
        add(row.note);
        text += lineEnd(RowTextFormat::Csv);
    }
    FILE* out = std::fopen(manifest.c_str(), "wb");
    bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (out) written = std::fclose(out) == 0 && written;
    if (!written && error_.empty()) error_ = "writing " + manifest + " failed";
    return written;
}

}  // namespace pw
