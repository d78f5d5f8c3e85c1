/*
 * Checks the functions behind the Home page's lists: which meets and practices are picked, how
 * their rows are worded, which swims count as an athlete's best and how recent databases are
 * titled. Each test fills a database by hand or takes the shared fixture, then compares the
 * returned lists and texts, with no widget involved. Where today matters, the moment is passed in
 * as an argument. Where a DatabaseIndex is needed, it is built after the data is filled in, and
 * built again once the data has changed.
 */
#include "analysis/personal_bests.h"
#include "app/home_list_panels.h"
#include "home_fixture.h"

#include <gtest/gtest.h>

namespace qvl {
namespace home_list_panels_test {
namespace {

using test::homeDay;

// Fixed, so that expected dates can be written out: five days on is 6/20/2025, ten days back is
// 6/5/2025.
const QDateTime kNow(QDate(2025, 6, 15), QTime(14, 30));

// Offsets count whole days from kNow's day, negative for the past. meetOn("A", -2, 0) runs from 13
// June, 9:00, to 15 June, 17:00, so it is still going on at kNow.
Meet meetOn(const char* name, qint64 firstDay, qint64 lastDay)
{
    Meet meet;
    meet.name = QString::fromLatin1(name);
    meet.startDate = homeDay(kNow, firstDay, 9);
    meet.endDate = homeDay(kNow, lastDay, 17);
    return meet;
}

QStringList names(const QList<Meet>& meets)
{
    QStringList out;
    for (const Meet& meet : meets)
        out.append(meet.name);
    return out;
}

// One timed swim is enough to give a meet results. The athlete is new on each call, so these swims
// never compete with each other.
SwimResult resultAt(const Meet& meet)
{
    SwimResult result;
    result.meetID = meet.id;
    result.athleteID = QUuid::createUuid();
    result.time = 30;
    return result;
}

TEST(HomeUpcomingMeets, TheSixEarliestOfTheMeetsEndingTodayOrLater)
{
    TeamDatabase db;
    // The meets are out of date order, so the result has to be sorted by start. Eight of the nine
    // qualify for six places, and F (day 30) and G (day 40) drop out.
    db.meets = {
        meetOn("G", 40, 41),  meetOn("yesterday", -3, -1), meetOn("A", -2, 0), meetOn("C", 3, 3),
        meetOn("B", 1, 2),    meetOn("D1", 10, 10),        meetOn("E", 20, 21), meetOn("D2", 10, 12),
        meetOn("F", 30, 30),
    };
    // Ending today is still upcoming; equal starts keep their database order;
    // the seventh is left out; the data window plays no part.
    EXPECT_EQ(names(homeUpcomingMeets(db, kNow)),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D1"),
                           QStringLiteral("D2"), QStringLiteral("E")}));
    db.meets = {meetOn("yesterday", -1, -1)};
    EXPECT_TRUE(homeUpcomingMeets(db, kNow).isEmpty());
}

TEST(HomeRecentResultMeets, PastMeetsWithResultsInTheWindowNewestFirst)
{
    TeamDatabase db;
    const Meet yesterday = meetOn("yesterday", -1, -1);
    const Meet today = meetOn("today", 0, 0);
    const Meet noResults = meetOn("no results", -5, -5);
    const Meet lastMonth = meetOn("last month", -30, -29);
    const Meet twoYearsAgo = meetOn("two years ago", -730, -729);
    db.meets = {twoYearsAgo, lastMonth, noResults, today, yesterday};
    // Today's meet has a swim too, so it is missing below because of its date and not for want of
    // results.
    db.results = {resultAt(yesterday), resultAt(today), resultAt(lastMonth), resultAt(twoYearsAgo)};
    const DatabaseIndex index(db);

    EXPECT_EQ(names(homeRecentResultMeets(db, index, std::nullopt, kNow)),
              (QStringList{QStringLiteral("yesterday"), QStringLiteral("last month"),
                           QStringLiteral("two years ago")}));
    // Runs from the start of the day 365 days ago to the end of today, which takes in the meet 30
    // days ago but not the one 730 days ago.
    const DateInterval pastYear{homeDay(kNow, -365, 0), endOfDay(kNow)};
    EXPECT_EQ(names(homeRecentResultMeets(db, index, pastYear, kNow)),
              (QStringList{QStringLiteral("yesterday"), QStringLiteral("last month")}));
    // A window that ended before the meets started shows none of them.
    const DateInterval longAgo{homeDay(kNow, -1000, 0), endOfDay(homeDay(kNow, -900))};
    EXPECT_TRUE(homeRecentResultMeets(db, index, longAgo, kNow).isEmpty());
}

TEST(HomeRecentResultMeets, AtMostFiveAndEqualStartsKeepTheirOrder)
{
    TeamDatabase db;
    // Six meets share one start, and the newer one makes seven for five places. The newest comes
    // first, a to d follow in database order, and e and f are cut; a sort that shuffled equal
    // starts could let either of them in.
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        db.meets.append(meetOn(name, -10, -10));
        db.results.append(resultAt(db.meets.back()));
    }
    db.meets.append(meetOn("newest", -2, -2));
    db.results.append(resultAt(db.meets.back()));
    EXPECT_EQ(names(homeRecentResultMeets(db, DatabaseIndex(db), std::nullopt, kNow)),
              (QStringList{QStringLiteral("newest"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                           QStringLiteral("d")}));
}

TEST(HomeTodaysPractices, OnlyTodaysEntriesInStoredOrder)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    const auto today = homeTodaysPractices(f.db, kNow);
    ASSERT_EQ(today.size(), 2);
    EXPECT_EQ(homePracticeTitle(today[0]), QStringLiteral("Practice"));
    // The body has five lines with text. Blank lines are skipped and both kinds of line end are
    // dropped before the first three are joined, so the pull and cool-down lines are left off.
    EXPECT_EQ(homePracticeSummary(today[0]),
              QStringLiteral("Warm-up 400 choice · 4 x 100 kick on 2:00 · 8 x 50 drill/swim"));
    EXPECT_EQ(homePracticeTitle(today[1]), QStringLiteral("Dryland"));
    EXPECT_EQ(homePracticeSummary(today[1]), QStringLiteral("Core circuit · Band work"));

