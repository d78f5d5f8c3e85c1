// Building a season plan and pushing it onto the practice calendar.

#include "analysis/practice/practice_text.h"
#include "analysis/practice/season_plan_builder.h"
#include "analysis/practice/season_plan_push.h"

#include "common/qstring_printer.h"

#include <gtest/gtest.h>

#include <cmath>


namespace qvl {
namespace season_plan_test {
namespace {

using namespace SeasonPlanBuilder;
using P = SeasonPhase;
using Z = EnergyZone;

// Checks the way from a SeasonSetup to calendar entries. The first tests take the steps one at a
// time: week starts, phases and the zone order within a phase. The build tests then run them
// together into a SeasonPlan of weeks and days with practices, and the push tests write hand-made
// plans into a list of PracticeCalendarEntry. Dates are written in local time and held in UTC, so
// comparisons of days and clock times go back to local time first. Each test makes its own setup
// and list, and no state is shared between them.
QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime).toUTC();
}

// Starts on 2025-09-01, a Monday. The days are added to the calendar date before the time is
// attached, so each start is local midnight even if the clocks change in between.
QList<QDateTime> mondays(qsizetype count)
{
    QList<QDateTime> out;
    for (qsizetype i = 0; i < count; ++i)
        out.append(QDateTime(QDate(2025, 9, 1).addDays(7 * i), QTime(0, 0), Qt::LocalTime).toUTC());
    return out;
}

// Spells out a list of phase and count pairs week by week; {taper, 3} becomes three taper entries.
std::vector<P> runs(std::initializer_list<std::pair<P, int>> list)
{
    std::vector<P> out;
    for (const auto& [phase, count] : list)
        out.insert(out.end(), size_t(count), phase);
    return out;
}

// Leaves the practice days empty and turns rest spacing off, so a test switches on just the rule
// it checks. The peak of 55000 is the base of the yard figures expected below.
SeasonSetup baseSetup(const QDateTime& start, const QDateTime& end)
{
    SeasonSetup s;
    s.startDate = start;
    s.endDate = end;
    s.peakWeeklyYards = 55000;
    s.practiceDays = {};
    s.constraints.restSpacing = RestDaySpacing::none;
    return s;
}

TEST(SeasonPhasesTest, BlockLengths)
{
    // Short seasons lose their early phases first: a single week is all taper, and general prep
    // appears from the fourth week on. In the longer rows the counts add up to the length, as in 6
    // + 5 + 2 + 3 = 16.
    const std::pair<qsizetype, std::vector<P>> cases[] = {
        {1, runs({{P::taper, 1}})},
        {2, runs({{P::racePace, 1}, {P::taper, 1}})},
        {3, runs({{P::speedEndurance, 1}, {P::racePace, 1}, {P::taper, 1}})},
        {4, runs({{P::generalPrep, 1}, {P::speedEndurance, 1}, {P::racePace, 1}, {P::taper, 1}})},
        {16, runs({{P::generalPrep, 6}, {P::speedEndurance, 5}, {P::racePace, 2}, {P::taper, 3}})},
        {30, runs({{P::generalPrep, 12}, {P::speedEndurance, 9}, {P::racePace, 5}, {P::taper, 4}})},
        {40, runs({{P::generalPrep, 18}, {P::speedEndurance, 12}, {P::racePace, 6}, {P::taper, 4}})},
    };
    for (const auto& [length, expected] : cases) {
        const auto starts = mondays(length);
        EXPECT_EQ(phases(starts, starts.back(), {}), expected) << length;
    }
    // Every length from 1 to 40 ends in one to four taper weeks, in order.
    for (qsizetype length = 1; length <= 40; ++length) {
        const auto starts = mondays(length);
        // The season ends on a Thursday here and on a Monday in the table above, so an end inside
        // the last week is covered too.
        const auto got = phases(starts, starts.back().addDays(3), {});
        ASSERT_EQ(qsizetype(got.size()), length);
        // Sorting compares the enum values, so this holds as long as the phases are declared in
        // training order.
        EXPECT_TRUE(std::is_sorted(got.begin(), got.end())) << length;
        const auto tapers = std::count(got.begin(), got.end(), P::taper);
        EXPECT_GE(tapers, 1);
        EXPECT_LE(tapers, 4);
    }
}

TEST(SeasonPhasesTest, ChampionshipBlocks)
{
    const auto starts = mondays(16);
    const QDateTime end = starts.back().addDays(5);
    // A championship in week 10 closes a first block of 4 + 3 + 2 + 1 = 10 weeks. The remaining
    // six weeks form a second block with a taper of its own.
    const auto twoBlocks = runs({{P::generalPrep, 4}, {P::speedEndurance, 3}, {P::racePace, 2}, {P::taper, 1},
                                 {P::generalPrep, 2}, {P::speedEndurance, 2}, {P::racePace, 1}, {P::taper, 1}});
    // Index 9 is the tenth week, and five days after its Monday is the Saturday. One day more is
    // still the same week, which the second check below uses.
    const QDateTime week10 = starts[9].addDays(5);
    EXPECT_EQ(phases(starts, end, {week10}), twoBlocks);
    EXPECT_EQ(phases(starts, end, {week10, week10.addDays(1)}), twoBlocks); // same week counts once
    const auto oneBlock = phases(starts, end, {});
    // The early date stands beside week10, which alone would split the season. The expected single
    // block shows that it keeps the split from happening.
    EXPECT_EQ(phases(starts, end, {starts[0].addDays(-3), week10}), oneBlock); // before the first week
    EXPECT_EQ(phases(starts, end, {end.addDays(30)}), oneBlock);
    // Without weeks there is nothing to assign, whatever championships are given.
    EXPECT_TRUE(phases({}, end, {week10}).empty());
}

TEST(SeasonWeeksTest, MondaysAndLimits)
{
    // A Wednesday start begins on the Monday before, at the same time of day.
    const auto starts = weekStarts(local(2025, 9, 3, 10), local(2025, 9, 22, 9));
    EXPECT_EQ(starts, (QList<QDateTime>{local(2025, 9, 1, 10), local(2025, 9, 8, 10), local(2025, 9, 15, 10)}));
    EXPECT_TRUE(weekStarts(local(2025, 9, 3), local(2025, 8, 31)).isEmpty());
    EXPECT_EQ(mondayWeekCount(local(2025, 9, 3), local(2025, 8, 31)), 0);
    EXPECT_EQ(mondayWeekCount(local(2025, 9, 3, 10), local(2025, 9, 22, 9)), 3);
    // One hour later the end meets the fourth week's start exactly, and that week counts.
    EXPECT_EQ(mondayWeekCount(local(2025, 9, 3, 10), local(2025, 9, 22, 10)), 4);
    // A stored end of 9999-12-31: measured at once, planned for 156 weeks.
    const QDateTime far = local(9999, 12, 31, 12);
    // The count is not limited, while weekStarts stops at maxWeeks. A caller can thus learn the
    // true length without a list of 416081 dates being built.
    EXPECT_EQ(mondayWeekCount(local(2025, 9, 1), far), 416081);
    EXPECT_EQ(weekStarts(local(2025, 9, 1), far).size(), maxWeeks);
    // Weeks across daylight-saving changes keep their local time of day.
    for (const QDateTime& w : weekStarts(local(2025, 3, 3), local(2025, 11, 30)))
        EXPECT_EQ(w.toLocalTime().time(), QTime(0, 0));
}

// The order within a sequence matters as much as the counts, because build hands the zones out to
// the practice days from the front.
TEST(SeasonZonesTest, SequencesAndInterleave)
{
    EXPECT_EQ(zoneSequence(P::generalPrep, 5), (std::vector<Z>{Z::en2, Z::en1Primary, Z::en1Primary, Z::en1Primary, Z::en1Secondary}));
    EXPECT_EQ(zoneSequence(P::generalPrep, 7), (std::vector<Z>{Z::en2, Z::en1Primary, Z::en1Primary, Z::en1Primary,
                                                               Z::en1Secondary, Z::en1Secondary, Z::en1Secondary}));
    // The easier and harder zones are mixed rather than grouped: the two EN-1 secondary days each
    // follow an EN-2 day.
    EXPECT_EQ(zoneSequence(P::speedEndurance, 6),
              (std::vector<Z>{Z::en3, Z::en1Primary, Z::en2, Z::en1Secondary, Z::en2, Z::en1Secondary}));
    // The first five of these zones are the ones that RestSpacingBeforePractices finds on Monday
    // to Friday of a race-pace week.
    EXPECT_EQ(zoneSequence(P::racePace, 6), (std::vector<Z>{Z::en3, Z::en1Secondary, Z::en3, Z::en2, Z::en2, Z::sprint}));
    EXPECT_EQ(zoneSequence(P::taper, 4), (std::vector<Z>{Z::en3, Z::en1Secondary, Z::en2, Z::en1Secondary}));
    EXPECT_EQ(zoneSequence(P::transition, 5),
              (std::vector<Z>{Z::en1Primary, Z::en1Primary, Z::en1Secondary, Z::en1Secondary, Z::recovery}));
    EXPECT_TRUE(zoneSequence(P::taper, 0).empty());
}

TEST(SeasonBuildTest, WeeklyTargetsAtPeak55000)
{
    // From 9/1 to 12/15 are exactly 15 weeks, so the last Monday opens a sixteenth week.
    const SeasonPlan plan = build(baseSetup(local(2025, 9, 1), local(2025, 12, 15)), {});
    ASSERT_EQ(plan.weeks.size(), 16u);
    // The first six weeks rise evenly to 30250, except for the lighter fourth. Without its
    // multiplier that week would be 26015; times 0.75 this is 19511.25, and the fraction is
    // dropped. The full 55000 is reached in week 11, after which the yards fall to the end.
    const qint64 expected[] = {19662, 21780, 23897, 19511, 28132, 30250, 46750, 48812,
                               50875, 39703, 55000, 41250, 26812, 21037, 17325, 13612};
    for (size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(plan.weeks[i].targetWeeklyYards, expected[i]) << i;
        EXPECT_EQ(plan.weeks[i].weekNumber, qint64(i) + 1);
        // The season ends on the Monday of its last week.
        EXPECT_EQ(plan.weeks[i].days.size(), i == 15 ? 1u : 7u);
        // Weeks 4 and 10 carry the lighter multiplier; the target yards above already include it.
        EXPECT_EQ(plan.weeks[i].volumeMultiplier, (i == 3 || i == 9) ? 0.75 : 1.0);
    }
    // build leaves the name empty and the plan unsaved, so these are for the caller to fill in.
    EXPECT_TRUE(plan.name.isEmpty());
    EXPECT_FALSE(plan.savedAt);
}

TEST(SeasonBuildTest, DaysMeetsBlackoutsAndPractices)
{
    SeasonSetup setup = baseSetup(local(2025, 9, 3, 6), local(2025, 9, 14, 6)); // Wednesday to Sunday
    setup.practiceDays = {DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday, DayOfWeek::thursday,
                          DayOfWeek::friday};
    DateBlackout blackout;
    // The blackout is given at 20:00 and the season's days at 6:00, yet it covers that Wednesday:
    // the calendar day is what counts, not the time.
    blackout.startDate = local(2025, 9, 3, 20);
    blackout.endDate = local(2025, 9, 3, 20);
    setup.constraints.dateBlackouts = {blackout};
    TrainingMeet meet;
    meet.name = QStringLiteral("Dual");
    // 9/11 is the Thursday of the second week, hence index 3 there; its time of 18:00 differs from
    // the days' 6:00 as well.
    meet.date = local(2025, 9, 11, 18);
    setup.meets = {meet};
    const SeasonPlan plan = build(setup, {});
    ASSERT_EQ(plan.weeks.size(), 2u);
    const PlannedWeek& first = plan.weeks[0];
    // Two weeks give race pace and then taper, as in the table of block lengths.
    EXPECT_EQ(first.phase, P::racePace);
    // The week starts on its Monday, but the season on Wednesday: no Monday
    // or Tuesday is planned.
    EXPECT_EQ(first.startDate, local(2025, 9, 1, 6));
    // Wednesday to Sunday are five days, so index 0 is a Wednesday in this week and a Monday in
    // the next.
    ASSERT_EQ(first.days.size(), 5u);
    EXPECT_EQ(first.days[0].date, local(2025, 9, 3, 6));
    EXPECT_EQ(first.days[0].dayOfWeek, DayOfWeek::wednesday);
    EXPECT_EQ(first.days[0].zone, Z::off);
    EXPECT_EQ(first.days[0].blackoutReason, QStringLiteral("Day off"));
    EXPECT_EQ(first.days[1].zone, Z::en3); // the blacked-out day used no zone
    // Index 3 is the Saturday, which is not among the practice days.
    EXPECT_EQ(first.days[3].zone, Z::off);
    EXPECT_FALSE(first.days[3].practice);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_GT(first.days[i].targetYards, 0);
        // Thursday and Friday are the two practices left after the blackout, so neither may get
        // more than half of the week's yards.
        EXPECT_LE(first.days[i].targetYards, first.targetWeeklyYards / 2);
        ASSERT_TRUE(first.days[i].practice);
        EXPECT_EQ(first.days[i].practice->date, first.days[i].date);
        EXPECT_EQ(first.days[i].session, DaySession::single);
    }
    const PlannedWeek& second = plan.weeks[1];
    EXPECT_EQ(second.days[3].zone, Z::meet);
    EXPECT_EQ(second.days[3].meet->name, QStringLiteral("Dual"));
    EXPECT_EQ(second.days[3].targetYards, 0);
    EXPECT_FALSE(second.days[3].practice);
    // The meet takes Thursday away from five practice days, which leaves four to share the target.
    // The share is also held to a quarter of the peak, 55000 / 4 = 13750.
    EXPECT_EQ(second.days[0].targetYards, std::min(second.targetWeeklyYards / 4, qint64(55000 / 4)));

