#include "store_test_support.h"
#include "widget_test_support.h"

#include "model/dates.h"
#include "platform/user_defaults.h"
#include "ui/data_window_store.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace qvl {
namespace data_window_store_test {
namespace {

QDateTime local(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// A database whose results fall in `seasons` seasons (September starts),
// one meet per season.
TeamDatabase databaseWithSeasons(int seasons)
{
    TeamDatabase db;
    db.databaseID = QUuid::createUuid();
    for (int i = 0; i < seasons; ++i) {
        Meet meet;
        meet.startDate = local(2015 + i, 11, 1);
        meet.endDate = meet.startDate;
        db.meets.append(meet);
        SwimResult result;
        result.meetID = meet.id;
        db.results.append(result);
    }
    return db;
}

class DataWindowStoreTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath(QStringLiteral("defaults.ini")); }

    QTemporaryDir dir;
};

TEST_F(DataWindowStoreTest, ReadsTheStoredWindowValueByValue)
{
    {
        UserDefaults defaults(path());
        defaults.setValue(QStringLiteral("data.window"), QStringLiteral("season"));
        defaults.setValue(QStringLiteral("data.window.start"), QStringLiteral("2024-02-03"));
        defaults.setValue(QStringLiteral("data.window.end"), QStringLiteral("not a date"));
        defaults.setValue(QStringLiteral("data.seasonStartMonth"), 13);
        defaults.setValue(QStringLiteral("data.seasonStartDay"), 15);
    }
    UserDefaults defaults(path());
    DataWindowStore store(defaults);
    EXPECT_EQ(store.window().kind, DataWindowKind::season);
    EXPECT_EQ(store.window().customStart, local(2024, 2, 3));
    EXPECT_EQ(store.window().customEnd, sharedGregorianCalendar().startOfDay(QDateTime::currentDateTime()));
    EXPECT_EQ(store.window().seasonStartMonth, 9) << "13 is ignored";
    EXPECT_EQ(store.window().seasonStartDay, 15);

    defaults.setValue(QStringLiteral("data.window"), QStringLiteral("weekly"));
    defaults.setValue(QStringLiteral("data.seasonStartDay"), 0);
    DataWindowStore again(defaults);
    EXPECT_EQ(again.window().kind, DataWindowKind::all);
    EXPECT_EQ(again.window().seasonStartDay, 1);
}

TEST_F(DataWindowStoreTest, SavesOnlyChangedWindowsAndAnswersAsOfItsClock)
{
    UserDefaults defaults(path());
    DataWindowStore store(defaults);
    store.setClock([] { return local(2024, 3, 1, 15); });
    QStringList written;
    QObject::connect(&defaults, &UserDefaults::changed, [&](const QString& key) { written << key; });
    int announced = 0;
    QObject::connect(&store, &DataWindowStore::windowChanged, [&] { ++announced; });

    store.setWindow(store.window());
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(announced, 0);

    DataWindow window = store.window();
    window.kind = DataWindowKind::custom;
    window.customStart = local(2024, 1, 10, 9);
    window.customEnd = local(2023, 12, 1, 9);
    store.setWindow(window);
    EXPECT_EQ(written, (QStringList{QStringLiteral("data.window"), QStringLiteral("data.window.start"),
                                    QStringLiteral("data.window.end"), QStringLiteral("data.seasonStartMonth"),
                                    QStringLiteral("data.seasonStartDay")}));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("data.window.start")), QStringLiteral("2024-01-10"));
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(store.currentLabel(), QStringLiteral("12/1/2023 – 1/10/2024"));
    EXPECT_EQ(store.windowEndDate(), QDateTime(QDate(2024, 1, 10), QTime(23, 59, 59)));

    window.kind = DataWindowKind::pastYear;
    store.setWindow(window);
    EXPECT_EQ(store.windowEndDate(), std::nullopt);
    EXPECT_EQ(store.currentInterval()->start, QDateTime(QDate(2023, 3, 2), QTime(0, 0)));
}

TEST_F(DataWindowStoreTest, TheDatabaseKeyIsItsIDElseItsFileElseItsNameAndCreation)
{
    TeamDatabase db;
    db.name = QStringLiteral("Sharks");
    db.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    EXPECT_EQ(DataWindowStore::defaultedDatabaseKey(db, QString()), std::nullopt);
    db.athletes.append(Athlete{});
    EXPECT_EQ(DataWindowStore::defaultedDatabaseKey(db, QString()), QStringLiteral("Sharks|1700000000"));
    EXPECT_EQ(DataWindowStore::defaultedDatabaseKey(db, QStringLiteral("/tmp/x/../Sharks.rurozu")),
              QStringLiteral("/tmp/Sharks.rurozu"));
    db.databaseID = QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000abcd}"));
    EXPECT_EQ(DataWindowStore::defaultedDatabaseKey(db, QStringLiteral("/tmp/Sharks.rurozu")),
              QStringLiteral("0A1B2C3D-0000-4000-8000-00000000ABCD"));
}

