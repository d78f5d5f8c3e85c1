// The Preferences page model over a real store: the tabs, the whole-record
// and per-field writes (each an undo step, typing one step per preference),
// the Reports, Custom Fields and Conversion settings, and that showing tabs
// writes nothing.

#include "setup_fixture.h"

#include "analysis/nisca_table.h"
#include "model/course_conversion.h"
#include "model/swim_time.h"
#include "platform/user_defaults.h"
#include "store/fake_presenter.h"
#include "ui/url_opener.h"

#include <QFile>
#include <QTemporaryDir>
#include "views/setup/preferences/preferences_page_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace preferences_page_model_test {
namespace {

// Drives the preferences page model over a store and checks what each setting reads before it is
// written, what a write stores and whether it becomes an undo step. Settings kept in the database
// go through the store, where most writes add an "Edit Preferences" step. The time format and the
// automatic backup settings live in the user defaults of the whole process, so tests that change
// them remove the keys again. The table import tests build on the same fixture but add a temporary
// folder and a presenter, because the table in use is shared by the process too.
class PreferencesPageModelTest : public ::testing::Test {
protected:
    test::SetupStore store;
    PreferencesPageModel model{store};
};

TEST_F(PreferencesPageModelTest, TenTabsInOrderAndUnknownTagsShowTraining)
{
    // Qt reads a single ampersand in a tab title as the mark of a shortcut key, so a doubled one
    // is needed to show one.
    EXPECT_EQ(PreferencesPageModel::tabTitles(),
              (QStringList{"General", "Defaults", "Age-Up", "Reports", "Conversion", "Custom Fields",
                           "Folders && Fees", "Meets && Diving", "Training", "Favorite Filters"}));
    EXPECT_EQ(model.tab(), 0);
    EXPECT_EQ(PreferencesPageModel::shownTab(9), PreferencesPageModel::favoriteFilters);
    // Valid tags run from 0 to 9. One past the end and -1 both lead to the training tab, not to
    // the nearest valid tab.
    EXPECT_EQ(PreferencesPageModel::shownTab(10), PreferencesPageModel::training);
    EXPECT_EQ(PreferencesPageModel::shownTab(-1), PreferencesPageModel::training);
}

// A preference changed any way is an undo step: a pick or a switch each
// time, the keystrokes of one typed preference one step together, a write
// that changes nothing none; Undo puts the value back.
TEST_F(PreferencesPageModelTest, WritesAreUndoSteps)
{
    // Puts a known step beneath the preference writes. Once these are all undone, "Add Team" must
    // be on top again, which shows that no extra step was recorded.
    ASSERT_TRUE(store.mutate(QStringLiteral("Add Team"), [](TeamDatabase& db) { db.teams.append(Team{}); }));
    const qsizetype depth = store.undoStack().size();

    for (int tab = 0; tab < 10; ++tab)
        model.setTab(tab);
    EXPECT_EQ(store.undoStack().size(), depth) << "showing tabs writes nothing";

    const GenderDesignation gender = store.db().preferences.genderDesignation;
    // Picks whichever value is not stored now, so the first write is a change whatever a new
    // database starts with.
    const GenderDesignation other =
        gender == GenderDesignation::boysGirls ? GenderDesignation::maleFemale : GenderDesignation::boysGirls;
    model.writePreferences([&](Preferences& p) { p.genderDesignation = other; });
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences"));
    EXPECT_TRUE(store.isDirty());
    model.writePreferences([&](Preferences& p) { p.genderDesignation = other; });
    EXPECT_EQ(store.undoStack().size(), depth + 1) << "a write that changes nothing";
    model.writePreferences([&](Preferences& p) { p.genderDesignation = gender; });
    EXPECT_EQ(store.undoStack().size(), depth + 2) << "a second pick is a step of its own";

    // Three writes inside whileTyping() join into one step. Without the joining, the depth would
    // be 5 above the start instead of 3.
    for (const QString& typed : {QStringLiteral("S"), QStringLiteral("Sh"), QStringLiteral("Sharks")})
        model.whileTyping([&] { model.setReportHeader1(typed); });
    EXPECT_EQ(store.undoStack().size(), depth + 3) << "one step for the typing";
    // The undos walk back through three steps: the typed header, the second pick and the first
    // pick. The gender designation therefore goes to the other value and then to the one it
    // started with.
    store.undo();
    EXPECT_NE(store.db().preferences.reportHeader1, QStringLiteral("Sharks"));
    store.undo();
    EXPECT_EQ(store.db().preferences.genderDesignation, other);
    store.undo();
    EXPECT_EQ(store.db().preferences.genderDesignation, gender);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Add Team"));
    store.redo();
    EXPECT_EQ(store.db().preferences.genderDesignation, other);
}

TEST_F(PreferencesPageModelTest, ReportTextsAreStoredAsTyped)
{
    // Plain setters outside whileTyping(): each text reaches the record exactly as given, an empty
    // one included.
    model.setReportHeader2(QStringLiteral("Line two"));
    model.setOfficialStatement(QString());
    EXPECT_EQ(store.db().preferences.reportHeader2, QStringLiteral("Line two"));
    // Cleared, not put back to the text of a new database.
    EXPECT_EQ(store.db().preferences.officialStatement, QString());
}

// Reading never changes the list, and an index past its end gives an empty text. Writing is what
// fills the list up to eight entries.
TEST_F(PreferencesPageModelTest, CustomFieldNamesFillUpToEightAndKeepExtras)
{
    TeamDatabase db;
    db.preferences.customFieldNames = {"Cap", "Suit", "Goggles"};
    store.load(db);
    EXPECT_EQ(model.customFieldName(2), QStringLiteral("Goggles"));
    EXPECT_EQ(model.customFieldName(5), QString());
    // Index 5 lies beyond the three stored names, so the list is padded first: three names, two
    // empty entries, the new name at index 5, then two more empty entries to make eight.
    model.setCustomFieldName(5, QStringLiteral("Lane"));
    EXPECT_EQ(store.db().preferences.customFieldNames,
              (QStringList{"Cap", "Suit", "Goggles", "", "", "Lane", "", ""}));

    // Ten names are more than the page offers. Changing the first must not cut the list back to
    // eight, or the last two names would be lost.
    db.preferences.customFieldNames = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
    store.load(db);
    model.setCustomFieldName(0, QStringLiteral("one"));
    EXPECT_EQ(store.db().preferences.customFieldNames.size(), 10);
    EXPECT_EQ(store.db().preferences.customFieldNames.last(), QStringLiteral("10"));
    // The index counts from 0 and the text from 1, so index 7 reads "Custom field 8".
    EXPECT_EQ(PreferencesPageModel::customFieldPlaceholder(0), QStringLiteral("Custom field 1"));
    EXPECT_EQ(PreferencesPageModel::customFieldPlaceholder(7), QStringLiteral("Custom field 8"));
}

TEST_F(PreferencesPageModelTest, TheConversionSetIsStoredByItsRawValue)
{
    EXPECT_EQ(model.conversionSet(), ConversionSet::standard);
    model.setConversionSet(ConversionSet::nfhs);
    EXPECT_EQ(store.db().preferences.conversionSetChoice, QStringLiteral("NFHS"));
    EXPECT_EQ(model.conversionSet(), ConversionSet::nfhs);
    // The ncaa choice updates both fields, but the standard one that follows changes only the
    // text. The older conversionSet field therefore still says ncaa, while the text decides what
    // the model reports.
    model.setConversionSet(ConversionSet::ncaa);
    model.setConversionSet(ConversionSet::standard);
    EXPECT_EQ(store.db().preferences.conversionSetChoice, QStringLiteral("Standard"));
    EXPECT_EQ(store.db().preferences.conversionSet, ConversionSet::ncaa);

    TeamDatabase db;
    // The text matches no known choice, so reading falls back to the conversionSet field.
    db.preferences.conversionSetChoice = QStringLiteral("Metric-ish");
    db.preferences.conversionSet = ConversionSet::ageGroup;
    store.load(db);
    EXPECT_EQ(model.conversionSet(), ConversionSet::ageGroup);
}

TEST_F(PreferencesPageModelTest, AgeGroupParametersReadTheLocaleAndRefuseWhatIsNotANumber)
{
    // The locale is passed in explicitly, so the outcome does not depend on the settings of the
    // machine that runs the test.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // "nan" and "inf" are texts that number parsers commonly accept as a double, so they are tried
    // beside plain words and the empty text. A refused text returns false and leaves the stored
    // 0.7 in place.
    for (const char* bad : {"abc", "nan", "inf", ""}) {
        EXPECT_FALSE(model.setAgeGroupParameterText(&AgeGroupConversion::turnFly, QString::fromLatin1(bad), english))
            << bad;
        EXPECT_EQ(store.db().preferences.ageGroupConversion.turnFly, 0.7);
    }
    // The member pointer names the field to write. In German the comma is the decimal mark, so
    // "1,11" has to be stored as 1.11.
    EXPECT_TRUE(model.setAgeGroupParameterText(&AgeGroupConversion::yardsToSCM, QStringLiteral("1,11"),
                                               QLocale(QLocale::German, QLocale::Germany)));
    EXPECT_DOUBLE_EQ(store.db().preferences.ageGroupConversion.yardsToSCM, 1.11);

    // 100 fly, 60.00 short course to long course: two turns of 0.7 added,
    // or 2% with the straight factor.
    model.setConversionSet(ConversionSet::ageGroup);
    // The preferences are read anew on each call, so the same conversion can be repeated after a
    // setting was changed: 60 + 2 * 0.7 = 61.40 with turn values, then 60 * 1.02 = 61.20 without
    // them.
    const auto convert = [&] {
        return convertSwimTime(60, Course::scm, Course::lcm, Stroke::fly, 100, false, Gender::female,
                               store.db().preferences)
            .time;
    };
    EXPECT_DOUBLE_EQ(convert(), 61.40);
    model.setUseTurnValues(false);
    EXPECT_DOUBLE_EQ(convert(), 61.20);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, TrainingSettingsShowTheirFallbacksUntilWritten)
{
    // The same fallbacks as the attendance engine and the practice pages.
    EXPECT_EQ(model.attendanceDefaultSession(), AttendanceSession::am);
    EXPECT_TRUE(model.attendanceMarkAllPresent());
    EXPECT_EQ(model.practiceTrainingLevel(), QStringLiteral("College"));
    // The 90 minutes are shown although nothing has been stored. They are also the starting point
    // when the length is stepped for the first time.
    EXPECT_EQ(model.practiceLengthLabel(), QStringLiteral("Default practice length: 90 min"));
    EXPECT_EQ(model.practiceCourse(), Course::scy);
    EXPECT_TRUE(model.stopwatchKeepSwims());

    // The team type does not move the level shown: the practice pages
    // start on College whatever it is.
    model.writePreferences([](Preferences& p) { p.defaultTeamType = TeamType::highSchool; });
    EXPECT_EQ(model.practiceTrainingLevel(), QStringLiteral("College"));
    // Once a level is written, it takes the place of the fallback.
    model.setPracticeTrainingLevel(QStringLiteral("High School"));
    EXPECT_EQ(model.practiceTrainingLevel(), QStringLiteral("High School"));

    // Switches write false and stay set.
    model.setAttendanceMarkAllPresent(false);
    model.setStopwatchKeepSwims(false);
    // A stored false has to differ from a value that was never written, because the latter shows
    // as true.
    EXPECT_EQ(store.db().preferences.attendanceMarkAllPresent, false);
    EXPECT_EQ(store.db().preferences.stopwatchKeepSwims, false);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, ThePracticeLengthStepsByFiveWithinItsRange)
{
    // Each case gives the stored length, the steps taken and the length stored afterwards. An
    // unset length counts from 90, so one step gives 95 or 85. At 240 and at 30 a step outward
    // changes nothing. From 20 a step up would give 25 and is raised to 30; from 300 a step down
    // would give 295 and is lowered to 240.
    const struct {
        std::optional<qint64> stored;
        int steps;
        std::optional<qint64> after;
    } cases[] = {
        {std::nullopt, 1, 95}, {std::nullopt, -1, 85}, {240, 1, 240}, {30, -1, 30},
        // A stored length outside the range is shown as it is; one step
        // brings it inside.
        {20, 1, 30}, {300, -1, 240},
    };
    for (const auto& c : cases) {
        TeamDatabase db;
        db.preferences.practiceDefaultMinutes = c.stored;
        store.load(db);
        model.stepPracticeMinutes(c.steps);
        // The -1 only serves the failure message, where it marks a case that had no stored length.
        EXPECT_EQ(store.db().preferences.practiceDefaultMinutes, c.after) << c.stored.value_or(-1) << " " << c.steps;
    }
    TeamDatabase db;
    // A level that is not among the choices is still returned as stored, so the page shows the
    // text instead of replacing it with College.
    db.preferences.practiceTrainingLevel = QStringLiteral("Olympic");
    store.load(db);
    EXPECT_FALSE(PreferencesPageModel::trainingLevels().contains(model.practiceTrainingLevel()));
}

TEST_F(PreferencesPageModelTest, AgeUpUsesTheStoredDateAndIsAlwaysOneStep)
{
    TeamDatabase db;
    // The automatic setting below is on, but the button goes by this stored date. The birthday is
    // 2 September 2015, so on 1 September 2025 the athlete is one day short of 10 and the age is
    // 9.
    db.preferences.systemAgeUpDate = QDateTime(QDate(2025, 9, 1), QTime(12, 0));
    db.preferences.autoAgeUpToToday = true;
    Athlete young;
    young.birthDate = QDateTime(QDate(2015, 9, 2), QTime(12, 0));
    // A wrong age on purpose, so the recomputed 9 cannot be mistaken for a value that was already
    // there.
    young.age = 3;
    db.athletes = {young};
    store.load(db);

    model.ageUpAllAthletesNow();
    EXPECT_EQ(store.db().athletes[0].age, 9);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Age Up"));
    // The message is dereferenced next, so the test must stop here if none was shown.
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Ages updated"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("Ages recomputed as of 9/1/2025"));

    // Nothing left to change: still a step, still the toast.
    const qsizetype depth = store.undoStack().size();
    // The second message has the same wording as the first, so its ID is the only proof that a new
    // one was posted.
    const QUuid first = store.lastMessage()->id;
    model.ageUpAllAthletesNow();
    EXPECT_EQ(store.undoStack().size(), depth + 1);
    EXPECT_NE(store.lastMessage()->id, first);
}

TEST_F(PreferencesPageModelTest, TheMeetAgeUpDateShowsOnlyInItsModeAndIsKeptOtherwise)
{
    EXPECT_FALSE(model.showsMeetAgeUpDate());
    model.setMeetAgeUpMode(AgeUpMode::specificDate);
    EXPECT_TRUE(model.showsMeetAgeUpDate());
    const QDateTime day(QDate(2026, 3, 1), QTime(12, 0));
    // The date is written while its mode is active. Changing the mode afterwards hides the field
    // but must not erase the date, so returning to the mode would find it again. Only an explicit
    // nullopt clears it.
    model.setMeetAgeUpDate(day);
    model.setMeetAgeUpMode(AgeUpMode::meetEnd);
    EXPECT_FALSE(model.showsMeetAgeUpDate());
    EXPECT_EQ(store.db().preferences.meetAgeUpDate, day);
    model.setMeetAgeUpDate(std::nullopt);
    EXPECT_FALSE(store.db().preferences.meetAgeUpDate.has_value());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, DefaultsOfferTheReferenceListsAndLanesStopAtTheirEnds)
{
    const auto lscs = PreferencesPageModel::lscChoices();
    ASSERT_GT(lscs.size(), 1);
    // The first entry stands for no choice and stores an empty text. The others show their code,
    // an em dash and more text, but store the code alone.
    EXPECT_EQ(lscs[0], (PreferencesPageModel::TextChoice{"None", ""}));
    EXPECT_TRUE(lscs[1].text.startsWith(lscs[1].value + QStringLiteral(" \u2014 ")));
    const auto states = PreferencesPageModel::stateChoices();
    ASSERT_GT(states.size(), 1);
    EXPECT_EQ(states[0].text, QStringLiteral("\u2014"));
    EXPECT_TRUE(states[0].value.isEmpty());
    EXPECT_EQ(PreferencesPageModel::teamTypes().size(), 5);
    EXPECT_EQ(PreferencesPageModel::registrationTypes().front(), RegistrationType::uss);

    EXPECT_EQ(model.defaultLanesLabel(), QStringLiteral("Default lanes: 6"));
    // More steps than the range allows. At one lane a step, ten would lead from 6 to 16, but the
    // count stops at 12; ten steps down from there would lead to 2, but it stops at 4.
    for (int i = 0; i < 10; ++i)
        model.stepDefaultLanes(1);
    EXPECT_EQ(store.db().preferences.defaultLanes, 12);
    for (int i = 0; i < 10; ++i)
        model.stepDefaultLanes(-1);
    EXPECT_EQ(store.db().preferences.defaultLanes, 4);
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, MeetsAndDivingShowTheirFallbacksInANewDatabase)
{
    // Uses the database a user would start with, not a default constructed record. The scoring
    // format is still unset in it, so the page must cope with missing values there too.
    store.load(DatabaseStore::newDatabase());
    EXPECT_EQ(model.shownAgeGroupSystemID(), QStringLiteral("school"));
    EXPECT_EQ(model.ageGroupSystemRuleCaption(), QStringLiteral("Age-up rule: First day of the meet"));
    EXPECT_FALSE(store.db().preferences.defaultScoringFormat.has_value());
    EXPECT_EQ(model.ncaaDivision(), NCAADivision::d1);
    EXPECT_EQ(model.shownDDColumn(), QStringLiteral("highSchool"));
    EXPECT_EQ(model.shownExchangeFormat(), QStringLiteral("HyTek"));
    EXPECT_EQ(model.exchangeFolder(), QString());

    // The caption is built from the system now chosen, so it has to change with the ID and not
    // keep the text of the fallback.
    model.setDefaultAgeGroupSystemID(QStringLiteral("ymca"));
    EXPECT_EQ(model.shownAgeGroupSystemID(), QStringLiteral("ymca"));
    EXPECT_TRUE(model.ageGroupSystemRuleCaption().endsWith(QStringLiteral("December 1 of the season (YMCA)")));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, ScoringLabelsListEightPlacesOrTheWholeDualTable)
{
    // A label holds two point lists separated by a slash. Eight places fit in full here, and the
    // dual table below is written out to its end, zeros included.
    EXPECT_EQ(PreferencesPageModel::scoringChoiceLabel(ScoringFormat::usaSwimming8),
              QStringLiteral("USA Swimming \u2013 8 Place (9-7-6-5-4-3-2-1 / 18-14-12-10-8-6-4-2)"));
    EXPECT_EQ(PreferencesPageModel::scoringChoiceLabel(ScoringFormat::ncaaDual),
              QStringLiteral("NCAA Dual Meet (9-4-3-2-1-0 / 11-4-2-0)"));
    const QString sixteen = PreferencesPageModel::scoringChoiceLabel(ScoringFormat::usaSwimming16);
    // Lists longer than eight places are cut and end in an ellipsis, the character 0x2026. It is
    // counted twice because both lists of this format are cut.
    EXPECT_EQ(sixteen.count(QChar(0x2026)), 2) << sixteen.toStdString();
    const auto choices = PreferencesPageModel::scoringChoices();
    // "Not scored" leads the list and is one of its 11 entries. Choosing it corresponds to the
    // nullopt stored below.
    EXPECT_EQ(choices.first().second, QStringLiteral("Not scored"));
    EXPECT_EQ(choices.size(), 11);

    model.setDefaultScoringFormat(ScoringFormat::nfhsDual);
    EXPECT_EQ(store.db().preferences.defaultScoringFormat, ScoringFormat::nfhsDual);
    model.setDefaultScoringFormat(std::nullopt);
    EXPECT_FALSE(store.db().preferences.defaultScoringFormat.has_value());
}

TEST_F(PreferencesPageModelTest, TheDivisionIsTheOneUndoableSetting)
{
    TeamDatabase db;
    // No division has this text, so reading yields d1 while the stored text stays as it is.
    db.preferences.defaultNCAADivision = QStringLiteral("D7");
    store.load(db);
    EXPECT_EQ(model.ncaaDivision(), NCAADivision::d1);
    // The value equals the one already shown but not the one stored, so the write still has to
    // replace "D7" with "D1". Without it the undo below would return to "D7" and not to a valid
    // text.
    model.setNCAADivision(NCAADivision::d1);
    EXPECT_EQ(store.db().preferences.defaultNCAADivision, QStringLiteral("D1"));
    model.setNCAADivision(NCAADivision::d3);
    // This setter names its own step instead of using "Edit Preferences".
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Set Default NCAA Division"));
    store.undo();
    EXPECT_EQ(model.ncaaDivision(), NCAADivision::d1);
}

TEST_F(PreferencesPageModelTest, TheDDColumnShownIsTheOneDiveSheetsUse)
{
    // A college team with the default type left on high school: the sheets
    // use the team's type, and so does the tab.
    TeamDatabase db;
    Team college;
    college.teamType = TeamType::college;
    // One team is enough to decide the column. With it the default team type is not consulted,
    // which the next load shows by removing the team.
    db.teams = {college};
    store.load(db);
    EXPECT_EQ(model.shownDDColumn(), QStringLiteral("oneMeter"));
    // No team: the default type decides.
    store.load({});
    EXPECT_EQ(model.shownDDColumn(), QStringLiteral("highSchool"));
    // Still without a team, so the changed default type alone moves the column from "highSchool"
    // to "oneMeter".
    model.writePreferences([](Preferences& p) { p.defaultTeamType = TeamType::ageGroup; });
    EXPECT_EQ(model.shownDDColumn(), QStringLiteral("oneMeter"));
    // A stored text naming no board is kept and matches no option.
    TeamDatabase odd;
    odd.preferences.divingDDColumn = QStringLiteral("zz");
    store.load(odd);
    EXPECT_EQ(model.shownDDColumn(), QStringLiteral("zz"));
    EXPECT_EQ(store.db().preferences.divingDDColumn, QStringLiteral("zz"));
}

TEST_F(PreferencesPageModelTest, TheExchangeFolderIsStoredAsTypedOrChosen)
{
    QStringList asked;
    // The chooser captures this by reference, so changing it later changes what the next panel
    // returns. An empty optional plays the part of a cancelled panel.
    std::optional<QString> answer = QStringLiteral("/srv/exchange");
    model.setFolderChooser([&](const QString& title, const QString& start) {
        asked << title << start;
        return answer;
    });
    // The tilde is kept as typed. The panel receives the same text as its starting folder, so
    // nothing has expanded it on the way.
    model.setExchangeFolder(QStringLiteral("~/typed"));
    model.chooseExchangeFolder();
    EXPECT_EQ(asked, (QStringList{"Exchange folder", "~/typed"}));
    EXPECT_EQ(store.db().preferences.exchangeFolder, QStringLiteral("/srv/exchange"));
    answer.reset();
    // The panel is cancelled this time, so the folder chosen before has to remain.
    model.chooseExchangeFolder();
    EXPECT_EQ(store.db().preferences.exchangeFolder, QStringLiteral("/srv/exchange"));
    model.setExchangeFolder(QString());
    EXPECT_EQ(store.db().preferences.exchangeFolder, QString());
}

TEST_F(PreferencesPageModelTest, FoldersAreStoredAsTypedAndACancelledPanelChangesNothing)
{
    std::optional<QString> answer;
    model.setFolderChooser([&](const QString&, const QString&) { return answer; });
    // The member pointer tells the shared setter which folder to write. Typing the backup folder
    // and choosing the report folder use the same pair of methods on different fields.
    model.setFolder(&Preferences::backupDirectory, QStringLiteral("/tmp/backups"));
    model.chooseFolder(&Preferences::backupDirectory, QStringLiteral("Backups"));
    EXPECT_EQ(store.db().preferences.backupDirectory, QStringLiteral("/tmp/backups"));
    answer = QStringLiteral("/srv/reports");
    model.chooseFolder(&Preferences::reportExportDirectory, QStringLiteral("Report exports"));
    EXPECT_EQ(store.db().preferences.reportExportDirectory, QStringLiteral("/srv/reports"));
    // An empty text is a valid value and clears the folder, unlike a cancelled panel, which keeps
    // it.
    model.setFolder(&Preferences::backupDirectory, QString());
    EXPECT_EQ(store.db().preferences.backupDirectory, QString());
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, FeesReadAndShowUSDollarsInTheUsersLocale)
{
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_TRUE(model.setFeeText(&Preferences::lscRegistrationFee, QStringLiteral("$12.50"), english));
    EXPECT_DOUBLE_EQ(store.db().preferences.lscRegistrationFee, 12.5);
    EXPECT_EQ(PreferencesPageModel::currencyText(12.5, english), QStringLiteral("$12.50"));
    // German puts the dollar sign after the amount, with a no-break space between them, and uses a
    // decimal comma. The reader has to accept this form, since a user may leave the shown text as
    // it is and confirm it.
    EXPECT_TRUE(model.setFeeText(&Preferences::lscSeasonalFee, QStringLiteral("12,50\u00A0$"), german));
    EXPECT_DOUBLE_EQ(store.db().preferences.lscSeasonalFee, 12.5);
    EXPECT_TRUE(PreferencesPageModel::currencyText(12.5, german).startsWith(QStringLiteral("12,50")));
    EXPECT_EQ(PreferencesPageModel::currencyText(25, QLocale::c()), QStringLiteral("$25.00"));
    // Text made for the C locale must read back under it as well: 25 is shown as "$25.00" and
    // returns as 25.
    EXPECT_TRUE(model.setFeeText(&Preferences::lscSeasonalFee, QStringLiteral("$25.00"), QLocale::c()));
    EXPECT_DOUBLE_EQ(store.db().preferences.lscSeasonalFee, 25);
    // The currency code is accepted in place of the sign.
    EXPECT_TRUE(model.setFeeText(&Preferences::lscSeasonalFee, QStringLiteral("USD 30"), english));
    EXPECT_DOUBLE_EQ(store.db().preferences.lscSeasonalFee, 30);
    // A lone "$" has a currency but no amount, so it is refused like the other texts. The fee
    // keeps the 12.5 stored at the start of the test.
    for (const char* bad : {"abc", "nan", "inf", "$"}) {
        EXPECT_FALSE(model.setFeeText(&Preferences::lscRegistrationFee, QString::fromLatin1(bad), english)) << bad;
        EXPECT_DOUBLE_EQ(store.db().preferences.lscRegistrationFee, 12.5);
    }
}

TEST_F(PreferencesPageModelTest, TheTimeFormatTakesEffectAtOnceAndTheNameIsStoredAsTyped)
{
    // The setting applies to the process, so displaySwimTime() follows it with no reference to the
    // model. The value 62.34 is seconds, shown as one minute and 2.34 seconds.
    model.setTimeFormat(QStringLiteral("comma"));
    EXPECT_EQ(model.timeFormat(), QStringLiteral("comma"));
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02,34"));
    model.setTimeFormat(QStringLiteral("point"));
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02.34"));
    // Removing the key does two things: it shows that a missing value reads as "auto", and it
    // keeps the choice from reaching later tests.
    UserDefaults::standard().remove(QStringLiteral("timeDecimalSeparator"));
    EXPECT_EQ(model.timeFormat(), QStringLiteral("auto"));

    // The name belongs to the database but is written outside the undo stack: the store becomes
    // dirty while the stack stays empty.
    model.setDatabaseName(QString());
    EXPECT_EQ(store.db().name, QString());
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.undoStack().isEmpty());
}

