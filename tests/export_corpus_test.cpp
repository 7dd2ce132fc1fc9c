// Northwind and pubs exported to SQLite, CSV and T-SQL and read back: every
// table's rows equal the truth rows, compared as multisets. Every cell is
// compared as text: integers, decimals, money and date-times exactly as the
// truth writes them; float and real as the shortest digits of the value
// read back (at the column's own precision); bit as 1/0 in SQLite.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "export/Exporter.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"

namespace pw {
namespace {

using Cells = std::vector<std::string>;
// The text a NULL cell takes on both sides of the comparison. A SQLite NULL and an empty, unquoted
// CSV field both become it. A stored text "\N" cannot collide with it, because escaped() doubles
// its backslash to "\\N".
const std::string kNull = "\\N";

// Opened in binary mode, so a CR before each LF stays at the end of the line. getline splits on LF
// only and still returns a last line that has no LF. A file that cannot be opened gives no lines.
std::vector<std::string> readLines(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Always yields at least one cell: n tabs give n+1 cells, and an empty line gives one empty cell.
// For example, "a\t\tb" splits to {"a", "", "b"}.
Cells splitTabs(const std::string& line) {
    Cells cells;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return cells;
}

// The escaping of the truth files: backslash, tab, LF, CR.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            // Backslash is escaped too, so every backslash in data appears doubled and kNull's
            // single backslash only ever means NULL.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// The shortest text of a floating value read back, at single precision
// for real columns.
std::string floatingText(double value, bool singlePrecision) {
    // With no format argument, to_chars writes the shortest digits that read back to the same
    // value. Narrowing to float first makes a real's 0.1f, read back as the double
    // 0.100000001490116..., print as "0.1".
    char buffer[64];
    auto result = singlePrecision ? std::to_chars(buffer, buffer + sizeof buffer, float(value))
                                  : std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The scale of a money or decimal column ("money", "decimal(8,2)"); -1
// for other types.
int numberScale(const std::string& sqlType) {
    // Both money types are treated as four decimals.
    if (sqlType == "money" || sqlType == "smallmoney") return 4;
    // rfind at position 0 is a prefix test; a type that is neither money nor decimal/numeric gets
    // -1 and is compared as a plain number.
    if (sqlType.rfind("decimal(", 0) != 0 && sqlType.rfind("numeric(", 0) != 0) return -1;
    const size_t comma = sqlType.find(',');
    // For "decimal(8,2)", the text after the comma is "2)", and stoi stops at ')' to give 2.
    // "decimal(8)" has no comma and gives scale 0.
    return comma == std::string::npos ? 0 : std::stoi(sqlType.substr(comma + 1));
}

// A number of at most 15 significant digits, at `scale` decimals.
std::string numberText(double value, int scale) {
    // %f of a large double can print over 300 integer digits, so the buffer is sized for that plus
    // the decimals. For example, 18.0 at scale 4 prints "18.0000", rounded to the nearest last
    // digit.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", scale, value);
    return buffer;
}

// header is the first line of a truth .tsv, and rows are the remaining lines split on tabs. A
// row's width is not checked against the header here.
struct Table {
    Cells header;
    std::vector<Cells> rows;
};

// file is the corpus file to open; variant names the directory under truth/rows that holds its
// expected rows.
struct Variant {
    std::string file, variant;
};

// Rereads MANIFEST.tsv on each call. The first row naming the file decides the answer, and a file
// absent from the manifest counts as a data file.
bool isBackup(const std::string& file) {
    for (const auto& row : test::readTsv(test::corpusDir() / "MANIFEST.tsv"))
        if (row.count("file") && row.at("file") == file) return row.count("kind") && row.at("kind") == "backup";
    return false;
}

// The variants whose corpus file is a data file (this reader opens data
// files; backups are read through their page images elsewhere).
std::vector<Variant> variants() {
    std::vector<Variant> out;
    auto lines = readLines(test::corpusDir() / "truth" / "rows" / "INDEX.tsv");
    // Starts at 1 to skip INDEX.tsv's header line.
    for (size_t i = 1; i < lines.size(); ++i) {
        Cells cells = splitTabs(lines[i]);
        // Lines with fewer than two cells are ignored; each kept line gives (corpus file, truth
        // directory).
        if (cells.size() >= 2 && !isBackup(cells[0])) out.push_back({cells[0], cells[1]});
    }
    return out;
}

Table truthTable(const std::string& variant, const std::string& table) {
    Table out;
    auto lines = readLines(test::corpusDir() / "truth" / "rows" / variant / (table + ".tsv"));
    // A missing or empty truth file leaves both header and rows empty.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == 0) out.header = splitTabs(lines[i]);
        else out.rows.push_back(splitTabs(lines[i]));
    }
    return out;
}

// The tables of a variant with rows as stored (not those in resolved
// form, whose ids were replaced by names).
std::vector<std::string> truthTableNames(const std::string& variant) {
    std::vector<std::string> names;
    // Bookkeeping files that share the directory with the table files.
    static const std::set<std::string> kNotTables = {"COUNTS.tsv", "SCHEMA.tsv", "MASK.tsv", "CHANGES.tsv",
                                                     "INDEX.tsv"};
    for (const auto& entry : std::filesystem::directory_iterator(test::corpusDir() / "truth" / "rows" / variant)) {
        std::string name = entry.path().filename().string();
        // The size check excludes a bare ".tsv". Resolved copies are skipped because their ids
        // were replaced by names and would not match the export.
        if (name.size() > 4 && name.ends_with(".tsv") && !kNotTables.count(name) && !name.ends_with(".resolved.tsv"))
            names.push_back(name.substr(0, name.size() - 4));
    }
    // The directory order is unspecified, so sorting keeps the tables in a fixed order from run to
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

// The SQL type of every column of a variant's tables (SCHEMA.tsv), by
// table and column.
std::map<std::pair<std::string, std::string>, std::string> truthTypes(const std::string& variant) {
    // Keyed by (table, column); a repeated pair keeps the last type read. row.at throws if
    // SCHEMA.tsv lacks one of the three columns.
    std::map<std::pair<std::string, std::string>, std::string> types;
    for (const auto& row : test::readTsv(test::corpusDir() / "truth" / "rows" / variant / "SCHEMA.tsv"))
        types[{row.at("table"), row.at("column")}] = row.at("type");
    return types;
}

// Rows of `got` that match no row of `want` (masked "?GETDATE?" cells match anything).
size_t unmatchedRows(std::vector<Cells> want, std::vector<Cells> got, std::string& firstMissing) {
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    std::vector<bool> used(got.size(), false);
    size_t missing = 0;
    for (const Cells& row : want) {
        bool found = false;
        // After sorting, all rows equal to row form one run starting at lower_bound. The first
        // unused row in that run is taken, so a duplicate want row consumes a second copy.
        auto it = std::lower_bound(got.begin(), got.end(), row);
        for (; it != got.end() && *it == row; ++it)
            if (!used[size_t(it - got.begin())]) {
                used[size_t(it - got.begin())] = found = true;
                break;
            }
        // Runs only when no exact partner is left. It scans every unused row of the same width,
        // and a "?GETDATE?" cell in the wanted row accepts any value. The first fitting row is
        // taken greedily.
        for (size_t i = 0; !found && i < got.size(); ++i) {
            if (used[i] || got[i].size() != row.size()) continue;
            bool same = true;
            for (size_t c = 0; c < row.size() && same; ++c) same = row[c] == got[i][c] || row[c] == "?GETDATE?";
            if (same) used[i] = found = true;
        }
        // Only the first unmatched row is recorded, as its cells each followed by " | ".
        if (!found && missing++ == 0) {
            for (const std::string& cell : row) firstMissing += cell + " | ";
        }
    }
    // Adding the unused got rows catches extra exported rows that an equal count check alone could
    // miss.
    return missing + size_t(std::count(used.begin(), used.end(), false));
}

struct Exported {
    // Opens a corpus file and exports it at once. If opening fails, database stays null and
    // summary keeps its default, so callers check database before summary.
    explicit Exported(const std::string& file, ExportTarget target, const std::filesystem::path& out) {
        // Set before open so that messages from opening as well as exporting go to the recording
        // sink.
        context.sink = &sink;
        database = OpenedDatabase::open(test::corpusFile(file).string(), context);
        if (!database) return;
        ExportOptions options;
        options.target = target;
        options.outputPath = out.string();
        options.databaseName = "export";
        summary = exportDatabase(*database, context, options);
    }
    test::RecordingSink sink;
    fixtures::JobOwner context;
    std::unique_ptr<OpenedDatabase> database;
    ExportSummary summary;
};

// The name the export writes a truth table under: dbo's tables without
// their schema (the truth names some "dbo.BuildVersion").
std::string outputNameOf(const std::string& truthName) {
    // rfind at 0 tests the prefix: "dbo.BuildVersion" becomes "BuildVersion", and
    // "SalesLT.SalesOrderHeader" is kept as is.
    return truthName.rfind("dbo.", 0) == 0 ? truthName.substr(4) : truthName;
}

// The SQLite column types of a table, by column name.
std::map<std::string, std::string> sqliteTypes(sqlite3* db, const std::string& table) {
    std::map<std::string, std::string> types;
    sqlite3_stmt* query = nullptr;
    // The double quotes let names holding spaces or dots, such as "Order Details", be used as one
    // identifier.
    std::string sql = "PRAGMA table_info(\"" + table + "\")";
    // A statement that fails to prepare, or a table that does not exist, yields an empty map,
    // which then fails the column count check.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) != SQLITE_OK) return types;
    // In table_info, result column 1 is the column name and column 2 is its declared type.
    while (sqlite3_step(query) == SQLITE_ROW)
        types[reinterpret_cast<const char*>(sqlite3_column_text(query, 1))] =
            reinterpret_cast<const char*>(sqlite3_column_text(query, 2));
    sqlite3_finalize(query);
    return types;
}

TEST(ExportCorpus, SqliteHoldsEveryTruthValue) {
    PW_REQUIRE_CORPUS();
    const std::vector<Variant> files = variants();
    ASSERT_FALSE(files.empty());
    size_t compared = 0;
    for (const Variant& v : files) {
        const std::vector<std::string> names = truthTableNames(v.variant);
        // Variants without table files are skipped before anything is exported.
        if (names.empty()) continue;
        const auto sqlTypes = truthTypes(v.variant);
        // Each variant gets its own directory, so each SQLite file holds one export.
        test::TempDir dir;
        Exported exported(v.file, ExportTarget::Sqlite, dir.file("out.sqlite"));
        ASSERT_TRUE(exported.database) << v.file;
        ASSERT_TRUE(exported.summary.ok) << v.file << ": " << exported.summary.error;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("out.sqlite").c_str(), &db), SQLITE_OK);
        for (const std::string& name : names) {
            SCOPED_TRACE(v.file + " " + name);
            Table truth = truthTable(v.variant, name);
            const std::string output = outputNameOf(name);
            auto types = sqliteTypes(db, output);
            // The truth's columns, and the exact companions of number columns.
            size_t companions = 0;
            // Counts the "_exact" companions of truth columns. For example, five truth columns
            // with one "Freight_exact" beside them must give six SQLite columns.
            for (const std::string& column : truth.header) companions += types.count(column + "_exact");
            ASSERT_EQ(types.size(), truth.header.size() + companions);
            // A number column is read back as its exact digits where they are
            // beside it, else as the number at the column's scale.
            std::vector<int> scales;
            std::string columns;
            for (size_t c = 0; c < truth.header.size(); ++c) {
                const std::string quoted = "\"" + truth.header[c] + "\"";
                // A column missing from SCHEMA.tsv gets an empty type, which numberScale maps to
                // -1.
                const std::string sqlType =
                    sqlTypes.count({name, truth.header[c]}) ? sqlTypes.at({name, truth.header[c]}) : std::string();
                scales.push_back(numberScale(sqlType));
                columns += c ? ", " : "";
                // coalesce returns the companion's value where the row has one, else the column's
                // own value, each in its own storage class.
                columns += types.count(truth.header[c] + "_exact")
                               ? "coalesce(\"" + truth.header[c] + "_exact\", " + quoted + ")"
                               : quoted;
            }
            sqlite3_stmt* query = nullptr;
            std::string sql = "SELECT " + columns + " FROM \"" + output + "\"";
            ASSERT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            std::vector<Cells> got;
            while (sqlite3_step(query) == SQLITE_ROW) {
                Cells row;
                for (int c = 0; c < int(truth.header.size()); ++c) {
                    const std::string& sqlType = sqlTypes.count({name, truth.header[size_t(c)]})
                                                     ? sqlTypes.at({name, truth.header[size_t(c)]})
                                                     : std::string();
                    // The cell is turned into truth text by its SQLite storage class, not by its
                    // declared type.
                    switch (sqlite3_column_type(query, c)) {
                        case SQLITE_NULL: row.push_back(kNull); break;
                        // A blob becomes "0x" followed by two uppercase hex digits per byte; an
                        // empty blob becomes "0x".
                        case SQLITE_BLOB: {
                            const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(query, c));
                            int size = sqlite3_column_bytes(query, c);
                            std::string hex = "0x";
                            char pair[3];
                            for (int i = 0; i < size; ++i) {
                                // pair holds two digits and the terminating NUL.
                                std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
                                hex += pair;
                            }
                            row.push_back(hex);
                            break;
                        }
                        case SQLITE_FLOAT:
                        case SQLITE_INTEGER:
                            // Money and decimal columns are printed at their scale even when
                            // SQLite stored an integer. For example, 18 in a money column becomes
                            // "18.0000".
                            if (scales[size_t(c)] >= 0) {
                                row.push_back(numberText(sqlite3_column_double(query, c), scales[size_t(c)]));
                                break;
                            }
                            // Other integers are printed exactly from the 64-bit value, with no
                            // trip through double.
                            if (sqlite3_column_type(query, c) == SQLITE_INTEGER) {
                                row.push_back(std::to_string(sqlite3_column_int64(query, c)));
                                break;
                            }
                            // Only "real" columns are narrowed to single precision; float and
                            // other floating values keep double precision.
                            row.push_back(floatingText(sqlite3_column_double(query, c), sqlType == "real"));
                            break;
                        // Text values, including exact digits taken from a companion column, get
                        // the truth's escaping.
                        default: {
                            const unsigned char* text = sqlite3_column_text(query, c);
                            row.push_back(escaped(std::string(reinterpret_cast<const char*>(text),
                                                              size_t(sqlite3_column_bytes(query, c)))));
                        }
                    }
                }
                got.push_back(row);
            }
            sqlite3_finalize(query);
            // The truth writes bit as True/False. Where the exported column is declared INTEGER,
            // those two words become 1/0 before matching.
            for (Cells& row : truth.rows)
                for (size_t c = 0; c < row.size() && c < truth.header.size(); ++c)
                    if (types[truth.header[c]] == "INTEGER" && (row[c] == "True" || row[c] == "False"))
                        row[c] = row[c] == "True" ? "1" : "0";
            std::string firstMissing;
            // The count is checked on its own, so a length difference is reported plainly next to
            // the matching result.
            EXPECT_EQ(got.size(), truth.rows.size());
            EXPECT_EQ(unmatchedRows(truth.rows, got, firstMissing), 0u) << "first missing: " << firstMissing;
            ++compared;
        }
        // Closed once per variant, after all of its tables are read.
        sqlite3_close(db);
    }
    // Guards against a run in which every variant was skipped and nothing was compared.
    EXPECT_GT(compared, 0u);
}

// An RFC 4180 reader: quoted fields may hold commas, quotes and line breaks.
std::vector<std::vector<std::pair<std::string, bool>>> readCsv(const std::string& text) {
    // Starts with one empty record, which receives the first fields.
    std::vector<std::vector<std::pair<std::string, bool>>> records(1);
    std::string field;
    bool quoted = false, inQuotes = false, fieldStarted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inQuotes) {
            // Inside quotes, a doubled quote stands for one quote character.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field.push_back('"'), ++i;
            else if (c == '"') inQuotes = false;
            else field.push_back(c);
        } else if (c == '"' && !fieldStarted) {
            inQuotes = quoted = fieldStarted = true;
        } else if (c == ',') {
            records.back().push_back({field, quoted});
            field.clear();
            quoted = fieldStarted = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.back().push_back({field, quoted});
            field.clear();
            quoted = fieldStarted = false;
            records.emplace_back();
            ++i;
        } else {
            field.push_back(c);
            fieldStarted = true;
        }
    }
    // A final CRLF leaves an empty record behind, which is dropped; empty text returns no records.
    if (records.back().empty() && field.empty()) records.pop_back();
    return records;
}

