// The weeks view and day pane models: the summary tiles, off-target weeks,
// the adaptation mark, the day chips, and every part of the day's detail.

#include "views/training/season/season_plan_weeks_model.h"

#include "analysis/practice/practice_text.h"
#include "views/training/season/season_plan_colors.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace qvl {
namespace season_plan_weeks_model_test {
namespace {

using namespace SeasonPlanWeeksModel;

// The label carries the yard total, so practices with different totals give different text and a
// test can tell which one a card shows. The single line of work stays the same and is not meant to
// add up to totalYards.
Practice practiceOf(qint64 yards, qint64 minutes = 60)
{
    Practice p;
    p.totalYards = yards;
    p.estimatedMinutes = minutes;
    PracticeSegment s;
    s.label = QStringLiteral("Main ") + QString::number(yards);
    s.lines = {QStringLiteral("10 x 100 free")};
    p.segments.push_back(s);
    return p;
}

// Midnight local time, with dayOfWeek derived from the same date so that the two cannot disagree.
// Session, target, meet and practice keep their defaults until a test sets them.
PlannedDay dayOn(int y, int m, int d, EnergyZone zone)
{
    PlannedDay day;
    day.date = QDateTime(QDate(y, m, d), QTime(0, 0), Qt::LocalTime);
    day.dayOfWeek = PlannedDay::weekdayOf(day.date);
    day.zone = zone;
    return day;
}

// The tiles are weeks, yards and days with a practice, in that order. An empty record gives three
// zeros, not blanks.
TEST(SeasonPlanWeeksModelTest, TilesCountWeeksYardsAndDaysWithAPractice)
{
    EXPECT_EQ(tiles(SeasonPlanRecord()), (Tiles{"0", "0", "0"}));
    SeasonPlanRecord plan;
    PlannedWeek week;
    PlannedDay whole = dayOn(2026, 3, 2, EnergyZone::en2);
    whole.practice = practiceOf(5000);
    PlannedDay emptyTable = dayOn(2026, 3, 3, EnergyZone::en1Primary);
    // The optional is set but its map is empty. Such a day adds no yards and does not count as a
    // day with a practice, so the third tile reads 2 although the week has three days.
    emptyTable.groupedPractices = std::map<TrainingGroup, Practice>();
    PlannedDay split = dayOn(2026, 3, 4, EnergyZone::sprint);
    // The groups swim side by side, so the day counts as their average and not their sum: (3000 +
    // 4001) / 2 = 3500.5, cut to 3500. The odd total is deliberate, because rounding up would show
    // 3501.
    split.groupedPractices = std::map<TrainingGroup, Practice>{{TrainingGroup::sprint, practiceOf(3000)},
                                                               {TrainingGroup::distance, practiceOf(4001)}};
    week.days = {whole, emptyTable, split};
    // The second week has no days and still counts in the weeks tile. The yards are 5000 + 0 +
    // 3500 = 8500.
    plan.weeks = {week, PlannedWeek()};
    EXPECT_EQ(tiles(plan), (Tiles{"2", "8500", "2"}));
    // The empty table's chip shows a blank third line.
    EXPECT_EQ(chip(emptyTable, false).yards, QStringLiteral(" "));
    EXPECT_EQ(chip(split, false).yards, QStringLiteral("3500"));
}

// Fifteen percent of 10000 is 1500, so 8500 and 11500 are still on target and one yard further
// either way is off. A target of 0 or below gives false whatever was planned, while 0 yards
// against a target of 1 is off.
TEST(SeasonPlanWeeksModelTest, OffTargetIsMoreThanFifteenPercentFromATargetOfOneOrMore)
{
    const struct {
        qint64 actual;
        qint64 target;
        bool off;
    } cases[] = {{11500, 10000, false}, {8500, 10000, false}, {11501, 10000, true}, {8499, 10000, true},
                 {0, 10000, true},      {99999, 0, false},    {5, -3, false},        {0, 1, true}};
    for (const auto& c : cases)
        EXPECT_EQ(isOffTarget(c.actual, c.target), c.off) << c.actual << " of " << c.target;
}

TEST(SeasonPlanWeeksModelTest, WeekRowsShowPhaseAdaptationAndSelectedChip)
{
    SeasonPlanRecord plan;
    PlannedWeek week;
    week.weekNumber = 3;
    week.startDate = QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::LocalTime);
    week.phase = SeasonPhase::racePace;
    // The multiplier is the one field in which the two weeks differ, so the adaptation mark on the
    // first row and its absence on the second must come from it: 0.75 is marked, 1.0 is not.
    week.volumeMultiplier = 0.75;
    week.targetWeeklyYards = 10000;
    PlannedDay am = dayOn(2026, 3, 5, EnergyZone::en3);
    am.session = DaySession::am;
    am.practice = practiceOf(4000);
    PlannedDay pm = am;
    // The copy took the morning's ID as well. Without a new one both chips would match the
    // selected ID, and the check that the AM chip is unselected would fail.
    pm.id = QUuid::createUuid();
    pm.session = DaySession::pm;
    // This day has a zone, a meet and a blackout reason at once, to show which of them each part
    // of the chip follows.
    PlannedDay meetOff = dayOn(2026, 3, 7, EnergyZone::recovery);
    meetOff.meet = TrainingMeet();
    meetOff.blackoutReason = QStringLiteral("Travel");
    PlannedDay blackout = dayOn(2026, 3, 8, EnergyZone::off);
    blackout.blackoutReason = QStringLiteral("Thanksgiving");
    week.days = {am, pm, meetOff, blackout};
    PlannedWeek plain = week;
    plain.volumeMultiplier = 1.0;
    plan.weeks = {week, plain};

