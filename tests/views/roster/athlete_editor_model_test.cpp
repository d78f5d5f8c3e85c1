// The athlete editor without widgets: the write path (stamp, age from the
// birth date, unknown athletes), the caption, the typed age and graduation
// year, deriving the year from the class code, the pickers' choices, the
// Active switch and undo, contacts, registration, recruiting, custom fields
// and goal times with the best beside them.

#include "athlete_editor_fixture.h"

#include "model/reference_lists.h"
#include "model/team_database.h"
#include "platform/user_defaults.h"
#include "views/roster/athlete_editor_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::at;
using test::kBefore;
using test::kEditClock;

// The model is made on first use, so that a test can change db and call load() before an editor
// exists. It is built on the store in the base class, which outlives it because a derived class's
// members are destroyed first.
class AthleteEditorModelTest : public test::AthleteEditorFixture {
protected:
    void SetUp() override
    {
        AthleteEditorFixture::SetUp();
        // An athlete born on 15 June 2012 turns 13 on this very day, the age the birth date tests
        // expect. On the edit clock's 10 March 2026 the same athlete is still 13.
        db.preferences.systemAgeUpDate = at(2025, 6, 15, 0);
    }

    AthleteEditorModel& model()
    {
        if (!m_model) {
            m_model = std::make_unique<AthleteEditorModel>(store, swimmer.id);
            m_model->setClock([this] { return now; });
        }
        return *m_model;
    }

    std::unique_ptr<AthleteEditorModel> m_model;
};

// ----- the write path --------------------------------------------------------------------------

TEST_F(AthleteEditorModelTest, AnyEditAgesAthleteWithBirthDateAndStampsIt)
{
    db.athletes[0].birthDate = at(2012, 6, 15, 0);
    // The stored age disagrees with the birth date, so the 13 below can only come from a new
    // computation during the notes edit.
    db.athletes[0].age = 7;
    load();

    model().setText(&Athlete::notes, QStringLiteral("n"));

    EXPECT_EQ(stored().notes, QStringLiteral("n"));
    EXPECT_EQ(stored().age, 13);
    EXPECT_EQ(stored().lastUpdated, kEditClock);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Athlete"));
}

TEST_F(AthleteEditorModelTest, WithoutBirthDateTheTypedAgeStays)
{
    load();
    model().setTypedAge(9);
    model().setText(&Athlete::notes, QStringLiteral("x"));
    EXPECT_EQ(stored().age, 9);
    EXPECT_EQ(model().caption(), QStringLiteral("Women · age 9 · ABC"));
}

TEST_F(AthleteEditorModelTest, UnknownAthleteShowsBlankAndWritesNothing)
{
    load();
    AthleteEditorModel ghost(store, QUuid::createUuid());
    // The revision rises when the store is written, so an equal number afterwards shows that
    // neither call reached it.
    const quint64 revision = store.revision();

    EXPECT_FALSE(ghost.athleteExists());
    EXPECT_EQ(ghost.athlete().lastName, QString());
    ghost.setText(&Athlete::lastName, QStringLiteral("Ghost"));
    ghost.setTypedAge(5);
    EXPECT_EQ(store.revision(), revision);

    // The edit itself finds nothing to replace.
    TeamDatabase copy = store.db();
    // Called directly on a copy, with an id that no athlete has, to show that the lookup by id
    // fails quietly and neither changes nor appends an athlete.
    storeEditedAthlete(copy, ghost.athlete(), QUuid::createUuid(), kEditClock);
    EXPECT_EQ(copy.athletes, store.db().athletes);
}

TEST_F(AthleteEditorModelTest, CaptionNamesGenderAgeFirstTeamAndInactivity)
{
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.athletes[0].isInactive = true;
    Athlete mixed = test::athlete("Mix", "Max", Gender::mixed);
    mixed.teamID = QUuid::createUuid(); // a team that is gone
    mixed.age = 10;
    db.athletes.append(mixed);
    load();
    EXPECT_EQ(model().caption(), QStringLiteral("Girls · age 12 · ABC · INACTIVE"));

    // Mixed reads the same under the three designations. The team id matches no team, so the last
    // part is empty and the caption ends in its separator.
    for (GenderDesignation designation :
         {GenderDesignation::menWomen, GenderDesignation::maleFemale, GenderDesignation::boysGirls}) {
        TeamDatabase changed = store.db();
        changed.preferences.genderDesignation = designation;
        store.load(changed);
        AthleteEditorModel other(store, mixed.id);
        EXPECT_EQ(other.caption(), QStringLiteral("Mixed · age 10 · "));
    }
}