    // Building again on the same calendar makes the same practices.
    const SeasonPlan again = build(setup, {});
    EXPECT_EQ(again.weeks[0].days[2].practice->segments.size(), first.days[2].practice->segments.size());
    EXPECT_EQ(again.weeks[0].days[2].practice->totalYards, first.days[2].practice->totalYards);
    EXPECT_EQ(practiceText(*again.weeks[0].days[2].practice), practiceText(*first.days[2].practice));
}

TEST(SeasonBuildTest, NoDayOutsideTheSeason)
{
    // The last week stops on the season's last day (a Wednesday): its Friday
    // and Saturday practices are not planned, and neither are their yards.
    SeasonSetup setup = baseSetup(local(2025, 9, 1, 7), local(2025, 9, 10, 7));
    setup.practiceDays = {DayOfWeek::friday, DayOfWeek::saturday};
    const SeasonPlan plan = build(setup, {});
    ASSERT_EQ(plan.weeks.size(), 2u);
    EXPECT_EQ(plan.weeks[0].days.size(), 7u);
    ASSERT_EQ(plan.weeks[1].days.size(), 3u);
    // The end day itself belongs to the season; the week stops after it.
    EXPECT_EQ(plan.weeks[1].days.back().date, local(2025, 9, 10, 7));
    // With both practice days beyond the end, the week has no practice to carry yards and its
    // target is 0, not the usual share of the peak.
    EXPECT_EQ(plan.weeks[1].targetWeeklyYards, 0);
    for (const PlannedDay& day : plan.weeks[1].days)
        EXPECT_FALSE(day.practice);
    // Index 5 is the Saturday of a full week from Monday; it shows that the same practice day is
    // planned while the season runs.
    const PlannedDay& saturday = plan.weeks[0].days[5];
    EXPECT_EQ(saturday.date, local(2025, 9, 6, 7));
    EXPECT_TRUE(saturday.practice);

    // A season from Tuesday 12/29/2026: week 1 begins on its Tuesday.
    setup = baseSetup(local(2026, 12, 29, 6), local(2027, 3, 2, 6));
    setup.practiceDays = {DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday, DayOfWeek::thursday,
                          DayOfWeek::friday};
    const SeasonPlan winter = build(setup, {});
    // Stops here if there are no weeks, because front() on an empty list is undefined.
    ASSERT_FALSE(winter.weeks.empty());
    EXPECT_EQ(winter.weeks.front().days.front().date, local(2026, 12, 29, 6));
    for (const PlannedWeek& week : winter.weeks) {
        for (const PlannedDay& day : week.days) {
            // The stored UTC date can differ from the local one, so both limits are compared as
            // local calendar dates.
            EXPECT_GE(day.date.toLocalTime().date(), QDate(2026, 12, 29));
            EXPECT_LE(day.date.toLocalTime().date(), QDate(2027, 3, 2));
        }
    }

    // An end before the start gives a plan without weeks and no error.
    setup.startDate = local(2025, 9, 3);
    setup.endDate = local(2025, 8, 31);
    EXPECT_TRUE(build(setup, {}).weeks.empty());
}

