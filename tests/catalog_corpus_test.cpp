// The catalog of every real data file against the reference lists: objects
// with their types and row counts, the columns of every user table, the
// data pages of every table, the SQL Server 2000 tables, and the Northwind
// and pubs schemas against the public scripts that built them.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "catalog/Database.h"
#include "rows/OpenedDatabase.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/LoadedCatalog.h"

namespace pw {
namespace {

using Row = std::map<std::string, std::string>;

using test::readTsv;

// The files whose catalog the truth lists: the data files and the backups
// with a full set (a backup is judged by the image of its last full set;
// secondary files and logs hold no catalog).
std::vector<std::string> corpusFiles() {
    std::vector<std::string> files = test::corpusFilesOfKind("data");
    const auto truth = test::readTsv(test::corpusDir() / "truth" / "objects.tsv");
    for (const std::string& backup : test::corpusFilesOfKind("backup")) {
        bool listed = false;
        for (const auto& row : truth) listed = listed || row.at("file") == backup;
        if (listed) files.push_back(backup);
    }
    return files;
}

std::unique_ptr<fixtures::LoadedCatalog> loadCorpusFile(const std::string& name) {
    auto loaded = fixtures::loadCatalog(test::corpusFile(name));
    EXPECT_TRUE(loaded->database) << name;
    return loaded;
}

// The user tables of a catalog with their columns (catalog columns only),
// keyed by name, or by schema-qualified name with `qualified` (2005 and
// later catalogs).
std::map<std::string, std::vector<TableColumn>> userTableLayouts(const Database& database, bool qualified = false) {
    std::map<std::string, std::vector<TableColumn>> tables;
    for (const CatalogObject& object : database.objects()) {
        if (object.type != "U ") continue;
        const std::string key = qualified && !database.legacyCatalog() ? database.qualifiedNameOf(object) : object.name;
        std::vector<TableColumn>& columns = tables[key];
        for (const TableColumn& column : database.selectTable(object.objectId).layout.columns)
            if (column.schema.systemTypeId != 0) columns.push_back(column);
    }
    return tables;
}

TEST(CatalogCorpus, ObjectsAndRowCountsMatchTheReference) {
    PW_REQUIRE_CORPUS();
    std::vector<Row> truth = readTsv(test::corpusDir() / "truth" / "objects.tsv");
    const std::vector<std::string> files = corpusFiles();
    ASSERT_GE(files.size(), 58u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        auto loaded = loadCorpusFile(name);
        ASSERT_TRUE(loaded->database);
        const Database& db = *loaded->database;
        std::multiset<std::string> expected, found;
        bool legacy = false;
        // The second round's truth names schemas (not for SQL Server 2000
        // files: their owners are not schemas); the first round's does not.
        bool withSchemas = false;
        for (const Row& row : truth)
            if (row.at("file") == name && !row.at("schema").empty()) withSchemas = true;
        for (const Row& row : truth) {
            if (row.at("file") != name) continue;
            legacy = row.at("catalog") == "2000";
            const std::string schema = withSchemas ? row.at("schema") : "";
            expected.insert(schema + "|" + row.at("name") + "|" + row.at("type") + "|" + row.at("id") + "|" +
                            row.at("parent_id") + "|" + row.at("row_count"));
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(db.legacyCatalog(), legacy);
        for (const CatalogObject& object : db.objects()) {
            bool counted = object.type == "U " || object.type == "S ";
            // A table the catalog records no count for (no rowset row) has an
            // empty count, not an invented one.
            int64_t count = db.catalogRowCount(object.objectId);
            std::string rows = counted && count >= 0 ? std::to_string(count) : "";
            const std::string schema = withSchemas ? db.schemaNameOf(object) : "";
            found.insert(schema + "|" + object.name + "|" + object.type + "|" + std::to_string(object.objectId) + "|" +
                         std::to_string(object.parentObjectId) + "|" + rows);
        }
        EXPECT_EQ(found, expected);
    }
}

TEST(CatalogCorpus, ColumnsMatchTheReference) {
    PW_REQUIRE_CORPUS();
    std::vector<Row> truth = readTsv(test::corpusDir() / "truth" / "columns.tsv");
    for (const std::string& name : corpusFiles()) {
        SCOPED_TRACE(name);
        auto loaded = loadCorpusFile(name);
        ASSERT_TRUE(loaded->database);
        std::map<std::string, std::vector<std::string>> expected, found;
        bool withSchemas = false;  // the second round's truth names schemas
        for (const Row& row : truth)
            if (row.at("file") == name && !row.at("schema").empty()) withSchemas = true;
        for (const Row& row : truth)
            if (row.at("file") == name)
                expected[withSchemas ? row.at("schema") + "." + row.at("table") : row.at("table")].push_back(
                    row.at("column_id") + " " + row.at("name") + " " + row.at("system_type_id") + " " +
                    row.at("max_length") + " " + row.at("precision") + " " + row.at("scale"));
        for (const auto& [table, columns] : userTableLayouts(*loaded->database, withSchemas))
            for (const TableColumn& c : columns)
                found[table].push_back(std::to_string(c.schema.columnId) + " " + c.schema.name + " " +
                                       std::to_string(c.schema.systemTypeId) + " " +
                                       std::to_string(c.schema.maxLength) + " " + std::to_string(c.schema.precision) +
                                       " " + std::to_string(c.schema.scale));
        // Tables without columns in the reference (none has) would show as empty lists.
        for (auto it = found.begin(); it != found.end();) it = it->second.empty() ? found.erase(it) : std::next(it);
        EXPECT_EQ(found, expected);
    }
}

TEST(CatalogCorpus, TablesReadTheRowsTheirPagesHold) {
    PW_REQUIRE_CORPUS();
    // rowcounts.tsv page_rows: the live records on each table's own data
    // pages, which is what a listing must print (stale catalog counts,
    // leftover pages of dropped units and tables without a rowset row
    // included).
    const std::vector<std::string> files = corpusFiles();
    std::map<std::string, std::string> expected;
    for (const Row& row : readTsv(test::corpusDir() / "truth" / "rowcounts.tsv"))
        if (std::find(files.begin(), files.end(), row.at("file")) != files.end())
            expected[row.at("file") + "|" + row.at("schema") + "." + row.at("table")] = row.at("page_rows");
    ASSERT_GT(expected.size(), 150u);
    size_t compared = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        fixtures::JobOwner context;
        auto opened = OpenedDatabase::open(test::corpusFile(name).string(), context);
        ASSERT_TRUE(opened);
        for (const CatalogObject& object : opened->catalog().objects()) {
            if (object.type != "U ") continue;
            const std::string key = name + "|" + opened->catalog().qualifiedNameOf(object);
            auto truth = expected.find(key);
            if (truth == expected.end()) continue;
            TableSelection selection = opened->selectTable(object.objectId);
            auto reader = opened->readTable(selection, opened->readOptions());
            TableReadResult result = reader->read([](const RowBatch&) { return true; });
            EXPECT_EQ(std::to_string(result.rows), truth->second) << key;
            ++compared;
        }
    }
    EXPECT_EQ(compared, expected.size());
}

TEST(CatalogCorpus, DataPagesTheCatalogCountsMatchTheReference) {
    PW_REQUIRE_CORPUS();
    // rowcounts.tsv data_pages: the table's own data pages the PFS calls
    // allocated. Where the truth notes nothing odd and the catalog counts
    // the pages at all (a backup stripe may lack the unit table's page),
    // the catalog's count is that number: `tables` lists it without reading
    // the tables.
    const std::vector<std::string> files = corpusFiles();
    std::map<std::string, std::string> expected;
    for (const Row& row : readTsv(test::corpusDir() / "truth" / "rowcounts.tsv"))
        if (row.at("note").empty())
            expected[row.at("file") + "|" + row.at("schema") + "." + row.at("table")] = row.at("data_pages");
    size_t compared = 0;
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        auto loaded = loadCorpusFile(name);
        if (!loaded->database) continue;
        const Database& database = *loaded->database;
        for (const CatalogObject& object : database.objects()) {
            auto truth = expected.find(name + "|" + database.qualifiedNameOf(object));
            if (object.type != "U " || truth == expected.end()) continue;
            const int64_t pages = database.catalogDataPages(object.objectId);
            if (pages < 0) continue;
            EXPECT_EQ(std::to_string(pages), truth->second) << object.name;
            ++compared;
        }
    }
    EXPECT_GT(compared, 200u);
}

TEST(CatalogCorpus, SqlServer2000FilesKeepTheirClusteredUserTables) {
    PW_REQUIRE_CORPUS();
    struct Case {
        const char* file;
        std::set<std::string> heaps;
    };
    const Case cases[] = {
        {"v539_northwind_sql2000_msi.mdf",
         {"CustomerCustomerDemo", "CustomerDemographics", "Region", "Territories", "EmployeeTerritories"}},
        {"v539_pubs_sql2000_msi.mdf", {"discounts", "roysched"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto loaded = loadCorpusFile(c.file);
        ASSERT_TRUE(loaded->database);
        const Database& db = *loaded->database;
        EXPECT_TRUE(db.legacyCatalog());
        std::set<std::string> expected, found;
        for (const CatalogObject& object : db.objects())
            if (object.type == "U " && !c.heaps.count(object.name)) expected.insert(object.name);
        for (const LegacyTable& table : db.contents().legacyTables) {
            found.insert(table.name);
            size_t columns = 0;
            for (const LegacyColumnRow& row : db.contents().legacyColumns) columns += row.objectId == table.objectId;
            EXPECT_EQ(table.columns.size(), columns) << table.name;
        }
        EXPECT_EQ(found, expected);
        EXPECT_EQ(found.size() + c.heaps.size(),
                  size_t(std::count_if(db.objects().begin(), db.objects().end(),
                                       [](const CatalogObject& o) { return o.type == "U "; })));
    }
}

// ---- The public scripts: nullability, identity and primary keys ----------

struct ScriptColumn {
    bool nullable = true;
    std::string identity;
    bool primaryKey = false;
};
using ScriptTables = std::map<std::string, std::map<std::string, ScriptColumn>>;

std::string unquoted(std::string name) {
    size_t dot = name.rfind("].[");
    if (dot != std::string::npos) name = name.substr(dot + 2);
    dot = name.rfind("\".\"");
    if (dot != std::string::npos) name = name.substr(dot + 2);
    std::string out;
    for (char c : name)
        if (c != '"' && c != '[' && c != ']') out.push_back(c);
    if (out.rfind("dbo.", 0) == 0) out = out.substr(4);
    return out;
}

std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// The text between the parenthesis at `open` and its match.
std::string parenthesized(const std::string& text, size_t open, size_t* end = nullptr) {
    int depth = 0;
    bool quoted = false;
    for (size_t i = open; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\'') quoted = !quoted;
        if (quoted) continue;
        if (c == '(') ++depth;
        if (c == ')' && --depth == 0) {
            if (end) *end = i;
            return text.substr(open + 1, i - open - 1);
        }
    }
    return {};
}

std::vector<std::string> topLevelItems(const std::string& body) {
    std::vector<std::string> items;
    int depth = 0;
    bool quoted = false;
    std::string current;
    for (char c : body) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == '(') ++depth;
        if (!quoted && c == ')') --depth;
        if (!quoted && depth == 0 && c == ',') {
            items.push_back(current);
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    items.push_back(current);
    return items;
}

std::vector<std::string> columnList(const std::string& list) {
    std::vector<std::string> names;
    for (const std::string& item : topLevelItems(list)) {
        std::stringstream words(item);
        std::string name;
        if (words >> name) names.push_back(unquoted(name));
    }
    return names;
}

ScriptTables parseScript(const std::string& script) {
    const std::set<std::string> notNullTypes = {"id", "tid", "empid"};  // sp_addtype ... 'NOT NULL'
    ScriptTables tables;
    for (size_t at = script.find("CREATE TABLE"); at != std::string::npos; at = script.find("CREATE TABLE", at + 1)) {
        size_t open = script.find('(', at);
        std::string tableName = script.substr(at + 12, open - at - 12);  // may hold blanks: "Order Details"
        tableName.erase(0, tableName.find_first_not_of(" \t\r\n"));
        tableName.erase(tableName.find_last_not_of(" \t\r\n") + 1);
        auto& table = tables[unquoted(tableName)];
        for (std::string item : topLevelItems(parenthesized(script, open))) {
            std::stringstream words(item);
            std::string first, type;
            words >> first >> type;
            if (first.empty()) continue;
            size_t key = item.find("PRIMARY KEY");
            if (first == "CONSTRAINT" || first == "PRIMARY" || first == "FOREIGN" || first == "CHECK" ||
                first == "UNIQUE") {
                if (key != std::string::npos)
                    for (const std::string& column : columnList(parenthesized(item, item.find('(', key))))
                        table[column].primaryKey = true;
                continue;
            }
            ScriptColumn& column = table[unquoted(first)];
            size_t identity = item.find("IDENTITY");
            if (identity != std::string::npos) {
                size_t paren = item.find_first_not_of(" \t\r\n", identity + 8);
                column.identity = paren != std::string::npos && item[paren] == '('
                                      ? "identity(" + squeezed(parenthesized(item, paren)) + ")"
                                      : "identity(1,1)";
            }
            if (item.find("NOT NULL") != std::string::npos) column.nullable = false;
            else if (item.find(" NULL") != std::string::npos) column.nullable = true;
            else
                column.nullable =
                    !(notNullTypes.count(unquoted(type)) || identity != std::string::npos || key != std::string::npos);
            if (key != std::string::npos) column.primaryKey = true;
        }
    }
    // Keys added afterwards: ALTER TABLE t ADD CONSTRAINT k PRIMARY KEY (columns).
    for (size_t at = script.find("ALTER TABLE"); at != std::string::npos; at = script.find("ALTER TABLE", at + 1)) {
        size_t next = script.find("ALTER TABLE", at + 1);
        std::string statement = script.substr(at, next == std::string::npos ? std::string::npos : next - at);
        size_t key = statement.find("PRIMARY KEY");
        if (key == std::string::npos) continue;
        std::stringstream words(statement.substr(11));
        std::string tableName;
        words >> tableName;
        for (const std::string& column : columnList(parenthesized(statement, statement.find('(', key))))
            tables[unquoted(tableName)][column].primaryKey = true;
    }
    return tables;
}

TEST(CatalogCorpus, NorthwindAndPubsMatchTheirScripts) {
    PW_REQUIRE_CORPUS();
    auto readText = [](const std::string& name) {
        std::ifstream in(test::corpusDir() / "truth" / "scripts" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const ScriptTables northwind = parseScript(readText("mssamples_instnwnd.sql"));
    const ScriptTables pubs = parseScript(readText("mssamples_instpubs.sql"));
    ASSERT_EQ(northwind.size(), 13u);
    ASSERT_EQ(pubs.size(), 11u);
    struct Case {
        const char* file;
        const ScriptTables* script;
    };
    // The SQL Server 2000 catalog records neither identity values nor keys
    // that the catalog loader reads; its files are checked for nullability.
    const Case cases[] = {
        {"v655_northwind_script2008.mdf", &northwind}, {"v655_northwind_from2000.mdf", &northwind},
        {"v661_northwind_from2000.mdf", &northwind},   {"v539_northwind_sql2000_msi.mdf", &northwind},
        {"v655_pubs_script2008.mdf", &pubs},           {"v782_pubs_script2014.mdf", &pubs},
        {"v539_pubs_sql2000_msi.mdf", &pubs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto loaded = loadCorpusFile(c.file);
        ASSERT_TRUE(loaded->database);
        const bool legacy = loaded->database->legacyCatalog();
        auto layouts = userTableLayouts(*loaded->database);
        size_t compared = 0;
        for (const auto& [tableName, scriptColumns] : *c.script) {
            SCOPED_TRACE(tableName);
            ASSERT_TRUE(layouts.count(tableName));
            const auto& columns = layouts.at(tableName);
            ASSERT_EQ(columns.size(), scriptColumns.size());
            for (const TableColumn& column : columns) {
                SCOPED_TRACE(column.schema.name);
                ASSERT_TRUE(scriptColumns.count(column.schema.name));
                const ScriptColumn& expected = scriptColumns.at(column.schema.name);
                EXPECT_EQ(column.schema.nullable, expected.nullable);
                if (!legacy) {
                    EXPECT_EQ(column.schema.identityText, expected.identity);
                    EXPECT_EQ(column.keys.primaryKey, expected.primaryKey);
                }
                ++compared;
            }
        }
        EXPECT_GE(compared, 64u);
    }
}

}  // namespace
}  // namespace pw
