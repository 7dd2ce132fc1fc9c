#include "storage/DamageTally.h"

namespace pw {
namespace {

struct KindNames {
    std::string_view singular;
    std::string_view plural;
    std::string_view key;
};

constexpr KindNames kNames[kDamageKindCount] = {
    {"page unreadable", "pages unreadable", "page_unreadable"},
    {"page missing", "pages missing", "page_missing"},
    {"page misplaced", "pages misplaced", "page_misplaced"},
    {"torn page", "torn pages", "torn_page"},
    {"checksum mismatch", "checksum mismatches", "checksum_mismatch"},
    {"page of another allocation unit rejected", "pages of another allocation unit rejected", "page_foreign"},
    {"slot array unusable", "slot arrays unusable", "slot_array_unusable"},
    {"slot rejected", "slots rejected", "slot_rejected"},
    {"record rejected", "records rejected", "record_rejected"},
    {"forwarding stub unresolved", "forwarding stubs unresolved", "forwarding_unresolved"},
    {"large value cut short", "large values cut short", "large_value_incomplete"},
    {"value undecodable", "values undecodable", "value_undecodable"},
    {"text value with replaced bytes", "text values with replaced bytes", "text_replaced"},
    {"unknown collation", "unknown collations", "unknown_collation"},
    {"column without definition", "columns without definition", "column_undefined"},
    {"broken chain", "broken chains", "chain_broken"},
    {"catalog row unusable", "catalog rows unusable", "catalog_damaged"},
    {"data file missing", "data files missing", "file_missing"},
};

}  // namespace

std::string_view damageKindText(DamageKind kind) { return kNames[size_t(kind)].plural; }
std::string_view damageKindKey(DamageKind kind) { return kNames[size_t(kind)].key; }

DamageTally::DamageTally(const DamageTally& other) {
    std::lock_guard lock(other.mutex_);
    counts_ = other.counts_;
    entries_ = other.entries_;
}

DamageTally& DamageTally::operator=(const DamageTally& other) {
    if (this == &other) return *this;
    std::scoped_lock lock(mutex_, other.mutex_);
    counts_ = other.counts_;
    entries_ = other.entries_;
    return *this;
}

void DamageTally::add(DamageKind kind, PagePointer page, int32_t slot, std::string detail) {
    std::lock_guard lock(mutex_);
    ++counts_[size_t(kind)];
    if (entries_.size() < kMaximumEntries) entries_.push_back({kind, page, slot, std::move(detail), page.pageNumber});
}

void DamageTally::addPageRun(DamageKind kind, PagePointer first, int32_t lastPageNumber, std::string detail) {
    if (lastPageNumber < first.pageNumber) return;
    std::lock_guard lock(mutex_);
    counts_[size_t(kind)] += uint64_t(lastPageNumber - first.pageNumber) + 1;
    if (entries_.size() < kMaximumEntries) {
        DamageEntry entry{kind, first, -1, std::move(detail)};
        entry.lastPageNumber = lastPageNumber;
        entries_.push_back(std::move(entry));
    }
}

void DamageTally::merge(const DamageTally& other) {
    if (this == &other) return;
    std::scoped_lock lock(mutex_, other.mutex_);
    for (size_t k = 0; k < kDamageKindCount; ++k) counts_[k] += other.counts_[k];
    for (const DamageEntry& entry : other.entries_) {
        if (entries_.size() >= kMaximumEntries) break;
        entries_.push_back(entry);
    }
}

void DamageTally::clear() {
    std::lock_guard lock(mutex_);
    counts_.fill(0);
    entries_.clear();
}

uint64_t DamageTally::count(DamageKind kind) const {
    std::lock_guard lock(mutex_);
    return counts_[size_t(kind)];
}

uint64_t DamageTally::total() const {
    std::lock_guard lock(mutex_);
    uint64_t sum = 0;
    for (uint64_t c : counts_) sum += c;
    return sum;
}

std::vector<DamageEntry> DamageTally::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::string DamageTally::summary() const {
    std::lock_guard lock(mutex_);
    std::string text;
    for (size_t k = 0; k < kDamageKindCount; ++k) {
        if (counts_[k] == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(counts_[k]);
        text += ' ';
        text += counts_[k] == 1 ? kNames[k].singular : kNames[k].plural;
    }
    return text;
}

}  // namespace pw
