// The meet and entry reports, each built from a small meet made for the
// case: event program, eligibility, entries by event and by name, the entries
// grid, fees, entries across meets, split sheets, the lineup and the entered
// lists, and the cell texts they share.

#include "reports/builders/entry_report_texts.h"
#include "reports/builders/meet_entry_reports.h"
#include "reports/catalog/report_catalog.h"

#include "analysis/entry_time.h"
#include "model/dates.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace meet_entry_reports_test {
namespace {

// The number fills the last group, padded to twelve digits, so uid(10) ends in 000000000010. Equal
// numbers give equal ids, which lets a test name an object again without keeping it. Fixed objects
// and generated ones therefore need separate number ranges.
QUuid uid(int n)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Noon keeps the date well away from midnight. Tests compare printed dates and window bounds built
// from the same helper.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0));
}

// Ids of the shared fixture, split by range: teams from 1, athletes from 10, meets from 100,
// events from 200. Tests add their own athletes and meets in the gaps, such as 14, 20 or 102.
constexpr int kABC = 1, kXYZ = 2, kMeet = 100, kOldMeet = 101;
constexpr int kFree = 200, kMedley = 201, kBack = 202, kMenFree = 203, kDive = 204, kFreeRelay = 205;
constexpr int kAmy = 10, kBeth = 11, kCara = 12, kDan = 13;

