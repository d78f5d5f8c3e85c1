// The Attendance page's hub: the team it chooses when it appears, the team
// picker's items, the data window's note and the one-time conversion of
// older daily attendance rows with its toast.

#include "attendance_fixture.h"

#include "views/attendance/attendance_hub_model.h"

#include <gtest/gtest.h>

namespace qvl {

namespace attendance_hub_model_test {
namespace {

// Exercises the hub model's choice of team, its texts and its conversion of old rows against real
// store, navigation and window objects. Each test calls load() to hand the fixture's db to the
// store before it builds a model, so a later edit to db needs another load(). The team is chosen
// and daily rows are converted in appear(), not in the constructor. A second model over the same
// store stands for leaving the page and returning: what a model holds ends with it, while the
// preferences in the database carry over.
class AttendanceHubModelTest : public test::AttendanceFixture {
protected:
    // The model is built straight in the caller's variable, since returning an unnamed temporary
    // involves no copy or move.
    AttendanceHubModel makeModel() { return AttendanceHubModel(store, nav, *dataWindow); }

    void addDailyRows(int count)
    {
        // One row a day, all for Smith, under fresh ids: a count of 37 runs from 1 January to 6
        // February 2024. Rows go into db, so this has to run before load().
        for (int i = 0; i < count; ++i)
            db.attendance.append(AttendanceRecord(QUuid::createUuid(), test::attendanceDay(2024, 1, 1).addDays(i),
                                                  smith.id, true, 0, std::nullopt, QString()));
    }
};

TEST_F(AttendanceHubModelTest, ChoosesTheNavigationTeamElseTheSmallestCodeAndKeepsItsChoice)
{
    load();
    AttendanceHubModel model = makeModel();
    model.appear();
    EXPECT_EQ(model.teamID(), aquatics.id) << "A sorts before B although B is stored first";

    // Aquatics still exists, so the second appear() keeps it; the new navigation team counts only
    // for a model that shows no team yet.
    nav.setTeamID(bears.id);
    model.appear();
    EXPECT_EQ(model.teamID(), aquatics.id) << "a team already shown stays when the page appears again";

    AttendanceHubModel fresh = makeModel();
    fresh.appear();
    EXPECT_EQ(fresh.teamID(), bears.id);

    // The model has to look the id up among the teams before using it. An unknown id falls back to
    // the smallest code, just as no id does.
    nav.setTeamID(QUuid::createUuid()); // names no team
    AttendanceHubModel stale = makeModel();
    stale.appear();
    EXPECT_EQ(stale.teamID(), aquatics.id);
}

TEST_F(AttendanceHubModelTest, APickedTeamIsShownAgainAfterLeavingThePageAndAfterARestart)
{
    load();
    nav.setTeamID(aquatics.id);
    AttendanceHubModel model = makeModel();
    model.appear();
    ASSERT_EQ(model.teamID(), aquatics.id);
    // Counted before the pick, so that the comparison below would show an undo step added by
    // storing the preference.
    const qint64 undoSteps = store.undoStack().count();
    model.pickTeam(bears.id);
    EXPECT_EQ(model.teamID(), bears.id);
    EXPECT_EQ(nav.teamID(), aquatics.id) << "the other pages' team does not follow the pick";
    EXPECT_EQ(store.undoStack().count(), undoSteps) << "a page choice is no step to undo";

    // Leaving the page makes a new one; it shows the pick over the
    // navigation's team.
    AttendanceHubModel again = makeModel();
    again.appear();
    EXPECT_EQ(again.teamID(), bears.id);

    // A restart reads the database from its file.
    const TeamDatabase reread = TeamDatabase::fromJson(store.db().toJson());
    EXPECT_EQ(reread.preferences.attendanceTeamID, bears.id);
    // Swapping in the parsed database whole puts the store where a fresh start would, with nothing
    // left over from the objects in memory.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = reread; }));
    AttendanceHubModel restarted = makeModel();
    restarted.appear();
    EXPECT_EQ(restarted.teamID(), bears.id);

    // Another database keeps its own choice: one without a pick follows the
    // navigation as before.
    db.preferences.attendanceTeamID.reset();
    load();
    AttendanceHubModel other = makeModel();
    other.appear();
    EXPECT_EQ(other.teamID(), aquatics.id);

    // A picked team since deleted is passed over.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        d.preferences.attendanceTeamID = bears.id;
        // Bears is stored first, so this removes the picked team while the preference still holds
        // its id. The choice then passes on to the navigation's team, Aquatics.
        d.teams.removeFirst();
    }));
    AttendanceHubModel afterDelete = makeModel();
    afterDelete.appear();
    EXPECT_EQ(afterDelete.teamID(), aquatics.id);
}

TEST_F(AttendanceHubModelTest, ADeletedTeamLeavesTheEmptyStateUntilThePageAppearsAgain)
{
    load();
    AttendanceHubModel model = makeModel();
    model.appear();
    // Aquatics is stored last and is the team shown. hasTeam() turns false without a call to
    // appear(), so it checks the store's present teams and not just whether an id is set.
    ASSERT_TRUE(store.mutate(QStringLiteral("Delete Team"), [&](TeamDatabase& d) { d.teams.removeLast(); }));
    EXPECT_FALSE(model.hasTeam());
    model.appear();
    EXPECT_EQ(model.teamID(), bears.id);
    EXPECT_TRUE(model.hasTeam());
}

