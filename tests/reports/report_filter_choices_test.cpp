/*
 * Exercises the functions that turn picks in the report filter controls into stored values, and
 * stored values back into captions, presets and dates. The first tests follow a multi-choice menu,
 * where a toggle returns a new set and the summary turns a set into a caption. The later ones
 * cover split styles, age bands, saved presets, team lists, sessions and date shortcuts. Each test
 * builds its own input, so none depends on another having run.
 */
#include "model/custom_age_group.h"
#include "model/json_coding.h"
#include "model/team_database.h"
#include "reports/settings/report_filter_choices.h"
#include "reports/settings/report_set_menu_summary.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

TEST(ReportSetMenu, SummaryOfTheChosenEntries)
{
    const std::vector<ReportChoice<int>> choices{
        {1, QStringLiteral("A")}, {2, QStringLiteral("B")}, {3, QStringLiteral("C")},
        {4, QStringLiteral("D")}, {5, QStringLiteral("A&B")}};
    const QString all = QStringLiteral("All teams");
    // Up to three chosen entries are spelled out and four become a count. Only values found among
    // the choices matter: {2, 97, 98, 99} holds four values but one match, so the caption is "B"
    // and not "4 selected".
    const struct {
        const char* what;
        std::set<int> selection;
        bool showsTitle;
        const char* expected;
    } cases[] = {
        {"none", {}, false, "All teams"},
        {"three, in choice order", {3, 1, 2}, false, "A, B, C"},
        {"four", {1, 2, 3, 4}, false, "4 selected"},
        {"stale values are not counted", {2, 99, 98, 97}, false, "B"},
        {"only stale values", {99}, false, "All teams"},
        {"with the title", {1, 2}, true, "Teams: A, B"},
        {"an ampersand as it stands", {5}, false, "A&B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reportSetMenuSummary(QStringLiteral("Teams"), all, choices, c.selection, c.showsTitle),
                  QString::fromUtf8(c.expected));
    }
    // With no choices at all, the selected 1 matches nothing, so the caption falls back to the
    // text for everything.
    EXPECT_EQ(reportSetMenuSummary(QStringLiteral("Teams"), all, std::vector<ReportChoice<int>>{}, std::set<int>{1},
                                   false),
              all);
}

TEST(ReportSetMenu, TogglesKeepValuesTheMenuDoesNotList)
{
    // The toggle is given the set, a value and a flag but no list of choices, so 99 passes through
    // both adding and removing.
    std::set<int> selection{99};
    selection = reportSetMenuToggled(selection, 2, true);
    selection = reportSetMenuToggled(selection, 1, true);
    EXPECT_EQ(selection, (std::set<int>{1, 2, 99}));
    selection = reportSetMenuToggled(selection, 2, false);
    EXPECT_EQ(selection, (std::set<int>{1, 99}));
}

TEST(ReportFilterChoices, SplitsChoiceRawValues)
{
    // Raw values are matched by exact case, and an unknown or null string gives no value instead
    // of a default.
    EXPECT_EQ(reportSplitsChoice(QStringLiteral("both")), ReportSplitsChoice::both);
    EXPECT_FALSE(reportSplitsChoice(QStringLiteral("Both")).has_value());
    EXPECT_FALSE(reportSplitsChoice(QString()).has_value());
    for (ReportSplitsChoice choice : allReportSplitsChoices())
        EXPECT_EQ(reportSplitsChoice(rawValue(choice)), choice);

    // Choosing a style turns splits on and records the style for the report
    // only; off keeps the style.
    ReportFilterSet f;
    const QString id = QStringLiteral("resultsEvent");
    applyReportSplitsChoice(f, id, ReportSplitsChoice::subtractive);
    EXPECT_TRUE(f.includeSplits);
    EXPECT_EQ(reportSplitsChoice(f, id), ReportSplitsChoice::subtractive);
    // The style is stored per report id. This report has none of its own, so it reads as
    // cumulative, untouched by the choice made for the other id.
    EXPECT_EQ(reportSplitsChoice(f, QStringLiteral("resultsName")), ReportSplitsChoice::cumulative);
    applyReportSplitsChoice(f, id, ReportSplitsChoice::off);
    EXPECT_EQ(reportSplitsChoice(f, id), ReportSplitsChoice::off);
    EXPECT_EQ(f.splitStyles.at(id), ReportSplitStyle::subtractive);
}

CustomAgeGroup customGroup(qint64 low, qint64 high)
{
    CustomAgeGroup group;
    group.lowAge = low;
    group.highAge = high;
    return group;
}

