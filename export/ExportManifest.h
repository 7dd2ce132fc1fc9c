#pragma once
// The export's account as a table: one row per table of the export, the
// same columns in SQLite's table _export and in the CSV folder's
// _export.csv:
//   table            "schema.name" as written
//   output_name      the table's name in the output (SQLite table, CSV file)
//   status           complete, stopped, failed, skipped, not written
//   rows_written     rows in the output
//   undecodable_values  values written as NULL because they could not be decoded
//   damage_count     damage entries the table's read met
//   damage           their kinds and counts ("2 torn pages, …")
//   stopped_at       for a stopped or failed table: the row it ended after
//                    and where that row came from
//   columns_left_out the columns the output does not hold, each with why
//   note             why a table was skipped, names replaced, the error

#include <cstdint>
#include <string>
#include <vector>

#include "export/ExportSummary.h"

namespace pw {

struct ManifestRow {
    std::string table;
    std::string outputName;
    std::string status;
    uint64_t rowsWritten = 0;
    uint64_t undecodableValues = 0;
    uint64_t damageCount = 0;
    std::string damage;
    std::string stoppedAt;
    std::string columnsLeftOut;
    std::string note;
};

// The column names, in order.
const std::vector<std::string>& manifestColumnNames();

std::vector<ManifestRow> manifestRows(const ExportSummary& summary);

// "TotalDue (computed, not persisted: …); …": the columns left out.
std::string leftOutColumnsText(const std::vector<LeftOutColumn>& columns);

}  // namespace pw