// German numbers with DSV files used (German meets): Automatic shows the
// comma; the point chosen here holds from the next time text on, and
// Automatic brings the comma back at once, with nothing else touched.
TEST_F(PreferencesPageModelTest, UnderGermanThePointHoldsAtOnceAndAutomaticBringsTheCommaBack)
{
    // A default constructed QLocale takes the current default, so it must be made before the next
    // line replaces that default.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    UserDefaults& defaults = UserDefaults::standard();
    // The German locale and this flag together make the automatic setting choose the comma.
    defaults.setValue(QStringLiteral("dsvFilesUsed"), true);
    model.setTimeFormat(QStringLiteral("auto"));
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02,34"));

    const QList<PreferencesPageModel::TextChoice> choices = PreferencesPageModel::timeFormatChoices();
    ASSERT_EQ(choices.size(), 3);
    // The choice pairs the text shown in the picker with the value stored. The test passes on that
    // value, so picker and setter are checked against each other.
    EXPECT_EQ(choices[1], (PreferencesPageModel::TextChoice{"1:02.34", "point"}));
    model.setTimeFormat(choices[1].value);
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02.34"));
    EXPECT_EQ(model.timeFormat(), QStringLiteral("point"));
    EXPECT_EQ(choices[0], (PreferencesPageModel::TextChoice{"Automatic", "auto"}));
    model.setTimeFormat(choices[0].value);
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02,34"));
    // Automatic is stored as a value of its own; the key is not removed.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("timeDecimalSeparator")), QStringLiteral("auto"));
    // The format is not part of the database, so several changes to it leave neither an undo step
    // nor unsaved work.
    EXPECT_TRUE(store.undoStack().isEmpty());
    EXPECT_FALSE(store.isDirty());

    // The flag, the format and the default locale all outlive the test, so each is put back. The
    // last check confirms that times use the point again.
    defaults.remove(QStringLiteral("dsvFilesUsed"));
    defaults.remove(QStringLiteral("timeDecimalSeparator"));
    QLocale::setDefault(saved);
    EXPECT_EQ(displaySwimTime(62.34), QStringLiteral("1:02.34"));
}