// An athlete without a birth date and without a typed age has no known
// age: the header and the age box leave it out rather than saying 0.
TEST_F(AthleteEditorModelTest, AnUnknownAgeIsBlankInTheHeaderAndTheAgeBox)
{
    db.athletes[0].birthDate.reset();
    db.athletes[0].age = 0;
    db.athletes[0].manualAge.reset();
    load();
    EXPECT_EQ(model().caption(), QStringLiteral("Women · ABC"));
    EXPECT_EQ(AthleteEditorModel::ageLabel(stored().age), QStringLiteral("Age"));
    model().setTypedAge(7);
    EXPECT_EQ(model().caption(), QStringLiteral("Women · age 7 · ABC"));
    EXPECT_EQ(AthleteEditorModel::ageLabel(stored().age), QStringLiteral("Age 7"));
}

// ----- info tab ----------------------------------------------------------------------------------

TEST_F(AthleteEditorModelTest, TypedAgeSetsManualAgeFromOneOn)
{
    load();
    // Zero counts as no typed age: age becomes 0 and manualAge stays empty. From 1 on, both fields
    // take the number.
    model().setTypedAge(0);
    EXPECT_EQ(stored().age, 0);
    EXPECT_FALSE(stored().manualAge.has_value());
    model().setTypedAge(1);
    EXPECT_EQ(stored().age, 1);
    EXPECT_EQ(stored().manualAge, 1);

    // The stepper stops at its ends; a stored age outside them is shown as it
    // is and steps back into the range only when pressed toward it.
    model().setTypedAge(0);
    model().stepAge(false);
    EXPECT_EQ(stored().age, 0);
    model().setTypedAge(110);
    model().stepAge(true);
    EXPECT_EQ(stored().age, 110);
    // Typing is not held to the stepper's range, so 150 is stored as it is. Up then does nothing,
    // and down lands on the upper end: 150 goes to 110, not to 149.
    model().setTypedAge(150);
    model().stepAge(true);
    EXPECT_EQ(stored().age, 150);
    model().stepAge(false);
    EXPECT_EQ(stored().age, 110);
    EXPECT_EQ(AthleteEditorModel::ageLabel(150), QStringLiteral("Age 150"));
}

TEST_F(AthleteEditorModelTest, AgeStepperDoesNothingWhileBirthDateDecides)
{
    db.athletes[0].birthDate = at(2012, 6, 15, 0);
    db.athletes[0].age = 13;
    load();
    const quint64 revision = store.revision();
    model().stepAge(true);
    EXPECT_EQ(store.revision(), revision);
}

TEST_F(AthleteEditorModelTest, SwitchingBirthDateOffKeepsComputedAge)
{
    load();
    model().setBirthDate(at(2012, 6, 15, 0));
    EXPECT_EQ(stored().age, 13);
    // The computed 13 was stored in age by the edit before, so removing the birth date leaves it
    // there as a plain number.
    model().setBirthDate(std::nullopt);
    EXPECT_FALSE(stored().birthDate.has_value());
    EXPECT_EQ(stored().age, 13);
}

TEST_F(AthleteEditorModelTest, GradYearZeroIsNone)
{
    load();
    // One call fills two fields: hsGradYear holds a plain number with 0 for none, and
    // yearOfGraduation is optional and becomes empty for 0.
    model().setGradYear(2027);
    EXPECT_EQ(stored().hsGradYear, 2027);
    EXPECT_EQ(stored().yearOfGraduation, 2027);
    EXPECT_EQ(AthleteEditorModel::gradYearLabel(2027), QStringLiteral("Grad year 2027"));
    model().setGradYear(0);
    EXPECT_EQ(stored().hsGradYear, 0);
    EXPECT_FALSE(stored().yearOfGraduation.has_value());
    EXPECT_EQ(AthleteEditorModel::gradYearLabel(0), QStringLiteral("Grad year —"));
    model().stepGradYear(false);
    EXPECT_EQ(stored().hsGradYear, 0);
}

