/*
 * Checks the functions that turn a database into the Home page's numbers, checklist, tiles, texts
 * and quick actions, without building a widget. Those that depend on today are given a fixed
 * moment, so the results do not change with the day the tests run. homeWindowCounts() makes the
 * counts that homeStatistics() then takes beside the database, and the two are also tested apart.
 * Small builders place dates by their distance in days from that moment, and most rules are
 * written as tables run through one loop that names the failing case.
 */
#include "app/home_dashboard.h"
#include "home_fixture.h"
#include "store/database_store.h"

#include <gtest/gtest.h>

namespace qvl {
namespace home_dashboard_test {
namespace {

using test::homeDay;
using S = SidebarItem;

// Mid-afternoon, so the start and end of today both differ from the moment itself: at 9:00 a meet
// of today has begun, at 17:00 it is not yet over.
const QDateTime kNow(QDate(2025, 6, 15), QTime(14, 30));

// The closed span from the start of the first day to the end of the last,
// both counted from today.
DateInterval span(qint64 firstDay, qint64 lastDay)
{
    // span(-30, 0) runs from the start of 16 May 2025 to the end of 15 June 2025, so both edge
    // days belong to it whole.
    return {homeDay(kNow, firstDay, 0), endOfDay(homeDay(kNow, lastDay, 0))};
}

// meetOn(-10, -9) runs from 5 June, 9:00, to 6 June, 17:00. The days are not put in order, so a
// meet with its end before its start can be made on purpose.
Meet meetOn(qint64 firstDay, qint64 lastDay)
{
    Meet meet;
    meet.startDate = homeDay(kNow, firstDay, 9);
    meet.endDate = homeDay(kNow, lastDay, 17);
    return meet;
}

TEST(HomeWindowCounts, AllTimeCountsTheWholeDatabase)
{
    const test::HomeFixture f = test::makeHomeFixture(kNow);
    // nullopt means no window. The counts stand in the order meets, results, practices, sessions.
    EXPECT_EQ(homeWindowCounts(f.db, std::nullopt, kNow), (HomeWindowCounts{6, 7, 3, 1}));
    EXPECT_EQ(homeWindowCounts(TeamDatabase{}, std::nullopt, kNow), (HomeWindowCounts{}));
}

TEST(HomeWindowCounts, MeetsInTheWindow)
{
    // A meet counts if it starts inside the window, or if the window reaches today and the meet's
    // last day is today or later. With the window -30 to 10, a meet from -40 to 0 counts and one
    // from -40 to -7 does not. For the reversed meet (5, -40) and a window ending on day 2, the
    // start is outside, but day 5 serves as the last day and lies ahead, so it counts.
    const struct {
        const char* what;
        DateInterval window;
        Meet meet;
        bool counted;
    } cases[] = {
        {"starts inside", span(-30, 0), meetOn(-10, -9), true},
        {"starts on the window's first day", span(-30, 0), meetOn(-30, -29), true},
        {"starts on the window's last day", span(-30, -5), meetOn(-5, -5), true},
        {"started before, window reaches today, ends today", span(-30, 10), meetOn(-40, 0), true},
        {"started before, window reaches today, ended last week", span(-30, 10), meetOn(-40, -7), false},
        {"stored end before its start: the later start counts as the last day", span(-30, 2), meetOn(5, -40),
         true},
        {"window ended before today: only starts inside count", span(-30, -1), meetOn(-40, 3), false},
        {"window ended before today: a start inside counts", span(-30, -1), meetOn(-3, 3), true},
        {"to come, window reaching today", span(-365, 0), meetOn(20, 22), true},
        {"to come, window ending yesterday", span(-365, -1), meetOn(20, 22), false},
    };
    // The database holds just the one meet, so the count is 1 or 0 and speaks for that case alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        db.meets = {c.meet};
        EXPECT_EQ(homeWindowCounts(db, c.window, kNow).meets, c.counted ? 1 : 0);
    }
}

TEST(HomeWindowCounts, ResultsPracticesAndSessionsInTheWindow)
{
    TeamDatabase db;
    const Meet inside = meetOn(-10, -9);
    // Long over as well as outside the window, so neither way of counting a meet lets it in.
    const Meet outside = meetOn(-100, -99);
    // The same meet twice counts once.
    db.meets = {inside, outside, inside};
    // Ties a result to a meet by ID only. Without a swim date the meet has to decide; with one,
    // the result's own date does.
    const auto result = [](const Meet& meet, std::optional<QDateTime> swum) {
        SwimResult r;
        r.meetID = meet.id;
        r.swimDate = swum;
        return r;
    };
    // Four of the six count: the first, third, fifth and sixth. The last belongs to a meet that is
    // not in the database, so only its own date can admit it.
    db.results = {
        result(inside, std::nullopt),              // counts: its meet is in the window
        result(outside, std::nullopt),             // no: its meet is not
        result(outside, homeDay(kNow, -20)),       // counts: swum inside, whatever its meet
        result(inside, homeDay(kNow, -45)),        // no: swum outside, whatever its meet
        result(inside, homeDay(kNow, -30, 0)),     // counts: the window's first moment
        result(Meet{}, endOfDay(homeDay(kNow, 0))), // counts: the window's last moment
    };
    PracticeCalendarEntry practice;
    // Midnight on the days around both edges: -31 and 1 fall just outside, while -30, -1 and 0 are
    // in, which makes three.
    for (qint64 day : {-31, -30, -1, 0, 1}) {
        practice.date = homeDay(kNow, day, 0);
        db.practiceEntries.append(practice);
    }
    AttendanceSessionEntry session;
    // Only day -3 lies within the last 30 days, so one session counts.
    for (qint64 day : {-60, -3}) {
        session.date = homeDay(kNow, day, 7);
        db.attendanceSessions.append(session);
    }
    const HomeWindowCounts counts = homeWindowCounts(db, span(-30, 0), kNow);
    EXPECT_EQ(counts.meets, 1);
    EXPECT_EQ(counts.results, 4);
    EXPECT_EQ(counts.practices, 3);
    EXPECT_EQ(counts.sessions, 1);
}

TEST(HomeChecklist, NineStepsInOrderTickedByTheDatabase)
{
    const auto titlesAndPages = [](const std::vector<HomeChecklistItem>& items) {
        std::vector<std::pair<QString, S>> out;
        for (const auto& item : items)
            out.emplace_back(item.title, item.page);
        return out;
    };
    // Starts from newDatabase() rather than an empty TeamDatabase, because what a new database
    // already contains must not tick a step.
    const TeamDatabase fresh = DatabaseStore::newDatabase();
    const auto items = homeChecklistItems(fresh);
    const std::vector<std::pair<QString, S>> expected = {
        {QStringLiteral("Set preferences (gender designation, defaults, age-up, age-group system)"), S::preferences},
        {QStringLiteral("Add your team"), S::teams},
        {QStringLiteral("Add athletes (or import a roster, TM database or Harnel backup)"), S::athletes},
        {QStringLiteral("Set up a meet with entry events (or a preset template)"), S::meets},
        {QStringLiteral("Declare entries"), S::entries},
        {QStringLiteral("Import or key results"), S::results},
        {QStringLiteral("Load time standards"), S::standards},
        {QStringLiteral("Take attendance"), S::attendance},
        {QStringLiteral("Make a backup"), S::database},
    };
    // Comparing whole lists fixes the wording, the page and the order at once; the indexes in the
    // table below rest on that order.
    EXPECT_EQ(titlesAndPages(items), expected);
    EXPECT_EQ(homeChecklistDoneCount(items), 0);
    EXPECT_EQ(homeChecklistSubtitle(items), QStringLiteral("0 of 9 complete"));

    // Each row makes a single change to a new database. The first step has three rows because a
    // report header, a city or an age-group system is enough by itself, and attendance has two
    // because sessions and older records both tick it.
    const struct {
        const char* what;
        std::function<void(TeamDatabase&)> change;
        std::size_t ticked; // index of the one item it ticks; 99 for none
    } cases[] = {
        {"a first report header line", [](TeamDatabase& db) { db.preferences.reportHeader1 = QStringLiteral("X"); }, 0},
        {"a default city", [](TeamDatabase& db) { db.preferences.defaultCity = QStringLiteral("Reno"); }, 0},
        {"a default age-group system",
         [](TeamDatabase& db) { db.preferences.defaultAgeGroupSystemID = QStringLiteral("usa"); }, 0},
        {"a team", [](TeamDatabase& db) { db.teams.append(Team{}); }, 1},
        {"an inactive athlete still counts",
         [](TeamDatabase& db) {
             Athlete a;
             // The checklist asks only whether there are athletes, unlike the Active athletes
             // tile, which leaves inactive ones out.
             a.isInactive = true;
             db.athletes.append(a);
         },
         2},
        {"a meet with an entry event",
         [](TeamDatabase& db) {
             Meet m;
             m.events.push_back(test::entryEvent(1, Stroke::free, 50));
             db.meets.append(m);
         },
         3},
        {"a meet with only result events ticks nothing",
         [](TeamDatabase& db) {
             Meet m;
             MeetEvent e = test::entryEvent(1, Stroke::free, 50);
             // The event is otherwise the same as in the row above, so its kind alone decides that
             // the step stays open.
             e.kind = EventKind::result;
             m.events.push_back(e);
             db.meets.append(m);
         },
         99},
        {"an entry", [](TeamDatabase& db) { db.entries.append(MeetEntry{}); }, 4},
        {"a result", [](TeamDatabase& db) { db.results.append(SwimResult{}); }, 5},
        {"a standards set", [](TeamDatabase& db) { db.standards.append(TimeStandardSet{}); }, 6},
        {"an attendance session", [](TeamDatabase& db) { db.attendanceSessions.append(AttendanceSessionEntry{}); }, 7},
        {"only older attendance records", [](TeamDatabase& db) { db.attendance.append(AttendanceRecord(QUuid::createUuid(), kNow, QUuid::createUuid(), true, 0, std::nullopt, {}));
         }, 7},
        {"a manual backup", [](TeamDatabase& db) { db.preferences.lastBackup = kNow; }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new copy for each case, so ticks do not add up from row to row.
        TeamDatabase db = fresh;
        c.change(db);
        const auto ticked = homeChecklistItems(db);
        // Checks all nine steps, not only the expected one. The last index is 8, so 99 matches
        // none and every step must be open.
        for (std::size_t i = 0; i < ticked.size(); ++i)
            EXPECT_EQ(ticked[i].done, i == c.ticked) << i;
        EXPECT_EQ(homeChecklistSubtitle(ticked), c.ticked == 99 ? QStringLiteral("0 of 9 complete")
                                                               : QStringLiteral("1 of 9 complete"));
    }
    EXPECT_EQ(homeChecklistSubtitle(homeChecklistItems(test::makeHomeFixture(kNow).db)),
              QStringLiteral("8 of 9 complete"));
}

TEST(HomeStatistics, SixTilesWithTheWindowSuffixOnTheWindowedOnes)
{
    // Joins title and value, so "Teams=0" checks both in one comparison and a failure prints
    // readable text.
    const auto titlesAndValues = [](const std::vector<HomeStatistic>& tiles) {
        QStringList out;
        for (const auto& tile : tiles)
            out.append(tile.title + QLatin1Char('=') + tile.value);
        return out;
    };
    const TeamDatabase fresh = DatabaseStore::newDatabase();
    const auto empty = homeStatistics(fresh, homeWindowCounts(fresh, std::nullopt, kNow), DataWindowKind::all);
    EXPECT_EQ(titlesAndValues(empty),
              (QStringList{QStringLiteral("Teams=0"), QStringLiteral("Active athletes=0"), QStringLiteral("Meets=0"),
                           QStringLiteral("Results=0"), QStringLiteral("Practices / Sessions=0 / 0"),
                           QStringLiteral("Standards / Records=0 / 0")}));
    QStringList symbols;
    for (const auto& tile : empty) {
        symbols.append(tile.symbol);
        // Results is the only tile that stands out; the comparison also fails if another one does.
        EXPECT_EQ(tile.standout, tile.title == QLatin1String("Results")) << tile.title.toStdString();
    }
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("person.3"), QStringLiteral("person.crop.rectangle.stack"),
                                    QStringLiteral("calendar"), QStringLiteral("stopwatch"),
                                    QStringLiteral("figure.pool.swim"), QStringLiteral("flag.checkered")}));