TEST_F(PreferencesPageModelTest, BackupSettingsKeepTheirValuesAndShowTheFolder)
{
    EXPECT_EQ(model.reminderLabel(), QStringLiteral("Remind me to back up every 7 days"));
    EXPECT_EQ(model.lastBackupLine(), QStringLiteral("Last backup: never"));
    // Ten steps down from 7 days, three more than needed, so the count has to stop at 0 and not
    // turn negative.
    for (int i = 0; i < 10; ++i)
        model.stepBackupReminderDays(-1);
    EXPECT_EQ(store.db().preferences.backupReminderDays, 0);
    EXPECT_EQ(model.reminderLabel(), QStringLiteral("Remind me to back up every 0 days"));
    // No backup was ever made, yet none is overdue, because an interval of 0 days turns the
    // reminder off.
    EXPECT_FALSE(store.isBackupOverdue());

    // A stored interval and count that no option offers stay in force.
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.intervalMin"), 7);
    UserDefaults::standard().setValue(QStringLiteral("qvl.autoBackup.keep"), 30);
    model.setAutoBackupOn(false);
    EXPECT_FALSE(model.autoBackupOn());
    EXPECT_EQ(model.autoBackupMinutes(), 7);
    EXPECT_EQ(model.autoBackupKeep(), 30);
    EXPECT_FALSE(PreferencesPageModel::autoBackupMinuteChoices().contains(7));
    model.setAutoBackupOn(true);
    model.setAutoBackupMinutes(15);
    EXPECT_EQ(UserDefaults::standard().integerValue(QStringLiteral("qvl.autoBackup.intervalMin")), 15);
    // These keys belong to the process, so they are removed to let later tests start without them.
    for (const char* key : {"qvl.autoBackup.intervalMin", "qvl.autoBackup.keep", "qvl.autoBackup.enabled"})
        UserDefaults::standard().remove(QString::fromLatin1(key));

    QList<QUrl> opened;
    // Setting an opener returns the one in force before. The new one records the address instead
    // of opening a folder.
    const UrlOpener earlier = setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    model.showAutomaticBackups();
    // Restored before the ASSERT, which may leave the test early. The recording opener refers to a
    // local list and must not stay installed after it is gone.
    setUrlOpener(earlier);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].toLocalFile().endsWith(QStringLiteral("/Auto")));
}