    // The only entry, dated yesterday, is not listed.
    TeamDatabase db;
    db.practiceEntries = {f.db.practiceEntries.front()};
    EXPECT_TRUE(homeTodaysPractices(db, kNow).isEmpty());

    PracticeCalendarEntry blank;
    blank.body = QStringLiteral("  \n\n");
    EXPECT_EQ(homePracticeSummary(blank), QString());
}

TEST(HomeTodaysPractices, TheDayEndsAtLocalMidnightOnDaysOf23And25Hours)
{
    // New York: 9 March 2025 has 23 hours, 2 November 2025 has 25.
    const auto local = [](int month, int day, int hour, int minute) {
        // In UTC the date can differ from the local one, so the function must convert back to find
        // the day: 23:30 on 9 March in New York is 03:30 on 10 March in UTC.
        return QDateTime(QDate(2025, month, day), QTime(hour, minute), Qt::LocalTime).toUTC();
    };
    struct Case {
        QDateTime now;
        QDateTime entry;
        bool listed;
    };
    // A day taken as midnight plus 24 hours would fail in New York. On 9 March it would end at
    // 01:00 on the 10th and take in the entry at 00:00; on 2 November it would end at 23:00 and
    // miss the one at 23:50.
    const Case cases[] = {
        {local(3, 9, 0, 30), local(3, 9, 23, 59), true},
        {local(3, 9, 23, 30), local(3, 9, 0, 0), true},
        {local(3, 9, 23, 30), local(3, 10, 0, 0), false},
        {local(3, 9, 0, 30), local(3, 8, 23, 59), false},
        {local(11, 2, 0, 5), local(11, 2, 23, 50), true},
        {local(11, 2, 23, 55), local(11, 3, 0, 0), false},
        {local(11, 2, 23, 55), local(11, 2, 1, 30), true},
    };
    for (const Case& c : cases) {
        TeamDatabase db;
        PracticeCalendarEntry entry;
        entry.date = c.entry;
        db.practiceEntries = {entry};
        EXPECT_EQ(homeTodaysPractices(db, c.now).size(), c.listed ? 1 : 0)
            << c.now.toString(Qt::ISODate).toStdString() << " " << c.entry.toString(Qt::ISODate).toStdString();
    }
    // An entry without a date is on no day.
    TeamDatabase db;
    PracticeCalendarEntry undated;
    undated.date = QDateTime();
    db.practiceEntries = {undated};
    EXPECT_TRUE(homeTodaysPractices(db, kNow).isEmpty());
}

