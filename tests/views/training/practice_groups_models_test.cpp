// The practice groups panel and the group editor without widgets: rows,
// add, duplicate, delete with its question and its effect on calendar
// entries, print, and the editor's athlete list, ticks and roster groups.

#include "views/training/pool/practice_groups_models.h"

#include "model/team_database.h"
#include "reports/output/html_report.h"
#include "store/database_store.h"

#include <gtest/gtest.h>

namespace qvl {
namespace practice_groups_models_test {
namespace {

// This records an undo step that changes nothing. If the undo name is still "Marker" after a call,
// the call recorded no step of its own; another name shows that it did.
void markUndo(DatabaseStore& store)
{
    ASSERT_TRUE(store.mutate(QStringLiteral("Marker"), [](TeamDatabase&) { }));
}

PracticeGroup group(const QString& name)
{
    PracticeGroup g;
    g.name = name;
    return g;
}

// The panel works on a real store, and its confirmation question is answered by the fixture. Tests
// check three things: the stored groups, the name of the last undo step, and the question that was
// asked.
class PracticeGroupsPanelTest : public ::testing::Test {
protected:
    DatabaseStore store;
    // Declared after the store because it is built from it; members are initialised in the order
    // they are declared.
    PracticeGroupsPanelModel panel{store};
    // Each question adds two strings, the message and then the detail, so a size of 2 means it was
    // asked once.
    QStringList asked;
    // Read when the question is asked, so a test can refuse first and agree later on the same
    // panel.
    bool answer = true;

    void SetUp() override
    {
        panel.setConfirm([this](const QString& message, const QString& detail) {
            asked << message << detail;
            return answer;
        });
    }
    // Replaces the whole list of groups without an undo step, so the undo name a test checks later
    // comes from the panel's own action.
    void put(const QList<PracticeGroup>& groups)
    {
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.practiceGroups = groups; }));
    }
    QStringList names() const
    {
        QStringList n;
        for (const PracticeGroup& g : panel.groups())
            n << g.name;
        return n;
    }
};

TEST_F(PracticeGroupsPanelTest, AddNamesByCountAndSelectsTheNewGroup)
{
    panel.add();
    EXPECT_EQ(names(), QStringList{QStringLiteral("Group 1")});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Practice Group"));
    const PracticeGroup added = panel.groups().first();
    EXPECT_EQ(panel.selection(), QSet<QUuid>{added.id});
    EXPECT_EQ(panel.detail(), PracticeGroupsPanelModel::Detail::editor);
    EXPECT_EQ(panel.rowDetail(added), QStringLiteral("Mixed · 0 athletes"));

    // The new name is the number of groups plus one. With two groups that gives "Group 3", even
    // though that name is already taken: names need not be unique.
    put({group(QStringLiteral("Group 1")), group(QStringLiteral("Group 3"))});
    panel.add();
    EXPECT_EQ(names().last(), QStringLiteral("Group 3"));
}

TEST_F(PracticeGroupsPanelTest, RowDetailShowsTeamCodeOnlyForAKnownTeam)
{
    Team team;
    team.code = QStringLiteral("LIO");
    PracticeGroup sprint = group(QStringLiteral("Sprint"));
    sprint.canonicalGroup = TrainingGroup::sprint;
    for (int i = 0; i < 12; ++i)
        sprint.athleteIDs.push_back(QUuid::createUuid());
    sprint.teamID = team.id;
    // The same group with a team id that no team has. Neither group is stored: rowDetail works on
    // the group it is given and looks up only the team, so an unknown one simply drops the code.
    PracticeGroup orphan = sprint;
    orphan.teamID = QUuid::createUuid();
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.teams = {team}; }));
    EXPECT_EQ(panel.rowDetail(sprint), QStringLiteral("Sprint · 12 athletes · LIO"));
    EXPECT_EQ(panel.rowDetail(orphan), QStringLiteral("Sprint · 12 athletes"));
}

