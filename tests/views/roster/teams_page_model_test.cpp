// The Teams page model over a real store: list order and row texts, the
// detail pane, adding, duplicating, merging and deleting teams with the
// questions asked and the undo steps made.

#include "teams_fixture.h"

#include "views/roster/teams_page_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::athlete;
using test::team;

// Runs the Teams page model through whole actions and checks three things after them: the model's
// selection and detail pane, the store's data and undo stack, and the questions put to the user.
// Each test loads the database it needs, after the model was built, so the model must read the
// store live. Selection links the actions together: adding and duplicating select the new teams,
// deleting clears the selection, and one existing team opens the editor while several show a
// count. Comparing saved content as bytes catches a change anywhere in the database.
class TeamsPageModelTest : public ::testing::Test {
protected:
    test::RosterStore store;
    TeamsPageModel model{store};
    test::ScriptedConfirm confirm;

    // The function handed over refers back to confirm, so a test can change the answer later and
    // the next question sees it.
    void SetUp() override { model.setConfirm(confirm.function()); }

    // Code and name are joined because equal codes alone could not show which of two teams came
    // first.
    QStringList listedCodes() const
    {
        QStringList codes;
        for (const Team& t : model.listedTeams())
            codes << t.code + QLatin1Char('/') + t.name;
        return codes;
    }

    const Team* stored(const QUuid& id) const
    {
        for (const Team& t : store.db().teams) {
            if (t.id == id)
                return &t;
        }
        return nullptr;
    }
};

TEST_F(TeamsPageModelTest, ListsByCaseSensitiveCodeKeepingDatabaseOrderForEqualCodes)
{
    TeamDatabase db;
    // Upper case sorts before lower case, so b comes last although it is stored first. The two
    // teams coded B must keep their stored order, which needs a stable sort.
    db.teams = {team("b", "lower"), team("B", "first B"), team("A", "A"), team("B", "second B")};
    store.load(db);
    EXPECT_EQ(listedCodes(), (QStringList{QStringLiteral("A/A"), QStringLiteral("B/first B"),
                                          QStringLiteral("B/second B"), QStringLiteral("b/lower")}));
}

TEST_F(TeamsPageModelTest, RowsCountOnlyAthletesWhoseFirstTeamItIs)
{
    Team masters = team("SHK", "Sharks");
    masters.teamType = TeamType::masters;
    Team second = team("TWO", "Second Only");
    second.teamType = TeamType::recreation;
    TeamDatabase db;
    db.teams = {masters, second};
    // Indexes 0 to 11 are active and 12 to 14 inactive, which gives 12 and 3. All fifteen have the
    // other team as second team, so its row would show the same numbers instead of zeros if second
    // teams were counted.
    for (int i = 0; i < 15; ++i) {
        Athlete a = athlete("Swimmer", "N", Gender::female, std::nullopt, masters.id);
        a.isInactive = i >= 12;
        // Every one of them also swims for the second team.
        a.team2ID = second.id;
        db.athletes.append(a);
    }
    store.load(db);

    EXPECT_EQ(TeamsPageModel::rowTitle(masters), QStringLiteral("SHK — Sharks"));
    EXPECT_EQ(model.rowDetail(masters), QStringLiteral("Masters Team · 12 active · 3 inactive"));
    EXPECT_EQ(model.rowDetail(second), QStringLiteral("Summer Recreation League Team · 0 active · 0 inactive"));
}

TEST_F(TeamsPageModelTest, AnEmptyDatabaseShowsTheEmptyStateWithOnlyAddOffered)
{
    EXPECT_TRUE(model.listedTeams().isEmpty());
    EXPECT_EQ(model.detail(), TeamsPageModel::Detail::empty);
    EXPECT_EQ(TeamsPageModel::emptyTitle(), QStringLiteral("Teams"));
    EXPECT_EQ(TeamsPageModel::emptyMessage(), QStringLiteral("Add your teams. The team code (≤5 characters) and "
                                                             "LSC are what meet hosts see in entry files."));
    // Duplicate, merge and delete need at least one team to work on, and an empty store offers
    // none.
    EXPECT_FALSE(model.canDuplicate());
    EXPECT_FALSE(model.canMerge());
    EXPECT_FALSE(model.canDelete());
}