// Team 0 leaves the athlete without a team. The gender matters to the event lists, and the age is
// what the age band checks read.
Athlete makeAthlete(int id, const char* last, const char* first, Gender gender, qint64 age, int team)
{
    Athlete a;
    a.id = uid(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.gender = gender;
    a.age = age;
    if (team)
        a.teamID = uid(team);
    return a;
}

// No age band, fee, session or cut is set here, so an event made this way is open to every age and
// free of limits until a test changes it.
MeetEvent makeEvent(int id, qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.id = uid(id);
    // The entry reports work on entry events; the test for result events switches this field
    // afterwards.
    e.kind = EventKind::entry;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

// A yards meet: women's 100 free (#1), women's 200 medley relay (#2),
// women's 50 back (#3), men's 100 free (#4), mixed diving (#5), women's 400
// free relay (#6); and an older meet that holds the swims.
TeamDatabase baseDatabase()
{
    TeamDatabase db;
    // These three preferences shape the expected text: events read "Women" or "Men", an open event
    // shows no age group in its title, and without an official statement the entries report ends
    // with its totals.
    db.preferences.genderDesignation = GenderDesignation::menWomen;
    db.preferences.openDesignation = OpenDesignation::none;
    db.preferences.officialStatement.clear();
    Team abc;
    abc.id = uid(kABC);
    abc.code = QStringLiteral("ABC");
    abc.name = QStringLiteral("Alpha Swim Club");
    Team xyz;
    xyz.id = uid(kXYZ);
    xyz.code = QStringLiteral("XYZ");
    db.teams = {abc, xyz};
    // Tests reach into this list by position as well as by id, for example athletes[2] for Cara,
    // so new athletes belong at the end.
    db.athletes = {makeAthlete(kAmy, "Able", "Amy", Gender::female, 12, kABC),
                   makeAthlete(kBeth, "Baker", "Beth", Gender::female, 11, kABC),
                   makeAthlete(kCara, "Cole", "Cara", Gender::female, 12, kABC),
                   makeAthlete(kDan, "Dunn", "Dan", Gender::male, 12, kXYZ)};
    // The meet has no age-up date, so the eligibility report is expected to fall back to the start
    // date.
    Meet meet;
    meet.id = uid(kMeet);
    meet.name = QStringLiteral("Test Meet");
    meet.courseMode = MeetCourseMode{QStringLiteral("Y")};
    meet.startDate = day(2026, 3, 7);
    meet.endDate = day(2026, 3, 7);
    // Stored in event number order, and some tests index it directly: events[1] is the medley
    // relay and events[5] the freestyle relay. A medley relay is a relay whose stroke is im.
    meet.events = {makeEvent(kFree, 1, Gender::female, Stroke::free, 100),
                   makeEvent(kMedley, 2, Gender::female, Stroke::im, 200, true),
                   makeEvent(kBack, 3, Gender::female, Stroke::back, 50),
                   makeEvent(kMenFree, 4, Gender::male, Stroke::free, 100),
                   makeEvent(kDive, 5, Gender::mixed, Stroke::diving, 1),
                   makeEvent(kFreeRelay, 6, Gender::female, Stroke::free, 400, true)};
    Meet old;
    old.id = uid(kOldMeet);
    old.name = QStringLiteral("Old Meet");
    old.courseMode = MeetCourseMode{QStringLiteral("Y")};
    old.startDate = day(2025, 12, 1);
    old.endDate = day(2025, 12, 1);
    // The current meet has to stay first, because theMeet() returns index 0.
    db.meets = {meet, old};
    return db;
}

// Goes by position, not by id. A test that inserts another meet in front gets that one from here
// on, so it must take what it needs beforehand.
Meet& theMeet(TeamDatabase& db)
{
    return db.meets[0];
}

// Returns a reference into the stored meet, so a test can set a fee, a cut or an age band in
// place. It ends with the next change to the event list. A number the test has not put in the meet
// throws, which fails the test instead of editing some other event.
MeetEvent& eventOf(TeamDatabase& db, int id)
{
    for (MeetEvent& e : theMeet(db).events)
        if (e.id == uid(id))
            return e;
    throw std::logic_error("no such event");
}

// Starts above the fixed ids and above 999, which tests use for an event that does not exist. The
// counter runs on from test to test, so no expectation may depend on a generated id.
int nextId = 1000;

// Neither the athlete nor the event is checked, so tests can pass 99 or 999 to make an entry that
// points at nothing. Athlete 0 leaves athleteID unset, as relays need. The reference returned
// points into db.entries and may dangle after the next append, so set its fields before adding
// another entry.
MeetEntry& addEntry(TeamDatabase& db, int athlete, int event, qint64 heat = 0, qint64 lane = 0)
{
    MeetEntry e;
    e.id = uid(nextId++);
    e.meetID = uid(kMeet);
    e.eventID = uid(event);
    if (athlete)
        e.athleteID = uid(athlete);
    e.heat = heat;
    e.lane = lane;
    db.entries.append(e);
    return db.entries.last();
}

// Builds on addEntry() without an athlete and files the relay under team ABC; tests that want
// another team or none change teamID on the result. The reference has the same short life as the
// one from addEntry().
MeetEntry& addRelay(TeamDatabase& db, int event, const char* letter, RelayLegs legs, qint64 heat = 0,
                    qint64 lane = 0)
{
    MeetEntry& e = addEntry(db, 0, event, heat, lane);
    e.isRelay = true;
    e.relayLetter = QString::fromLatin1(letter);
    e.relayLegs = std::move(legs);
    e.teamID = uid(kABC);
    return e;
}

// A relay-only marker: the athlete is on the meet for relays, no event.
MeetEntry& addRelayOnly(TeamDatabase& db, int athlete)
{
    MeetEntry& e = addEntry(db, athlete, 0);
    // Passing event 0 still stores an id, since uid(0) keeps its version digits and is not a null
    // id. The reset is what makes the entry have no event at all.
    e.eventID.reset();
    e.isRelayOnly = true;
    return e;
}

// Files the swim under the old meet, never the one being reported on. Gender and team are fixed to
// female and ABC, so it suits Amy, Beth and Cara but not Dan.
void addSwim(TeamDatabase& db, int athlete, Stroke stroke, qint64 distance, Course course, double time)
{
    SwimResult r;
    r.id = uid(nextId++);
    r.meetID = uid(kOldMeet);
    r.athleteID = uid(athlete);
    r.teamID = uid(kABC);
    r.gender = Gender::female;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    db.results.append(r);
}

// Gives the legs in a braced list the same optional type as std::nullopt, which stands for an
// empty place in the relay.
std::optional<QUuid> leg(int athlete)
{
    return uid(athlete);
}

// The context describes the database as it is at the time of the call. After changing db a test
// calls this again, which also drops any filters and column switches set on the earlier context.
ReportContext contextOf(const TeamDatabase& db, bool withMeet = true)
{
    ReportContext c;
    c.db = db;
    // Built from c.db, not from the argument, so the index matches the database that travels with
    // it. The database must be assigned first.
    c.index = DatabaseIndex(c.db);
    if (withMeet)
        c.meetID = uid(kMeet);
    return c;
}

// Parts are joined by a line break, so a text searched for in the page must lie within one part.
QString html(const HTMLReport& report)
{
    return report.parts.join(QLatin1Char('\n'));
}

// Returns the first table whose title matches exactly. A missing one records a failure and gives
// back an empty list, so a test that expects an empty table cannot pass because the heading is
// gone.
std::vector<QStringList> rowsUnder(const HTMLReport& report, const QString& heading)
{
    for (const ReportCSVSection& section : report.csvSections)
        if (section.title == heading)
            return section.rows;
    ADD_FAILURE() << "no table under " << heading.toStdString();
    return {};
}

// value() gives an empty string for a row that is too short, so a missing cell shows up as a
// failed comparison and not as an index out of range.
QStringList column(const std::vector<QStringList>& rows, int at)
{
    QStringList values;
    for (const QStringList& row : rows)
        values << row.value(at);
    return values;
}

// Keeps the order of the report's tables, so comparing the result checks sorting of events as well
// as which of them appear.
QStringList headingsOf(const HTMLReport& report)
{
    QStringList titles;
    for (const ReportCSVSection& section : report.csvSections)
        titles << section.title;
    return titles;
}

// These follow from the fixture's preferences and open events. A test that sets an age band needs
// its own title, such as "#1 Women 11-12 100 Freestyle".
const QString kFreeTitle = QStringLiteral("#1 Women 100 Freestyle");
const QString kMedleyTitle = QStringLiteral("#2 Women 200 Medley Relay");
const QString kBackTitle = QStringLiteral("#3 Women 50 Backstroke");
const QString kFreeRelayTitle = QStringLiteral("#6 Women 400 Freestyle Relay");

// ---------------------------------------------------------------------------
// Shared cell texts

TEST(EntryCellTexts, EntryTimeMarksCourseAndComma)
{
    struct Case {
        double time;
        Course course;
        bool converted, meetsCut, usedFudge, comma;
        const char* expected;
    };
    // An asterisk marks a time that misses the cut, a percent sign one that meets it with the
    // fudge, and a closing apostrophe a converted time. 65.4 seconds reads 1:05.40, and the comma
    // option changes just the decimal mark. A time of 0 reads "NT" with no asterisk, although
    // meetsCut is false.
    const Case cases[] = {
        {65.4, Course::scm, true, false, false, false, "*1:05.40S'"},
        {65.4, Course::scm, true, false, false, true, "*1:05,40S'"},
        {65.1, Course::scm, true, true, true, false, "%1:05.10S'"},
        {62.35, Course::scy, false, true, false, false, "1:02.35Y"},
        {68.0, Course::lcm, false, false, false, false, "*1:08.00L"},
        {0, Course::scy, false, false, false, false, "NT"},
    };
    for (const Case& c : cases) {
        EntryTime e;
        e.time = c.time;
        e.course = c.course;
        e.converted = c.converted;
        e.meetsCut = c.meetsCut;
        e.usedFudge = c.usedFudge;
        // The expected text is streamed too, so a failure names the case inside the loop.
        EXPECT_EQ(entryTimeSeedText(e, c.comma), QString::fromLatin1(c.expected)) << c.expected;
    }
}

TEST(EntryCellTexts, FlagsAndHeatLane)
{
    MeetEntry e;
    EXPECT_EQ(entryFlagsText(e), QString());
    e.isExhibition = true;
    e.isBonus = true;
    EXPECT_EQ(entryFlagsText(e), QStringLiteral("Exh Bonus"));
    // Set last but printed in the middle: the order of the tags is fixed and does not follow the
    // order in which the flags are set.
    e.isAlternate = true;
    EXPECT_EQ(entryFlagsText(e), QStringLiteral("Exh Alt Bonus"));

    // Heat 0 means not seeded, so the lane is dropped even though it has a number. The reverse
    // does not hold: heat 3 with lane 0 still prints "3/0" below.
    e.heat = 0;
    e.lane = 4;
    EXPECT_EQ(heatLaneText(e), QString());
    e.heat = 3;
    e.lane = 5;
    EXPECT_EQ(heatLaneText(e), QStringLiteral("3/5"));
    e.lane = 0;
    EXPECT_EQ(heatLaneText(e), QStringLiteral("3/0"));
}

TEST(EntryCellTexts, FastestRelaySwimOfTheTeamInTheMeetCourse)
{
    TeamDatabase db = baseDatabase();
    // Stores a 200 medley relay swim in the old meet. The defaults describe a swim that should
    // count, so each call below changes the one thing that should rule it out.
    const auto relaySwim = [&db](double time, Course course, int team, ResultStatus status = ResultStatus::ok,
                                 Gender gender = Gender::female) {
        SwimResult r;
        r.id = uid(nextId++);
        r.meetID = uid(kOldMeet);
        r.isRelay = true;
        r.teamID = uid(team);
        r.gender = gender;
        r.stroke = Stroke::im;
        r.distance = 200;
        r.course = course;
        r.time = time;
        r.status = status;
        db.results.append(r);
    };
    // The one swim that qualifies is the slowest of the five. Each of the others is faster, so
    // losing the check on course, status, team or gender would return 100, 101, 102 or 103 in
    // place of 110.
    relaySwim(110.0, Course::scy, kABC);
    relaySwim(100.0, Course::lcm, kABC);                       // another course
    relaySwim(101.0, Course::scy, kABC, ResultStatus::dq);     // not finished
    relaySwim(102.0, Course::scy, kXYZ);                       // another team
    relaySwim(103.0, Course::scy, kABC, ResultStatus::ok, Gender::male);
    MeetEntry& mine = addRelay(db, kMedley, "A", {});
    const MeetEntry withTeam = mine;
    // A copy outside the database, so clearing its team does not touch the stored relay. Without a
    // team the search covers all teams and finds the 102.0 of XYZ; the other three swims stay
    // ruled out.
    MeetEntry anyTeam = mine;
    anyTeam.teamID.reset();
    const ReportContext c = contextOf(db);
    const MeetEvent& medley = c.meet()->events[1];
    EXPECT_DOUBLE_EQ(fastestRelaySwimTime(c, withTeam, medley, *c.meet()), 110.0);
    EXPECT_DOUBLE_EQ(fastestRelaySwimTime(c, anyTeam, medley, *c.meet()), 102.0);
    const MeetEvent& freeRelay = c.meet()->events[5];
    // Nobody has swum the 400 freestyle relay, and no swim is reported as 0.0, the value that
    // prints as "NT".
    EXPECT_DOUBLE_EQ(fastestRelaySwimTime(c, withTeam, freeRelay, *c.meet()), 0.0);
}

// ---------------------------------------------------------------------------
// Meet events

TEST(MeetEventsReport, OrdersEventsAndWritesCells)
{
    TeamDatabase db = baseDatabase();
    Meet& meet = theMeet(db);
    // With no location the subtitle is expected to keep its last separator with nothing after it.
    meet.location.clear();
    // Stored as 3, 1, 1, 2 with the letters B and A on the two events numbered 1, so the expected
    // 1A, 1B, 2, 3 needs sorting by number and then by letter.
    meet.events = {makeEvent(1, 3, Gender::female, Stroke::free, 50), makeEvent(2, 1, Gender::female, Stroke::free, 100),
                   makeEvent(3, 1, Gender::female, Stroke::back, 100), makeEvent(4, 2, Gender::male, Stroke::free, 200)};
    meet.events[1].letter = QStringLiteral("B");
    meet.events[2].letter = QStringLiteral("A");
    // Indexes here are stored positions, not report rows: events[0] is number 3 and ends up in
    // rows[3], while events[3] is number 2 and ends up in rows[2].
    meet.events[0].fee = 12;
    meet.events[0].session = 2;
    meet.events[3].qualifying.fasterY = 35.99;
    Session session;
    session.number = 1;
    session.name = QStringLiteral("Morning");
    meet.sessions = {session};

    const HTMLReport report = meetEventsReport(contextOf(db));
    EXPECT_EQ(report.title, QStringLiteral("Meet Events \u2014 Test Meet"));
    EXPECT_TRUE(report.subtitle.endsWith(QStringLiteral(" \u00B7 "))) << report.subtitle.toStdString();
    EXPECT_EQ(headingsOf(report), (QStringList{QStringLiteral("Entry Events"), QStringLiteral("Sessions")}));
    const auto rows = rowsUnder(report, QStringLiteral("Entry Events"));
    EXPECT_EQ(column(rows, 0), (QStringList{"1A", "1B", "2", "3"}));
    // Session 0 and fee 0 are empty; 12 reads "12.00".
    EXPECT_EQ(rows[0][3], QString());
    EXPECT_EQ(rows[0][5], QString());
    EXPECT_EQ(rows[3][3], QStringLiteral("2"));
    EXPECT_EQ(rows[3][5], QStringLiteral("12.00"));
    // Only the faster-than yards cut is set: one cell, five empty.
    EXPECT_EQ(rows[2].mid(6), (QStringList{"35.99", "", "", "", "", ""}));
    // A session without a date and without limits.
    EXPECT_EQ(rowsUnder(report, QStringLiteral("Sessions"))[0],
              (QStringList{"1", "Morning", "1", "", "", "", "0", "0", "0"}));
}

TEST(MeetEventsReport, ResultEventsOnlyAndNoMeet)
{
    TeamDatabase db = baseDatabase();
    // With no entry event left, its heading should vanish instead of standing over an empty table.
    // The fixture has no sessions either, so a single heading remains.
    for (MeetEvent& e : theMeet(db).events)
        e.kind = EventKind::result;
    const HTMLReport report = meetEventsReport(contextOf(db));
    EXPECT_EQ(headingsOf(report), QStringList{QStringLiteral("Result Events")});

    // Without a meet the builder still returns a report, with a plain title and a message in the
    // subtitle but no parts.
    const HTMLReport none = meetEventsReport(contextOf(db, false));
    EXPECT_EQ(none.title, QStringLiteral("Meet Events"));
    EXPECT_EQ(none.subtitle, QStringLiteral("No meet selected"));
    EXPECT_TRUE(none.parts.isEmpty());
}

// ---------------------------------------------------------------------------
// Meet eligibility

TEST(EligibilityReport, CutsDecideMarksAndWhoIsListed)
{
    TeamDatabase db = baseDatabase();
    // With this off, swimmers who miss a cut stay in the list and are marked; the second half of
    // the test turns it on and expects them to be dropped.
    db.preferences.showOnlyFasterThan = false;
    // The backstroke is stored before the medley relay, yet the headings are expected in number
    // order.
    theMeet(db).events = {makeEvent(kFree, 1, Gender::female, Stroke::free, 100),
                          makeEvent(kBack, 3, Gender::female, Stroke::back, 50),
                          makeEvent(kMedley, 2, Gender::female, Stroke::im, 200, true)};
    // A yards cut of 32.00 splits the three women: Amy's 31.50 meets it, Beth's 33.00 misses it,
    // and Cara has no swim to judge. Dan is not listed, as these are women's events.
    eventOf(db, kBack).qualifying.fasterY = 32.0;
    addSwim(db, kAmy, Stroke::back, 50, Course::scy, 31.5);
    addSwim(db, kBeth, Stroke::back, 50, Course::scy, 33.0);
    addSwim(db, kBeth, Stroke::free, 100, Course::scy, 70.0);

    const HTMLReport report = eligibilityReport(contextOf(db));
    // No age-up date is set, so the start date stands in for it. The empty location leaves the
    // separator at the end.
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u00B7 age-up 3/7/2026 \u00B7 "));
    // The heading lists a faster-than cut for yards, short course meters and long course meters.
    // Courses without one keep their letter with nothing after it, hence the odd spacing.
    const QString backHeading = kBackTitle + QStringLiteral("  \u2014 cuts Y 32.00 S  L ");
    EXPECT_EQ(headingsOf(report), (QStringList{kFreeTitle, kMedleyTitle, backHeading}));
    // No cut: everyone, unmarked, a missing time "NT".
    EXPECT_EQ(rowsUnder(report, kFreeTitle),
              (std::vector<QStringList>{{"Able, Amy", "12", "NT", ""}, {"Baker, Beth", "11", "1:10.00Y", ""},
                                        {"Cole, Cara", "12", "NT", ""}}));
    // A cut: the slower time and the missing one are below it ("NT" without
    // an asterisk).
    EXPECT_EQ(rowsUnder(report, backHeading),
              (std::vector<QStringList>{{"Able, Amy", "12", "31.50Y", ""}, {"Baker, Beth", "11", "*33.00Y", "below cut"},
                                        {"Cole, Cara", "12", "NT", "below cut"}}));
    // Relays: name and age only.
    EXPECT_EQ(rowsUnder(report, kMedleyTitle)[0], (QStringList{"Able, Amy", "12", "", ""}));
    // The table cell holds plain "below cut"; the warning colour exists in the page alone, so it
    // is checked in the HTML.
    EXPECT_TRUE(html(report).contains(QStringLiteral("<span class=\"warn\">below cut</span>")));

    db.preferences.showOnlyFasterThan = true;
    // A new context is needed for the changed preference to reach the report.
    const HTMLReport onlyFaster = eligibilityReport(contextOf(db));
    EXPECT_EQ(column(rowsUnder(onlyFaster, backHeading), 0), QStringList{QStringLiteral("Able, Amy")});
    // The filter has no effect on an event without a cut: even those with no time stay listed.
    EXPECT_EQ(rowsUnder(onlyFaster, kFreeTitle).size(), 3u);

    // Nobody meets the cut: the heading and an empty table stay.
    eventOf(db, kBack).qualifying.fasterY = 20.0;
    const HTMLReport tight = eligibilityReport(contextOf(db));
    // The cut is part of the heading, so a changed cut needs a new heading to look the table up
    // by.
    const QString tightHeading = kBackTitle + QStringLiteral("  \u2014 cuts Y 20.00 S  L ");
    EXPECT_TRUE(rowsUnder(tight, tightHeading).empty());
}

TEST(EligibilityReport, SlowerOnlyCutAndAgeUpDate)
{
    TeamDatabase db = baseDatabase();
    db.preferences.showOnlyFasterThan = false;
    theMeet(db).events = {makeEvent(kBack, 3, Gender::female, Stroke::back, 50)};
    // The long course cut is a slower-than limit. It brings the "cuts" text into the heading but
    // no number, since only faster-than cuts are written there.
    eventOf(db, kBack).qualifying.slowerL = 40.0;
    // Given explicitly, the age-up date replaces the start date in the subtitle.
    theMeet(db).ageUpDate = day(2025, 12, 31);
    const HTMLReport report = eligibilityReport(contextOf(db));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u00B7 age-up 12/31/2025 \u00B7 "));
    EXPECT_EQ(headingsOf(report), QStringList{kBackTitle + QStringLiteral("  \u2014 cuts Y  S  L ")});
}

// ---------------------------------------------------------------------------
// Meet entries by event

TEST(EntriesEventReport, RanksByTimeKeepingEntryOrderAndCountsTotals)
{
    TeamDatabase db = baseDatabase();
    db.preferences.officialStatement = QStringLiteral("We certify these entries.");
    // Expected rank by time: Cara and Dan at 65.0, then Amy at 70.0, then Beth with none. Cara was
    // added before Dan, so she keeps first place in the tie. No time goes last and not first,
    // although it may be held as 0.
    addEntry(db, kAmy, kFree).customTime = 70.0;
    addEntry(db, kBeth, kFree);
    MeetEntry& cara = addEntry(db, kCara, kFree, 3, 5);
    cara.customTime = 65.0;
    cara.isExhibition = true;
    cara.isBonus = true;
    addEntry(db, kDan, kFree).customTime = 65.0;
    addEntry(db, 99, kBack); // unknown athlete: heading, empty table, still an athlete
    // Added before relay A, so the expected A, B order must come from the letter. Clearing the
    // team leaves the relay name with nothing before its letter, not even the space trimmed.
    addRelay(db, kMedley, "B", {leg(kAmy)}).teamID.reset();
    addRelay(db, kMedley, "A", {}).customTime = 120.0;
    MeetEntry& inResultEvent = addEntry(db, kAmy, kFree);
    // No event in the meet has this id, so the entry gets no row and is left out of the count of
    // individual entries.
    inResultEvent.eventID = uid(999);

    const HTMLReport report = entriesEventReport(contextOf(db));
    EXPECT_EQ(report.title, QStringLiteral("Meet Entries by Event \u2014 Test Meet"));
    EXPECT_TRUE(report.subtitle.endsWith(QStringLiteral(" \u00B7 ")));
    EXPECT_EQ(headingsOf(report), (QStringList{kFreeTitle, kMedleyTitle, kBackTitle}));
    const auto free = rowsUnder(report, kFreeTitle);
    EXPECT_EQ(column(free, 0), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column(free, 1), (QStringList{"Cole, Cara", "Dunn, Dan", "Able, Amy", "Baker, Beth"}));
    // From column 6 on a row holds time, source of the time, heat and lane, and tags.
    EXPECT_EQ(free[0].mid(6), (QStringList{"1:05.00Y", "Custom time", "3/5", "Exh Bonus"}));
    EXPECT_EQ(free[3][6], QStringLiteral("NT"));
    EXPECT_TRUE(rowsUnder(report, kBackTitle).empty());
    // Relays by letter; no custom time and no swim reads "NT"; no team " 'B'".
    EXPECT_EQ(rowsUnder(report, kMedleyTitle),
              (std::vector<QStringList>{{"ABC 'A'", "2:00.00", "", "", ""},
                                        {" 'B'", "NT", "", "Able, Amy (BK)", ""}}));
    // Athletes of every entry count, the result event's and the unknown one.
    EXPECT_TRUE(report.parts.contains(QStringLiteral("<p class=\"note\">4 individual entries \u00B7 2 relays \u00B7 5 athletes</p>")))
        << html(report).toStdString();
    const QString signature = QStringLiteral("Signature: ______________________________   Date: ____________");
    // Guards the length of the two blanks, which are hard to count by eye: 11 characters, 30
    // underscores, 3 spaces, 6 characters and 12 underscores make 62.
    EXPECT_EQ(signature.size(), 62);
    EXPECT_TRUE(html(report).contains(QStringLiteral("We certify these entries.")));
    EXPECT_TRUE(html(report).contains(signature));

    ReportContext c = contextOf(db);
    // Both blocks were present above with no state stored, so a missing key counts as on and they
    // have to be switched off by name.
    c.columnState[QStringLiteral("Summary")] = false;
    c.columnState[QStringLiteral("Statement")] = false;
    const QString off = html(entriesEventReport(c));
    EXPECT_FALSE(off.contains(QStringLiteral("individual entries")));
    EXPECT_FALSE(off.contains(QStringLiteral("Signature")));
}

TEST(EntriesEventReport, MarksSwimmersOutsideTheBandAndSaysSoAboveTheStatement)
{
    TeamDatabase db = baseDatabase();
    db.preferences.officialStatement = QStringLiteral("We certify these entries.");
    // Just these two events get a band; the backstroke stays open as the control.
    for (const int id : {kFree, kMedley}) {
        eventOf(db, id).lowAge = 11;
        eventOf(db, id).highAge = 12;
    }
    db.athletes[2].age = 17; // Cara
    // Eve is too young and Cara too old, so both ends of the band are tried.
    db.athletes.append(makeAthlete(14, "Ely", "Eve", Gender::female, 9, kABC));
    addEntry(db, kAmy, kFree).customTime = 60.0;
    addEntry(db, kCara, kFree).customTime = 61.0;
    addEntry(db, 14, kFree).customTime = 62.0;
    addEntry(db, kCara, kBack); // an open event takes every age
    addRelay(db, kMedley, "A", {leg(kAmy), leg(kCara), leg(kBeth), leg(kAmy)}).teamID = uid(kABC);

    const HTMLReport report = entriesEventReport(contextOf(db));
    const QString freeTitle = QStringLiteral("#1 Women 11-12 100 Freestyle");
    const QString medleyTitle = QStringLiteral("#2 Women 11-12 200 Medley Relay");
    ASSERT_EQ(headingsOf(report), (QStringList{freeTitle, medleyTitle, kBackTitle}));
    const auto free = rowsUnder(report, freeTitle);
    ASSERT_EQ(free.size(), 3u);
    // Rows come by time, Amy 60, Cara 61, Eve 62. The mark shares column 9 with the exhibition and
    // bonus tags.
    EXPECT_EQ(column(free, 9), (QStringList{"", "Outside 11-12", "Outside 11-12"}));
    EXPECT_EQ(rowsUnder(report, kBackTitle).at(0).at(9), QString());
    // A relay names the swimmer in its mark, because the row stands for several. Amy and Beth are
    // within the band and are left out.
    EXPECT_EQ(rowsUnder(report, medleyTitle).at(0).at(4), QStringLiteral("Outside 11-12: Cole, Cara"));
    const QString text = html(report);
    // The count is per entry, not per person: Cara in #1, Eve in #1 and Cara again as a leg of #2
    // make three.
    const qsizetype note = text.indexOf(QStringLiteral("3 swimmers are entered outside their event's age band"));
    // Stops the test when the note is missing. indexOf() would give -1, which is less than any
    // position and would let the order check below pass.
    ASSERT_GE(note, 0) << text.toStdString();
    EXPECT_LT(note, text.indexOf(QStringLiteral("We certify these entries.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Cole, Cara (17) in #1")));
    EXPECT_TRUE(text.contains(QStringLiteral("too young for 11-12")));

    // With every swimmer in the band there is nothing to tell.
    db.athletes[2].age = 12;
    db.athletes.last().age = 11;
    // The match is case-sensitive and looks for the lower-case word in the note, not the "Outside"
    // of the cells.
    EXPECT_FALSE(html(entriesEventReport(contextOf(db))).contains(QStringLiteral("outside")));
}

TEST(EntriesEventReport, MeetWithoutEntriesHasOnlyTheTotals)
{
    TeamDatabase db = baseDatabase();
    const HTMLReport report = entriesEventReport(contextOf(db));
    // Compares the whole list of parts, so an empty heading or signature line would fail it. This
    // relies on the fixture having cleared the official statement.
    EXPECT_EQ(report.parts,
              QStringList{QStringLiteral("<p class=\"note\">0 individual entries \u00B7 0 relays \u00B7 0 athletes</p>")});
}

// ---------------------------------------------------------------------------
// Meet entries by name

TEST(EntriesNameReport, IndividualThenRelayRowsPerAthlete)
{
    TeamDatabase db = baseDatabase();
    // Zoe and Al run against the order of the last names, so a sort that lets the first names
    // decide once "Adams" runs out would put Adamson first.
    db.athletes.append(makeAthlete(20, "Adams", "Zoe", Gender::female, 12, kABC));
    db.athletes.append(makeAthlete(21, "Adamson", "Al", Gender::female, 12, kABC));
    addEntry(db, 20, kFree);
    addEntry(db, 21, kFree).customTime = 61.0;
    addEntry(db, kAmy, kBack, 2, 4);
    // Amy holds legs 2 and 3 but is expected once, with the first of them; legs count from 1. Beth
    // and Cara have no other entry and so appear through this relay alone.
    addRelay(db, kMedley, "A", {leg(kBeth), leg(kAmy), leg(kAmy), leg(kCara)}, 1, 3).isExhibition = true;

    ReportContext c = contextOf(db);
    const HTMLReport report = entriesNameReport(c);
    EXPECT_EQ(headingsOf(report),
              (QStringList{"Able, Amy  (F 12)", "Adams, Zoe  (F 12)", "Adamson, Al  (F 12)", "Baker, Beth  (F 11)",
                           "Cole, Cara  (F 12)"}))
        << "a last name that begins a longer one sorts first";
    // The backstroke is event 3 and the relay event 2, so individual rows precede relay rows
    // whatever their numbers.
    EXPECT_EQ(rowsUnder(report, QStringLiteral("Able, Amy  (F 12)")),
              (std::vector<QStringList>{{kBackTitle, "NT", "", "2/4", ""},
                                        {kMedleyTitle + " 'A'", "", "relay leg 2", "1/3", "Exh"}}));
    EXPECT_EQ(rowsUnder(report, QStringLiteral("Adamson, Al  (F 12)"))[0][1], QStringLiteral("1:01.00Y"));

    c.columnState[QStringLiteral("Relay legs")] = false;
    // Switching relay legs off removes Beth and Cara altogether, not just their rows: nobody keeps
    // a heading with nothing under it.
    EXPECT_EQ(headingsOf(entriesNameReport(c)), (QStringList{"Able, Amy  (F 12)", "Adams, Zoe  (F 12)", "Adamson, Al  (F 12)"}));
}

// ---------------------------------------------------------------------------
// Entries spreadsheet

TEST(EntriesSheetReport, GridCellsCountsAndFooter)
{
    TeamDatabase db = baseDatabase();
    // The ampersand shows that names are escaped in the page.
    db.athletes[0].firstName = QStringLiteral("Amy & Co");
    theMeet(db).eligibility.maxIndividualEntries = 2;
    eventOf(db, kBack).qualifying.fasterY = 30.0;
    // The first entry is slower than the second one in the same event, so the cell must take the
    // stored first and not the best time.
    addEntry(db, kAmy, kFree, 2, 4).customTime = 60.0;
    MeetEntry& again = addEntry(db, kAmy, kFree);
    again.customTime = 50.0;
    MeetEntry& back = addEntry(db, kAmy, kBack);
    // Slower than the 30.0 cut, so the time is expected with an asterisk inside the warning span.
    // The tags shorten to X for exhibition, B for bonus and A for alternate.
    back.customTime = 31.0;
    back.isExhibition = true;
    back.isBonus = true;
    MeetEntry& beth = addEntry(db, kBeth, kBack);
    beth.isExhibition = true;
    beth.isAlternate = true;
    // Two empty places and a fifth leg: a grid cell gives the leg by its position, and just the
    // first four positions count.
    addRelay(db, kMedley, "A", {leg(kAmy), leg(kBeth), std::nullopt, std::nullopt, leg(kCara)});
    addRelayOnly(db, kDan);

    ReportContext c = contextOf(db);
    c.gender = Gender::female;
    const HTMLReport report = entriesSheetReport(c);
    EXPECT_TRUE(report.landscape);
    ASSERT_EQ(report.csvSections.size(), 1u);
    const ReportCSVSection& grid = report.csvSections[0];
    // Men's events are no column under the female filter; mixed diving is.
    EXPECT_EQ(grid.headers, (QStringList{"Athlete", "#1 100 Free F Open", "#2 200 Med Relay F Open",
                                         "#3 50 Back F Open", "#5 Diving X Open", "#6 400 Free Relay F Open",
                                         "Ind+Rel"}));
    // Cara swims only a fifth leg, Dan has a relay-only marker: no rows.
    ASSERT_EQ(grid.rows.size(), 3u);
    const QString page = html(report);
    EXPECT_TRUE(page.contains(QStringLiteral("<b>Able, Amy &amp; Co</b> <span class=\"muted\">F 12</span>")));
    // The first of two entries in one event; the heat and lane under it.
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"\">1:00.00Y<br><span class=\"muted\">2/4</span></span>")));
    // A cut missed: the warning span and the tags.
    EXPECT_TRUE(page.contains(
        QStringLiteral("<span class=\"warn\">*31.00Y <span class=\"tag\">XB</span></span>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"warn\">NT <span class=\"tag\">XA</span></span>")));
    // Three individual entries and one relay against a limit of two.
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"warn\">3+1</span>")));
    EXPECT_EQ(grid.rows[0][2], QStringLiteral("A\u00B71"));
    EXPECT_EQ(grid.rows[1][2], QStringLiteral("A\u00B72"));
    // Footer: athletes, per-column counts, individual entries (not the marker).
    EXPECT_EQ(grid.rows[2], (QStringList{"2 athletes", "1", "2", "2", "0", "0", "4"}));
}