TEST_F(PracticeGroupsPanelTest, DuplicateCopiesEverythingButIDAndName)
{
    PracticeGroup senior = group(QStringLiteral("Senior 1"));
    senior.athleteIDs = {QUuid::createUuid(), QUuid::createUuid()};
    senior.splitDays = {DayOfWeek::monday, DayOfWeek::friday};
    senior.teamID = QUuid::createUuid();
    senior.canonicalGroup = TrainingGroup::distance;
    put({senior, group(QStringLiteral("Other"))});
    // The second id belongs to no group and is passed over. One group was found, so the undo name
    // is in the singular.
    panel.duplicate({senior.id, QUuid::createUuid()});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Practice Group"));
    // The copy goes to the end of the list, after "Other", and becomes the selection. It is taken
    // by value so that its id and name can be overwritten below; one comparison then covers all
    // the remaining fields.
    PracticeGroup copy = panel.groups().last();
    EXPECT_EQ(copy.name, QStringLiteral("Senior 1 (copy)"));
    EXPECT_EQ(panel.selection(), QSet<QUuid>{copy.id});
    EXPECT_NE(copy.id, senior.id);
    copy.id = senior.id;
    copy.name = senior.name;
    EXPECT_EQ(copy, senior);

    // Copying a copy adds the suffix again and does not number it.
    panel.duplicate(panel.selection());
    EXPECT_EQ(names().last(), QStringLiteral("Senior 1 (copy) (copy)"));
    // Two groups found make the undo name plural. Both copies are selected, which switches the
    // detail side from the editor to the summary for several groups.
    panel.duplicate({panel.groups()[0].id, panel.groups()[1].id});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Practice Groups"));
    EXPECT_EQ(panel.selection().size(), 2);
    EXPECT_EQ(panel.detail(), PracticeGroupsPanelModel::Detail::multiSelection);
    EXPECT_EQ(panel.multiSelectionTitle(), QStringLiteral("2 groups selected"));

    markUndo(store);
    // With no known id nothing is written, so the marker is still the last undo step.
    panel.duplicate({QUuid::createUuid()});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Marker"));
}

