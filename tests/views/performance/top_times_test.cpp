/*
 * Checks the ranked lists of best swims at two levels: the function that turns a database, a set
 * of choices and a date window into rows, and the page model that holds those choices for the
 * screen. The list tests build a small database from the shared fixture, append swims whose times
 * make one order the right one, and compare the rows as text. The page tests drive the model
 * through its setters and read back its state, picker entries and messages. There the store and
 * the window setting are shared with the model, so a database put into the store shows in what the
 * model reports next. Expected ranks follow from the literal times, so changing a time or the
 * order in which swims are stored can change several expectations at once.
 */
#include "performance_fixture.h"

#include "platform/user_defaults.h"
#include "ui/data_window_store.h"
#include "views/performance/top_times_list.h"
#include "views/performance/top_times_page_model.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace qvl {
namespace {

using test::PerformanceStore;
using test::SwimFixture;
using test::makeSwimFixture;
using test::swimOf;

// A local date and time at 9 in the morning unless an hour is given. Tests of date bounds pass 0
// for the start of a day, or an afternoon hour to show that the time of day is dropped.
QDateTime at(int y, int m, int d, int h = 9) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

// Joins rank, name and time with single spaces, so that one list comparison covers order,
// numbering and formatting. A relay name that ends in a space, having no swimmers to name,
// therefore gives two spaces before the time in the expected text.
QStringList namesOf(const QList<TopTimesRow>& rows)
{
    QStringList out;
    for (const TopTimesRow& row : rows)
        out << QString::number(row.rank) + QLatin1Char(' ') + row.name + QLatin1Char(' ') + row.time;
    return out;
}

// Builds a new index on each call, because the tests change the database between calls and an
// index made earlier would describe the old contents. The default window has neither start nor
// end, so nothing is left out by date unless the state has a Since date.
QList<TopTimesRow> rowsOf(const TeamDatabase& db, const TopTimesState& state, const TopTimesWindow& window = {})
{
    const DatabaseIndex index(db);
    return topTimesRows(state, db, index, window);
}

TEST(TopTimesList, DateBoundsFollowSinceOrTheWindow)
{
    // One window has both ends and the other has just a start, so the cases tell apart an end that
    // was never set from one that a Since date set aside.
    const TopTimesWindow season{at(2024, 9, 1, 0), at(2025, 5, 31, 0)};
    const TopTimesWindow pastYear{at(2024, 6, 1, 0), std::nullopt};
    const struct {
        const char* name;
        std::optional<QDateTime> since;
        TopTimesWindow window;
        std::optional<QDateTime> effectiveSince;
        std::optional<QDateTime> effectiveUntil;
    } cases[] = {
        // A Since date sets the window aside, its end included; the picker's
        // time of day does not count.
        {"since over season", at(2023, 1, 5, 15), season, at(2023, 1, 5, 0), std::nullopt},
        {"past year", std::nullopt, pastYear, at(2024, 6, 1, 0), std::nullopt},
        {"season", std::nullopt, season, season.intervalStart, season.windowEnd},
        {"all time", std::nullopt, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TopTimesState state;
        state.since = c.since;
        EXPECT_EQ(topTimesEffectiveSince(state, c.window), c.effectiveSince);
        EXPECT_EQ(topTimesEffectiveUntil(state, c.window), c.effectiveUntil);
    }
}

TEST(TopTimesList, IndividualRowsRankBestTimesInFilterOrder)
{
    SwimFixture f = makeSwimFixture();
    Athlete zed;
    zed.lastName = QStringLiteral("Abbott");
    zed.firstName = QStringLiteral("Zed");
    zed.gender = Gender::female;
    zed.teamID = f.team.id;
    zed.age = 12;
    f.db.athletes.append(zed);
    // Today's age is 14 both in the fixture's own copy and in the stored athlete, so the 15
    // expected in her row below cannot have come from the roster.
    f.ada.age = 14;
    f.db.athletes[0].age = 14;

    // At 50.0 this would be the fastest swim of all. It is Max's one swim here, so a disqualified
    // time that counted would show up as an extra first row.
    SwimResult dq = swimOf(f.spring, f.max, Stroke::free, 100, 50.0);
    dq.status = ResultStatus::dq;
    // An exhibition swim does rank. It equals Ada's 62.34 to the hundredth, which sets up the tie
    // for the first two places.
    SwimResult exhibition = swimOf(f.summer, f.eve, Stroke::free, 100, 62.34);
    exhibition.isExhibition = true;
    // Eve's 55.0 beats her own 62.34, so if a relay split from a later leg counted she would lead
    // with 55.00 instead of sharing the time 1:02.34.
    SwimResult nonLeadOff = swimOf(f.spring, f.eve, Stroke::free, 100, 55.0);
    nonLeadOff.legType = LegType::nonLeadOff;
    // Ada has two swims, 62.34 and 63.0, and gets one row with the faster. Six swims thus come
    // down to three rows: the slower swim, the split and the disqualification fall away.
    f.db.results = {
        swimOf(f.spring, f.ada, Stroke::free, 100, 62.34),
        swimOf(f.summer, f.ada, Stroke::free, 100, 63.0),
        exhibition,
        nonLeadOff,
        dq,
        swimOf(f.spring, zed, Stroke::free, 100, 70.0),
    };

    TopTimesState state;
    state.convert = false;
    const QList<TopTimesRow> rows = rowsOf(f.db, state);
    // Equal times keep the filter's order (Lindqvist before Moreau); the DQ
    // only athlete and the non-lead-off split are not listed.
    EXPECT_EQ(namesOf(rows), (QStringList{QStringLiteral("1 Lindqvist, Ada 1:02.34Y"),
                                          QStringLiteral("2 Moreau, Eve 1:02.34Y"), QStringLiteral("3 Abbott, Zed 1:10.00Y")}));
    EXPECT_EQ(rows[0].team, QStringLiteral("RVA"));
    // The age the swim was swum at (the file's, without a birth date), not
    // today's.
    EXPECT_EQ(rows[0].age, QStringLiteral("15"));
    EXPECT_EQ(rows[0].meet, QStringLiteral("Spring Invite"));
    EXPECT_EQ(rows[0].date, QStringLiteral("3/1/2025"));
    EXPECT_EQ(rows[1].meet, QStringLiteral("Summer Champs"));
    EXPECT_NE(rows[0].id, rows[1].id);

    // Three athletes qualify, so a limit of 2 has to cut one off.
    state.topN = 2;
    EXPECT_EQ(rowsOf(f.db, state).size(), 2);
}

// Last summer's meet counted ages on 1 June 2026. Ava was 8 there and is 9
// now; Bea was 10 there and is 11 now; Cal, without a birth date, was 9 by
// the file and is 12 now; Dee, with neither, is 10 now.
TEST(TopTimesList, AnAgeRangePlacesEachSwimByTheAgeItWasSwumAt)
{
    SwimFixture f = makeSwimFixture();
    Meet league;
    league.name = QStringLiteral("League Champs");
    league.startDate = at(2026, 7, 10);
    league.ageUpDate = at(2026, 6, 1, 12);
    f.db.meets.append(league);
    // Stores the athlete and also returns a copy, which carries the same id and lets the swims
    // below refer to the stored one. Without a birth date the field stays unset, and the age has
    // to come from elsewhere.
    const auto girl = [&](const char* last, std::optional<QDate> birth, qint64 storedAge) {
        Athlete a;
        a.lastName = QString::fromUtf8(last);
        a.firstName = QStringLiteral("Jo");
        a.gender = Gender::female;
        a.teamID = f.team.id;
        a.age = storedAge;
        if (birth)
            a.birthDate = QDateTime(*birth, QTime(0, 0));
        f.db.athletes.append(a);
        return a;
    };
    const Athlete ava = girl("Ava", QDate(2017, 8, 1), 9);
    const Athlete bea = girl("Bea", QDate(2015, 9, 1), 11);
    const Athlete cal = girl("Cal", std::nullopt, 12);
    const Athlete dee = girl("Dee", std::nullopt, 10);
    // A file age of 0 stands for none given. Bea has 0 but also a birth date, so she can still be
    // placed: born 1 September 2015, she is 10 on 1 June 2026. Dee has 0 and no birth date, so her
    // age at the meet is unknown.
    const auto swim = [&](const Athlete& a, double time, qint64 fileAge) {
        SwimResult r = swimOf(league, a, Stroke::free, 25, time);
        r.ageAtMeet = fileAge;
        return r;
    };
    // Ava's file age is wrong on purpose: a birth date and the meet's day
    // say more than a file.
    f.db.results = {swim(ava, 15.0, 9), swim(bea, 16.0, 0), swim(cal, 17.0, 9), swim(dee, 14.0, 0)};

    TopTimesState state;
    state.eventKey = EventKey{Stroke::free, 25, false};
    state.convert = false;
    state.filter.gender = Gender::female;
    const struct {
        const char* name;
        qint64 low, high;
        // Rows come in order of time: 14.0, 15.0, 16.0, 17.0. Dee's age is shown empty, which
        // leaves the space at the end of her text. The full range 0 to 109 lists her, while each
        // narrower range leaves her out, even 9-10, which holds her present age of 10.
        QStringList rows; // name, then the age shown
    } cases[] = {
        {"every age", 0, 109, {"Dee, Jo ", "Ava, Jo 8", "Bea, Jo 10", "Cal, Jo 9"}},
        {"9-10", 9, 10, {"Bea, Jo 10", "Cal, Jo 9"}},
        {"8 & Under", 0, 8, {"Ava, Jo 8"}},
        {"11-12, where three of them are now", 11, 12, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.filter.lowAge = c.low;
        state.filter.highAge = c.high;
        QStringList shown;
        for (const TopTimesRow& row : rowsOf(f.db, state))
            shown << row.name + QLatin1Char(' ') + row.age;
        EXPECT_EQ(shown, c.rows);
    }
    // Converted searches place swims the same way.
    state.convert = true;
    // The bounds are set again because the loop above leaves them at 11-12, where nobody is
    // listed.
    state.filter.lowAge = 9;
    state.filter.highAge = 10;
    QStringList converted;
    for (const TopTimesRow& row : rowsOf(f.db, state))
        converted << row.name;
    EXPECT_EQ(converted, (QStringList{"Bea, Jo", "Cal, Jo"}));
}

// Many equal times (enough for the ranking's table of name keys to grow
// while it sorts): the tie is broken by last and first name (case aside),
// then by the database's order, also when the list is cut inside the tie.
TEST(TopTimesList, ManyEqualTimesRankByNameThenStoredOrder)
{
    SwimFixture f = makeSwimFixture();
    f.db.results = {};
    std::vector<Athlete> added;
    // Stored in reverse name order, with pairs of equal names.
    for (int i = 199; i >= 0; --i) {
        Athlete a;
        const QString number = QStringLiteral("%1").arg(i / 2, 2, 10, QLatin1Char('0'));
        a.lastName = (i % 2 ? QStringLiteral("swimmer") : QStringLiteral("Swimmer")) + number;
        a.firstName = QStringLiteral("Kim");
        a.registrationID = QString::number(i);
        a.gender = Gender::female;
        a.teamID = f.team.id;
        f.db.athletes.append(a);
        added.push_back(a);
    }
    // The swims are stored in the same order as the athletes, so both orders agree on which of two
    // equal names comes first.
    for (const Athlete& a : added)
        f.db.results.append(swimOf(f.spring, a, Stroke::free, 100, 61.0));
    // The last athlete added is i = 0. This is a second, faster swim for her, so her 61.0 must
    // disappear from the tie and she must not be listed twice.
    f.db.results.append(swimOf(f.spring, added.back(), Stroke::free, 100, 60.5)); // Swimmer00 is fastest

    // After the fastest, the equal names of each pair in stored order:
    // "swimmer00" (i = 1) was stored before "Swimmer00" (i = 0), which is
    // listed first with its faster swim.
    QStringList expected{QStringLiteral("Swimmer00, Kim"), QStringLiteral("swimmer00, Kim")};
    // Starts at 1 because pair 00 is already in the list, in the opposite order to the rest: there
    // the faster swim, not the stored order, decides.
    for (int n = 1; n < 100; ++n) {
        const QString number = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        expected << QStringLiteral("swimmer") + number + QStringLiteral(", Kim")
                 << QStringLiteral("Swimmer") + number + QStringLiteral(", Kim");
    }
    TopTimesState state;
    state.convert = false;
    // 500 is more than the 200 athletes, so the whole list comes back. With 21 the cut falls
    // inside a pair: places 20 and 21 in the list, counted from 0, are "swimmer10" and
    // "Swimmer10", and just the first is kept. A ranking that stops early must still pick the
    // right one of the two.
    for (const qint64 topN : {qint64(500), qint64(21)}) {
        SCOPED_TRACE(topN);
        state.topN = topN;
        const QList<TopTimesRow> rows = rowsOf(f.db, state);
        QStringList names;
        for (const TopTimesRow& row : rows)
            names << row.name;
        EXPECT_EQ(names, expected.mid(0, topN));
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows[0].time, QStringLiteral("1:00.50Y"));
        EXPECT_EQ(rows[1].time, QStringLiteral("1:01.00Y"));
    }
}

TEST(TopTimesList, LeadOffSplitsCountOnlyWhenThePreferenceSaysSo)
{
    SwimFixture f = makeSwimFixture();
    // The lead-off split is the one swim in the database, so the number of rows says directly
    // whether it was counted.
    SwimResult leadOff = swimOf(f.spring, f.ada, Stroke::free, 100, 58.0);
    leadOff.legType = LegType::leadOff;
    f.db.results = {leadOff};
    TopTimesState state;
    for (const bool use : {true, false}) {
        SCOPED_TRACE(use);
        f.db.preferences.useRelayLeadOffSplits = use;
        // Both settings are tried because the preference has to hold whether swims are ranked
        // across courses or within one.
        for (const bool convert : {true, false}) {
            state.convert = convert;
            EXPECT_EQ(rowsOf(f.db, state).size(), use ? 1 : 0);
        }
    }
}

TEST(TopTimesList, ConversionMarksConvertedTimesAndOffKeepsToTheCourse)
{
    SwimFixture f = makeSwimFixture();
    // Ada has a slow yards swim of 70.0 and a long-course swim of 60.0. With conversion on, the
    // long-course swim becomes a yards time well under 70 and is her best, tied with Eve's equal
    // swim and placed first by name.
    f.db.results = {swimOf(f.spring, f.ada, Stroke::free, 100, 70.0, Course::scy),
                    swimOf(f.spring, f.ada, Stroke::free, 100, 60.0, Course::lcm),
                    swimOf(f.spring, f.eve, Stroke::free, 100, 60.0, Course::lcm)};
    TopTimesState state;
    QList<TopTimesRow> rows = rowsOf(f.db, state);
    ASSERT_EQ(rows.size(), 2);
    // The apostrophe after the course letter marks a converted time. The exact value is not
    // compared, so this test does not depend on the conversion factors.
    EXPECT_TRUE(rows[0].time.endsWith(QStringLiteral("Y'"))) << rows[0].time.toStdString();
    EXPECT_EQ(rows[0].name, QStringLiteral("Lindqvist, Ada"));

    state.convert = false;
    // With conversion off the long-course swims do not count at all: Eve has no row, and Ada is
    // back to her yards swim of 70.0, shown as 1:10.00Y.
    rows = rowsOf(f.db, state);
    EXPECT_EQ(namesOf(rows), QStringList{QStringLiteral("1 Lindqvist, Ada 1:10.00Y")});
}

TEST(TopTimesList, SinceOnAMeetsDayAdmitsItAndUnknownMeetsPassIndividually)
{
    SwimFixture f = makeSwimFixture();
    SwimResult lost = swimOf(f.spring, f.eve, Stroke::free, 100, 65.0);
    // A fresh id that matches no stored meet. The swim is still ranked, but its row has no meet
    // name and no date to show.
    lost.meetID = QUuid::createUuid();
    f.db.results = {swimOf(f.spring, f.ada, Stroke::free, 100, 62.0), lost};
    TopTimesState state;
    // Ticked in the afternoon of the meet's own day; the meet starts at 9.
    state.since = at(2025, 3, 1, 15);
    const QList<TopTimesRow> rows = rowsOf(f.db, state);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].meet, QString());
    EXPECT_EQ(rows[1].date, QString());