TEST_F(PreferencesPageModelTest, LegRanksPadTheListAndMayRepeat)
{
    // Reads the four ranks through the model at each call, so missing entries show as the model
    // fills them in, not as they are stored.
    const auto ranks = [&] {
        return std::vector<qint64>{model.legRank(0), model.legRank(1), model.legRank(2), model.legRank(3)};
    };
    EXPECT_EQ(ranks(), (std::vector<qint64>{2, 4, 3, 1}));
    TeamDatabase db;
    db.preferences.bestRelayOrder = {};
    store.load(db);
    // A missing entry counts as its own position plus one, so an empty list reads as 1, 2, 3, 4.
    EXPECT_EQ(ranks(), (std::vector<qint64>{1, 2, 3, 4}));
    // Writing stores the padded list: 1, 2, 3, 4 with index 2 set to 4 gives 1, 2, 4, 4. The rank
    // that was already there is neither refused nor swapped.
    model.setLegRank(2, 4);
    EXPECT_EQ(store.db().preferences.bestRelayOrder, (std::vector<qint64>{1, 2, 4, 4}));
    // The fifth entry is beyond the four legs. It has to survive the writes, as does the entry for
    // a leg that was not touched.
    db.preferences.bestRelayOrder = {3, 2, 1, 4, 9};
    store.load(db);
    model.setLegRank(0, 1);
    model.setLegRank(1, 1);
    EXPECT_EQ(store.db().preferences.bestRelayOrder, (std::vector<qint64>{1, 1, 1, 4, 9}));
    EXPECT_EQ(store.undoActionName(), QStringLiteral("Edit Preferences")) << "each write an undo step";
}

