#include "values/CodePageChoice.h"

#include "app/Collations.h"
#include "app/RunContext.h"
#include "values/CodePageText.h"

namespace pw {
namespace {

int32_t databaseDefault(uint32_t databaseCollationId) {
    if (databaseCollationId == 0) return kDefaultCodePage;
    std::optional<int32_t> codePage = findCollationCodePage(databaseCollationId);
    return codePage && *codePage > 0 ? *codePage : kDefaultCodePage;
}

bool isCharacterColumn(const ColumnDescriptor& column) {
    return column.typeCode == TypeCode::Char || column.typeCode == TypeCode::VarChar ||
           column.typeCode == TypeCode::Text;
}

// The column decodes with the database default only because its id is unknown.
bool unknownToTheRun(int32_t collationId, const RecoveryOptions& options) {
    if (options.forcedCodePage || collationId == 0 || collationId == -1) return false;
    if (options.collationKnown && int64_t(collationId) == options.databaseCollationId) return false;
    auto listed = options.collations.find(int64_t(collationId));
    if (listed != options.collations.end() && listed->second.codePage > 0) return false;
    return resolveCodePage(uint32_t(collationId), 0, std::nullopt).unknownCollation;
}

}  // namespace

CodePageChoice resolveCodePage(uint32_t columnCollationId, uint32_t databaseCollationId,
                               std::optional<int> userOverride) {
    if (userOverride) return {int32_t(*userOverride), false};
    if (columnCollationId == 0) return {databaseDefault(databaseCollationId), false};
    std::optional<int32_t> codePage = findCollationCodePage(columnCollationId);
    if (!codePage) return {databaseDefault(databaseCollationId), true};
    if (*codePage <= 0) return {databaseDefault(databaseCollationId), false};
    return {*codePage, false};
}

std::string formatUnknownCollation(const std::string& table, const ColumnDescriptor& column, int32_t codePage) {
    return "Warning: unknown collation id " + std::to_string(uint32_t(column.collationId)) + " in column " +
           table + "." + column.name + "; decoded with code page " + std::to_string(codePage) +
           " (the database default)";
}

size_t reportUnknownCollations(const std::string& table, const std::vector<ColumnDescriptor>& layout,
                               const RunContext& context) {
    size_t reported = 0;
    for (const ColumnDescriptor& column : layout) {
        if (!isCharacterColumn(column) || !unknownToTheRun(column.collationId, context.options)) continue;
        context.messages().addLogLine(
            formatUnknownCollation(table, column, codePageForColumn(column.collationId, context.options)));
        ++reported;
    }
    return reported;
}

}  // namespace pw