    // The qualified name is needed: inside its own initializer, plain rows would mean the variable
    // being declared and not the function.
    const std::vector<WeekRow> rows = SeasonPlanWeeksModel::rows(plan, pm.id);
    ASSERT_EQ(rows.size(), 2u);
    const WeekRow& r = rows[0];
    EXPECT_EQ(r.weekNumber, QStringLiteral("3"));
    EXPECT_EQ(r.starts, QStringLiteral("3/2/2026"));
    // A season that starts on a Wednesday: its first week starts then, not
    // on the Monday before; the weeks after start on their Mondays.
    {
        // Work on a copy, since r refers to rows made from the unchanged plan. The first week
        // keeps its stored Monday, March 2, so the 3/4 shown has to come from the setup's start
        // date.
        SeasonPlanRecord midweek = plan;
        midweek.setup.startDate = QDateTime(QDate(2026, 3, 4), QTime(0, 0), Qt::LocalTime);
        midweek.weeks[1].startDate = week.startDate.addDays(7);
        const std::vector<WeekRow> shown = SeasonPlanWeeksModel::rows(midweek, std::nullopt);
        EXPECT_EQ(shown[0].starts, QStringLiteral("3/4/2026"));
        EXPECT_EQ(shown[1].starts, QStringLiteral("3/9/2026"));
    }
    EXPECT_EQ(r.phase, QStringLiteral("Race Pace"));
    // The row holds a pointer to a shared colour and the test compares addresses. phaseColor must
    // therefore return a reference to the same object on each call; an equal copy would not pass.
    EXPECT_EQ(r.phaseColor, &phaseColor(SeasonPhase::racePace));
    EXPECT_TRUE(r.adaptation);
    EXPECT_FALSE(rows[1].adaptation);
    // Both sessions of the Thursday count: 4000 + 4000 = 8000. The meet and blackout days have no
    // practice and add nothing. Against the target of 10000 that is 20 percent short, hence off
    // target.
    EXPECT_EQ(r.actual, QStringLiteral("8000"));
    EXPECT_TRUE(r.offTarget);
    ASSERT_EQ(r.chips.size(), 4u);
    EXPECT_EQ(r.chips[0].weekday, QStringLiteral("Thu AM"));
    EXPECT_EQ(r.chips[1].weekday, QStringLiteral("Thu PM"));
    EXPECT_FALSE(r.chips[0].selected);
    EXPECT_TRUE(r.chips[1].selected);
    EXPECT_EQ(r.chips[0].kind, QStringLiteral("EN-3"));
    // Meet wins over a blackout, takes the ink colour, keeps its zone's tooltip.
    EXPECT_EQ(r.chips[2].kind, QStringLiteral("Meet"));
    EXPECT_EQ(r.chips[2].color, &meetInkColor());
    EXPECT_EQ(r.chips[2].tooltip, QStringLiteral("Active recovery"));
    // With a blackout reason and no meet, an off day reads Off with a star. Having no practice,
    // its yards are a single space and not an empty string.
    EXPECT_EQ(r.chips[3].kind, QStringLiteral("Off*"));
    EXPECT_EQ(r.chips[3].yards, QStringLiteral(" "));
    EXPECT_EQ(r.chips[3].color, &zoneColor(EnergyZone::off));
    EXPECT_EQ(zoneColor(EnergyZone::off).light, QColor(0x8E, 0x8E, 0x93));
    EXPECT_EQ(zoneColor(EnergyZone::en3).dark, QColor(0xF2, 0xB5, 0x44));
}

// The expected titles spell out weekday and month in English, so the default locale is pinned. It
// is shared by the whole process, and TearDown sets the C locale so that later tests do not
// inherit the US one.
class SeasonPlanDayDetailTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // Puts the days, in the order given, into a single week. IDs are copied along, so a test can
    // look a day up by the ID of its own local variable.
    static SeasonPlanRecord planWith(const std::vector<PlannedDay>& days)
    {
        SeasonPlanRecord plan;
        PlannedWeek week;
        week.days = days;
        plan.weeks = {week};
        return plan;
    }
};