TEST(HomeMeetRows, DetailLineAndEntryCounts)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    const DatabaseIndex index(f.db);
    const auto meet = [&](const QUuid& id) { return *index.meet(id); };
    EXPECT_EQ(homeMeetDetailLine(meet(f.spring)),
              QStringLiteral("6/20/2025 – 6/22/2025 · Y · 12 events · entries due 6/17/2025 · bonus on"));
    // One day, no deadline, no bonus rule.
    EXPECT_EQ(homeMeetDetailLine(meet(f.running)), QStringLiteral("6/15/2025 · Y · 6 events"));
    // A bonus rule that is off says nothing; no entry events count 0.
    EXPECT_EQ(homeMeetDetailLine(meet(f.summer)), QStringLiteral("7/15/2025 – 7/18/2025 · L · 0 events"));

    // The fixture marks the last two of its ten spring entries, i = 8 and 9, as relays.
    EXPECT_EQ(homeMeetEntryCounts(meet(f.spring), index), QStringLiteral("8 ind · 2 relays"));
    EXPECT_EQ(homeMeetEntryCounts(meet(f.running), index), QStringLiteral("0 ind · 0 relays"));

    // Counts of one take the singular.
    TeamDatabase one = f.db;
    for (Meet& m : one.meets) {
        if (m.id == f.running)
            m.events.resize(1);
    }
    // The flag lags one step behind. At the first spring relay it is still false, so that entry
    // stays; at the second it is true, so that one goes. Other entries return early and are kept.
    bool relayKept = false;
    one.entries.removeIf([&](const MeetEntry& e) {
        if (e.meetID != f.spring || !e.isRelay)
            return false;
        const bool drop = relayKept;
        relayKept = true;
        return drop;
    });
    const DatabaseIndex oneIndex(one);
    EXPECT_EQ(homeMeetDetailLine(*oneIndex.meet(f.running)), QStringLiteral("6/15/2025 · Y · 1 event"));
    EXPECT_EQ(homeMeetEntryCounts(*oneIndex.meet(f.spring), oneIndex), QStringLiteral("8 ind · 1 relay"));
}

TEST(HomeResultsLine, SwimsAndLifetimeBests)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    const DatabaseIndex index(f.db);
    const HomeResultsLine winter = homeResultsLine(*index.meet(f.winter), index);
    // The 50 fly with time 0 counts among the four swims but is no best, although it is Cleo's
    // sole swim of that event. The text ends in a separator because the bests follow in a string
    // of their own.
    EXPECT_EQ(winter.swims, QStringLiteral("6/5/2025 – 6/6/2025 · 4 swims · "));
    EXPECT_EQ(winter.lifetimeBests, 2);
    EXPECT_EQ(winter.bests, QStringLiteral("2 lifetime bests"));
    const HomeResultsLine holiday = homeResultsLine(*index.meet(f.holiday), index);
    // Bests are judged over the whole database, not as they stood on the day: Ada's 29.10 and
    // Ben's 27.80 were beaten later, which leaves Cleo's 70.20.
    EXPECT_EQ(holiday.lifetimeBests, 1);
    EXPECT_EQ(holiday.bests, QStringLiteral("1 lifetime best"));
    const HomeResultsLine none = homeResultsLine(*index.meet(f.cancelled), index);
    EXPECT_EQ(none.swims, QStringLiteral("5/26/2025 · 0 swims · "));
    EXPECT_EQ(none.bests, QStringLiteral("0 lifetime bests"));

    // One swim is counted in the singular.
    TeamDatabase one = f.db;
    bool kept = false;
    one.results.removeIf([&](const SwimResult& r) {
        if (r.meetID != f.winter)
            return false;
        const bool drop = kept;
        kept = true;
        return drop;
    });
    const DatabaseIndex oneIndex(one);
    EXPECT_EQ(homeResultsLine(*oneIndex.meet(f.winter), oneIndex).swims, QStringLiteral("6/5/2025 – 6/6/2025 · 1 swim · "));
}

