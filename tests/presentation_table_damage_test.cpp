// The damage texts of the desktop application: the banner above the grid,
// the tree's tooltip and the summary line, from tallies filled by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/TableDamage.h"

namespace pw {
namespace {

struct Added {
    DamageKind kind;
    int32_t page;
    int32_t lastPage = 0;  // a run of pages when above `page`
};

TableDamage damageOf(int64_t rowsRead, int64_t catalogRows, const std::vector<Added>& added, uint64_t suspectRows = 0) {
    DamageTally tally;
    for (const Added& entry : added) {
        if (entry.lastPage > entry.page)
            tally.addPageRun(entry.kind, PagePointer{1, entry.page}, entry.lastPage, "run");
        else tally.add(entry.kind, PagePointer{1, entry.page}, -1, "page " + std::to_string(entry.page));
    }
    if (suspectRows > 0) tally.addSuspectRows(suspectRows);
    TableDamage damage;
    damage.tableName = "dbo.Orders";
    damage.rowsRead = rowsRead;
    damage.catalogRows = catalogRows;
    takeTally(damage, tally);
    return damage;
}

TEST(TableDamageTest, BannerCountsPagesOnceWithTheirNumber) {
    struct Case {
        const char* name;
        TableDamage damage;
        const char* banner;
    };
    const Case cases[] = {
        {"one page lost", damageOf(800, 830, {{DamageKind::PageMisplaced, 300}}),
         "800 of 830 rows read (catalog count); 1 page lost"},
        {"three pages lost, one suspect",
         damageOf(688, 830,
                  {{DamageKind::PageUnreadable, 10},
                   {DamageKind::PageMisplaced, 11},
                   {DamageKind::PageForeign, 12},
                   {DamageKind::ChecksumMismatch, 13}}),
         "688 of 830 rows read (catalog count); 3 pages lost, 1 page suspect"},
        {"one page met by two kinds counts once",
         damageOf(790, 830, {{DamageKind::PageMisplaced, 300}, {DamageKind::PageForeign, 300}}),
         "790 of 830 rows read (catalog count); 1 page lost"},
        {"a run of pages", damageOf(0, 830, {{DamageKind::PageMissing, 20, 24}}),
         "0 of 830 rows read (catalog count); 5 pages lost"},
        {"two suspect pages and their rows",
         damageOf(830, 830, {{DamageKind::TornPage, 5}, {DamageKind::ChecksumMismatch, 6}}, 1),
         "830 of 830 rows read (catalog count); 2 pages suspect, 1 row suspect"},
        {"other damage", damageOf(829, 830, {{DamageKind::RecordRejected, 7}, {DamageKind::SlotRejected, 8}}),
         "829 of 830 rows read (catalog count); 2 other problems"},
        {"one other problem", damageOf(1, -1, {{DamageKind::ValueUndecodable, 7}}),
         "1 row read (the catalog has no count); 1 other problem"},
        {"no damage", damageOf(830, 830, {}), "830 of 830 rows read (catalog count)"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatDamageBanner(c.damage), c.banner) << c.name;
}

TEST(TableDamageTest, ABrokenChainLosesItsPageOnlyWhenThePageWasNotRead) {
    TableDamage unread = damageOf(787, 830, {{DamageKind::ChainBroken, 243}});
    unread.brokenChainPagesUnread = {PagePointer{1, 243}};
    EXPECT_EQ(formatDamageBanner(unread), "787 of 830 rows read (catalog count); 1 page lost");
    // The allocation read the page after all: no page lost, the chain is
    // still said.
    const TableDamage read = damageOf(830, 830, {{DamageKind::ChainBroken, 243}});
    EXPECT_EQ(formatDamageBanner(read), "830 of 830 rows read (catalog count); 1 other problem");
}

TEST(TableDamageTest, AStoppedReadSaysSo) {
    TableDamage damage = damageOf(120, 830, {{DamageKind::PageMisplaced, 300}});
    damage.complete = false;
    EXPECT_EQ(formatDamageBanner(damage), "120 of 830 rows read (catalog count) before Stop; 1 page lost");
}

TEST(TableDamageTest, ToolTipAndSummaryNameTheKinds) {
    const TableDamage damage =
        damageOf(688, 830, {{DamageKind::PageMisplaced, 300}, {DamageKind::RecordRejected, 301}});
    EXPECT_TRUE(damage.hasLoss());
    EXPECT_EQ(formatDamageToolTip(damage), "Loss in this table: 1 page misplaced, 1 record rejected");
    EXPECT_EQ(formatDamageSummary(damage),
              "dbo.Orders: 688 of 830 rows read (catalog count); 1 page lost, 1 other problem");
}

TEST(TableDamageTest, AHealthyTableHasNoLoss) {
    const TableDamage damage = damageOf(830, 830, {});
    EXPECT_FALSE(damage.hasLoss());
    EXPECT_EQ(formatDamageToolTip(damage), "");
    // Fewer rows than the catalog counts is no loss by itself: catalog
    // counts may be stale.
    EXPECT_FALSE(damageOf(820, 830, {}).hasLoss());
}

}  // namespace
}  // namespace pw
