/*
 * Plans and runs the export of a recovered database's tables through a TableWriter. Planning
 * builds one PlannedTable per chosen user table, plus one per orphan allocation unit when lost and
 * found is on. planColumns, planComputedColumns and planConstraints shape each table alone;
 * assignOutputNames and resolveForeignKeys then need every table planned. exportDatabase reads
 * each table that is not skipped with a TableReader and passes its row batches to the writer
 * between beginTable and endTable, then calls finish with the written schemas and module
 * definitions, then writeOutcome. sourceIndex and allColumns, set while planning, tell the writer
 * which delivered value fills each written column.
 */
#include "export/Exporter.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_set>

#include "catalog/Database.h"
#include "catalog/TableConstraints.h"
#include "export/CsvWriter.h"
#include "export/MariaDbWriter.h"
#include "export/PostgresWriter.h"
#include "export/SqlScriptWriter.h"
#include "export/SqliteExpression.h"
#include "export/SqliteWriter.h"
#include "rows/LostAndFound.h"
#include "rows/OpenedDatabase.h"
#include "rows/TableReader.h"
#include "storage/PageStore.h"

namespace pw {
namespace {

// Type codes are two characters, one-letter codes padded with a space; these are the object types
// whose definition text exportDatabase collects as modules.
bool isModuleType(const std::string& type) {
    return type == "V " || type == "P " || type == "FN" || type == "IF" || type == "TF" || type == "TR";
}

// Everything decided about one table before any row is read; a non-empty skipReason means the
// table is not written.
struct PlannedTable {
    TableSchema schema;
    TableSelection selection;
    std::string displayName;  // "schema.name" as written
    // For each column of the schema, the position of its value in the rows
    // the reader delivers.
    std::vector<size_t> sourceIndex;
    bool allColumns = true;                             // sourceIndex is 0, 1, 2 … over every delivered value
    std::map<std::string, std::string> renamedColumns;  // catalog name -> written name
    // Non-empty means the table is not written; finishEntry puts it first in the summary note.
    std::string skipReason;
    // Joined with "; " into the table's summary note.
    std::vector<std::string> notes;
    std::vector<LeftOutColumn> leftOut;  // columns of the table the target does not hold
    // Planning adds to it and so does the table's read; finishEntry or the failure path copies it
    // into the summary and the database's tally.
    DamageTally damage;
};

// The separator depends on whether anything is written yet, e.g. {"a", "b"} gives "a; b", and an
// empty vector gives an empty string.
std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
    return text;
}

// The written name of a column the catalog calls `name`; empty when the
// table has no such column.
std::string writtenColumnName(const PlannedTable& table, const std::string& name) {
    // A replaced name is found through renamedColumns; otherwise the name counts only while some
    // written column still carries it, so a column planComputedColumns left out yields empty and
    // constraints on it are dropped.
    auto renamed = table.renamedColumns.find(name);
    if (renamed != table.renamedColumns.end()) return renamed->second;
    for (const TableColumn& column : table.schema.columns)
        if (column.schema.name == name) return name;
    return {};
}

// Columns with names every target can hold. The columns of the layout
// that the catalog's column table does not know (no type, no stored
// value: a physical position only) are no part of the schema.
void planColumns(PlannedTable& table) {
    // The layout is what the reader delivers per row: index i here is a value's position in each
    // delivered row.
    const std::vector<TableColumn>& layout = table.selection.layout.columns;
    NameRegistry names;
    std::vector<bool> keepsName(layout.size(), false);
    for (size_t i = 0; i < layout.size(); ++i) {
        const TableColumn& column = layout[i];
        // Such positions get no sourceIndex entry, which later makes allColumns false.
        if (column.schema.systemTypeId == 0 && !column.placement.stored) continue;
        table.sourceIndex.push_back(i);
        TableColumn written = column;
        // First pass: a usable name is kept only by the first column holding it. All kept names
        // are reserved before the second pass claims any generated name.
        if (isUsableName(column.schema.name) && !names.taken(column.schema.name)) {
            names.reserve(column.schema.name);
            keepsName[i] = true;
        }
        table.schema.columns.push_back(std::move(written));
    }
    // True only when no layout position was skipped, so the writer can take delivered rows without
    // a map.
    table.allColumns = table.sourceIndex.size() == layout.size();
    std::vector<std::string> replaced;
    for (size_t k = 0; k < table.schema.columns.size(); ++k) {
        // keepsName is indexed by layout position, so it is looked up through sourceIndex rather
        // than by k.
        if (keepsName[table.sourceIndex[k]]) continue;
        ColumnSchema& column = table.schema.columns[k].schema;
        // The generated name comes from the column id and is claimed from the registry that
        // already holds every kept name.
        const std::string generated = names.claim("_col" + std::to_string(column.columnId));
        // The map is keyed by the catalog name and keeps only the first replacement for it; empty
        // names and names with U+0000 are not entered.
        if (isUsableName(column.name) && !table.renamedColumns.count(column.name))
            table.renamedColumns[column.name] = generated;
        // Produces notes such as "column 3 written as _col3 (no name)".
        replaced.push_back("column " + std::to_string(column.columnId) + " written as " + generated +
                           (column.name.empty()          ? " (no name)"
                            : !isUsableName(column.name) ? " (its name holds U+0000)"
                                                         : " (its name repeats another)"));
        column.name = generated;
    }
    if (!replaced.empty()) {
        table.notes.push_back(joined(replaced));
        // Recorded as catalog damage with no page position, because the fault lies in the catalog
        // rather than in a page.
        table.damage.add(DamageKind::CatalogDamaged, {0, 0}, -1,
                         table.displayName + ": column names a target cannot hold: " + joined(replaced));
    }
}

// Computed columns that are not persisted have no stored value (the rows
// carry their expression in its place): the script declares them, SQLite
// declares those whose expression translates as generated columns, and
// everything else leaves them out, saying why.
void planComputedColumns(PlannedTable& table, ExportTarget target) {
    // The script declares computed columns itself, so every column and sourceIndex stay as
    // planned.
    if (target == ExportTarget::SqlScript) return;
    std::vector<TableColumn> kept;
    std::vector<size_t> keptIndex;
    const std::vector<TableColumn>& columns = table.schema.columns;
    for (size_t k = 0; k < columns.size(); ++k) {
        const ColumnSchema& column = columns[k].schema;
        // A persisted computed column is stored and is read like any other column, so only
        // computed columns that are also not stored are candidates to leave out.
        const bool notStored = column.computed && !columns[k].placement.stored;
        // For SQLite, a truthy result from sqliteExpressionOf is enough to keep the column; the
        // translation is not kept here.
        if (!notStored || (target == ExportTarget::Sqlite && sqliteExpressionOf(column.computedText, columns))) {
            kept.push_back(columns[k]);
            keptIndex.push_back(table.sourceIndex[k]);
            continue;
        }
        std::string reason = "computed, not persisted: no stored value";
        // With CSV, for instance, the reason reads "computed, not persisted: no stored value: AS "
        // followed by the expression.
        if (column.computedText.empty()) reason += "; its expression was not recovered";
        else if (target == ExportTarget::Sqlite)
            reason += "; its expression does not translate to SQLite: AS " + column.computedText;
        else reason += ": AS " + column.computedText;
        table.leftOut.push_back({column.name, std::move(reason)});
    }
    // Nothing was left out: sourceIndex and allColumns stay as planColumns set them.
    if (kept.size() == columns.size()) return;
    table.schema.columns = std::move(kept);
    table.sourceIndex = std::move(keptIndex);
    // Some delivered values are now skipped, so the writer must go through sourceIndex.
    table.allColumns = false;
}

// Renames each column to the name it is written under; false when one of
// them is not written.
bool renameToWritten(const PlannedTable& table, std::vector<KeyColumn>& columns) {
    // Every column is renamed even after one fails; an unwritten column is left with an empty
    // name.
    bool complete = true;
    for (KeyColumn& column : columns) {
        column.name = writtenColumnName(table, column.name);
        complete = complete && !column.name.empty();
    }
    return complete;
}

// Attaches the object's keys, checks, defaults, foreign keys and indexes, with column names mapped
// to written names. An unusable constraint name becomes _c<table id>_<n>, counting up per table:
// table 1237's second one is "_c1237_2".
void planConstraints(PlannedTable& table, const Database& catalog, const std::vector<DefinitionRow>& definitions) {
    const int32_t id = table.schema.objectId;
    int generatedNames = 0;
    auto usableConstraintName = [&](std::string& name) {
        if (isUsableName(name)) return;
        name = "_c" + std::to_string(id) + "_" + std::to_string(++generatedNames);
    };
    for (KeyConstraint key : keyConstraintsOf(catalog, id)) {
        // A key with no known columns counts as incomplete; the short-circuit skips
        // renameToWritten for it.
        const bool complete = !key.columns.empty() && renameToWritten(table, key.columns);
        if (!complete) {
            table.notes.push_back("key " + key.name + " left out (its columns are not all known or not all written)");
            continue;
        }
        usableConstraintName(key.name);
        table.schema.keys.push_back(std::move(key));
    }
    for (CheckConstraint check : checkConstraintsOf(catalog, id, definitions)) {
        if (check.definition.empty()) continue;  // the text was not recovered: nothing to script
        usableConstraintName(check.name);
        table.schema.checks.push_back(std::move(check));
    }
    for (DefaultConstraint value : defaultConstraintsOf(catalog, id, definitions)) {
        value.column = writtenColumnName(table, value.column);
        // A default on a column that is not written is dropped without a note.
        if (value.column.empty()) continue;
        usableConstraintName(value.name);
        table.schema.defaults.push_back(std::move(value));
    }
    // Only the name is fixed here. Column names wait for resolveForeignKeys, which needs the
    // referenced table's written names.
    for (ForeignKey key : foreignKeysOf(catalog, id)) {
        usableConstraintName(key.name);
        table.schema.foreignKeys.push_back(std::move(key));
    }
    for (IndexDefinition index : indexesOf(catalog, id)) {
        // An index is kept only if both its key columns and its included columns are all written.
        bool complete = renameToWritten(table, index.columns);
        for (std::string& column : index.included) {
            column = writtenColumnName(table, column);
            complete = complete && !column.empty();
        }
        if (!complete) {
            table.notes.push_back("index " + index.name + " left out (its columns are not all written)");
            continue;
        }
        usableConstraintName(index.name);
        table.schema.indexes.push_back(std::move(index));
    }
}

// Keeps the foreign keys whose referenced table is written too, with the
// names both tables were written under.
void resolveForeignKeys(std::vector<PlannedTable>& tables) {
    // Only tables without a skipReason can be referenced; lost and found tables have negative ids
    // that differ from one another.
    std::map<int32_t, const PlannedTable*> written;
    for (const PlannedTable& table : tables)
        if (table.skipReason.empty()) written[table.schema.objectId] = &table;
    for (PlannedTable& table : tables) {
        std::vector<ForeignKey> kept;
        // The key is a copy, so a dropped key leaves nothing in the table. A key that references
        // its own table resolves too, since that table is in `written`.
        for (ForeignKey key : table.schema.foreignKeys) {
            auto referenced = written.find(key.referencedTableId);
            // A key whose referenced table is skipped or not planned is dropped.
            if (referenced == written.end()) continue;
            bool complete = true;
            for (std::string& column : key.columns) {
                column = writtenColumnName(table, column);
                complete = complete && !column.empty();
            }
            for (std::string& column : key.referencedColumns) {
                column = writtenColumnName(*referenced->second, column);
                complete = complete && !column.empty();
            }
            if (!complete) continue;
            // The referenced schema and table take their written names, which may be generated
            // ones such as "_table1237".
            key.referencedSchema = referenced->second->schema.schemaName;
            key.referencedTable = referenced->second->schema.name;
            kept.push_back(std::move(key));
        }
        table.schema.foreignKeys = std::move(kept);
    }
}

// Names that would clash with the writer's own objects, compared after folding ASCII letters only.
// The outcome table is reserved for every target but the script. For SQLite, the definitions table
// and any name starting "sqlite_" are reserved too, so "SQLITE_stat" gets a suffix there.
bool reservedOutputName(ExportTarget target, const std::string& name) {
    if (target == ExportTarget::SqlScript) return false;
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    // The export's account: SQLite's table _export, the CSV folder's _export.csv.
    if (folded == SqliteWriter::kOutcomeTable) return true;
    if (target != ExportTarget::Sqlite) return false;
    return folded == SqliteWriter::kDefinitionsTable || folded.rfind("sqlite_", 0) == 0;
}

// Output names unique across the export, compared as file names.
void assignOutputNames(std::vector<PlannedTable>& tables, ExportTarget target) {
    NameRegistry fileNames;
    for (PlannedTable& table : tables) {
        const TableSchema& schema = table.schema;
        // The "dbo" schema is dropped from the name: dbo.Orders becomes "Orders", sales.Orders
        // becomes "sales.Orders".
        const std::string base = schema.schemaName == "dbo" ? schema.name : schema.schemaName + "." + schema.name;
        std::string candidate = base;
        // Clashes are judged on the safeFileName form, so names that map to the same file name
        // also collide. A taken "Orders" tries "Orders_2", then "Orders_3", and so on; earlier
        // tables keep unsuffixed names.
        for (int suffix = 2; fileNames.taken(safeFileName(candidate)) || reservedOutputName(target, candidate);
             ++suffix)
            candidate = base + "_" + std::to_string(suffix);
        fileNames.reserve(safeFileName(candidate));
        table.schema.outputName = candidate;
    }
}

// Names are fixed first, so displayName and every note use written names. Constraints are planned
// only for a table that still has columns.
PlannedTable planTable(const OpenedDatabase& database, const CatalogObject& object, ExportTarget target) {
    const Database& catalog = database.catalog();
    PlannedTable table;
    table.selection = database.selectTable(object.objectId);
    table.schema.objectId = object.objectId;
    table.schema.schemaName = catalog.schemaNameOf(object);
    table.schema.name = object.name;
    // An unusable schema name becomes "_schema<schemaId>" and is noted, without the damage entry
    // an unusable table name gets.
    if (!isUsableName(table.schema.schemaName)) {
        table.schema.schemaName = "_schema" + std::to_string(object.schemaId);
        table.notes.push_back("schema written as " + table.schema.schemaName);
    }
    if (!isUsableName(table.schema.name)) {
        table.schema.name = "_table" + std::to_string(object.objectId);
        table.notes.push_back("table written as " + table.schema.name +
                              (object.name.empty() ? " (no name)" : " (its name holds U+0000)"));
        table.damage.add(DamageKind::CatalogDamaged, {0, 0}, -1,
                         "table " + std::to_string(object.objectId) + ": a name a target cannot hold");
    }
    // Shown with the names it is written under (a name with U+0000 would
    // cut messages short).
    table.displayName = table.schema.schemaName + "." + table.schema.name;
    planColumns(table);
    planComputedColumns(table, target);
    // This includes a table whose every column was left out as non-persisted computed for this
    // target.
    if (table.schema.columns.empty()) {
        table.skipReason = "no columns could be recovered from the catalog";
        table.damage.add(DamageKind::CatalogDamaged, {0, 0}, -1, table.displayName + ": " + table.skipReason);
        return table;
    }
    planConstraints(table, catalog, database.definitions());
    return table;
}

// A lost and found table: the rows of one orphan allocation unit, under
// the name lost_and_found_<n>, with the columns of the layout they fit or
// their raw parts.
PlannedTable planLostTable(const OpenedDatabase& database, const LostUnit& lost, size_t number, ExportTarget target) {
    PlannedTable table;
    table.selection = lostUnitSelection(database, lost);
    // Gives negative ids: lost_and_found_1 gets -2, lost_and_found_2 gets -3.
    table.schema.objectId = -1 - int32_t(number);
    table.schema.schemaName = "dbo";
    table.schema.name = "lost_and_found_" + std::to_string(number);
    table.displayName = "dbo." + table.schema.name;
    planColumns(table);
    planComputedColumns(table, target);
    const Database& catalog = database.catalog();
    // A negative layoutTableId, or an id the catalog does not find, reads the unit as raw records.
    const CatalogObject* layout = lost.layoutTableId >= 0 ? catalog.objectById(lost.layoutTableId) : nullptr;
    table.notes.push_back(
        "the pages of orphan allocation unit " + lost.unit.name() + ", " +
        (layout ? "read with the layout of " + catalog.qualifiedNameOf(*layout) : std::string("read as raw records")));
    // Unlike planTable, no damage is added and no constraints are planned.
    if (table.schema.columns.empty()) table.skipReason = "its records have no columns that can be read";
    return table;
}

// The provenance columns after a table's own: names no column of the table
// has (a table of its own _file keeps it: the origin's gets a suffix).
void addProvenanceColumns(PlannedTable& table) {
    // Reserving every existing column name lets claim give the origin columns names the table does
    // not already use.
    NameRegistry names;
    for (const TableColumn& column : table.schema.columns) names.reserve(column.schema.name);
    const size_t delivered = table.selection.layout.columns.size();
    // The origin values sit after every delivered value, so an explicit map is needed. An identity
    // map over the delivered positions stands in for allColumns.
    if (table.allColumns) {
        table.sourceIndex.clear();
        for (size_t i = 0; i < delivered; ++i) table.sourceIndex.push_back(i);
    }
    table.allColumns = false;
    const struct {
        const char* name;
        uint8_t systemTypeId;
        int16_t maxLength;
    } origin[] = {{"_file", 52, 2}, {"_page", 56, 4}, {"_slot", 56, 4}, {"_state", 167, 9}};
    int32_t columnId = 0;
    // Column ids continue after the highest existing one: a highest id of 7 gives the four origin
    // columns 8 to 11.
    for (const TableColumn& column : table.schema.columns) columnId = std::max(columnId, column.schema.columnId);
    for (size_t k = 0; k < 4; ++k) {
        TableColumn column;
        column.schema.columnId = ++columnId;
        column.schema.name = names.claim(origin[k].name);
        column.schema.systemTypeId = origin[k].systemTypeId;
        column.schema.typeCode = typeCodeFor(origin[k].systemTypeId);
        column.schema.maxLength = origin[k].maxLength;
        column.schema.nullable = false;
        column.schema.collationId = origin[k].systemTypeId == 167 ? 872468488u : 0u;  // SQL_Latin1_General_CP1_CI_AS
        table.schema.columns.push_back(std::move(column));
        // These positions must match the order in which appendWithOrigins writes file, page, slot
        // and state.
        table.sourceIndex.push_back(delivered + k);
    }
}

// `rows` with each row's origin after its values (see addProvenanceColumns).
void appendWithOrigins(const RowBatch& rows, RowBatch& out) {
    // The same `out` batch is reset and refilled for each batch, so a widened batch is only usable
    // until the next call.
    const size_t delivered = rows.columnCount();
    out.reset(delivered + 4);
    for (size_t r = 0; r < rows.size(); ++r) {
        const RowOrigin& origin = rows.origin(r);
        Value* values = out.beginRowForOverwrite(origin);
        const RowView row = rows.row(r);
        for (size_t c = 0; c < delivered; ++c) values[c] = row[c];  // bytes stay in `rows`
        // The order of these four values is the order of origin[] in addProvenanceColumns.
        values[delivered] = Value::makeInteger(origin.page.fileNumber);
        values[delivered + 1] = Value::makeInteger(origin.page.pageNumber);
        values[delivered + 2] = Value::makeInteger(origin.slot);
        values[delivered + 3] = Value::makeText(rowStateName(origin.state));
    }
}

std::string savedLine(const TableExportSummary& table) {
    // Gives lines such as "Saved 120 rows of dbo.Orders to out/Orders.csv (3 values could not be
    // decoded and were written as NULL)", followed by damage and note when present.
    std::string line = "Saved " + std::to_string(table.rows) + " rows of " + table.table + " to " + table.path;
    if (table.undecodableValues)
        line +=
            " (" + std::to_string(table.undecodableValues) + " values could not be decoded and were written as NULL)";
    if (!table.damage.empty()) line += "; damage met: " + table.damage.summary();
    if (!table.note.empty()) line += "; " + table.note;
    return line;
}

}  // namespace

