// The Attendance calendar: what each day cell draws and says, moving
// between months and days, choosing the day's session, the season dates
// (no undo step), All Present and adding sessions with their undo.

#include "attendance_fixture.h"

#include "model/dates.h"
#include "views/attendance/attendance_calendar_model.h"

#include <gtest/gtest.h>

namespace qvl {

namespace attendance_calendar_model_test {
namespace {

// Drives the calendar model without widgets, over the fixture's store and a clock fixed at 4 March
// 2025. A test first shapes the fixture's `db`, then calls load(), then builds a model. From there
// it changes data through the model or the store and reads everything back from the model. The
// model is not told about an undo or redo, so those tests also check that its answers are worked
// out from the store when they are asked for.
class AttendanceCalendarModelTest : public test::AttendanceFixture {
protected:
    // The clock is a lambda that reads the fixture's `now` at each call, so "today" does not
    // depend on the day the tests run. It captures `this`, so a model must not outlive its test.
    AttendanceCalendarModel makeModel(const QUuid& team)
    {
        return AttendanceCalendarModel(store, team, [this] { return now; });
    }

    // Returns a reference into `cells`, so the caller has to keep the vector alive in a variable.
    // A day that is missing fails the test but still returns the first cell, which lets the other
    // checks run; `cells` must therefore not be empty.
    static const AttendanceDayCell& cellOn(const std::vector<AttendanceDayCell>& cells, const QDate& day)
    {
        // The date is compared without its time, and a cell that has no date is passed over
        // instead of being dereferenced.
        for (const AttendanceDayCell& cell : cells)
            if (cell.date && cell.date->date() == day)
                return cell;
        ADD_FAILURE() << "no cell for " << day.toString(Qt::ISODate).toStdString();
        return cells.front();
    }

