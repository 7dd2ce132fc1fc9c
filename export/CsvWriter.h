#pragma once
// One CSV file per table, in the dialect of export/RowText.h (RFC 4180,
// UTF-8, CR LF line ends, a header row of column names): every value is
// written through the one formatter; NULL is an empty unquoted field and
// an empty text a quoted empty field. The file is named after the table's
// output name ("Orders.csv", "Sales.Orders.csv"). Beside them, however the
// export ended, the manifest "_export.csv": the export's account, one line
// per table (export/ExportManifest.h), in the same dialect.

#include <cstdio>
#include <string>

#include "export/ExportOptions.h"
#include "export/TableWriter.h"

namespace pw {

class CsvWriter : public TableWriter {
public:
    explicit CsvWriter(ExportOptions options);
    ~CsvWriter() override;

    TableStart beginTable(const TableSchema& table) override;
    bool writeRow(const RowView& row) override;
    // The rows' lines, made ahead; writeBatch writes them as they are.
    void prepareBatch(RowBatch& rows, ColumnMap columns) const override;
    bool writeBatch(const RowBatch& rows, ColumnMap columns) override;
    bool endTable() override;
    bool finish(const std::vector<TableSchema>&, const std::vector<ModuleDefinition>&) override { return true; }
    bool writeOutcome(const ExportSummary& summary) override;

    static constexpr const char* kManifestFile = "_export.csv";
    std::string currentPath() const override { return path_; }

private:
    bool write(const std::string& text);

    ExportOptions options_;
    FILE* out_ = nullptr;
    std::string path_;
    std::string line_;
    bool failed_ = false;
    bool manifestChecked_ = false;
};

}  // namespace pw