std::unique_ptr<TableWriter> makeTableWriter(const ExportOptions& options, const CollationList& collations,
                                             int64_t databaseCollationId) {
    // Only the script writer receives the collation list and the database's collation; an unlisted
    // target falls to it as well.
    switch (options.target) {
        case ExportTarget::Csv: return std::make_unique<CsvWriter>(options);
        case ExportTarget::Sqlite: return std::make_unique<SqliteWriter>(options);
        case ExportTarget::Postgres: return std::make_unique<PostgresWriter>(options);
        case ExportTarget::MariaDb: return std::make_unique<MariaDbWriter>(options);
        case ExportTarget::SqlScript:
        default: return std::make_unique<SqlScriptWriter>(options, collations, databaseCollationId);
    }
}

ExportSummary exportDatabase(const OpenedDatabase& database, const JobControl& job, const ExportOptions& options,
                             const ReadChoices& read, const CollationList& collations) {
    // The writer made here lives until this call returns.
    std::unique_ptr<TableWriter> writer =
        makeTableWriter(options, collations, database.catalog().databaseCollationId());
    return exportDatabase(database, job, options, *writer, read);
}

ExportSummary exportDatabase(const OpenedDatabase& database, const JobControl& job, const ExportOptions& options,
                             TableWriter& writerRef, const ReadChoices& read) {
    TableWriter* writer = &writerRef;
    ExportSummary summary;
    MessageSink& sink = job.sink();
    ProgressSink& progress = job.progressSink();
    const Database& catalog = database.catalog();

    std::vector<const CatalogObject*> objects;
    // With no ids, every object of type "U " is exported. With ids, one that names no row-holding
    // object fails the whole export before any output is made; a repeated id is taken once, and
    // the given order is kept.
    if (options.tableIds.empty()) {
        for (const CatalogObject& object : catalog.objects())
            if (object.type == "U ") objects.push_back(&object);
    } else {
        std::unordered_set<int32_t> seen;
        for (int32_t id : options.tableIds) {
            const CatalogObject* object = catalog.objectById(id);
            if (!object || object->type.empty() || Database::isObjectWithoutRows(object->type)) {
                summary.ok = false;
                summary.error = "no table with object id " + std::to_string(id);
                return summary;
            }
            if (seen.insert(id).second) objects.push_back(object);
        }
    }
    // No folder is made for the Postgres and MariaDb targets. For a single-file output the folder
    // is the file's parent, otherwise outputPath itself; a failure to create it is not checked
    // here.
    if (options.target != ExportTarget::Postgres && options.target != ExportTarget::MariaDb) {
        std::error_code ec;
        const bool oneFile =
            options.target == ExportTarget::Sqlite ||
            (options.target == ExportTarget::SqlScript && !options.scriptPerTable && !options.scriptFile.empty());
        const std::string& file = options.target == ExportTarget::Sqlite ? options.outputPath : options.scriptFile;
        std::filesystem::path folder =
            oneFile ? std::filesystem::path(file).parent_path() : std::filesystem::path(options.outputPath);
        if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    }

    std::vector<PlannedTable> tables;
    tables.reserve(objects.size());
    // Tables are planned in object order, which assignOutputNames follows, so earlier tables get
    // unsuffixed names.
    for (const CatalogObject* object : objects) tables.push_back(planTable(database, *object, options.target));
    // Lost and found: the pages no table owns, once the whole-file pass has
    // found them (a file read through its allocation alone has no such
    // list; --scan asks for it). Only with the whole database.
    std::vector<LostUnit> lostUnits;
    // The survey runs only for a whole-database export, with lostAndFound asked for, on a mapped
    // file.
    if (options.tableIds.empty() && options.lostAndFound && database.file().isMapped()) {
        lostUnits = surveyLostAndFound(database, job.stop);
        for (size_t k = 0; k < lostUnits.size(); ++k)
            tables.push_back(planLostTable(database, lostUnits[k], k + 1, options.target));
    }
    // Both passes need every table planned. Provenance columns come after them, so no key or
    // foreign key ever names an origin column.
    assignOutputNames(tables, options.target);
    resolveForeignKeys(tables);
    if (options.provenance)
        for (PlannedTable& table : tables)
            if (table.skipReason.empty()) addProvenanceColumns(table);

    // Every planned table is in the account from the start: those the
    // export never reaches stay "not written".
    for (const PlannedTable& table : tables) {
        // Entries are pushed in table order, so summary.tables[t] always belongs to tables[t].
        TableExportSummary entry;
        entry.objectId = table.schema.objectId;
        entry.table = table.displayName;
        entry.outputName = table.schema.outputName;
        entry.skipped = true;
        entry.leftOutColumns = table.leftOut;
        summary.tables.push_back(std::move(entry));
    }
    // The target cannot be written: the table being written failed, the
    // output says so where it still can.
    auto failed = [&](size_t t) {
        summary.ok = false;
        summary.error = writer->error();
        summary.existingOutput = writer->existingOutput();
        if (t < tables.size()) {
            TableExportSummary& entry = summary.tables[t];
            entry.status = TableExportStatus::Failed;
            entry.skipped = false;
            entry.damage = tables[t].damage;
            database.recordDamage(tables[t].damage);
        }
        writer->writeOutcome(summary);
        for (const std::string& line : exportOutcomeLines(summary)) sink.addLogLine(line);
        return summary;
    };
    std::vector<TableSchema> written;
    // Progress counts tables; finishEntry moves it to t+1 as each table ends.
    progress.setProgressRange(0, uint32_t(tables.size()));
    progress.setProgressPos(0);
    // A stop is checked before each table; tables not reached keep their initial entries.
    for (size_t t = 0; t < tables.size() && !job.stopRequested(); ++t) {
        PlannedTable& table = tables[t];
        const TableSchema& schema = table.schema;
        TableExportSummary& entry = summary.tables[t];
        sink.setStatusText("Saving " + table.displayName + "...........");
        // Builds the final note with the skip reason first, records the damage and logs either a
        // "Skipped" line or a savedLine.
        auto finishEntry = [&] {
            std::vector<std::string> notes = table.notes;
            if (!table.skipReason.empty()) notes.insert(notes.begin(), table.skipReason);
            entry.note = joined(notes);
            entry.damage = table.damage;
            database.recordDamage(table.damage);
            sink.addLogLine(entry.skipped ? "Skipped " + entry.table + ": " + entry.note : savedLine(entry));
            progress.setProgressPos(uint32_t(t + 1));
        };
        // Set before beginTable, so a table that fails midway still carries its notes.
        entry.note = joined(table.notes);
        if (!table.skipReason.empty()) {
            entry.status = TableExportStatus::Skipped;
            finishEntry();
            continue;
        }
        // The writer's count accumulates over the whole export; the difference after the read is
        // this table's share.
        const uint64_t undecodableBefore = writer->undecodableValues();
        const TableStart start = writer->beginTable(schema);
        if (start == TableStart::Failed) return failed(t);
        if (start == TableStart::Skipped) {
            // The writer's refusal reason becomes the table's skip reason.
            table.skipReason = writer->error();
            entry.status = TableExportStatus::Skipped;
            finishEntry();
            continue;
        }
        entry.skipped = false;
        entry.path = writer->currentPath();
        // Where the last row written came from.
        auto noteLastRow = [&](const RowBatch& rows) {
            if (rows.size() == 0) return;
            const RowOrigin& origin = rows.origin(rows.size() - 1);
            entry.lastRowOrigin = "page " + std::to_string(origin.page.fileNumber) + ":" +
                                  std::to_string(origin.page.pageNumber) + " slot " + std::to_string(origin.slot);
        };
        bool writeFailed = false;
        // A null map means delivered values map one to one to the written columns.
        const ColumnMap columns = table.allColumns ? nullptr : &table.sourceIndex;
        // prepareBatch is called through a const reference, whether on the decoding threads or in
        // the row callback.
        const TableWriter& preparer = *writer;
        RowBatch withOrigins;
        // With schemaOnly the table is begun and ended with no rows.
        if (!options.schemaOnly) {
            // The table's own store and tally: what its read meets is its
            // damage (a lost and found table's pages are nobody's: the reader
            // counts nothing of them).
            PageStore store(database.file(), &table.damage);
            TableReadOptions readOptions = database.readOptions(read);
            readOptions.decode.readLargeValues = true;
            readOptions.listPagesRead = false;
            TableReader reader(catalog, store, table.selection, database.textDecoding(), readOptions, job.stop,
                               &table.damage);
            // With the rows' origins, the rows are widened and prepared here
            // rather than on the decoding threads.
            TableReadResult result = reader.read(
                [&](const RowBatch& rows) {
                    const RowBatch* batch = &rows;
                    // With provenance, the batch is widened and then prepared here. The widened
                    // batch points into `rows`, so it is written before the callback returns.
                    if (options.provenance) {
                        appendWithOrigins(rows, withOrigins);
                        preparer.prepareBatch(withOrigins, columns);
                        batch = &withOrigins;
                    }
                    // Returning false ends the read, and failed(t) follows once the read returns.
                    if (!writer->writeBatch(*batch, columns)) {
                        writeFailed = true;
                        return false;
                    }
                    // Counts the delivered rows; the widened batch holds the same number.
                    entry.rows += rows.size();
                    noteLastRow(rows);
                    // Returning false on a stop ends the read after this batch.
                    return !job.stopRequested();
                },
                options.provenance ? BatchPreparer()
                                   : BatchPreparer([&](RowBatch& rows) { preparer.prepareBatch(rows, columns); }));
            // The read also stops when a write fails; that counts as stopped only if the job asked
            // for it.
            if (result.stopped && job.stopRequested()) summary.stopped = true;
        }
        entry.undecodableValues = writer->undecodableValues() - undecodableBefore;
        if (const std::string note = writer->tableNote(); !note.empty()) table.notes.push_back(note);
        // endTable is not called once a write failed, because of the short-circuit.
        if (writeFailed || !writer->endTable()) return failed(t);
        // Stop ended the read of this table, or came once its rows were all written.
        entry.status = summary.stopped ? TableExportStatus::Stopped : TableExportStatus::Complete;
        // The schema is copied as written, origin columns included, for finish.
        written.push_back(schema);
        finishEntry();
    }
    if (job.stopRequested()) summary.stopped = true;

    std::vector<ModuleDefinition> modules;
    // Modules are collected only for a whole-database export that was not stopped; objects with no
    // recovered text are skipped.
    if (!summary.stopped && options.tableIds.empty()) {
        for (const CatalogObject& object : catalog.objects()) {
            if (!isModuleType(object.type) || object.systemShipped) continue;
            std::string text = database.definitionText(object.objectId);
            if (!text.empty()) modules.push_back({catalog.schemaNameOf(object), object.name, object.type, text});
        }
    }
    // A foreign key can only be created when the table it references was written.
    std::unordered_set<int32_t> writtenIds;
    for (const TableSchema& schema : written) writtenIds.insert(schema.objectId);
    // Keys to tables that were planned but then refused by the writer, failed or never reached are
    // dropped here, since resolveForeignKeys saw only planning skips.
    for (TableSchema& schema : written) {
        auto& keys = schema.foreignKeys;
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [&](const ForeignKey& key) { return !writtenIds.count(key.referencedTableId); }),
                   keys.end());
    }
    // tables.size() blames no single table.
    if (!writer->finish(written, modules)) return failed(tables.size());
    // A failed outcome write marks the summary as failed but logs nothing more.
    if (!writer->writeOutcome(summary)) {
        summary.ok = false;
        summary.error = writer->error();
    }
    // A finished export logs its outcome lines only when stopped; the failure path logs its own.
    if (summary.stopped) {
        for (const std::string& line : exportOutcomeLines(summary)) sink.addLogLine(line);
    }
    return summary;
}

// Plans every user table as a whole-database export would, with no lost and found tables, origin
// columns, folders or rows. Each table's planning damage goes straight to the database's tally,
// and the schemas are moved out of the plan.
std::vector<PlannedTableSchema> planExportTables(const OpenedDatabase& database, ExportTarget target) {
    std::vector<PlannedTable> tables;
    for (const CatalogObject& object : database.catalog().objects())
        if (object.type == "U ") tables.push_back(planTable(database, object, target));
    assignOutputNames(tables, target);
    resolveForeignKeys(tables);
    std::vector<PlannedTableSchema> planned;
    planned.reserve(tables.size());
    for (PlannedTable& table : tables) {
        database.recordDamage(table.damage);
        planned.push_back({std::move(table.schema), std::move(table.skipReason)});
    }
    return planned;
}

}  // namespace pw