    // Inactive athletes are left out; window counts come from the counts.
    const TeamDatabase db = test::makeHomeFixture(kNow).db;
    // These counts are made up and differ from the fixture's own 6, 7, 3 and 1, so a tile that
    // counted the database itself would show up. 1234 also shows that no thousands separator is
    // added. Teams, athletes, standards and records do come from the database and carry no suffix.
    const auto windowed = homeStatistics(db, HomeWindowCounts{2, 1234, 5, 6}, DataWindowKind::pastYear);
    EXPECT_EQ(titlesAndValues(windowed),
              (QStringList{QStringLiteral("Teams=2"), QStringLiteral("Active athletes=4"),
                           QStringLiteral("Meets (in window)=2"), QStringLiteral("Results (in window)=1234"),
                           QStringLiteral("Practices / Sessions (in window)=5 / 6"),
                           QStringLiteral("Standards / Records=1 / 2")}));
    // Index 2 is the Meets tile. With the past year above, this covers the suffix for four limited
    // kinds of window.
    for (DataWindowKind kind : {DataWindowKind::past3Years, DataWindowKind::season, DataWindowKind::custom})
        EXPECT_EQ(homeStatistics(db, {}, kind)[2].title, QStringLiteral("Meets (in window)"));
}

TEST(HomeDashboardTexts, DataWindowDetailUndoTitleAndFileLine)
{
    const TeamDatabase db = test::makeHomeFixture(kNow).db;
    EXPECT_EQ(homeDataWindowDetail(db, DataWindowKind::all), QStringLiteral("· everything in the database"));
    // Any other window still gives the whole database's totals.
    EXPECT_EQ(homeDataWindowDetail(db, DataWindowKind::pastYear),
              QStringLiteral("· 6 meets and 7 swims in the database"));
    // Zero takes the plural, as six and seven do above.
    EXPECT_EQ(homeDataWindowDetail(TeamDatabase{}, DataWindowKind::custom),
              QStringLiteral("· 0 meets and 0 swims in the database"));
    // One of each, to reach the singular forms "meet" and "swim".
    TeamDatabase one;
    one.meets.append(db.meets.front());
    one.results.append(db.results.front());
    EXPECT_EQ(homeDataWindowDetail(one, DataWindowKind::season), QStringLiteral("· 1 meet and 1 swim in the database"));

    // No value means there is no step to undo; otherwise the step's name follows "Undo "
    // unchanged.
    EXPECT_EQ(homeUndoButtonTitle(std::nullopt), QStringLiteral("Nothing to undo"));
    EXPECT_EQ(homeUndoButtonTitle(QStringLiteral("Delete Entries")), QStringLiteral("Undo Delete Entries"));

    // An empty path stands for a database that has no file yet; any other path is shown as it is.
    EXPECT_EQ(homeFileLine(QString()), QStringLiteral("Not saved yet — use File ▸ Save to choose a location."));
    EXPECT_EQ(homeFileLine(QStringLiteral("/home/coach/Sharks.rurozu")), QStringLiteral("/home/coach/Sharks.rurozu"));
}

