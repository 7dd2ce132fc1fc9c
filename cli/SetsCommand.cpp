// sets FILE.bak: the backup sets of a SQL Server backup file: kind, database,
// versions, date, pages, log section, compression, and what was found wrong.

#include <cstdio>

#include "base/Json.h"
#include "cli/Command.h"
#include "cli/Output.h"
#include "storage/BootPage.h"
#include "storage/backup/BackupSetList.h"

namespace pw::cli {
namespace {

// Prefers the three-part version from the set's configuration, used only when that configuration
// was found and its major number is non-zero. Otherwise it falls back to the set's software
// major.minor. When both are zero it returns empty, and printText then drops the Server line. For
// example, major 16, minor 0 and build 1000 give "16.0.1000".
std::string serverVersionText(const BackupSetInfo& set) {
    if (set.config.found && set.config.serverMajor)
        return std::to_string(set.config.serverMajor) + "." + std::to_string(set.config.serverMinor) + "." +
               std::to_string(set.config.serverBuild);
    if (set.softwareMajor) return std::to_string(set.softwareMajor) + "." + std::to_string(set.softwareMinor);
    return {};
}

// The cut-off is 1 MiB (1048576 bytes), and both units get one decimal. 1536 bytes gives "1.5 KiB"
// and 3145728 gives "3.0 MiB". The 32-byte buffer holds any uint64_t printed this way.
std::string sizeText(uint64_t bytes) {
    char text[32];
    if (bytes >= (1u << 20)) std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / double(1u << 20));
    else std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024.0);
    return text;
}

