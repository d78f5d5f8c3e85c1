// The team editor model over a real store: the code rule, the pickers'
// choices, field edits written in place as named undo steps, and values the
// controls cannot show kept as they are.

#include "teams_fixture.h"

#include "model/reference_lists.h"
#include "views/roster/teams_editor_model.h"
#include "store/edits/store_edits.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::team;

// Edits one team through a TeamEditorModel and reads the result back from the store, so the tests
// see what was written and not just what the model reports. The edited team stands second in the
// database, which makes a write to the wrong team visible. The revision tells whether anything was
// written, and the undo stack tells how edits were grouped and named. Values put in directly with
// store.mutate stand for data the controls could not have produced, and the model must pick them
// up without being rebuilt.
class TeamEditorModelTest : public ::testing::Test {
protected:
    Team sharks = team("SHK", "Sharks");
    test::RosterStore store;
    TeamEditorModel model{store, sharks.id};

    void SetUp() override
    {
        TeamDatabase db;
        db.teams = {team("RAY", "Rays"), sharks};
        store.load(db);
    }

    // Returns a copy, so a value taken before an edit does not change with it. Index 1 rests on
    // the order used in SetUp and on added teams going behind the existing ones.
    Team storedSharks() const { return store.db().teams.at(1); }
};

TEST(TeamCodeRule, UpperCasesFullyAndKeepsFiveCharacters)
{
    // Upper-casing comes before the cut to five: the six letters of the second case grow to
    // STRASSE and end as STRAS, whereas cutting first would leave STRASS, one too many. The
    // literals are split after some hex escapes because a following letter such as e or a would
    // otherwise be read as part of the escape.
    const struct {
        const char* typed;
        const char* stored;
    } cases[] = {
        {"sharks", "SHARK"},
        {"stra\xC3\x9F" "e", "STRAS"},           // ß becomes SS before the cut
        {"ab cd ef", "AB CD"},                   // blanks count
        {"  ab", "  AB"},                        // and are kept
        {"abc", "ABC"},
        {"", ""},
        {"\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8" "abcdef", "\xF0\x9F\x87\xBA\xF0\x9F\x87\xB8" "ABCD"}, // a flag is one
        {"e\xCC\x81" "abcdef", "E\xCC\x81" "ABCD"},                                              // e + accent is one
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizedTeamCode(QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored)) << c.typed;
}

TEST_F(TeamEditorModelTest, TheCodeFieldStoresTheRuleAndASixthKeyChangesNothing)
{
    EXPECT_EQ(model.setCodeText(QStringLiteral("sharks")), QStringLiteral("SHARK"));
    EXPECT_EQ(storedSharks().code, QStringLiteral("SHARK"));
    const quint64 revision = store.revision();
    // The sixth character is cut off, which gives the code already stored, so nothing is written.
    // The returned text is the stored form, which lets a field replace what was typed.
    EXPECT_EQ(model.setCodeText(QStringLiteral("SHARKX")), QStringLiteral("SHARK"));
    EXPECT_EQ(store.revision(), revision) << "nothing to write";
    EXPECT_EQ(store.db().teams.at(0).code, QStringLiteral("RAY")) << "only the edited team changes";
}