    // One day later Ada's swim of 1 March falls before the bound and goes. Eve's stays, because
    // without a known meet there is no date to hold against it.
    state.since = at(2025, 3, 2, 0);
    EXPECT_EQ(namesOf(rowsOf(f.db, state)), QStringList{QStringLiteral("1 Moreau, Eve 1:05.00Y")});
}

TEST(TopTimesList, TagsComeFromTheChosenStandardSet)
{
    SwimFixture f = makeSwimFixture();
    f.db.results = {swimOf(f.spring, f.ada, Stroke::free, 100, 62.0)};
    TimeStandardSet set;
    set.name = QStringLiteral("Cuts");
    set.designators = {Designator{QUuid::createUuid(), QStringLiteral("AA"), {}}};
    StandardRow row = test::standardRow(Gender::female, Stroke::free, 100);
    // The cut is 63.0 for the first column in yards, and Ada's 62.0 is under it, so the swim earns
    // that column's code.
    row.setFaster(63.0, Course::scy, 0);
    set.rows = {row};
    f.db.standards = {set};
    TopTimesState state;
    EXPECT_EQ(rowsOf(f.db, state).value(0).tag, QString());
    state.standardID = set.id;
    EXPECT_EQ(rowsOf(f.db, state).value(0).tag, QStringLiteral("AA"));
    // An id that no stored set has, such as that of a deleted set, gives rows without tags, the
    // same as no choice.
    state.standardID = QUuid::createUuid();
    EXPECT_EQ(rowsOf(f.db, state).value(0).tag, QString());
}

