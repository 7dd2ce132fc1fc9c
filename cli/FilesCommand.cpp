// files FILE: the data files the catalog lists (sysfiles1) and the
// secondary files found beside the primary file, with their page counts
// and page origins.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "base/Json.h"
#include "cli/CatalogListing.h"
#include "cli/DisplayWidth.h"
#include "cli/OpenedInput.h"
#include "storage/FileHeaderPage.h"

namespace pw::cli {
namespace {

// Pages the maps hold for file number `fileNumber`.
uint64_t mappedPagesOf(const DatabaseFile& file, int16_t fileNumber) {
    // Each map is keyed by an id whose value lists page runs, and runs can lie on any file of the
    // database, so only the runs whose file number equals `fileNumber` add their count. For
    // example, runs (3, 10 pages) and (3, 5 pages) in the data map and (1, 8 pages) in the system
    // map give 15 for file 3. A number with no runs gives 0.
    uint64_t count = 0;
    const PageMaps& maps = file.pageMaps();
    // The system, data and IAM maps are summed alike, so the result covers every kind of page the
    // maps record for that file.
    for (const PageMap* map : {&maps.system, &maps.data, &maps.iam})
        for (const auto& [id, pages] : *map)
            for (const PageList::Run& run : pages.runs())
                if (run.fileNumber == fileNumber) count += run.count;
    return count;
}

// A secondary file opened alone: the files beside it that belong to its
// database (one binding id), and whether the primary file is among them.
int listSiblingFiles(const OpenedInput& input, OutputFormat format) {
    const DatabaseFile& file = input.database->file();
    // The opened file's own header supplies the binding id that decides which neighbours belong to
    // the same database, and its file id marks it in the text listing.
    const FileHeaderPage& own = file.fileHeader();
    struct Sibling {
        std::string path;
        FileHeaderPage header;
    };
    std::vector<Sibling> siblings;
    std::error_code error;
    std::filesystem::path folder = std::filesystem::path(file.path()).parent_path();
    // A bare file name has an empty parent path, and "." makes the iterator scan the current
    // directory instead.
    if (folder.empty()) folder = ".";
    // The error_code overloads keep an unreadable folder or a failing step from throwing: the loop
    // simply stops and lists the siblings collected so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        // Extensions are lowered so that ".MDF" or ".Ndf" pass the filter as well as the lowercase
        // forms.
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (extension != ".mdf" && extension != ".ndf" && extension != ".ldf") continue;
        // When the opened path has no '/', each neighbour is shown by its bare file name, as the
        // user typed it; otherwise it is shown with the folder joined on.
        const std::string path =
            (file.path().find('/') == std::string::npos ? it->path().filename() : it->path()).string();
        FileHeaderPage header = readFileHeaderPage(path);
        // Files whose header does not parse are dropped, as are files of another database. The
        // opened file passes this test too, so it appears in its own list.
        if (header.valid && header.bindingId == own.bindingId) siblings.push_back({path, header});
    }
    // The list is ordered by file id, so the primary file (id 1), when present, comes first.
    std::sort(siblings.begin(), siblings.end(),
              [](const Sibling& a, const Sibling& b) { return a.header.fileId < b.header.fileId; });
    const bool primaryFound =
        std::any_of(siblings.begin(), siblings.end(), [](const Sibling& s) { return s.header.fileId == 1; });
    if (format == OutputFormat::Json) {
        JsonWriter json;
        json.beginObject();
        json.key("secondaryFile").value(file.path());
        json.key("databaseBindingId").value(own.bindingIdText());
        json.key("primaryFound").value(primaryFound);
        json.key("files").beginArray();
        for (const Sibling& sibling : siblings) {
            json.beginObject();
            json.key("fileId").value(int64_t(sibling.header.fileId));
            json.key("filegroupId").value(int64_t(sibling.header.filegroupId));
            json.key("path").value(sibling.path);
            // This is the page count the header declares, not one measured from the file's size.
            json.key("declaredPageCount").value(uint64_t(sibling.header.sizeInPages));
            json.endObject();
        }
        json.endArray();
        json.endObject();
        std::printf("%s\n", json.text().c_str());
        return finishCommand(input);
    }
    // The TSV output has one header line and one row per sibling, with only the path passed
    // through tsvCell because the other fields are numbers.
    if (format == OutputFormat::Tsv) {
        std::printf("file_id\tfilegroup_id\tpath\tdeclared_pages\n");
        for (const Sibling& sibling : siblings)
            std::printf("%d\t%d\t%s\t%u\n", sibling.header.fileId, sibling.header.filegroupId,
                        tsvCell(sibling.path).c_str(), sibling.header.sizeInPages);
        return finishCommand(input);
    }
    std::printf("%s is secondary data file %d of the database with binding id %s.\n", file.path().c_str(), own.fileId,
                own.bindingIdText().c_str());
    std::printf("\nFiles of that database beside it:\n");
    for (const Sibling& sibling : siblings)
        std::printf("  %3d  %s  (filegroup %d, %u pages)%s\n", sibling.header.fileId, sibling.path.c_str(),
                    sibling.header.filegroupId, sibling.header.sizeInPages,
                    sibling.header.fileId == 1            ? "  primary file"
                    : sibling.header.fileId == own.fileId ? "  this file"
                                                          : "");
    // Without file 1 among the siblings, the advice says the database cannot be read. Otherwise it
    // points the user to the primary file.
    if (!primaryFound)
        std::printf("\nThe primary file (file 1) is not beside it: without it the database cannot be read.\n");
    else std::printf("\nOpen the primary file to read the database.\n");
    return finishCommand(input);
}

int runFiles(const Arguments& arguments) {
    OutputFormat format;
    // An unknown --format value ends the command with the usage exit code before any file is
    // opened.
    if (!outputFormatOf(arguments, format)) return kExitUsage;
    int exitCode = kExitOk;
    // acceptsSecondary lets a lone secondary file open. On failure openVerbInput leaves the exit
    // code to return in `exitCode`.
    auto input = openVerbInput(arguments, {.acceptsSecondary = true}, exitCode);
    if (!input) return exitCode;
    // A secondary-only input has no catalog to list, so it takes the sibling listing instead.
    if (input->database->secondaryOnly()) return listSiblingFiles(*input, format);
    const std::vector<DataFileRow>& dataFiles = input->database->catalog().contents().dataFiles;
    const DatabaseFile& file = input->database->file();
    // A catalog row counts as found only when a secondary file is registered under its file id and
    // that file's path equals the row's physical name exactly. The same number at a differently
    // spelt path counts as not found.
    auto registered = [&](const DataFileRow& row) {
        // File id 1 is the primary file itself, which is listed on its own, so ids 1 and below are
        // never reported as found.
        if (row.fileId <= 1) return false;
        auto found = file.secondaryFiles().find(int16_t(row.fileId));
        return found != file.secondaryFiles().end() && found->second.path == row.physicalName;
    };

    if (format == OutputFormat::Json) {
        JsonWriter json;
        json.beginObject();
        json.key("primary").beginObject();
        json.key("path").value(file.path());
        json.key("size").value(file.fileSize());
        json.key("pageCount").value(file.pageCount());
        json.key("pageOrigin").value(file.pageOrigin());
        json.endObject();
        json.key("dataFiles").beginArray();
        for (const DataFileRow& row : dataFiles) {
            json.beginObject();
            json.key("fileId").value(int64_t(row.fileId));
            json.key("status").value(int64_t(row.status));
            json.key("logicalName").value(row.logicalName);
            json.key("physicalName").value(row.physicalName);
            json.key("recordedName").value(row.recordedName);
            // The log flag is taken from the status bits of the catalog row.
            json.key("log").value((row.status & kDataFileIsLog) != 0);
            json.key("found").value(registered(row));
            json.key("size").value(row.size);
            json.key("pageCount").value(row.pageCount);
            json.key("pageOrigin").value(int64_t(row.pageOrigin));
            json.endObject();
        }
        json.endArray();
        json.key("secondaryFiles").beginArray();
        for (const auto& [number, entry] : file.secondaryFiles()) {
            json.beginObject();
            json.key("fileNumber").value(int64_t(number));
            json.key("path").value(entry.path);
            json.key("size").value(entry.size);
            json.key("pageCount").value(entry.pageCount);
            json.key("pageOrigin").value(int64_t(entry.pageOrigin));
            // The mapped pages show how many of the secondary file's pages the page maps actually
            // reference, beside the count its size gives.
            json.key("mappedPages").value(mappedPagesOf(file, number));
            json.endObject();
        }
        json.endArray();
        json.endObject();
        std::printf("%s\n", json.text().c_str());
        return finishCommand(*input);
    }
    if (format == OutputFormat::Tsv) {
        std::printf("source\tfile_id\tlogical_name\tpath\tfound\tsize\tpage_count\tpage_origin\n");
        // The primary file is written as a fixed row with file id 1, an empty logical name and
        // found 1, so all three sources share one column layout.
        std::printf("primary\t1\t\t%s\t1\t%llu\t%llu\t%llu\n", tsvCell(file.path()).c_str(),
                    (unsigned long long)file.fileSize(), (unsigned long long)file.pageCount(),
                    (unsigned long long)file.pageOrigin());
        for (const DataFileRow& row : dataFiles)
            std::printf("catalog\t%d\t%s\t%s\t%d\t%llu\t%llu\t%d\n", row.fileId, tsvCell(row.logicalName).c_str(),
                        tsvCell(row.physicalName).c_str(), registered(row) ? 1 : 0, (unsigned long long)row.size,
                        (unsigned long long)row.pageCount, row.pageOrigin);
        for (const auto& [number, entry] : file.secondaryFiles())
            std::printf("secondary\t%d\t\t%s\t1\t%llu\t%llu\t%d\n", number, tsvCell(entry.path).c_str(),
                        (unsigned long long)entry.size, (unsigned long long)entry.pageCount, entry.pageOrigin);
        return finishCommand(*input);
    }
    std::printf("Primary file: %s\n  %llu bytes, %llu pages, page origin %llu\n", file.path().c_str(),
                (unsigned long long)file.fileSize(), (unsigned long long)file.pageCount(),
                (unsigned long long)file.pageOrigin());
    std::printf("\nData files listed in the catalog: %zu\n", dataFiles.size());
    for (const DataFileRow& row : dataFiles) {
        // The logical name is padded to 20 columns. The recorded name, when non-empty, is shown in
        // place of the physical name.
        std::printf("  %3d  %s %s%s\n", row.fileId, padRight(tsvCell(row.logicalName), 20).c_str(),
                    row.recordedName.empty() ? row.physicalName.c_str() : row.recordedName.c_str(),
                    (row.status & kDataFileIsLog) ? "  (log)" : "");
        // The primary and lower ids get no found/not-found line, matching the registered rule.
        if (row.fileId <= 1) continue;
        if (registered(row))
            std::printf("       found: %s, %llu pages, page origin %d\n", row.physicalName.c_str(),
                        (unsigned long long)row.pageCount, row.pageOrigin);
        else std::printf("       not found: %s\n", row.physicalName.c_str());
    }
    std::printf("\nSecondary files registered: %zu\n", file.secondaryFiles().size());
    for (const auto& [number, entry] : file.secondaryFiles())
        std::printf("  %3d  %s\n       %llu pages, page origin %d, %llu pages mapped\n", number, entry.path.c_str(),
                    (unsigned long long)entry.pageCount, entry.pageOrigin,
                    (unsigned long long)mappedPagesOf(file, number));
    return finishCommand(*input);
}

// The verb takes exactly one positional FILE ({1, 1}), and --format is added to the shared open
// options.
CommandRegistration registration(
    {"files",
     "FILE",
     "Lists the data files the catalog names and the secondary files found beside the primary file, with their "
     "page counts and page origins.",
     withOptions({{"format", 0, "text|tsv|json", "The output format (text by default)."}}, openOptions()),
     "",
     runFiles,
     {1, 1}});

}  // namespace
}  // namespace pw::cli
