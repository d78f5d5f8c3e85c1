// The Columns section and the Include switches: an entry follows its
// default (the Splits column the splits switch) until chosen, Default and
// All Columns, and what the Include summary lists.

#include "reports_page_fixture.h"

#include "views/reports/report_settings_columns_model.h"
#include "views/reports/report_settings_dates_model.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using G = ReportOptionGroups;

// A function that returns a value can't use the ASSERT macros, so a missing column is recorded as
// a failure and an empty column is returned.
ReportColumn splitsColumn(const QString& reportID)
{
    for (const ReportColumn& c : reportColumns(reportID))
        if (c.key == QLatin1String("Splits"))
            return c;
    ADD_FAILURE() << "no Splits column in " << reportID.toStdString();
    return {};
}

// The filters are copied, changed in one field and set as a whole, which leaves the column choices
// made earlier as they are.
void setIncludeSplits(ReportsPageModel& model, bool on)
{
    ReportFilterSet f = model.filters();
    f.includeSplits = on;
    model.setFilters(f);
}

// The column goes through three states here: following the switch with nothing stored, on by an
// explicit choice, and following the switch again after the defaults are restored.
TEST(ReportSettingsColumns, SplitsColumnFollowsTheSwitchUntilChosen)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsColumnsModel columns(*model);
    const QString id = QStringLiteral("resultsEvent");
    const ReportColumn splits = splitsColumn(id);
    ASSERT_EQ(splits.kind, ReportColumnKind::column);

    // Nothing is chosen yet, so the answer comes from includeSplits, which is off at the start.
    // The same columns object sees the later changes made through the page model, so it doesn't
    // need to be built again.
    EXPECT_FALSE(columns.isColumnOn(id, splits));
    setIncludeSplits(*model, true);
    EXPECT_TRUE(columns.isColumnOn(id, splits));
    setIncludeSplits(*model, false);
    // Moving the switch changes what the column shows but stores no choice for the report, so
    // there is nothing to restore.
    EXPECT_FALSE(columns.canRestoreDefaultColumns(id));

    columns.turnOnAllColumns(id);
    // includeSplits is still off at this point, so the column can be on only because a choice was
    // stored for it.
    EXPECT_TRUE(columns.isColumnOn(id, splits)) << "an explicit choice now";
    for (const ReportColumn& c : reportColumns(id)) {
        if (c.kind == ReportColumnKind::column) {
            EXPECT_TRUE(columns.isColumnOn(id, c)) << c.key.toStdString();
        }
    }
    EXPECT_TRUE(columns.canRestoreDefaultColumns(id));

    columns.restoreDefaultColumns(id);
    EXPECT_FALSE(columns.isColumnOn(id, splits));
    // If the restore had stored "off" instead of removing the choice, the column would stay off
    // here when the switch goes on.
    setIncludeSplits(*model, true);
    EXPECT_TRUE(columns.isColumnOn(id, splits));
    EXPECT_FALSE(columns.canRestoreDefaultColumns(id));
}

// What counts is that a choice is stored, not whether it differs from the default. A column that
// is on by default is set off and then on again: it looks the same as at the start, yet the
// defaults can still be restored.
TEST(ReportSettingsColumns, AChoiceEqualToTheDefaultStillCounts)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsColumnsModel columns(*model);
    const QString id = QStringLiteral("resultsEvent");
    const QList<ReportColumn> table = ReportSettingsColumnsModel::tableColumns(id);
    ASSERT_FALSE(table.isEmpty());
    const ReportColumn first = table.first();
    columns.setColumn(first, !first.defaultOn, id);
    EXPECT_EQ(columns.isColumnOn(id, first), !first.defaultOn);
    columns.setColumn(first, first.defaultOn, id);
    EXPECT_EQ(columns.isColumnOn(id, first), first.defaultOn);
    EXPECT_TRUE(columns.canRestoreDefaultColumns(id));

    // Choices of another report stay when this one goes back to defaults.
    columns.setColumn(first, false, QStringLiteral("resultsName"));
    columns.restoreDefaultColumns(id);
    EXPECT_FALSE(columns.canRestoreDefaultColumns(id));
    EXPECT_TRUE(columns.canRestoreDefaultColumns(QStringLiteral("resultsName")));
}

// Column choices and split styles are stored apart, and either one makes the defaults restorable.
// No column is touched here, so the button's state can come only from the style, and the restore
// has to remove that as well.
TEST(ReportSettingsColumns, ASplitStyleAloneEnablesDefaultColumns)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsColumnsModel columns(*model);
    const QString id = QStringLiteral("codes");
    ReportFilterSet f = model->filters();
    f.splitStyles[id] = ReportSplitStyle::both;
    model->setFilters(f);
    EXPECT_TRUE(columns.canRestoreDefaultColumns(id));
    columns.restoreDefaultColumns(id);
    EXPECT_TRUE(model->filters().splitStyles.empty());
    EXPECT_FALSE(columns.canRestoreDefaultColumns(id));
}

