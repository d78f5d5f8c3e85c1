// The performance reports built from the performance fixture, compared byte
// for byte with their golden HTML fragments and CSV (the CSV goldens are also
// what the report tool writes, tests/tools). Set QVL_UPDATE_GOLDENS=1 to
// rewrite the goldens and the fixture file, then read the diff before
// committing.

#include "reports/perf_report_fixture.h"

#include "common/test_support.h"
#include "reports/report_goldens_support.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "tools/report_command.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qvl;
using namespace qvl::test;

namespace performance_goldens_test {
namespace {

// One report run. name is the stem of both golden files, so it must be unique, and its ending also
// decides whether build skips the run check. fields are the choices as typed text, columns
// switches single columns on or off by heading, and meet is the meet's name, left blank when none
// is chosen.
struct GoldenCase {
    const char* name;
    const char* report;
    std::vector<std::pair<QString, QString>> fields;
    std::map<QString, bool> columns;
    const char* meet = "";
};

std::vector<GoldenCase> goldenCases()
{
    const auto set = [](const char* field, const char* value) {
        return std::pair(QString::fromLatin1(field), QString::fromUtf8(value));
    };
    return {
        {"perf_top_times_name", "topTimesName", {set("standard", "Age Group Cuts"), set("includeSplits", "1")}, {}},
        {"perf_top_times_name_lions_long", "topTimesName", {set("course", "lcm"), set("team", "LION")},
         {{QStringLiteral("Leg"), false}}},
        {"perf_top_times_event", "topTimesEvent", {set("standard", "Age Group Cuts"), set("topN", "3")},
         {{QStringLiteral("Team"), true}}},
        {"perf_top_times_event_converted", "topTimesEvent",
         {set("showConverted", "1"), set("includeExhibition", "0"), set("gender", "F")}, {}},
        {"perf_top_times_sheet", "topTimesSheet", {set("showConverted", "1")}, {{QStringLiteral("Group"), true}}},
        {"perf_season_sheet", "seasonSheet", {}, {}},
        {"perf_season_sheet_since", "seasonSheet", {set("since", "4/1/2024")}, {{QStringLiteral("Best"), false}}},
        {"perf_improvement", "improvement", {}, {{QStringLiteral("Age"), true}, {QStringLiteral("Team"), true}},
         "Spring Invitational Championship"},
        {"perf_improvement_no_meet", "improvement", {}, {}},
        {"perf_high_point", "highPoint", {}, {}},
        {"perf_high_point_no_relay_points", "highPoint", {set("since", "3/8/2024")},
         {{QStringLiteral("Relay points"), false}, {QStringLiteral("Team"), true}}},
        {"perf_power_points_ambrel", "powerPoints", {}, {{QStringLiteral("Meet"), true}, {QStringLiteral("Date"), true}}},
        {"perf_power_points_fina", "powerPoints", {set("pointsTable", "fina")}, {}},
        // The page always counts three swims per team.
        {"perf_predict", "predict", {}, {}, "Future Invite"},
        {"perf_goals", "goals", {}, {}},
        {"perf_standards", "standards", {set("standard", "Age Group Cuts")}, {}},
        {"perf_standards_club_scm", "standards", {set("standard", "Club Cuts"), set("course", "scm")}, {}},
        {"perf_records", "records", {set("recordSet", "Team Records")}, {}},
        {"perf_record_match", "recordMatch", {set("recordSet", "Team Records")}, {}},
        {"perf_record_match_meet", "recordMatch", {set("recordSet", "Team Records")}, {}, "Winter Invite"},
        {"perf_record_match_none", "recordMatch", {set("recordSet", "Club Records"), set("since", "1/1/2030")}, {}},
    };
}

class PerformanceGoldens : public ::testing::Test {
protected:
    // Both tests run under US English, so a machine's own locale cannot change the golden text;
    // afterwards the default becomes the C locale, not whatever was set before.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static QString fixtureFile() { return fixturePath(QStringLiteral("reports/perfreports.rurozu")); }

    // Turns the case into a ReportRequest and builds it through the report catalog. The answer
    // holds either a message or a report; a message is recorded as a failure and an empty report
    // goes back, so the loop over the cases still reaches the rest.
    static HTMLReport build(const TeamDatabase& db, const GoldenCase& c)
    {
        tools::ReportRequest request;
        request.reportID = QString::fromLatin1(c.report);
        request.fields = c.fields;
        request.columns = c.columns;
        request.meetName = QString::fromUtf8(c.meet);
        // The "no meet" and "no set" cases pin what the builder says where
        // the page's Run button stays off.
        const QByteArray name(c.name);
        // The ending alone counts: perf_improvement_no_meet skips the check, while
        // perf_record_match_none goes through it.
        request.skipRunCheck = name.endsWith("_no_meet") || name.endsWith("_no_set");
        auto built = tools::buildCatalogReport(db, request);
        if (const QString* message = std::get_if<QString>(&built)) {
            ADD_FAILURE() << message->toStdString();
            return HTMLReport(QString(), QString());
        }
        return std::get<HTMLReport>(std::move(built));
    }
};

TEST_F(PerformanceGoldens, FixtureFileIsWhatTheBuilderWrites)
{
    // Encodes a freshly built database on each run. In update mode the file is written first and
    // then read back, so the comparison also shows that the write worked; otherwise a difference
    // means that the builder or the encoding changed without the file.
    const QByteArray written = qvl::encodeDatabase(makePerfReportDatabase());
    if (updatingGoldens())
        writeGoldenFile(fixtureFile(), written);
    EXPECT_EQ(readGoldenFile(fixtureFile()), written);
}

TEST_F(PerformanceGoldens, ReportsMatchTheirGoldens)
{
    // The database comes from the committed file, not from the builder, so decoding is covered
    // too. GoogleTest runs a suite's tests in the order they are defined unless shuffled, which
    // lets an update rewrite the fixture before the goldens are built from it; running this test
    // alone in update mode builds them from the file as it stands.
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const HTMLReport report = build(db, c);
        // Each case has two goldens under one stem: the HTML body and the CSV as UTF-8.
        const QString stem = fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(c.name);
        compareWithGolden(stem + QStringLiteral(".html"), reportBodyText(report));
        compareWithGolden(stem + QStringLiteral(".csv"), report.csvText().toUtf8());
    }
}

} // namespace
} // namespace performance_goldens_test
