/*
 * Checks the arithmetic of split panes and how dragged widths outlive a session. `SplitGeometry`
 * turns a width at actual size into the width shown for a given room and zoom. `ColumnWidths`
 * keeps dragged widths in memory and writes them to the user defaults for pages that are locked.
 * The last test plays three launches by reopening the same defaults file after the earlier objects
 * are gone, so its steps build on what the previous launch left behind.
 */
#include "ui/column_widths.h"

#include "platform/user_defaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// In order after the key: default width, fraction of the room, minimum, maximum, and the room kept
// for the trailing pane. A fraction wins over the fixed default: at 1500 this gives 900, not 760.
const SplitGeometry athletesTable{QStringLiteral("athletes.table"), 760, 0.6, 360, 2400, 320};
const SplitGeometry entriesEvents{QStringLiteral("entries.events"), 330, std::nullopt, 200, 520, 560};

TEST(ColumnWidths, SplitGeometryOfThePages)
{
    // Never dragged: the default (or fraction), zoomed, within the room.
    const struct {
        const char* name;
        SplitGeometry geometry;
        double available;
        double zoom;
        double shown;
    } cases[] = {
        {"fraction at actual size", athletesTable, 1500, 1.0, 900},
        {"fraction at 1.5", athletesTable, 1500, 1.5, 900},
        {"fits", entriesEvents, 1000, 1.0, 330},
        {"cut for the trailing pane", entriesEvents, 800, 1.0, 233},
        {"never below the minimum", entriesEvents, 700, 1.0, 200},
        {"zoomed minimum", entriesEvents, 500, 1.5, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The default is a width at actual size, and `shownLeadingWidth` applies the zoom. At 1.5
        // the fraction gives 0.6 * 1500 / 1.5 = 600, shown as 600 * 1.5 = 900, the same as at zoom
        // 1.
        const double fallback = c.geometry.defaultWidthFor(c.available, c.zoom);
        // With 800 available, 560 goes to the trailing pane and a further 7 is taken, leaving 233.
        // With 700 that would leave 133, so the minimum of 200 wins. At 1.5 the minimum itself
        // becomes 300.
        EXPECT_DOUBLE_EQ(c.geometry.shownLeadingWidth(fallback, c.available, c.zoom), c.shown);
    }
    EXPECT_DOUBLE_EQ(athletesTable.defaultWidthFor(1500, 1.5), 600);
    // A zoom of 0 counts as 0.01, which avoids dividing by zero. The result, 90000, also shows
    // that the maximum does not bound this default.
    EXPECT_DOUBLE_EQ(athletesTable.defaultWidthFor(1500, 0), 0.6 * 1500 / 0.01);

    // Drags are bounded at actual size, whatever the window shows.
    EXPECT_DOUBLE_EQ(entriesEvents.draggedWidth(330, 400, 1.0), 520);
    EXPECT_DOUBLE_EQ(entriesEvents.draggedWidth(330, -400, 1.0), 200);
    // The drag distance is in zoomed units: 30 / 1.5 = 20 at actual size, added to 330.
    EXPECT_DOUBLE_EQ(entriesEvents.draggedWidth(330, 30, 1.5), 350);
    // A stored width larger than the window allows is shown cut, not changed.
    EXPECT_DOUBLE_EQ(entriesEvents.shownLeadingWidth(520, 900, 1.0), 333);
}

class ColumnWidthsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("defaults.ini")); }

    QTemporaryDir dir;
};

