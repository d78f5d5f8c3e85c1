// The setup form's cards after "Season" apart from their widgets: meets
// offered and added, the two-a-day kinds and dates, days off from presets,
// equipment blackouts, the phase-bounds table and the plan's pool, each
// through the form's two write paths (field writes without an undo step,
// named undoable edits).

#include "views/training/season/season_setup_form_model.h"

#include "model/facility_setup.h"
#include "common/test_store.h"

#include <gtest/gtest.h>

#include <map>

namespace qvl {
namespace season_setup_cards_model_test {
namespace {

// Takes an optional time of day, because these tests check when a time is kept and when a date is
// cut to midnight.
QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime);
}

// Seeds one plan and drives the form model directly, with no widgets. Writes go in through the
// model and are checked by reading the plan back from the store, so a test sees what was saved and
// not what the model remembers.
class SeasonSetupCardsTest : public ::testing::Test {
protected:
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    // This copy keeps the seeded values and is not updated by later writes. Tests use its id and
    // its original season dates as expected values, and read the current state through stored and
    // setup.
    SeasonPlanRecord plan;

    void SetUp() override
    {
        plan.name = QStringLiteral("Spring");
        // The season starts at 6:00 and ends at 20:00, not at midnight, so a lost time of day
        // shows up in the comparisons.
        plan.setup.startDate = local(2025, 3, 1, 6, 0);
        plan.setup.endDate = local(2025, 5, 31, 20, 0);
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.seasonPlans = {plan}; }));
    }
    // Returns a reference into the store, which shows whatever the last write left. Tests copy the
    // part they need when a value has to survive the next edit.
    const SeasonPlanRecord& stored() const { return store.db().seasonPlans.front(); }
    const SeasonSetup& setup() const { return stored().setup; }
    // Moves the season without an undo step, so it doesn't disturb the steps a test looks at. The
    // fixture's plan keeps the old dates.
    void setSeason(const QDateTime& start, const QDateTime& end)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.seasonPlans.front().setup.startDate = start;
            db.seasonPlans.front().setup.endDate = end;
        }));
    }
    // Makes a meet of the database's own kind. The setup keeps a different type, TrainingMeet,
    // which the form fills from one of these.
    Meet dbMeet(const QString& name, const QDateTime& start)
    {
        Meet meet;
        meet.name = name;
        meet.startDate = start;
        return meet;
    }
};

// ----- meets --------------------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, MeetsInsideTheSeasonAreOfferedByExactInstants)
{
    SeasonSetupFormModel form(store, plan.id);
    EXPECT_TRUE(form.meetsInSeason().empty());
    EXPECT_EQ(SeasonSetupFormModel::noMeetsInSeasonText(),
              QStringLiteral("No meets in this database fall inside the season"));

    // Four meets sit on the edges: exactly at the start and the end, which count as inside, and
    // one second beyond each, which don't. Comparing days alone would also let the outer two in.
    const Meet atEnd = dbMeet(QStringLiteral("At end"), plan.setup.endDate);
    const Meet late = dbMeet(QStringLiteral("Late"), plan.setup.endDate.addSecs(1));
    const Meet atStart = dbMeet(QStringLiteral("At start"), plan.setup.startDate);
    const Meet early = dbMeet(QStringLiteral("Early"), plan.setup.startDate.addSecs(-1));
    const Meet spring = dbMeet(QStringLiteral("Spring Open"), local(2025, 3, 4, 9, 0));
    const Meet sameDay = dbMeet(QStringLiteral("Same start"), local(2025, 3, 4, 9, 0));
    // The order stored is deliberately mixed. The offer is sorted by start time, and the two meets
    // that both start on 4 March at 9:00 keep the order they have here.
    ASSERT_TRUE(store.mutateWithoutUndo(
        [&](TeamDatabase& db) { db.meets = {atEnd, late, spring, atStart, early, sameDay}; }));
    QStringList offered;
    for (const Meet& meet : form.meetsInSeason())
        offered << meet.name;
    EXPECT_EQ(offered, QStringList({"At start", "Spring Open", "Same start", "At end"}));
    EXPECT_EQ(SeasonSetupFormModel::meetMenuTitle(spring), QStringLiteral("3/4/2025  Spring Open"));
}