TEST(ReportSettingsColumns, AllColumnsLeavesDetailsSectionsAndOptions)
{
    // A report whose list holds columns and other kinds.
    QString id;
    // The report is looked up by what its list holds, so the test doesn't depend on one report's
    // id. The loop ends at the first match because its condition also asks for an empty id.
    for (auto it = reportColumnCatalog().begin(); it != reportColumnCatalog().end() && id.isEmpty(); ++it) {
        const bool hasColumn = std::any_of(it->begin(), it->end(),
                                           [](const ReportColumn& c) { return c.kind == ReportColumnKind::column; });
        const bool hasOther = std::any_of(it->begin(), it->end(),
                                          [](const ReportColumn& c) { return c.kind != ReportColumnKind::column; });
        if (hasColumn && hasOther)
            id = it.key();
    }
    // Without a mixed report the loops below would have nothing to tell apart, so the test stops
    // here.
    ASSERT_FALSE(id.isEmpty());
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsColumnsModel columns(*model);
    // Each entry is first switched off by choice. An entry of another kind that is on by default
    // would otherwise still be on at the end and look as if All Columns had turned it on.
    for (const ReportColumn& c : reportColumns(id))
        columns.setColumn(c, false, id);
    columns.turnOnAllColumns(id);
    for (const ReportColumn& c : reportColumns(id))
        EXPECT_EQ(columns.isColumnOn(id, c), c.kind == ReportColumnKind::column) << id.toStdString() << " "
                                                                                 << c.key.toStdString();
}

TEST(ReportSettingsColumns, SectionListsLeaveSplitsToItsPicker)
{
    const QString id = QStringLiteral("zp.resultsScored");
    for (const auto& list : {ReportSettingsColumnsModel::tableColumns(id), ReportSettingsColumnsModel::extraColumns(id)})
        for (const ReportColumn& c : list)
            EXPECT_NE(c.key, QStringLiteral("Splits"));
    // The three lists and the one Splits entry must add up to the report's full list. An entry
    // that falls into none of them, or into two, changes the sum.
    EXPECT_EQ(ReportSettingsColumnsModel::tableColumns(id).size()
                  + ReportSettingsColumnsModel::extraColumns(id).size()
                  + ReportSettingsColumnsModel::optionColumns(id).size() + 1,
              reportColumns(id).size());
}

// The option groups of a report decide which switches it has, and the left-out list is worked out
// from those same groups.
TEST(ReportSettingsInclude, SummaryListsOnlyTheReportsSwitchesThatAreOff)
{
    test::ReportsPageFixture page;
    const auto model = page.makeModel();
    ReportSettingsColumnsModel include(*model);
    const G results{G::exhibition, G::resultStatuses, G::entryFlags};
    EXPECT_TRUE(include.leftOutItems(results).empty());
    EXPECT_EQ(ReportSettingsColumnsModel::includeSummary({}), QStringLiteral("Everything included"));
    // The three groups together give seven switches. The entry report below lacks resultStatuses
    // and has four, so that group brings three of them.
    EXPECT_EQ(ReportSettingsColumnsModel::includeSwitches(results).size(), 7u);

    // A pointer to member names the filter field, so one setter serves the different switches.
    include.setInclude(&ReportFilterSet::includeDQ, false);
    EXPECT_EQ(include.leftOutItems(results), std::vector<QString>{QStringLiteral("DQ")});
    EXPECT_EQ(ReportSettingsColumnsModel::includeSummary(include.leftOutItems(results)),
              QStringLiteral("Left out: DQ"));

    // An entry report has no result statuses: the DQ switch neither shows
    // nor counts there.
    const G entries{G::exhibition, G::entryFlags};
    // The DQ switch is still off in the shared filters. It is passed over because this report's
    // groups don't include it.
    EXPECT_TRUE(include.leftOutItems(entries).empty());
    std::vector<QString> titles;
    for (const ReportIncludeSwitch& s : ReportSettingsColumnsModel::includeSwitches(entries))
        titles.push_back(s.title);
    // Comparing whole vectors also fixes the order in which the switches are shown.
    EXPECT_EQ(titles, (std::vector<QString>{"Exhibition", "Alternates", "Scratched entries", "Bonus"}));

    include.setInclude(&ReportFilterSet::includeBonus, false);
    include.setInclude(&ReportFilterSet::includeExhibition, false);
    // The summary follows the order of the switches and not the order in which they were turned
    // off: Bonus went off before Exhibition but is listed last.
    EXPECT_EQ(ReportSettingsColumnsModel::includeSummary(include.leftOutItems(results)),
              QStringLiteral("Left out: Exhibition, DQ, Bonus"));
}

} // namespace
} // namespace qvl