TEST(ReportFilterChoices, AgePresets)
{
    TeamDatabase db;
    db.preferences.defaultAgeGroupSystemID = QStringLiteral("usa-swimming");
    std::vector<ReportAgePreset> system;
    // The expectation is built from the system's own bands, so it holds whatever they are. An open
    // end is filled in with 0 or 109: a band with only a minimum of 19 would read as 19-109.
    for (const AgeRange& band : db.preferences.ageGroupSystem().bands)
        system.push_back({band.min.value_or(0), band.max.value_or(109)});
    // Taking the front of an empty vector is undefined, so the test has to stop here if there are
    // no bands.
    ASSERT_FALSE(system.empty());
    const ReportAgePreset firstBand = system.front();

    // Custom groups: an every-age one, one equal to a system band, two with
    // the same low age (stored order kept), one with a lower low age.
    db.customAgeGroups = {customGroup(0, 99), customGroup(30, 34), customGroup(firstBand.low, firstBand.high),
                          customGroup(30, 39), customGroup(25, 29)};
    const std::vector<ReportAgePreset> presets = reportAgePresets(db);

    // System bands come first in their own order, without one that spans 0 to 99 or more. Custom
    // groups follow by low age, so 25-29 moves ahead of 30-34 although it is stored last, and a
    // range already listed is not added twice.
    std::vector<ReportAgePreset> expected;
    for (const ReportAgePreset& p : system)
        if (!(p.low <= 0 && p.high >= 99))
            expected.push_back(p);
    for (const ReportAgePreset& p : {ReportAgePreset{25, 29}, ReportAgePreset{30, 34}, ReportAgePreset{30, 39}})
        if (std::find(expected.begin(), expected.end(), p) == expected.end())
            expected.push_back(p);
    EXPECT_EQ(presets, expected);
    EXPECT_EQ(std::count(presets.begin(), presets.end(), firstBand), firstBand.low <= 0 && firstBand.high >= 99 ? 0 : 1);
    EXPECT_EQ((ReportAgePreset{9, 10}.id()), QStringLiteral("9-10"));
}

TEST(ReportFilterChoices, PresetOrder)
{
    QList<ReportFilterPreset> presets;
    for (const char* name : {"beta", "Alpha", "alpha"}) {
        ReportFilterPreset p;
        p.name = QString::fromLatin1(name);
        presets << p;
    }
    // The id is taken before sorting, while "Alpha" is still at index 1. It has to end up at index
    // 0, ahead of "alpha", which only a stable sort that ignores case gives.
    const QUuid upper = presets[1].id;
    sortReportPresets(presets);
    ASSERT_EQ(presets.size(), 3);
    EXPECT_EQ(presets[0].name.toLower(), QStringLiteral("alpha"));
    EXPECT_EQ(presets[1].name.toLower(), QStringLiteral("alpha"));
    EXPECT_EQ(presets[0].id, upper) << "names equal but for case keep their order";
    EXPECT_EQ(presets[2].name, QStringLiteral("beta"));
}

TEST(ReportFilterChoices, TeamsKeptInIdTextOrder)
{
    const QUuid a = *parseUuidText(QStringLiteral("0A000000-0000-4000-8000-000000000001"));
    const QUuid b = *parseUuidText(QStringLiteral("0B000000-0000-4000-8000-000000000001"));
    const QUuid c = *parseUuidText(QStringLiteral("C0000000-0000-4000-8000-000000000001"));
    const std::vector<QUuid> before{a, c};
    std::vector<QUuid> ids = reportTeamIDsToggled(before, b, true);
    EXPECT_EQ(ids, (std::vector<QUuid>{a, b, c}));
    EXPECT_EQ(reportTeamIDsToggled(ids, b, false), before);
    // The starting list is out of order here, so the toggle has to sort the whole result;
    // inserting b at its place would not be enough.
    EXPECT_EQ(reportTeamIDsToggled(std::vector<QUuid>{c, a}, b, true), (std::vector<QUuid>{a, b, c}));
}

TEST(ReportFilterChoices, SessionsAndDateShortcuts)
{
    // Zero and negative sessions are dropped, and the rest keep the order they came in: 2 stays
    // ahead of 1.
    EXPECT_EQ(reportSessionChoices({0, 2, -1, 1, 3}), (std::vector<qint64>{2, 1, 3}));

    // A shortcut start falls at midnight, whatever the time of day. One year back from 29 February
    // has no such day and lands on the 28th; 30 days back crosses the whole of February to 30
    // January.
    const QDateTime leapDay(QDate(2024, 2, 29), QTime(15, 20));
    EXPECT_EQ(reportDateShortcutStart(leapDay, ReportDateShortcutUnit::year, -1), QDateTime(QDate(2023, 2, 28), QTime(0, 0)));
    EXPECT_EQ(reportDateShortcutStart(leapDay, ReportDateShortcutUnit::day, -30), QDateTime(QDate(2024, 1, 30), QTime(0, 0)));
    EXPECT_EQ(reportAllTeamsEntry(), QStringLiteral("All teams"));
    EXPECT_EQ(reportNoOpponentEntry(), QStringLiteral("\u2014"));
}

} // namespace
} // namespace qvl