TEST(SeasonBuildTest, RestSpacingBeforePractices)
{
    SeasonSetup setup = baseSetup(local(2025, 9, 1), local(2025, 9, 8));
    setup.practiceDays = {DayOfWeek::monday, DayOfWeek::tuesday, DayOfWeek::wednesday, DayOfWeek::thursday,
                          DayOfWeek::friday};
    setup.constraints.restSpacing = RestDaySpacing::none;
    const SeasonPlan plain = build(setup, {});
    // The zones expected below belong to race pace, so a change in the phase rules should fail
    // here first with a clear cause.
    ASSERT_EQ(plain.weeks[0].phase, P::racePace);
    std::vector<Z> zones;
    for (size_t i = 0; i < 5; ++i)
        zones.push_back(plain.weeks[0].days[i].zone);
    EXPECT_EQ(zones, (std::vector<Z>{Z::en3, Z::en1Secondary, Z::en3, Z::en2, Z::en2}));

    setup.constraints.restSpacing = RestDaySpacing::noBackToBackHard;
    const SeasonPlan spaced = build(setup, {});
    zones.clear();
    for (size_t i = 0; i < 5; ++i)
        zones.push_back(spaced.weeks[0].days[i].zone);
    // Thursday's EN-2 follows the hard Wednesday and is eased to EN-1 secondary. Friday's EN-2 now
    // follows an easy day and stays, so the days are judged from left to right on zones already
    // changed.
    EXPECT_EQ(zones, (std::vector<Z>{Z::en3, Z::en1Secondary, Z::en3, Z::en1Secondary, Z::en2}));
    const PlannedDay& respaced = spaced.weeks[0].days[3];
    ASSERT_TRUE(respaced.practice);
    // Focus and first note fit the eased zone, so the practice was written after the spacing and
    // not just relabelled. The day keeps its yards.
    EXPECT_EQ(respaced.practice->focus, PracticeFocus::distance);
    EXPECT_EQ(respaced.practice->notes.front(), zoneDescription(Z::en1Secondary));
    EXPECT_EQ(respaced.targetYards, plain.weeks[0].days[3].targetYards);
    EXPECT_EQ(spaced.weeks[0].days[4].practice->notes.front(), zoneDescription(Z::en2));

    // The spacing rule on its own: three hard days in a row lose the middle
    // one; a day off between two hard days keeps both.
    PlannedWeek week;
    for (Z z : {Z::en3, Z::sprint, Z::en2, Z::off, Z::en2, Z::en3, Z::en1Primary}) {
        PlannedDay d;
        d.zone = z;
        week.days.push_back(d);
    }
    // Traced from the left: sprint after EN-3 is eased, so the EN-2 after it stays. The day off
    // separates the next pair, and the last EN-3 is eased because it follows an EN-2.
    const auto out = applyRestSpacing({week}, RestDaySpacing::both);
    std::vector<Z> got;
    for (const PlannedDay& d : out[0].days)
        got.push_back(d.zone);
    EXPECT_EQ(got, (std::vector<Z>{Z::en3, Z::en1Secondary, Z::en2, Z::off, Z::en2, Z::en1Secondary, Z::en1Primary}));
    // The week already has a day off, and under this rule it comes back unchanged, hard days in a
    // row included.
    EXPECT_EQ(applyRestSpacing({week}, RestDaySpacing::atLeastOne)[0], week);
}

