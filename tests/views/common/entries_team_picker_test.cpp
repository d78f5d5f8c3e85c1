/*
 * Checks how a team is picked for a meet's entries: the rules of defaultTeamID, the
 * EntriesTeamPicker that applies them, and the helpers that label and sort the teams. The picker
 * tests share a fixture with three sources of state: a store for the database, a NavigationState
 * for the current team, and a UserDefaults file for the team remembered per meet. A picker is
 * given its meet first and binds a team once appear() is called. From then on a new meet, a call
 * to setTeamID or a choice in the combo box can change the bound team, and the tests read the
 * effect back from the picker, the navigation state and the defaults.
 */
#include "app/navigation_state.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "common/test_store.h"
#include "views/common/entries_team_picker.h"
#include "views/common/per_meet_memory.h"

#include <QComboBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace {

// Sets no id, yet the tests tell teams apart by id, so they rely on each new Team having an id of
// its own.
Team team(const char* code, const char* name = "")
{
    Team t;
    t.code = QString::fromUtf8(code);
    t.name = QString::fromUtf8(name);
    return t;
}

// An entry can name its team directly, point to it through the athlete, or do neither; the
// optional arguments cover these forms.
MeetEntry entry(const QUuid& meetID, std::optional<QUuid> teamID, std::optional<QUuid> athleteID = std::nullopt)
{
    MeetEntry e;
    e.meetID = meetID;
    e.teamID = teamID;
    e.athleteID = athleteID;
    return e;
}

class TeamPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its defaults file.
        ASSERT_TRUE(dir.isValid());
        defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("d.ini")));
    }

    // Replaces the whole database in one change; whatever an earlier call put there is gone.
    void setDatabase(const TeamDatabase& db)
    {
        EXPECT_TRUE(store.mutateWithoutUndo([&](TeamDatabase& d) { d = db; }));
    }

    // Members are destroyed in reverse order, so the directory must stay declared before the
    // defaults whose file lies in it. Likewise ownedStore must come before the reference taken
    // from it.
    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    qvl::test::OwnedStore ownedStore;
    qvl::StoreFace& store = ownedStore.face();
    NavigationState nav;
    const Team sharks = team("SHRK", "Sharks");
    const Team rays = team("RAYS", "Rays");
    // Never added to a database's teams here: its id stands for a team that was deleted.
    const Team gone = team("GONE", "Disbanded");
    Meet meet;
};

