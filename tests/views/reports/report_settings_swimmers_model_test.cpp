// The Meet and Swimmers sections: teams offered and how a choice is stored,
// gender words, age presets and age fields, the meet placeholder, the
// footer.

#include "reports_page_fixture.h"

#include "model/json_coding.h"
#include "views/reports/report_settings_swimmers_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace report_settings_swimmers_model_test {
namespace {

using G = ReportOptionGroups;

// Leaves the id as Team creates it. The tests rely on ids being distinct, since two teams may
// share a code.
Team team(const QString& code, const QString& name = QString())
{
    Team t;
    t.code = code;
    t.name = name;
    return t;
}

// Keeps the row order and includes the leading row, so one comparison checks labels, order and
// count.
QStringList labels(const std::vector<ReportTeamRow>& rows)
{
    QStringList out;
    for (const ReportTeamRow& row : rows)
        out << row.label;
    return out;
}

// Sorting goes by the code while the label may be the name, so a team without a code sorts first
// and still has something to show. The test starts with an empty store, where the rows hold just
// the leading entry and the menu has no entries.
TEST(ReportSettingsSwimmers, TeamsAreOfferedByCodeWithTheNameStandingInForAMissingCode)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);
    EXPECT_EQ(labels(swimmers.teamRows(QStringLiteral("All teams"))), QStringList{QStringLiteral("All teams")});
    EXPECT_TRUE(swimmers.teamMenuChoices().empty());

    TeamDatabase db;
    // Plain character order: upper case before lower case, equal codes
    // stay in stored order, an empty code first.
    db.teams = {team("b"), team("SWM", "First SWM"), team("", "Nameless"), team("AQ"), team("SWM", "Second SWM")};
    page.store.setDatabaseForTest(db);
    // "Nameless" comes before "AQ" because its code is empty, not because of its name; sorted by
    // label it would follow "AQ".
    EXPECT_EQ(labels(swimmers.teamRows(QStringLiteral("All teams"))),
              (QStringList{"All teams", "Nameless", "AQ", "SWM", "SWM", "b"}));
    const std::vector<ReportTeamRow> rows = swimmers.teamRows(QStringLiteral("All teams"));
    // Row 0 is the leading entry, so the two SWM teams are rows 3 and 4. Their labels are equal,
    // so only the ids can prove that stored positions 1 and 4 kept their order.
    EXPECT_EQ(rows[3].id, db.teams[1].id);
    EXPECT_EQ(rows[4].id, db.teams[4].id);
    // The opponent rows show codes only.
    EXPECT_EQ(labels(swimmers.teamRows(QStringLiteral("\u2014"), true)),
              (QStringList{"\u2014", "", "AQ", "SWM", "SWM", "b"}));
    // The menu has no leading entry: five teams give five choices, and the one without a code
    // comes first under its name.
    ASSERT_EQ(swimmers.teamMenuChoices().size(), 5u);
    EXPECT_EQ(swimmers.teamMenuChoices().front().label, QStringLiteral("Nameless"));
}

// The single picker and the several-teams menu share the teamIDs filter. A list left by the menu
// is shown through its first entry, and a choice in the picker overwrites the whole list.
TEST(ReportSettingsSwimmers, SinglePickerShowsTheFirstTeamAndReplacesTheList)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    db.teams = {team("A"), team("B"), team("C")};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);

    ReportFilterSet f = model->filters();
    // C is stored ahead of A, so the result shows that the first stored id counts and not the
    // first team by code.
    f.teamIDs = {db.teams[2].id, db.teams[0].id};
    model->setFilters(f);
    EXPECT_EQ(swimmers.singleTeam(), db.teams[2].id);
    swimmers.setSingleTeam(db.teams[1].id);
    EXPECT_EQ(model->filters().teamIDs, std::vector<QUuid>{db.teams[1].id});
    // No team is stored as an empty list, which reads back as nullopt.
    swimmers.setSingleTeam(std::nullopt);
    EXPECT_TRUE(model->filters().teamIDs.empty());
    EXPECT_EQ(swimmers.singleTeam(), std::nullopt);
}