TEST(SeasonBuildTest, GroupSplitDays)
{
    SeasonSetup setup = baseSetup(local(2025, 9, 1), local(2025, 9, 2));
    setup.practiceDays = {DayOfWeek::monday, DayOfWeek::tuesday};
    setup.groupSplitDays = {DayOfWeek::monday};
    // A split day needs lane assignments to know its groups. Without them it gets one ordinary
    // practice.
    const SeasonPlan noLanes = build(setup, {});
    EXPECT_TRUE(noLanes.weeks[0].days[0].practice);
    EXPECT_FALSE(noLanes.weeks[0].days[0].groupedPractices);

    LaneAssignment sprint;
    sprint.group = TrainingGroup::sprint;
    LaneAssignment distance;
    distance.group = TrainingGroup::distance;
    setup.poolSetup.laneAssignments = {sprint, distance};
    const SeasonPlan plan = build(setup, {});
    const PlannedDay& split = plan.weeks[0].days[0];
    EXPECT_FALSE(split.practice);
    // The map is read right after this, so the test must stop if it is missing.
    ASSERT_TRUE(split.groupedPractices);
    ASSERT_EQ(split.groupedPractices->size(), 2u);
    EXPECT_EQ(split.groupedPractices->at(TrainingGroup::distance).focus, PracticeFocus::distance);
    EXPECT_EQ(split.groupedPractices->at(TrainingGroup::sprint).focus, PracticeFocus::sprint);
    // Tuesday is not a split day and keeps a single practice in the same plan.
    EXPECT_TRUE(plan.weeks[0].days[1].practice);
}