// A missing ID and an ID that matches no day both give an empty optional. The last check shows
// that the same plan does answer for an ID it holds.
TEST_F(SeasonPlanDayDetailTest, NoDayOrAnUnknownDayIsPickADay)
{
    const SeasonPlanRecord plan = planWith({dayOn(2026, 3, 4, EnergyZone::en2)});
    EXPECT_FALSE(dayDetail(plan, std::nullopt));
    EXPECT_FALSE(dayDetail(plan, QUuid::createUuid()));
    EXPECT_TRUE(dayDetail(plan, plan.weeks[0].days[0].id));
}

TEST_F(SeasonPlanDayDetailTest, ShowsTitleTargetZoneAndOnePracticeCard)
{
    PlannedDay day = dayOn(2026, 3, 4, EnergyZone::en2);
    day.session = DaySession::am;
    day.targetYards = 5000;
    day.practice = practiceOf(4800, 95);
    // Zone meet, but no meet, practice or target. The parts that depend on those stay empty, and
    // the missing practice alone does not make it a rest day. The title has no session suffix
    // because none was set.
    PlannedDay single = dayOn(2026, 3, 5, EnergyZone::meet);
    single.targetYards = 0;
    const SeasonPlanRecord plan = planWith({day, single});
    const auto d = dayDetail(plan, day.id);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, QStringLiteral("Wednesday, March 4, 2026 — AM"));
    EXPECT_EQ(d->zone, QStringLiteral("EN-2"));
    EXPECT_EQ(d->purpose, QStringLiteral("Threshold"));
    // The planned figure is the practice's totalYards, 4800, and not the target, so the two
    // numbers differ here on purpose.
    EXPECT_EQ(d->targetLine, QStringLiteral("Target 5000 yd · planned 4800 yd"));
    EXPECT_EQ(d->description, zoneDescription(EnergyZone::en2));
    ASSERT_EQ(d->cards.size(), 1u);
    EXPECT_EQ(d->cards[0].title, QStringLiteral("Practice"));
    EXPECT_EQ(d->cards[0].subtitle, QStringLiteral("4800 yd · ~95 min"));
    EXPECT_EQ(d->cards[0].text, practiceText(*day.practice));
    const auto s = dayDetail(plan, single.id);
    EXPECT_EQ(s->title, QStringLiteral("Thursday, March 5, 2026"));
    EXPECT_TRUE(s->targetLine.isEmpty());
    EXPECT_TRUE(s->description.isEmpty());
    EXPECT_TRUE(s->cards.empty());
    EXPECT_TRUE(s->restText.isEmpty());
}