TEST(EntriesSheetReport, NoEntriesAndNoCut)
{
    TeamDatabase db = baseDatabase();
    const HTMLReport report = entriesSheetReport(contextOf(db));
    ASSERT_EQ(report.csvSections.size(), 1u);
    // Without the gender filter the men's event is a column too: one name cell, six events and the
    // total make eight.
    EXPECT_EQ(report.csvSections[0].rows, (std::vector<QStringList>{{"0 athletes", "0", "0", "0", "0", "0", "0", "0"}}));
    EXPECT_TRUE(report.parts.last().contains(QStringLiteral("relay cells show letter\u00B7leg.")));

    // No cut on the event: a missing time is never warned.
    addEntry(db, kAmy, kFree);
    EXPECT_TRUE(html(entriesSheetReport(contextOf(db))).contains(QStringLiteral("<span class=\"\">NT</span>")));
}

// ---------------------------------------------------------------------------
// Entry fees

TEST(FeesReport, ChargesByEventMeetOrCustomFees)
{
    TeamDatabase db = baseDatabase();
    // A reference into the stored meet, so the later changes to fees reach db and show up in the
    // next context.
    MeetFees& fees = theMeet(db).fees;
    fees.individualEvent = 6.0;
    fees.relayEvent = 12.0;
    fees.athleteSurcharge = 10.0;
    fees.teamSurcharge = 25.0;
    fees.facilitySurcharge = 5.0;
    // A fee on the event replaces the meet's 6.00 for an individual event, so Amy pays 6.00 + 7.50
    // = 13.50 for two events.
    eventOf(db, kBack).fee = 7.5;
    addEntry(db, kAmy, kFree);
    addEntry(db, kAmy, kBack);
    addEntry(db, kAmy, 999); // a deleted event: counted, free
    addRelay(db, kMedley, "A", {leg(kAmy)});
    // A marker for relays has no event to charge for, yet it puts Beth on the meet, so she owes
    // the athlete surcharge.
    addRelayOnly(db, kBeth);

    const HTMLReport report = feesReport(contextOf(db));
    ASSERT_EQ(report.csvSections.size(), 1u);
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{"Able, Amy", "3", "13.50", "10.00", "23.50"},
                                        {"Baker, Beth", "0", "0.00", "10.00", "10.00"}}));
    const QString page = html(report);
    EXPECT_TRUE(page.contains(QStringLiteral("1 \u00D7 fees = 12.00")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><th>Individual entries</th><td>3</td></tr>")));
    // 23.50 for Amy and 10.00 for Beth, 12.00 for the relay, 25.00 for the team and 5.00 for the
    // facility give 75.50.
    EXPECT_TRUE(page.contains(QStringLiteral("$75.50"))) << page.toStdString();

    // Custom fees override the event's own 7.50 as well: two events at 5.00 make 10.00, plus the
    // surcharge of 1.00. The entry in the missing event stays free but is still counted among the
    // 3.
    fees.useCustomFees = true;
    fees.customIndividual = 5.0;
    fees.customRelay = 9.0;
    fees.customSurcharge = 1.0;
    const HTMLReport custom = feesReport(contextOf(db));
    EXPECT_EQ(custom.csvSections[0].rows[0], (QStringList{"Able, Amy", "3", "10.00", "1.00", "11.00"}));
    EXPECT_TRUE(html(custom).contains(QStringLiteral("1 \u00D7 fees = 9.00")));

    ReportContext c = contextOf(db);
    c.columnState[QStringLiteral("Totals")] = false;
    // With the totals switched off the athlete table is the one part left.
    EXPECT_EQ(feesReport(c).parts.size(), 1);
}

TEST(FeesReport, NoEntriesOweTheSurchargesOnly)
{
    TeamDatabase db = baseDatabase();
    theMeet(db).fees.teamSurcharge = 25.0;
    theMeet(db).fees.facilitySurcharge = 5.0;
    const HTMLReport report = feesReport(contextOf(db));
    // The table is still there with no rows. No athlete means no athlete surcharge, so the total
    // is 25.00 + 5.00.
    EXPECT_TRUE(report.csvSections[0].rows.empty());
    const QString page = html(report);
    EXPECT_TRUE(page.contains(QStringLiteral("0 \u00D7 fees = 0.00")));
    EXPECT_TRUE(page.contains(QStringLiteral("$30.00")));
}

// ---------------------------------------------------------------------------
// Multiple meet entries

TEST(MultiMeetReport, CountsEntriesPerMeetInTheWindow)
{
    TeamDatabase db = baseDatabase();
    // Copied, along with its events, before anything is inserted; after the insert below theMeet()
    // would return this copy.
    Meet second = theMeet(db);
    second.id = uid(102);
    // Twenty characters long, and column heads are expected to keep the first fifteen, "Twenty
    // Characte".
    second.name = QStringLiteral("Twenty Characters Xx");
    second.startDate = day(2026, 4, 1);
    Meet outside = theMeet(db);
    outside.id = uid(103);
    outside.name = QStringLiteral("Later");
    outside.startDate = day(2026, 5, 1);
    // Columns must therefore come out by start date. addEntry() is not affected by the new
    // position, since it files entries by meet id.
    db.meets.insert(0, second); // stored before the first meet, starts after it
    db.meets.append(outside);
    addEntry(db, kAmy, kFree);
    addEntry(db, kAmy, kBack);
    // Amy swims two legs but the relay counts once for her.
    addRelay(db, kMedley, "A", {leg(kAmy), leg(kAmy), leg(kBeth)});
    addRelayOnly(db, kCara);
    MeetEntry& atSecond = addEntry(db, kBeth, kFree);
    atSecond.meetID = uid(102);
    MeetEntry& later = addEntry(db, kDan, kFree);
    later.meetID = uid(103);

    ReportContext c = contextOf(db, false);
    // Both bounds fall exactly on a meet's start date, and both meets are expected in the report,
    // so the window includes its ends.
    c.since = day(2026, 3, 7);
    c.until = day(2026, 4, 1);
    const HTMLReport report = multiMeetReport(c);
    EXPECT_TRUE(report.landscape);
    ASSERT_EQ(report.csvSections.size(), 1u);
    // The old meet has no entry; the later one is outside the window.
    EXPECT_EQ(report.csvSections[0].headers,
              (QStringList{"Athlete", "Test Meet\n3/7/2026", "Twenty Characte\n4/1/2026", "Total"}));
    EXPECT_TRUE(html(report).contains(QStringLiteral("Twenty Characte<br>4/1/2026")));
    // Amy: two individual entries and one relay; Cara's marker is no entry.
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{"Able, Amy", "3", "", "3"}, {"Baker, Beth", "1", "1", "2"}}));
}

