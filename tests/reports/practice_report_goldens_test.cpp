// The practice calendar, the practice week print and a season plan's print
// with its practice pages, built from their own fixture database and
// compared byte for byte with their golden page fragments and CSV. Set
// QVL_UPDATE_GOLDENS=1 to rewrite the goldens (and the fixture file), then
// read the diff before committing.

#include "reports/practice_reports_fixture.h"

#include "common/test_support.h"
#include "reports/builders/training_reports.h"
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

namespace practice_report_goldens_test {
namespace {

// The name is both the trace label and the file stem of the two goldens. The report is a function,
// not a finished value, so that one case can be built again under another locale.
struct GoldenCase {
    const char* name;
    std::function<HTMLReport(const TeamDatabase&)> build;
};

// Goes through the report catalog by ID with the fields as typed text, so the goldens also cover
// the reading of dates and of the team code, which a direct call to the builder would pass by.
HTMLReport calendar(const TeamDatabase& db, std::vector<std::pair<QString, QString>> fields)
{
    tools::ReportRequest request;
    request.reportID = QStringLiteral("practiceCalendar");
    request.fields = std::move(fields);
    auto built = tools::buildCatalogReport(db, request);
    // The result holds either a report or an error message. ADD_FAILURE is used because a fatal
    // assertion cannot stand in a function that returns a value; the empty report lets the caller
    // carry on.
    if (const QString* message = std::get_if<QString>(&built)) {
        ADD_FAILURE() << message->toStdString();
        return HTMLReport(QString(), QString());
    }
    return std::get<HTMLReport>(std::move(built));
}

std::pair<QString, QString> set(const char* field, const char* value)
{
    return {QString::fromLatin1(field), QString::fromUtf8(value)};
}

std::vector<GoldenCase> goldenCases()
{
    // Needs at least one season plan in the database, as first() may not be called on an empty
    // list. The cases capture this lambda by copy, since they outlive this function.
    const auto plan = [](const TeamDatabase& db) { return db.seasonPlans.first(); };
    // The first case must stay the March calendar: the German test picks it by index for its last
    // check.
    return {
        {"practice_calendar", [](const TeamDatabase& db) {
             return calendar(db, {set("since", "3/1/2026"), set("until", "3/31/2026")});
         }},
        {"practice_calendar_all", [](const TeamDatabase& db) { return calendar(db, {}); }},
        {"practice_calendar_lions", [](const TeamDatabase& db) {
             return calendar(db, {set("team", "LION"), set("since", "3/1/2026"), set("until", "3/31/2026")});
         }},
        {"practice_calendar_since", [](const TeamDatabase& db) { return calendar(db, {set("since", "3/4/2026")}); }},
        {"practice_calendar_until", [](const TeamDatabase& db) { return calendar(db, {set("until", "3/2/2026")}); }},
        {"practice_calendar_none", [](const TeamDatabase& db) { return calendar(db, {set("since", "1/1/2030")}); }},
        {"practice_week", [](const TeamDatabase& db) {
             return practiceWeekReport(fixtureDay(2026, 3, 4), db.practiceEntries, db, QStringLiteral("All teams"));
         }},
        {"season_plan_print", [plan](const TeamDatabase& db) { return seasonPlanPrintReport(plan(db), db); }},
        {"season_plan_print_practices",
         [plan](const TeamDatabase& db) { return seasonPlanPrintReport(plan(db), db, true); }},
    };
}

// Pins the US locale for each test, since the goldens hold full dates in English and a week
// starting on Sunday.
class PracticeReportGoldens : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    static QString fixtureFile() { return fixturePath(QStringLiteral("reports/practicereports.rurozu")); }
    static QString stem(const char* name)
    {
        return fixturePath(QStringLiteral("reports/golden/")) + QString::fromLatin1(name);
    }
};

// In update mode the file is written first and then compared with itself. It stands ahead of the
// golden test, which reads the same file, so in declaration order the goldens are rebuilt from the
// new fixture.
TEST_F(PracticeReportGoldens, FixtureFileIsWhatTheBuilderWrites)
{
    const QByteArray written = qvl::encodeDatabase(makePracticeReportsDatabase());
    if (updatingGoldens())
        writeGoldenFile(fixtureFile(), written);
    EXPECT_EQ(readGoldenFile(fixtureFile()), written);
}

TEST_F(PracticeReportGoldens, ReportsMatchTheirGoldens)
{
    // Read from the file, not taken from the builder, so the reports also depend on the data
    // surviving being saved and loaded.
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        const HTMLReport report = c.build(db);
        compareWithGolden(stem(c.name) + QStringLiteral(".html"), reportBodyText(report));
        compareWithGolden(stem(c.name) + QStringLiteral(".csv"), report.csvText().toUtf8());
    }
}

// Under a German locale the full dates are German and everything else, the
// yards included, stays as it is: no digit grouping, no other separators.
TEST_F(PracticeReportGoldens, GermanLocaleChangesOnlyTheFullDates)
{
    if (updatingGoldens())
        GTEST_SKIP() << "goldens are being written";
    const TeamDatabase db = tools::openReportDatabase(fixtureFile());
    // Filled completely before the default locale changes below; a report built after that would
    // already have German dates and give nothing to compare with.
    std::vector<std::pair<QString, QString>> english;
    for (const GoldenCase& c : goldenCases())
        english.emplace_back(QString::fromUtf8(reportBodyText(c.build(db))),
                             reportCSVText(c.build(db).csvSections));
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The days whose full dates get translated. A day that a report prints but this list lacks
    // would stay English in the expected text and fail the comparison.
    const QDate days[] = {QDate(2026, 2, 27), QDate(2026, 3, 3), QDate(2026, 3, 4), QDate(2026, 3, 5),
                          QDate(2026, 3, 7),  QDate(2026, 3, 9), QDate(2026, 3, 10), QDate(2026, 4, 2)};
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    size_t i = 0;
    for (const GoldenCase& c : goldenCases()) {
        SCOPED_TRACE(c.name);
        QString expected = english[i].first;
        QString expectedCSV = english[i].second;
        // Advanced before the skip below, so the index stays in step with the cases when one is
        // passed over.
        ++i;
        // The week starts on Monday there; the week print's own test covers it.
        if (QByteArray(c.name) == "practice_week")
            continue;
        const HTMLReport report = c.build(db);
        for (const QDate& day : days) {
            // Turns "Tuesday, March 3, 2026" into "Dienstag, 3. März 2026" and nothing else, so a
            // short date such as 3/1/2026 or a yard count that followed the locale would differ
            // from the expected text.
            const QString en = us.toString(day, QStringLiteral("dddd, MMMM d, yyyy"));
            const QString german = de.toString(day, QLocale::LongFormat);
            expected.replace(en, german);
            expectedCSV.replace(en, german);
        }
        EXPECT_EQ(QString::fromUtf8(reportBodyText(report)), expected);
        EXPECT_EQ(reportCSVText(report.csvSections), expectedCSV);
    }
    // A fixed German heading, independent of the replacements above: the loop alone would also
    // pass if no full date were printed at all.
    EXPECT_TRUE(QString::fromUtf8(reportBodyText(goldenCases()[0].build(db)))
                    .contains(QStringLiteral("<h2>Dienstag, 3. M\u00E4rz 2026</h2>")));
}

} // namespace
} // namespace practice_report_goldens_test