TEST_F(PracticeGroupsPanelTest, DeleteAsksThenClearsOnlyTheEntriesGroupLink)
{
    const PracticeGroup senior = group(QStringLiteral("Senior 1"));
    const PracticeGroup other = group(QStringLiteral("Other"));
    PracticeCalendarEntry written;
    written.groupID = senior.id;
    written.body = QStringLiteral("10x100");
    written.teamID = QUuid::createUuid();
    // An old fixed time, so the whole-entry comparison below would show it if deleting the group
    // also touched the time stamp.
    written.updatedAt = QDateTime(QDate(2025, 1, 2), QTime(3, 4), Qt::UTC);
    PracticeCalendarEntry kept;
    kept.groupID = other.id;
    put({senior, other});
    ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) { db.practiceEntries = {written, kept}; }));
    // An id without a group, placed in the selection to show that deleting counts only real groups
    // and still clears the selection fully.
    const QUuid stray = QUuid::createUuid();
    panel.setSelection({senior.id, stray});

    answer = false;
    markUndo(store);
    // The answer is no, so the question is recorded but groups, selection and undo history stay as
    // they were.
    panel.remove({senior.id});
    EXPECT_EQ(asked, (QStringList{QStringLiteral("Delete practice group?"),
                                  QStringLiteral("\"Senior 1\" will be removed. Calendar entries written for it "
                                                 "become whole-team entries.")}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Marker"));
    EXPECT_EQ(panel.groups().size(), 2);
    EXPECT_EQ(panel.selection().size(), 2);

    answer = true;
    // Two ids are passed but only one group exists, so the action name is in the singular.
    panel.remove({senior.id, stray});
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Practice Group"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("Other")});
    EXPECT_TRUE(panel.selection().isEmpty());
    // The expected entry is the original with just the group link removed. Comparing whole entries
    // proves that body, team and time stamp were kept, and the entry of the other group must be
    // equal to its original.
    PracticeCalendarEntry expected = written;
    expected.groupID.reset();
    EXPECT_EQ(store.db().practiceEntries[0], expected);
    EXPECT_EQ(store.db().practiceEntries[1], kept);
    // The group and the entry's link were changed in one step, so a single undo brings both back.
    store.undo();
    EXPECT_EQ(store.db().practiceEntries[0].groupID, senior.id);
    EXPECT_EQ(panel.groups().size(), 2);
}

TEST_F(PracticeGroupsPanelTest, DeletingSeveralCountsTheGroupsFound)
{
    put({group(QStringLiteral("A")), group(QStringLiteral("B")), group(QStringLiteral("C"))});
    // Four ids go in, three of them real, and the question must say 3.
    QSet<QUuid> ids{QUuid::createUuid()};
    for (const PracticeGroup& g : panel.groups())
        ids.insert(g.id);
    panel.remove(ids);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("Delete practice groups?"));
    EXPECT_EQ(asked[1], QStringLiteral("3 practice groups will be removed. Calendar entries written for them become "
                                       "whole-team entries."));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Practice Groups"));

    asked.clear();
    // When no id matches a group the user is not asked at all.
    panel.remove({QUuid::createUuid()});
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(PracticeGroupsPanelTest, PrintOpensTheAllTeamsReportOnce)
{
    put({group(QStringLiteral("Senior 1"))});
    int opened = 0;
    QString title;
    // The opener is replaced by one that counts calls and keeps the title, so print can be checked
    // without showing a report.
    panel.setReportOpener([&](const HTMLReport& report, const TeamDatabase&) {
        ++opened;
        title = report.title;
    });
    panel.print();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(title, QStringLiteral("Practice Groups"));
}

// ----- the editor ----------------------------------------------------------------------

Athlete athlete(const QString& last, const QString& first, const std::optional<QUuid>& team, const QString& code,
                bool inactive = false)
{
    Athlete a;
    a.lastName = last;
    a.firstName = first;
    a.teamID = team;
    a.groupCode = code;
    a.isInactive = inactive;
    // The age appears in the detail text, as in "M 14 LIO AG". The M is what a new athlete starts
    // with, since no sex is set here.
    a.age = 14;
    return a;
}

// The roster is chosen so that each athlete tests one rule. Adams and baker are active Lions in
// SR. Cole is inactive but a member, and Fox is inactive and not one. Dunn is on the other team,
// and Ellis is a member from another roster group.
class PracticeGroupEditorTest : public ::testing::Test {
protected:
    DatabaseStore store;
    Team lions, sharks;
    Athlete adams, baker, cole, dunn, ellis, fox;
    PracticeGroup g = group(QStringLiteral("Senior 1"));

    void SetUp() override
    {
        lions.code = QStringLiteral("LIO");
        sharks.code = QStringLiteral("SHK");
        adams = athlete(QStringLiteral("Adams"), QStringLiteral("Al"), lions.id, QStringLiteral("SR"));
        // The lower-case name checks the sorting: compared by character code it would come after
        // all the capitalised names, while the tests expect it right after Adams.
        baker = athlete(QStringLiteral("baker"), QStringLiteral("Bo"), lions.id, QStringLiteral("SR"));
        cole = athlete(QStringLiteral("Cole"), QStringLiteral("Cy"), lions.id, QStringLiteral("SR"), true);
        dunn = athlete(QStringLiteral("Dunn"), QStringLiteral("Di"), sharks.id, QStringLiteral("SR"));
        ellis = athlete(QStringLiteral("Ellis"), QStringLiteral("Ed"), lions.id, QStringLiteral("AG"));
        fox = athlete(QStringLiteral("Fox"), QStringLiteral("Fi"), lions.id, QStringLiteral("SR"), true);
        g.teamID = lions.id;
        // Deliberately not in name order, so the tests can tell that existing members keep their
        // places and new ones go to the end.
        g.athleteIDs = {ellis.id, cole.id};
        Code sr;
        // A stored code of type group is what makes the roster group command available; the roster
        // test removes it again to see the command go.
        sr.type = CodeType::group;
        sr.code = QStringLiteral("SR");
        ASSERT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& db) {
            db.teams = {lions, sharks};
            // Stored in reverse name order, so a sorted result can only come from the editor.
            db.athletes = QList<Athlete>{fox, ellis, dunn, cole, baker, adams};
            db.practiceGroups = {g};
            db.codes = {sr};
        }));
    }
    // Returns the last names in the order the editor lists them, so the comparisons check the
    // sorting as well as the filter.
    QStringList visible(const PracticeGroupEditorModel& editor) const
    {
        QStringList names;
        for (const Athlete& a : editor.visibleAthletes())
            names << a.lastName;
        return names;
    }
};