// ---------------------------------------------------------------------------
// Split sheets

TEST(SplitSheets, BoxPlanFollowsPoolAndBoundsLength)
{
    struct Case {
        qint64 distance, pool, lengths;
        bool finishOnly;
    };
    // Lengths are distance divided by pool, at least 1, so 25 in a 50 pool gives 1. Up to 400
    // lengths get a box each; from 401 on the plan keeps the true number of lengths but asks for
    // the finish box alone, which bounds the size of the page.
    const Case cases[] = {{100, 50, 2, false},   {25, 50, 1, false},  {1650, 25, 66, false},
                          {10000, 25, 400, false}, {10025, 25, 401, true}, {10000000, 25, 400000, true}};
    for (const Case& c : cases) {
        const SplitBoxPlan plan = splitBoxPlan(c.distance, c.pool);
        EXPECT_EQ(plan.lengths, c.lengths) << c.distance;
        EXPECT_EQ(plan.finishOnly, c.finishOnly) << c.distance;
    }
}

TEST(SplitSheets, StyleBlockIsOneFixedText)
{
    const QString& style = ReportCatalog::splitBoxStyle();
    // Size in UTF-8 bytes and number of line breaks act as a fingerprint of the block. A
    // deliberate change to the style has to update both numbers.
    EXPECT_EQ(style.toUtf8().size(), 1293);
    EXPECT_EQ(style.count(QLatin1Char('\n')), 19);
}