TEST_F(AthleteEditorModelTest, DerivesGradYearFromClassCodeOnTheDay)
{
    struct Case {
        const char* schoolYear;
        QDate today;
        qint64 expected; // 0: nothing changes
    };
    // The graduation year counts from the end of the current school year, which turns over between
    // 30 June and 1 July. In March 2026 a senior finishes in 2026 and a junior in 2027; from July
    // a senior would finish in 2027, so a junior gets 2028 and a freshman 2030. Letter case and
    // surrounding white space don't matter, and the codes PG and 10 give no year.
    const Case cases[] = {
        {" jr ", QDate(2026, 3, 10), 2027},
        {" jr ", QDate(2026, 8, 10), 2028},
        {"SR", QDate(2026, 6, 30), 2026},
        {"fr\n", QDate(2026, 7, 1), 2030},
        {"PG", QDate(2026, 3, 10), 0},
        {"10", QDate(2026, 3, 10), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schoolYear);
        db.athletes[0].schoolYear = QString::fromUtf8(c.schoolYear);
        db.athletes[0].hsGradYear = 0;
        load();
        m_model.reset();
        // The date has to be set before deriveGradYear(), which takes today from this clock.
        now = QDateTime(c.today, QTime(10, 0));
        const quint64 revision = store.revision();
        // This condition is weaker than the derivation: text in schoolYear is enough, so PG and 10
        // pass here and still change nothing below.
        EXPECT_TRUE(model().canDeriveGradYear());
        model().deriveGradYear();
        if (c.expected == 0) {
            EXPECT_EQ(store.revision(), revision);
        } else {
            EXPECT_EQ(stored().hsGradYear, c.expected);
            EXPECT_EQ(stored().yearOfGraduation, c.expected);
        }
    }
    db.athletes[0].schoolYear.clear();
    load();
    EXPECT_FALSE(model().canDeriveGradYear());
}

TEST_F(AthleteEditorModelTest, CodeChoicesOfferAStoredCodeLastUntilAnotherIsChosen)
{
    Code a1;
    a1.type = CodeType::group;
    a1.code = QStringLiteral("A1");
    Code b2 = a1;
    // The copy takes over a1's id as well, so it needs one of its own.
    b2.id = QUuid::createUuid();
    b2.code = QStringLiteral("B2");
    // Stored in reverse, so that the expected A1 before B2 shows the choices are sorted by code.
    // A9 would sort between them; its place at the end marks it as the athlete's own value, which
    // no code in the list has.
    db.codes = {b2, a1};
    db.athletes[0].groupCode = QStringLiteral("A9");
    load();

    const auto texts = [](const std::vector<AthleteChoice>& choices) {
        QStringList out;
        for (const AthleteChoice& choice : choices)
            out << choice.value;
        return out;
    };
    EXPECT_EQ(texts(model().codeChoices(CodeType::group, stored().groupCode)),
              (QStringList{QString(), QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("A9")}));
    EXPECT_EQ(model().codeChoices(CodeType::group, QString()).front().text, QStringLiteral("—"));
    // Once B2 is stored nothing holds A9 any more, so the extra choice is gone from the next list.
    model().setText(&Athlete::groupCode, QStringLiteral("B2"));
    EXPECT_EQ(texts(model().codeChoices(CodeType::group, stored().groupCode)),
              (QStringList{QString(), QStringLiteral("A1"), QStringLiteral("B2")}));
}