TEST(ExportCorpus, CsvReadsBackEqualToTheTruth) {
    PW_REQUIRE_CORPUS();
    const std::vector<Variant> files = variants();
    ASSERT_FALSE(files.empty());
    size_t compared = 0;
    for (const Variant& v : files) {
        const std::vector<std::string> names = truthTableNames(v.variant);
        if (names.empty()) continue;
        test::TempDir dir;
        // CSV export is written into the directory, one file per table named by outputNameOf.
        Exported exported(v.file, ExportTarget::Csv, dir.path());
        ASSERT_TRUE(exported.database) << v.file;
        ASSERT_TRUE(exported.summary.ok) << exported.summary.error;
        for (const std::string& name : names) {
            SCOPED_TRACE(v.file + " " + name);
            Table truth = truthTable(v.variant, name);
            auto bytes = test::readFileBytes(dir.file(outputNameOf(name) + ".csv"));
            auto records = readCsv(std::string(bytes.begin(), bytes.end()));
            // The first record is the header and must match the truth's column names.
            ASSERT_FALSE(records.empty());
            Cells header;
            for (const auto& [text, quoted] : records[0]) header.push_back(text);
            EXPECT_EQ(header, truth.header);
            std::vector<Cells> got;
            for (size_t r = 1; r < records.size(); ++r) {
                Cells row;
                for (const auto& [text, quoted] : records[r])
                    row.push_back(text.empty() && !quoted ? kNull : escaped(text));
                got.push_back(row);
            }
            std::string firstMissing;
            EXPECT_EQ(got.size(), truth.rows.size());
            EXPECT_EQ(unmatchedRows(truth.rows, got, firstMissing), 0u) << "first missing: " << firstMissing;
            ++compared;
        }
    }
    EXPECT_GT(compared, 0u);
}