TEST(SplitSheets, IndividualBoxesLongCourse)
{
    TeamDatabase db = baseDatabase();
    theMeet(db).courseMode = MeetCourseMode{QStringLiteral("L")};
    // Shorter than the pool, which forces the minimum of one length.
    eventOf(db, kBack).distance = 25;
    addEntry(db, kAmy, kFree, 1, 4);
    MeetEntry& tagged = addEntry(db, kBeth, kBack);
    tagged.isExhibition = true;
    tagged.isBonus = true;
    addEntry(db, kCara, kDive);

    const HTMLReport report = splitSheetsReport(contextOf(db));
    EXPECT_EQ(report.subtitle, QStringLiteral("3/7/2026 \u00B7 LC Meters"));
    EXPECT_EQ(report.parts.first(), ReportCatalog::splitBoxStyle());
    // Split sheets are meant for print and carry no tables for export.
    EXPECT_EQ(headingsOf(report).size(), 0);
    const QString page = html(report);
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>#1 Women 100 Freestyle  \u00B7  2 lengths of 50</h3>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>#3 Women 25 Backstroke  \u00B7  1 length of 50</h3>")));
    // Boxes are labelled with the distance swum so far, and the last one also says "finish". Amy
    // has no time and swims in heat 1, lane 4.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<tr><td><b>Able, Amy</b></td><td class=\"ar\">NT</td><td class=\"ac\">1/4</td><td><span class=\"sbox\"><i>50"
        "</i></span><span class=\"sbox fin\"><i>100 finish</i></span></td></tr>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<b>Baker, Beth</b> <span class=\"tag\">XB</span>")));
    // The label is lengths times pool, so this 25 event in a 50 pool finishes at 50.
    EXPECT_TRUE(page.contains(QStringLiteral("<td><span class=\"sbox fin\"><i>50 finish</i></span></td>")));
    EXPECT_FALSE(page.contains(QStringLiteral("Diving")));
}

