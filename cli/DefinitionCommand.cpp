// definition FILE OBJECT: the script of one object: the text of a view,
// procedure, function, trigger or rule as the catalog keeps it; for a
// table, key, foreign key, default, check constraint or index the script
// the SQL export writes for it.

#include <algorithm>
#include <string>

#include "catalog/TableConstraints.h"
#include "cli/CatalogListing.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "cli/TableScripts.h"

namespace pw::cli {
namespace {

constexpr const char* kDetails =
    "OBJECT is typed as name, schema.name, table.index or schema.table.index; each part may be bare, in brackets "
    "([Order Details]) or in double quotes; letter case matters only when two objects differ in nothing else.\n"
    "A view, procedure, function, trigger or rule prints the text the catalog keeps (CREATE VIEW ...). A table "
    "prints CREATE TABLE with its keys, then its defaults, checks and foreign keys as ALTER TABLE statements; a key, "
    "foreign key, default or check prints its ALTER TABLE statement; an index that is no key prints CREATE INDEX. "
    "These are the texts the SQL export writes (CR LF line ends, each statement followed by GO).\n"
    "An object whose text the file does not hold (an encrypted module, a lost page) is an error (exit 1); a name "
    "the file does not hold exits 2.";

// What a typed name may name here: the objects with a script, and the
// indexes of user tables.
struct Scripted {
    const CatalogObject* object = nullptr;  // null for an index
    const CatalogObject* table = nullptr;   // the index's table
    IndexDefinition index;
};

// Keys, foreign keys, checks and the defaults bound to a column: scripted
// as ALTER TABLE statements of their table (a default made by CREATE
// DEFAULT has no table and keeps its own text).
bool isTableConstraint(const CatalogObject& object) {
    const std::string& type = object.type;
    return type == "PK" || type == "UQ" || type == "F " || type == "C " || (type == "D " && object.parentObjectId > 0);
}

int runDefinition(const Arguments& arguments) {
    const std::string& file = arguments.positionals[0];
    const std::string& typed = arguments.positionals[1];
    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {}, exitCode);
    if (!input) return exitCode;
    const OpenedDatabase& opened = *input->database;
    const Database& database = opened.catalog();

    std::vector<Scripted> scripted;
    std::vector<NameCandidate> candidates;
    for (const CatalogObject& object : database.objects()) {
        if (!hasScript(object.type)) continue;
        scripted.push_back({&object, nullptr, {}});
        candidates.push_back({database.schemaNameOf(object), {}, object.name});
        if (object.type != "U ") continue;
        for (IndexDefinition& index : indexesOf(database, object.objectId)) {
            candidates.push_back({database.schemaNameOf(object), object.name, index.name});
            scripted.push_back({nullptr, &object, std::move(index)});
        }
    }
    const std::vector<size_t> found = matchNames(candidates, typed);
    if (found.empty()) {
        printError(wrongKindError(database, typed, file, "object with a script",
                                  "no object named '" + typed + "' in " + file));
        return kExitUsage;
    }
    if (found.size() > 1) {
        std::vector<std::string> names;
        names.reserve(found.size());
        for (size_t i : found) names.push_back(typedFormOf(candidates[i]));
        std::sort(names.begin(), names.end());
        std::string list;
        for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
        printError("'" + typed + "' names " + std::to_string(found.size()) + " objects: " + list +
                   "; type one of them");
        return kExitUsage;
    }
    const Scripted& chosen = scripted[found.front()];
    std::string text;
    std::string shown = typedFormOf(candidates[found.front()]);
    if (!chosen.object) {
        text = createIndexScript(database.schemaNameOf(*chosen.table), chosen.table->name, chosen.index) + "\r\nGO\r\n";
    } else if (chosen.object->type == "U " || isTableConstraint(*chosen.object)) {
        ExportOptions exportOptions;
        TableScripts scripts(opened, input->collations, exportOptions);
        if (chosen.object->type == "U ") {
            const PlannedTableSchema* table = scripts.plannedTable(chosen.object->objectId);
            if (table && !table->skipReason.empty()) {
                // The export leaves the table out, and the plan counted why.
                printError(shown + " has no script: " + table->skipReason);
                return finishCommand(*input);
            }
            if (table) text = scripts.tableScript(table->schema);
        } else {
            text = scripts.constraintScript(*chosen.object);
        }
    } else {
        text = opened.definitionText(chosen.object->objectId);
    }
    if (text.empty()) {
        const std::string& type = chosen.object->type;
        if (type == "PK" || type == "UQ" || type == "F ")
            printError("the catalog read from the file does not name the columns of " + shown);
        else
            printError("the file holds no definition text of " + shown +
                       " (the text is encrypted, or its pages are lost)");
        finishCommand(*input);  // names any damage met
        return kExitUnreadable;
    }
    writeOut(text);
    if (text.back() != '\n') writeOut("\n");
    return finishCommand(*input);
}

CommandRegistration registration({"definition",
                                  "FILE OBJECT",
                                  "Prints the script of a table, view, procedure, function, trigger, rule, key, "
                                  "foreign key, default, check constraint or index.",
                                  openOptions(),
                                  kDetails,
                                  runDefinition,
                                  {2, 2}});

}  // namespace
}  // namespace pw::cli