TEST_F(TeamsPageModelTest, ANewTeamTakesThePreferencesDefaultsAndOpensItsEditor)
{
    TeamDatabase db;
    db.preferences.defaultTeamType = TeamType::ageGroup;
    db.preferences.defaultRegistration = RegistrationType::uss;
    db.preferences.defaultLSC = QStringLiteral("NE");
    db.preferences.defaultState = QStringLiteral("RI");
    db.preferences.defaultCountry = QString(); // an empty default is copied, not replaced by "USA"
    db.preferences.defaultCity = QStringLiteral("Providence");
    // Set so that the check on the new team's zip means something: this default is not copied, and
    // the zip stays empty while the city next to it is taken over.
    db.preferences.defaultZip = QStringLiteral("02903");
    store.load(db);

    model.newTeam();

    ASSERT_EQ(store.db().teams.size(), 1);
    const Team& made = store.db().teams.first();
    EXPECT_EQ(made.name, QStringLiteral("New Team"));
    EXPECT_EQ(made.code, QStringLiteral("NEW"));
    EXPECT_EQ(made.teamType, TeamType::ageGroup);
    EXPECT_EQ(made.registration, RegistrationType::uss);
    EXPECT_EQ(made.lsc, QStringLiteral("NE"));
    EXPECT_EQ(made.state, QStringLiteral("RI"));
    EXPECT_EQ(made.country, QString());
    EXPECT_EQ(made.city, QStringLiteral("Providence"));
    EXPECT_EQ(made.zip, QString());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Team"));
    // The new team becomes the whole selection, and that is what makes the detail pane show its
    // editor.
    EXPECT_EQ(model.selection(), QSet<QUuid>{made.id});
    EXPECT_EQ(model.detail(), TeamsPageModel::Detail::editor);
    EXPECT_EQ(model.editedTeamID(), made.id);
}