TEST_F(AthleteEditorModelTest, PickersOfferGendersTeamsAndTrainingGroups)
{
    db.preferences.genderDesignation = GenderDesignation::maleFemale;
    Team sharks = test::team("SHK", "Sharks");
    db.teams.append(sharks);
    load();

    const std::vector<AthleteChoice> genders = model().genderChoices();
    ASSERT_EQ(genders.size(), 2u);
    EXPECT_EQ(genders[0], (AthleteChoice{QStringLiteral("Female"), QStringLiteral("F")}));
    EXPECT_EQ(genders[1], (AthleteChoice{QStringLiteral("Male"), QStringLiteral("M")}));

    const std::vector<AthleteChoice> teams = model().teamChoices();
    // Three entries for two teams: the first one is the blank choice.
    ASSERT_EQ(teams.size(), 3u);
    EXPECT_EQ(teams[2].text, QStringLiteral("SHK"));
    // The same team may stand in two slots; "—" clears one slot only.
    model().setTeam(1, teams[1].value);
    EXPECT_EQ(stored().team2ID, abc.id);
    EXPECT_EQ(stored().teamID, abc.id);
    model().setTeam(0, QString());
    EXPECT_FALSE(stored().teamID.has_value());
    EXPECT_EQ(stored().team2ID, abc.id);

    model().setTrainingGroup(QStringLiteral("Sprint"));
    EXPECT_EQ(stored().trainingGroup, QStringLiteral("Sprint"));
    model().setTrainingGroup(QString());
    EXPECT_FALSE(stored().trainingGroup.has_value());
    EXPECT_EQ(AthleteEditorModel::trainingGroupChoices().size(), 7u);
}

TEST_F(AthleteEditorModelTest, OptionalTextsStoreNoneOnlyWhenEmpty)
{
    load();
    model().setOptionalText(&Athlete::federationID, QStringLiteral("J1"));
    EXPECT_EQ(stored().federationID, QStringLiteral("J1"));
    model().setOptionalText(&Athlete::federationID, QString());
    EXPECT_FALSE(stored().federationID.has_value());
    // A single space is text, so it is stored untrimmed; the empty string alone turns into no
    // value.
    model().setOptionalText(&Athlete::federationID, QStringLiteral(" "));
    EXPECT_EQ(stored().federationID, QStringLiteral(" "));
}

TEST_F(AthleteEditorModelTest, MarkInactiveIsUndoableAndLeavesLaterTypingAlone)
{
    db.athletes[0].notes = QStringLiteral("before");
    db.athletes[0].birthDate = at(2012, 6, 15, 0);
    db.athletes[0].age = 3; // not recomputed by the switch
    load();

    // Unlike a text edit, the switch stamps the athlete without computing the age, so the 3 stays
    // although the birth date gives 13.
    model().setActive(false);
    EXPECT_TRUE(stored().isInactive);
    EXPECT_EQ(stored().age, 3);
    EXPECT_EQ(stored().lastUpdated, kEditClock);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Inactive"));
    EXPECT_EQ(model().caption(), QStringLiteral("Women · age 3 · ABC · INACTIVE"));

    model().setText(&Athlete::notes, QStringLiteral("typed after"));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Athlete"));
    store.undo();
    EXPECT_TRUE(stored().isInactive);
    EXPECT_EQ(stored().notes, QStringLiteral("before"));
    store.undo();
    EXPECT_FALSE(stored().isInactive);

    // The second undo has already made the athlete active, and the call still records a step under
    // its own name.
    model().setActive(true);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Mark Active"));
}

TEST_F(AthleteEditorModelTest, TypingAfterUndoLeavesNothingToRedo)
{
    load();
    // A goal added and undone leaves one step to redo. Typing starts from that older state, so
    // redoing the goal afterwards has to be impossible.
    model().addGoal();
    store.undo();
    ASSERT_EQ(store.redoActionName(), QStringLiteral("Add Goal"));
    model().setText(&Athlete::notes, QStringLiteral("kept"));
    EXPECT_FALSE(store.redoActionName().has_value());
    EXPECT_EQ(stored().notes, QStringLiteral("kept"));
    EXPECT_TRUE(stored().goals.empty());
}