TEST_F(SeasonPlanDayDetailTest, MeetsDaysOffAndRestDays)
{
    // The zone says off but a meet is set. The meet line appears and the rest text is held back;
    // the holiday below has the same zone without a meet and gets the rest text.
    PlannedDay meetOff = dayOn(2026, 3, 7, EnergyZone::off);
    meetOff.meet = TrainingMeet{QUuid::createUuid(), QStringLiteral("County Champs"), meetOff.date, true};
    PlannedDay holiday = dayOn(2026, 11, 26, EnergyZone::off);
    holiday.blackoutReason = QStringLiteral("Thanksgiving");
    PlannedDay dual = dayOn(2026, 3, 8, EnergyZone::meet);
    // The last field is the championship flag. With false the meet line ends after the name,
    // without the bracketed word.
    dual.meet = TrainingMeet{QUuid::createUuid(), QStringLiteral("Dual"), dual.date, false};
    const SeasonPlanRecord plan = planWith({meetOff, holiday, dual});
    const auto m = dayDetail(plan, meetOff.id);
    EXPECT_EQ(m->meetLine, QStringLiteral("Meet: County Champs (championship)"));
    EXPECT_TRUE(m->restText.isEmpty());
    const auto h = dayDetail(plan, holiday.id);
    EXPECT_EQ(h->dayOffLine, QStringLiteral("Day off: Thanksgiving"));
    EXPECT_EQ(h->restText, QStringLiteral("Rest day — no practice."));
    EXPECT_EQ(dayDetail(plan, dual.id)->meetLine, QStringLiteral("Meet: Dual"));
}

TEST_F(SeasonPlanDayDetailTest, GroupCardsReplaceTheDaysPracticeInLabelOrder)
{
    PlannedDay split = dayOn(2026, 3, 4, EnergyZone::sprint);
    // A total that no group has. Once the table has entries this practice gets no card, so a
    // fourth card or a wrong text would show it leaking through.
    split.practice = practiceOf(9999);
    split.groupedPractices = std::map<TrainingGroup, Practice>{{TrainingGroup::sprint, practiceOf(3000)},
                                                               {TrainingGroup::midDistance, practiceOf(4000)},
                                                               {TrainingGroup::im, practiceOf(3500)}};
    PlannedDay emptyTable = dayOn(2026, 3, 5, EnergyZone::en1Primary);
    emptyTable.groupedPractices = std::map<TrainingGroup, Practice>();
    // An empty table does not hide the day's own practice: the detail falls back to one card with
    // the plain title.
    emptyTable.practice = practiceOf(2000);
    const SeasonPlanRecord plan = planWith({split, emptyTable});
    const auto d = dayDetail(plan, split.id);
    ASSERT_EQ(d->cards.size(), 3u);
    // Cards are sorted by the label shown, IM before Mid-Distance before Sprint, which is not the
    // order in which the table above lists them.
    EXPECT_EQ(d->cards[0].title, QStringLiteral("IM"));
    EXPECT_EQ(d->cards[1].title, QStringLiteral("Mid-Distance"));
    EXPECT_EQ(d->cards[2].title, QStringLiteral("Sprint"));
    EXPECT_EQ(d->cards[2].text, practiceText(split.groupedPractices->at(TrainingGroup::sprint)));
    const auto e = dayDetail(plan, emptyTable.id);
    ASSERT_EQ(e->cards.size(), 1u);
    EXPECT_EQ(e->cards[0].title, QStringLiteral("Practice"));
}

} // namespace
} // namespace season_plan_weeks_model_test
} // namespace qvl
