#pragma once
// What could not be read, counted and named. Every layer that meets damage
// adds an entry (kind, page, slot where there is one, a detail text); the
// counts are exact, the entries kept are capped so that a wrecked file does
// not exhaust memory. A tally may be filled from several threads.

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "storage/PagePointer.h"

namespace pw {

enum class DamageKind : uint8_t {
    PageUnreadable,        // outside its file, a short read, an unreadable source
    PageMissing,           // the source lacks it (a backup stripe, a missing file)
    PageMisplaced,         // its header names another page than its address
    TornPage,              // torn-page protection found sectors of different writes
    ChecksumMismatch,      // the stored page checksum differs (the page is still read)
    PageForeign,           // its header names another allocation unit than the table's
    SlotArrayUnusable,     // impossible slot count: the page body was scanned instead
    SlotRejected,          // a slot entry pointing outside the records
    RecordRejected,        // a record that cannot be one of the table's
    ForwardingUnresolved,  // a forwarding stub whose target could not be read
    LargeValueIncomplete,  // a large value cut short (cycle, depth, bound, missing page)
    ValueUndecodable,      // a value whose bytes do not fit its type
    TextReplaced,          // bytes that are no character of the code page (kept as U+FFFD)
    UnknownCollation,      // a collation id not in the table: decoded with the database default
    ColumnUndefined,       // a stored column without a catalog definition
    ChainBroken,           // a page chain or IAM chain that ends in damage
    CatalogDamaged,        // a catalog row that could not be used
    FileMissing,           // a data file of the database that was not found
};
constexpr size_t kDamageKindCount = size_t(DamageKind::FileMissing) + 1;

// A short stable identifier ("page_unreadable") for structured output.
std::string_view damageKindKey(DamageKind kind);

struct DamageEntry {
    DamageKind kind = DamageKind::PageUnreadable;
    PagePointer page{0, 0};
    int32_t slot = -1;
    std::string detail;
    // The entry covers pages page .. lastPageNumber of page's file (a run
    // of pages counted once each, named once).
    int32_t lastPageNumber = 0;

    bool covers(PagePointer other) const {
        return other.fileNumber == page.fileNumber && other.pageNumber >= page.pageNumber &&
               other.pageNumber <= std::max(page.pageNumber, lastPageNumber);
    }
};

class DamageTally {
public:
    static constexpr size_t kMaximumEntries = 10000;

    DamageTally() = default;
    DamageTally(const DamageTally& other);
    DamageTally& operator=(const DamageTally& other);

    void add(DamageKind kind, PagePointer page = {0, 0}, int32_t slot = -1, std::string detail = {});
    // Counts the pages first .. last (of first's file) once each, as one entry.
    void addPageRun(DamageKind kind, PagePointer first, int32_t lastPageNumber, std::string detail);
    // Adds every count and entry of `other`.
    void merge(const DamageTally& other);
    void clear();

    uint64_t count(DamageKind kind) const;
    uint64_t total() const;
    bool empty() const { return total() == 0; }
    // No damage, no suspect row and no leftover page: nothing to merge.
    bool holdsNothing() const;
    // The entries kept (the first kMaximumEntries), in the order added.
    std::vector<DamageEntry> entries() const;
    // Entries not kept because kMaximumEntries were kept already.
    uint64_t droppedEntries() const;

    // Rows read from pages that failed their checks (state suspect): not
    // loss, but values to doubt; said by summary() after the damage.
    void addSuspectRows(uint64_t rows);
    uint64_t suspectRows() const;

    // A free page (by the PFS) among a table's pages that holds records of
    // an earlier owner; counted once however often it is met.
    void noteLeftoverPage(PagePointer page);
    uint64_t leftoverPages() const;
    // "2 pages unreadable, 1 record rejected" (then "; 20 rows suspect");
    // empty when nothing was counted.
    std::string summary() const;

private:
    // Whether the entry is page damage counted once per page and kind, and
    // was counted already (the caller holds the lock).
    bool countedBefore(const DamageEntry& entry);
    void keep(DamageEntry entry);

    mutable std::mutex mutex_;
    std::array<uint64_t, kDamageKindCount> counts_{};
    std::vector<DamageEntry> entries_;
    uint64_t droppedEntries_ = 0;
    uint64_t suspectRows_ = 0;
    // (kind, page) of the page damage counted.
    std::unordered_set<uint64_t> damagedPages_;
    std::unordered_set<uint64_t> leftoverPages_;
};

}  // namespace pw
