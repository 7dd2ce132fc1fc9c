#pragma once
// The row images of a log's insert and delete records decoded with the
// paired data file's catalog: the record's first piece is the row as the
// page held it, decoded by the same row decoder a table read uses, column
// by column in table order. Images of index rows are not decoded.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rows/OpenedDatabase.h"
#include "storage/ByteReader.h"
#include "storage/log/LogRecord.h"

namespace pw::cli {

class LogRowImages {
public:
    explicit LogRowImages(const OpenedDatabase& database);
    ~LogRowImages();

    // The values (as the rows verb writes them; nullopt for NULL), in table
    // column order, of the row image of `record` (insert or delete on a
    // table's heap or clustered rowset); nullopt when the record is no such
    // operation or its image does not decode as a row of the table.
    using RowValues = std::vector<std::optional<std::string>>;
    std::optional<RowValues> valuesOf(const LogRecord& record, Bytes recordBytes);

private:
    struct Table;
    const Table* tableOf(uint64_t partitionId);

    const OpenedDatabase& database_;
    std::map<uint64_t, int32_t> objectByPartition_;  // heap and clustered rowsets only
    std::map<int32_t, std::unique_ptr<Table>> tables_;
};

}  // namespace pw::cli
