// The meet and entry reports built from the entry-reports fixture through the
// report tool's code, compared byte for byte with their golden HTML
// fragments and CSV. Set QVL_UPDATE_GOLDENS=1 to rewrite the goldens (and the
// fixture file), then read the diff before committing.

#include "reports/entry_reports_fixture.h"

#include "common/test_support.h"
#include "reports/report_goldens_support.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "tools/report_command.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <map>

using namespace qvl;
using namespace qvl::test;

namespace entry_reports_goldens_test {
namespace {

// The first test writes and checks this file and the second one reads its database from it, so
// both have to use the same path.
QString fixtureFile()
{
    return fixturePath(QStringLiteral("reports/entryreports.rurozu"));
}

// One report to print. The name is the stem of its golden files, the report is the id looked up in
// the catalog, and the fields and columns are the choices passed along with the request.
struct GoldenCase {
    const char* name;
    const char* report;
    const char* meet;
    std::vector<std::pair<QString, QString>> fields;
    std::map<QString, bool> columns;
};

std::vector<GoldenCase> goldenCases()
{
    // Values are read as UTF-8 and field names as Latin-1, so a value may hold text beyond ASCII
    // but a field name may not.
    const auto set = [](const char* field, const char* value) {
        return std::pair(QString::fromLatin1(field), QString::fromUtf8(value));
    };
    const char* future = "Future Invite";
    const char* longCourse = "Spring Long Course Championships";
    // A columns map lists just the columns whose state a case sets itself. The multi-meet case has
    // an empty meet name, because it chooses its meets by a range of dates. A new case needs a
    // name of its own, or two cases would share their golden files.
    return {
        {"meet_events", "meetEvents", future, {}, {}},
        {"meet_eligibility", "eligibility", future, {}, {}},
        {"entries_by_event", "entriesEvent", future, {}, {}},
        {"entries_by_event_all_columns", "entriesEvent", longCourse, {},
         {{QStringLiteral("#"), true}, {QStringLiteral("Team"), true}, {QStringLiteral("Birth"), true},
          {QStringLiteral("Reg ID"), true}, {QStringLiteral("Statement"), false}}},
        {"entries_by_name", "entriesName", future, {}, {}},
        {"entries_by_name_heat_lane", "entriesName", longCourse, {}, {{QStringLiteral("Heat/Lane"), true}}},
        {"entries_sheet", "entriesSheet", future, {}, {}},
        {"entries_sheet_long_course_women", "entriesSheet", longCourse, {set("gender", "F")}, {}},
        {"entry_fees", "fees", future, {}, {}},
        {"multi_meet", "multiMeet", "", {set("since", "1/15/2027"), set("until", "2/20/2027")}, {}},
        {"split_sheets", "splitSheets", future, {}, {}},
        {"split_sheets_long_course", "splitSheets", longCourse, {}, {}},
        {"dual_lineup", "dualLineup", longCourse, {}, {}},
        {"dual_lineup_age_team", "dualLineup", longCourse, {},
         {{QStringLiteral("Age"), true}, {QStringLiteral("Team"), true}, {QStringLiteral("Medley strokes"), false}}},
        {"entered_not_entered", "notEntered", future, {set("team", "LION")}, {}},
    };
}

// The default locale belongs to the whole process and affects how dates and numbers are written,
// so each test sets US English first. Afterwards it becomes the C locale, not whatever was set
// before.
class EntryReportGoldens : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Runs one case through the report tool. The tool returns either a message or a report. A
    // message is recorded as a failure and an empty report is returned, so the loop in the caller
    // goes on to the remaining cases. ADD_FAILURE is used because the fatal macros of GoogleTest
    // need a function that returns void.
    static HTMLReport build(const TeamDatabase& db, const GoldenCase& c)
    {
        tools::ReportRequest request;
        request.reportID = QString::fromLatin1(c.report);
        request.fields = c.fields;
        request.columns = c.columns;
        request.meetName = QString::fromUtf8(c.meet);
        auto built = tools::buildCatalogReport(db, request);
        if (const QString* message = std::get_if<QString>(&built)) {
            ADD_FAILURE() << message->toStdString();
            return HTMLReport(QString(), QString());
        }
        return std::get<HTMLReport>(std::move(built));
    }
};

// When goldens are being updated the file is written first, so the comparison then checks what was
// read back. This test stands before the next one because GoogleTest by default runs the tests of
// a suite in the order of their definition, and the next one opens the file written here.
TEST_F(EntryReportGoldens, FixtureFileIsWhatTheBuilderWrites)
{
    const QByteArray written = qvl::encodeDatabase(makeEntryReportsDatabase());
    if (updatingGoldens())
        writeGoldenFile(fixtureFile(), written);
    EXPECT_EQ(readGoldenFile(fixtureFile()), written);
}

TEST_F(EntryReportGoldens, ReportsMatchTheirGoldens)
{
    // Read from the file rather than built in memory, so the reports also depend on the database
    // surviving storage.
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const HTMLReport report = build(db, c);
        // Both outputs share the stem: the first case is compared with meet_events.html and
        // meet_events.csv.
        const QString stem = fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(c.name);
        compareWithGolden(stem + QStringLiteral(".html"), reportBodyText(report));
        compareWithGolden(stem + QStringLiteral(".csv"), report.csvText().toUtf8());
    }
}

} // namespace
} // namespace entry_reports_goldens_test
