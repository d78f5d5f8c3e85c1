// The attendance reports built from their own fixture database, through the
// catalog as the Reports page runs them and through the builders the
// attendance pages print with, compared byte for byte with their golden page
// fragments and CSV. Set QVL_UPDATE_GOLDENS=1 to rewrite the goldens (and the
// fixture file), then read the diff before committing.

#include "reports/attendance_reports_fixture.h"

#include "common/test_support.h"
#include "reports/builders/attendance_reports.h"
#include "reports/report_club_fixture.h"
#include "reports/report_goldens_support.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "tools/report_command.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <functional>

using namespace qvl;
using namespace qvl::test;

namespace attendance_report_goldens_test {
namespace {

// Pairs a golden's file stem with a deferred build. The report is made only when build is called,
// so one case can run again under another default locale and against whichever database it is
// handed.
struct GoldenCase {
    const char* name;
    std::function<HTMLReport(const TeamDatabase&)> build;
};

// One form field as the catalog request carries it. Dates and switches travel as text too, such as
// "3/4/2024" or "1".
std::pair<QString, QString> set(const char* field, const char* value)
{
    return {QString::fromLatin1(field), QString::fromUtf8(value)};
}

// Runs a report through the catalog by its id. With no fields given, the request goes out with an
// empty list.
HTMLReport catalog(const TeamDatabase& db, const char* id, std::vector<std::pair<QString, QString>> fields = {})
{
    tools::ReportRequest request;
    request.reportID = QString::fromLatin1(id);
    request.fields = std::move(fields);
    auto built = tools::buildCatalogReport(db, request);
    // The catalog answers with either a report or an error message. A message is recorded as a
    // non-fatal failure, since the fatal gtest macros cannot be used in a function that returns a
    // value. The empty report handed back lets the caller go on to the remaining cases.
    if (const QString* message = std::get_if<QString>(&built)) {
        ADD_FAILURE() << message->toStdString();
        return HTMLReport(QString(), QString());
    }
    return std::get<HTMLReport>(std::move(built));
}

// An own code list: a hidden code, a code worth two points and a renamed
// present code.
TeamDatabase withOwnCodes(TeamDatabase db)
{
    // The four flags sit side by side and the compiler cannot catch a swap. They read absence,
    // tardy, built in, hidden, so AE's true, false, true, true is a built-in absence code that is
    // hidden.
    const auto code = [](int id, const char* token, const char* label, double points, bool absence, bool tardy,
                         bool builtIn, bool hidden) {
        AttendanceCode c;
        c.id = fixtureId(id);
        c.code = QString::fromUtf8(token);
        c.label = QString::fromUtf8(label);
        c.points = points;
        c.countsAsAbsence = absence;
        c.countsAsTardy = tardy;
        c.isBuiltIn = builtIn;
        c.isHidden = hidden;
        return c;
    };
    // Replaces the whole list rather than adding to it. The database came in by value, so the one
    // shared by the other cases keeps its own codes.
    db.attendanceCodes = {code(900, "P", "Present", 1, false, false, true, false),
                          code(901, "AU", "Absent Unexcused", 0, true, false, true, false),
                          code(902, "AE", "Absent Excused", 0, true, false, true, true),
                          code(903, "DBL", "Double session", 2, false, false, false, false),
                          code(904, "TA", "Tardy & Absent", 0, true, true, true, false)};
    return db;
}

// Fixes the year, so day(3, 6) is 6 March 2024, a Wednesday.
QDateTime day(int month, int d) { return fixtureDay(2024, month, d); }

QUuid id(int n) { return fixtureId(n); }

// Order matters: the German locale test picks the athlete report by its position, 11 counting from
// zero. Names must stay unique, because each one becomes the stem of a pair of golden files.
std::vector<GoldenCase> goldenCases()
{
    using namespace attendance;
    return {
        // Every team with sessions, by code; the removed team's session left out.
        {"attendance_summary", [](const TeamDatabase& db) { return catalog(db, "attendanceSummary"); }},
        {"attendance_summary_aces_week", [](const TeamDatabase& db) {
             // Monday to Friday of one week.
             return catalog(db, "attendanceSummary",
                            {set("team", "A1"), set("since", "3/4/2024"), set("until", "3/8/2024"),
                             set("includeInactive", "1")});
         }},
        {"attendance_summary_group", [](const TeamDatabase& db) {
             return catalog(db, "attendanceSummary", {set("group", "Sr")});
         }},
        {"attendance_detail", [](const TeamDatabase& db) { return catalog(db, "attendanceDetail"); }},
        {"attendance_grid", [](const TeamDatabase& db) { return catalog(db, "attendanceGrid"); }},
        {"attendance_codes", [](const TeamDatabase& db) { return catalog(db, "attendanceCodes"); }},
        {"attendance_codes_own", [](const TeamDatabase& db) { return catalog(withOwnCodes(db), "attendanceCodes"); }},
        {"attendance_grid_own_codes", [](const TeamDatabase& db) {
             return catalog(withOwnCodes(db), "attendanceGrid", {set("team", "A1")});
         }},
        // The statistics pane's prints.
        {"attendance_summary_am_filtered", [](const TeamDatabase& db) {
             return attendanceSummary({id(aces)}, day(3, 1), day(3, 31), AttendanceSession::am,
                                      QSet<QString>{QStringLiteral("TA"), QStringLiteral("AE")}, std::nullopt, false, db,
                                      QStringLiteral("Daily Attendance Summary"));
         }},
        // Wednesday to Tuesday: two whole calendar weeks.
        {"weekly_attendance", [](const TeamDatabase& db) {
             // Only seven days long, yet it crosses a week boundary.
             return weeklyAttendanceSummary(id(aces), day(3, 6), day(3, 12), std::nullopt, std::nullopt, std::nullopt,
                                            false, db);
         }},
        {"weekly_attendance_pm", [](const TeamDatabase& db) {
             // Fourteen days from Friday 1 March to Thursday 14 March, which touch three calendar
             // weeks.
             return weeklyAttendanceSummary(id(aces), day(3, 1), day(3, 14), AttendanceSession::pm, std::nullopt,
                                            QSet<QUuid>{id(ada), id(baker)}, false, db);
         }},
        {"athlete_attendance", [](const TeamDatabase& db) {
             return athleteAttendanceReport(id(aces), {id(baker), id(999), id(ada), id(dean)}, day(3, 1), day(3, 31),
                                            std::nullopt, db);
         }},
        {"athlete_attendance_am_two_points", [](const TeamDatabase& db) {
             // Here the code list holds DBL, worth 2, where no other code in it exceeds 1.
             return athleteAttendanceReport(id(aces), {id(ada)}, day(3, 1), day(3, 31), AttendanceSession::am,
                                            withOwnCodes(db));
         }},
    };
}

class AttendanceReportGoldens : public ::testing::Test {
protected:
    // The default locale is process-wide and report dates follow it, so it is pinned before each
    // test. TearDown also runs after a failed assertion, which keeps the German setting from
    // reaching later tests.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static QString fixtureFile() { return fixturePath(QStringLiteral("reports/attendancereports.rurozu")); }
    static QString stem(const char* name)
    {
        return fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(name);
    }
};

TEST_F(AttendanceReportGoldens, FixtureFileIsWhatTheBuilderWrites)
{
    // Defined first because gtest runs a suite's tests in definition order by default. When
    // goldens are being updated, the fixture file is thus rewritten before the next test opens it.
    const QByteArray written = qvl::encodeDatabase(makeAttendanceReportsDatabase());
    if (updatingGoldens())
        writeGoldenFile(fixtureFile(), written);
    EXPECT_EQ(readGoldenFile(fixtureFile()), written);
}

TEST_F(AttendanceReportGoldens, ReportsMatchTheirGoldens)
{
    // Opened from the file on disk, not taken from the fixture builder, so the reports also depend
    // on what survives saving and loading.
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        // Built once, so the page fragment and the CSV come from the same report.
        const HTMLReport report = c.build(db);
        compareWithGolden(stem(c.name) + QStringLiteral(".html"), reportBodyText(report));
        compareWithGolden(stem(c.name) + QStringLiteral(".csv"), report.csvText().toUtf8());
    }
}

// Under a German locale only the medium dates and the week labels change:
// no table cell, chart coordinate or chart label follows the locale.
TEST_F(AttendanceReportGoldens, GermanLocaleChangesNoNumberOrCoordinate)
{
    if (updatingGoldens())
        GTEST_SKIP() << "goldens are being written";
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    // Keeps only the parts that begin with an svg element. The rest may hold dates and week
    // labels, which are allowed to differ between locales.
    const auto charts = [](const HTMLReport& report) {
        QStringList svgs;
        for (const QString& part : report.parts)
            if (part.startsWith(QStringLiteral("<svg")))
                svgs << part;
        return svgs;
    };
    // These must be built before the locale switch below; otherwise both sides would be German and
    // the comparison would prove nothing.
    std::vector<HTMLReport> english;
    for (const GoldenCase& c : goldenCases())
        english.push_back(c.build(db));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A second call yields the same cases in the same order, so index i pairs each German report
    // with its English one.
    const std::vector<GoldenCase> cases = goldenCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const HTMLReport german = cases[i].build(db);
        EXPECT_EQ(charts(german), charts(english[i]));
        // Fatal because the loop below indexes both lists by t and would run past the end of a
        // shorter English one.
        ASSERT_EQ(german.csvSections.size(), english[i].csvSections.size());
        for (size_t t = 0; t < german.csvSections.size(); ++t) {
            EXPECT_EQ(german.csvSections[t].headers, english[i].csvSections[t].headers);
            EXPECT_EQ(german.csvSections[t].rows, english[i].csvSections[t].rows);
        }
    }
    // Two empty chart lists compare equal, so this makes sure that at least one case really had
    // charts to compare. Position 11 is athlete_attendance; a case inserted ahead of it shifts the
    // number.
    EXPECT_FALSE(charts(english[11]).isEmpty()) << "the athlete report draws its charts";
}

} // namespace
} // namespace attendance_report_goldens_test