// Every INSERT of the Northwind script lists as many values as columns, and
// each table gets as many rows as the truth counts.
TEST(ExportCorpus, NorthwindScriptInsertsMatchTheTruth) {
    PW_REQUIRE_CORPUS();
    test::TempDir dir;
    Exported exported("v655_northwind_script2008.mdf", ExportTarget::SqlScript, dir.path());
    ASSERT_TRUE(exported.database);
    ASSERT_TRUE(exported.summary.ok) << exported.summary.error;
    auto bytes = test::readFileBytes(dir.file("export.sql"));
    std::string script(bytes.begin(), bytes.end());
    std::map<std::string, size_t> rowsByTable;
    size_t at = 0;
    // Each match starts one INSERT statement; 19 is the length of "INSERT INTO [dbo].[", so table
    // is the name up to "] (".
    while ((at = script.find("INSERT INTO [dbo].[", at)) != std::string::npos) {
        size_t nameEnd = script.find("] (", at);
        std::string table = script.substr(at + 19, nameEnd - at - 19);
        size_t listEnd = script.find(") VALUES", nameEnd);
        // Commas in the column list plus one give the column count. For example, "(A, B, C)"
        // counts 3.
        size_t columns = size_t(std::count(script.begin() + long(nameEnd), script.begin() + long(listEnd), ',')) + 1;
        // Skips the 8 characters of ") VALUES" to reach the first value tuple.
        size_t position = listEnd + 8;
        // Walk the value lists up to the GO that ends the statement.
        size_t statementEnd = script.find("\r\nGO\r\n", position);
        // One INSERT may carry several tuples; each counts as one row of its table.
        while (position < statementEnd) {
            size_t open = script.find('(', position);
            if (open == std::string::npos || open > statementEnd) break;
            // values starts at 1 and gains one per comma outside string literals, up to the
            // tuple's closing parenthesis.
            size_t values = 1, i = open + 1;
            bool inString = false;
            for (; i < statementEnd; ++i) {
                char c = script[i];
                if (inString) {
                    // Inside a string, two single quotes are an escaped quote, so ('O''Brien', 2)
                    // counts 2 values.
                    if (c == '\'' && script[i + 1] == '\'') ++i;
                    else if (c == '\'') inString = false;
                } else if (c == '\'') {
                    inString = true;
                } else if (c == ',') {
                    ++values;
                } else if (c == ')') {
                    break;
                }
            }
            EXPECT_EQ(values, columns) << table;
            ++rowsByTable[table];
            position = i + 1;
        }
        // The next INSERT is searched from the end of this statement.
        at = statementEnd;
    }
    // The script's row counts are checked against the nw2000 truth counts. The first line is a
    // header; cells[0] is the table and cells[1] its row count.
    auto counts = readLines(test::corpusDir() / "truth" / "rows" / "nw2000" / "COUNTS.tsv");
    ASSERT_GT(counts.size(), 1u);
    for (size_t i = 1; i < counts.size(); ++i) {
        Cells cells = splitTabs(counts[i]);
        // operator[] gives 0 for a table with no INSERT, so a table with rows in the truth but
        // none in the script fails here.
        EXPECT_EQ(rowsByTable[cells[0]], std::stoul(cells[1])) << cells[0];
    }
}