TEST(TopTimesList, RelayRowsListEachTeamAndLetterOnceWithItsFastestSwim)
{
    SwimFixture f = makeSwimFixture();
    Team other;
    other.code = QStringLiteral("ABC");
    f.db.teams.append(other);
    // Starts from an individual swim and turns it into a relay. The athlete id is replaced by a
    // null id, so the swim belongs to a team and letter, not to Ada. A team may be missing, in
    // which case the row's name starts with a space and the letter.
    const auto relay = [&](const std::optional<QUuid>& team, const char* letter, double time) {
        SwimResult r = swimOf(f.spring, f.ada, Stroke::free, 200, time);
        r.athleteID = QUuid();
        r.isRelay = true;
        r.teamID = team;
        r.relayLetter = QString::fromLatin1(letter);
        return r;
    };
    SwimResult named = relay(other.id, "A", 101.0);
    // The legs cover the awkward cases: one not filled in, one whose swimmer is not in the
    // database, and two beyond the fourth. The expected name has a single dash between Ada and Eve
    // for the two unnamed legs, and Max, who stands fifth and sixth, does not appear.
    named.relayLegs = {f.ada.id, std::nullopt, QUuid::createUuid(), f.eve.id, f.max.id, f.max.id};
    // Team and letter together make one entry. ABC 'A' keeps 101.0 over 105.0, and the two relays
    // without a team also share one entry, keeping 118.0 over 120.0. Six swims give four rows, and
    // the faster swim is stored second in both pairs, so stored order cannot give the right answer
    // by chance.
    f.db.results = {relay(other.id, "A", 105.0), named, relay(other.id, "B", 110.0), relay(std::nullopt, "A", 120.0),
                    relay(std::nullopt, "A", 118.0), relay(f.team.id, "A", 125.0)};
    TopTimesState state;
    state.eventKey = EventKey{Stroke::free, 200, true};
    QList<TopTimesRow> rows = rowsOf(f.db, state);
    EXPECT_EQ(namesOf(rows), (QStringList{QStringLiteral("1 ABC 'A' — Lindqvist, Ada, —, Moreau, Eve 1:41.00"),
                                          QStringLiteral("2 ABC 'B' —  1:50.00"), QStringLiteral("3  'A' —  1:58.00"),
                                          QStringLiteral("4 RVA 'A' —  2:05.00")}));
    EXPECT_EQ(rows[0].team, QStringLiteral("ABC"));
    EXPECT_EQ(rows[0].age, QString());

    state.topN = 3;
    EXPECT_EQ(rowsOf(f.db, state).size(), 3);

    // A relay at a meet the database does not hold drops out once a bound
    // is set.
    f.db.results = {relay(other.id, "A", 105.0)};
    f.db.results[0].meetID = QUuid::createUuid();
    state.since.reset();
    EXPECT_EQ(rowsOf(f.db, state).size(), 1);
    // This differs from an individual swim at an unknown meet, which passes a date bound, as an
    // earlier test shows.
    EXPECT_EQ(rowsOf(f.db, state, TopTimesWindow{at(2020, 1, 1), std::nullopt}).size(), 0);
}

