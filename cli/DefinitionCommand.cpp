// definition FILE OBJECT: the definition text of a view, procedure,
// function, trigger, default or check constraint.

#include <cstdio>
#include <string>

#include "catalog/Database.h"
#include "cli/Command.h"
#include "cli/ObjectLookup.h"
#include "cli/OpenedInput.h"

namespace pw::cli {
namespace {

int runDefinition(const Arguments& arguments) {
    if (arguments.positionals.size() != 2) {
        printError("usage: definition FILE OBJECT");
        return kExitUsage;
    }
    auto input = openInput(arguments.positionals[0]);
    if (!input) return kExitUnreadable;
    const Database& database = input->database->catalog();
    const std::string& name = arguments.positionals[1];
    // Prefer objects that have a definition over a table of the same name.
    ResolvedObject resolved = resolveObject(database, name, [](const CatalogObject& object) {
        return Database::isObjectWithoutRows(object.type);
    }, "object with a definition");
    if (!resolved.object) {
        ResolvedObject any = resolveObject(database, name, [](const CatalogObject&) { return true; }, "object");
        if (!any.object) {
            printError((any.error.empty() ? resolved.error : any.error) + " in " + arguments.positionals[0]);
            return kExitUsage;
        }
        resolved = any;
    }
    std::string text = input->database->definitionText(resolved.object->objectId);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    return finishCommand(*input);
}

CommandRegistration registration({"definition", "definition FILE OBJECT",
                                  "the definition text of a view, procedure, function, trigger, default or check "
                                  "constraint",
                                  {}, {}, runDefinition});

}  // namespace
}  // namespace pw::cli