// Equal choices must give equal filters, so the stored list is sorted rather than kept in click
// order.
TEST(ReportSettingsSwimmers, TeamsMenuStoresTheSameListWhateverTheClickOrder)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    for (int i = 0; i < 4; ++i)
        db.teams.append(team(QString::number(i)));
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);

    std::vector<QUuid> expected{db.teams[0].id, db.teams[1].id, db.teams[3].id};
    // The order is that of the ids' text, not of the teams or of std::set<QUuid>, so the expected
    // list needs the same explicit comparison.
    std::sort(expected.begin(), expected.end(),
              [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
    // Team 2 is never chosen. The three orders insert the same teams 3, 0 and 1, and each must end
    // in the same list.
    for (const std::vector<int>& order : {std::vector<int>{3, 0, 1}, {1, 3, 0}, {0, 1, 3}}) {
        swimmers.setTeamSet({});
        for (int i : order) {
            // Every step reads the set back from the model, adds one id and writes the whole set,
            // so an id lost on the way would show in the final list.
            std::set<QUuid> chosen = swimmers.teamSet();
            chosen.insert(db.teams[i].id);
            swimmers.setTeamSet(chosen);
        }
        EXPECT_EQ(model->filters().teamIDs, expected);
    }
}

TEST(ReportSettingsSwimmers, TeamControlAndFooterFollowTheGroups)
{
    using S = ReportSettingsSwimmersModel;
    // With both team groups the single control wins, but the footer depends on the teams group:
    // singleTeam alone has no footer. When age and athlete filters come together, their text takes
    // the place of the team hint.
    struct Case {
        ReportOptionGroups groups;
        S::TeamControl control;
        const char* footer;
    } cases[] = {
        {G{G::teams, G::singleTeam}, S::TeamControl::single, "Pick one team or several."},
        {G{G::teams}, S::TeamControl::several, "Pick one team or several."},
        {G{G::singleTeam}, S::TeamControl::single, ""},
        {G{G::gender}, S::TeamControl::none, ""},
        {G{G::teams, G::ageGroup, G::swimAthleteFilters}, S::TeamControl::several,
         "Age and group also filter the meet's swims and entries (age at the meet)."},
        {G{G::ageGroup}, S::TeamControl::none, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S::teamControl(c.groups), c.control) << c.groups.rawValue();
        EXPECT_EQ(S::footer(c.groups), QString::fromUtf8(c.footer)) << c.groups.rawValue();
    }
}

// Segment positions map to stored values: 0 is no filter, 1 female, 2 male. The designation
// changes the labels alone, so a stored choice survives a change of wording.
TEST(ReportSettingsSwimmers, GenderWordsFollowTheDesignationAndTheStoredValueStays)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    db.preferences.genderDesignation = GenderDesignation::menWomen;
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);
    EXPECT_EQ(swimmers.genderSegments(), (QStringList{"Both", "Women", "Men"}));
    swimmers.setGenderIndex(1);
    EXPECT_EQ(model->filters().gender, Gender::female);

    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    // The same swimmers model is used after the database is replaced, so the words must be read
    // from the store at each call, not kept from construction.
    page.store.setDatabaseForTest(db);
    EXPECT_EQ(swimmers.genderSegments(), (QStringList{"Both", "Girls", "Boys"}));
    EXPECT_EQ(model->filters().gender, Gender::female);
    EXPECT_EQ(swimmers.genderIndex(), 1);
    swimmers.setGenderIndex(2);
    EXPECT_EQ(model->filters().gender, Gender::male);
    swimmers.setGenderIndex(0);
    EXPECT_EQ(model->filters().gender, std::nullopt);

    // Mixed has no segment: none is shown and the value stays stored.
    ReportFilterSet f = model->filters();
    // Index -1 means no segment is selected. It differs from 0, which would wrongly say that both
    // genders are included.
    f.gender = Gender::mixed;
    model->setFilters(f);
    EXPECT_EQ(swimmers.genderIndex(), -1);
}

