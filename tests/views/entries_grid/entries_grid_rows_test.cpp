/*
 * Checks the rows that gridRows computes from an in-memory database, and the texts, colours and
 * totals derived from those rows. Most tests take a fresh fixture, put entries into its database
 * and call build, which indexes the database and makes the rows of its second meet; rowOf then
 * finds one athlete's row. Database changes have to come before build, and a later change needs a
 * second build to show. Cells stand in the order of the events passed in, so the tests address
 * them by column position. The look, help and header functions are also tried on cells and events
 * made by hand.
 */
#include "grid_fixture.h"

#include "model/database_index.h"
#include "views/entries/grid/entries_grid_rows.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <iostream>

namespace qvl {
namespace entries_grid_rows_test {

using test::GridFixture;

// Keeps the index alive as long as the rows made with it. Members are destroyed in reverse order,
// so the rows go before the index.
struct Built {
    DatabaseIndex index;
    std::vector<EntriesGridRowData> rows;
};

// The settings are taken by value, so filling in a missing team changes nothing for the caller,
// and the database is read but not altered.
Built build(const GridFixture& f, const std::vector<MeetEvent>& events, EntriesGridSettings settings = {})
{
    // A test that names no team gets ABC, the team the expected rows are written for.
    if (!settings.teamID)
        settings.teamID = f.abc.id;
    Built b{DatabaseIndex(f.db), {}};
    b.rows = gridRows(f.db.meets[1], events, settings, f.db, b.index);
    return b;
}

// Compares athlete IDs and returns a pointer into b.rows, so the Built has to outlive it. Null
// means that the athlete has no row, which some tests expect as the right answer; a test that
// reads the row has to assert the pointer first.
const EntriesGridRowData* rowOf(const Built& b, const Athlete& a)
{
    for (const EntriesGridRowData& row : b.rows) {
        if (row.athlete.id == a.id)
            return &row;
    }
    return nullptr;
}

// Fixes the column numbers used below: cells[0] is the girls' 100 free, cells[1] the boys' 50 free
// and cells[2] the mixed IM. Reordering this list would shift the expectations of several tests.
std::vector<MeetEvent> columns(const GridFixture& f)
{
    return {f.girls100, f.boys50, f.mixedIM};
}

// An apostrophe marks a converted time and comes first; a percent sign for usedFudge or an
// asterisk for a missed cut follows. So 62.45 seconds in lcm, converted and short of the cut,
// reads 1:02.45L'*. Under a minute there is no minutes part, and the comma setting replaces just
// the decimal point.
TEST(EntriesGridRows, SeedTextPutsTheMarksAfterTheCourseLetter)
{
    // The cases are filled by position, and with four bools in a row the compiler would not notice
    // two swapped values.
    struct Case {
        double time;
        Course course;
        bool converted, fudge, meetsCut, comma;
        const char* text;
    };
    const Case cases[] = {
        {0, Course::scy, true, true, false, false, "NT"}, // no time: nothing but NT
        {62.45, Course::lcm, true, false, false, false, "1:02.45L'*"},
        {65.32, Course::scy, true, true, true, true, "1:05,32Y'%"},
        {28.45, Course::scm, false, false, true, false, "28.45S"},
    };
    for (const Case& c : cases) {
        EntryTime t;
        t.time = c.time;
        t.course = c.course;
        t.converted = c.converted;
        t.usedFudge = c.fudge;
        t.meetsCut = c.meetsCut;
        EXPECT_EQ(gridSeedText(t, c.comma), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(EntriesGridRows, CellsCarryEligibilityTimesAndCuts)
{
    GridFixture f = test::makeGridFixture();
    // No custom time is set here, so the seed expected for this entry has to come from Ann's
    // earlier swim of 65.32.
    MeetEntry entered = f.entry(f.girls100, f.ann.id, f.abc.id);
    entered.isExhibition = true;
    entered.isAlternate = true;
    f.db.entries = {entered};
    const Built b = build(f, columns(f));

    const EntriesGridRowData* ann = rowOf(b, f.ann);
    ASSERT_TRUE(ann);
    // Ends the test before any cell is indexed. A row has one cell per column, including columns
    // the athlete is not eligible for.
    ASSERT_EQ(ann->cells.size(), 3u);
    const EntriesGridCell& free = ann->cells[0];
    // The cell's ID joins the athlete's and the event's IDs and contains nothing of the entry,
    // whose own ID is kept in entryID.
    EXPECT_EQ(free.id, uuidText(f.ann.id) + u'|' + uuidText(f.girls100.id));
    EXPECT_EQ(free.entryID, entered.id);
    EXPECT_TRUE(free.eligible);
    // 65.32 seconds are 1 minute and 5.32 seconds. That beats the cut of 70.00, so no asterisk
    // follows the course letter.
    EXPECT_EQ(free.seed, QStringLiteral("1:05.32Y"));
    EXPECT_DOUBLE_EQ(free.seedTime, 65.32);
    EXPECT_FALSE(free.belowCut);
    // Flags are single letters joined without a separator: X for exhibition, then A for alternate.
    EXPECT_EQ(free.flags, QStringLiteral("XA"));
    // A girl in the boys' 50: not eligible, not entered.
    EXPECT_FALSE(ann->cells[1].eligible);
    // The dash stands for "not eligible" and must stay distinct from NT, which means eligible but
    // without a time.
    EXPECT_EQ(ann->cells[1].seed, QStringLiteral("\u2014"));
    // No time in an event without cuts: NT, not below any cut.
    EXPECT_EQ(ann->cells[2].seed, QStringLiteral("NT"));
    EXPECT_FALSE(ann->cells[2].belowCut);

    // Bea has no entry, yet her cell still carries a seed and the cut check: 72.10 is slower than
    // 70.00, hence the asterisk.
    const EntriesGridRowData* bea = rowOf(b, f.bea);
    ASSERT_TRUE(bea);
    EXPECT_EQ(bea->cells[0].seed, QStringLiteral("1:12.10Y*"));
    EXPECT_TRUE(bea->cells[0].belowCut);
    // NT in an event with cuts is below the cut (and red, see the looks).
    const EntriesGridRowData* eve = rowOf(b, f.eve);
    ASSERT_TRUE(eve);
    EXPECT_EQ(eve->cells[0].seed, QStringLiteral("NT"));
    EXPECT_TRUE(eve->cells[0].belowCut);
    // Eve has no swims at all, so her two cells differ just in the event: a missing time turns red
    // where there is a cut and keeps the primary colour in the IM, which has none.
    EXPECT_EQ(cellLook(eve->cells[0], QString()).textColor, GridColor::red);
    EXPECT_EQ(cellLook(eve->cells[2], QString()).textColor, GridColor::primary);
}

TEST(EntriesGridRows, EntryEdgeCases)
{
    GridFixture f = test::makeGridFixture();
    // Bea's two entries in this event differ in ID and in the bonus flag, so the cell shows which
    // of them it took.
    MeetEntry first = f.entry(f.girls100, f.bea.id, f.abc.id);
    MeetEntry later = f.entry(f.girls100, f.bea.id, f.abc.id);
    later.isBonus = true;
    // The IM is an individual event with a column of its own, so it is the relay-only flag, not a
    // missing column, that has to keep this entry out.
    MeetEntry relayOnly = f.entry(f.mixedIM, f.bea.id, f.abc.id);
    relayOnly.isRelayOnly = true;
    MeetEntry relay = f.entry(f.mixedIM, f.ann.id, f.abc.id);
    // entry() copies isRelay from the event, which is false for the IM, so the flag has to be set
    // by hand.
    relay.isRelay = true;
    MeetEntry boyInGirls = f.entry(f.girls100, f.cal.id, f.abc.id);
    // Cal has swum no 100 free, so 61.5 is the one source for the 1:01.50Y expected below.
    boyInGirls.customTime = 61.5;
    boyInGirls.isExhibition = true;
    MeetEntry scratched = f.entry(f.mixedIM, f.cal.id, f.abc.id);
    scratched.isScratched = true;
    // Fay swims for RAYS only, entered here with ABC's ID on the entry.
    MeetEntry fayForAbc = f.entry(f.girls100, f.fay.id, f.abc.id);
    // Dee is inactive; her entry has no team, her first team is ABC.
    MeetEntry dee = f.entry(f.mixedIM, f.dee.id);
    // Keep later behind first in this list; the check on Bea's cell expects the ID of later.
    f.db.entries = {first, relayOnly, relay, later, boyInGirls, scratched, fayForAbc, dee};
    const Built b = build(f, columns(f));

    // The conditions are evaluated while the table is filled, and the loop then reports each by
    // name, so one failure does not hide the rest.
    struct Check {
        const char* what;
        bool ok;
    };
    const EntriesGridRowData* bea = rowOf(b, f.bea);
    const EntriesGridRowData* ann = rowOf(b, f.ann);
    const EntriesGridRowData* cal = rowOf(b, f.cal);
    // Has to come before the table, whose initialisers dereference all three pointers.
    ASSERT_TRUE(bea && ann && cal);
    const Check checks[] = {
        {"the later of two entries wins", bea->cells[0].entryID == later.id && bea->cells[0].flags == "B"},
        {"a relay-only entry never fills a cell", !bea->cells[2].entryID},
        {"a relay entry never fills a cell", !ann->cells[2].entryID},
        {"a boy entered in a girls' event shows his time", !cal->cells[0].eligible
                                                               && cal->cells[0].seed == "1:01.50Y"
                                                               && cal->cells[0].flags == "X"
                                                               && cal->cells[0].isCustom},
        {"a scratched entry shows as entered", cal->cells[2].entryID == scratched.id},
        {"a second team's athlete has a row", rowOf(b, f.eve) != nullptr},
        {"another team's athlete entered for this team has none", rowOf(b, f.fay) == nullptr},
        {"an inactive athlete entered without a team is kept", rowOf(b, f.dee) != nullptr},
        {"limits of 0 give no limit", bea->limit.isEmpty() && cal->limit.isEmpty()},
    };
    for (const Check& c : checks)
        EXPECT_TRUE(c.ok) << c.what;
    // The entered boy keeps the entered colours, not the grey of a cell he
    // isn't eligible for.
    EXPECT_EQ(cellLook(cal->cells[0], cal->limit).background, (GridTint{GridColor::green, 0.24}));
    // Scratched entries fill cells but are not counted.
    EXPECT_EQ(cal->counts.individual, 1);
}

TEST(EntriesGridRows, OnlyEligibleKeepsEnteredAthletes)
{
    GridFixture f = test::makeGridFixture();
    // Only the boys' 50: the girls are eligible for nothing.
    const std::vector<MeetEvent> boysOnly{f.boys50};
    // A girl in the boys' 50: her entry alone has to keep her row.
    f.db.entries = {f.entry(f.boys50, f.bea.id, f.abc.id)};
    // Left at its defaults, so the test also fails if onlyEligible stops being on by default.
    EntriesGridSettings on;
    const Built withSwitch = build(f, boysOnly, on);
    EXPECT_TRUE(rowOf(withSwitch, f.bea)) << "entered though not eligible";
    EXPECT_FALSE(rowOf(withSwitch, f.ann)) << "neither eligible nor entered";
    EXPECT_TRUE(rowOf(withSwitch, f.cal));
    EntriesGridSettings off;
    off.onlyEligible = false;
    // The temporary Built lives to the end of this expression, long enough for a null test.
    // Storing the pointer would leave it dangling.
    EXPECT_TRUE(rowOf(build(f, boysOnly, off), f.ann));
    // No columns at all: nobody is eligible for anything.
    EXPECT_TRUE(build(f, {}, on).rows.empty());
    // Quinn is absent as well, since ABC is neither her first nor her second team.
    EXPECT_EQ(build(f, {}, off).rows.size(), 4u); // Lee, Moss, Ng, Park; Ortiz is inactive
}

TEST(EntriesGridRows, LimitsCountsAndFooters)
{
    GridFixture f = test::makeGridFixture();
    // A reference into f.db.meets, the list gridRows gets its meet from. f.meet is a separate
    // copy, and limits set there would not reach the rows.
    Meet& meet = f.dbMeet();
    meet.eligibility.maxIndividualEntries = 2;
    meet.eligibility.maxRelayEntries = 2;
    // The meet has this event but columns(f) does not, so Bea's entry in it fills no cell and must
    // still count towards her limit.
    const MeetEvent extra = test::gridEvent(15, Gender::female, Stroke::back, 50);
    meet.events.push_back(extra);
    // Individual entries come to 2 for Ann, 3 for Bea and 1 for Eve. Against a limit of 2, Ann is
    // at the maximum and Bea is over it.
    f.db.entries = {f.entry(f.girls100, f.ann.id, f.abc.id), f.entry(f.mixedIM, f.ann.id, f.abc.id),
                    f.entry(f.girls100, f.bea.id, f.abc.id), f.entry(f.mixedIM, f.bea.id, f.abc.id),
                    f.entry(extra, f.bea.id, f.abc.id), f.entry(f.girls100, f.eve.id, f.abc.id)};
    const Built b = build(f, columns(f));
    const EntriesGridRowData* ann = rowOf(b, f.ann);
    const EntriesGridRowData* bea = rowOf(b, f.bea);
    ASSERT_TRUE(ann && bea);
    EXPECT_EQ(ann->limit, QStringLiteral("max"));
    EXPECT_EQ(bea->limit, QStringLiteral("over"));

    // At the limit the text is amber on a 0.12 tint; over it the text turns red and the tint
    // doubles to 0.24.
    EXPECT_EQ(countsLook(*ann), (GridCellLook{QStringLiteral("2+0"), true, GridColor::amber, 1.0,
                                              GridTint{GridColor::amber, 0.12}}));
    EXPECT_EQ(countsLook(*bea), (GridCellLook{QStringLiteral("3+0"), true, GridColor::red, 1.0,
                                              GridTint{GridColor::amber, 0.24}}));
    EXPECT_EQ(countsHelp(ann->limit), QStringLiteral("At the meet's entry limit"));
    EXPECT_EQ(countsHelp(bea->limit), QStringLiteral("Over the meet's entry limit"));
    EXPECT_EQ(countsHelp(QString()), QStringLiteral("Individual + relay entries"));
    // Going over the limit tints the name, while just reaching it leaves the tint at its default.
    EXPECT_EQ(nameTint(bea->limit), (GridTint{GridColor::amber, 0.1}));
    EXPECT_EQ(nameTint(ann->limit), GridTint{});
    // Over the limit wins over every other entered colour.
    EXPECT_EQ(cellLook(bea->cells[0], bea->limit).background, (GridTint{GridColor::amber, 0.28}));

    // Three entered in an event allowing three: "3 / 3"; a fourth: red.
    EXPECT_EQ(eventFooter(b.rows, 0, f.girls100), (EventFooter{QStringLiteral("3 / 3"), false}));
    // Dee is inactive, but her entry gives her a row, so she counts as the fourth.
    f.db.entries.append(f.entry(f.girls100, f.dee.id, f.abc.id));
    // Built separately because b must keep the state before Dee's entry: the total of 6 checked on
    // it is 2 + 3 + 1.
    const Built four = build(f, columns(f));
    // The number selects the cell within each row and the event brings the limit, so both
    // arguments have to mean the same column.
    EXPECT_EQ(eventFooter(four.rows, 0, f.girls100), (EventFooter{QStringLiteral("4 / 3"), true}));
    // The fixture sets no per-team limit on the IM, so the footer is a bare count.
    EXPECT_EQ(eventFooter(four.rows, 2, f.mixedIM), (EventFooter{QStringLiteral("2"), false}));
    // The totals footer adds individual counts, also of events that are not
    // columns (Moss's 50 back).
    EXPECT_EQ(totalsFooter(b.rows), 6);
}

// A limit of 0 means none. Without an individual limit the header falls back to Ind+Rel, even when
// a relay limit of 2 exists.
TEST(EntriesGridRows, TotalsHeaderNamesTheLimits)
{
    struct Case {
        qint64 individual, relay;
        const char* text;
    };
    const Case cases[] = {{4, 2, "max 4+2"}, {4, 0, "max 4"}, {0, 2, "Ind+Rel"}, {0, 0, "Ind+Rel"}};
    for (const Case& c : cases) {
        Meet meet;
        meet.eligibility.maxIndividualEntries = c.individual;
        meet.eligibility.maxRelayEntries = c.relay;
        EXPECT_EQ(totalsLimitText(meet), QString::fromUtf8(c.text));
    }
}

// Pins which state wins when several apply. For the background of an entered cell, over the limit
// beats below the cut, which beats the plain green. A custom time turns the text of an entered
// cell teal, whereas a missed cut reddens the text just while the athlete is not entered.
TEST(EntriesGridRows, CellStatesAndColours)
{
    struct Case {
        const char* what;
        bool eligible, entered, belowCut, custom;
        const char* limit;
        GridCellLook look;
    };
    const auto tint = [](GridColor c, double o) { return GridTint{c, o}; };
    const Case cases[] = {
        {"not eligible", false, false, false, false, "", {"\u2014", false, GridColor::secondary, 0.6, tint(GridColor::gray, 0.18)}},
        {"eligible", true, false, false, false, "", {"1:05.32Y", false, GridColor::primary, 1.0, {}}},
        {"eligible, below the cut", true, false, true, false, "", {"1:05.32Y", false, GridColor::red, 1.0, {}}},
        {"entered", true, true, false, false, "", {"1:05.32Y B", true, GridColor::primary, 1.0, tint(GridColor::green, 0.24)}},
        {"entered, custom", true, true, false, true, "", {"1:05.32Y B", true, GridColor::teal, 1.0, tint(GridColor::green, 0.24)}},
        {"entered, below the cut", true, true, true, false, "max", {"1:05.32Y B", true, GridColor::primary, 1.0, tint(GridColor::red, 0.25)}},
        {"entered, over the limit", true, true, true, true, "over", {"1:05.32Y B", true, GridColor::teal, 1.0, tint(GridColor::amber, 0.28)}},
    };
    for (const Case& c : cases) {
        EntriesGridCell cell;
        cell.eligible = c.eligible;
        // cellLook takes its text from the seed and adds the flags after a space: 1:05.32Y and B
        // become "1:05.32Y B".
        cell.seed = c.eligible || c.entered ? QStringLiteral("1:05.32Y") : QStringLiteral("\u2014");
        if (c.entered) {
            // A set entryID is what makes a cell count as entered. Its value does not affect the
            // look, so a random one will do.
            cell.entryID = QUuid::createUuid();
            cell.flags = QStringLiteral("B");
        }
        cell.belowCut = c.belowCut;
        cell.isCustom = c.custom;
        EXPECT_EQ(cellLook(cell, QString::fromUtf8(c.limit)), c.look) << c.what;
    }
}

TEST(EntriesGridRows, HelpAndHeaderTexts)
{
    GridFixture f = test::makeGridFixture();
    EntriesGridCell cell;
    cell.eligible = false;
    cell.entryID = QUuid::createUuid();
    cell.isCustom = true;
    cell.belowCut = true;
    // The proof text is separate from isCustom, which is why the expected help says "custom time"
    // and later "Custom time".
    cell.proof = QStringLiteral("Custom time");
    cell.flags = QStringLiteral("XBA");
    EXPECT_EQ(cellHelp(cell, f.ann), QStringLiteral("Lee, Ann \u00B7 not eligible \u00B7 entered \u00B7 custom time "
                                                     "\u00B7 below the cut \u00B7 Custom time \u00B7 exhibition \u00B7 "
                                                     "bonus \u00B7 alternate"));
    // With nothing to remark on, the help is the bare name without a trailing separator.
    EntriesGridCell plain;
    plain.eligible = true;
    EXPECT_EQ(cellHelp(plain, f.ann), QStringLiteral("Lee, Ann"));

    MeetEvent event = f.girls100;
    event.letter = QStringLiteral("A");
    event.lowAge = 11;
    event.highAge = 12;
    EXPECT_EQ(eventHeaderFirstLine(event), QStringLiteral("#12A 100 Free"));
    EXPECT_EQ(eventHeaderSecondLine(event), QStringLiteral("F 11-12"));
    const Preferences prefs;
    // The copied event still has the fixture's cut of 70.00, which earns it the suffix; the IM has
    // no cut.
    EXPECT_TRUE(eventHeaderHelp(event, prefs).endsWith(QStringLiteral(" \u2014 has qualifying times")));
    EXPECT_FALSE(eventHeaderHelp(f.mixedIM, prefs).contains(QStringLiteral("qualifying")));
    EXPECT_EQ(athleteHeaderText(12), QStringLiteral("Athlete (12)"));
}

// By hand, in a release build: --gtest_also_run_disabled_tests
// --gtest_filter=*RowsOfALargeTeam*. Prints how long one build of the rows
// takes for 300 athletes, 40 events and 50,000 results.
TEST(EntriesGridRows, DISABLED_RowsOfALargeTeam)
{
    GridFixture f = test::makeGridFixture();
    Meet& meet = f.dbMeet();
    meet.events.clear();
    const Stroke strokes[] = {Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::im};
    const qint64 distances[] = {50, 100, 200, 400};
    std::vector<MeetEvent> events;
    for (int i = 0; i < 40; ++i) {
        // The two remainders run through all 20 pairs of stroke and distance, then repeat them.
        // For i = 7 this gives event 8, male, breaststroke, 100.
        MeetEvent e = test::gridEvent(i + 1, i % 2 ? Gender::male : Gender::female, strokes[i % 5], distances[(i / 5) % 4]);
        e.qualifying.fasterY = 100;
        meet.events.push_back(e);
        events.push_back(e);
    }
    f.db.athletes.clear();
    for (int i = 0; i < 300; ++i) {
        Athlete a = test::gridAthlete("Swimmer", "A", i % 2 ? Gender::male : Gender::female, 10 + i % 8, f.abc);
        a.lastName += QString::number(i);
        f.db.athletes.append(a);
    }
    for (int i = 0; i < 50000; ++i) {
        // swim() appends to the results and leaves the athletes alone, so this reference stays
        // valid.
        const Athlete& a = f.db.athletes.at(i % 300);
        // 300 is a multiple of 20, so an athlete repeats one stroke and distance 166 or 167 times,
        // with times between 30.0 and 129.6.
        f.swim(a, strokes[i % 5], distances[(i / 5) % 4], 30.0 + (i % 997) / 10.0,
               i % 3 == 0 ? Course::lcm : Course::scy);
    }
    // Two entries per athlete, in events of their own gender: athlete 7 gets events[7] and, at i =
    // 307, events[27].
    for (int i = 0; i < 600; ++i)
        f.db.entries.append(f.entry(events[size_t(i % 40)], f.db.athletes.at(i % 300).id, f.abc.id));
    // Built before the timer starts, so the printed time covers gridRows and not the indexing.
    const DatabaseIndex index(f.db);
    EntriesGridSettings settings;
    settings.teamID = f.abc.id;
    QElapsedTimer timer;
    timer.start();
    const auto rows = gridRows(f.db.meets[1], events, settings, f.db, index);
    std::cout << rows.size() << " rows of " << events.size() << " cells in " << timer.elapsed() << " ms\n";
    // The row count is all that can fail here; the time is printed but not judged.
    EXPECT_EQ(rows.size(), 300u);
}

} // namespace entries_grid_rows_test
} // namespace qvl