TEST(SplitSheets, RelayLegsAndOrder)
{
    TeamDatabase db = baseDatabase();
    // A and B share heat and lane and are stored in reverse, so their order must come from the
    // letter. C has heat 0 and is expected before both.
    addRelay(db, kFreeRelay, "B", {leg(kAmy), leg(kBeth)}, 1, 2);
    addRelay(db, kFreeRelay, "A", {leg(kAmy), leg(kBeth)}, 1, 2);
    addRelay(db, kFreeRelay, "C", {leg(kAmy), leg(kBeth), leg(kCara), leg(kDan), leg(kAmy), leg(kBeth)}, 0, 0);
    addRelayOnly(db, kCara);

    const QString page = html(splitSheetsReport(contextOf(db)));
    const qsizetype c = page.indexOf(QStringLiteral("<b>ABC 'C'</b>"));
    const qsizetype a = page.indexOf(QStringLiteral("<b>ABC 'A'</b>"));
    const qsizetype b = page.indexOf(QStringLiteral("<b>ABC 'B'</b>"));
    // Testing c alone against 0 is enough: a and b are larger than it, so a missing relay with
    // position -1 breaks the chain.
    EXPECT_TRUE(c >= 0 && c < a && a < b) << c << ' ' << a << ' ' << b;
    // 400 yards over four legs is 100 each, four boxes in a 25 pool. The labels run on through the
    // relay, so leg 4 starts at 300 + 25 = 325. A leg with no swimmer gets a blank line to write
    // on, and its boxes all the same.
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<div class=\"sleg\"><span class=\"sname\">1. Able, Amy</span><span class=\"sbox\"><i>25</i></span><span "
        "class=\"sbox\"><i>50</i></span><span class=\"sbox\"><i>75</i></span><span class=\"sbox\"><i>100</i></span>"
        "</div>")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<div class=\"sleg\"><span class=\"sname\">4. ________________</span><span class=\"sbox\"><i>325</i></span>"
        "<span class=\"sbox\"><i>350</i></span><span class=\"sbox\"><i>375</i></span><span class=\"sbox fin\"><i>400 "
        "finish</i></span></div>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<span class=\"sname\">3. ________________</span>")));
    // Six stored legs print four.
    EXPECT_TRUE(page.contains(QStringLiteral("4. Dunn, Dan")));
    EXPECT_FALSE(page.contains(QStringLiteral("5. ")));
}

