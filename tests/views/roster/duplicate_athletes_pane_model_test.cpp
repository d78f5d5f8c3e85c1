/*
 * Checks how the duplicates pane finds groups of athletes, hides them, merges them and describes
 * their rows, with a scripted answer in place of the question to the user. The model works on a
 * store and keeps its own list of groups: loading searches the store once, and reloading or
 * finishing a merge searches it again, while an undo or an outside edit leaves the list as it was.
 * Groups marked as no duplicates are remembered by the model alone, so a second model on the same
 * store lists them again. Merges go into the store as undo steps, which the tests compare by the
 * saved content.
 */
#include "roster_fixture.h"

#include "views/roster/duplicate_athletes_pane_model.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::at;
using test::athlete;

// Answers the "Merge All" question as told and remembers what was asked.
struct ScriptedConfirm {
    bool answer = true;
    QStringList asked;
    // The function keeps a pointer to this object, so the object must stay in place and outlive
    // the model. In return a test can change the answer between two questions. The second text of
    // the question is not recorded.
    DuplicateAthletesPaneModel::Confirm function()
    {
        return [this](const QString& message, const QString&, const QString& confirm) {
            asked.append(message + QStringLiteral(" / ") + confirm);
            return answer;
        };
    }
};

// The tests rely on the order in which SetUp lists the athletes: Lee A is at index 0, Lee B at 1
// and Park A at 2, and the Lee group is listed before the Park group.
class DuplicatesTest : public ::testing::Test {
protected:
    Team shk = test::team("SHK", "Sharks");
    // Two groups: Lee ×2 on SHK and Park ×3 without a team.
    Athlete leeA = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4), shk.id);
    // Matches Lee A in name, gender and birth date but has no team, so the two form a group across
    // that difference.
    Athlete leeB = athlete("Lee", "Ann", Gender::female, at(2012, 3, 4));
    Athlete parkA = athlete("Park", "Jo", Gender::male, at(2011, 1, 2));
    Athlete parkB = athlete("Park", "Jo", Gender::male, at(2011, 1, 2));
    Athlete parkC = athlete("Park", "Jo", Gender::male, at(2011, 1, 2));
    Athlete loner = athlete("Solo", "Sam", Gender::male);
    test::RosterStore store;
    ScriptedConfirm confirm;

    void SetUp() override
    {
        TeamDatabase db;
        db.teams = {shk};
        db.athletes = {leeA, leeB, parkA, parkB, parkC, loner};
        // Three swims and one entry make Lee B the busier of the pair, and so the one a merge
        // keeps.
        test::giveActivity(db, leeB, 3, 1);
        store.load(db);
    }
};

TEST(DuplicateAthletesPaneModel, WithoutDuplicatesItSaysSoWithAndWithoutScope)
{
    const Team shk = test::team("SHK", "Sharks");
    TeamDatabase db;
    db.teams = {shk};
    db.athletes = {athlete("Lee", "Ann"), athlete("Okafor", "Ben", Gender::male)};
    test::RosterStore store(db);
    ScriptedConfirm confirm;
    // The last case has a scope that names no team in the database. The title then ends without a
    // code, and the message still speaks of a team, because the wording depends on a scope being
    // given and not on the team being found.
    const struct {
        std::optional<QUuid> scope;
        QString title;
        QString message;
    } cases[] = {
        {std::nullopt, QStringLiteral("Find Duplicate Athletes"),
         QStringLiteral("No two athletes look like the same swimmer.")},
        {shk.id, QStringLiteral("Duplicate athletes \u2014 SHK"),
         QStringLiteral("No two athletes on this team look like the same swimmer.")},
        {QUuid::createUuid(), QStringLiteral("Duplicate athletes \u2014 "),
         QStringLiteral("No two athletes on this team look like the same swimmer.")},
    };
    for (const auto& c : cases) {
        DuplicateAthletesPaneModel model(store, c.scope, confirm.function());
        model.loadOnce();
        EXPECT_TRUE(model.loaded());
        EXPECT_EQ(model.title(), c.title);
        EXPECT_EQ(model.emptyMessage(), c.message);
        EXPECT_TRUE(model.visibleGroups().isEmpty());
        EXPECT_EQ(model.footerCount(), QStringLiteral("0 groups"));
        EXPECT_FALSE(model.canMergeAll());
        model.mergeAll();
        EXPECT_TRUE(confirm.asked.isEmpty()) << "nothing to merge asks nothing";
    }
}