TEST_F(SeasonSetupCardsTest, AddingMeetsMakesNamedStepsAndCopiesWithoutALink)
{
    SeasonSetupFormModel form(store, plan.id);
    form.addBlankMeet();
    form.addBlankMeet();
    ASSERT_EQ(setup().meets.size(), size_t(2));
    // A blank meet starts with the name "Meet" on the season's first moment, and not as a
    // championship, so the form has a complete row to show at once.
    for (const TrainingMeet& meet : setup().meets) {
        EXPECT_EQ(meet.name, QStringLiteral("Meet"));
        EXPECT_EQ(meet.date, plan.setup.startDate);
        EXPECT_FALSE(meet.isChampionshipMeet);
    }
    EXPECT_NE(setup().meets[0].id, setup().meets[1].id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Meet"));

    // Starts at the same instant as the season, like the blank meets, so that the sort below has
    // nothing but ties to settle.
    const Meet open = dbMeet(QStringLiteral("Spring Open"), local(2025, 3, 1, 6, 0));
    form.addMeet(open);
    form.addMeet(open);
    ASSERT_EQ(setup().meets.size(), size_t(4));
    // The copy gets an id of its own, and adding the same meet twice gives two separate rows.
    // Editing or removing one cannot reach the other or the meet in the database.
    EXPECT_NE(setup().meets[2].id, open.id);
    EXPECT_NE(setup().meets[2].id, setup().meets[3].id);
    EXPECT_EQ(setup().meets[3].name, QStringLiteral("Spring Open"));
    // All four share the season's first moment: listed in the order added.
    std::vector<QUuid> listed;
    for (const TrainingMeet& meet : form.sortedMeets())
        listed.push_back(meet.id);
    // With four equal dates, a sort that is not stable could shuffle the rows each time the list
    // is read.
    EXPECT_EQ(listed, (std::vector<QUuid>{setup().meets[0].id, setup().meets[1].id, setup().meets[2].id,
                                          setup().meets[3].id}));
}

TEST_F(SeasonSetupCardsTest, MeetRowsWriteNamedStepsAndRemovalUndoesWhole)
{
    SeasonSetupFormModel form(store, plan.id);
    form.addBlankMeet();
    const QUuid id = setup().meets.front().id;
    const int steps = int(store.undoStack().size());
    form.setMeetName(id, QStringLiteral("County"));
    form.setMeetDay(id, QDate(2025, 4, 12));
    form.setMeetChampionship(id, true);
    // Three different fields make three steps even though the steps share one name. Merging
    // happens for repeated writes to one field, as with typing.
    EXPECT_EQ(int(store.undoStack().size()), steps + 3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Season Setup"));
    // Copied on purpose: the meet is removed next, and the copy is what the undo has to bring
    // back.
    const TrainingMeet edited = setup().meets.front();
    EXPECT_EQ(edited.name, QStringLiteral("County"));
    EXPECT_EQ(edited.date, local(2025, 4, 12, 6, 0)); // the time of day stays
    EXPECT_TRUE(edited.isChampionshipMeet);

    form.removeMeet(id);
    EXPECT_TRUE(setup().meets.empty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Meet"));
    // A row of the removed meet reads a blank meet and writes nothing.
    EXPECT_NE(form.meet(id).id, id);
    const quint64 revision = store.revision();
    form.setMeetName(id, QStringLiteral("ghost"));
    EXPECT_TRUE(setup().meets.empty());
    EXPECT_EQ(store.revision(), revision) << "a write that changes nothing makes no edit";
    // The write to the removed meet left no step, so this single undo reaches the removal. The
    // meet must come back equal to its copy, edits included.
    store.undo(); // back before the removal
    ASSERT_EQ(setup().meets.size(), size_t(1));
    EXPECT_EQ(setup().meets.front(), edited);
}

// ----- two-a-days ---------------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, ChoosingAKindStartsFromItsStartingValue)
{
    SeasonSetupFormModel form(store, plan.id);
    EXPECT_EQ(form.twoADayKind(), TwoADayKind::off);
    form.setTwoADayKind(TwoADayKind::specific);
    // Three dates are stored so that there is something to lose when the kind changes.
    for (int d : {3, 4, 5})
        form.addTwoADayDate(local(2025, 3, d, 12));
    EXPECT_EQ(setup().twoADaySchedule.summary(), QStringLiteral("3 dates"));
    // Leaving a kind discards its value. Coming back to the list of dates starts from zero dates
    // and not from the three added before.
    form.setTwoADayKind(TwoADayKind::off);
    form.setTwoADayKind(TwoADayKind::specific);
    EXPECT_TRUE(form.sortedTwoADayDates().empty());
    EXPECT_EQ(setup().twoADaySchedule.summary(), QStringLiteral("0 dates"));

    form.setRecurringWeekdays({DayOfWeek::friday});
    // Passing through the range kind discards the stored weekdays, Friday included. Recurring then
    // opens with its own starting value, Monday and Wednesday.
    form.setTwoADayKind(TwoADayKind::range);
    form.setTwoADayKind(TwoADayKind::recurring);
    EXPECT_EQ(form.recurringWeekdays(), (std::set<DayOfWeek>{DayOfWeek::monday, DayOfWeek::wednesday}));
    EXPECT_EQ(setup().twoADaySchedule.summary(), QStringLiteral("Mon Wed"));
    // Clearing the weekdays leaves the kind at recurring with no days; it does not fall back to
    // off.
    form.setRecurringWeekdays({});
    EXPECT_EQ(form.twoADayKind(), TwoADayKind::recurring);
    EXPECT_EQ(setup().twoADaySchedule.summary(), QStringLiteral("No days"));
    // Kind changes are field writes: "Edit Season Setup" steps.
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Season Setup"));
    EXPECT_EQ(rawValue(TwoADayKind::recurring), QStringLiteral("Every week on\u2026"));
}

TEST_F(SeasonSetupCardsTest, DateRangeStartsWithTwoWeeksCutAtTheSeasonEnd)
{
    // The starting range ends thirteen days after the season's start, so it covers fourteen days,
    // or at the season's end if that comes first. From 1 March that gives 14 March, but a season
    // ending on 10 March cuts it there.
    const struct {
        QDateTime start, end;
        QDateTime rangeEnd;
    } cases[] = {
        {local(2025, 3, 1), local(2025, 5, 31), local(2025, 3, 14)},
        {local(2025, 3, 1), local(2025, 3, 10), local(2025, 3, 10)},
        {local(2025, 3, 1), local(2025, 2, 20), local(2025, 2, 20)}, // end before start
        // Across the change to summer time the local time of day stays.
        {local(2025, 3, 2, 6, 0).toUTC(), local(2025, 6, 1), local(2025, 3, 15, 6, 0)},
    };
    SeasonSetupFormModel form(store, plan.id);
    for (const auto& c : cases) {
        setSeason(c.start, c.end);
        // Going through off makes the next choice a real change of kind, so each case gets a fresh
        // range and not the one left by the case before.
        form.setTwoADayKind(TwoADayKind::off);
        form.setTwoADayKind(TwoADayKind::range);
        const TwoADaySchedule::Range range = form.twoADayRangeParts();
        EXPECT_EQ(range.start, c.start) << c.end.toString().toStdString();
        EXPECT_EQ(range.end, c.rangeEnd) << c.end.toString().toStdString();
        EXPECT_TRUE(range.weekdays.empty());
    }
    setSeason(local(2025, 3, 1), local(2025, 5, 31));
    form.setTwoADayKind(TwoADayKind::off);
    form.setTwoADayKind(TwoADayKind::range);
    // An empty set of weekdays means no restriction here and reads as "every day". For the
    // recurring kind the same empty set reads as "No days".
    EXPECT_EQ(setup().twoADaySchedule.summary(), QStringLiteral("3/1/2025 \u2013 3/14/2025, every day"));
    // "From" after "Through" is stored as picked; the other parts stay.
    form.setRangeWeekdays({DayOfWeek::tuesday});
    // 2 April lies after the stored end, 14 March. The model neither swaps the two nor moves the
    // end along, and the weekday set stays as it was.
    form.setRangeStartDay(QDate(2025, 4, 2));
    const TwoADaySchedule::Range range = form.twoADayRangeParts();
    EXPECT_EQ(range.start, local(2025, 4, 2));
    EXPECT_EQ(range.end, local(2025, 3, 14));
    EXPECT_EQ(range.weekdays, std::set<DayOfWeek>{DayOfWeek::tuesday});
}

TEST_F(SeasonSetupCardsTest, AddedDatesAreDaysListedAscendingEachAddAStep)
{
    SeasonSetupFormModel form(store, plan.id);
    form.setTwoADayKind(TwoADayKind::specific);
    const qsizetype steps = store.undoStack().size();
    // The two times fall on the same day, and both are cut to midnight. The list holds one date,
    // yet each call still leaves its own undo step.
    form.addTwoADayDate(local(2025, 5, 20, 9, 0));
    form.addTwoADayDate(local(2025, 5, 20, 17, 0));
    EXPECT_EQ(store.undoStack().size(), steps + 2);
    EXPECT_EQ(form.sortedTwoADayDates(), (std::vector<QDateTime>{local(2025, 5, 20)}));
    // Added after 20 May but listed before it, so the list is sorted when read and not shown in
    // the order of adding.
    form.addTwoADayDate(local(2025, 5, 3, 15, 30));
    EXPECT_EQ(form.sortedTwoADayDates(), (std::vector<QDateTime>{local(2025, 5, 3), local(2025, 5, 20)}));
    // Adding while another kind is stored starts a list of dates.
    form.setTwoADayKind(TwoADayKind::recurring);
    form.addTwoADayDate(local(2025, 4, 1, 8, 0));
    EXPECT_EQ(form.twoADayKind(), TwoADayKind::specific);
    // The two dates in May are gone: the change to recurring had already dropped them, and adding
    // a date began a new list.
    EXPECT_EQ(form.sortedTwoADayDates(), (std::vector<QDateTime>{local(2025, 4, 1)}));

    // Removing the last date leaves an empty list, and the undo brings the date back along with
    // it.
    form.removeTwoADayDate(local(2025, 4, 1));
    EXPECT_TRUE(form.sortedTwoADayDates().empty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Two-a-Day"));
    store.undo();
    EXPECT_EQ(form.sortedTwoADayDates(), (std::vector<QDateTime>{local(2025, 4, 1)}));
}

// ----- days off -----------------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, PresetsAddOneDayOnTheSeasonStartWithTheirUntranslatedReason)
{
    // The season is moved before the presets are added, because a new row of days off copies the
    // season's start, 7:00 included.
    setSeason(local(2025, 9, 1, 7, 0), local(2025, 12, 19));
    SeasonSetupFormModel form(store, plan.id);
    // Just four texts are translated. The others come back unchanged, which is how the Team Travel
    // preset can be expected in English further down.
    const std::map<QString, QString> german{{"Winter Break", "Winterferien"},
                                            {"Thanksgiving", "Erntedank"},
                                            {"Custom", "Eigene"},
                                            {"Both", "Beides"}};
    form.setTranslate([&](const QString& text) {
        const auto found = german.find(text);
        return found == german.end() ? text : found->second;
    });
    const auto presets = form.daysOffPresetRows();
    // The count is asserted first because the checks after it read rows 5 and 7 by index.
    ASSERT_EQ(presets.size(), 8);
    EXPECT_EQ(presets[0], std::make_pair(QStringLiteral("Winterferien"), DateBlackout::Preset::winterBreak));
    EXPECT_EQ(presets[5].first, QStringLiteral("Team Travel (no pool)"));
    EXPECT_EQ(presets[7].first, QStringLiteral("Eigene"));
    EXPECT_EQ(form.restSpacingRows()[3].first, QStringLiteral("Beides"));

    form.addDateBlackout(DateBlackout::Preset::thanksgiving);
    // The same preset is added twice on purpose, giving two rows that differ in nothing but their
    // ids.
    form.addDateBlackout(DateBlackout::Preset::thanksgiving);
    form.addDateBlackout(DateBlackout::Preset::winterBreak);
    form.addDateBlackout(DateBlackout::Preset::custom);
    const std::vector<DateBlackout> added = setup().constraints.dateBlackouts;
    ASSERT_EQ(added.size(), size_t(4));
    for (const DateBlackout& b : added) {
        EXPECT_EQ(b.startDate, local(2025, 9, 1, 7, 0));
        EXPECT_EQ(b.endDate, local(2025, 9, 1, 7, 0));
    }
    // The menu shows "Erntedank", but the plan stores the English word. A stored plan therefore
    // doesn't depend on the language in use when the row was added.
    EXPECT_EQ(added[0].reason, QStringLiteral("Thanksgiving"));
    EXPECT_EQ(added[1].reason, QStringLiteral("Thanksgiving"));
    EXPECT_NE(added[0].id, added[1].id);
    EXPECT_EQ(added[2].reason, QStringLiteral("Winter Break"));
    // The custom preset stores no reason at all and does not write its own label into the field.
    EXPECT_TRUE(added[3].reason.isEmpty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Days Off"));

    // Removal goes by id. Matching on reason and dates would hit the first Thanksgiving row as
    // well, and that one has to stay.
    form.removeDateBlackout(added[1].id);
    ASSERT_EQ(setup().constraints.dateBlackouts.size(), size_t(3));
    EXPECT_EQ(setup().constraints.dateBlackouts[0], added[0]);
    EXPECT_EQ(setup().constraints.dateBlackouts[1], added[2]);
    EXPECT_EQ(setup().constraints.dateBlackouts[2], added[3]);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Days Off"));
}

TEST_F(SeasonSetupCardsTest, RestSpacingAndRowEditsAreStoredAsSteps)
{
    SeasonSetupFormModel form(store, plan.id);
    form.addDateBlackout(DateBlackout::Preset::examWeek);
    const QUuid id = setup().constraints.dateBlackouts.front().id;
    const qsizetype steps = store.undoStack().size();
    const quint64 revision = store.revision();
    form.setRestSpacing(RestDaySpacing::both);
    // Each pass hands over the full text so far, the way a text field reports every key.
    for (const QString& typed : {QStringLiteral("F"), QStringLiteral("Fi"), QStringLiteral("Fin")})
        form.setDateBlackoutReason(id, typed);
    // An end day before the start is stored as picked. The day changes to 1 February while the
    // time stays at 6:00.
    form.setDateBlackoutEndDay(id, QDate(2025, 2, 1)); // before the start: kept
    // The spacing, the reason typed key by key, the end day: three steps.
    EXPECT_EQ(store.undoStack().size(), steps + 3);
    // Five writes reach the store: one for the spacing, three for the keys and one for the end
    // day. The undo stack grows by three, as the three keys are folded into one step.
    EXPECT_EQ(store.revision(), revision + 5);
    EXPECT_EQ(setup().constraints.restSpacing, RestDaySpacing::both);
    const DateBlackout b = setup().constraints.dateBlackouts.front();
    EXPECT_EQ(b.reason, QStringLiteral("Fin"));
    EXPECT_EQ(b.endDate, local(2025, 2, 1, 6, 0));
    EXPECT_EQ(b.startDate, local(2025, 3, 1, 6, 0));
    // Undo takes back one step at a time: the end day, the reason, the
    // spacing, then the add.
    store.undo();
    EXPECT_EQ(setup().constraints.dateBlackouts.front().reason, QStringLiteral("Fin"));
    store.undo();
    store.undo();
    EXPECT_EQ(setup().constraints.restSpacing, RestDaySpacing::noBackToBackHard);
    EXPECT_EQ(setup().constraints.dateBlackouts.size(), size_t(1));
    // The fourth undo reaches the add itself, so editing a new row was never merged into the step
    // that made it.
    store.undo();
    EXPECT_TRUE(setup().constraints.dateBlackouts.empty());
}

// ----- equipment blackouts ------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, EquipmentBlackoutsAddEditAndRemove)
{
    SeasonSetupFormModel form(store, plan.id);
    form.addEquipmentBlackout();
    form.addEquipmentBlackout();
    std::vector<EquipmentBlackout> added = setup().constraints.equipmentBlackouts;
    ASSERT_EQ(added.size(), size_t(2));
    EXPECT_NE(added[0].id, added[1].id);
    // A new row covers just the season's first day and names no equipment, leaving the coach to
    // fill in the rest.
    for (const EquipmentBlackout& b : added) {
        EXPECT_EQ(b.startDate, plan.setup.startDate);
        EXPECT_EQ(b.endDate, plan.setup.startDate);
        EXPECT_TRUE(b.items.empty());
        EXPECT_TRUE(b.reason.isEmpty());
    }
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Equipment Blackout"));
    form.setEquipmentItems(added[1].id, {EquipmentItem::bucket});
    // The call replaces the whole set, so the bucket has to be passed again next to the fins or it
    // would be lost.
    form.setEquipmentItems(added[1].id, {EquipmentItem::bucket, EquipmentItem::fins});
    form.setEquipmentReason(added[1].id, QStringLiteral("Pool deck work"));
    form.setEquipmentStartDay(added[1].id, QDate(2025, 4, 1));
    // Read again after the edits, since the first copy still holds the blank rows. The second row,
    // as edited, must then survive the removal of the first unchanged.
    added = setup().constraints.equipmentBlackouts;
    form.removeEquipmentBlackout(added[0].id);
    ASSERT_EQ(setup().constraints.equipmentBlackouts.size(), size_t(1));
    EXPECT_EQ(setup().constraints.equipmentBlackouts.front(), added[1]);
    EXPECT_EQ(added[1].items, (std::set<EquipmentItem>{EquipmentItem::fins, EquipmentItem::bucket}));
    EXPECT_EQ(added[1].startDate, local(2025, 4, 1, 6, 0));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Equipment Blackout"));
}

TEST_F(SeasonSetupCardsTest, UndoAfterAddAndTypingTakesBackTheTypingThenTheAdd)
{
    SeasonSetupFormModel form(store, plan.id);
    form.addEquipmentBlackout();
    // Typing straight after an add, into the row just added, is the case where a merge would be
    // easiest. It must stay a step of its own, or one undo would take the row away with the text.
    form.setEquipmentReason(setup().constraints.equipmentBlackouts.front().id, QStringLiteral("Fins lost"));
    store.undo();
    ASSERT_EQ(setup().constraints.equipmentBlackouts.size(), size_t(1));
    EXPECT_NE(setup().constraints.equipmentBlackouts.front().reason, QStringLiteral("Fins lost"));
    store.undo();
    EXPECT_TRUE(setup().constraints.equipmentBlackouts.empty());
}

// ----- phase bounds -------------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, EditingABoundStoresTheWholeEffectiveRow)
{
    // With the row missing from the plan, the form has to fall back to the default bounds. The 75
    // minutes read below come from there.
    ASSERT_TRUE(store.mutateWithoutUndo(
        [](TeamDatabase& db) { db.seasonPlans.front().setup.constraints.phaseBounds.erase("Taper"); }));
    SeasonSetupFormModel form(store, plan.id);
    EXPECT_EQ(form.phaseBound(SeasonPhase::taper, PhaseBoundField::maxPracticeMinutes), 75);
    const quint64 revision = store.revision();
    (void)form.phaseBound(SeasonPhase::racePace, PhaseBoundField::minDailyYards);
    EXPECT_EQ(store.revision(), revision); // showing writes nothing
    form.setPhaseBound(SeasonPhase::taper, PhaseBoundField::maxPracticeMinutes, 80);
    // One number was entered, but the full row is stored: minimum and maximum minutes, then daily
    // yards, then weekly yards. The other five values are the defaults that were already in
    // effect, so later reads of the row are complete.
    EXPECT_EQ(setup().constraints.phaseBounds.at("Taper"), (PhaseBounds{45, 80, 1500, 4000, 6000, 16000}));
    // A minimum above its maximum, and a negative number, as entered.
    form.setPhaseBound(SeasonPhase::generalPrep, PhaseBoundField::minWeeklyYards, 90000);
    form.setPhaseBound(SeasonPhase::generalPrep, PhaseBoundField::minPracticeMinutes, -5);
    EXPECT_EQ(setup().constraints.phaseBounds.at("General Prep"), (PhaseBounds{-5, 150, 3500, 8000, 90000, 40000}));
    EXPECT_EQ(form.phaseBound(SeasonPhase::generalPrep, PhaseBoundField::minWeeklyYards), 90000);
    // Each measure has two columns, minimum and maximum, with the heading over the first and a
    // blank over the second.
    EXPECT_EQ(form.phaseBoundsHeader(),
              QStringList({"Phase", "Minutes", "", "Daily yards", "", "Weekly yards", ""}));
}

TEST_F(SeasonSetupCardsTest, ResetLeavesExactlyTheDefaultRowsAndUndoes)
{
    SeasonSetupFormModel form(store, plan.id);
    form.setPhaseBound(SeasonPhase::transition, PhaseBoundField::maxDailyYards, 7000);
    // Adds a row under a name the defaults don't have. Resetting the known phases one by one would
    // leave it behind; the reset has to replace the whole table.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) {
        db.seasonPlans.front().setup.constraints.phaseBounds["Off Season"] = PhaseBounds{1, 2, 3, 4, 5, 6};
    }));
    const std::map<QString, PhaseBounds> before = setup().constraints.phaseBounds;
    form.resetPhaseBounds();
    EXPECT_EQ(setup().constraints.phaseBounds, PhaseBounds::defaults());
    EXPECT_EQ(setup().constraints.phaseBounds.size(), size_t(5));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Reset Phase Bounds"));
    // The undo must bring back both the edited transition row and the extra one, not just the five
    // known phases.
    store.undo();
    EXPECT_EQ(setup().constraints.phaseBounds, before);
}

// ----- pool and groups ----------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, DefaultPoolAndTheLaneGroupsLine)
{
    SeasonSetupFormModel form(store, plan.id);
    EXPECT_EQ(setup().poolSetup.totalLanes, 6);
    EXPECT_EQ(setup().poolSetup.defaultSwimmerCount, 24);
    EXPECT_FALSE(form.hasLaneGroups());
    EXPECT_TRUE(form.noLaneGroupsText().startsWith(QStringLiteral("No lane-by-lane groups: every practice")));
    // The values after the id are the lane, the group and the number of swimmers, which the line
    // prints as "2 Sprint (5)".
    LaneAssignment sprint{QUuid::createUuid(), 2, TrainingGroup::sprint, 5};
    LaneAssignment distance{QUuid::createUuid(), 1, TrainingGroup::distance, 4};
    LaneAssignment mid{QUuid::createUuid(), 2, TrainingGroup::midDistance, 3};
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        // Lane 2 is stored before lane 1, so the expected line shows that the text is ordered by
        // lane.
        db.seasonPlans.front().setup.poolSetup.laneAssignments = {sprint, distance};
    }));
    EXPECT_TRUE(form.hasLaneGroups());
    EXPECT_EQ(form.laneGroupsLine(), QStringLiteral("Lane groups: 1 Distance (4) \u00b7 2 Sprint (5)"));
    ASSERT_TRUE(store.mutateWithoutUndo(
        [&](TeamDatabase& db) { db.seasonPlans.front().setup.poolSetup.laneAssignments.push_back(mid); }));
    EXPECT_EQ(form.laneGroupsLine(),
              QStringLiteral("Lane groups: 1 Distance (4) \u00b7 2 Sprint (5) \u00b7 2 Mid-Distance (3)"));
}

