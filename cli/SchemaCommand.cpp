// schema FILE [TABLE]: the columns of every user table (or of one table) in
// column order, with type, nullability, identity, computed-column text,
// key marks and references, and the constraints that belong to the table.

#include <algorithm>
#include <cstdio>

#include "app/Json.h"
#include "cli/CatalogListing.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"

#include "app/Collations.h"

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
    std::printf("table\tcolumn_id\tname\ttype\tsystem_type_id\tmax_length\tprecision\tscale\tnullable\tidentity"
                "\tkeys\treferences\tdefinition\tcollation\n");
    for (const ListedTable& table : tables)
        for (const TableColumn& tableColumn : table.columns) {
            const ColumnSchema& column = tableColumn.schema;
            std::printf("%s\t%d\t%s\t%s\t%d\t%d\t%d\t%d\t%d\t%s\t%s\t%s\t%s\t%s\n", tsvCell(table.listedName).c_str(),
                        column.columnId, tsvCell(column.name).c_str(), column.declaredType().c_str(),
                        column.systemTypeId, column.maxLength, column.precision, column.scale,
                        column.nullable ? 1 : 0, column.identityText.c_str(), keyMarks(tableColumn.keys).c_str(),
                        tsvCell(references(tableColumn.keys)).c_str(),
                        tsvCell(column.computed ? column.computedText : std::string()).c_str(),
                        tsvCell(differingCollation(column, table.databaseCollationId)).c_str());
        }
}

void printText(const std::vector<ListedTable>& tables) {
    for (const ListedTable& table : tables) {
        std::printf("%s (id %d, type %s, %lld rows, %lld data pages)\n", table.listedName.c_str(),
                    table.object.objectId, typeCode(table.object.type).c_str(), (long long)table.rowCount,
                    (long long)table.dataPages);
        for (const TableColumn& tableColumn : table.columns) {
            const ColumnSchema& column = tableColumn.schema;
            std::string notes = column.identityText;
            std::string marks = keyMarks(tableColumn.keys);
            if (!marks.empty()) notes += (notes.empty() ? "" : " ") + marks;
            const std::string collation = differingCollation(column, table.databaseCollationId);
            if (!collation.empty()) notes += (notes.empty() ? "collate " : " collate ") + collation;
            if (tableColumn.keys.foreignKey) notes += " -> " + references(tableColumn.keys);
            if (column.computed) notes += (notes.empty() ? "AS " : " AS ") + column.computedText;
            std::printf("  %4d  %-30s %-18s %-8s %s\n", column.columnId, column.name.c_str(),
                        column.declaredType().c_str(), column.nullable ? "NULL" : "NOT NULL", notes.c_str());
        }
        if (!table.constraints.empty()) {
            std::printf("  constraints:\n");
            for (const ChildObjectEntry& child : table.constraints)
                std::printf("    %-3s %s\n", typeCode(child.type).c_str(), child.name.c_str());
        }
        std::printf("\n");
    }
}

int runSchema(const Arguments& arguments) {
    if (arguments.positionals.empty() || arguments.positionals.size() > 2) {
        printError("usage: schema FILE [TABLE] [--format text|tsv|json]");
        return kExitUsage;
    }
    OutputFormat format;
    if (!outputFormatOf(arguments, format)) return kExitUsage;
    auto input = openInput(arguments.positionals[0]);
    if (!input) return kExitUnreadable;
    const OpenedDatabase& opened = *input->database;
    const Database& database = opened.catalog();

    std::vector<ListedTable> tables;
    if (arguments.positionals.size() == 2) {
        const std::string& name = arguments.positionals[1];
        ResolvedObject resolved = resolveObject(database, name, [](const CatalogObject& object) {
            return object.type == "U " || object.type == "S ";
        }, "table");
        if (!resolved.object) {
            // A view or procedure of that name has no columns of its own.
            ResolvedObject other = resolveObject(database, name, [](const CatalogObject&) { return true; }, "object");
            if (other.object && Database::isObjectWithoutRows(other.object->type))
                printError("'" + name + "' is of type '" + typeCode(other.object->type) + "' and has no columns");
            else
                printError(resolved.error);
            return kExitUsage;
        }
        tables.push_back(listTable(opened, *resolved.object));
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

CommandRegistration registration({"schema", "schema FILE [TABLE] [--format text|tsv|json]",
                                  "columns, types, keys and constraints of the user tables",
                                  {"format"}, {}, runSchema});

}  // namespace
}  // namespace pw::cli