TEST(IsAthleteBest, TheFirstFastestValidIndividualSwimOfTheEventAndCourse)
{
    const QUuid athlete = QUuid::createUuid();
    const auto swim = [&](double time) {
        SwimResult r;
        r.athleteID = athlete;
        r.meetID = QUuid::createUuid(); // meets the index does not know
        r.stroke = Stroke::free;
        r.distance = 100;
        r.course = Course::scy;
        r.time = time;
        return r;
    };
    TeamDatabase db;
    SwimResult first = swim(55.0);
    SwimResult tie = swim(55.0);
    SwimResult slower = swim(56.0);
    SwimResult leadOff = swim(54.0);
    leadOff.legType = LegType::leadOff;
    // This leg, the relay and the disqualified swim are faster than 55.0, so counting any of them
    // would take the best away from the first swim. A time of 0 would do the same if it were read
    // as a time.
    SwimResult laterLeg = swim(50.0);
    laterLeg.legType = LegType::nonLeadOff;
    SwimResult relay = swim(40.0);
    relay.isRelay = true;
    SwimResult disqualified = swim(45.0);
    disqualified.status = ResultStatus::dq;
    SwimResult noTime = swim(0);
    SwimResult otherCourse = swim(60.0);
    otherCourse.course = Course::lcm;
    SwimResult otherDistance = swim(120.0);
    otherDistance.distance = 200;
    SwimResult nobody = swim(30.0);
    nobody.athleteID.reset();
    db.results = {first, tie, slower, laterLeg, relay, disqualified, noTime, otherCourse, otherDistance, nobody};
    {
        const DatabaseIndex index(db);
        EXPECT_TRUE(isAthleteBest(first, index));
        EXPECT_FALSE(isAthleteBest(tie, index)) << "a later tie is not the best";
        EXPECT_FALSE(isAthleteBest(slower, index));
        EXPECT_FALSE(isAthleteBest(laterLeg, index)) << "a later relay leg never is, nor hides another swim";
        EXPECT_FALSE(isAthleteBest(relay, index));
        EXPECT_FALSE(isAthleteBest(disqualified, index));
        EXPECT_FALSE(isAthleteBest(noTime, index));
        EXPECT_TRUE(isAthleteBest(otherCourse, index)) << "courses are not converted";
        EXPECT_TRUE(isAthleteBest(otherDistance, index));
        EXPECT_FALSE(isAthleteBest(nobody, index));
        // At 10.0 it beats every stored time, so comparing times alone would give the wrong
        // answer.
        EXPECT_FALSE(isAthleteBest(swim(10.0), index)) << "a swim not in the database";
    }
    // A lead-off swim kept as an individual swim can be the best.
    db.results.append(leadOff);
    // The earlier index covers the list without the lead-off swim, so a new one is built. Now 54.0
    // beats 55.0 and the best moves.
    const DatabaseIndex index(db);
    EXPECT_TRUE(isAthleteBest(leadOff, index));
    EXPECT_FALSE(isAthleteBest(first, index));
}

TEST(HomeRecentDatabases, TitleIsTheFileNameWithoutItsExtension)
{
    EXPECT_EQ(homeRecentDatabaseTitle(QStringLiteral("/home/coach/Sharks.rurozu")), QStringLiteral("Sharks"));
    EXPECT_EQ(homeRecentDatabaseTitle(QStringLiteral("/home/coach/Club v2.1.rurozu")), QStringLiteral("Club v2.1"));
    EXPECT_EQ(homeRecentDatabaseTitle(QStringLiteral("/home/coach/NoExtension")), QStringLiteral("NoExtension"));
}

// Two databases of one name are told apart by their folder's name, or by the
// whole folder where those names are alike too; a name of its own stays bare.
TEST(HomeRecentDatabases, TitlesOfOneNameNameTheirFolder)
{
    // The folder names 2025 and 2026 are enough to tell the Team files apart. Both Dolphins files
    // lie in a folder named club, so their titles need the whole folder path.
    const QStringList paths{QStringLiteral("/home/coach/2025/Team.rurozu"), QStringLiteral("/home/coach/2026/Team.rurozu"),
                            QStringLiteral("/home/coach/Sharks.rurozu"), QStringLiteral("/a/club/Dolphins.rurozu"),
                            QStringLiteral("/b/club/Dolphins.rurozu")};
    EXPECT_EQ(homeRecentDatabaseTitles(paths),
              (QStringList{QStringLiteral("Team \u2014 2025"), QStringLiteral("Team \u2014 2026"), QStringLiteral("Sharks"),
                           QStringLiteral("Dolphins \u2014 /a/club"), QStringLiteral("Dolphins \u2014 /b/club")}));
    EXPECT_TRUE(homeRecentDatabaseTitles({}).isEmpty());
}

} // namespace
} // namespace home_list_panels_test
} // namespace qvl
