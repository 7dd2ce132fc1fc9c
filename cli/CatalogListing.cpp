#include "cli/CatalogListing.h"

#include <map>

#include "export/RowText.h"

namespace pw::cli {

bool outputFormatOf(const Arguments& arguments, OutputFormat& format) {
    std::string name = arguments.value("format", "text");
    if (name == "text") format = OutputFormat::Text;
    else if (name == "tsv") format = OutputFormat::Tsv;
    else if (name == "json") format = OutputFormat::Json;
    else {
        printError("unknown format '" + name + "' (text, tsv or json)");
        return false;
    }
    return true;
}

ObjectKind objectKindOf(const std::string& type) {
    static const std::map<std::string, ObjectKind> kKinds = {
        {"U ", {0, "user table"}}, {"S ", {1, "system table"}}, {"IT", {2, "internal table"}},
        {"TT", {3, "table type"}}, {"V ", {4, "view"}},         {"P ", {5, "procedure"}},
        {"X ", {5, "procedure"}},  {"PC", {5, "procedure"}},    {"RF", {5, "procedure"}},
        {"FN", {6, "function"}},   {"IF", {6, "function"}},     {"TF", {6, "function"}},
        {"FS", {6, "function"}},   {"FT", {6, "function"}},     {"AF", {6, "function"}},
        {"TR", {7, "trigger"}},    {"TA", {7, "trigger"}},      {"D ", {8, "default"}},
        {"PK", {9, "constraint"}}, {"UQ", {9, "constraint"}},   {"F ", {9, "constraint"}},
        {"C ", {9, "constraint"}}, {"R ", {10, "rule"}},        {"SQ", {11, "service queue"}},
        {"SN", {12, "synonym"}},
    };
    auto found = kKinds.find(type);
    return found == kKinds.end() ? ObjectKind{13, "other"} : found->second;
}

bool hasScript(const std::string& type) {
    for (const char* scripted : {"U ", "V ", "P ", "FN", "IF", "TF", "TR", "D ", "C ", "PK", "UQ", "F ", "R "})
        if (type == scripted) return true;
    return false;
}

std::string typeCode(const std::string& type) {
    std::string code = type;
    while (!code.empty() && code.back() == ' ') code.pop_back();
    return code;
}

std::string listedName(const Database& database, const CatalogObject& object) {
    const std::string schema = database.schemaNameOf(object);
    return schema == "dbo" ? object.name : schema + "." + object.name;
}

std::string tsvCell(const std::string& text) {
    std::string out;
    appendTsvField(out, text);
    return out;
}

}  // namespace pw::cli