TEST_F(PreferencesPageModelTest, EveryTableCaptionEndsWithTheRescoringNote)
{
    // The title only names the table in a failure message; the check itself is on the caption.
    for (const auto& [table, title] : PreferencesPageModel::powerPointsTables()) {
        EXPECT_TRUE(PreferencesPageModel::powerPointsCaption(table).endsWith(
            QStringLiteral("run it again on a meet to replace them.")))
            << title.toStdString();
    }
    model.setPowerPointsTable(PowerPointsTable::nisca);
    EXPECT_EQ(store.db().preferences.powerPointsTable, PowerPointsTable::nisca);
}

// The table is one shared object for the whole process, so these tests move its folder to a
// temporary one and empty it on both sides of each test. The presenter supplies the files picked
// and the answers given, and it records the warnings and questions.
class NISCAImportTest : public PreferencesPageModelTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder is redirected before anything else touches the table, so what follows works
        // in the temporary folder and not in the user's own.
        NISCATable::setImportedTableFolder(dir.filePath(QStringLiteral("Quorvel")));
        NISCATable::shared().revertToBuiltInTable();
        // The model was built before SetUp() ran and could hold the state it saw then, so it is
        // told to read the table again.
        model.refreshNISCAState();
        store.setPresenter(&presenter);
    }
    void TearDown() override
    {
        // The presenter is a member of this class and is destroyed before the store in the base
        // class, so the store must not keep a pointer to it.
        store.setPresenter(nullptr);
        // Done while the folder still points to the temporary one. Changing the folder first would
        // make this act on the regular location.
        NISCATable::shared().revertToBuiltInTable();
        NISCATable::setImportedTableFolder(QString());
    }
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns one. The file is closed when it goes out of scope, so its bytes
        // are written out before a caller reads the path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    test::FakePresenter presenter;
};