TEST_F(DuplicatesTest, MergeAllAsksOnceAndIsOneUndoStep)
{
    // The saved bytes are compared before and after, so a change to any saved part of the database
    // would show, not just one to the athletes.
    const QByteArray before = test::savedContent(store.db());
    DuplicateAthletesPaneModel model(store, std::nullopt, confirm.function());
    model.loadOnce();
    ASSERT_EQ(model.visibleGroups().size(), 2);
    EXPECT_EQ(model.footerCount(), QStringLiteral("2 groups"));

    // Declining must leave no trace: no undo step, no summary and the same saved content. The
    // count in the question covers all members, two Lees and three Parks, and not just the records
    // that would go.
    confirm.answer = false;
    model.mergeAll();
    EXPECT_EQ(confirm.asked, QStringList{QStringLiteral("Merge 2 groups (5 athletes)? / Merge All")});
    EXPECT_EQ(store.undoStack().size(), 0);
    EXPECT_FALSE(model.lastSummary());
    EXPECT_EQ(test::savedContent(store.db()), before);

    confirm.answer = true;
    model.mergeAll();
    ASSERT_TRUE(model.lastSummary());
    EXPECT_EQ(model.lastSummary()->headline, QStringLiteral("Merged 2 groups of duplicate athletes."));
    // Of six athletes one Lee and two Parks go, which leaves a Lee, a Park and the one without a
    // duplicate.
    EXPECT_EQ(store.db().athletes.size(), 3);
    // The busiest record of each group stays.
    EXPECT_TRUE(std::any_of(store.db().athletes.cbegin(), store.db().athletes.cend(),
                            [&](const Athlete& a) { return a.id == leeB.id; }));
    EXPECT_TRUE(model.visibleGroups().isEmpty()) << "the list is searched again after the merge";
    // Both groups are merged in one step, so a single undo brings back all three removed records.
    EXPECT_EQ(store.undoStack().size(), 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge Duplicate Athletes"));

    store.undo();
    EXPECT_EQ(test::savedContent(store.db()), before);
    EXPECT_TRUE(model.visibleGroups().isEmpty()) << "an undo is not followed";
}

TEST_F(DuplicatesTest, HiddenGroupsStayHiddenForThePanesLifeOnly)
{
    DuplicateAthletesPaneModel model(store, std::nullopt, confirm.function());
    model.loadOnce();
    const DuplicateAthleteGroup park = model.visibleGroups().at(1);
    ASSERT_EQ(park.athleteIDs.size(), 3);
    model.markNotDuplicates(park);
    EXPECT_EQ(model.visibleGroups().size(), 1);
    EXPECT_EQ(model.footerCount(), QStringLiteral("1 group"));

    // Searching again finds the Parks once more, but the model still holds them back.
    model.reload();
    EXPECT_EQ(model.visibleGroups().size(), 1);
    model.mergeAll();
    EXPECT_EQ(confirm.asked.last(), QStringLiteral("Merge 1 group (2 athletes)? / Merge All"));
    // Only one Lee is gone, six less one.
    EXPECT_EQ(store.db().athletes.size(), 5) << "the hidden group was left alone";

    // The second model knows nothing of the hidden group. The Lees have been merged by now, so the
    // Parks are its one group.
    DuplicateAthletesPaneModel reopened(store, std::nullopt, confirm.function());
    reopened.loadOnce();
    EXPECT_EQ(reopened.visibleGroups().size(), 1);
    EXPECT_EQ(reopened.visibleGroups().first().id(), park.id());
}

TEST_F(DuplicatesTest, AGroupWhoseMembersChangedIsListedAgain)
{
    QList<QUuid> merged;
    DuplicateAthletesPaneModel model(store, std::nullopt, confirm.function(),
                                     [&](const QUuid& id) { merged.append(id); });
    model.loadOnce();
    const DuplicateAthleteGroup park = model.visibleGroups().at(1);
    model.markNotDuplicates(park);

    // Two of the three are merged elsewhere; the remaining pair is a new group.
    model.startMerge(park);
    // Starting and cancelling a merge changes the pane's state only; the store is untouched until
    // the edit below.
    ASSERT_TRUE(model.merging());
    model.cancelGroupMerge();
    EXPECT_FALSE(model.merging());
    // This merge goes straight to the store, past the pane, which learns of it through
    // finishGroupMerge and then searches again.
    AthleteMergePlan plan;
    plan.survivorID = parkA.id;
    plan.athleteIDs = {parkA.id, parkB.id};
    ASSERT_TRUE(edits::mergeAthletes(store, plan.storePlan()));
    model.finishGroupMerge(parkA.id);
    EXPECT_EQ(merged, QList<QUuid>{parkA.id});
    // The hidden mark belongs to the group of three. Park A and Park C now form a group with other
    // members, so it is listed next to the Lees.
    ASSERT_EQ(model.visibleGroups().size(), 2);
    EXPECT_EQ(model.visibleGroups().at(1).athleteIDs.size(), 2);

    model.finishGroupMerge(std::nullopt);
    EXPECT_EQ(merged.size(), 1) << "no kept athlete, no callback";
}

TEST_F(DuplicatesTest, RowsShowEachAthletesFieldsAndActivity)
{
    // Lee B gets a dangling team and a Reg ID; Lee A's team is real.
    const QUuid gone = QUuid::createUuid();
    // The athletes are reached by their index from SetUp. Lee B now points to a team that does not
    // exist, while Lee A loses both its birth date and its team; the two still count as a group.
    EXPECT_TRUE(store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
        db.athletes[1].teamID = gone;
        db.athletes[1].registrationID = QStringLiteral("R-1");
        db.athletes[0].birthDate.reset();
        db.athletes[0].teamID.reset();
    }));
    DuplicateAthletesPaneModel model(store, std::nullopt, confirm.function());
    model.loadOnce();
    const DuplicateAthleteGroup lee = model.visibleGroups().first();
    EXPECT_EQ(DuplicateAthletesPaneModel::reasonsText(lee), lee.reasons.join(QStringLiteral(" \u00B7 ")));
    const QList<DuplicateAthletesPaneModel::Row> rows = model.rows(lee);
    ASSERT_EQ(rows.size(), 2);
    // The rows are told apart by athlete ID, so the test does not depend on which of the two comes
    // first.
    const auto& noTeam = rows.at(0).athleteID == leeA.id ? rows.at(0) : rows.at(1);
    const auto& dangling = rows.at(0).athleteID == leeB.id ? rows.at(0) : rows.at(1);
    EXPECT_EQ(noTeam.gender, QStringLiteral("F"));
    EXPECT_EQ(noTeam.birthDate, QStringLiteral("no birth date"));
    EXPECT_TRUE(noTeam.birthDateSecondary);
    EXPECT_EQ(noTeam.team, QStringLiteral("no team"));
    EXPECT_TRUE(noTeam.teamSecondary);
    EXPECT_EQ(noTeam.registrationID, QStringLiteral("\u2014"));
    EXPECT_EQ(noTeam.activity, QStringLiteral("0 swims \u00B7 0 entries"));
    EXPECT_EQ(dangling.birthDate, QStringLiteral("3/4/2012"));
    EXPECT_FALSE(dangling.birthDateSecondary);
    // Both rows read "no team", but for different reasons, and the flag for the secondary colour
    // is what tells them apart: it is set when there is no team ID at all.
    EXPECT_EQ(dangling.team, QStringLiteral("no team"));
    EXPECT_FALSE(dangling.teamSecondary) << "a team ID naming no team is shown in the primary colour";
    EXPECT_EQ(dangling.registrationID, QStringLiteral("R-1"));
    EXPECT_EQ(dangling.activity, QStringLiteral("3 swims \u00B7 1 entries"));

    // Taken before the deletion below, so this group still names three athletes when its rows are
    // asked for again.
    const QList<DuplicateAthleteGroup> parks = model.visibleGroups().mid(1);
    ASSERT_EQ(parks.size(), 1);
    EXPECT_EQ(model.rows(parks.first()).first().gender, QStringLiteral("M"));

    // An athlete deleted meanwhile gives no row.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete"), [&](TeamDatabase& db) { db.athletes.removeAt(2); }));
    EXPECT_EQ(model.rows(parks.first()).size(), 2);
}

TEST_F(DuplicatesTest, AScopeListsOnlyGroupsTouchingTheTeam)
{
    DuplicateAthletesPaneModel model(store, shk.id, confirm.function());
    model.loadOnce();
    // One member on the team is enough: Lee A swims for SHK while Lee B has no team, and the group
    // is still listed whole. No Park has a team, so that group is left out.
    ASSERT_EQ(model.visibleGroups().size(), 1);
    EXPECT_TRUE(model.visibleGroups().first().athleteIDs.contains(leeA.id));
    EXPECT_EQ(model.title(), QStringLiteral("Duplicate athletes \u2014 SHK"));
}

} // namespace
} // namespace qvl
