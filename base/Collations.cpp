#include "base/Collations.h"

#include <algorithm>

#include "base/CollationTable.h"

namespace pw {
namespace {

// The layout of the id (see Collations.h).
constexpr uint32_t kIndexMask = 0xFFF;
constexpr uint32_t kIgnoreCase = 1u << 12;
constexpr uint32_t kIgnoreAccent = 1u << 13;
constexpr uint32_t kIgnoreKana = 1u << 14;
constexpr uint32_t kIgnoreWidth = 1u << 15;
constexpr uint32_t kBinary = 1u << 16;
constexpr uint32_t kBinary2 = 1u << 17;
constexpr uint32_t kUtf8 = 1u << 18;
constexpr uint32_t kVersionShift = 20;
constexpr uint32_t kSortIdShift = 24;
constexpr uint32_t kHighestVersion = 3;

const collation::Designator* designatorAt(uint32_t index) {
    const collation::Designator* begin = collation::kDesignators;
    const collation::Designator* end = begin + collation::kDesignatorCount;
    auto found =
        std::lower_bound(begin, end, index, [](const collation::Designator& d, uint32_t i) { return d.index < i; });
    return found != end && found->index == index ? found : nullptr;
}

const collation::SqlSortOrder* sortOrderOf(uint32_t sortId) {
    const collation::SqlSortOrder* begin = collation::kSqlSortOrders;
    const collation::SqlSortOrder* end = begin + collation::kSqlSortOrderCount;
    auto found =
        std::lower_bound(begin, end, sortId, [](const collation::SqlSortOrder& s, uint32_t i) { return s.sortId < i; });
    return found != end && found->sortId == sortId ? found : nullptr;
}

// A Windows collation's designator, when the id can name one.
const collation::Designator* windowsDesignator(const CollationIdFields& fields) {
    if (fields.version > kHighestVersion || (fields.binary && fields.binary2)) return nullptr;
    return designatorAt(fields.designatorIndex);
}

std::string generationName(const collation::Designator& designator, uint32_t version) {
    if (version == 0) return designator.name;
    const char* later = designator.laterNames[version - 1];
    if (later != nullptr) return later;
    // A generation SQL Server never released for this designator.
    static const char* const kSuffix[] = {"", "_90", "_100", "_140"};
    return std::string(designator.name) + kSuffix[version];
}

std::string comparisonSuffix(const CollationIdFields& fields) {
    std::string suffix;
    if (fields.binary) {
        suffix = "_BIN";
    } else if (fields.binary2) {
        suffix = "_BIN2";
    } else {
        suffix = fields.ignoreCase ? "_CI" : "_CS";
        suffix += fields.ignoreAccent ? "_AI" : "_AS";
        if (!fields.ignoreKana) suffix += "_KS";
        if (!fields.ignoreWidth) suffix += "_WS";
        // UTF-8 collations of version 2 are the supplementary-character ones.
        if (fields.utf8 && fields.version == 2) suffix += "_SC";
    }
    if (fields.utf8) suffix += "_UTF8";
    return suffix;
}

int64_t listKey(uint32_t collationId) { return int64_t(int32_t(collationId)); }

std::optional<CollationInfo> fromList(const CollationList& list, uint32_t collationId) {
    if (list.empty()) return std::nullopt;
    auto found = list.find(listKey(collationId));
    if (found == list.end()) return std::nullopt;
    return CollationInfo{found->second.name, found->second.codePage};
}

}  // namespace

CollationIdFields parseCollationId(uint32_t collationId) {
    CollationIdFields fields;
    fields.designatorIndex = collationId & kIndexMask;
    fields.ignoreCase = (collationId & kIgnoreCase) != 0;
    fields.ignoreAccent = (collationId & kIgnoreAccent) != 0;
    fields.ignoreKana = (collationId & kIgnoreKana) != 0;
    fields.ignoreWidth = (collationId & kIgnoreWidth) != 0;
    fields.binary = (collationId & kBinary) != 0;
    fields.binary2 = (collationId & kBinary2) != 0;
    fields.utf8 = (collationId & kUtf8) != 0;
    fields.version = (collationId >> kVersionShift) & 0xF;
    fields.sortId = collationId >> kSortIdShift;
    return fields;
}

std::optional<CollationInfo> describeCollation(uint32_t collationId) {
    if (collationId == 0) return std::nullopt;
    CollationIdFields fields = parseCollationId(collationId);
    if (fields.sortId != 0) {
        const collation::SqlSortOrder* order = sortOrderOf(fields.sortId);
        if (order == nullptr) return std::nullopt;
        std::string name = order->name;
        // SQL_Latin1_General_CP437_BIN2 and kin: a binary sort order with _BIN2.
        if (fields.binary2 && name.size() > 4 && name.compare(name.size() - 4, 4, "_BIN") == 0) name += "2";
        return CollationInfo{std::move(name), order->codePage};
    }
    const collation::Designator* designator = windowsDesignator(fields);
    if (designator == nullptr) return std::nullopt;
    return CollationInfo{generationName(*designator, fields.version) + comparisonSuffix(fields),
                         fields.utf8 ? kUtf8CodePage : designator->codePage};
}

std::optional<int32_t> collationCodePage(uint32_t collationId) {
    if (collationId == 0) return std::nullopt;
    CollationIdFields fields = parseCollationId(collationId);
    if (fields.sortId != 0) {
        const collation::SqlSortOrder* order = sortOrderOf(fields.sortId);
        return order ? std::optional<int32_t>(order->codePage) : std::nullopt;
    }
    if (fields.utf8) return kUtf8CodePage;
    const collation::Designator* designator = windowsDesignator(fields);
    return designator ? std::optional<int32_t>(designator->codePage) : std::nullopt;
}

std::optional<CollationInfo> findCollation(uint32_t collationId, const CollationList& overrides) {
    if (auto listed = fromList(overrides, collationId)) return listed;
    return findCollation(collationId);
}

std::optional<CollationInfo> findCollation(uint32_t collationId) {
    if (auto listed = fromList(userCollationOverrides(), collationId)) return listed;
    return describeCollation(collationId);
}

std::optional<int32_t> findCollationCodePage(uint32_t collationId) {
    const CollationList& overrides = userCollationOverrides();
    if (!overrides.empty()) {
        auto found = overrides.find(listKey(collationId));
        if (found != overrides.end()) return found->second.codePage;
    }
    return collationCodePage(collationId);
}

std::string formatCollationName(uint32_t collationId) {
    if (auto info = findCollation(collationId)) return info->name;
    return "collation id " + std::to_string(collationId);
}

}  // namespace pw