// Last summer's league relays counted ages on 1 June 2026. With an age group
// chosen, a relay is listed under the age group it swam in; one stored
// without an age group counts by the ages its swimmers swam at, whatever
// their ages today.
TEST(TopTimesList, RelaysAreListedUnderTheAgeGroupTheySwamIn)
{
    SwimFixture f = makeSwimFixture();
    Meet league;
    league.name = QStringLiteral("League Champs");
    league.startDate = at(2026, 7, 10);
    league.ageUpDate = at(2026, 6, 1, 12);
    f.db.meets.append(league);
    std::vector<QUuid> girls;
    // 10, 10, 9 and 9 on the age-up day; 11, 11, 10 and 10 today.
    for (const QDate birth : {QDate(2015, 9, 1), QDate(2015, 10, 1), QDate(2016, 8, 1), QDate(2016, 9, 1)}) {
        Athlete a;
        a.lastName = QStringLiteral("Girl") + QString::number(girls.size() + 1);
        a.gender = Gender::female;
        a.teamID = f.team.id;
        a.age = 10;
        a.birthDate = QDateTime(birth, QTime(0, 0));
        f.db.athletes.append(a);
        // The ids are kept in the order of the birth dates, so the first two girls are the ones
        // aged 10 at the meet and the last two those aged 9.
        girls.push_back(a.id);
    }
    // Bounds of 0 and 0 mean that no age group is stored. The relay is given a gender of its own,
    // since it has no athlete to take one from and the searches below ask for female.
    const auto relay = [&](const char* letter, qint64 low, qint64 high, double time) {
        SwimResult r = swimOf(league, f.ada, Stroke::free, 100, time);
        r.athleteID.reset();
        r.isRelay = true;
        r.gender = Gender::female;
        r.relayLetter = QString::fromLatin1(letter);
        r.lowAge = low;
        r.highAge = high;
        return r;
    };
    SwimResult unbanded = relay("C", 0, 0, 70.0);
    unbanded.relayLegs = {girls[0], girls[1], girls[2], girls[3]};
    // With one swimmer unknown, the ages cannot all be checked. The relay is listed for the full
    // range and under no age group, even though the three known girls would fit 9-10.
    SwimResult unbandedUnknownLeg = relay("D", 0, 0, 71.0);
    unbandedUnknownLeg.relayLegs = {girls[0], girls[1], girls[2], QUuid::createUuid()};
    f.db.results = {relay("A", 9, 10, 66.0), relay("B", 0, 8, 80.0), unbanded, unbandedUnknownLeg,
                    relay("E", 11, 12, 60.0), relay("F", 0, 109, 58.0)};

    TopTimesState state;
    state.eventKey = EventKey{Stroke::free, 100, true};
    state.filter.gender = Gender::female;
    const struct {
        const char* name;
        qint64 low, high;
        // Letters appear in order of time, from F at 58.0 to B at 80.0. A stored age group must
        // lie within the chosen one: 11-12 fits in 11 to 109, so E is listed under 11 & Over, but
        // the open relay F, 0 to 109, reaches below 11 and is not.
        QStringList letters;
    } cases[] = {
        {"every age", 0, 109, {"F", "E", "A", "C", "D", "B"}},
        {"9-10", 9, 10, {"A", "C"}},
        {"8 & Under", 0, 8, {"B"}},
        {"11-12, where the girls are now", 11, 12, {"E"}},
        {"11 & Over", 11, 109, {"E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.filter.lowAge = c.low;
        state.filter.highAge = c.high;
        QStringList letters;
        // Takes the text between the first two apostrophes of the name, which is the relay letter.
        // These relays have no team code before it.
        for (const TopTimesRow& row : rowsOf(f.db, state))
            letters << row.name.section(QLatin1Char('\''), 1, 1);
        EXPECT_EQ(letters, c.letters);
    }
}

// A roster long enough to be searched in parallel ranks exactly as a short
// one: every athlete once, the fastest first wherever they stand in the
// roster, equal times in name order.
TEST(TopTimesList, LongRosterRanksEveryAthleteOnceInOrder)
{
    constexpr int athletes = 9000;
    SwimFixture f = makeSwimFixture();
    f.db.athletes.clear();
    f.db.results.clear();
    std::vector<QString> names(athletes);
    for (int i = 0; i < athletes; ++i) {
        Athlete a;
        // Four digits are enough for 9000 athletes, so name order is the same as index order and
        // the tied pair i and i + 4500 always lists i first.
        a.lastName = QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0'));
        a.firstName = QStringLiteral("X");
        a.gender = Gender::female;
        a.teamID = f.team.id;
        names[size_t(i)] = a.displayName();
        f.db.athletes.append(a);
        // Each time twice: athlete i and athlete i + 4500 tie. The order of
        // times runs across the roster, not along it.
        const int slot = (i % 4500) * 7919 % 4500;
        f.db.results.append(swimOf(f.spring, a, Stroke::free, 100, 50.0 + slot / 100.0));
    }
    for (const bool convert : {true, false}) {
        SCOPED_TRACE(convert ? "converted" : "one course");
        TopTimesState state;
        state.convert = convert;
        // The limit is raised to the size of the roster, since the list would otherwise stop at
        // the default number of rows.
        state.topN = athletes;
        const QList<TopTimesRow> rows = rowsOf(f.db, state);
        ASSERT_EQ(rows.size(), athletes);
        // The inverse of the slot formula: for each slot, the lower of the two athletes who swam
        // its time.
        std::vector<int> bySlot(4500);
        for (int i = 0; i < 4500; ++i)
            bySlot[size_t(i * 7919 % 4500)] = i;
        for (int r = 0; r < athletes; ++r) {
            // Each slot fills two ranks. Positions 6838 and 6839 both fall on slot 3419, which
            // belongs to athletes 1 and 4501, in that order. The test stops at the first wrong
            // name, as one slip would shift all the names after it.
            const int first = bySlot[size_t(r / 2)];
            const int expected = r % 2 ? first + 4500 : first;
            ASSERT_EQ(rows[r].name, names[size_t(expected)]) << "rank " << r + 1;
            EXPECT_EQ(rows[r].rank, r + 1);
        }
    }
}

// A long history is searched for relays in parallel ranges; equal times
// still list in stored order, wherever in the history they stand.
TEST(TopTimesList, RelaysOfALongHistoryKeepStoredOrderAmongEqualTimes)
{
    constexpr int results = 120000;
    SwimFixture f = makeSwimFixture();
    f.db.results.clear();
    f.db.results.reserve(results);
    for (int i = 0; i < results; ++i) {
        SwimResult r = swimOf(f.spring, f.ada, Stroke::free, 200, 0);
        r.athleteID.reset();
        r.isRelay = true;
        // Each relay has a letter of its own. With a repeated letter the swims would fold into one
        // row for the team and letter, and the order among equal times could not be seen.
        r.relayLetter = QString::number(i);
        // Six swims, one at the end of each block of 20000, take 90.0. The others cycle through
        // 100.0, 101.0 and 102.0. The ten rows asked for are therefore those six in stored order,
        // then the first four multiples of 3, at 100.0.
        r.time = i % 20000 == 19999 ? 90.0 : 100.0 + i % 3;
        f.db.results.append(r);
    }
    TopTimesState state;
    state.eventKey = EventKey{Stroke::free, 200, true};
    state.topN = 10;
    QStringList letters;
    for (const TopTimesRow& row : rowsOf(f.db, state))
        letters << row.name.section(QLatin1Char('\''), 1, 1);
    EXPECT_EQ(letters, (QStringList{QStringLiteral("19999"), QStringLiteral("39999"), QStringLiteral("59999"),
                                    QStringLiteral("79999"), QStringLiteral("99999"), QStringLiteral("119999"),
                                    QStringLiteral("0"), QStringLiteral("3"), QStringLiteral("6"),
                                    QStringLiteral("9")}));
}

// Gives each page test its own temporary defaults file, store and model. The order of the members
// matters: they are built from top to bottom, and the defaults need the directory, the window
// store needs the defaults, and the model needs both stores. They are destroyed in reverse, so
// nothing outlives what it refers to.
class TopTimesPageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    UserDefaults defaults{dir.filePath(QStringLiteral("defaults.ini"))};
    DataWindowStore window{defaults};
    PerformanceStore store{makeSwimFixture().db};
    TopTimesPageModel model{store, window};
};

TEST_F(TopTimesPageTest, StartsWithTheDefaultChoices)
{
    const TopTimesState& s = model.state();
    EXPECT_EQ(s.course, Course::scy);
    EXPECT_EQ(s.eventKey, (EventKey{Stroke::free, 100, false}));
    EXPECT_FALSE(s.showRelays);
    EXPECT_TRUE(s.convert);
    EXPECT_TRUE(model.convertEnabled());
    EXPECT_EQ(s.topN, 25);
    EXPECT_FALSE(s.standardID);
    EXPECT_FALSE(s.since);
    ASSERT_EQ(model.standardChoices().size(), 1u);
    EXPECT_EQ(model.standardChoices()[0].second, QStringLiteral("No tags"));
    window.setWindow(DataWindow{});
    EXPECT_EQ(model.windowDetail(), QStringLiteral("· lifetime bests"));
    DataWindow pastYear;
    pastYear.kind = DataWindowKind::pastYear;
    window.setWindow(pastYear);
    EXPECT_EQ(model.windowDetail(), QStringLiteral("· bests within the window"));
    // A Since date takes over from the window without changing it, so clearing the date brings the
    // window's own text back.
    model.setSince(QDateTime::currentDateTime());
    EXPECT_EQ(model.windowDetail(), QStringLiteral("· overridden by Since"));
    model.setSince(std::nullopt);
    EXPECT_EQ(model.windowDetail(), QStringLiteral("· bests within the window"));
}

TEST_F(TopTimesPageTest, TheRelaysSwitchMovesTheEvent)
{
    const struct {
        // A relay of the same stroke and distance is kept where the course offers one, as for the
        // 400 IM. The 100 back and the 1650 free have none, so they move to the 200 free relay.
        // Switching off keeps stroke and distance even when the course's list lacks the event: the
        // 800 free in yards stays chosen with no row in the picker.
        Course course;
        EventKey before;
        bool relays;
        EventKey after;
        int listed; // the Event picker's row, -1 for none
    } cases[] = {
        {Course::scy, {Stroke::im, 400, false}, true, {Stroke::im, 400, true}, 22},
        {Course::scy, {Stroke::back, 100, false}, true, {Stroke::free, 200, true}, 18},
        {Course::scy, {Stroke::free, 1650, false}, true, {Stroke::free, 200, true}, 18},
        {Course::scm, {Stroke::free, 800, false}, true, {Stroke::free, 800, true}, 19},
        {Course::scy, {Stroke::im, 200, true}, false, {Stroke::im, 200, false}, 16},
        {Course::scy, {Stroke::free, 800, true}, false, {Stroke::free, 800, false}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.displayName().toStdString());
        TopTimesPageModel page(store, window);
        page.setCourse(c.course);
        page.setEventKey(c.before);
        // To test switching off, the switch must first be on. Turning it on may itself move the
        // event, so the starting event is set once more afterwards.
        if (!c.relays) {
            page.setShowRelays(true);
            page.setEventKey(c.before);
        }
        page.setShowRelays(c.relays);
        EXPECT_EQ(page.state().eventKey, c.after);
        EXPECT_EQ(page.eventChoiceIndex(), c.listed);
        EXPECT_EQ(page.convertEnabled(), !c.relays);
        EXPECT_TRUE(page.state().convert) << "the switch keeps its value";
    }

    // Picking a relay event leaves the switch as it is.
    TopTimesPageModel page(store, window);
    page.setEventKey(EventKey{Stroke::free, 400, true});
    EXPECT_FALSE(page.state().showRelays);
    EXPECT_TRUE(page.convertEnabled());
}

// A summer league swims 25s: the picker offers the course's standard list
// and, in their places, the events the results hold beyond it, in the
// chosen course only and never diving; chosen, such an event is ranked.
TEST_F(TopTimesPageTest, ThePickerOffersEveryEventTheResultsHold)
{
    SwimFixture f = makeSwimFixture();
    // Of these six swims two events are new to the yards list, the 25 free and the 25 fly. The 25
    // free is held twice but offered once, the 50 free is already standard, the 25 back was swum
    // in meters, and diving is not offered.
    f.db.results = {swimOf(f.spring, f.ada, Stroke::free, 25, 14.8), swimOf(f.spring, f.eve, Stroke::free, 25, 15.9),
                    swimOf(f.spring, f.ada, Stroke::fly, 25, 17.2), swimOf(f.spring, f.eve, Stroke::back, 25, 19.0, Course::scm),
                    swimOf(f.spring, f.ada, Stroke::diving, 1, 180.0), swimOf(f.spring, f.eve, Stroke::free, 50, 31.0)};
    store.setDatabaseForTest(f.db);
    const std::vector<EventKey> standard = TopTimesPageModel::eventChoices(Course::scy);
    const std::vector<EventKey> shown = model.shownEventChoices();
    ASSERT_EQ(shown.size(), standard.size() + 2);
    // A missing event gives the size of the list, since the search then ends past the last entry.
    // Below, a place less than the size means offered, and a place equal to it means not offered.
    const auto place = [&](const EventKey& key) { return std::find(shown.begin(), shown.end(), key) - shown.begin(); };
    const EventKey free25{Stroke::free, 25, false};
    const EventKey fly25{Stroke::fly, 25, false};
    EXPECT_LT(place(free25), place(EventKey{Stroke::free, 50, false})) << "in its place, before the 50";
    EXPECT_LT(place(fly25), qsizetype(shown.size()));
    EXPECT_EQ(place(EventKey{Stroke::back, 25, false}), qsizetype(shown.size())) << "a meters swim, not in yards";
    for (const EventKey& key : standard)
        EXPECT_LT(place(key), qsizetype(shown.size())) << key.displayName().toStdString();

    model.setEventKey(free25);
    EXPECT_EQ(model.eventChoiceIndex(), place(free25));
    EXPECT_EQ(namesOf(model.rows()).size(), 2);
    // Changing the course leaves the event chosen, although the picker no longer has a row for it.
    model.setCourse(Course::scm);
    EXPECT_EQ(model.eventChoiceIndex(), -1) << "25 free is not swum in meters";
    // With results, none in these choices reads as no import at all no more.
    EXPECT_TRUE(model.emptyMessage().startsWith(QStringLiteral("No times for these choices."))) << model.emptyMessage().toStdString();
}

// After a summer league's import the page opens on an event that has times,
// not on an empty 100 Freestyle; a choice with times, and a database without
// results, stay as they are.
TEST_F(TopTimesPageTest, OpensOnAnEventThatHasTimes)
{
    SwimFixture f = makeSwimFixture();
    const struct {
        const char* name;
        std::vector<SwimResult> results;
        Course course;
        EventKey opened;
    } cases[] = {
        {"25s and 50s in yards", {swimOf(f.spring, f.ada, Stroke::back, 25, 19.0), swimOf(f.spring, f.eve, Stroke::free, 50, 31.0)},
         Course::scy, {Stroke::free, 50, false}},
        {"25s only", {swimOf(f.spring, f.ada, Stroke::fly, 25, 17.2)}, Course::scy, {Stroke::fly, 25, false}},
        {"metres only", {swimOf(f.spring, f.ada, Stroke::breast, 50, 40.0, Course::scm)}, Course::scm,
         {Stroke::breast, 50, false}},
        {"a 100 free to show", {swimOf(f.spring, f.ada, Stroke::free, 100, 61.0), swimOf(f.spring, f.ada, Stroke::free, 50, 29.0)},
         Course::scy, {Stroke::free, 100, false}},
        {"no results", {}, Course::scy, {Stroke::free, 100, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        f.db.results = {};
        for (const SwimResult& r : c.results)
            f.db.results.append(r);
        store.setDatabaseForTest(f.db);
        TopTimesPageModel page(store, window);
        // With conversion off a meters swim does not show in a yards list, so in the case with
        // meters only the page has to change its course as well as its event.
        page.setConvert(false);
        page.openOnAnEventWithTimes();
        EXPECT_EQ(page.state().course, c.course);
        EXPECT_EQ(page.state().eventKey, c.opened);
        // The rows must be empty exactly when the case has no results, so opening on a listed
        // event without times would fail here.
        EXPECT_EQ(page.rows().isEmpty(), c.results.empty());
    }
}

TEST_F(TopTimesPageTest, EmptyStateNamesTheConversionMethodInForce)
{
    EXPECT_EQ(model.emptyTitle(), QStringLiteral("No times"));
    EXPECT_TRUE(model.rows().isEmpty());
    TeamDatabase db = store.db();
    db.results.clear();
    db.preferences.conversionSetChoice = QStringLiteral("NFHS");
    store.setDatabaseForTest(db);
    EXPECT_EQ(model.emptyMessage(),
              QStringLiteral("Import or key results, then rank any event here. Conversion uses NFHS published factors "
                             "(High School)."));
    // A choice that names no known method falls back to the standard one. The older-looking second
    // field is set to another method on purpose, to show that it does not decide the text.
    db.preferences.conversionSetChoice = QStringLiteral("nothing");
    db.preferences.conversionSet = ConversionSet::nfhs;
    store.setDatabaseForTest(db);
    EXPECT_EQ(model.conversionMethodText(), QStringLiteral("Standard (Hy-Tek compatible)"));
}

TEST_F(TopTimesPageTest, SetsAreOfferedAsTheDatabaseHoldsThem)
{
    int changed = 0;
    QObject::connect(&model, &TopTimesPageModel::changed, [&changed] { ++changed; });
    TeamDatabase db = store.db();
    TimeStandardSet set;
    set.name = QStringLiteral("Winter");
    db.standards = {set};
    store.setDatabaseForTest(db);
    // Asks for at least one signal, not an exact number, so the model is free to announce one
    // change of database more than once.
    EXPECT_GE(changed, 1);
    ASSERT_EQ(model.standardChoices().size(), 2u);
    EXPECT_EQ(model.standardChoices()[1].first, set.id);
    // The id stays and the name changes, so the picker must take its text from the database now in
    // the store and not from a list made earlier.
    db.standards[0].name = QStringLiteral("Winter Cuts");
    store.setDatabaseForTest(db);
    EXPECT_EQ(model.standardChoices()[1].second, QStringLiteral("Winter Cuts"));
}

TEST_F(TopTimesPageTest, ColumnLayoutIsStoredAndBadValuesGiveAllColumns)
{
    // Writes the layout as one list in column order, with a hyphen before each hidden column, so
    // order and visibility are compared together.
    const auto ids = [](const TopTimesColumnLayout& layout) {
        QStringList out;
        for (const auto& [id, shown] : layout.columns)
            out << (shown ? id : QLatin1Char('-') + id);
        return out;
    };
    const QStringList all{"rank", "name", "Age", "Team", "time", "tag", "Meet", "Date"};
    EXPECT_EQ(ids(TopTimesPageModel::loadColumnLayout(defaults)), all);
    // Three kinds of unusable value: text that is not JSON, an array whose elements are not
    // columns, and an object where a list belongs. Each must load as the full default layout.
    for (const char* bad : {"not json", "[1,2]", "{\"rank\": 5}"}) {
        defaults.setValue(QStringLiteral("toptimes.columns"), QString::fromLatin1(bad));
        EXPECT_EQ(ids(TopTimesPageModel::loadColumnLayout(defaults)), all) << bad;
    }
    TopTimesColumnLayout layout = TopTimesPageModel::loadColumnLayout(defaults);
    // Swaps the first and last columns and hides the fourth. The hidden column must keep its place
    // after saving and loading, so that it would come back where it was. Saving also replaces the
    // last bad value from the loop above.
    std::swap(layout.columns[0], layout.columns[7]);
    layout.columns[3].second = false;
    TopTimesPageModel::saveColumnLayout(layout, defaults);
    EXPECT_EQ(ids(TopTimesPageModel::loadColumnLayout(defaults)),
              (QStringList{"Date", "name", "Age", "-Team", "time", "tag", "Meet", "rank"}));
}

} // namespace
} // namespace qvl
