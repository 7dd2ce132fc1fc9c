// schema FILE [TABLE]: the columns of every user table (or of one table) in
// column order, with type, nullability, identity, computed-column text,
// key marks and references, and the constraints that belong to the table;
// with --sql the tables' T-SQL script, as the SQL export writes it.

#include <algorithm>
#include <cstdio>

#include "base/Json.h"
#include "cli/CatalogListing.h"
#include "cli/DisplayWidth.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "cli/TableScripts.h"

#include "base/Collations.h"

namespace pw::cli {
namespace {

struct ListedTable {
    uint32_t databaseCollationId = 0;
    CatalogObject object;
    std::string schemaName;
    std::string listedName;
    std::vector<TableColumn> columns;
    std::vector<ChildObjectEntry> constraints;
    int64_t rowCount = -1;
    int64_t dataPages = -1;
};

// The collation of a character column when it differs from the database's
// ("Cyrillic_General_CI_AS", or "collation id N" for an id no table
// knows); empty otherwise.
std::string differingCollation(const ColumnSchema& column, uint32_t databaseCollationId) {
    if (column.collationId == 0 || column.collationId == databaseCollationId) return {};
    if (!isNarrowTextType(column.typeCode) && !isUnicodeTextType(column.typeCode)) return {};
    std::optional<CollationInfo> info = findCollation(column.collationId);
    return info ? info->name : "collation id " + std::to_string(column.collationId);
}

std::string keyMarks(const KeyMarks& keys) {
    std::string marks;
    auto add = [&](const char* mark) {
        if (!marks.empty()) marks += ",";
        marks += mark;
    };
    if (keys.primaryKey) add("PK");
    if (keys.uniqueKey && !keys.primaryKey) add("UQ");
    if (keys.foreignKey) add("FK");
    return marks;
}

std::string references(const KeyMarks& keys) {
    if (!keys.foreignKey) return {};
    return keys.referencedTable + "(" + keys.referencedColumn + ")";
}

// The catalog's own facts: the type's name and its max length in bytes ("nvarchar(80)").
std::string catalogTypeText(const ColumnSchema& column) {
    const std::string name = column.aliasTypeName.empty()
                                 ? std::string(systemTypeName(column.systemTypeId, column.userTypeId))
                                 : column.aliasTypeName;
    return name + "(" + std::to_string(column.maxLength) + ")";
}

ListedTable listTable(const OpenedDatabase& input, const CatalogObject& object) {
    const Database& database = input.catalog();
    ListedTable table;
    table.databaseCollationId = input.catalog().databaseCollationId();
    TableSelection selection = input.selectTable(object.objectId);
    // The layout may also hold physical columns the column table does not
    // know (a uniquifier, a dropped column): they are no part of the schema.
    for (TableColumn& column : selection.layout.columns)
        if (column.schema.systemTypeId != 0) table.columns.push_back(std::move(column));
    table.object = object;
    table.schemaName = selection.schemaName;
    table.listedName = listedName(database, object);
    table.constraints = database.childObjectsOf(object.objectId);
    table.rowCount = selection.catalogRowCount;
    table.dataPages = database.catalogDataPages(object.objectId);
    return table;
}

void printJson(const std::vector<ListedTable>& tables) {
    JsonWriter json;
    json.beginArray();
    for (const ListedTable& table : tables) {
        json.beginObject();
        json.key("name").value(table.object.name);
        json.key("schema").value(table.schemaName);
        json.key("type").value(typeCode(table.object.type));
        json.key("id").value(int64_t(table.object.objectId));
        json.key("rowCount").value(table.rowCount);
        json.key("dataPages").value(table.dataPages);
        json.key("columns").beginArray();
        for (const TableColumn& tableColumn : table.columns) {
            const ColumnSchema& column = tableColumn.schema;
            const KeyMarks& keys = tableColumn.keys;
            json.beginObject();
            json.key("columnId").value(int64_t(column.columnId));
            json.key("name").value(column.name);
            json.key("type").value(column.declaredType());
            json.key("typeText").value(catalogTypeText(column));
            json.key("systemTypeId").value(int64_t(column.systemTypeId));
            json.key("userTypeId").value(int64_t(column.userTypeId));
            json.key("maxLength").value(int64_t(column.maxLength));
            json.key("precision").value(int64_t(column.precision));
            json.key("scale").value(int64_t(column.scale));
            json.key("nullable").value(column.nullable);
            json.key("identity").value(column.identityText);
            json.key("computed").value(column.computed);
            json.key("definition").value(column.computed ? column.computedText : std::string());
            json.key("collation").value(differingCollation(column, table.databaseCollationId));
            json.key("primaryKey").value(keys.primaryKey);
            json.key("unique").value(keys.uniqueKey);
            json.key("foreignKey").value(keys.foreignKey);
            json.key("referencedTable").value(keys.referencedTable);
            json.key("referencedColumn").value(keys.referencedColumn);
            json.endObject();
        }
        json.endArray();
        json.key("constraints").beginArray();
        for (const ChildObjectEntry& child : table.constraints) {
            json.beginObject();
            json.key("name").value(child.name);
            json.key("type").value(typeCode(child.type));
            json.key("id").value(int64_t(child.objectId));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    std::printf("%s\n", json.text().c_str());
}

void printTsv(const std::vector<ListedTable>& tables) {
    std::printf(
        "table\tcolumn_id\tname\ttype\tsystem_type_id\tmax_length\tprecision\tscale\tnullable\tidentity"
        "\tkeys\treferences\tdefinition\tcollation\n");
    for (const ListedTable& table : tables)
        for (const TableColumn& tableColumn : table.columns) {
            const ColumnSchema& column = tableColumn.schema;
            std::printf("%s\t%d\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\n", tsvCell(table.listedName).c_str(),
                        column.columnId, tsvCell(column.name).c_str(), column.declaredType().c_str(),
                        column.systemTypeId, column.maxLength, column.precision, column.scale, column.nullable ? 1 : 0,
                        column.identityText.c_str(), keyMarks(tableColumn.keys).c_str(),
                        tsvCell(references(tableColumn.keys)).c_str(),
                        tsvCell(column.computed ? column.computedText : std::string()).c_str(),
                        tsvCell(differingCollation(column, table.databaseCollationId)).c_str());
        }
}

// Columns padded to the display width of the widest name and type, so that
// names in any script line up.
void printText(const std::vector<ListedTable>& tables) {
    for (const ListedTable& table : tables) {
        std::printf("%s (id %d, type %s, %lld rows, %lld data pages)\n", table.listedName.c_str(),
                    table.object.objectId, typeCode(table.object.type).c_str(), (long long)table.rowCount,
                    (long long)table.dataPages);
        size_t nameWidth = 4, typeWidth = 4;
        for (const TableColumn& tableColumn : table.columns) {
            nameWidth = std::max(nameWidth, displayWidth(tsvCell(tableColumn.schema.name)));
            typeWidth = std::max(typeWidth, displayWidth(tableColumn.schema.declaredType()));
        }
        for (const TableColumn& tableColumn : table.columns) {
            const ColumnSchema& column = tableColumn.schema;
            std::string notes = column.identityText;
            std::string marks = keyMarks(tableColumn.keys);
            if (!marks.empty()) notes += (notes.empty() ? "" : " ") + marks;
            const std::string collation = differingCollation(column, table.databaseCollationId);
            if (!collation.empty()) notes += (notes.empty() ? "collate " : " collate ") + collation;
            if (tableColumn.keys.foreignKey) notes += " -> " + references(tableColumn.keys);
            if (column.computed) notes += (notes.empty() ? "AS " : " AS ") + column.computedText;
            std::string line = "  " + padLeft(std::to_string(column.columnId), 4) + "  " +
                               padRight(tsvCell(column.name), nameWidth) + " " +
                               padRight(column.declaredType(), typeWidth) + " " +
                               padRight(column.nullable ? "NULL" : "NOT NULL", 8);
            if (!notes.empty()) line += " " + notes;
            line.erase(line.find_last_not_of(' ') + 1);
            std::printf("%s\n", line.c_str());
        }
        if (!table.constraints.empty()) {
            std::printf("  constraints:\n");
            for (const ChildObjectEntry& child : table.constraints)
                std::printf("    %s %s\n", padRight(typeCode(child.type), 3).c_str(), child.name.c_str());
        }
        std::printf("\n");
    }
}

bool isTable(const CatalogObject& object) { return object.type == "U " || object.type == "S "; }
bool isUserTable(const CatalogObject& object) { return object.type == "U "; }

int runSchema(const Arguments& arguments) {
    const bool sql = arguments.has("sql");
    OutputFormat format = OutputFormat::Text;
    if (sql && arguments.has("format")) {
        printError("--sql and --format exclude each other");
        return kExitUsage;
    }
    if (!sql && (arguments.has("collation") || arguments.has("no-max"))) {
        printError("--collation and --no-max apply to --sql");
        return kExitUsage;
    }
    if (!sql && !outputFormatOf(arguments, format)) return kExitUsage;
    const std::string& file = arguments.positionals[0];
    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {}, exitCode);
    if (!input) return exitCode;
    const OpenedDatabase& opened = *input->database;
    const Database& database = opened.catalog();

    const CatalogObject* chosen = nullptr;
    if (arguments.positionals.size() == 2) {
        const std::string& name = arguments.positionals[1];
        // A script is written for user tables only; the listing also shows system tables.
        const std::function<bool(const CatalogObject&)> accept =
            sql ? std::function<bool(const CatalogObject&)>(isUserTable) : isTable;
        ResolvedObject resolved = resolveObject(database, name, accept, sql ? "user table" : "table");
        if (!resolved.object) {
            printError(wrongKindError(database, name, file, "table", resolved.error + " in " + file));
            return kExitUsage;
        }
        chosen = resolved.object;
    }

    if (sql) {
        ExportOptions exportOptions;
        exportOptions.saveCollation = arguments.has("collation");
        exportOptions.keepMaxLength = !arguments.has("no-max");
        TableScripts scripts(opened, input->collations, exportOptions);
        if (!chosen) {
            writeOut(scripts.allTablesScript());
        } else if (const PlannedTableSchema* table = scripts.plannedTable(chosen->objectId)) {
            if (table->skipReason.empty()) writeOut(scripts.tableScript(table->schema));
            else
                printError(typedFormOf({table->schema.schemaName, {}, table->schema.name}) +
                           " has no script: " + table->skipReason);
        }
        for (const PlannedTableSchema& table : scripts.plan())
            if (!chosen && !table.skipReason.empty())
                printError(typedFormOf({table.schema.schemaName, {}, table.schema.name}) +
                           " left out: " + table.skipReason);
        return finishCommand(*input);
    }

    std::vector<ListedTable> tables;
    if (chosen) {
        tables.push_back(listTable(opened, *chosen));
    } else {
        std::vector<const CatalogObject*> userTables;
        for (const CatalogObject& object : database.objects())
            if (object.type == "U ") userTables.push_back(&object);
        std::stable_sort(userTables.begin(), userTables.end(),
                         [](const CatalogObject* a, const CatalogObject* b) { return a->name < b->name; });
        for (const CatalogObject* object : userTables) tables.push_back(listTable(opened, *object));
    }
    if (format == OutputFormat::Json) printJson(tables);
    else if (format == OutputFormat::Tsv) printTsv(tables);
    else printText(tables);
    return finishCommand(*input);
}

constexpr const char* kDetails =
    "Without TABLE, every user table in name order. TABLE is typed as name or schema.name (brackets or double "
    "quotes allowed; letter case matters only when two tables differ in nothing else).\n"
    "text lists per table its columns (id, name, declared type, NULL/NOT NULL, identity, key marks PK/UQ/FK, the "
    "referenced table, a collation that differs from the database's, a computed column's expression) and its "
    "constraints. tsv has one line per column; json one object per table with typed fields (numbers, true/false).\n"
    "--sql prints the T-SQL script instead: CREATE TABLE with its keys, defaults and checks, then the foreign keys, "
    "exactly as the SQL export writes them (CR LF line ends, each statement followed by GO); without TABLE, every "
    "table the export writes, in the export's order.";

CommandRegistration registration(
    {"schema",
     "FILE [TABLE]",
     "Lists the columns, types, keys and constraints of the user tables, or their script.",
     withOptions(
         {
             {"format", 0, "text|tsv|json", "The output format (text by default)."},
             {"sql", 0, "", "Prints the tables' CREATE TABLE scripts as the SQL export writes them."},
             {"collation", 0, "",
              "With --sql: adds COLLATE to the character columns whose collation differs from the database's (as "
              "export --collation)."},
             {"no-max", 0, "",
              "With --sql: declares varchar(max), nvarchar(max) and varbinary(max) columns with their largest fixed "
              "length (as export --no-max)."},
         },
         openOptions()),
     kDetails,
     runSchema,
     {1, 2}});

}  // namespace
}  // namespace pw::cli