// SQL Server's answers to queries on Northwind's prices, from the SQLite
// export: the largest price, the order by price, the count above 100 (the
// truth rows give each).
TEST(ExportCorpus, NorthwindPricesAnswerQueriesAsTheServerDoes) {
    PW_REQUIRE_CORPUS();
    Table truth = truthTable("nw2000", "Products");
    const size_t priceColumn =
        size_t(std::find(truth.header.begin(), truth.header.end(), "UnitPrice") - truth.header.begin());
    ASSERT_LT(priceColumn, truth.header.size());
    std::vector<double> prices;
    for (const Cells& row : truth.rows) prices.push_back(std::stod(row[priceColumn]));
    // Reverse iterators sort the prices from highest to lowest, matching ORDER BY ... DESC.
    std::sort(prices.rbegin(), prices.rend());
    ASSERT_EQ(prices.size(), 77u);
    // Counts the truth prices strictly above 100; a price of exactly 100 is not counted.
    const auto above100 = std::count_if(prices.begin(), prices.end(), [](double price) { return price > 100; });

    test::TempDir dir;
    Exported exported("v539_northwind_sql2000_msi.mdf", ExportTarget::Sqlite, dir.file("nw.sqlite"));
    ASSERT_TRUE(exported.database);
    ASSERT_TRUE(exported.summary.ok) << exported.summary.error;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("nw.sqlite").c_str(), &db), SQLITE_OK);
    // Returns column 0 of every result row as a double. If prepare fails, query stays null,
    // nothing is stepped, and sqlite3_finalize on null does nothing.
    auto values = [&](const std::string& sql) {
        std::vector<double> out;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sql;
        while (query && sqlite3_step(query) == SQLITE_ROW) out.push_back(sqlite3_column_double(query, 0));
        sqlite3_finalize(query);
        return out;
    };
    EXPECT_EQ(values("SELECT max(UnitPrice) FROM Products"), std::vector<double>{263.5});
    // Compared as doubles in order; tied prices are equal values, so their relative order cannot
    // differ.
    EXPECT_EQ(values("SELECT UnitPrice FROM Products ORDER BY UnitPrice DESC"), prices);
    // count(*) comes back through sqlite3_column_double, so the expected count is a double as
    // well.
    EXPECT_EQ(values("SELECT count(*) FROM Products WHERE UnitPrice > 100"), std::vector<double>{double(above100)});
    EXPECT_EQ(above100, 2);
    // The order details' prices sum as the truth's do (to the cent).
    double truthSum = 0;
    Table details = truthTable("nw2000", "Order Details");
    const size_t detailPrice =
        size_t(std::find(details.header.begin(), details.header.end(), "UnitPrice") - details.header.begin());
    for (const Cells& row : details.rows) truthSum += std::stod(row[detailPrice]);
    const std::vector<double> sum = values("SELECT sum(UnitPrice) FROM \"Order Details\"");
    ASSERT_EQ(sum.size(), 1u);
    // A tolerance of half a cent allows for rounding in the summed doubles.
    EXPECT_NEAR(sum[0], truthSum, 0.005);
    sqlite3_close(db);
}