TEST_F(DataWindowStoreTest, FourSeasonsOfSwimsSwitchAllTimeToThreeYearsOncePerDatabase)
{
    UserDefaults defaults(path());
    DataWindowStore windowStore(defaults);
    test::SwitchableStore store;
    const TeamDatabase fourSeasons = databaseWithSeasons(4);
    store.switchTo(fourSeasons);
    windowStore.attach(&store);
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::past3Years);
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Showing the past 3 years"));
    EXPECT_TRUE(store.lastMessage()->detail.startsWith(QStringLiteral("This database holds 4 seasons of swims")));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(defaults.stringValue(QStringLiteral("data.window")), QStringLiteral("past3Years"));

    // Back to all time by hand; opening the same database again changes
    // nothing.
    DataWindow window = windowStore.window();
    window.kind = DataWindowKind::all;
    windowStore.setWindow(window);
    store.switchTo(TeamDatabase{});
    store.switchTo(fourSeasons);
    test::processFor(5);
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::all);

    // Three seasons: recorded without a change, and a fourth added later does
    // not switch the window for it.
    TeamDatabase three = databaseWithSeasons(3);
    store.switchTo(three);
    test::processFor(5);
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::all);
    EXPECT_TRUE(defaults.stringListValue(QStringLiteral("data.window.defaultedDatabases"))
                    .contains(three.databaseID->toString(QUuid::WithoutBraces).toUpper()));
    three.meets.append(databaseWithSeasons(4).meets.last());
    three.results.append(SwimResult{});
    three.results.last().meetID = three.meets.last().id;
    store.switchTo(three);
    test::processFor(5);
    EXPECT_EQ(windowStore.window().kind, DataWindowKind::all);

    // No swims yet: not recorded, so it is judged again later.
    TeamDatabase empty;
    empty.databaseID = QUuid::createUuid();
    store.switchTo(empty);
    test::processFor(5);
    EXPECT_FALSE(defaults.stringListValue(QStringLiteral("data.window.defaultedDatabases"))
                     .contains(empty.databaseID->toString(QUuid::WithoutBraces).toUpper()));
}

TEST_F(DataWindowStoreTest, TheListOfJudgedDatabasesKeepsTheNewest200)
{
    UserDefaults defaults(path());
    QStringList keys;
    for (int i = 0; i < 200; ++i)
        keys << QStringLiteral("key-%1").arg(i);
    defaults.setValue(QStringLiteral("data.window.defaultedDatabases"), keys);
    DataWindowStore windowStore(defaults);
    test::SwitchableStore store;
    const TeamDatabase db = databaseWithSeasons(1);
    store.switchTo(db);
    windowStore.attach(&store);
    const QStringList judged = defaults.stringListValue(QStringLiteral("data.window.defaultedDatabases"));
    ASSERT_EQ(judged.size(), 200);
    EXPECT_EQ(judged.front(), QStringLiteral("key-1"));
    EXPECT_EQ(judged.back(), db.databaseID->toString(QUuid::WithoutBraces).toUpper());
}

TEST_F(DataWindowStoreTest, TheTeamSeasonFollowsTheOpenDatabaseAndItsTeams)
{
    UserDefaults defaults(path());
    DataWindowStore windowStore(defaults);
    windowStore.setClock([] { return local(2024, 3, 1); });
    test::SwitchableStore store;
    windowStore.attach(&store);
    EXPECT_EQ(windowStore.teamSeason(), std::nullopt);
    int announced = 0;
    QObject::connect(&windowStore, &DataWindowStore::teamSeasonChanged, [&] { ++announced; });

    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Team"), [](TeamDatabase& db) {
        Team team;
        team.seasonStart = local(2023, 9, 5);
        team.seasonEnd = local(2024, 6, 1);
        db.teams.append(team);
    }));
    EXPECT_EQ(windowStore.teamSeason(), std::nullopt) << "refreshed on a later turn";
    test::processFor(5);
    ASSERT_TRUE(windowStore.teamSeason().has_value());
    EXPECT_EQ(windowStore.teamSeason()->start, local(2023, 9, 5));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit Meet"), [](TeamDatabase& db) { db.meets.append(Meet{}); }));
    test::processFor(5);
    EXPECT_EQ(announced, 1);

    store.switchTo(TeamDatabase{});
    test::processFor(5);
    EXPECT_EQ(windowStore.teamSeason(), std::nullopt);
}

} // namespace
} // namespace data_window_store_test
} // namespace qvl