TEST_F(SeasonSetupCardsTest, SteppersLandInTheirRanges)
{
    SeasonSetupFormModel form(store, plan.id);
    // Lanes are held to 1 to 12 and swimmers to 1 to 300. Asking for 13 gives 12 lanes but 13
    // swimmers, 0 is raised to 1 for both, and 301 becomes 12 and 300. 7 fits both and passes
    // unchanged.
    const struct {
        qint64 asked, lanes, swimmers;
    } cases[] = {{13, 12, 13}, {0, 1, 1}, {301, 12, 300}, {7, 7, 7}};
    for (const auto& c : cases) {
        form.setTotalLanes(c.asked);
        form.setSwimmerCount(c.asked);
        EXPECT_EQ(setup().poolSetup.totalLanes, c.lanes) << c.asked;
        EXPECT_EQ(setup().poolSetup.defaultSwimmerCount, c.swimmers) << c.asked;
    }
}

TEST_F(SeasonSetupCardsTest, CopyReplacesThePoolKeepsSplitDaysAndUndoes)
{
    SeasonSetupFormModel form(store, plan.id);
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
        // Lane groups are put in first so that the copy has something to clear and the undo
        // something to restore.
        db.seasonPlans.front().setup.poolSetup.laneAssignments = {{QUuid::createUuid(), 3, TrainingGroup::im, 6}};
    }));
    form.setGroupSplitDays({DayOfWeek::tuesday, DayOfWeek::thursday});
    form.setTotalLanes(9);
    const PoolSetup before = setup().poolSetup;

    // No facility setup: the default pool, so the split row would hide.
    form.copyFacilitySetup();
    // Without a facility setup the copy still replaces the pool, lane groups included, with a
    // default one; it does not leave the old pool standing.
    EXPECT_EQ(setup().poolSetup, PoolSetup());
    EXPECT_FALSE(form.hasLaneGroups());
    // The split days are stored beside the pool and not inside it, so replacing the pool leaves
    // them alone.
    EXPECT_EQ(setup().groupSplitDays, (std::set<DayOfWeek>{DayOfWeek::tuesday, DayOfWeek::thursday}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Copy Facility Setup"));
    store.undo();
    EXPECT_EQ(setup().poolSetup, before);

    // Lanes, swimmers and the lane group all differ from the defaults, so a copy that fell back to
    // the default pool would fail on each of them.
    FacilitySetup facility;
    facility.totalLanes = 8;
    facility.defaultSwimmerCount = 30;
    const LaneAssignment lane{QUuid::createUuid(), 1, TrainingGroup::sprint, 4};
    facility.laneAssignments = {lane};
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.facilitySetup = facility; }));
    form.copyFacilitySetup();
    EXPECT_EQ(setup().poolSetup.totalLanes, 8);
    EXPECT_EQ(setup().poolSetup.defaultSwimmerCount, 30);
    EXPECT_EQ(setup().poolSetup.laneAssignments, std::vector<LaneAssignment>{lane});
    EXPECT_EQ(setup().groupSplitDays, (std::set<DayOfWeek>{DayOfWeek::tuesday, DayOfWeek::thursday}));
}

