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

// Kinds that describe a whole page: one count per page.
bool isPageDamage(DamageKind kind) {
    switch (kind) {
        case DamageKind::PageUnreadable:
        case DamageKind::PageMissing:
        case DamageKind::PageMisplaced:
        case DamageKind::TornPage:
        case DamageKind::ChecksumMismatch:
        case DamageKind::PageForeign:
        case DamageKind::SlotArrayUnusable: return true;
        default: return false;
    }
}

uint64_t pageKeyOf(PagePointer page) {
    return (uint64_t(uint16_t(page.fileNumber)) << 32) | uint64_t(uint32_t(page.pageNumber));
}

}  // namespace

std::string_view damageKindKey(DamageKind kind) { return kNames[size_t(kind)].key; }

// A copy is an empty tally given the other's contents (under both locks).
DamageTally::DamageTally(const DamageTally& other) { *this = other; }

DamageTally& DamageTally::operator=(const DamageTally& other) {
    if (this == &other) return *this;
    std::scoped_lock lock(mutex_, other.mutex_);
    counts_ = other.counts_;
    entries_ = other.entries_;
    droppedEntries_ = other.droppedEntries_;
    suspectRows_ = other.suspectRows_;
    damagedPages_ = other.damagedPages_;
    leftoverPages_ = other.leftoverPages_;
    return *this;
}

bool DamageTally::countedBefore(const DamageEntry& entry) {
    if (!isPageDamage(entry.kind) || entry.slot >= 0 || entry.lastPageNumber != entry.page.pageNumber ||
        (entry.page.fileNumber == 0 && entry.page.pageNumber == 0))
        return false;
    return !damagedPages_.insert((uint64_t(entry.kind) << 56) | pageKeyOf(entry.page)).second;
}

void DamageTally::keep(DamageEntry entry) {
    if (entries_.size() < kMaximumEntries) entries_.push_back(std::move(entry));
    else ++droppedEntries_;
}

void DamageTally::add(DamageKind kind, PagePointer page, int32_t slot, std::string detail) {
    std::lock_guard lock(mutex_);
    DamageEntry entry{kind, page, slot, std::move(detail), page.pageNumber};
    if (countedBefore(entry)) return;
    ++counts_[size_t(kind)];
    keep(std::move(entry));
}

void DamageTally::addPageRun(DamageKind kind, PagePointer first, int32_t lastPageNumber, std::string detail) {
    if (lastPageNumber < first.pageNumber) return;
    std::lock_guard lock(mutex_);
    counts_[size_t(kind)] += uint64_t(lastPageNumber - first.pageNumber) + 1;
    DamageEntry entry{kind, first, -1, std::move(detail)};
    entry.lastPageNumber = lastPageNumber;
    keep(std::move(entry));
}

void DamageTally::merge(const DamageTally& other) {
    if (this == &other) return;
    std::scoped_lock lock(mutex_, other.mutex_);
    for (size_t k = 0; k < kDamageKindCount; ++k) counts_[k] += other.counts_[k];
    // Page damage `other` counted (once each) that this tally counted
    // already is taken back out, and its entry is not kept twice.
    std::unordered_set<uint64_t> countedHere;
    for (uint64_t key : other.damagedPages_) {
        if (damagedPages_.insert(key).second) continue;
        --counts_[size_t(key >> 56)];
        countedHere.insert(key);
    }
    for (const DamageEntry& entry : other.entries_) {
        if (isPageDamage(entry.kind) && entry.slot < 0 && entry.lastPageNumber == entry.page.pageNumber &&
            countedHere.count((uint64_t(entry.kind) << 56) | pageKeyOf(entry.page)))
            continue;
        keep(entry);
    }
    droppedEntries_ += other.droppedEntries_;
    suspectRows_ += other.suspectRows_;
    leftoverPages_.insert(other.leftoverPages_.begin(), other.leftoverPages_.end());
}

void DamageTally::clear() {
    std::lock_guard lock(mutex_);
    counts_.fill(0);
    entries_.clear();
    droppedEntries_ = 0;
    suspectRows_ = 0;
    damagedPages_.clear();
    leftoverPages_.clear();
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

bool DamageTally::holdsNothing() const {
    std::lock_guard lock(mutex_);
    for (uint64_t c : counts_)
        if (c != 0) return false;
    return suspectRows_ == 0 && leftoverPages_.empty() && entries_.empty();
}

uint64_t DamageTally::droppedEntries() const {
    std::lock_guard lock(mutex_);
    return droppedEntries_;
}

void DamageTally::addSuspectRows(uint64_t rows) {
    std::lock_guard lock(mutex_);
    suspectRows_ += rows;
}

uint64_t DamageTally::suspectRows() const {
    std::lock_guard lock(mutex_);
    return suspectRows_;
}

void DamageTally::noteLeftoverPage(PagePointer page) {
    std::lock_guard lock(mutex_);
    leftoverPages_.insert(pageKeyOf(page));
}

uint64_t DamageTally::leftoverPages() const {
    std::lock_guard lock(mutex_);
    return leftoverPages_.size();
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
    if (suspectRows_ > 0 && !text.empty())
        text += "; " + std::to_string(suspectRows_) + (suspectRows_ == 1 ? " row suspect" : " rows suspect");
    return text;
}

}  // namespace pw