TEST_F(AttendanceHubModelTest, TeamItemsInCodeOrderWithTheirNames)
{
    Team noName;
    noName.code = QStringLiteral("AA");
    Team noCode;
    noCode.name = QStringLiteral("Unnamed Club");
    db.teams.append(noName);
    db.teams.append(noCode);
    load();
    const QList<AttendanceHubTeamItem> items = makeModel().teamItems();
    // The two fixture teams plus the two added. Codes sort as "", "A", "AA", "B"; a team without a
    // name repeats its code on both sides of the dash.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].text, QStringLiteral("Unnamed Club")) << "an empty code sorts first and shows the name";
    EXPECT_EQ(items[1].text, QStringLiteral("A \u2014 Aquatics"));
    EXPECT_EQ(items[2].text, QStringLiteral("AA \u2014 AA"));
    EXPECT_EQ(items[3].text, QStringLiteral("B \u2014 Bears"));
    EXPECT_EQ(items[3].teamID, bears.id);
}

TEST_F(AttendanceHubModelTest, NoTeamsOffersNoTeamsAndAnEmptyNote)
{
    db.teams.clear();
    load();
    AttendanceHubModel model = makeModel();
    model.appear();
    // A single item without an id keeps the picker from being blank, and no team can be chosen
    // through it.
    EXPECT_EQ(model.teamItems(), (QList<AttendanceHubTeamItem>{{std::nullopt, QStringLiteral("No teams")}}));
    EXPECT_FALSE(model.teamID());
    EXPECT_FALSE(model.hasTeam());
    EXPECT_EQ(model.windowNote(), QString());
}

TEST_F(AttendanceHubModelTest, WindowNoteCountsTheTeamsSessions)
{
    load();
    AttendanceHubModel model = makeModel();
    model.appear();
    EXPECT_EQ(model.windowNote(), QStringLiteral("\u00B7 0 sessions"));
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        d.attendanceSessions.append(session(test::attendanceDay(2025, 2, 1), AttendanceSession::am));
    }));
    EXPECT_EQ(model.windowNote(), QStringLiteral("\u00B7 1 session"));
    // Back to zero, so the February session does not turn the ten below into eleven.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d.attendanceSessions.clear(); }));

    // Ten sessions of team A, one a day from 1 March, and one of team B.
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) {
        for (int i = 0; i < 10; ++i)
            d.attendanceSessions.append(session(test::attendanceDay(2025, 3, 1).addDays(i), AttendanceSession::am));
        // A session of Bears within the same ten days; a count that ignored the team would give
        // 11.
        AttendanceSessionEntry other = session(test::attendanceDay(2025, 3, 2), AttendanceSession::am);
        other.teamID = bears.id;
        d.attendanceSessions.append(other);
    }));
    EXPECT_EQ(model.windowNote(), QStringLiteral("\u00B7 10 sessions"));

    // Changed on a copy and set back whole, so the window's other fields keep their values. Of the
    // days 1 to 10 March, the 3rd, 4th and 5th fall inside: 3 of 10.
    DataWindow window = dataWindow->window();
    window.kind = DataWindowKind::custom;
    window.customStart = test::attendanceDay(2025, 3, 3);
    window.customEnd = test::attendanceDay(2025, 3, 5); // the last day counts whole
    dataWindow->setWindow(window);
    EXPECT_EQ(model.windowNote(),
              QStringLiteral("\u00B7 3 of 10 sessions in window \u00B7 statistics start with the window's dates"));
}

TEST_F(AttendanceHubModelTest, ConvertsDailyRowsOncePerPageWithOneToast)
{
    addDailyRows(37);
    load();
    AttendanceHubModel model = makeModel();
    model.appear();
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Attendance converted"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("37 daily attendance records were moved into AM/PM sessions."));
    EXPECT_FALSE(store.lastMessage()->isError);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Migrate Attendance"));
    EXPECT_TRUE(store.db().attendance.isEmpty());

    // Undo brings the rows back; the same page does not convert again, a
    // new one does.
    store.undo();
    // Read after the undo, so a message posted by the undo itself could not be mistaken for a
    // second conversion.
    const QUuid toastID = store.lastMessage()->id;
    model.appear();
    EXPECT_FALSE(store.db().attendance.isEmpty());
    EXPECT_EQ(store.lastMessage()->id, toastID);
    AttendanceHubModel fresh = makeModel();
    fresh.appear();
    EXPECT_TRUE(store.db().attendance.isEmpty());
}

TEST_F(AttendanceHubModelTest, RowsWithoutATeamConvertToNothingAndPostNoToast)
{
    db.teams.clear();
    // With the athletes' team ids cleared as well as the teams, nothing links a row to a team. The
    // conversion then yields no session, and no toast may claim that one was made.
    for (Athlete& a : db.athletes)
        a.teamID.reset();
    addDailyRows(3);
    load();
    AttendanceHubModel model = makeModel();
    model.appear();
    EXPECT_FALSE(store.lastMessage());
    EXPECT_FALSE(model.hasTeam());
}

} // namespace
} // namespace attendance_hub_model_test

} // namespace qvl