// A day's card shows the practice's yards and "~N min": the minutes must be
// the finished practice's own, swum at the season's level, with instruction
// after every segment but the last. A season's days are sized by its weekly
// yards, so the 90-minute default does not make every practice 90 minutes.
TEST(SeasonBuildTest, PracticeMinutesAreTheFinishedPracticesAtTheSeasonsLevel)
{
    // The yards swum per minute at each level. At 75, a practice of 6000 yards in five segments
    // with 2 minutes of instruction takes 80 + 2 * 4 = 88 minutes.
    const std::pair<TrainingLevel, double> levels[] = {{TrainingLevel::college, 75}, {TrainingLevel::masters, 55},
                                                       {TrainingLevel::ageGroup10U, 35}};
    for (const auto& [level, yardsPerMinute] : levels) {
        for (qint64 instruction : {qint64(2), qint64(5)}) {
            SeasonSetup setup;
            setup.startDate = local(2026, 12, 30);
            setup.endDate = SeasonSetup::defaultEndDate(setup.startDate);
            setup.level = level;
            setup.peakWeeklyYards = SeasonSetup::defaultPeakWeeklyYards(level);
            setup.defaultInstructionalTimeMinutes = instruction;
            // Wednesdays give one practice per group, so the check below covers grouped practices
            // along with single ones.
            setup.groupSplitDays = {DayOfWeek::wednesday};
            LaneAssignment sprinters;
            sprinters.group = TrainingGroup::sprint;
            LaneAssignment distance;
            distance.group = TrainingGroup::distance;
            setup.poolSetup.laneAssignments = {sprinters, distance};
            // Pins the default that the days' lengths must not follow; if it changed, the comment
            // above this test would no longer fit.
            ASSERT_EQ(setup.defaultPracticeMinutes, 90);

            const SeasonPlan plan = build(setup, {});
            qint64 checked = 0;
            // Adds the segments up again instead of relying on totalYards, then works out the
            // minutes from that total. Instruction falls between segments, so its count is one
            // less than theirs.
            auto check = [&](const Practice& p) {
                ++checked;
                qint64 yards = 0;
                for (const PracticeSegment& s : p.segments)
                    yards += s.yards;
                EXPECT_EQ(p.totalYards, yards);
                const qint64 segments = qint64(p.segments.size());
                EXPECT_EQ(p.estimatedMinutes,
                          qint64(std::round(double(p.totalYards) / yardsPerMinute)) + instruction * (segments - 1))
                    << rawValue(level).toStdString() << ' ' << p.totalYards << " yd";
            };
            for (const PlannedWeek& week : plan.weeks) {
                for (const PlannedDay& day : week.days) {
                    if (day.practice)
                        check(*day.practice);
                    if (day.groupedPractices) {
                        for (const auto& [group, p] : *day.groupedPractices)
                            check(p);
                    }
                }
            }
            // Guards against an empty pass: without practices the loops would check nothing and
            // the test would still succeed.
            EXPECT_GT(checked, 50);
        }
    }
}