TEST(HomeQuickActions, ThirteenWaysIntoThePages)
{
    const auto& actions = homeQuickActions();
    // Has to be fatal: the table below indexes up to 12, and a shorter list would be read past its
    // end.
    ASSERT_EQ(actions.size(), 13u);
    // Nine of the thirteen are spelled out, each with its position. Those at 2, 5, 7 and 9 are
    // covered only by the count.
    const struct {
        std::size_t at;
        const char* title;
        const char* symbol;
        S page;
    } expected[] = {
        {0, "Add athlete", "person.badge.plus", S::athletes},
        {1, "New meet", "calendar.badge.plus", S::meets},
        {3, "Entries grid (athletes × events)", "tablecells", S::entriesGrid},
        {4, "Build relays (in Entries)", "person.2.wave.2", S::entries},
        {6, "Score the meet", "number.square", S::scoring},
        {8, "Plan a practice", "figure.pool.swim", S::practice},
        {10, "Import a TM database, Hy-Tek file or iPhone backup", "square.and.arrow.down", S::importData},
        {11, "Export entries to a meet host", "square.and.arrow.up", S::exportData},
        {12, "Run a report", "doc.text", S::reports},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.title);
        // Titles are read as UTF-8 because one contains "×"; the symbol names are plain ASCII, for
        // which Latin-1 is enough.
        EXPECT_EQ(actions[e.at].title, QString::fromUtf8(e.title));
        EXPECT_EQ(actions[e.at].symbol, QString::fromLatin1(e.symbol));
        EXPECT_EQ(actions[e.at].page, e.page);
    }
}

} // namespace
} // namespace home_dashboard_test
} // namespace qvl