TEST_F(TeamEditorModelTest, PickerChoicesAndTheNoneChoice)
{
    const std::vector<TeamEditorModel::Choice> lsc = TeamEditorModel::lscChoices();
    // The extra entry is the dash with an empty code, placed in front. The reference list
    // therefore starts at index 1 of the choices.
    ASSERT_EQ(lsc.size(), lscReferenceList().size() + 1);
    EXPECT_EQ(lsc.front(), (TeamEditorModel::Choice{QStringLiteral("—"), QString()}));
    EXPECT_EQ(lsc.at(1).code, lscReferenceList().front().code);

    // No division codes: only "—".
    EXPECT_EQ(model.divisionChoices(), (std::vector<TeamEditorModel::Choice>{{QStringLiteral("—"), QString()}}));
    // The codes go in as D2, SR, D1 and come out as D1, D2. This shows that the group code is
    // filtered out, that divisions are sorted by code, and that the label is the code and not the
    // description.
    EXPECT_TRUE(store.mutate(QStringLiteral("Codes"), [](TeamDatabase& db) {
        db.codes.append(Code{QUuid::createUuid(), CodeType::teamDivision, QStringLiteral("D2"), QStringLiteral("Two")});
        db.codes.append(Code{QUuid::createUuid(), CodeType::group, QStringLiteral("SR"), QStringLiteral("Senior")});
        db.codes.append(Code{QUuid::createUuid(), CodeType::teamDivision, QStringLiteral("D1"), QStringLiteral("One")});
    }));
    EXPECT_EQ(model.divisionChoices(),
              (std::vector<TeamEditorModel::Choice>{{QStringLiteral("—"), QString()},
                                                    {QStringLiteral("D1"), QStringLiteral("D1")},
                                                    {QStringLiteral("D2"), QStringLiteral("D2")}}));

    model.setDivision(QStringLiteral("D2"));
    model.setLSC(QStringLiteral("NE"));
    EXPECT_EQ(storedSharks().divisionCode, QStringLiteral("D2"));
    // An empty string is the code behind the dash, so picking the dash clears the field.
    model.setDivision(QString());
    model.setLSC(QString());
    EXPECT_EQ(storedSharks().divisionCode, QString());
    EXPECT_EQ(storedSharks().lsc, QString());

    const std::vector<TeamEditorModel::Choice> types = TeamEditorModel::teamTypeChoices();
    ASSERT_EQ(types.size(), 5U);
    EXPECT_EQ(types.at(3), (TeamEditorModel::Choice{QStringLiteral("Masters Team"), QStringLiteral("MAS")}));
    const std::vector<TeamEditorModel::Choice> bodies = TeamEditorModel::registrationChoices();
    ASSERT_EQ(bodies.size(), 7U);
    EXPECT_EQ(bodies.at(1), (TeamEditorModel::Choice{QStringLiteral("Other / No Registration"), QStringLiteral("OTH")}));
    // Pickers hand over the code string, and the model turns it into the enum value that the team
    // stores.
    model.setTeamType(QStringLiteral("MAS"));
    model.setRegistration(QStringLiteral("NZSF"));
    EXPECT_EQ(storedSharks().teamType, TeamType::masters);
    EXPECT_EQ(storedSharks().registration, RegistrationType::nzsf);
}

TEST_F(TeamEditorModelTest, ValuesOutsideTheChoicesAreShownWithoutWriting)
{
    // Written past the model, as its own controls could not produce these values: ZZ is in neither
    // list and 30 lies above the top age of 25.
    EXPECT_TRUE(store.mutate(QStringLiteral("Import"), [&](TeamDatabase& db) {
        db.teams[1].lsc = QStringLiteral("ZZ");
        db.teams[1].divisionCode = QStringLiteral("ZZ");
        db.teams[1].minAge = 30;
    }));
    const quint64 revision = store.revision();
    // No index means the picker has no matching row. The caller learns that the value is unknown
    // instead of getting a neighbouring choice that might then be saved.
    EXPECT_FALSE(TeamEditorModel::indexOf(TeamEditorModel::lscChoices(), model.team().lsc).has_value());
    EXPECT_FALSE(TeamEditorModel::indexOf(model.divisionChoices(), model.team().divisionCode).has_value());
    EXPECT_EQ(TeamEditorModel::minAgeLabel(model.team().minAge), QStringLiteral("Min age for entries: 30"));
    // Writing back what is shown changes nothing.
    model.writeTeam(model.team());
    EXPECT_EQ(store.revision(), revision);

    // A press away from the range is not offered; toward it, into it.
    model.stepMinAge(true);
    EXPECT_EQ(storedSharks().minAge, 30);
    // A plain step down would give 29, still out of range, so the value is brought straight to the
    // limit of 25.
    model.stepMinAge(false);
    EXPECT_EQ(storedSharks().minAge, 25);
}

TEST_F(TeamEditorModelTest, MinAgeStepsWithinZeroToTwentyFive)
{
    EXPECT_EQ(TeamEditorModel::minAgeLabel(0), QStringLiteral("Min age for entries: 0"));
    model.stepMinAge(false);
    EXPECT_EQ(storedSharks().minAge, 0);
    // Thirty presses from 0 are more than the range holds: the first 25 count up and the last five
    // must do nothing.
    for (int i = 0; i < 30; ++i)
        model.stepMinAge(true);
    EXPECT_EQ(storedSharks().minAge, 25);
    model.stepMinAge(false);
    EXPECT_EQ(storedSharks().minAge, 24);
}