TEST(SeasonBuildTest, EndOfCalendarSeasonStopsAt156Weeks)
{
    SeasonSetup setup = baseSetup(local(2025, 9, 1), local(9999, 12, 31, 12));
    setup.practiceDays = {DayOfWeek::monday, DayOfWeek::wednesday};
    // The largest qint64 makes build work out its yards at the very top of the range. The test
    // looks at the number of weeks, not at the yards.
    setup.peakWeeklyYards = std::numeric_limits<qint64>::max();
    const SeasonPlan plan = build(setup, {});
    EXPECT_EQ(plan.weeks.size(), size_t(maxWeeks));
    EXPECT_EQ(plan.weeks.back().weekNumber, maxWeeks);
}

// Empty yards mean a day without a practice. A practice made here has a total and no segments,
// which is enough for the titles.
PlannedDay plannedDay(const QDateTime& date, Z zone, std::optional<qint64> yards)
{
    PlannedDay d;
    d.date = date;
    d.zone = zone;
    if (yards) {
        Practice p;
        p.totalYards = *yards;
        d.practice = p;
    }
    return d;
}

Practice practiceOf(qint64 yards)
{
    Practice p;
    p.totalYards = yards;
    return p;
}

// Puts the days into one week whatever their dates are; pushing goes by the date of each day.
SeasonPlan planOf(std::vector<PlannedDay> days)
{
    SeasonPlan plan;
    PlannedWeek week;
    week.days = std::move(days);
    plan.weeks = {week};
    return plan;
}

// Keeps the list's order, so a comparison of titles also checks how the entries are sorted.
QStringList titles(const QList<PracticeCalendarEntry>& list)
{
    QStringList out;
    for (const auto& e : list)
        out << e.title;
    return out;
}