TEST_F(TeamsPageModelTest, DuplicatedCodesGainATwoWithinFiveCharacters)
{
    // A 2 is appended and the result cut to five characters. ABCD becomes ABCD2, but ABCDE becomes
    // ABCDE2 and is cut back to ABCDE, so a copy can carry the same code as its original.
    const struct {
        const char* code;
        const char* expected;
    } cases[] = {
        {"ABC", "ABC2"},
        {"ABCD", "ABCD2"},
        {"ABCDE", "ABCDE"},
        {"", "2"},
        // A flag is one character, as the code field counts.
        {"\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8" "ABCD", "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8" "ABCD"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(duplicatedTeamCode(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected)) << c.code;
}

TEST_F(TeamsPageModelTest, DuplicatingCopiesTheTeamsButNotTheirPeopleAndSelectsTheCopies)
{
    test::ClubFixture club;
    // Changed before database() is called, because that call copies the team into the database. A
    // later change to the fixture would not reach the store.
    club.sharks.lsc = QStringLiteral("NE");
    club.sharks.seasonStart = test::at(2025, 9, 1);
    store.load(club.database());
    const qsizetype coachesBefore = store.db().coaches.size();
    const qsizetype athletesBefore = store.db().athletes.size();

    model.duplicateTeams({club.sharks.id});
    ASSERT_EQ(store.db().teams.size(), 3);
    // Taken by value, since the next duplication appends to the same list and could leave a
    // reference dangling.
    const Team copy = store.db().teams.last();
    EXPECT_NE(copy.id, club.sharks.id);
    EXPECT_EQ(copy.name, QStringLiteral("Sharks Copy"));
    EXPECT_EQ(copy.code, QStringLiteral("SHK2"));
    EXPECT_EQ(copy.lsc, QStringLiteral("NE"));
    EXPECT_EQ(copy.seasonStart, club.sharks.seasonStart);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Team"));
    EXPECT_EQ(model.selection(), QSet<QUuid>{copy.id});
    EXPECT_EQ(store.db().coaches.size(), coachesBefore);
    EXPECT_EQ(store.db().athletes.size(), athletesBefore);

    // Two at once: one step, copies in stored order, both selected.
    const qsizetype steps = store.undoStack().size();
    // The IDs come as a set and carry no order, so the copies follow the stored order: Sharks at
    // index 3, Rays at index 4. Copying Sharks a second time gives the name Sharks Copy again,
    // without a number.
    model.duplicateTeams({club.rays.id, club.sharks.id});
    EXPECT_EQ(store.undoStack().size(), steps + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Duplicate Teams"));
    ASSERT_EQ(store.db().teams.size(), 5);
    EXPECT_EQ(store.db().teams.at(3).name, QStringLiteral("Sharks Copy"));
    EXPECT_EQ(store.db().teams.at(4).name, QStringLiteral("Rays Copy"));
    // The new copies replace the earlier selection, so the copy made first is no longer selected.
    EXPECT_EQ(model.selection(), (QSet<QUuid>{store.db().teams.at(3).id, store.db().teams.at(4).id}));
    EXPECT_EQ(model.detail(), TeamsPageModel::Detail::multiSelection);
    EXPECT_EQ(model.multiSelectionTitle(), QStringLiteral("2 teams selected"));

    // Nothing found: nothing happens.
    model.duplicateTeams({QUuid::createUuid()});
    EXPECT_EQ(store.undoStack().size(), steps + 1);
}

TEST_F(TeamsPageModelTest, DeleteQuestionsNameTheTeamsAndCountTheirFirstTeamAthletes)
{
    test::ClubFixture club;
    Team empty = team("EMP", "Empty");
    Team third = team("THR", "Third");
    TeamDatabase db = club.database();
    db.teams.append(empty);
    db.teams.append(third);
    store.load(db);
    // Every question is answered no, so the database stays the same and all cases can run on it in
    // turn.
    confirm.answer = false;

    // The two nouns follow separate counts: teams by the number of teams deleted, athletes by the
    // sum over those teams. Three teams with 2, 0 and 0 athletes give "2 athletes on the teams",
    // while Rays alone gives "1 athlete on the team".
    const struct {
        QSet<QUuid> ids;
        const char* message;
        const char* informative;
    } cases[] = {
        // Ann and Ben; Cat has Sharks only as second team.
        {{club.sharks.id}, "Delete Sharks?", "This also deletes 2 athletes on the team and their entries and results."},
        {{club.rays.id}, "Delete Rays?", "This also deletes 1 athlete on the team and their entries and results."},
        {{empty.id}, "Delete Empty?", "This also deletes 0 athletes on the team and their entries and results."},
        {{club.sharks.id, empty.id, third.id},
         "Delete 3 teams?",
         "This also deletes 2 athletes on the teams and their entries and results."},
    };
    for (const auto& c : cases) {
        confirm.asked.clear();
        model.deleteTeams(c.ids);
        EXPECT_EQ(confirm.asked, (QStringList{QString::fromUtf8(c.message), QString::fromUtf8(c.informative)}));
    }
}

TEST_F(TeamsPageModelTest, CancellingTheDeleteChangesNothing)
{
    test::ClubFixture club;
    store.load(club.database());
    model.setSelection({club.sharks.id, club.rays.id});
    const QByteArray before = test::savedContent(store.db());
    const quint64 revision = store.revision();
    const qsizetype steps = store.undoStack().size();
    confirm.answer = false;

    model.deleteTeams(model.selection());

    // Two entries are one question, its message and its informative text. Without this check the
    // test would also pass if the delete had stopped before asking.
    EXPECT_EQ(confirm.asked.size(), 2);
    EXPECT_EQ(test::savedContent(store.db()), before);
    EXPECT_EQ(store.revision(), revision);
    EXPECT_EQ(store.undoStack().size(), steps);
    EXPECT_EQ(model.selection(), (QSet<QUuid>{club.sharks.id, club.rays.id}));
}

TEST_F(TeamsPageModelTest, DeletingATeamCascadesAndOneUndoPutsEverythingBack)
{
    test::ClubFixture club;
    store.load(club.database());
    model.setSelection({club.sharks.id});
    const QByteArray before = test::savedContent(store.db());

    model.deleteTeams(model.selection());

    // A reference is enough here because nothing changes the store until the undo below, and after
    // that the content is fetched again.
    const TeamDatabase& db = store.db();
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Team"));
    EXPECT_TRUE(model.selection().isEmpty());
    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.first().id, club.rays.id);
    // Ann goes although Rays, which stays, is her second team; Ben goes.
    ASSERT_EQ(db.athletes.size(), 1);
    const Athlete& cat = db.athletes.first();
    EXPECT_EQ(cat.id, club.cat.id);
    // Cat belongs to Rays first, so she stays and merely loses the link to the deleted team.
    EXPECT_FALSE(cat.team2ID.has_value());
    // The relay goes with Sharks although Cat swam a leg of it. What remains must be Cat's own
    // swims, all counted for Rays.
    for (const SwimResult& r : db.results) {
        EXPECT_NE(r.id, club.relayResultID);
        EXPECT_EQ(r.athleteID, club.cat.id) << "the swims of Ann went with her";
        // Cat's swim for Sharks now belongs to her own team.
        EXPECT_EQ(r.teamID, club.rays.id);
    }
    // The loop above would also pass if Cat's swim for Sharks had been deleted, so its survival is
    // checked separately.
    EXPECT_TRUE(std::any_of(db.results.cbegin(), db.results.cend(),
                            [&](const SwimResult& r) { return r.id == club.catSwimID; }));
    for (const MeetEntry& e : db.entries)
        EXPECT_FALSE(e.isRelay);
    // The practice group outlives its team and just loses the reference to it, and the meet's
    // scoring likewise keeps Rays alone.
    ASSERT_EQ(db.practiceGroups.size(), 1);
    EXPECT_FALSE(db.practiceGroups.first().teamID.has_value());
    ASSERT_TRUE(db.meets.first().scoring.has_value());
    EXPECT_EQ(db.meets.first().scoring->teamIDs, (std::vector<QUuid>{club.rays.id}));

    // Equal bytes show that the one undo restores everything touched: teams, athletes, second-team
    // links, moved swims, relay, group and scoring.
    store.undo();
    EXPECT_EQ(test::savedContent(store.db()), before);
}

TEST_F(TeamsPageModelTest, DeleteActsOnlyOnTheTeamsThatStillExist)
{
    test::ClubFixture club;
    TeamDatabase db = club.database();
    // An ID the selection kept through an undo: the team is gone, but an
    // imported athlete still names it as first team.
    const QUuid gone = QUuid::createUuid();
    // Gives the missing team an athlete to count. If the model counted by the raw selection, it
    // would ask about him and delete him.
    const Athlete stray = athlete("Stray", "Sam", Gender::male, std::nullopt, gone);
    db.athletes.append(stray);
    store.load(db);
    const qsizetype steps = store.undoStack().size();

    model.setSelection({gone});
    model.deleteTeams(model.selection());
    EXPECT_TRUE(confirm.asked.isEmpty()) << "no team found: nothing to ask";
    EXPECT_EQ(store.undoStack().size(), steps);

    // Two IDs are selected but one team is found, so the question and the step name use the
    // singular and the count leaves out the stray athlete. The missing ID must also be gone from
    // the selection afterwards.
    model.setSelection({gone, club.rays.id});
    model.deleteTeams(model.selection());
    EXPECT_EQ(confirm.asked, (QStringList{QStringLiteral("Delete Rays?"),
                                          QStringLiteral("This also deletes 1 athlete on the team and their entries "
                                                         "and results.")}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Delete Team"));
    EXPECT_TRUE(std::any_of(store.db().athletes.cbegin(), store.db().athletes.cend(),
                            [&](const Athlete& a) { return a.id == stray.id; }));
    EXPECT_TRUE(model.selection().isEmpty());
}

TEST_F(TeamsPageModelTest, MergeAsksForTheSheetWithTheTeamsInCodeOrder)
{
    Team zed = team("ZED", "Zed");
    Team abc = team("ABC", "Abc");
    Team mid = team("MID", "Mid");
    TeamDatabase db;
    db.teams = {zed, abc, mid};
    store.load(db);
    int requests = 0;
    QObject::connect(&model, &TeamsPageModel::mergeRequested, [&] { ++requests; });

    model.setSelection({zed.id});
    EXPECT_FALSE(model.canMerge());
    // An empty function means the action is not offered. A caller has to test it before calling,
    // as is done below with three teams selected.
    EXPECT_FALSE(model.mergeActions().mergeTeams);
    // Two IDs are passed, but the second matches no team. A merge needs two teams that exist, so
    // no request is made.
    model.mergeTeams({zed.id, QUuid::createUuid()});
    EXPECT_FALSE(model.mergeRequest().has_value()) << "one team found is no merge";

    model.setSelection({mid.id, zed.id, abc.id});
    // The athlete callbacks stay empty because this page offers merging for teams only.
    const RosterMergeActions actions = model.mergeActions();
    EXPECT_FALSE(actions.mergeAthletes);
    EXPECT_FALSE(actions.findDuplicates);
    ASSERT_TRUE(actions.mergeTeams);
    actions.mergeTeams();
    ASSERT_TRUE(model.mergeRequest().has_value());
    // The order comes from the codes ABC, MID, ZED, not from the stored order, which starts with
    // ZED, nor from the set, which has none.
    EXPECT_EQ(model.mergeRequest()->ids, (QList<QUuid>{abc.id, mid.id, zed.id}));
    // Kept to compare with the next request. The teams are the same both times, so the ID is what
    // tells a second request from the first.
    const QUuid first = model.mergeRequest()->id;
    model.mergeTeams(model.selection());
    EXPECT_NE(model.mergeRequest()->id, first) << "every request opens a fresh sheet";
    EXPECT_EQ(requests, 2);

    // The given ID replaces the three selected teams, so the page goes on with a single team.
    model.mergeFinished(mid.id);
    EXPECT_EQ(model.selection(), QSet<QUuid>{mid.id});
}

TEST_F(TeamsPageModelTest, EditFirstNarrowsToTheFirstListedTeam)
{
    Team b = team("BBB", "B");
    Team a = team("AAA", "A");
    TeamDatabase db;
    db.teams = {b, a};
    store.load(db);
    model.setSelection({a.id, b.id});
    // First means first in the list as shown, sorted by code: AAA wins although BBB is stored
    // first.
    model.editFirst({b.id, a.id});
    EXPECT_EQ(model.selection(), QSet<QUuid>{a.id});
    EXPECT_EQ(model.detail(), TeamsPageModel::Detail::editor);

    // The selected team disappears (an undo): the empty state until the
    // selection changes.
    EXPECT_TRUE(store.mutate(QStringLiteral("Delete Team"), [&](TeamDatabase& d) { d.teams.removeLast(); }));
    EXPECT_EQ(model.detail(), TeamsPageModel::Detail::empty);
    EXPECT_FALSE(model.editedTeamID().has_value());
}

} // namespace
} // namespace qvl