TEST_F(TeamEditorModelTest, TextsAreStoredAsTypedAndTheStateFieldFollowsThePreferences)
{
    const QString longShort = QStringLiteral("Thirty characters of shortname");
    // Guards the test text itself. A shorter string would prove less about names being stored
    // without a length limit such as the one for team codes.
    ASSERT_EQ(longShort.size(), 30);
    model.setText(&Team::shortName, longShort);
    model.setText(&Team::city, QStringLiteral("  Boston "));
    EXPECT_EQ(storedSharks().shortName, longShort);
    EXPECT_EQ(storedSharks().city, QStringLiteral("  Boston "));

    EXPECT_EQ(model.stateLabel(), QStringLiteral("State"));
    // The preference changes after the model was built, so the label has to be read from the store
    // at each call and not kept from construction.
    EXPECT_TRUE(store.mutate(QStringLiteral("Prefs"), [](TeamDatabase& db) { db.preferences.stateLabel = QStringLiteral("Province"); }));
    EXPECT_EQ(model.stateLabel(), QStringLiteral("Province"));
}

TEST_F(TeamEditorModelTest, SeasonDatesSwitchOnAndOff)
{
    const QDateTime start = test::at(2025, 9, 1);
    model.setSeasonStart(start);
    model.setSeasonEnd(test::at(2026, 6, 1));
    EXPECT_EQ(storedSharks().seasonStart, start);
    // No value switches the date off. Start and end are independent, so clearing one must leave
    // the other in place.
    model.setSeasonStart(std::nullopt);
    EXPECT_FALSE(storedSharks().seasonStart.has_value());
    EXPECT_TRUE(storedSharks().seasonEnd.has_value());
}

TEST_F(TeamEditorModelTest, FieldEditsAreNamedStepsThatAnEarlierUndoLeavesAlone)
{
    EXPECT_TRUE(edits::saveTeam(store, team("NEW", "New Team")));
    // Counted after the team was added, so the three edits that follow are measured on their own.
    // Name, code and minimum age are different fields and make one step each.
    const qsizetype steps = store.undoStack().size();
    model.setText(&Team::name, QStringLiteral("Sharks Swim Club"));
    model.setCodeText(QStringLiteral("shk1"));
    model.stepMinAge(true);
    EXPECT_EQ(store.undoStack().size(), steps + 3);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Team"));

    // Steps come off in reverse order: minimum age first, then code, then name. The code still
    // reads SHK1 after the first undo, which shows that the edits were not merged.
    store.undo();
    EXPECT_EQ(storedSharks().minAge, 0);
    EXPECT_EQ(storedSharks().code, QStringLiteral("SHK1"));
    store.undo();
    store.undo();
    EXPECT_EQ(storedSharks().name, QStringLiteral("Sharks"));
    EXPECT_EQ(storedSharks().code, QStringLiteral("SHK"));
    EXPECT_EQ(store.db().teams.size(), 3) << "the team added before stays";
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Team"));
    // Redo starts with the step undone last, which is the name.
    store.redo();
    EXPECT_EQ(storedSharks().name, QStringLiteral("Sharks Swim Club"));
}

TEST_F(TeamEditorModelTest, ABlankTeamNameIsRefused)
{
    // Blank covers whitespace as well as the empty string. setText returns false and leaves the
    // old name, and the checks after the loop show that this rule is for the name alone: an empty
    // short name is accepted.
    for (const QString& blank : {QString(), QStringLiteral(" "), QStringLiteral("\t\n")}) {
        EXPECT_FALSE(model.setText(&Team::name, blank));
        EXPECT_EQ(storedSharks().name, QStringLiteral("Sharks"));
    }
    EXPECT_TRUE(model.setText(&Team::shortName, QString()));
    EXPECT_TRUE(model.setText(&Team::name, QStringLiteral("S")));
    EXPECT_EQ(storedSharks().name, QStringLiteral("S"));
}

TEST_F(TeamEditorModelTest, AGoneTeamReadsAsADefaultTeamAndWritesNothing)
{
    // A random ID stands for a team deleted while its editor is open. Reading still gives a usable
    // default team, whose country is USA, while writes are dropped without touching the revision.
    TeamEditorModel gone(store, QUuid::createUuid());
    EXPECT_FALSE(gone.teamExists());
    EXPECT_EQ(gone.team().country, QStringLiteral("USA"));
    const quint64 revision = store.revision();
    gone.setText(&Team::name, QStringLiteral("Ghost"));
    gone.setCodeText(QStringLiteral("gh"));
    EXPECT_EQ(store.revision(), revision);
}

} // namespace
} // namespace qvl