TEST(SplitSheets, MedleyStrokesAndGenderAndLongEvents)
{
    TeamDatabase db = baseDatabase();
    theMeet(db).courseMode = MeetCourseMode{QStringLiteral("L")};
    // In a 50 pool each leg of the 200 is one length, so one box: 50 for backstroke and 200 finish
    // for freestyle. Amy swims both ends and is printed in both places.
    addRelay(db, kMedley, "A", {leg(kAmy), leg(kBeth), leg(kCara), leg(kAmy)});
    addEntry(db, kDan, kMenFree);
    ReportContext c = contextOf(db);
    c.gender = Gender::female;
    QString page = html(splitSheetsReport(c));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<span class=\"sname\">1. Able, Amy <span class=\"muted\">BK</span></span><span class=\"sbox\"><i>50</i></span>")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<span class=\"sname\">4. Able, Amy <span class=\"muted\">FR</span></span><span class=\"sbox fin\"><i>200 "
        "finish</i></span>")));
    EXPECT_FALSE(page.contains(QStringLiteral("Dunn")));
    c.columnState[QStringLiteral("Medley strokes")] = false;
    page = html(splitSheetsReport(c));
    EXPECT_FALSE(page.contains(QStringLiteral(">BK<")));

    // A distance no race has: the finish box alone.
    eventOf(db, kMenFree).distance = 10000000;
    // A new context, so the gender filter and the switched-off strokes no longer apply and Dan's
    // event is on the page beside the medley relay.
    page = html(splitSheetsReport(contextOf(db)));
    EXPECT_TRUE(page.contains(QStringLiteral("200000 lengths of 50")));
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<td class=\"ac\"></td><td><span class=\"sbox fin\"><i>10000000 finish</i></span></td></tr>")));
    // Four boxes of the medley relay, one of the long event.
    EXPECT_EQ(page.count(QStringLiteral("class=\"sbox")), 4 + 1);
}

