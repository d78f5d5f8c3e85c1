/*
 * Pins the catalog of optional report columns and the steps built on it. reportColumnState joins a
 * report's defaults with the user's choices, hiddenColumnKeys and columnSummaryText read that
 * state, and an ActiveHiddenColumnsScope makes the hidden keys drop columns from the tables of an
 * HTMLReport. Counts and texts are literals, so a new column or another default in a report named
 * here means changing them too.
 */
#include "reports/columns/report_column_catalog.h"

#include "reports/output/html_report.h"

#include <gtest/gtest.h>

using namespace qvl;

namespace {

const QString athletes = QStringLiteral("athletes");

TEST(ReportColumnCatalog, ShapeOfTheCatalog)
{
    const auto& catalog = reportColumnCatalog();
    EXPECT_EQ(catalog.size(), 47);
    for (auto it = catalog.begin(); it != catalog.end(); ++it) {
        QSet<QString> keys;
        for (const ReportColumn& c : it.value())
            keys.insert(c.key);
        EXPECT_EQ(keys.size(), it.value().size()) << it.key().toStdString(); // keys unique per report
    }
    EXPECT_EQ(catalog.value(athletes).size(), 14);
    EXPECT_EQ(catalog.value(QStringLiteral("entriesEvent")).size(), 14);
    const ReportColumn medley = catalog.value(QStringLiteral("topTimesEvent")).last();
    EXPECT_EQ(medley, (ReportColumn{QStringLiteral("Medley strokes"),
                                    QStringLiteral("Medley relay strokes (BK · BR · FLY · FR)"), true,
                                    ReportColumnKind::detail}));
    // A report without catalog entries gives an empty list, not a failure, so its summary further
    // down is empty even when a stray choice is passed.
    EXPECT_TRUE(reportColumns(QStringLiteral("teams")).isEmpty());
}

TEST(ReportColumnCatalog, DefaultsOfARosterReport)
{
    const ReportColumnState state = reportColumnState(athletes, std::nullopt, false);
    EXPECT_EQ(state.size(), 14u);
    EXPECT_EQ(columnSummaryText(athletes, state), QStringLiteral("10 of 14 columns"));
    // These four keys are the whole gap in the summary above: 14 - 4 = 10.
    EXPECT_EQ(hiddenColumnKeys(athletes, state),
              (QSet<QString>{"Athlete Email", "Parent / Guardian", "Cell", "Email"}));
    // A choice outside the catalog changes nothing.
    const ReportColumnState withStray = reportColumnState(athletes, std::map<QString, bool>{{"Nope", false}}, false);
    EXPECT_EQ(withStray, state);
}

TEST(ReportColumnCatalog, SplitsFollowTheFilterUnlessChosen)
{
    const QString report = QStringLiteral("topTimesName");
    EXPECT_TRUE(reportColumnState(report, std::nullopt, true).at(QStringLiteral("Splits")));
    EXPECT_FALSE(reportColumnState(report, std::nullopt, false).at(QStringLiteral("Splits")));
    const std::map<QString, bool> chosen{{QStringLiteral("Splits"), false}};
    // The filter asks for splits here, so the column can only end up hidden if the stored choice
    // outranks the third argument.
    const ReportColumnState state = reportColumnState(report, chosen, true);
    EXPECT_FALSE(state.at(QStringLiteral("Splits")));
    EXPECT_TRUE(hiddenColumnKeys(report, state).contains(QStringLiteral("Splits")));
}

TEST(ReportColumnCatalog, SummaryCountsColumnsAndChangedOthers)
{
    struct Case {
        const char* report;
        std::map<QString, bool> choices;
        const char* summary;
    };
    // Table columns are counted as shown, other options as changed. entriesEvent has 14 catalog
    // entries but counts 10 as columns; the other four appear in the text when they leave their
    // default. md.meetSummary has no columns to count, so its text is the changed part alone, or
    // nothing.
    const Case cases[] = {
        {"entriesEvent", {{"Relay swimmers", false}, {"#", true}}, "7 of 10 columns · 1 changed"},
        {"md.meetSummary", {{"Team scores", false}}, "1 changed"},
        {"md.meetSummary", {}, ""},
        {"teams", {{"Athlete", false}}, ""},
        {"zp.entryTotals", {{"Over only", true}, {"Total", false}}, "8 of 9 columns · 1 changed"},
    };
    for (const Case& c : cases) {
        const QString id = QString::fromLatin1(c.report);
        EXPECT_EQ(columnSummaryText(id, reportColumnState(id, c.choices, false)), QString::fromUtf8(c.summary))
            << c.report;
    }
    // An entry missing from the state is not hidden, whatever its default,
    // but counts at its default in the summary.
    EXPECT_TRUE(hiddenColumnKeys(athletes, {}).isEmpty());
    EXPECT_EQ(columnSummaryText(athletes, {}), QStringLiteral("10 of 14 columns"));
}

TEST(ReportColumnCatalog, HiddenKeysDropTableColumnsOnlyInTheirRun)
{
    const QSet<QString> hidden = hiddenColumnKeys(athletes, reportColumnState(athletes, std::nullopt, false));
    const QStringList headers{QStringLiteral("Athlete"), QStringLiteral("Email")};
    std::vector<std::vector<ReportCell>> rows{{ReportCell(QStringLiteral("Ann")), ReportCell(QStringLiteral("a@x"))}};
    {
        // The scope has to be alive while the report is built. The inner braces end it, so the
        // second report, given the same headers and rows, keeps both columns.
        const ActiveHiddenColumnsScope scope(hidden);
        HTMLReport report(QStringLiteral("Athletes"), QString());
        report.addTable(headers, rows);
        ASSERT_EQ(report.csvSections.size(), 1u);
        EXPECT_EQ(report.csvSections[0].headers, QStringList{QStringLiteral("Athlete")});
    }
    HTMLReport other(QStringLiteral("Other"), QString());
    other.addTable(headers, rows);
    EXPECT_EQ(other.csvSections[0].headers, headers);
}

} // namespace