TEST_F(TeamPickerTest, TheDefaultTeamOfAMeetComesFromTheFirstRuleThatGivesOne)
{
    Athlete raySwimmer;
    raySwimmer.teamID = rays.id;
    // The second team must not count. If it did, this swimmer's entry would bring in sharks beside
    // rays, and the case that expects rays would see two teams.
    raySwimmer.team2ID = sharks.id;
    Athlete teamless;
    struct Case {
        const char* what;
        QList<Team> teams;
        std::optional<QUuid> remembered;
        QList<MeetEntry> entries;
        std::optional<QUuid> expected;
    };
    // Every case but the second lists two teams, so the rule of the only team cannot supply the
    // answer by accident. A deleted team is treated differently by source: remembered, it is
    // passed over; named by all the entries, it is still returned.
    const Case cases[] = {
        {"the remembered team wins over the meet's entries", {sharks, rays}, sharks.id,
         {entry(meet.id, rays.id)}, sharks.id},
        {"a remembered team that was deleted gives way to the only team", {rays}, gone.id, {}, rays.id},
        {"entries that all count for one team, directly or by the athlete's primary team", {sharks, rays},
         std::nullopt, {entry(meet.id, rays.id), entry(meet.id, std::nullopt, raySwimmer.id)}, rays.id},
        {"entries of a team the database no longer has", {sharks, rays}, std::nullopt,
         {entry(meet.id, gone.id), entry(meet.id, gone.id)}, gone.id},
        {"entries of two teams", {sharks, rays}, std::nullopt, {entry(meet.id, sharks.id), entry(meet.id, rays.id)},
         std::nullopt},
        {"entries without any team add nothing", {sharks, rays}, std::nullopt,
         {entry(meet.id, std::nullopt, teamless.id), entry(meet.id, std::nullopt)}, std::nullopt},
        {"another meet's entries do not count", {sharks, rays}, std::nullopt,
         {entry(QUuid::createUuid(), sharks.id)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        db.teams = c.teams;
        db.athletes = {raySwimmer, teamless};
        db.meets = {meet};
        db.entries = c.entries;
        // The defaults outlive each pass of the loop, so a team remembered for one case would
        // otherwise carry over to the next.
        defaults->remove(QStringLiteral("entries.teamByMeet"));
        if (c.remembered)
            rememberTeam(c.remembered, meet.id, *defaults);
        // Built only after the database is filled, since the index is made from its contents.
        const DatabaseIndex index(db);
        EXPECT_EQ(defaultTeamID(meet.id, db, index, *defaults), c.expected);
    }
}

TEST_F(TeamPickerTest, TheTeamFollowsTheMeetAndEveryChangeIsRemembered)
{
    TeamDatabase db;
    db.teams = {sharks, rays};
    Meet second;
    db.meets = {meet, second};
    // The second meet's only entry is for rays, which makes rays its default although two teams
    // exist.
    db.entries = {entry(second.id, rays.id)};
    setDatabase(db);
    rememberTeam(sharks.id, meet.id, *defaults);

    EntriesTeamPicker picker(store, nav, nullptr, defaults.get());
    picker.setMeetID(meet.id);
    EXPECT_EQ(picker.teamID(), std::nullopt) << "nothing happens before the picker is on screen";
    picker.appear();
    EXPECT_EQ(picker.teamID(), sharks.id);
    EXPECT_EQ(nav.teamID(), sharks.id);

    // A new meet brings its own default, which is remembered from then on.
    picker.setMeetID(second.id);
    EXPECT_EQ(picker.teamID(), rays.id);
    EXPECT_EQ(rememberedTeamID(second.id, *defaults), rays.id);
    EXPECT_EQ(nav.teamID(), rays.id);

    // Setting the team it already holds writes nothing.
    QStringList writes;
    // Connected only now, so the writes made while the picker appeared and changed meets are not
    // counted.
    QObject::connect(defaults.get(), &UserDefaults::changed, defaults.get(), [&writes](const QString& key) { writes << key; });
    picker.setTeamID(rays.id);
    EXPECT_EQ(writes.count(), 0);

    // "Choose a team…" forgets the meet's team and leaves the navigation
    // state's team alone.
    ASSERT_EQ(picker.comboBox()->itemText(0), QStringLiteral("Choose a team…"));
    // Setting the index from code does not emit activated, which QComboBox keeps for the user's
    // choices, so the test emits it itself.
    picker.comboBox()->setCurrentIndex(0);
    Q_EMIT picker.comboBox()->activated(0);
    EXPECT_EQ(picker.teamID(), std::nullopt);
    EXPECT_EQ(rememberedTeamID(second.id, *defaults), std::nullopt);
    EXPECT_EQ(nav.teamID(), rays.id);

    // The list: teams by code, shown with their names.
    QStringList items;
    // The database holds sharks before rays; the list must still show RAYS first.
    for (int i = 0; i < picker.comboBox()->count(); ++i)
        items << picker.comboBox()->itemText(i);
    EXPECT_EQ(items, (QStringList{QStringLiteral("Choose a team…"), QStringLiteral("RAYS — Rays"),
                                  QStringLiteral("SHRK — Sharks")}));
}

TEST_F(TeamPickerTest, ADeletedRememberedTeamIsPassedOverAndItsMemoryStaysUnlessTheBoundTeamChanges)
{
    TeamDatabase db;
    db.teams = {sharks, rays};
    db.meets = {meet};
    setDatabase(db);
    rememberTeam(gone.id, meet.id, *defaults);

    // No other default and no team bound: the bound team stays none, so the
    // stale memory is not touched.
    EntriesTeamPicker picker(store, nav, nullptr, defaults.get());
    picker.setMeetID(meet.id);
    picker.appear();
    EXPECT_EQ(picker.teamID(), std::nullopt);
    EXPECT_EQ(rememberedTeamID(meet.id, *defaults), gone.id);

    // With only one team left, that team is taken and becomes the memory.
    db.teams = {rays};
    setDatabase(db);
    // The new picker starts with no team bound. Taking rays is therefore a change, and it
    // overwrites the remembered id of the deleted team.
    EntriesTeamPicker again(store, nav, nullptr, defaults.get());
    again.setMeetID(meet.id);
    again.appear();
    EXPECT_EQ(again.teamID(), rays.id);
    EXPECT_EQ(rememberedTeamID(meet.id, *defaults), rays.id);
}

TEST_F(TeamPickerTest, AChosenTeamThatIsStillThereStaysWhenTheNewMeetHasNoDefault)
{
    TeamDatabase db;
    db.teams = {sharks, rays};
    Meet mixed;
    db.meets = {meet, mixed};
    // One entry for each of two teams, so the entries give this meet no default.
    db.entries = {entry(mixed.id, sharks.id), entry(mixed.id, rays.id)};
    setDatabase(db);
    EntriesTeamPicker picker(store, nav, nullptr, defaults.get());
    picker.setMeetID(meet.id);
    picker.appear();
    // Bound while the first meet is set. The switch to the mixed meet then keeps rays, as it is
    // still in the database, without remembering it for that meet.
    picker.setTeamID(rays.id);
    picker.setMeetID(mixed.id);
    EXPECT_EQ(picker.teamID(), rays.id);
    EXPECT_EQ(rememberedTeamID(mixed.id, *defaults), std::nullopt) << "an unchanged team writes nothing";
}

TEST(TeamLabels, CodeAndNameOrWhicheverThereIs)
{
    EXPECT_EQ(teamChoiceLabel(team("ABC", "Aqua Club")), QStringLiteral("ABC — Aqua Club"));
    // Without a name the code stands in for it, so it appears twice; without a code the name
    // stands alone, with no dash.
    EXPECT_EQ(teamChoiceLabel(team("ABC")), QStringLiteral("ABC — ABC"));
    EXPECT_EQ(teamChoiceLabel(team("", "Aqua Club")), QStringLiteral("Aqua Club"));
    const Team t = team("R&B", "Rock & Breast");
    // The row carries the code rather than the name, and its ampersand is neither doubled nor
    // dropped.
    EXPECT_EQ(teamPickerRow(t), (TeamPickerRow{QStringLiteral("R&B"), t.id}));

    // Codes sort as plain text, upper case first; equal codes keep their order.
    std::vector<Team> teams{team("b"), team("B", "first"), team("A"), team("B", "second")};
    // By character value A is 65, B is 66 and b is 98, so b moves from first to last. The two
    // teams with code B differ in name, which is how the labels below show that their order was
    // kept.
    sortTeamsByCode(teams);
    QStringList order;
    for (const Team& x : teams)
        order << teamChoiceLabel(x);
    EXPECT_EQ(order, (QStringList{QStringLiteral("A — A"), QStringLiteral("B — first"), QStringLiteral("B — second"),
                                  QStringLiteral("b — b")}));
}

} // namespace
} // namespace qvl