TEST_F(NISCAImportTest, StatusTextsFollowTheTableInUse)
{
    bool warning = false;
    EXPECT_EQ(model.niscaStatus(&warning),
              QStringLiteral("No NISCA table loaded. NISCA points are 0 until you import one."));
    EXPECT_TRUE(warning);
    EXPECT_FALSE(model.niscaNote().startsWith(QStringLiteral("Built in")));

    NISCATable::Row row;
    row.key = EventKey{Stroke::free, 100, false};
    row.points = 200;
    row.time = 47.08;
    // The same row is installed twice and counted twice, so the status speaks of 2 cuts. The false
    // marks the table as not imported, which is why the status lacks the word "Imported".
    NISCATable::shared().install({row, row}, false);
    // The table was changed behind the model's back, so the model has to be told before its texts
    // follow.
    model.refreshNISCAState();
    EXPECT_EQ(model.niscaStatus(&warning), QStringLiteral("NISCA table: 2 cuts"));
    // The flag was true after the first status, so the call must write false to it and not just
    // leave it alone.
    EXPECT_FALSE(warning);
    // No table ships, so no text speaks of a built-in one.
    EXPECT_FALSE(model.niscaNote().contains(QStringLiteral("uilt in")));
    EXPECT_FALSE(PreferencesPageModel::powerPointsCaption(PowerPointsTable::nisca).contains(QStringLiteral("uilt in")));
    EXPECT_TRUE(PreferencesPageModel::powerPointsCaption(PowerPointsTable::nisca)
                    .contains(QStringLiteral("until you import one, none is loaded")));
    EXPECT_FALSE(model.niscaImported());
}