TEST_F(ColumnWidthsTest, SessionWidthsHoldUntilQuitUnlessThePageIsLocked)
{
    EXPECT_EQ(ColumnWidths::page(QStringLiteral("athletes.table")), QStringLiteral("athletes"));
    EXPECT_EQ(ColumnWidths::page(QStringLiteral("athletes")), QStringLiteral("athletes"));
    EXPECT_EQ(ColumnWidths::page(QStringLiteral(".x.y")), QStringLiteral("x"));
    {
        UserDefaults defaults(path());
        ColumnWidths widths(defaults);
        int changes = 0;
        QObject::connect(&widths, &ColumnWidths::changed, [&] { ++changes; });
        widths.setWidth(400, QStringLiteral("entries.events"));
        widths.setWidth(250, QStringLiteral("results.swims"));
        EXPECT_EQ(widths.width(QStringLiteral("entries.events"), 330), 400);
        EXPECT_FALSE(defaults.contains(QStringLiteral("columns.width.entries.events")));
        // Locking stores only the widths dragged in this run.
        widths.setLocked(true, QStringLiteral("entries"));
        EXPECT_EQ(defaults.doubleValue(QStringLiteral("columns.width.entries.events")), 400);
        EXPECT_FALSE(defaults.contains(QStringLiteral("columns.width.entries.names")));
        EXPECT_EQ(defaults.stringListValue(QStringLiteral("columns.lockedPages")), QStringList{QStringLiteral("entries")});
        // While locked, every drag is stored at once.
        widths.setWidth(410, QStringLiteral("entries.events"));
        EXPECT_EQ(defaults.doubleValue(QStringLiteral("columns.width.entries.events")), 410);
        widths.setLocked(true, QStringLiteral("athletes"));
        // Kept in sorted order and not in the order of locking, as entries was locked first.
        EXPECT_EQ(defaults.stringListValue(QStringLiteral("columns.lockedPages")),
                  (QStringList{QStringLiteral("athletes"), QStringLiteral("entries")}));
        EXPECT_EQ(changes, 5);
    }
    {
        // The next launch.
        UserDefaults defaults(path());
        // The athletes page was locked in the first launch, so its stored widths are in use; a 0
        // must give way to the caller's 760.
        defaults.setValue(QStringLiteral("columns.width.athletes.table"), 0.0);
        ColumnWidths widths(defaults);
        EXPECT_EQ(widths.width(QStringLiteral("entries.events"), 330), 410);
        EXPECT_EQ(widths.width(QStringLiteral("entries.names"), 330), 330);
        EXPECT_EQ(widths.width(QStringLiteral("results.swims"), 440), 440) << "an unlocked page starts afresh";
        EXPECT_EQ(widths.width(QStringLiteral("athletes.table"), 760), 760) << "a stored 0 is ignored";

        // Double-clicking a divider of a locked page removes the stored width;
        // the next drag stores it again.
        widths.resetWidth(QStringLiteral("entries.events"));
        EXPECT_FALSE(defaults.contains(QStringLiteral("columns.width.entries.events")));
        widths.setWidth(300, QStringLiteral("entries.events"));
        EXPECT_EQ(defaults.doubleValue(QStringLiteral("columns.width.entries.events")), 300);

        // Resetting the page clears session and stored widths; it stays locked.
        widths.setWidth(280, QStringLiteral("entries.names"));
        // Starts with the same letters as `entries` but belongs to another page. Clearing by a
        // prefix without the dot would lose this width.
        widths.setWidth(500, QStringLiteral("entriesX.names"));
        widths.resetPage(QStringLiteral("entries"));
        EXPECT_TRUE(widths.isLocked(QStringLiteral("entries")));
        EXPECT_EQ(widths.width(QStringLiteral("entries.names"), 330), 330);
        EXPECT_FALSE(defaults.contains(QStringLiteral("columns.width.entries.names")));
        EXPECT_EQ(widths.width(QStringLiteral("entriesX.names"), 330), 500);

        // Unlocking removes the stored widths but keeps the session's.
        widths.setWidth(260, QStringLiteral("entries.events"));
        widths.setLocked(false, QStringLiteral("entries"));
        EXPECT_FALSE(defaults.contains(QStringLiteral("columns.width.entries.events")));
        EXPECT_EQ(widths.width(QStringLiteral("entries.events"), 330), 260);
    }
    UserDefaults defaults(path());
    ColumnWidths widths(defaults);
    // Unlocking removed the stored 260 and this new object has no session widths, so the caller's
    // default returns.
    EXPECT_EQ(widths.width(QStringLiteral("entries.events"), 330), 330);
}

} // namespace
} // namespace qvl
