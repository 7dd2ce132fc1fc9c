#include "presentation/TableDamage.h"

#include <set>
#include <utility>

namespace pw {
namespace {

bool isLostPageKind(DamageKind kind) {
    return kind == DamageKind::PageUnreadable || kind == DamageKind::PageMissing || kind == DamageKind::PageMisplaced ||
           kind == DamageKind::PageForeign;
}

bool isSuspectPageKind(DamageKind kind) { return kind == DamageKind::TornPage || kind == DamageKind::ChecksumMismatch; }

// Distinct pages of the entries whose kind `select` takes; the sum of the
// kinds' counts when entries were dropped (the counts are exact).
template <typename Select>
uint64_t distinctPages(const TableDamage& damage, Select select, const std::vector<PagePointer>& alsoLost = {}) {
    if (damage.droppedEntries > 0) {
        uint64_t total = 0;
        for (size_t k = 0; k < kDamageKindCount; ++k)
            if (select(DamageKind(k))) total += damage.counts[k];
        return total;
    }
    std::set<std::pair<int32_t, int32_t>> pages;
    for (PagePointer page : alsoLost) pages.insert({page.fileNumber, page.pageNumber});
    uint64_t runPages = 0;
    for (const DamageEntry& entry : damage.entries) {
        if (!select(entry.kind)) continue;
        if (entry.lastPageNumber > entry.page.pageNumber)
            runPages += uint64_t(entry.lastPageNumber - entry.page.pageNumber) + 1;
        else pages.insert({entry.page.fileNumber, entry.page.pageNumber});
    }
    return pages.size() + runPages;
}

std::string counted(uint64_t count, const char* singular, const char* plural) {
    return std::to_string(count) + ' ' + (count == 1 ? singular : plural);
}

}  // namespace

bool TableDamage::hasLoss() const {
    for (uint64_t count : counts)
        if (count > 0) return true;
    return suspectRows > 0;
}

void takeTally(TableDamage& damage, const DamageTally& tally) {
    damage.entries = tally.entries();
    damage.droppedEntries = tally.droppedEntries();
    for (size_t k = 0; k < kDamageKindCount; ++k) damage.counts[k] = tally.count(DamageKind(k));
    damage.suspectRows = tally.suspectRows();
    damage.tallySummary = tally.summary();
}

uint64_t lostPageCount(const TableDamage& damage) {
    return distinctPages(damage, isLostPageKind, damage.brokenChainPagesUnread);
}

uint64_t suspectPageCount(const TableDamage& damage) { return distinctPages(damage, isSuspectPageKind); }

uint64_t otherDamageCount(const TableDamage& damage) {
    uint64_t total = 0;
    for (size_t k = 0; k < kDamageKindCount; ++k)
        if (!isLostPageKind(DamageKind(k)) && !isSuspectPageKind(DamageKind(k))) total += damage.counts[k];
    // Broken chains whose page is counted among the lost pages.
    const uint64_t counted = damage.brokenChainPagesUnread.size();
    return total > counted ? total - counted : 0;
}

std::string formatDamageBanner(const TableDamage& damage) {
    std::string text = std::to_string(damage.rowsRead);
    if (damage.catalogRows >= 0) text += " of " + std::to_string(damage.catalogRows);
    text += damage.rowsRead == 1 && damage.catalogRows < 0 ? " row read" : " rows read";
    text += damage.catalogRows >= 0 ? " (catalog count)" : " (the catalog has no count)";
    if (!damage.complete) text += " before Stop";
    std::string parts;
    const auto add = [&parts](const std::string& part) { parts += (parts.empty() ? "" : ", ") + part; };
    if (const uint64_t lost = lostPageCount(damage); lost > 0) add(counted(lost, "page lost", "pages lost"));
    if (const uint64_t suspect = suspectPageCount(damage); suspect > 0)
        add(counted(suspect, "page suspect", "pages suspect"));
    if (const uint64_t other = otherDamageCount(damage); other > 0)
        add(counted(other, "other problem", "other problems"));
    if (damage.suspectRows > 0) add(counted(damage.suspectRows, "row suspect", "rows suspect"));
    if (!parts.empty()) text += "; " + parts;
    return text;
}

std::string formatDamageToolTip(const TableDamage& damage) {
    if (!damage.hasLoss()) return {};
    // The tally names suspect rows only after damage.
    const std::string named =
        damage.tallySummary.empty() ? counted(damage.suspectRows, "row suspect", "rows suspect") : damage.tallySummary;
    return "Loss in this table: " + named;
}

std::string formatDamageSummary(const TableDamage& damage) {
    return damage.tableName + ": " + formatDamageBanner(damage);
}

}  // namespace pw