// ----- a plan that is gone ------------------------------------------------------------------

TEST_F(SeasonSetupCardsTest, AGonePlanTakesNamedStepsThatChangeNothing)
{
    // The id is a new one that no stored plan has, as when a plan is deleted while its form is
    // still open. Calls must neither crash nor touch the plan that does exist.
    SeasonSetupFormModel form(store, QUuid::createUuid());
    const QList<SeasonPlanRecord> before = store.db().seasonPlans;
    const qsizetype steps = store.undoStack().size();
    form.addBlankMeet();
    form.addDateBlackout(DateBlackout::Preset::springBreak);
    form.addEquipmentBlackout();
    form.addTwoADayDate(local(2025, 3, 3));
    form.resetPhaseBounds();
    form.copyFacilitySetup();
    form.setPhaseBound(SeasonPhase::taper, PhaseBoundField::maxDailyYards, 1);
    form.setTwoADayKind(TwoADayKind::recurring);
    // The six named edits, from the blank meet to the facility copy, each leave a step even though
    // nothing changes. The phase bound and the kind are field writes, which leave none when they
    // change nothing, so the total is six and not eight.
    EXPECT_EQ(store.undoStack().size(), steps + 6);
    EXPECT_EQ(store.db().seasonPlans, before);
    EXPECT_TRUE(form.sortedMeets().empty());
    // The bound reads as the default 4000, not the 1 just written: the write went nowhere, and a
    // missing plan shows default values.
    EXPECT_EQ(form.phaseBound(SeasonPhase::taper, PhaseBoundField::maxDailyYards), 4000);
}

} // namespace
} // namespace season_setup_cards_model_test
} // namespace qvl