TEST(PushSeasonPlanTest, TitlesGroupsAndSessions)
{
    const QUuid sprintGroup = QUuid::createUuid();
    // This day has both a single practice of 5000 and two group practices. Which of them is
    // written depends on the group map passed in.
    PlannedDay pm = plannedDay(local(2025, 3, 4, 15), Z::en2, 5000);
    pm.session = DaySession::pm;
    pm.groupedPractices = std::map<TrainingGroup, Practice>{{TrainingGroup::sprint, practiceOf(4200)},
                                                            {TrainingGroup::distance, practiceOf(5600)}};
    QList<PracticeCalendarEntry> list;
    // With a group in the map the two group practices are written and the single 5000 is not.
    EXPECT_EQ(pushSeasonPlan(planOf({pm}), std::nullopt, QStringLiteral("Sharks"), {{TrainingGroup::sprint, sprintGroup}}, list), 2);
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("PM — Distance — EN-2 · 5600 yd"), QStringLiteral("PM — Sprint — EN-2 · 4200 yd")}));
    // Distance has no calendar group in the map. Its practice is still written, just without a
    // group id.
    EXPECT_FALSE(list[0].groupID);
    EXPECT_EQ(list[1].groupID, sprintGroup);
    EXPECT_EQ(list[1].session, DaySession::pm);
    EXPECT_EQ(list[1].teamNameSnapshot, QStringLiteral("Sharks"));
    EXPECT_EQ(list[1].source, PracticeCalendarEntry::Source::season);
    EXPECT_EQ(list[1].body, practiceText(pm.groupedPractices->at(TrainingGroup::sprint)));
    EXPECT_EQ(list[1].structuredPractice, pm.groupedPractices->at(TrainingGroup::sprint));
    // The day is planned for 15:00, but the entry is dated at the start of that local day; the
    // session holds the part of the day.
    EXPECT_EQ(list[1].date, local(2025, 3, 4));

    struct Case {
        PlannedDay day;
        std::map<TrainingGroup, QUuid> map;
        QStringList expected;
    };
    // Without the single practice, an empty map leaves the groups as the only source, and one
    // entry comes out of them.
    PlannedDay groupsOnly = pm;
    groupsOnly.practice.reset();
    PlannedDay champs = plannedDay(local(2025, 3, 5), Z::meet, 3000);
    champs.meet = TrainingMeet{};
    champs.meet->name = QStringLiteral("States");
    champs.meet->isChampionshipMeet = true;
    // The morning session and the 3000 yards are there to be ignored, since a meet's entry shows
    // neither.
    champs.session = DaySession::am;
    PlannedDay dual = champs;
    dual.meet->isChampionshipMeet = false;
    // The first case has an empty map, so the single 5000 is written and the groups are left out.
    // The third has a map but no groups on the day, and its title names no group. A day off writes
    // nothing.
    const Case cases[] = {
        {pm, {}, {QStringLiteral("PM — EN-2 · 5000 yd")}},
        {groupsOnly, {}, {QStringLiteral("PM — Distance — EN-2 · 5600 yd").remove(QStringLiteral("Distance — "))}},
        {plannedDay(local(2025, 3, 4), Z::en1Primary, 12000), {{TrainingGroup::im, sprintGroup}}, {QStringLiteral("EN-1 · 12000 yd")}},
        {plannedDay(local(2025, 3, 4), Z::off, std::nullopt), {}, {}},
        {champs, {{TrainingGroup::sprint, sprintGroup}}, {QStringLiteral("🏆 CHAMPIONSHIP MEET: States")}},
        {dual, {}, {QStringLiteral("MEET: States")}},
    };
    for (const Case& c : cases) {
        QList<PracticeCalendarEntry> out;
        // The return value is the number of entries added, which equals the list's size here
        // because the list starts empty.
        EXPECT_EQ(pushSeasonPlan(planOf({c.day}), std::nullopt, {}, c.map, out), c.expected.size());
        EXPECT_EQ(titles(out), c.expected);
        for (const auto& e : out) {
            if (c.day.meet) {
                EXPECT_EQ(e.session, DaySession::single);
                EXPECT_FALSE(e.groupID);
                EXPECT_FALSE(e.structuredPractice);
            }
        }
    }
    // A day of groups without a map writes the first group in the map's order.
    QList<PracticeCalendarEntry> out;
    pushSeasonPlan(planOf({groupsOnly}), std::nullopt, {}, {}, out);
    EXPECT_EQ(out[0].structuredPractice->totalYards, 5600);

    // AM and PM days of one date keep the plan's order.
    PlannedDay am = plannedDay(local(2025, 3, 4, 6), Z::en1Primary, 3000);
    am.session = DaySession::am;
    PlannedDay pmOnly = plannedDay(local(2025, 3, 4, 16), Z::en3, 4000);
    pmOnly.session = DaySession::pm;
    out.clear();
    // Both days are dated at the same day start, so the date alone cannot order them.
    EXPECT_EQ(pushSeasonPlan(planOf({am, pmOnly}), std::nullopt, {}, {}, out), 2);
    EXPECT_EQ(titles(out), (QStringList{QStringLiteral("AM — EN-1 · 3000 yd"), QStringLiteral("PM — EN-3 · 4000 yd")}));
}

