// The damage tally: page damage counted once per page and kind however
// often and through however many tallies it is met; entries said dropped
// only when some were; leftover pages and suspect rows beside the damage.

#include <gtest/gtest.h>

#include "storage/DamageTally.h"

namespace pw {
namespace {

TEST(DamageTally, APageIsCountedOncePerKindThroughAddsAndMerges) {
    DamageTally total;
    total.add(DamageKind::TornPage, {1, 265}, -1, "sectors of different writes");
    total.add(DamageKind::TornPage, {1, 265}, -1, "sectors of different writes");  // a stub's target
    DamageTally page;  // a decoding thread's tally of the same page
    page.add(DamageKind::TornPage, {1, 265}, -1, "sectors of different writes");
    page.add(DamageKind::TornPage, {1, 266}, -1, "sectors of different writes");
    page.add(DamageKind::RecordRejected, {1, 265}, 3, "record without a column count");
    page.add(DamageKind::RecordRejected, {1, 265}, 3, "record without a column count");
    total.merge(page);
    total.merge(page);
    EXPECT_EQ(total.count(DamageKind::TornPage), 2u);
    // Records are counted each time they are met: two in each merge.
    EXPECT_EQ(total.count(DamageKind::RecordRejected), 4u);
    size_t tornEntries = 0;
    for (const DamageEntry& entry : total.entries()) tornEntries += entry.kind == DamageKind::TornPage ? 1 : 0;
    EXPECT_EQ(tornEntries, 2u);
    // Another kind on the same page is counted too.
    total.add(DamageKind::ChecksumMismatch, {1, 265}, -1, "stored checksum differs");
    EXPECT_EQ(total.summary(), "2 torn pages, 1 checksum mismatch, 4 records rejected");
}

TEST(DamageTally, EntriesAreSaidDroppedOnlyWhenSomeWere) {
    DamageTally runs;
    runs.addPageRun(DamageKind::PageMissing, {1, 58}, 63, "allocated to the table but blank");
    EXPECT_EQ(runs.total(), 6u);
    EXPECT_EQ(runs.entries().size(), 1u);
    EXPECT_EQ(runs.droppedEntries(), 0u);

    DamageTally full;
    for (size_t i = 0; i < DamageTally::kMaximumEntries + 5; ++i)
        full.add(DamageKind::RecordRejected, {1, 100}, int32_t(i), "rejected");
    EXPECT_EQ(full.entries().size(), DamageTally::kMaximumEntries);
    EXPECT_EQ(full.droppedEntries(), 5u);
}

TEST(DamageTally, LeftoverPagesAndSuspectRowsAreNoDamage) {
    DamageTally tally;
    tally.noteLeftoverPage({1, 553});
    tally.noteLeftoverPage({1, 553});
    DamageTally other;
    other.noteLeftoverPage({1, 554});
    tally.merge(other);
    EXPECT_EQ(tally.leftoverPages(), 2u);
    EXPECT_TRUE(tally.empty());
    EXPECT_FALSE(tally.holdsNothing());
    EXPECT_EQ(tally.summary(), "");

    tally.add(DamageKind::TornPage, {1, 265}, -1, "sectors of different writes");
    tally.addSuspectRows(25);
    EXPECT_EQ(tally.summary(), "1 torn page; 25 rows suspect");
    tally.clear();
    EXPECT_TRUE(tally.holdsNothing());
}

}  // namespace
}  // namespace pw
