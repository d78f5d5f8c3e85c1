// The standards, seed and roster reports built from their own fixture
// database with the clock pinned to noon of 5 March 2025, compared byte for
// byte with their golden page fragments and CSV. Set QVL_UPDATE_GOLDENS=1 to
// rewrite the goldens (and the fixture file), then read the diff before
// committing.

#include "reports/roster_reports_fixture.h"

#include "common/test_support.h"
#include "reports/report_goldens_support.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "tools/report_command.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qvl;
using namespace qvl::test;

namespace roster_report_goldens_test {
namespace {

// One report run. The name is also the stem of the golden .html and .csv files, so renaming a case
// orphans its goldens, and its ending can switch off the run check in build().
struct GoldenCase {
    const char* name;
    const char* report;
    std::vector<std::pair<QString, QString>> fields;
    std::map<QString, bool> columns;
    const char* meet = "";
};

// Both golden tests walk this list, so a new case is also checked under the German locale. It
// needs its two golden files first, which a run with QVL_UPDATE_GOLDENS set writes.
std::vector<GoldenCase> goldenCases()
{
    const auto set = [](const char* field, const char* value) {
        return std::pair(QString::fromLatin1(field), QString::fromUtf8(value));
    };
    // The set is picked by name, so this text must match the name makeRosterReportsDatabase()
    // gives its standard set.
    const auto standard = set("standard", "Age Group 2025");
    return {
        {"cuts_achieved", "zp.cutsAchieved", {standard}, {}},
        {"cuts_achieved_one_designator_yards", "zp.cutsAchieved",
         {standard, set("designatorIndex", "2"), set("course", "Y"), set("team", "LION")}, {}},
        {"cuts_achieved_no_close", "zp.cutsAchieved", {standard, set("since", "1/1/2025")},
         {{QStringLiteral("Close"), false}}},
        {"cuts_achieved_no_set", "zp.cutsAchieved", {}, {}},
        {"standards_at_meet", "md.standardsAtMeet", {standard}, {}, "Spring Champs"},
        {"standards_at_meet_by_athlete", "md.standardsAtMeet", {standard}, {{QStringLiteral("By athlete"), true}},
         "Spring Champs"},
        {"standards_at_meet_none", "md.standardsAtMeet", {standard}, {}, "Future Cup"},
        {"seed_vs_swum", "zp.seedVsSwum", {}, {}, "Spring Champs"},
        {"seed_vs_swum_no_relays_no_summary", "zp.seedVsSwum", {set("includeRelays", "0")},
         {{QStringLiteral("Summary"), false}}, "Spring Champs"},
        {"best_times_athlete", "zp.bestTimesAthlete", {standard}, {}},
        {"best_times_athlete_long_course", "zp.bestTimesAthlete", {set("course", "L")}, {}},
        {"birthdays", "zp.birthdays", {set("includeInactive", "1")}, {}},
        {"birthdays_lions", "zp.birthdays", {set("team", "LION")}, {}},
        {"roster_contacts", "zp.rosterContacts", {}, {}},
        {"team_summary", "zp.teamSummary", {set("since", "1/1/2025")}, {}},
        {"team_summary_orcas_inactive", "zp.teamSummary", {set("team", "ORCA"), set("includeInactive", "1")}, {}},
    };
}

class RosterReportGoldens : public ::testing::Test {
protected:
    // The default locale is global to the process. It is pinned before each test so the goldens do
    // not depend on the machine, and TearDown puts the C locale back for whatever test runs next.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static QString fixtureFile() { return fixturePath(QStringLiteral("reports/rosterreports.rurozu")); }

    // Builds one case through the same catalog call for each test. An error message from the
    // builder becomes a non-fatal failure and an empty report, so the loop over the cases goes on
    // and the remaining ones are still checked.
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
        // Only the ending counts: "cuts_achieved_no_set" skips the check, while
        // "cuts_achieved_no_close" goes through it.
        request.skipRunCheck = name.endsWith("_no_meet") || name.endsWith("_no_set");
        request.now = rosterReportsNow();
        auto built = tools::buildCatalogReport(db, request);
        // The result holds either an error message or a report, so the message has to be ruled out
        // before std::get takes the report.
        if (const QString* message = std::get_if<QString>(&built)) {
            ADD_FAILURE() << message->toStdString();
            return HTMLReport(QString(), QString());
        }
        return std::get<HTMLReport>(std::move(built));
    }
};

// Ties the committed file to the code that makes it: a changed fixture fails here until the file
// is rewritten. It stands first because GoogleTest runs a suite's tests in the order they are
// defined by default, so an updating run refreshes the file before the next test opens it.
TEST_F(RosterReportGoldens, FixtureFileIsWhatTheBuilderWrites)
{
    const QByteArray written = qvl::encodeDatabase(makeRosterReportsDatabase());
    if (updatingGoldens())
        writeGoldenFile(fixtureFile(), written);
    EXPECT_EQ(readGoldenFile(fixtureFile()), written);
}

TEST_F(RosterReportGoldens, ReportsMatchTheirGoldens)
{
    // The database is read back from the committed file and not taken from memory, so the reports
    // also depend on what survives encoding and decoding.
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const HTMLReport report = build(db, c);
        const QString stem = fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(c.name);
        compareWithGolden(stem + QStringLiteral(".html"), reportBodyText(report));
        compareWithGolden(stem + QStringLiteral(".csv"), report.csvText().toUtf8());
    }
}

// Numbers, times and slash dates never follow the user's locale.
TEST_F(RosterReportGoldens, GermanLocaleChangesNothing)
{
    // An updating run only writes goldens, and that is left to the test above, under the US
    // locale.
    if (updatingGoldens())
        GTEST_SKIP() << "goldens are being written";
    // This has to come after SetUp, which sets the US locale. TearDown undoes it even when an
    // expectation fails.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const HTMLReport report = build(db, c);
        const QString stem = fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(c.name);
        EXPECT_EQ(reportBodyText(report), readGoldenFile(stem + QStringLiteral(".html")));
    }
}

} // namespace
} // namespace roster_report_goldens_test