TEST_F(PracticeGroupEditorTest, ABlankNameIsRefusedAndTypingIsOneStep)
{
    PracticeGroupEditorModel editor(store, g.id);
    const QString before = editor.group().name;
    // An empty name and one made of spaces are both refused, and the old name stays.
    for (const QString& blank : {QString(), QStringLiteral("  ")})
        EXPECT_FALSE(editor.setName(blank));
    EXPECT_EQ(editor.group().name, before);
    // Two name changes in a row are merged into one undo step, as when a user types letter by
    // letter. The single undo below therefore goes back past "S" to the name before typing began.
    const qsizetype steps = store.undoStack().size();
    EXPECT_TRUE(editor.setName(QStringLiteral("S")));
    EXPECT_TRUE(editor.setName(QStringLiteral("Sprint")));
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Practice Group"));
    store.undo();
    EXPECT_EQ(editor.group().name, before);
}

TEST_F(PracticeGroupEditorTest, VisibleAthletesFollowTeamStatusSearchAndMembersOnly)
{
    PracticeGroupEditorModel editor(store, g.id);
    // Team members and active athletes; the inactive member stays, the
    // inactive non-member does not.
    EXPECT_EQ(visible(editor), (QStringList{"Adams", "baker", "Cole", "Ellis"}));
    EXPECT_EQ(editor.athleteDetail(ellis), QStringLiteral("M 14 LIO AG"));
    // The age counts as unknown when it is zero and there is no birth date to work it out from.
    Athlete ageless = ellis;
    ageless.age = 0;
    ageless.birthDate.reset();
    EXPECT_EQ(editor.athleteDetail(ageless), QStringLiteral("M LIO AG")) << "an unknown age is left out";

    markUndo(store);
    // Without a team, athletes of all teams are listed, so Dunn appears. Fox stays hidden, being
    // inactive and not a member.
    ASSERT_TRUE(editor.setTeamID(std::nullopt));
    EXPECT_EQ(visible(editor), (QStringList{"Adams", "baker", "Cole", "Dunn", "Ellis"}));

    // A member off the new team is hidden but kept and counted.
    ASSERT_TRUE(editor.setTeamID(sharks.id));
    EXPECT_EQ(visible(editor), QStringList{"Dunn"});
    EXPECT_EQ(editor.group().athleteIDs.size(), 2u);
    EXPECT_EQ(editor.athletesHeader(), QStringLiteral("Athletes (2)"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Practice Group"));

    ASSERT_TRUE(editor.setTeamID(lions.id));
    // The filter and the search text are plain fields, read the next time the list is asked for.
    // Neither changes the stored group.
    editor.membersOnly = true;
    EXPECT_EQ(visible(editor), (QStringList{"Cole", "Ellis"}));
    // The search ignores case and the spaces around the text, and it applies on top of the members
    // filter.
    editor.search = QStringLiteral("  ELL ");
    EXPECT_EQ(visible(editor), QStringList{"Ellis"});
}

TEST_F(PracticeGroupEditorTest, TickingRemovesEveryOccurrenceAndAppends)
{
    // Adams is listed twice on purpose, which the editor itself would not produce by adding a
    // roster group.
    ASSERT_TRUE(store.mutateWithoutUndo(
        [&](TeamDatabase& db) { db.practiceGroups[0].athleteIDs = {adams.id, ellis.id, adams.id, cole.id}; }));
    PracticeGroupEditorModel editor(store, g.id);
    markUndo(store);
    // Unticking removes both entries for Adams in one call and keeps the order of the others.
    // Ticking then puts baker at the end, not in name order.
    ASSERT_TRUE(editor.setMember(adams.id, false));
    EXPECT_EQ(editor.group().athleteIDs, (std::vector<QUuid>{ellis.id, cole.id}));
    ASSERT_TRUE(editor.setMember(baker.id, true));
    EXPECT_EQ(editor.group().athleteIDs, (std::vector<QUuid>{ellis.id, cole.id, baker.id}));
    EXPECT_TRUE(editor.isMember(baker.id));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Practice Group"));
}

TEST_F(PracticeGroupEditorTest, RosterGroupAppendsActiveTeamAthletesInNameOrder)
{
    PracticeGroupEditorModel editor(store, g.id);
    ASSERT_TRUE(editor.canAddRosterGroup());
    EXPECT_EQ(PracticeGroupEditorModel::rosterGroupItemTitle(QStringLiteral("SR")),
              QStringLiteral("Add roster group SR"));
    ASSERT_TRUE(editor.addRosterGroup(QStringLiteral("SR")));
    // Adding a roster group has an undo name of its own, unlike ticking one athlete, which reads
    // "Edit Practice Group".
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Group Athletes"));
    // Adams, baker after the members; Cole already in, Fox inactive, Dunn
    // on another team.
    EXPECT_EQ(editor.group().athleteIDs, (std::vector<QUuid>{ellis.id, cole.id, adams.id, baker.id}));

    markUndo(store);
    // All matching athletes are already in, so the list stays at four. The call still succeeds and
    // records a step, which is why the marker is no longer the last one.
    ASSERT_TRUE(editor.addRosterGroup(QStringLiteral("SR")));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Group Athletes"));
    EXPECT_EQ(editor.group().athleteIDs.size(), 4u);
    ASSERT_TRUE(editor.addRosterGroup(QStringLiteral("sr")));
    EXPECT_EQ(editor.group().athleteIDs.size(), 4u);

    ASSERT_TRUE(editor.clear());
    EXPECT_TRUE(editor.group().athleteIDs.empty());
    EXPECT_FALSE(editor.canClear());
    // The command depends on the codes stored in the database. The athletes still carry "SR", but
    // that alone does not make it available.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& db) { db.codes.clear(); }));
    EXPECT_FALSE(editor.canAddRosterGroup());
}

TEST_F(PracticeGroupEditorTest, AMissingGroupReadsNewGroupAndWritesNothing)
{
    // No group has this id, as when the group is deleted while its editor is open. Reading then
    // gives a default group named "New Group" instead of failing.
    PracticeGroupEditorModel editor(store, QUuid::createUuid());
    EXPECT_EQ(editor.group().name, QStringLiteral("New Group"));
    EXPECT_EQ(editor.group().canonicalGroup, TrainingGroup::mixed);
    markUndo(store);
    // A copy of the whole database, to prove that the refused edits changed neither the groups nor
    // the time of the last update.
    const TeamDatabase before = store.db();
    // The name is not blank, so the refusal can only come from the missing group. In the same way
    // adams and "SR" exist, and the other calls fail for that reason alone.
    EXPECT_FALSE(editor.setName(QStringLiteral("X")));
    EXPECT_FALSE(editor.setMember(adams.id, true));
    EXPECT_FALSE(editor.addRosterGroup(QStringLiteral("SR")));
    EXPECT_FALSE(editor.clear());
    EXPECT_EQ(store.db().practiceGroups, before.practiceGroups);
    EXPECT_EQ(store.db().updatedAt, before.updatedAt);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Marker"));
}

} // namespace
} // namespace practice_groups_models_test
} // namespace qvl