// A blank last or first name is refused, whatever the white space; the other
// names may be blank.
TEST_F(AthleteEditorModelTest, BlankNamesAreRefused)
{
    load();
    const Athlete before = stored();
    const qsizetype steps = store.undoStack().size();
    const struct {
        QString Athlete::*field;
        QString text;
        bool taken;
    } cases[] = {
        {&Athlete::lastName, QString(), false},          {&Athlete::lastName, QStringLiteral("  "), false},
        {&Athlete::firstName, QString(), false},         {&Athlete::firstName, QStringLiteral("\t"), false},
        {&Athlete::middleName, QStringLiteral(" "), true},        {&Athlete::preferredName, QStringLiteral(" "), true},
        {&Athlete::lastName, QStringLiteral("Moss"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // setText reports whether it took the text. The last name is accepted at the end of the
        // table, so the refused cases before it can still be compared with the value from before
        // the loop.
        EXPECT_EQ(model().setText(c.field, c.text), c.taken);
        if (c.taken)
            EXPECT_EQ(stored().*c.field, c.text);
        else
            EXPECT_EQ(stored().*c.field, before.*c.field);
    }
    EXPECT_EQ(stored().firstName, before.firstName);
    EXPECT_FALSE(stored().firstName.isEmpty());
    // Three cases are taken, each for another field, so they make three steps; the four refusals
    // add none.
    EXPECT_EQ(store.undoStack().size(), steps + 3);
}

// ----- contacts, medical, registration, recruiting ------------------------------------------------

TEST_F(AthleteEditorModelTest, ContactEditsChangeOnlyTheirBlock)
{
    db.preferences.stateLabel = QStringLiteral("Province");
    load();
    EXPECT_EQ(model().stateLabel(), QStringLiteral("Province"));
    const ContactInfo primary = stored().primary;

    model().setContactText(AthleteContact::secondary, &ContactInfo::cell, QStringLiteral(" 555-CALL "));
    model().setContactExport(AthleteContact::secondary, false);
    EXPECT_EQ(stored().secondary->cell, QStringLiteral(" 555-CALL "));
    EXPECT_FALSE(stored().secondary->includeEmailInExport);
    EXPECT_EQ(stored().primary, primary);

    model().setMedicalText(&MedicalInfo::allergies, QStringLiteral("nuts"));
    EXPECT_EQ(stored().medical.allergies, QStringLiteral("nuts"));
    EXPECT_EQ(stored().medical.medication, QString());
}

TEST_F(AthleteEditorModelTest, RegistrationStatusYearAndFlags)
{
    load();
    const std::vector<AthleteChoice> statuses = AthleteEditorModel::registrationStatusChoices();
    ASSERT_EQ(statuses.size(), 5u);
    EXPECT_EQ(statuses[4], (AthleteChoice{QStringLiteral("X - No Reg"), QStringLiteral("X")}));
    // The status is picked by its letter: X gives noReg, and the empty value gives none.
    model().setRegistrationStatus(statuses[4].value);
    EXPECT_EQ(stored().registration.status, RegistrationStatus::noReg);
    model().setRegistrationStatus(statuses[0].value);
    EXPECT_EQ(stored().registration.status, RegistrationStatus::none);
    EXPECT_EQ(statuses[0], (AthleteChoice{QStringLiteral("(none)"), QString()}));

    EXPECT_EQ(AthleteEditorModel::registrationYearLabel(2024), QStringLiteral("Year 2024"));
    EXPECT_EQ(AthleteEditorModel::registrationYearLabel(0), QStringLiteral("Year —"));
    // The year starts at 0, shown as a dash, so down stays and up leads to 1 rather than to a year
    // near today. The range ends at 2100.
    model().stepRegistrationYear(false);
    EXPECT_EQ(stored().registration.year, 0);
    model().stepRegistrationYear(true);
    EXPECT_EQ(stored().registration.year, 1);
    EXPECT_FALSE(AthleteEditorModel::registrationYearRange.canIncrement(2100));

    model().setParticipationFlag(QStringLiteral("YMCA"), true);
    EXPECT_TRUE(model().participationFlag(QStringLiteral("YMCA")));
    // Switching a flag off stores false instead of removing the key, so the map keeps its entry.
    model().setParticipationFlag(QStringLiteral("YMCA"), false);
    EXPECT_FALSE(model().participationFlag(QStringLiteral("YMCA")));
    EXPECT_EQ(stored().registration.flags, (std::map<QString, bool>{{QStringLiteral("YMCA"), false}}));
    EXPECT_EQ(AthleteEditorModel::participationFlagKeys().size(), 8);
}

TEST_F(AthleteEditorModelTest, CitizenshipChoicesKeepAStoredCodeTheListLacks)
{
    const std::vector<ReferenceEntry> countries{{QStringLiteral("CAN"), QStringLiteral("Canada")},
                                                {QStringLiteral("USA"), QStringLiteral("United States")}};
    // The match is exact: usa is not USA, so it is added at the end as its own choice, with the
    // bare code as its text, and the stored value is not rewritten. With USA stored, the list
    // stays at two.
    std::vector<AthleteChoice> choices = AthleteEditorModel::citizenshipChoices(countries, QStringLiteral("usa"));
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[1], (AthleteChoice{QStringLiteral("USA United States"), QStringLiteral("USA")}));
    EXPECT_EQ(choices[2], (AthleteChoice{QStringLiteral("usa"), QStringLiteral("usa")}));
    EXPECT_EQ(AthleteEditorModel::citizenshipChoices(countries, QStringLiteral("USA")).size(), 2u);
    choices = AthleteEditorModel::citizenshipChoices({}, QStringLiteral("GER"));
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].value, QStringLiteral("GER"));
    // The shipped list knows the default code.
    load();
    EXPECT_EQ(model().citizenshipChoices().size(), countryReferenceList().size());
}

