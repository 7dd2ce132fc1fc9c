#pragma once
// What the user asked the export to write, and where.

#include <cstdint>
#include <string>
#include <vector>

namespace pw {

enum class ExportTarget { SqlScript, Csv, Sqlite, Postgres, MariaDb };

struct ExportOptions {
    ExportTarget target = ExportTarget::SqlScript;
    // A folder for scripts and CSV files; a file for SQLite; the server's
    // address for PostgreSQL and MariaDB (see export/ServerAddress.h).
    std::string outputPath;
    // The one script's file (SQL target without scriptPerTable); empty:
    // <outputPath>/<databaseName>.sql.
    std::string scriptFile;
    // Tables to export by object id; empty means every user table.
    std::vector<int32_t> tableIds;
    bool schemaOnly = false;         // "Export with only schema"
    bool compatibleInserts = false;  // "Create Compatible queries(Support older version)": one row per INSERT
    bool keepMaxLength = true;       // "Save maximum length of column": max types stay (max)
    bool saveCollation = false;      // "Save Collation of columns which are set manually"
    bool scriptPerTable = false;     // one .sql file per table instead of one per database
    bool overwrite = false;          // replace existing output files (--force / confirmed)
    // With every table: the orphan allocation units the whole-file pass
    // found (when it ran) as tables lost_and_found_1 …
    bool lostAndFound = true;
    // Each table gains the columns _file, _page, _slot and _state: where
    // each row was found and how (live, ghost, carved, forwarded, orphan).
    bool provenance = false;
    // Server targets: put before each source schema's name ("" keeps them).
    std::string serverSchemaPrefix;
    std::string databaseName;  // names the script file and the script's header
    std::string sourcePath;    // the data file the rows came from
};

}  // namespace pw