TEST(ReportSettingsSwimmers, AgePresetsAndAgeFields)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    CustomAgeGroup under10;
    under10.lowAge = 0;
    under10.highAge = 10;
    CustomAgeGroup open;
    open.lowAge = 0;
    open.highAge = 99;
    CustomAgeGroup teens;
    teens.lowAge = 13;
    teens.highAge = 14;
    // The 0-10 group is stored twice and 0-99 covers everybody up to 99. The first must be offered
    // once and the second not at all.
    db.customAgeGroups = {teens, under10, open, under10};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);

    const std::vector<ReportAgePreset> presets = swimmers.agePresets();
    // Counts presets by id, written as "low-high", so a duplicate shows as 2 and a missing preset
    // as 0.
    const auto count = [&](const char* id) {
        return std::count_if(presets.begin(), presets.end(),
                             [&](const ReportAgePreset& p) { return p.id() == QLatin1String(id); });
    };
    EXPECT_EQ(count("0-10"), 1);
    EXPECT_EQ(count("13-14"), 1);
    EXPECT_EQ(count("0-99"), 0);
    // A low age of 0 is worded as "& Under" with the high age; other presets show both ends.
    EXPECT_EQ(ReportSettingsSwimmersModel::agePresetTitle({0, 10}), QStringLiteral("10 & Under"));
    EXPECT_EQ(ReportSettingsSwimmersModel::agePresetTitle({13, 14}), QStringLiteral("13-14"));

    swimmers.applyAgePreset(13, 14);
    EXPECT_EQ(model->filters().lowAge, 13);
    EXPECT_EQ(model->filters().highAge, 14);
    // Typed as the user likes, low above high included.
    swimmers.setLowAge(15);
    swimmers.setHighAge(9);
    EXPECT_EQ(model->filters().lowAge, 15);
    EXPECT_EQ(model->filters().highAge, 9);
    // Runs while the fields hold 15 and 9, so both must change: the reset gives the full range, 0
    // to 109.
    swimmers.resetAges();
    EXPECT_EQ(model->filters().lowAge, 0);
    EXPECT_EQ(model->filters().highAge, 109);
}

// Reports that need a meet and reports that merely allow one keep separate selections, and the
// spec decides which is read or written.
TEST(ReportSettingsSwimmers, MeetPickerEditsTheMeetOfTheReportKind)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);
    ReportSpec needsMeet;
    needsMeet.needsMeet = true;
    const ReportSpec anyMeet;
    EXPECT_EQ(ReportSettingsSwimmersModel::meetPlaceholder(needsMeet), QStringLiteral("Choose\u2026"));
    EXPECT_EQ(ReportSettingsSwimmersModel::meetPlaceholder(anyMeet), QStringLiteral("All meets"));

    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // Both are set before either is read, so a shared value would show up as b in both places.
    swimmers.setMeetSelection(needsMeet, a);
    swimmers.setMeetSelection(anyMeet, b);
    EXPECT_EQ(model->meetID(), a);
    EXPECT_EQ(model->anyMeetID(), b);
    EXPECT_EQ(swimmers.meetSelection(needsMeet), a);
    EXPECT_EQ(swimmers.meetSelection(anyMeet), b);
}

// Only codes of type group are listed, sorted by code, after an "All" row with an empty value. SR
// is a school year and drops out; GOLD is stored before AGE, so the expected order proves the
// sorting.
TEST(ReportSettingsSwimmers, GroupRowsListTheGroupCodes)
{
    test::ReportsPageFixture page;
    TeamDatabase db;
    Code gold;
    gold.type = CodeType::group;
    gold.code = QStringLiteral("GOLD");
    Code age;
    age.type = CodeType::group;
    age.code = QStringLiteral("AGE");
    Code senior;
    senior.type = CodeType::schoolYear;
    senior.code = QStringLiteral("SR");
    db.codes = {gold, senior, age};
    page.store.setDatabaseForTest(db);
    const auto model = page.makeModel();
    ReportSettingsSwimmersModel swimmers(*model);
    const std::vector<std::pair<QString, QString>> expected{{"All", ""}, {"AGE", "AGE"}, {"GOLD", "GOLD"}};
    EXPECT_EQ(swimmers.groupRows(), expected);
}

} // namespace
} // namespace report_settings_swimmers_model_test
} // namespace qvl