TEST_F(AthleteEditorModelTest, RecruitingEditKeepsPhotoAndGeneralNotes)
{
    db.athletes[0].recruiting.edit().photoData = QByteArray("\x89PNG", 4);
    db.athletes[0].notes = QStringLiteral("general");
    load();
    // Two edits go into the same recruiting block, and each must leave the block's other fields
    // alone. RecruitingInfo::notes and Athlete::notes are different fields with the same name.
    model().setRecruitingText(&RecruitingInfo::height, QStringLiteral("5'11\""));
    model().setRecruitingText(&RecruitingInfo::notes, QStringLiteral("visit"));
    EXPECT_EQ(stored().recruiting->height, QStringLiteral("5'11\""));
    EXPECT_EQ(stored().recruiting->photoData, QByteArray("\x89PNG", 4));
    EXPECT_EQ(stored().notes, QStringLiteral("general"));
}

// ----- custom fields -------------------------------------------------------------------------

TEST_F(AthleteEditorModelTest, CustomLabelsFallBackToNumberedNames)
{
    // A name made of spaces is taken as it is. The fallback is for positions past the end of this
    // list, counted from one: index 3 reads Custom 4 and index 7 Custom 8.
    db.preferences.customFieldNames = {QStringLiteral("Cap"), QStringLiteral("  "), QStringLiteral("Suit")};
    load();
    EXPECT_EQ(model().customLabel(0), QStringLiteral("Cap"));
    EXPECT_EQ(model().customLabel(1), QStringLiteral("  "));
    EXPECT_EQ(model().customLabel(2), QStringLiteral("Suit"));
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(model().customLabel(i), QStringLiteral("Custom %1").arg(i + 1));
}

TEST_F(AthleteEditorModelTest, CustomValuesPadToEightAndKeepLongerLists)
{
    db.athletes[0].customValues = {QStringLiteral("a"), QStringLiteral("b")};
    Athlete longer = test::athlete("Long", "List");
    // A new athlete already has eight values, so appending ten makes eighteen, and dropping the
    // first eight leaves 0 to 9.
    for (int i = 0; i < 10; ++i)
        longer.customValues.append(QString::number(i));
    longer.customValues = longer.customValues.mid(8); // drop the eight defaults
    db.athletes.append(longer);
    load();

    EXPECT_EQ(model().customValue(5), QString());
    EXPECT_EQ(model().customValue(-1), QString());
    // Writing index 5 into a list of two first fills it up to eight, then sets the sixth value. A
    // list that is already longer must not be cut to eight, which the ten values below check.
    model().setCustomValue(QStringLiteral("x"), 5);
    EXPECT_EQ(stored().customValues,
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), {}, {}, {}, QStringLiteral("x"), {}, {}}));
    model().setCustomValue(QString(), 0);
    EXPECT_EQ(stored().customValues.size(), 8);
    EXPECT_EQ(stored().customValues.at(0), QString());

    AthleteEditorModel other(store, longer.id);
    ASSERT_EQ(other.athlete().customValues.size(), 10);
    other.setCustomValue(QStringLiteral("y"), 7);
    EXPECT_EQ(store.index().athlete(longer.id)->customValues.size(), 10);
    EXPECT_EQ(store.index().athlete(longer.id)->customValues.at(7), QStringLiteral("y"));
}

