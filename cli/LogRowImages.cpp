#include "cli/LogRowImages.h"

#include "catalog/Database.h"
#include "rows/RowBatch.h"
#include "rows/RowDecoder.h"
#include "values/ColumnPlan.h"
#include "values/ValueText.h"

namespace pw::cli {

struct LogRowImages::Table {
    explicit Table(TablePlan tablePlan) : plan(std::move(tablePlan)), decoder(plan, decodeOptions(), nullptr) {}
    static DecodeOptions decodeOptions() {
        DecodeOptions options;
        options.readLargeValues = false;  // values outside the row are not in the log record
        return options;
    }
    TablePlan plan;
    RowDecoder decoder;
    RowBatch batch;
};

LogRowImages::LogRowImages(const OpenedDatabase& database) : database_(database) {
    for (const RowsetRow& rowset : database.catalog().contents().rowsets)
        if (rowset.indexId == 0 || rowset.indexId == 1) objectByPartition_[rowset.rowsetId] = rowset.ownerObjectId;
}

LogRowImages::~LogRowImages() = default;

const LogRowImages::Table* LogRowImages::tableOf(uint64_t partitionId) {
    auto owner = objectByPartition_.find(partitionId);
    if (owner == objectByPartition_.end()) return nullptr;
    auto found = tables_.find(owner->second);
    if (found == tables_.end()) {
        const TableSelection selection = database_.catalog().selectTable(owner->second);
        std::unique_ptr<Table> table;
        if (selection.hasRows())
            table = std::make_unique<Table>(makeTablePlan(selection.layout, database_.textDecoding()));
        found = tables_.emplace(owner->second, std::move(table)).first;
    }
    return found->second.get();
}

std::optional<LogRowImages::RowValues> LogRowImages::valuesOf(const LogRecord& record, Bytes recordBytes) {
    const auto operation = LogOperation(record.operation);
    if (!record.hasPage || (operation != LogOperation::InsertRows && operation != LogOperation::DeleteRows))
        return std::nullopt;
    Table* table = const_cast<Table*>(tableOf(record.partitionId));
    if (!table) return std::nullopt;
    const Bytes image = logRecordPiece(recordBytes, record.fixedLength, 0);
    if (image.empty()) return std::nullopt;
    RowOrigin origin;
    origin.page = PagePointer{int16_t(record.fileId), int32_t(record.pageNumber)};
    origin.slot = record.slot;
    table->batch.reset(table->plan.columns.size());
    if (!table->decoder.decode(image, origin, table->batch, nullptr) || table->batch.empty()) return std::nullopt;
    RowValues values;
    const RowView row = table->batch.row(0);
    for (size_t column = 0; column < table->plan.columns.size(); ++column)
        values.push_back(row[column].isNull() ? std::nullopt : std::optional<std::string>(valueText(row[column])));
    return values;
}

}  // namespace pw::cli