    // Writes to the fixture's `db` and not to the store, so it is called before load(). Either end
    // may be nullopt, which is how a half-set season is made.
    void setSeason(std::optional<QDateTime> start, std::optional<QDateTime> end)
    {
        for (Team& t : db.teams)
            if (t.id == aquatics.id) {
                t.seasonStart = start;
                t.seasonEnd = end;
            }
    }
};

TEST_F(AttendanceCalendarModelTest, StartsOnTodaysMonthWithTodaySelected)
{
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    // A month is held as midnight of its first day and the selected day as midnight of that day,
    // whatever time the clock shows.
    EXPECT_EQ(model.month(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(model.selectedDate(), QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    EXPECT_FALSE(model.selectedSessionID());
    EXPECT_FALSE(model.note());
    EXPECT_EQ(model.weekdaySymbols().size(), 7);
    // The grid is six whole weeks, 6 x 7 = 42 cells, so days of the months before and after fill
    // it up.
    EXPECT_EQ(model.cells().size(), 42u);
    // March 2025 begins on a Saturday: six days of February lead.
    EXPECT_EQ(model.cells().front().date->date(), QDate(2025, 2, 23));
}

TEST_F(AttendanceCalendarModelTest, DayCellsFollowTheirRules)
{
    setSeason(test::attendanceDay(2025, 3, 20), test::attendanceDay(2025, 3, 10)); // stored reversed
    db.attendanceSessions = {session(test::attendanceDay(2025, 3, 10), AttendanceSession::am),
                             session(test::attendanceDay(2025, 3, 11), AttendanceSession::am),
                             session(test::attendanceDay(2025, 3, 11), AttendanceSession::pm),
                             session(test::attendanceDay(2025, 3, 12), AttendanceSession::am),
                             session(test::attendanceDay(2025, 3, 12), AttendanceSession::pm)};
    // Same day and same PM slot as an earlier session but at another hour: it still counts as a
    // third one, so neither the hour nor a repeated slot folds sessions together.
    AttendanceSessionEntry third = session(test::attendanceDay(2025, 3, 12, 18), AttendanceSession::pm);
    db.attendanceSessions.append(third); // a third session on the 12th
    // The other team's session falls on the 13th, where the aquatics calendar has to show no dot
    // and no count.
    AttendanceSessionEntry bearsSession = session(test::attendanceDay(2025, 3, 13), AttendanceSession::am);
    bearsSession.teamID = bears.id;
    db.attendanceSessions.append(bearsSession);
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    // A snapshot of the cells. The selection made further down does not change it, which is why
    // the cells are fetched again there.
    const std::vector<AttendanceDayCell> cells = model.cells();

    struct Case {
        QDate day;
        AttendanceDayBackground background;
        AttendanceDayNumberRole number;
        bool bold;
        int dots;
        QString count;
    };
    // The season runs from the 10th to the 20th once its ends are put in order, so the 9th and the
    // 21st are the nearest days outside it. One or two sessions are drawn as dots; the three on
    // the 12th give no dots and the text "3" instead.
    const Case cases[] = {
        // today and selected: the selection's full accent wins, bold white number
        {QDate(2025, 3, 4), AttendanceDayBackground::selected, AttendanceDayNumberRole::selected, true, 0, {}},
        {QDate(2025, 2, 23), AttendanceDayBackground::none, AttendanceDayNumberRole::otherMonth, false, 0, {}},
        {QDate(2025, 3, 9), AttendanceDayBackground::none, AttendanceDayNumberRole::plain, false, 0, {}},
        // both ends of a reversed season are in it
        {QDate(2025, 3, 10), AttendanceDayBackground::inSeason, AttendanceDayNumberRole::inSeason, false, 1, {}},
        {QDate(2025, 3, 11), AttendanceDayBackground::inSeason, AttendanceDayNumberRole::inSeason, false, 2, {}},
        {QDate(2025, 3, 12), AttendanceDayBackground::inSeason, AttendanceDayNumberRole::inSeason, false, 0,
         QStringLiteral("3")},
        {QDate(2025, 3, 13), AttendanceDayBackground::inSeason, AttendanceDayNumberRole::inSeason, false, 0, {}},
        {QDate(2025, 3, 20), AttendanceDayBackground::inSeason, AttendanceDayNumberRole::inSeason, false, 0, {}},
        {QDate(2025, 3, 21), AttendanceDayBackground::none, AttendanceDayNumberRole::plain, false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        const AttendanceDayCell& cell = cellOn(cells, c.day);
        EXPECT_EQ(cell.background(), c.background);
        EXPECT_EQ(cell.numberRole(), c.number);
        EXPECT_EQ(cell.bold(), c.bold);
        EXPECT_EQ(cell.dotCount(), c.dots);
        EXPECT_EQ(cell.countText(), c.count);
    }
    // The tooltip names only what is out of the ordinary: the 11th is in season and gets just its
    // count, while the 4th has no sessions and gets just the season remark.
    EXPECT_EQ(cellOn(cells, QDate(2025, 3, 11)).tooltip,
              fullDateText(test::attendanceDay(2025, 3, 11)) + QStringLiteral(", 2 sessions recorded"));
    EXPECT_EQ(cellOn(cells, QDate(2025, 3, 4)).tooltip,
              fullDateText(test::attendanceDay(2025, 3, 4)) + QStringLiteral(", outside season"));

    // Selecting a day of April keeps March shown; the day keeps its shade
    // even though it is of another month, and today is only lightly shaded.
    model.selectDay(test::attendanceDay(2025, 4, 2, 15));
    EXPECT_EQ(model.month(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    // The time of day is dropped: 15:00 on 2 April is kept as midnight.
    EXPECT_EQ(model.selectedDate(), QDateTime(QDate(2025, 4, 2), QTime(0, 0)));
    // 2 April can be looked up although March is shown: 42 days from 23 February reach 5 April.
    // Without those trailing days cellOn would report a missing cell.
    const std::vector<AttendanceDayCell> after = model.cells();
    EXPECT_EQ(cellOn(after, QDate(2025, 4, 2)).background(), AttendanceDayBackground::selected);
    // Being selected outranks being in another month, or the number would have the otherMonth role
    // here.
    EXPECT_EQ(cellOn(after, QDate(2025, 4, 2)).numberRole(), AttendanceDayNumberRole::selected);
    EXPECT_EQ(cellOn(after, QDate(2025, 3, 4)).background(), AttendanceDayBackground::today);
    EXPECT_EQ(cellOn(after, QDate(2025, 3, 4)).numberRole(), AttendanceDayNumberRole::plain);
}

TEST_F(AttendanceCalendarModelTest, HelpTextForEveryCount)
{
    load();
    // The ID matches no team, so the texts below can depend only on the arguments: the day, the
    // session count and whether it is in season.
    AttendanceCalendarModel model = makeModel(QUuid::createUuid()); // a team that is gone
    const QDateTime d = test::attendanceDay(2025, 6, 1);
    const QString full = fullDateText(d);
    // Zero sessions add nothing, one takes the singular and two the plural; the season remark
    // comes last and only when the flag is false.
    EXPECT_EQ(model.dayHelpText(d, 0, true), full);
    EXPECT_EQ(model.dayHelpText(d, 1, true), full + QStringLiteral(", 1 session recorded"));
    EXPECT_EQ(model.dayHelpText(d, 2, false), full + QStringLiteral(", 2 sessions recorded, outside season"));
    // With no team there are no season dates, so no day is in season and there is no start to go
    // to.
    EXPECT_FALSE(model.isInSeason(d));
    EXPECT_FALSE(model.canGoToSeasonStart());
}

TEST_F(AttendanceCalendarModelTest, MonthStepsTodayAndSeasonStart)
{
    // A start without an end: enough for the jump to the season start, but not enough to make any
    // day in season.
    setSeason(test::attendanceDay(2024, 9, 15), std::nullopt);
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    EXPECT_FALSE(model.isInSeason(test::attendanceDay(2024, 9, 20))) << "no end, no season";
    ASSERT_TRUE(model.canGoToSeasonStart());
    model.goToSeasonStart();
    EXPECT_EQ(model.month(), QDateTime(QDate(2024, 9, 1), QTime(0, 0)));
    EXPECT_EQ(model.selectedDate(), QDateTime(QDate(2024, 9, 15), QTime(0, 0)));

    // Crosses a year backwards: nine months before September 2024 is December 2023. The next step
    // crosses it forwards, from December 2023 to February 2024.
    model.shiftMonth(-9);
    EXPECT_EQ(model.month(), QDateTime(QDate(2023, 12, 1), QTime(0, 0)));
    model.shiftMonth(2);
    EXPECT_EQ(model.month(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    EXPECT_EQ(model.selectedDate(), QDateTime(QDate(2024, 9, 15), QTime(0, 0))) << "months move alone";

    // Used here to put up a note, so that the last check shows goToToday() taking it away along
    // with the old day.
    ASSERT_TRUE(model.markAllPresent());
    ASSERT_TRUE(model.note());
    model.goToToday();
    EXPECT_EQ(model.month(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    EXPECT_EQ(model.selectedDate(), QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    EXPECT_FALSE(model.note());
}

TEST_F(AttendanceCalendarModelTest, SeasonEditsAreNamedSteps)
{
    load();
    // An edit with an empty body still makes an undo step. It puts a step with another name below
    // the season edits, so the name and count checked next must come from those edits.
    ASSERT_TRUE(store.mutate(QStringLiteral("Link Workout"), [](TeamDatabase&) {}));
    AttendanceCalendarModel model = makeModel(aquatics.id);
    model.setSeasonDate(AttendanceSeasonEnd::start, test::attendanceDay(2025, 1, 6));
    model.setSeasonDate(AttendanceSeasonEnd::end, test::attendanceDay(2025, 5, 30));
    EXPECT_EQ(model.seasonDate(AttendanceSeasonEnd::start), test::attendanceDay(2025, 1, 6));
    EXPECT_TRUE(model.isInSeason(now));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Team"));
    // One step for Link Workout and one for each of the two dates: the start and the end are not
    // merged into one step.
    EXPECT_EQ(store.undoStack().size(), 3);
    // The same date again is no step.
    model.setSeasonDate(AttendanceSeasonEnd::end, test::attendanceDay(2025, 5, 30));
    EXPECT_EQ(store.undoStack().size(), 3);
    // Clearing one end is enough to end the season: `now` lay between 6 January and 30 May, and
    // with the end gone it is no longer in season though the start remains.
    model.setSeasonDate(AttendanceSeasonEnd::end, std::nullopt);
    EXPECT_FALSE(model.seasonDate(AttendanceSeasonEnd::end));
    EXPECT_FALSE(model.isInSeason(now));

    AttendanceCalendarModel gone = makeModel(QUuid::createUuid());
    // Taken as a copy, so the comparison shows that an edit for a team that does not exist leaves
    // the stored teams as they were.
    const TeamDatabase before = store.db();
    gone.setSeasonDate(AttendanceSeasonEnd::start, now);
    EXPECT_EQ(store.db().teams, before.teams);
}

TEST_F(AttendanceCalendarModelTest, AllPresentOnAnEmptyDayMakesOneSessionAndChoosesIt)
{
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    EXPECT_EQ(model.daySummary(), QStringLiteral("No attendance taken"));
    EXPECT_EQ(model.missingSlots(), (QList<AttendanceSession>{AttendanceSession::am, AttendanceSession::pm}));
    EXPECT_EQ(model.emptyMessage(), QStringLiteral("Add an AM or PM session for ") + screenDateText(now)
                                        + QStringLiteral(", or use All Present to mark the whole roster in one step."));

    ASSERT_TRUE(model.markAllPresent());
    EXPECT_EQ(model.note(), QStringLiteral("All athletes marked present."));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark All Present"));
    ASSERT_EQ(model.daySessions().size(), 1);
    // With no session on the day and no preference set, All Present creates the AM one and leaves
    // PM among the missing slots.
    EXPECT_EQ(model.daySessions().first().session, AttendanceSession::am);
    EXPECT_EQ(model.selectedSessionID(), model.daySessions().first().id);
    EXPECT_EQ(model.shownSessionID(), model.daySessions().first().id);
    EXPECT_EQ(model.daySummary(), QStringLiteral("1 session recorded"));
    EXPECT_EQ(model.missingSlots(), (QList<AttendanceSession>{AttendanceSession::pm}));
    ASSERT_EQ(model.segments().size(), 1);
    // The title is built from the marks: the roster's three athletes are all present and bring one
    // point each.
    EXPECT_EQ(model.segments().first().title, QStringLiteral("AM \u2014 3 of 3 present \u00B7 3 points"));
}

TEST_F(AttendanceCalendarModelTest, AllPresentOverBothSessionsAndAddingOne)
{
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    ASSERT_TRUE(model.addSession(AttendanceSession::pm));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add PM Session"));
    // The dereference relies on addSession() having chosen the session it made. The ID is kept to
    // recognise the PM session later, after others come and go.
    const QUuid pm = *model.selectedSessionID();
    EXPECT_EQ(model.missingSlots(), (QList<AttendanceSession>{AttendanceSession::am}));

    ASSERT_TRUE(model.addSession(AttendanceSession::am));
    EXPECT_EQ(model.missingSlots(), QList<AttendanceSession>{});
    EXPECT_EQ(model.daySummary(), QStringLiteral("2 sessions recorded"));
    // PM is chosen by hand, since the last session added was AM; All Present then has to mark both
    // without moving that choice.
    model.selectSession(pm);
    ASSERT_TRUE(model.markAllPresent());
    EXPECT_EQ(model.note(), QStringLiteral("All athletes marked present (2 sessions)."));
    EXPECT_EQ(model.selectedSessionID(), pm) << "the chosen session stays chosen";

    // Adding clears the note; undoing an added session brings its button
    // back and shows the session that is left.
    store.undo(); // Mark All Present
    store.undo(); // Add AM Session
    EXPECT_EQ(model.missingSlots(), (QList<AttendanceSession>{AttendanceSession::am}));
    ASSERT_TRUE(model.addSession(AttendanceSession::am));
    EXPECT_FALSE(model.note());
    // Takes back the second Add AM Session. The model is not told, yet shownSessionID() must
    // already give the PM session, without a call to syncSelectedSession() first.
    store.undo();
    ASSERT_EQ(model.segments().size(), 1);
    EXPECT_EQ(model.shownSessionID(), pm) << "a session under the bar, never the empty state";
}

// Undo and Redo of All Present on an empty day: the session it made is shown
// again with the bar, and the empty state only while there is none.
TEST_F(AttendanceCalendarModelTest, RedoOfAllPresentShowsTheSessionItMade)
{
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    ASSERT_TRUE(model.markAllPresent());
    // Kept before the undo, because the redo must bring back the same session under the same ID
    // and not a new one like it.
    const QUuid made = model.daySessions().first().id;
    store.undo();
    EXPECT_TRUE(model.segments().isEmpty());
    EXPECT_FALSE(model.shownSessionID());
    model.syncSelectedSession(); // a redraw with no session chooses none
    store.redo();
    ASSERT_EQ(model.segments().size(), 1);
    EXPECT_EQ(model.shownSessionID(), made);
}

TEST_F(AttendanceCalendarModelTest, ATeamChangeKeepsTheDayAndChoosesThatTeamsSession)
{
    AttendanceSessionEntry bearsPM = session(now, AttendanceSession::pm);
    bearsPM.teamID = bears.id;
    // Both sessions are on today's date but differ in team and slot, so picking by day alone could
    // choose the wrong one.
    db.attendanceSessions = {session(now, AttendanceSession::am), bearsPM};
    load();
    AttendanceCalendarModel model = makeModel(aquatics.id);
    model.syncSelectedSession();
    EXPECT_EQ(model.selectedSessionID(), db.attendanceSessions[0].id);
    // Moves the shown month away from the selected day. The session chosen next must come from 4
    // March, the day, and not from April, the month on screen.
    model.shiftMonth(1);
    model.setTeamID(bears.id);
    EXPECT_EQ(model.selectedSessionID(), bearsPM.id);
    EXPECT_EQ(model.month(), QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
    EXPECT_EQ(model.selectedDate(), QDateTime(QDate(2025, 3, 4), QTime(0, 0)));
    Team cats;
    // Added straight to the store, since load() has already run. The team has no sessions, so
    // changing to it must drop the Bears' session and leave nothing chosen.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.teams.append(cats); }));
    model.setTeamID(cats.id);
    EXPECT_FALSE(model.selectedSessionID());
}

} // namespace
} // namespace attendance_calendar_model_test

} // namespace qvl