// ----- goal times ----------------------------------------------------------------------------

TEST_F(AthleteEditorModelTest, AddAndRemoveGoalAreUndoableAndLeaveTheStampAlone)
{
    load();
    model().addGoal();
    model().addGoal();
    ASSERT_EQ(stored().goals.size(), 2u);
    const GoalTime first = stored().goals[0];
    const GoalTime second = stored().goals[1];
    EXPECT_NE(first.id, second.id);
    EXPECT_EQ(first.course, Course::scy);
    EXPECT_EQ(first.stroke, Stroke::free);
    EXPECT_EQ(first.distance, 100);
    EXPECT_EQ(first.time, 0);
    EXPECT_TRUE(first.splits.empty());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Goal"));
    // Adding a goal goes around the stamp: lastUpdated still has the fixture's old date.
    EXPECT_EQ(stored().lastUpdated, kBefore);

    model().editGoal(second.id, [](GoalTime& goal) { goal.distance = 200; });
    model().removeGoal(first.id);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Remove Goal"));
    ASSERT_EQ(stored().goals.size(), 1u);
    EXPECT_EQ(stored().goals[0].id, second.id);
    // Undo puts the goal back in its old place, in front of the second.
    store.undo();
    ASSERT_EQ(stored().goals.size(), 2u);
    EXPECT_EQ(stored().goals[0].id, first.id);

    // A goal that is gone reads as a new goal and writes nothing.
    const quint64 revision = store.revision();
    model().setGoal(GoalTime{}, QUuid::createUuid());
    EXPECT_EQ(store.revision(), revision);
}

TEST_F(AthleteEditorModelTest, GoalBestCountsOnlyFittingSwimsOfItsCourse)
{
    const Meet meet = addMeet("Winter", at(2020, 1, 10));
    // The fitting short course metre swims are 64.0 and 62.34, so the best is 1:02.34. The others
    // at this event are faster and would win if counted: 61.0 is a relay, 60.0 a leg that did not
    // lead off, 59.0 disqualified, and 0 is no time.
    addSwim(&meet, Stroke::free, 100, Course::lcm, 58.0);               // other course
    // The flags are set through the returned reference within the same statement, before the next
    // swim is appended.
    addSwim(&meet, Stroke::free, 100, Course::scm, 61.0).isRelay = true; // relay
    addSwim(&meet, Stroke::free, 100, Course::scm, 60.0).legType = LegType::nonLeadOff;
    addSwim(&meet, Stroke::free, 100, Course::scm, 59.0).status = ResultStatus::dq;
    addSwim(&meet, Stroke::free, 100, Course::scm, 0);
    addSwim(&meet, Stroke::free, 100, Course::scm, 64.0);
    addSwim(&meet, Stroke::free, 100, Course::scm, 62.34).legType = LegType::leadOff;
    // An exhibition swim does count for the best.
    addSwim(&meet, Stroke::back, 50, Course::scy, 30.5).isExhibition = true;
    load();

    GoalTime goal;
    // A new goal is for 100 free. No such swim exists in yards, and times from other courses are
    // not converted.
    goal.course = Course::scy;
    EXPECT_EQ(model().goalBestText(goal), QStringLiteral("no swims"));
    goal.course = Course::scm;
    EXPECT_EQ(model().goalBestText(goal), QStringLiteral("best 1:02.34S"));
    goal.stroke = Stroke::back;
    goal.distance = 50;
    goal.course = Course::scy;
    EXPECT_EQ(model().goalBestText(goal), QStringLiteral("best 30.50Y"));

    // This setting lives in the application's standard defaults, not in the fixture's temporary
    // file, so it has to be removed again or later tests would format times with a comma.
    UserDefaults::standard().setValue(QStringLiteral("timeDecimalSeparator"), QStringLiteral("comma"));
    EXPECT_EQ(goalBestText(62.34, Course::scm), QStringLiteral("best 1:02,34S"));
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
}

} // namespace
} // namespace qvl
