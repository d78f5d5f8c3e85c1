/*
 * Drives the model behind the team merge sheet without a window. Each test calls prepare() first,
 * which picks the team to keep and a source team for each field; choices can then be changed,
 * merge() writes to the store and moves to the summary, showDuplicates() may go one step further,
 * and finish() returns the id to report. The store is shared state, so tests compare its saved
 * content to show that a refused or undone merge leaves nothing behind.
 */
#include "roster_fixture.h"

#include "views/roster/team_merge_sheet_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace team_merge_sheet_model_test {
namespace {

using test::athlete;
using F = TeamMergeField;

TEST(TeamMergeSheetModel, KeepsTheTeamWithTheMostAthletesByTheirFirstTeam)
{
    const struct {
        const char* what;
        // Indexed like db.teams: {1, 3, 2} puts one athlete on AAA, three on BBB and two on CCC,
        // so index 1 is expected.
        int firstTeamAthletes[3];
        int secondSlotAthletesOfC; // athletes of team A that have C as their second team
        int expected;
    } cases[] = {
        {"most athletes", {1, 3, 2}, 0, 1},
        {"a tie keeps the first listed", {2, 2, 0}, 0, 0},
        {"no athletes anywhere: the first", {0, 0, 0}, 0, 0},
        {"a team held as second team counts nothing", {1, 0, 0}, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        db.teams = {test::team("AAA", "A"), test::team("BBB", "B"), test::team("CCC", "C")};
        for (int t = 0; t < 3; ++t) {
            for (int i = 0; i < c.firstTeamAthletes[t]; ++i)
                db.athletes.append(athlete("Swimmer", "X", Gender::male, std::nullopt, db.teams[t].id));
        }
        for (int i = 0; i < c.secondSlotAthletesOfC; ++i) {
            Athlete a = athlete("Second", "Y", Gender::male, std::nullopt, db.teams[0].id);
            a.team2ID = db.teams[2].id;
            db.athletes.append(a);
        }
        test::RosterStore store(db);
        TeamMergeSheetModel model(store, {db.teams[0].id, db.teams[1].id, db.teams[2].id});
        model.prepare();
        EXPECT_EQ(model.survivorID(), db.teams[c.expected].id);
        // Each field has a choice from the start, including fields that are blank on all three
        // teams.
        EXPECT_EQ(model.choices().size(), allTeamMergeFields().size());
    }
}

// SHK has Ann and Ben; RAY has the other Ann, the coach and most of the activity, but no name. OTH
// has records of its own that must stay out of a merge of the first two.
class TeamMergeTest : public ::testing::Test {
protected:
    Team shk = test::team("SHK", "Sharks");
    Team ray = test::team("RAY", "");
    Team other = test::team("OTH", "Others");
    Athlete annA = athlete("Lee", "Ann", Gender::female, test::at(2012, 3, 4), shk.id);
    Athlete annB = athlete("Lee", "Ann", Gender::female, test::at(2012, 3, 4), ray.id);
    Athlete ben = athlete("Okafor", "Ben", Gender::male, std::nullopt, shk.id);
    test::RosterStore store;

    // Replaces the whole database, so it can be called again within a test to start afresh. The
    // LSC is set before the team is copied into the list.
    void SetUp() override
    {
        shk.lsc = QStringLiteral("NE");
        TeamDatabase db;
        db.teams = {shk, ray, other};
        db.athletes = {annA, annB, ben};
        Coach coach;
        coach.teamID = ray.id;
        db.coaches = {coach};
        test::giveActivity(db, annB, 3, 2);
        test::giveActivity(db, ben, 1, 0);
        Athlete elsewhere = athlete("Far", "Away", Gender::male, std::nullopt, other.id);
        db.athletes.append(elsewhere);
        test::giveActivity(db, elsewhere, 2, 2);
        store.load(db);
    }
};

TEST_F(TeamMergeTest, CountsAthletesCoachesSwimsAndEntriesOfTheSheetsTeams)
{
    TeamMergeSheetModel model(store, {ray.id, shk.id});
    model.prepare();
    // The order is athletes, coaches, swims, entries. SHK has Ann and Ben, no coach, Ben's one
    // swim and no entries.
    EXPECT_EQ(model.teamCounts().value(shk.id), (TeamMergeSheetModel::Counts{2, 0, 1, 0}));
    // RAY has one Ann, the coach, and her three swims and two entries.
    EXPECT_EQ(model.teamCounts().value(ray.id), (TeamMergeSheetModel::Counts{1, 1, 3, 2}));
    EXPECT_FALSE(model.teamCounts().contains(other.id)) << "records of teams outside the sheet";
    // Asking for a team outside the sheet gives 0 and needs no check beforehand.
    EXPECT_EQ(model.count(other.id, 0), 0);
    // SHK is kept with two athletes against one, although RAY is listed first and has more swims.
    EXPECT_EQ(model.survivorID(), shk.id);
    EXPECT_EQ(model.heading(), QStringLiteral("Merge 2 teams"));
}

TEST_F(TeamMergeTest, KeepingATeamReplacesEveryChoice)
{
    TeamMergeSheetModel model(store, {shk.id, ray.id});
    model.prepare();
    // RAY has no name: the kept team's name is the default either way, but
    // an empty value can still be chosen.
    EXPECT_EQ(model.cellText(ray, F::name), QString());
    model.chooseValue(F::name, ray);
    // Name and code now come from RAY by hand, while the untouched LSC stays with SHK, the team
    // kept so far.
    model.chooseValue(F::code, ray);
    EXPECT_EQ(model.choices().at(F::name), ray.id);
    EXPECT_EQ(model.choices().at(F::lsc), shk.id);

    // Keeping a team works out each choice anew and drops those made by hand. The name had been
    // set to RAY's blank and now goes to SHK, because a default passes over a blank when the other
    // team has a value.
    model.keepTeam(ray);
    EXPECT_EQ(model.choices().at(F::code), ray.id);
    EXPECT_EQ(model.choices().at(F::name), shk.id) << "RAY's blank name falls back to the other team";
    EXPECT_EQ(model.choices().at(F::lsc), shk.id);
    model.keepTeam(shk);
    // RAY's code must not linger, and fields blank on both teams also go to the kept one.
    for (F field : allTeamMergeFields())
        EXPECT_EQ(model.choices().at(field), shk.id) << rawValue(field).toStdString();
}

TEST_F(TeamMergeTest, TheSummaryStepReportsDuplicatesOnlyWhenAskedFor)
{
    const struct {
        const char* what;
        bool look;
        bool withDuplicates;
        QString line;
        bool offers;
    } cases[] = {
        {"switched off", false, true, QString(), false},
        {"on, nothing found", true, false, QStringLiteral("No duplicate athletes found on the merged team."), false},
        {"on, one group", true, true, QStringLiteral("1 group of possible duplicate athletes on the merged team."),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before has merged the teams in the shared store, so the roster is loaded again
        // for each case.
        SetUp();
        if (!c.withDuplicates) {
            // Athlete 1 is RAY's Ann. Under another first name she no longer matches SHK's Ann,
            // and the only pair is gone. The switched-off case keeps the pair, so its empty text
            // is due to the switch.
            EXPECT_TRUE(
                store.mutate(QStringLiteral("Rename"), [&](TeamDatabase& db) { db.athletes[1].firstName = "Zoe"; }));
        }
        TeamMergeSheetModel model(store, {shk.id, ray.id});
        model.prepare();
        model.setLookForDuplicates(c.look);
        model.merge();
        EXPECT_EQ(model.phase(), TeamMergeSheetModel::Phase::summary);
        EXPECT_EQ(model.duplicatesText(), c.line);
        EXPECT_EQ(model.offersDuplicateMerge(), c.offers);
        EXPECT_EQ(store.undoActionName(), QStringLiteral("Merge Teams"));
        // Must do nothing unless a merge of duplicates is offered: in the first two cases the
        // phase stays at summary. finish() returns the kept team from either phase.
        model.showDuplicates();
        EXPECT_EQ(model.phase() == TeamMergeSheetModel::Phase::duplicates, c.offers);
        EXPECT_EQ(model.finish(), shk.id);
    }
}

TEST_F(TeamMergeTest, AKeptTeamGoneMeanwhileMakesARefusedMergeAndNoCallback)
{
    // Three teams, so that two are left after the deletion and merging is still allowed.
    TeamMergeSheetModel model(store, {shk.id, ray.id, other.id});
    model.prepare();
    ASSERT_EQ(model.survivorID(), shk.id);
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Team"), [&](TeamDatabase& db) { db.teams.removeFirst(); }));
    // Taken after the deletion, so the comparison further down covers the merge alone.
    const QByteArray before = test::savedContent(store.db());
    EXPECT_EQ(model.heading(), QStringLiteral("Merge 2 teams"));
    // Two teams are still there, and that is enough here even though the chosen survivor is not
    // one of them. The refusal comes in merge(), which still yields a summary, but without
    // headline or counts.
    ASSERT_TRUE(model.canMerge());
    model.merge();
    ASSERT_TRUE(model.summary());
    EXPECT_EQ(model.summary()->title, QStringLiteral("Merge Teams"));
    EXPECT_TRUE(model.summary()->headline.isEmpty());
    EXPECT_TRUE(model.summary()->countLines().isEmpty());
    EXPECT_EQ(test::savedContent(store.db()), before);
    // The kept id no longer belongs to a team, so there is nothing to report to the caller.
    EXPECT_EQ(model.finish(), std::nullopt);
}

TEST_F(TeamMergeTest, OneTeamLeftIsNothingToMergeAndAMergeUndoesInOneStep)
{
    // The random id matches no team and is dropped, which leaves RAY alone.
    TeamMergeSheetModel alone(store, {QUuid::createUuid(), ray.id});
    alone.prepare();
    EXPECT_EQ(alone.heading(), QStringLiteral("Merge 1 team"));
    EXPECT_FALSE(alone.canMerge());

    const QByteArray before = test::savedContent(store.db());
    TeamMergeSheetModel model(store, {shk.id, ray.id});
    model.prepare();
    model.merge();
    EXPECT_EQ(store.db().teams.size(), 2);
    store.undo();
    // A single undo must restore teams, athletes, coach, swims and entries together. The time of
    // the last change is not part of the comparison.
    EXPECT_EQ(test::savedContent(store.db()), before);
}

} // namespace
} // namespace team_merge_sheet_model_test
} // namespace qvl