// AdventureWorksLT's three computed columns that are not persisted
// (SalesOrderDetail.LineTotal, SalesOrderHeader.SalesOrderNumber and
// TotalDue) have no stored value: the script declares them and inserts
// nothing into them; SQLite computes those it can and holds no expression
// as data; CSV leaves them out; every output says so.
TEST(ExportCorpus, ComputedColumnsAreDeclaredNotFilled) {
    PW_REQUIRE_CORPUS();
    const std::string file = "pair_awlt2008_v661_XML_UPDATED_EugeneSu.mdf";
    test::TempDir dir;
    {
        // Each export runs in its own block, so its Exported is destroyed before the next export
        // of the same file.
        Exported exported(file, ExportTarget::SqlScript, dir.path());
        ASSERT_TRUE(exported.database);
        ASSERT_TRUE(exported.summary.ok) << exported.summary.error;
    }
    auto bytes = test::readFileBytes(dir.file("export.sql"));
    const std::string script(bytes.begin(), bytes.end());
    // Returns the statement from head up to the CRLF GO CRLF that ends it. It is empty when head
    // is absent, and runs to the end of the script when no GO follows.
    auto statement = [&](const std::string& head) {
        const size_t at = script.find(head);
        if (at == std::string::npos) return std::string();
        return script.substr(at, script.find("\r\nGO\r\n", at) - at);
    };
    const std::string detailTable = statement("CREATE TABLE [SalesLT].[SalesOrderDetail]");
    const std::string headerTable = statement("CREATE TABLE [SalesLT].[SalesOrderHeader]");
    // The CREATE TABLE statements must still declare each computed column with its expression.
    EXPECT_NE(detailTable.find("[LineTotal] AS (isnull(([UnitPrice]*((1.0)-[UnitPriceDiscount]))*[OrderQty],(0.0)))"),
              std::string::npos)
        << detailTable;
    EXPECT_NE(headerTable.find("[SalesOrderNumber] AS (isnull(N'SO'+CONVERT([nvarchar](23),[SalesOrderID],0),N'*** "
                               "ERROR ***'))"),
              std::string::npos)
        << headerTable;
    EXPECT_NE(headerTable.find("[TotalDue] AS (isnull(([SubTotal]+[TaxAmt])+[Freight],(0)))"), std::string::npos)
        << headerTable;
    const std::string detailRows = statement("INSERT INTO [SalesLT].[SalesOrderDetail]");
    const std::string headerRows = statement("INSERT INTO [SalesLT].[SalesOrderHeader]");
    ASSERT_FALSE(detailRows.empty());
    ASSERT_FALSE(headerRows.empty());
    // Neither INSERT names a computed column in its column list or carries an isnull expression
    // anywhere.
    for (const std::string& rows : {detailRows, headerRows}) {
        EXPECT_EQ(rows.find("isnull"), std::string::npos);
        const std::string columns = rows.substr(0, rows.find(") VALUES"));
        for (const char* computed : {"[LineTotal]", "[SalesOrderNumber]", "[TotalDue]"})
            EXPECT_EQ(columns.find(computed), std::string::npos) << columns;
    }
    // The stored inputs of TotalDue are still inserted, so the server can compute it on load.
    EXPECT_NE(headerRows.find("[SubTotal], [TaxAmt], [Freight]"), std::string::npos);

    // SQLite: LineTotal and TotalDue computed by SQLite from the stored
    // columns; SalesOrderNumber (a string expression) left out.
    {
        Exported exported(file, ExportTarget::Sqlite, dir.file("awlt.sqlite"));
        ASSERT_TRUE(exported.summary.ok) << exported.summary.error;
        // Only the order header table may leave a column out, and that column must be
        // SalesOrderNumber alone; every other table leaves none out.
        for (const TableExportSummary& table : exported.summary.tables) {
            if (table.table != "SalesLT.SalesOrderHeader") {
                EXPECT_TRUE(table.leftOutColumns.empty()) << table.table;
                continue;
            }
            ASSERT_EQ(table.leftOutColumns.size(), 1u);
            EXPECT_EQ(table.leftOutColumns[0].name, "SalesOrderNumber");
        }
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("awlt.sqlite").c_str(), &db), SQLITE_OK);
    auto text = [&](const std::string& sql) {
        std::string out;
        sqlite3_stmt* query = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr), SQLITE_OK) << sql << sqlite3_errmsg(db);
        while (query && sqlite3_step(query) == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(query, 0);
            out += (out.empty() ? "" : "|") + std::string(value ? reinterpret_cast<const char*>(value) : "NULL");
        }
        sqlite3_finalize(query);
        return out;
    };
    // Row counts are turned into text because text() returns the query's result as a string.
    const std::string headerCount =
        std::to_string(truthTable("awlt2008_eugenesu", "SalesLT.SalesOrderHeader").rows.size());
    const std::string detailCount =
        std::to_string(truthTable("awlt2008_eugenesu", "SalesLT.SalesOrderDetail").rows.size());
    // The count equals the table's row count only if every row holds a real TotalDue within
    // 0.00005 of its stored parts.
    EXPECT_EQ(text("SELECT count(*) FROM \"SalesLT.SalesOrderHeader\" WHERE typeof(TotalDue) = 'real' AND "
                   "abs(TotalDue - (SubTotal + TaxAmt + Freight)) < 0.00005"),
              headerCount);
    EXPECT_EQ(text("SELECT count(*) FROM \"SalesLT.SalesOrderDetail\" WHERE typeof(LineTotal) = 'real' AND "
                   "abs(LineTotal - UnitPrice * (1.0 - UnitPriceDiscount) * OrderQty) < 0.00005"),
              detailCount);
    // table_xinfo lists hidden and generated columns as well, so 0 means SalesOrderNumber is not
    // declared at all.
    EXPECT_EQ(
        text("SELECT count(*) FROM pragma_table_xinfo('SalesLT.SalesOrderHeader') WHERE name = 'SalesOrderNumber'"),
        "0");
    // No expression text anywhere as data.
    size_t textColumns = 0;
    // Checks every column, generated ones included, for expression text stored as a value.
    for (const std::string& table :
         {std::string("SalesLT.SalesOrderHeader"), std::string("SalesLT.SalesOrderDetail")}) {
        sqlite3_stmt* query = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT name FROM pragma_table_xinfo('" + table + "')").c_str(), -1, &query,
                                     nullptr),
                  SQLITE_OK);
        std::vector<std::string> names;
        while (sqlite3_step(query) == SQLITE_ROW)
            names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        for (const std::string& name : names) {
            ++textColumns;
            // SQLite's LIKE ignores ASCII case, so any casing of "isnull(" counts as a hit.
            EXPECT_EQ(
                text("SELECT count(*) FROM \"" + table + "\" WHERE CAST(\"" + name + "\" AS TEXT) LIKE '%isnull(%'"),
                "0")
                << table << "." << name;
        }
    }
    // Guards against the checks above passing on an empty column list.
    EXPECT_GT(textColumns, 20u);
    // The _export table records each table's status and any columns left out, with the reason and
    // expression.
    EXPECT_EQ(
        text("SELECT status || ': ' || columns_left_out FROM _export WHERE \"table\" = 'SalesLT.SalesOrderHeader'"),
        "complete: SalesOrderNumber (computed, not persisted: no stored value; its expression does not translate "
        "to SQLite: AS (isnull(N'SO'+CONVERT([nvarchar](23),[SalesOrderID],0),N'*** ERROR ***')))");
    sqlite3_close(db);

    // CSV: the three left out, and named in the manifest.
    {
        // A third export of the same file, this time to CSV in its own subdirectory.
        Exported exported(file, ExportTarget::Csv, dir.file("csv"));
        ASSERT_TRUE(exported.summary.ok) << exported.summary.error;
    }
    // Returns a table file's header line, the text before its first CRLF.
    auto header = [&](const std::string& name) {
        auto csv = test::readFileBytes(dir.file("csv") / (name + ".csv"));
        const std::string content(csv.begin(), csv.end());
        return content.substr(0, content.find("\r\n"));
    };
    EXPECT_EQ(header("SalesLT.SalesOrderDetail").find("LineTotal"), std::string::npos);
    EXPECT_EQ(header("SalesLT.SalesOrderHeader").find("TotalDue"), std::string::npos);
    EXPECT_EQ(header("SalesLT.SalesOrderHeader").find("SalesOrderNumber"), std::string::npos);
    // The CSV manifest must name all three computed columns with the reason they are absent.
    auto manifestBytes = test::readFileBytes(dir.file("csv") / "_export.csv");
    const std::string manifest(manifestBytes.begin(), manifestBytes.end());
    EXPECT_NE(manifest.find("LineTotal (computed, not persisted: no stored value: AS "), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("TotalDue (computed, not persisted"), std::string::npos);
    EXPECT_NE(manifest.find("SalesOrderNumber (computed, not persisted"), std::string::npos);
}

}  // namespace
}  // namespace pw
