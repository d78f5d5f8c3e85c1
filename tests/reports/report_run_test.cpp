/*
 * Tests the step between the reports page and a report builder: which option groups a report
 * offers, whether it may run, and how filters and page choices become the ReportContext its
 * builder receives. The specs come from the real catalog, so the expectations depend on its
 * entries, and some cases change their own copy. The last part runs builders through
 * runCatalogReport and watches the active hidden columns, a shared state that must be set during
 * the build and empty afterwards.
 */
#include "reports/catalog/report_run.h"
#include "reports/columns/report_column_catalog.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <stdexcept>

namespace qvl {
namespace report_run_test {
namespace {

ReportSpec catalogSpec(const char* id)
{
    // A missing id is reported as a failure, and the empty spec lets the caller go on without
    // reading an empty optional.
    std::optional<ReportSpec> spec = ReportCatalog::spec(QString::fromLatin1(id));
    EXPECT_TRUE(spec.has_value()) << id;
    return spec.value_or(ReportSpec{});
}

// The row with a builder, for rows whose builder is not written yet.
ReportSpec buildable(ReportSpec spec)
{
    // Without a builder reportCanRun says no whatever else is set, which would hide the condition
    // under test. An existing builder is kept.
    if (!spec.build)
        spec.build = [](const ReportContext& context) { return startReport(context, QStringLiteral("Any")); };
    return spec;
}

QDateTime at(int y, int m, int d, int h, int min = 0, int s = 0)
{
    // Without a time zone argument QDateTime takes local time, so the expected day limits are
    // local too.
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

TEST(ReportRun, EffectiveOptionGroups)
{
    ReportSpec unknown;
    unknown.id = QStringLiteral("no such report");
    // Requiring a meet takes the optional meet choice away again: the unchanged spec contains the
    // group, this copy does not.
    ReportSpec meetAndAnyMeet = catalogSpec("recordMatch"); // the table offers the optional meet
    meetAndAnyMeet.needsMeet = true;
    const struct {
        const char* what;
        ReportSpec spec;
        std::int64_t expected;
    } cases[] = {
        {"Meet Events: table value and the page layout group", catalogSpec("meetEvents"), 0x400ECC},
        {"Top Times by Event: top N and dates added", catalogSpec("topTimesEvent"), 0x742E3D},
        {"an id missing from the table", unknown, 0x40001E},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The complete mask is compared, so a group too many fails just as a missing one does. An
        // id without a table entry still gets a set of groups.
        EXPECT_EQ(reportsPageOptionGroups(c.spec).rawValue(), c.expected);
    }
    EXPECT_TRUE(reportsPageOptionGroups(catalogSpec("recordMatch")).contains(ReportOptionGroups::meet));
    EXPECT_FALSE(reportsPageOptionGroups(meetAndAnyMeet).contains(ReportOptionGroups::meet));
}

TEST(ReportRun, ContextTakesThePageChoices)
{
    TeamDatabase db;
    ReportRunChoices choices;
    // Two different ids, so the context reveals which of the two choices it took.
    choices.meetID = QUuid::createUuid();
    choices.anyMeetID = QUuid::createUuid();

    ReportFilterSet f;
    // Zero means no limit and reaches the builder as 100000, while 25 passes through unchanged.
    f.topN = 0;
    f.opponentID = QUuid::createUuid();
    const ReportContext unlimited = reportRunContext(catalogSpec("topTimesEvent"), f, db, choices);
    EXPECT_EQ(unlimited.topN, 100000);
    EXPECT_EQ(unlimited.opponentTeamIDs, std::vector<QUuid>{*f.opponentID});
    EXPECT_FALSE(unlimited.meetID.has_value()) << "no meet for a report that takes none";
    f.topN = 25;
    EXPECT_EQ(reportRunContext(catalogSpec("topTimesEvent"), f, db, choices).topN, 25);

    // A report that needs a meet takes the page's meet, one that may be
    // limited to a meet the optional one.
    EXPECT_EQ(reportRunContext(catalogSpec("meetEvents"), f, db, choices).meetID, choices.meetID);
    EXPECT_EQ(reportRunContext(catalogSpec("recordMatch"), f, db, choices).meetID, choices.anyMeetID);

    // The tally sheet has no course of its own: the split distance it prints
    // decides, so a missing or absurd distance (printed as 500) is yards.
    const struct {
        qint64 distance;
        Course course;
    } tally[] = {{500, Course::scy},  {1000, Course::scy}, {1650, Course::scy},      {1500, Course::scm},
                 {800, Course::scm},  {0, Course::scy},    {-5, Course::scy},        {1000000000, Course::scy},
                 {10000, Course::scm}};
    for (const auto& c : tally) {
        SCOPED_TRACE(c.distance);
        // 1650 gives yards and 1500 metres. 10000 is still accepted as a distance, whereas
        // 1000000000 is treated like a missing one.
        f.splitDistance = c.distance;
        EXPECT_EQ(reportRunContext(catalogSpec("zp.distanceSplits"), f, db, choices).course, c.course);
    }
}

TEST(ReportRun, DatesCoverWholeDaysAndOnlyForReportsWithDates)
{
    TeamDatabase db;
    ReportRunChoices choices;
    choices.since = at(2024, 3, 7, 15, 30);
    choices.until = at(2024, 3, 9, 9, 15);
    const ReportContext meets = reportRunContext(catalogSpec("meets"), ReportFilterSet{}, db, choices);
    // The start drops back from 15:30 to midnight and the end moves from 9:15 to 23:59:59, so both
    // end days count in full.
    EXPECT_EQ(meets.since, at(2024, 3, 7, 0));
    EXPECT_EQ(meets.until, at(2024, 3, 9, 23, 59, 59));
    // The same choices are passed, but this report takes no dates and its context leaves both
    // empty.
    const ReportContext athletes = reportRunContext(catalogSpec("athletes"), ReportFilterSet{}, db, choices);
    EXPECT_FALSE(athletes.since.has_value());
    EXPECT_FALSE(athletes.until.has_value());
}

TEST(ReportRun, SplitsColumnChoiceOverridesTheSwitch)
{
    const QString id = QStringLiteral("resultsEvent");
    // One list: the catalog hands out a copy each time.
    const QList<ReportColumn> columns = reportColumns(id);
    // Makes sure the key used below is a real column; with a misspelt one the test would check a
    // choice no report offers.
    ASSERT_TRUE(std::any_of(columns.begin(), columns.end(),
                            [](const ReportColumn& c) { return c.key == QLatin1String("Splits"); }));
    TeamDatabase db;
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        ReportFilterSet f;
        // The switch is set to the opposite of the column choice, so the result tells which of
        // them won.
        f.includeSplits = !stored;
        f.columns[id][QStringLiteral("Splits")] = stored;
        const ReportContext context = reportRunContext(catalogSpec("resultsEvent"), f, db, {});
        EXPECT_EQ(context.includeSplits, stored);
        EXPECT_EQ(context.columnState.at(QStringLiteral("Splits")), stored);
    }
}

TEST(ReportRun, HiddenColumnsOnlyWhileTheBuilderRuns)
{
    ReportSpec spec = catalogSpec("athletes");
    QSet<QString> seen;
    // Notes the hidden columns at the moment the builder runs, the only time they are visible from
    // outside.
    spec.build = [&seen](const ReportContext& context) {
        seen = HTMLReport::activeHiddenColumns();
        return startReport(context, QStringLiteral("Athletes"));
    };
    ReportFilterSet f;
    f.columns[spec.id][QStringLiteral("Birth")] = false;
    f.page.columns = 2;
    ReportRunChoices choices;
    choices.logoDataURI = QStringLiteral("data:image/png;base64,AAAA");

    const HTMLReport report = runCatalogReport(spec, f, TeamDatabase{}, choices);
    EXPECT_TRUE(seen.contains(QStringLiteral("Birth")));
    // The report carries its own copy of the set, since the shared one is cleared by the time the
    // caller has it.
    EXPECT_TRUE(report.hiddenColumns.contains(QStringLiteral("Birth")));
    EXPECT_TRUE(HTMLReport::activeHiddenColumns().isEmpty());
    ASSERT_TRUE(report.pageOptions.has_value());
    EXPECT_EQ(report.pageOptions->columns, 2);
    EXPECT_EQ(report.logoDataURI, choices.logoDataURI);

    // A builder that fails leaves nothing hidden for the next report.
    spec.build = [](const ReportContext&) -> HTMLReport { throw std::runtime_error("broken"); };
    // The exception reaches the caller, and the shared set is still cleared on the way out.
    EXPECT_THROW(runCatalogReport(spec, f, TeamDatabase{}, choices), std::runtime_error);
    EXPECT_TRUE(HTMLReport::activeHiddenColumns().isEmpty());
}

TEST(ReportRun, WhatLetsAReportRun)
{
    ReportFilterSet f;
    // Each pair of checks differs in one input. Passing no meet in the later pairs also shows that
    // those reports can run without one.
    EXPECT_FALSE(reportCanRun(buildable(catalogSpec("meetEvents")), f, std::nullopt));
    EXPECT_TRUE(reportCanRun(buildable(catalogSpec("meetEvents")), f, QUuid::createUuid()));
    EXPECT_FALSE(reportCanRun(buildable(catalogSpec("zp.cutsAchieved")), f, std::nullopt)) << "needs a standard set";
    f.standardID = QUuid::createUuid();
    EXPECT_TRUE(reportCanRun(buildable(catalogSpec("zp.cutsAchieved")), f, std::nullopt));
    EXPECT_FALSE(reportCanRun(buildable(catalogSpec("recordMatch")), f, std::nullopt)) << "needs a record set";
    f.recordSetID = QUuid::createUuid();
    EXPECT_TRUE(reportCanRun(buildable(catalogSpec("recordMatch")), f, std::nullopt));
    // By now the filters hold a standard set and a record set and a meet is passed, so the absent
    // builder is the only reason left for a no.
    ReportSpec unbuilt = catalogSpec("codes");
    unbuilt.build = nullptr;
    EXPECT_FALSE(reportCanRun(unbuilt, f, QUuid::createUuid()));
}

} // namespace
} // namespace report_run_test
} // namespace qvl
