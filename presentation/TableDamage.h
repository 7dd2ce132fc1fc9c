#pragma once
// What one read of a table met, as the desktop application shows it: the
// rows read against the catalog's count, and the damage of the table's own
// tally (kind, page, slot, reason of every entry). The texts of the banner
// above the grid, the tree's tooltip and the run's summary line are made
// here, Qt-free.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/DamageTally.h"

namespace pw {

struct TableDamage {
    int32_t tableId = 0;
    std::string tableName;  // "dbo.Orders"
    // Rows delivered live, forwarded or suspect (not ghosts, not carved).
    int64_t rowsRead = 0;
    int64_t catalogRows = -1;  // -1: the catalog records none
    // The read reached the table's end (it was not stopped).
    bool complete = true;
    std::vector<DamageEntry> entries;
    uint64_t droppedEntries = 0;
    std::array<uint64_t, kDamageKindCount> counts{};
    uint64_t suspectRows = 0;
    // The tally's own summary: "1 page misplaced, 2 records rejected".
    std::string tallySummary;
    // Pages where the table's page chain ended in damage that the read did
    // not use afterwards either (through the allocation): lost as well.
    std::vector<PagePointer> brokenChainPagesUnread;

    // Damage was counted (a table read without any shows none of it).
    bool hasLoss() const;
};

// Takes the counts, entries and summary of `tally`.
void takeTally(TableDamage& damage, const DamageTally& tally);

// Pages the read could not use at all (unreadable, missing, misplaced,
// foreign, or where the page chain broke and that were not read), and pages
// read whose checks failed (torn, checksum): each page counted once.
uint64_t lostPageCount(const TableDamage& damage);
uint64_t suspectPageCount(const TableDamage& damage);
// Entries of every other kind (records rejected, values undecodable …).
uint64_t otherDamageCount(const TableDamage& damage);

// "688 of 830 rows read (catalog count); 3 pages lost, 1 page suspect".
std::string formatDamageBanner(const TableDamage& damage);
// "Loss in this table: 1 page misplaced, 2 records rejected".
std::string formatDamageToolTip(const TableDamage& damage);
// "dbo.Orders: " and the banner: the line of the status bar and the log.
std::string formatDamageSummary(const TableDamage& damage);

}  // namespace pw