TEST(PushSeasonPlanTest, ReplacesEarlierSeasonEntriesOfTheTeam)
{
    const QUuid team = QUuid::createUuid();
    auto existing = [&](const QDateTime& date, const char* title, PracticeCalendarEntry::Source source,
                        std::optional<QUuid> teamID) {
        PracticeCalendarEntry e;
        e.date = date;
        e.title = QString::fromUtf8(title);
        e.source = source;
        e.teamID = teamID;
        return e;
    };
    using S = PracticeCalendarEntry::Source;
    // Each entry tests one reason to stay or go: source, team, date within the plan. The last two
    // are out of date order, so the sorting shows as well.
    const QList<PracticeCalendarEntry> start{
        existing(local(2025, 3, 4), "old season", S::season, team),
        existing(local(2025, 3, 4), "manual", S::manual, team),
        existing(local(2025, 3, 4), "no team", S::season, std::nullopt),
        existing(local(2025, 3, 4), "other team", S::season, QUuid::createUuid()),
        existing(local(2025, 3, 5), "rest day", S::season, team),
        existing(local(2025, 3, 9), "not in plan", S::season, team),
        existing(local(2025, 3, 6), "imported", S::imported, team),
    };
    // The second day is a rest day. It adds no entry, but its date still belongs to the plan and
    // is cleared of earlier season entries.
    const SeasonPlan plan = planOf({plannedDay(local(2025, 3, 4, 12), Z::en2, 5000),
                                    plannedDay(local(2025, 3, 5, 12), Z::off, std::nullopt)});
    auto list = start;
    EXPECT_EQ(pushSeasonPlan(plan, team, QStringLiteral("T"), {}, list), 1);
    // "old season" and "rest day" are gone. The new entry follows the ones kept on 3/4, and
    // "imported" of 3/6 now stands before "not in plan" of 3/9.
    EXPECT_EQ(titles(list), (QStringList{QStringLiteral("manual"), QStringLiteral("no team"), QStringLiteral("other team"),
                                         QStringLiteral("EN-2 · 5000 yd"), QStringLiteral("imported"),
                                         QStringLiteral("not in plan")}));
    const auto once = titles(list);
    // A second push removes the entry of the first and writes it again, so repeating it does not
    // pile up duplicates.
    EXPECT_EQ(pushSeasonPlan(plan, team, QStringLiteral("T"), {}, list), 1);
    EXPECT_EQ(titles(list), once);

    list = start;
    // Without a team the push replaces season entries that have no team either, and leaves those
    // of a real team alone.
    pushSeasonPlan(plan, std::nullopt, {}, {}, list);
    EXPECT_FALSE(titles(list).contains(QStringLiteral("no team")));
    EXPECT_TRUE(titles(list).contains(QStringLiteral("old season")));

    list = start;
    // A plan without days covers no dates, so nothing is removed.
    EXPECT_EQ(pushSeasonPlan(SeasonPlan{}, team, {}, {}, list), 0);
    EXPECT_EQ(list.size(), start.size());
}

TEST(PushSeasonPlanTest, DaylightSavingWeeksStayOnDayStarts)
{
    std::vector<PlannedDay> days;
    // The dates surround 3/9 and 11/2/2025, when United States clocks change. In such a zone one
    // day has 23 hours and the other 25, so counting back a fixed number of hours would miss
    // midnight.
    for (const QDate d : {QDate(2025, 3, 8), QDate(2025, 3, 9), QDate(2025, 3, 10), QDate(2025, 11, 1),
                          QDate(2025, 11, 2), QDate(2025, 11, 3)})
        days.push_back(plannedDay(local(d.year(), d.month(), d.day(), 12), Z::en1Primary, 3000));
    QList<PracticeCalendarEntry> list;
    EXPECT_EQ(pushSeasonPlan(planOf(days), std::nullopt, {}, {}, list), 6);
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].date.toLocalTime().time(), QTime(0, 0));
        // The dates are given in rising order, so position i in the sorted list belongs to day i
        // of the plan.
        EXPECT_EQ(list[i].date.toLocalTime().date(), days[size_t(i)].date.toLocalTime().date());
    }
}

} // namespace
} // namespace season_plan_test
} // namespace qvl