TEST_F(NISCAImportTest, AnImportListsTwelveSkippedLinesAndRemovingItAsksFirst)
{
    QByteArray bytes = "F, 100 Free, 200, 47.08\nM, 200 Medley Relay, 520, 1:30.15\n";
    for (int i = 0; i < 15; ++i)
        bytes += "F, 100 Kick, 200, 47.08\n";
    // Queues the path that the open panel hands back when the import asks for a file.
    presenter.openPaths.push_back(write("cuts.csv", bytes));
    model.importNISCATable();
    EXPECT_TRUE(model.niscaImported());
    EXPECT_EQ(model.niscaCount(), 2);
    EXPECT_EQ(model.niscaStatus(), QStringLiteral("Imported NISCA table: 2 cuts"));
    ASSERT_TRUE(store.lastMessage().has_value());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("NISCA table"));
    EXPECT_EQ(store.lastMessage()->detail,
              QStringLiteral("Imported 2 NISCA cuts. Skipped lines: 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14\u2026. "
                             "Run \"Recalculate power points\" on a meet to rescore it."));
    EXPECT_FALSE(store.lastMessage()->isError);

    // Cancel keeps the table and its file.
    presenter.answers.push_back(1);
    EXPECT_FALSE(model.removeImportedNISCATable());
    EXPECT_EQ(presenter.questions.size(), 1u);
    EXPECT_TRUE(model.niscaImported());
    EXPECT_EQ(model.niscaCount(), 2);
    EXPECT_TRUE(QFileInfo::exists(NISCATable::importedTableURL()));

    presenter.answers.push_back(0);
    EXPECT_TRUE(model.removeImportedNISCATable());
    EXPECT_EQ(presenter.questions.size(), 2u);
    EXPECT_FALSE(model.niscaImported());
    EXPECT_EQ(model.niscaCount(), 0);
    // Removing the table deletes its file too, not just the rows in memory.
    EXPECT_FALSE(QFileInfo::exists(NISCATable::importedTableURL()));

    // Nothing imported: nothing to ask about.
    EXPECT_FALSE(model.removeImportedNISCATable());
    EXPECT_EQ(presenter.questions.size(), 2u);
}