// Builds one JSON object: file-wide fields, then a "sets" array with one object per set in listing
// order, then a "problems" array. The whole object is printed on a single line. Some keys appear
// only under conditions, so readers must allow them to be absent.
void printJson(const BackupSetListing& listing) {
    JsonWriter json;
    json.beginObject();
    json.key("path").value(listing.path);
    json.key("compressed").value(listing.compressed);
    json.key("chunks").value(uint64_t(listing.chunkCount));
    json.key("fileSize").value(listing.fileSize);
    json.key("streamSize").value(listing.streamSize);
    json.key("mediaFamilyCount").value(int64_t(listing.mediaFamilyCount));
    // The member's place in a stripe is written only when more than one media family exists. A
    // single-device backup has no mediaFamilySequence key.
    if (listing.mediaFamilyCount > 1) json.key("mediaFamilySequence").value(int64_t(listing.mediaFamilySequence));
    json.key("sets").beginArray();
    for (const BackupSetInfo& set : listing.sets) {
        json.beginObject();
        json.key("position").value(set.position);
        json.key("setNumber").value(int64_t(set.setNumber));
        json.key("kind").value(backupSetKindName(set.kind));
        // At set level, the LSN range is written only when the configuration was found and its
        // first LSN is non-zero. The "log" object below writes the same LSNs whenever the
        // configuration was found, even when they are zero.
        if (set.config.found && !set.config.firstLsn.isZero()) {
            json.key("firstLsn").value(formatBackupLsn(set.config.firstLsn));
            json.key("lastLsn").value(formatBackupLsn(set.config.lastLsn));
        }
        // Only differential sets carry a base LSN, and a zero base is left out rather than
        // printed.
        if (set.kind == BackupSetKind::Differential && !set.config.differentialBaseLsn.isZero())
            json.key("differentialBaseLsn").value(formatBackupLsn(set.config.differentialBaseLsn));
        json.key("name").value(set.setName);
        json.key("databaseName").value(set.databaseName());
        json.key("databaseVersion").value(int64_t(set.databaseVersion()));
        json.key("bootPageFound").value(set.bootPageFound);
        // createVersion exists only when the boot page was found. Otherwise bootPageFound is false
        // and the key is absent.
        if (set.bootPageFound) json.key("createVersion").value(int64_t(set.bootCreateVersion));
        json.key("serverVersion").value(serverVersionText(set));
        json.key("serverName").value(set.config.serverName);
        json.key("userName").value(set.userName);
        json.key("backupDate").value(formatMtfDate(set.backupDate));
        // The zone is stored in quarter hours, so it is multiplied by 15 to give minutes. For
        // example, -20 becomes -300.
        json.key("timeZoneMinutes").value(int64_t(set.timeZoneQuarterHours) * 15);
        json.key("compressed").value(set.compressed);
        json.key("dataPages").value(set.dataPages());
        json.key("dataBytes").value(set.dataBytes());
        json.key("setBytes").value(set.setBytes());
        json.key("log").beginObject();
        json.key("bytes").value(set.logBytes());
        // Without a found configuration, the log object holds only its byte count.
        if (set.config.found) {
            json.key("firstLsn").value(formatBackupLsn(set.config.firstLsn));
            json.key("lastLsn").value(formatBackupLsn(set.config.lastLsn));
            json.key("checkpointLsn").value(formatBackupLsn(set.config.checkpointLsn));
        }
        json.endObject();
        json.key("files").beginArray();
        // The file list comes from the configuration; when that lists no files, the array is
        // written empty.
        for (const BackupFileName& file : set.config.files) {
            json.beginObject();
            json.key("fileId").value(int64_t(file.fileId));
            json.key("logicalName").value(file.logicalName);
            json.key("physicalName").value(file.physicalName);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.key("problems").beginArray();
    for (const BackupProblem& problem : listing.problems) {
        json.beginObject();
        json.key("kind").value(backupProblemKindName(problem.kind));
        json.key("offset").value(problem.offset);
        json.key("decodedOffset").value(problem.decodedOffset);
        json.key("count").value(problem.count);
        json.key("message").value(problem.message);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    std::printf("%s\n", json.text().c_str());
}

// Writes the human layout: file-wide lines first, then an indented block per set, then a Problems
// section only when there are any.
void printText(const BackupSetListing& listing) {
    std::printf("File:            %s\n", listing.path.c_str());
    // The size shown is the decoded stream size, not the file size.
    if (listing.compressed)
        std::printf("Compressed:      yes, %zu chunks, %s decoded\n", listing.chunkCount,
                    sizeText(listing.streamSize).c_str());
    else std::printf("Compressed:      no\n");
    if (listing.mediaFamilyCount > 1)
        std::printf("Striped:         member %u of a backup striped over %u devices\n", listing.mediaFamilySequence,
                    listing.mediaFamilyCount);
    std::printf("Sets:            %zu\n", listing.sets.size());
    for (const BackupSetInfo& set : listing.sets) {
        // Read once and used on the Version line, where versionTextFor adds its text after the
        // number.
        uint16_t version = set.databaseVersion();
        std::printf("\n  Set %d: %s", set.position, backupSetKindName(set.kind));
        // Only log sets get their LSN range on the set's header line. Every set with a found
        // configuration also shows the range on its Log line below.
        if (set.kind == BackupSetKind::Log && set.config.found)
            std::printf(", LSN %s .. %s", formatBackupLsn(set.config.firstLsn).c_str(),
                        formatBackupLsn(set.config.lastLsn).c_str());
        if (set.kind == BackupSetKind::Differential && !set.config.differentialBaseLsn.isZero())
            std::printf(", based on the full set of checkpoint LSN %s",
                        formatBackupLsn(set.config.differentialBaseLsn).c_str());
        std::printf("\n");
        if (!set.setName.empty()) std::printf("    Name:          %s\n", set.setName.c_str());
        std::printf("    Database:      %s\n", set.databaseName().c_str());
        std::printf("    Version:       %u%s%s\n", version, versionTextFor(version).c_str(),
                    set.bootPageFound ? "" : " (boot page not in this set)");
        std::string server = serverVersionText(set);
        // The server name is printed only alongside a version. With no version text, the whole
        // line is skipped, even when a server name is known.
        if (!server.empty()) std::printf("    Server:        %s %s\n", server.c_str(), set.config.serverName.c_str());
        std::printf("    Date:          %s\n", formatMtfDate(set.backupDate).c_str());
        // A log set with no data streams says "none" instead of printing zero pages. A log set
        // that does have data streams gets the page count like any other.
        if (set.kind == BackupSetKind::Log && set.dataStreams.empty())
            std::printf("    Data:          none (a log backup holds log blocks, no data pages)\n");
        else
            std::printf("    Data:          %llu pages (%s)\n", (unsigned long long)set.dataPages(),
                        sizeText(set.dataBytes()).c_str());
        std::printf("    Log:           %s", sizeText(set.logBytes()).c_str());
        if (set.config.found)
            std::printf(", LSN %s .. %s", formatBackupLsn(set.config.firstLsn).c_str(),
                        formatBackupLsn(set.config.lastLsn).c_str());
        std::printf("\n");
        for (const BackupFileName& file : set.config.files)
            std::printf("    File %u:        %s  %s\n", file.fileId, file.logicalName.c_str(),
                        file.physicalName.c_str());
    }
    if (!listing.problems.empty()) {
        std::printf("\nProblems:        %zu\n", listing.problems.size());
        for (const BackupProblem& problem : listing.problems)
            std::printf("  %s\n", formatBackupProblem(problem).c_str());
    }
}

// Checks the format option, then reads the listing of the single positional file. An unreadable
// file yields an error message and kExitUnreadable, and nothing goes to standard output. Otherwise
// the listing is printed in the chosen format, and the exit code comes from outputExitCode.
int runSets(const Arguments& arguments) {
    std::string format;
    if (!textOrJsonFormat(arguments, format)) return kExitUsage;
    BackupSetListing listing = listBackupSets(arguments.positionals[0]);
    if (!listing.readable) {
        // Uses the first recorded problem as the reason, and "not a backup" when none was
        // recorded.
        std::string reason = listing.problems.empty() ? "not a backup" : listing.problems.front().message;
        printError(arguments.positionals[0] + ": " + reason);
        return kExitUnreadable;
    }
    if (format == "json") printJson(listing);
    else printText(listing);
    return outputExitCode();
}

// Registers the "sets" verb with its usage, summary, one "format" option and a note; runSets is
// its handler.
CommandRegistration registration(
    {"sets",
     "FILE.bak",
     "Lists the backup sets of a backup file: kind, database, version, date, pages, log range, compression, and "
     "what was found wrong.",
     {{"format", 0, "text|json", "The output format (text by default)."}},
     "The other verbs read a backup as a database: with several sets, the last full set with the differential "
     "sets after it.",
     runSets,
     {1, 1}});

}  // namespace
}  // namespace pw::cli
