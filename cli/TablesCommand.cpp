// tables FILE: every object of the catalog by kind, with its id and parent
// id, and for tables the row count and the number of data pages the
// catalog records for them (-1 where it records none); with -1 the user
// tables' names alone, one per line.

#include <algorithm>
#include <cstdio>
#include <map>

#include "base/Json.h"
#include "catalog/TablesInMissingFiles.h"
#include "cli/CatalogListing.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"
#include "rows/LostAndFound.h"

namespace pw::cli {
namespace {

// One row of the listing. table is true for objects that hold rows. Non-tables keep rowCount -1
// and dataPages 0, which no output prints.
struct Listed {
    const CatalogObject* object;
    ObjectKind kind;
    bool table;
    int64_t rowCount;
    int64_t dataPages;
};

// Opens the input and reads its catalog. With -1 it prints the user tables' names alone. Otherwise
// it builds a listing sorted by kind and name, collects tables with pages in missing files and,
// for mapped files, orphan allocation units. It then writes JSON, TSV or text. Every successful
// path returns finishCommand(*input).
int runTables(const Arguments& arguments) {
    const bool namesOnly = arguments.has("names-only");
    // The two options cannot both be given, so their combination is a usage error before any file
    // is opened.
    if (namesOnly && arguments.has("format")) {
        printError("-1 (--names-only) and --format exclude each other");
        return kExitUsage;
    }
    OutputFormat format;
    if (!outputFormatOf(arguments, format)) return kExitUsage;
    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {}, exitCode);
    // openVerbInput has already set exitCode when it returns nothing.
    if (!input) return exitCode;
    const Database& database = input->database->catalog();

    if (namesOnly) {
        std::vector<std::string> names;
        // Only objects of type "U " count. Names are sorted in their listedName form, so
        // schema-qualified names sort by their full text.
        for (const CatalogObject& object : database.objects())
            if (object.type == "U ") names.push_back(listedName(database, object));
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) writeOut(name + "\n");
        return finishCommand(*input);
    }