TEST_F(NISCAImportTest, FailuresAreReportedAndLeaveTheTable)
{
    // The path is returned by the panel, but no such file was written, so reading fails. The
    // warning gives the file name without its folder.
    presenter.openPaths.push_back(dir.filePath(QStringLiteral("missing.csv")));
    model.importNISCATable();
    ASSERT_EQ(presenter.warnings.size(), 1);
    EXPECT_EQ(presenter.warnings[0].title, QStringLiteral("NISCA table"));
    EXPECT_EQ(presenter.warnings[0].detail, QStringLiteral("Couldn't read missing.csv."));

    // The file can be read but holds only a heading and a line of words. Finding no cuts is
    // reported as a failure and does not install an empty table.
    presenter.openPaths.push_back(write("empty.txt", "gender, event, points, time\nnothing here\n"));
    model.importNISCATable();
    ASSERT_EQ(presenter.warnings.size(), 2);
    EXPECT_EQ(presenter.warnings[1].detail,
              QStringLiteral("No NISCA cuts found in empty.txt. Expected: gender, event, points, time."));
    EXPECT_EQ(model.niscaCount(), 0);

    // Cancelled: nothing at all.
    model.importNISCATable();
    EXPECT_EQ(presenter.warnings.size(), 2);
}

TEST_F(NISCAImportTest, FilesAreReadAsUTF8ElseLatin1WithinTheSizeLimit)
{
    // The two bytes are the UTF-8 form of é. In the next file the single byte 0xE9 is not valid
    // UTF-8 at the end of the text, so the reader turns to Latin-1, where it is the same letter.
    EXPECT_EQ(PreferencesPageModel::readTableFile(write("utf8.csv", "F, 100 Free, 200, 47.08 \xC3\xA9")),
              QStringLiteral("F, 100 Free, 200, 47.08 \u00E9"));
    EXPECT_EQ(PreferencesPageModel::readTableFile(write("latin1.csv", "F, 100 Free, 200, 47.08 \xE9")),
              QStringLiteral("F, 100 Free, 200, 47.08 \u00E9"));
    // One byte more than the limit, the smallest size that must be refused. The result is then an
    // empty optional, not a shortened text.
    EXPECT_FALSE(PreferencesPageModel::readTableFile(
                     write("big.csv", QByteArray(NISCATable::maxFileBytes + 1, 'x')))
                     .has_value());
}

} // namespace
} // namespace preferences_page_model_test
} // namespace qvl
