// info FILE: geometry, boot page facts and page counts of a data file.

#include <cstdio>

#include "base/Json.h"
#include "cli/Command.h"
#include "cli/OpenedInput.h"
#include "cli/Output.h"

#include "base/Collations.h"

namespace pw::cli {
namespace {

// Only spaces are stripped from both ends, not tabs or other whitespace. A text made only of
// spaces gives an empty string.
std::string trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // The length runs from the first to the last non-space character inclusive. For " 15.0 ",
    // first is 1 and last is 4, so substr(1, 4) gives "15.0".
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

int runInfo(const Arguments& arguments) {
    std::string format;
    // Only text and json are accepted here, and anything else is a usage error.
    if (!textOrJsonFormat(arguments, format)) return kExitUsage;
    int exitCode = kExitOk;
    auto input = openVerbInput(arguments, {.acceptsSecondary = true}, exitCode);
    if (!input) return exitCode;
    const DatabaseFile& file = input->database->file();
    if (input->database->secondaryOnly()) {
        // A secondary file holds no boot page and no catalog: it is named
        // for what it is, with the identity of its database.
        const FileHeaderPage& header = file.fileHeader();
        // The same advice sentence ends both the JSON object and the text output.
        const std::string advice = "open the primary file (.mdf) of its database; this file is found beside it";
        if (format == "json") {
            JsonWriter json;
            json.beginObject();
            json.key("path").value(file.path());
            json.key("kind").value("secondary data file");
            json.key("fileId").value(int64_t(header.fileId));
            json.key("filegroupId").value(int64_t(header.filegroupId));
            json.key("databaseBindingId").value(header.bindingIdText());
            json.key("fileSize").value(file.fileSize());
            json.key("pageCount").value(file.pageCount());
            // The measured page count and the count the header declares are both reported, so a
            // truncated or grown file shows a difference.
            json.key("declaredPageCount").value(uint64_t(header.sizeInPages));
            json.key("advice").value(advice);
            json.endObject();
            std::printf("%s\n", json.text().c_str());
            return finishCommand(*input);
        }
        std::printf("File:            %s\n", file.path().c_str());
        std::printf("Kind:            secondary data file %d (filegroup %d) of the database with binding id %s\n",
                    header.fileId, header.filegroupId, header.bindingIdText().c_str());
        std::printf("Size:            %llu bytes\n", (unsigned long long)file.fileSize());
        std::printf("Pages:           %llu (its header declares %u)\n", (unsigned long long)file.pageCount(),
                    header.sizeInPages);
        std::printf("It holds no catalog: %s.\n", advice.c_str());
        return finishCommand(*input);
    }
    // A file without a boot page reports version, create version and collation id as 0 rather than
    // failing.
    uint16_t version = file.bootPage() ? file.bootPage()->version : 0;
    uint16_t createVersion = file.bootPage() ? file.bootPage()->createVersion : 0;
    uint32_t collationId = file.bootPage() ? file.bootPage()->collationId : 0;
    // The version text is trimmed here, so both the JSON and the text output show it without
    // padding.
    const std::string versionText = trimmed(file.versionText());
    std::string collationName;
    // When the collation id is not known, the name stays empty. JSON then holds an empty string,
    // and the text prints "Unknown Collation".
    if (std::optional<CollationInfo> collation = findCollation(collationId)) collationName = collation->name;
    const int32_t codePage = input->database->textDecoding().databaseCodePage;

    if (format == "json") {
        JsonWriter json;
        json.beginObject();
        json.key("path").value(file.path());
        json.key("fileSize").value(file.fileSize());
        json.key("pageCount").value(file.pageCount());
        json.key("pageOrigin").value(file.pageOrigin());
        json.key("version").value(int64_t(version));
        json.key("createVersion").value(int64_t(createVersion));
        json.key("versionText").value(versionText);
        json.key("databaseName").value(file.databaseName());
        json.key("collationId").value(int64_t(collationId));
        json.key("collationName").value(collationName);
        json.key("codePage").value(int64_t(codePage));
        json.key("pageTypes").beginObject();
        // Page types are numbers, and JSON object keys must be strings, so each type is written
        // through to_string.
        for (const auto& [type, count] : file.pageMaps().typeCounts) json.key(std::to_string(type)).value(count);
        json.endObject();
        json.key("systemPages").value(pagesIn(file.pageMaps().system));
        json.key("dataPages").value(pagesIn(file.pageMaps().data));
        json.key("iamPages").value(pagesIn(file.pageMaps().iam));
        json.key("readingPath").value(input->database->readingPathText());
        json.endObject();
        std::printf("%s\n", json.text().c_str());
        return finishCommand(*input);
    }
    std::printf("File:            %s\n", file.path().c_str());
    std::printf("Size:            %llu bytes\n", (unsigned long long)file.fileSize());
    std::printf("Pages:           %llu (page origin %llu)\n", (unsigned long long)file.pageCount(),
                (unsigned long long)file.pageOrigin());
    // The separating space is printed only when a version text exists, so an empty text leaves no
    // trailing space.
    std::printf("Version:         %u%s%s (created by %u)\n", version, versionText.empty() ? "" : " ",
                versionText.c_str(), createVersion);
    std::printf("Database name:   %s\n", file.databaseName().c_str());
    std::printf("Collation:       %u %s (code page %d)\n", collationId,
                collationName.empty() ? "Unknown Collation" : collationName.c_str(), codePage);
    std::printf("System pages:    %llu\n", (unsigned long long)pagesIn(file.pageMaps().system));
    std::printf("Data pages:      %llu\n", (unsigned long long)pagesIn(file.pageMaps().data));
    std::printf("IAM pages:       %llu\n", (unsigned long long)pagesIn(file.pageMaps().iam));
    std::printf("Pages by type:\n");
    for (const auto& [type, count] : file.pageMaps().typeCounts)
        std::printf("  %3d  %llu\n", type, (unsigned long long)count);
    std::printf("Reading:         %s\n", input->database->readingPathText().c_str());
    return finishCommand(*input);
}

// The verb takes exactly one FILE and adds --format to the shared open options.
CommandRegistration registration(
    {"info",
     "FILE",
     "Shows the size, pages, page origin, version, database name, collation and page counts by type of a data "
     "file or backup.",
     withOptions({{"format", 0, "text|json",
                   "The output format (text by default); json holds numbers as numbers and the version text without "
                   "padding."}},
                 openOptions()),
     "",
     runInfo,
     {1, 1}});

}  // namespace
}  // namespace pw::cli