    std::vector<Listed> listed;
    listed.reserve(database.objects().size());
    for (const CatalogObject& object : database.objects()) {
        Listed entry{&object, objectKindOf(object.type), !Database::isObjectWithoutRows(object.type), -1, 0};
        if (entry.table) {
            entry.rowCount = database.catalogRowCount(object.objectId);
            entry.dataPages = database.catalogDataPages(object.objectId);
        }
        listed.push_back(entry);
    }
    // Orders by the kind's order value, then by name. The sort is stable, so objects with equal
    // names within a kind keep their catalog order.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        if (a.kind.order != b.kind.order) return a.kind.order < b.kind.order;
        return a.object->name < b.object->name;
    });
    // Tables that had pages in data files that are missing.
    std::map<int32_t, std::vector<int16_t>> inMissingFiles;
    // Keyed by object id; a later entry for the same id replaces the earlier one's file list.
    for (TableInMissingFiles& table : tablesInMissingFiles(database, input->database->store(), input->stop.signal()))
        inMissingFiles[table.objectId] = std::move(table.fileIds);
    // Joins file ids as "file A, file B" in the order they were recorded.
    auto missingFilesText = [&](const std::vector<int16_t>& fileIds) {
        std::string text;
        for (const int16_t fileId : fileIds) {
            if (!text.empty()) text += ", ";
            text += "file " + missingFileText(database, fileId);
        }
        return text;
    };

    // Lost and found: pages no table owns, known once the whole file was
    // read (it is not read for them alone).
    std::vector<LostUnit> lost;
    // On an unmapped file no survey runs, so lost stays empty. Text output then hints at --scan,
    // while TSV and JSON list no orphans.
    const bool mapped = input->database->file().isMapped();
    if (mapped) lost = surveyLostAndFound(*input->database, input->stop.signal());
    // Gives the name of the table whose layout an orphan unit can be read with. It is empty when
    // no layout table was found or the id names no catalog object.
    auto layoutText = [&](const LostUnit& unit) -> std::string {
        const CatalogObject* table = unit.layoutTableId >= 0 ? database.objectById(unit.layoutTableId) : nullptr;
        return table ? listedName(database, *table) : std::string();
    };

    // A single array with catalog objects first, then orphan units, each unit marked by kind
    // "orphan allocation unit". Only tables get rowCount, dataPages and, when applicable,
    // missingFiles.
    if (format == OutputFormat::Json) {
        JsonWriter json;
        json.beginArray();
        for (const Listed& entry : listed) {
            json.beginObject();
            json.key("name").value(entry.object->name);
            json.key("schema").value(database.schemaNameOf(*entry.object));
            json.key("type").value(typeCode(entry.object->type));
            json.key("kind").value(entry.kind.name);
            json.key("id").value(int64_t(entry.object->objectId));
            json.key("parentId").value(int64_t(entry.object->parentObjectId));
            if (entry.table) {
                json.key("rowCount").value(entry.rowCount);
                json.key("dataPages").value(entry.dataPages);
                if (auto found = inMissingFiles.find(entry.object->objectId); found != inMissingFiles.end()) {
                    json.key("missingFiles").beginArray();
                    for (const int16_t fileId : found->second) json.value(int64_t(fileId));
                    json.endArray();
                }
            }
            json.endObject();
        }
        for (const LostUnit& unit : lost) {
            json.beginObject();
            json.key("name").value(unit.unit.name());
            json.key("kind").value("orphan allocation unit");
            json.key("allocationUnitId").value(unit.unit.allocationUnitId);
            json.key("records").value(unit.records);
            json.key("dataPages").value(uint64_t(unit.pages.size()));
            json.key("layoutOf").value(layoutText(unit));
            json.endObject();
        }
        json.endArray();
        std::printf("%s\n", json.text().c_str());
        return finishCommand(*input);
    }
    // Non-tables get empty row_count and data_pages cells. Names pass through tsvCell so that a
    // TAB or line break cannot split a row.
    if (format == OutputFormat::Tsv) {
        std::printf("kind\ttype\tid\tparent_id\trow_count\tdata_pages\tname\n");
        for (const Listed& entry : listed) {
            std::string rows = entry.table ? std::to_string(entry.rowCount) : "";
            std::string pages = entry.table ? std::to_string(entry.dataPages) : "";
            std::printf("%s\t%s\t%d\t%d\t%s\t%s\t%s\n", entry.kind.name, typeCode(entry.object->type).c_str(),
                        entry.object->objectId, entry.object->parentObjectId, rows.c_str(), pages.c_str(),
                        tsvCell(entry.object->name).c_str());
        }
        // Orphan rows use the same seven columns: kind "orphan", an empty type, the unit's page
        // object id, parent 0, its record count as row_count, its page count, and its name.
        for (const LostUnit& unit : lost)
            std::printf("orphan		%d	0	%llu	%zu	%s\n", unit.unit.pageObjectId,
                        (unsigned long long)unit.records, unit.pages.size(), unit.unit.name().c_str());
        return finishCommand(*input);
    }

    std::printf("Database %s: %zu objects (%s catalog)\n", input->database->file().databaseName().c_str(),
                database.objects().size(), database.legacyCatalog() ? "SQL Server 2000" : "2005 and later");
    // Names come last, so that no name's width moves another column; a
    // name holding a line break or TAB is shown with blanks.
    const char* currentKind = nullptr;
    for (const Listed& entry : listed) {
        // A header is printed whenever the kind name changes. Because the sort groups kinds by
        // their order, each kind normally gets one header.
        if (!currentKind || std::string(currentKind) != entry.kind.name) {
            currentKind = entry.kind.name;
            std::printf("\n%ss:\n", currentKind);
            // The header's columns follow the first entry of the group: row and page columns only
            // when it is a table.
            if (entry.table)
                std::printf("  %-4s %12s %12s %10s %8s  %s\n", "type", "id", "parent", "rows", "pages", "name");
            else std::printf("  %-4s %12s %12s  %s\n", "type", "id", "parent", "name");
        }
        const std::string name = tsvCell(listedName(database, *entry.object));
        if (entry.table)
            std::printf("  %-4s %12d %12d %10lld %8lld  %s\n", typeCode(entry.object->type).c_str(),
                        entry.object->objectId, entry.object->parentObjectId, (long long)entry.rowCount,
                        (long long)entry.dataPages, name.c_str());
        else
            std::printf("  %-4s %12d %12d  %s\n", typeCode(entry.object->type).c_str(), entry.object->objectId,
                        entry.object->parentObjectId, name.c_str());
    }
    if (!inMissingFiles.empty()) {
        std::printf(
            "\nIncomplete tables (they had pages in data files that are missing; a read of one counts "
            "those pages missing):\n");
        // Walks the sorted listing rather than the map, so incomplete tables appear in listing
        // order.
        for (const Listed& entry : listed) {
            auto found = inMissingFiles.find(entry.object->objectId);
            if (found == inMissingFiles.end()) continue;
            std::printf("  %s  %s\n", tsvCell(listedName(database, *entry.object)).c_str(),
                        missingFilesText(found->second).c_str());
        }
    }
    if (!lost.empty()) {
        std::printf("\nLost and found (pages no table of the catalog owns; rows FILE '#orphan:N' reads them):\n");
        std::printf("  %10s %8s  %-28s %s\n", "records", "pages", "name", "read as");
        for (const LostUnit& unit : lost) {
            const std::string layout = layoutText(unit);
            // Units without a layout table are offered as raw records.
            std::printf("  %10llu %8zu  %-28s %s\n", (unsigned long long)unit.records, unit.pages.size(),
                        unit.unit.name().c_str(), layout.empty() ? "raw records" : ("the layout of " + layout).c_str());
        }
    } else if (!mapped) {
        std::printf("\n(Pages no table owns are looked for by the whole-file pass: add --scan.)\n");
    }
    return finishCommand(*input);
}

// Registers "tables" with its own format and -1 options, merged with the shared input-opening
// options through withOptions; runTables is its handler.
CommandRegistration registration(
    {"tables",
     "FILE",
     "Lists every object of the catalog by kind, with the row counts and data pages of tables; or, with -1, the "
     "names of the user tables alone.",
     withOptions(
         {
             {"format", 0, "text|tsv|json",
              "The output format (text by default); tsv and json give every object with its kind, type code, id, "
              "parent id, and for tables the catalog's row count and the data pages found."},
             {"names-only", '1', "",
              "Prints the user tables' names alone, one per line in name order, as rows and schema take them "
              "(schema.name outside dbo): for scripts."},
         },
         openOptions()),
     "",
     runTables,
     {1, 1}});

}  // namespace
}  // namespace pw::cli