TEST(SplitSheets, NoEntriesParagraphNamesTheTeam)
{
    TeamDatabase db = baseDatabase();
    // Neither of these makes a sheet: the marker has no event, and diving has no lengths to split.
    // The meet has entries, but the paragraph appears all the same.
    addRelayOnly(db, kAmy);
    addEntry(db, kAmy, kDive);
    ReportContext c = contextOf(db);
    const HTMLReport report = splitSheetsReport(c);
    // The style block stays in front even when there is nothing to style.
    EXPECT_EQ(report.parts, (QStringList{ReportCatalog::splitBoxStyle(), "<p class=\"\">No entries for this meet.</p>"}));
    c.teamID = uid(kABC);
    const HTMLReport ofTeam = splitSheetsReport(c);
    // The subtitle takes the team's full name, the paragraph below its code.
    EXPECT_EQ(ofTeam.subtitle, QStringLiteral("3/7/2026 \u00B7 Yards \u00B7 Alpha Swim Club"));
    EXPECT_EQ(ofTeam.parts.last(), QStringLiteral("<p class=\"\">No entries for this meet and team ABC.</p>"));
}

// ---------------------------------------------------------------------------
// Dual meet lineup

TEST(DualLineupReport, RowsInHeatAndLaneOrder)
{
    TeamDatabase db = baseDatabase();
    addEntry(db, kAmy, kFree, 1, 3).isExhibition = true;
    // Heat 0 sorts first and leaves heat and lane blank. The bonus flag has no mark in this
    // report; exhibition does.
    addEntry(db, kBeth, kFree, 0, 0).isBonus = true;
    // The athlete is unknown, so name and age cannot be filled and the time stays blank instead of
    // "NT". The team code comes from the entry itself.
    addEntry(db, 99, kFree, 1, 3).teamID = uid(kXYZ);
    // Unlike on the split sheets, diving has a place in the lineup.
    addEntry(db, kCara, kDive, 1, 1);
    // An empty leg is a bare dash, while a leg with an unknown athlete keeps its stroke, here FLY
    // for the third place. The strokes follow the position, not the swimmer.
    addRelay(db, kMedley, "B", {leg(kAmy), std::nullopt, leg(99), leg(kCara)}, 1, 4).customTime = 95.5;
    addRelay(db, kMedley, "A", {leg(kBeth)}, 1, 4).teamID.reset();

    ReportContext c = contextOf(db);
    const HTMLReport report = dualLineupReport(c);
    EXPECT_EQ(headingsOf(report), (QStringList{kFreeTitle, kMedleyTitle, QStringLiteral("#5 Mixed Diving")}));
    EXPECT_EQ(rowsUnder(report, kFreeTitle),
              (std::vector<QStringList>{{"", "", "Baker, Beth", "11", "ABC", "NT", ""},
                                        {"1", "3", "Able, Amy", "12", "ABC", "NT", "Exh"},
                                        {"1", "3", "\u2014", "", "XYZ", "", ""}}));
    // Equal heat and lane keep the stored order, not the letter.
    EXPECT_EQ(column(rowsUnder(report, kMedleyTitle), 2),
              (QStringList{"ABC 'B' \u2014 Able, Amy (BK), \u2014, \u2014 (FLY), Cole, Cara (FR)",
                           " 'A' \u2014 Baker, Beth (BK)"}));
    // 95.5 seconds reads 1:35.50. A relay without a time leaves the cell blank here, where the
    // report by event writes "NT".
    EXPECT_EQ(column(rowsUnder(report, kMedleyTitle), 5), (QStringList{"1:35.50", ""}));

    c.columnState[QStringLiteral("Relay swimmers")] = false;
    // The relay names remain, along with the space before the letter where the team is missing.
    EXPECT_EQ(column(rowsUnder(dualLineupReport(c), kMedleyTitle), 2), (QStringList{"ABC 'B'", " 'A'"}));
}

// ---------------------------------------------------------------------------
// Athletes entered / not entered

TEST(NotEnteredReport, EnteredAndNotEnteredColumns)
{
    TeamDatabase db = baseDatabase();
    // Markup characters in a name must come out escaped, or they would be read as tags.
    db.athletes[2].firstName = QStringLiteral("<Cara> & Co");
    addEntry(db, kAmy, kFree);
    addEntry(db, kAmy, kBack);
    // Diving counts as an individual event, so Amy reads "3 ind".
    addEntry(db, kAmy, kDive);
    addRelay(db, kMedley, "A", {leg(kBeth)});
    // A relay with no legs enters nobody. Beth counts as entered through the relay above and Dan
    // through his marker, both with 0 individual events, which leaves Cara as the one not entered.
    addRelay(db, kMedley, "B", {});
    addRelayOnly(db, kDan);

    ReportContext c = contextOf(db);
    const HTMLReport report = notEnteredReport(c);
    EXPECT_EQ(report.title, QStringLiteral("Entered / Not Entered \u2014 Test Meet"));
    const QString page = html(report);
    EXPECT_TRUE(page.contains(QStringLiteral(
        "<h3>Entered (3)</h3><div>Able, Amy <span class=\"muted\">3 ind</span></div><div>Baker, Beth <span "
        "class=\"muted\">0 ind</span></div><div>Dunn, Dan <span class=\"muted\">0 ind</span></div>")))
        << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<h3>Not entered (1)</h3><div>Cole, &lt;Cara&gt; &amp; Co</div>")));

    // Dan is the whole of team XYZ and is entered, so the other column is empty but keeps its
    // heading and a count of 0.
    c.teamID = uid(kXYZ);
    EXPECT_TRUE(html(notEnteredReport(c)).contains(QStringLiteral("<h3>Not entered (0)</h3>")));
    // Matches no athlete's group. The team filter is still set as well, and both columns are
    // expected to empty together.
    c.group = QStringLiteral("nobody");
    const QString empty = html(notEnteredReport(c));
    EXPECT_TRUE(empty.contains(QStringLiteral("<h3>Entered (0)</h3>")));
    EXPECT_TRUE(empty.contains(QStringLiteral("<h3>Not entered (0)</h3>")));

    const HTMLReport none = notEnteredReport(contextOf(db, false));
    // Without a meet the title is the longer wording, not the one used above with the meet's name
    // cut off.
    EXPECT_EQ(none.title, QStringLiteral("Athletes Entered / Not Entered"));
}

} // namespace
} // namespace meet_entry_reports_test
