// Attendance statistics, the CSV texts of the statistics and the grid, and
// the month grid of the calendar, over a small team built here.

#include "analysis/attendance/attendance_csv.h"
#include "analysis/attendance/attendance_month_grid.h"
#include "analysis/attendance/attendance_statistics.h"

#include "common/test_support.h"
#include "model/dates.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

using namespace qvl;

namespace attendance_statistics_test {
namespace {

// The two ids follow the same pattern as idOf, so idOf(1) has the value of kLions and idOf(2) that
// of kOtters. That does no harm as long as team ids and athlete ids are compared within their own
// fields.
const QUuid kLions = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000001"));
const QUuid kOtters = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-000000000002"));

// The default hour is noon, so a date that has been cut to the start of its day differs from the
// one passed in. Expected values that are day starts therefore spell out hour 0.
QDateTime at(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::LocalTime); }

// The number is padded with zeros to the twelve digits of the last UUID group: idOf(10) ends in
// 000000000010. Different numbers give different ids, and the ids stay the same from run to run.
QUuid idOf(int n) { return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

// Swimmers made here belong to the Lions; the group is empty and the athlete active unless the
// caller says otherwise.
Athlete swimmer(int id, const char* last, const char* first, const char* group = "", bool inactive = false)
{
    Athlete a;
    a.id = idOf(id);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.groupCode = QString::fromUtf8(group);
    a.teamID = kLions;
    a.isInactive = inactive;
    return a;
}

// Marks go in as given, in order and unchecked: an athlete may appear twice, and a token may have
// any case or match no code. The tests depend on this for Ben's double mark, the "p" and the "X".
AttendanceSessionEntry session(QDateTime date, AttendanceSession slot,
                               std::vector<std::pair<int, const char*>> marks, QUuid team = kLions)
{
    AttendanceSessionEntry s;
    s.date = std::move(date);
    s.session = slot;
    s.teamID = team;
    for (const auto& [athlete, token] : marks) {
        AttendanceMark m;
        m.athleteID = idOf(athlete);
        m.codeToken = QString::fromUtf8(token);
        s.records.push_back(m);
    }
    return s;
}

// Ann (group A) comes to everything, Ben half the time, "=cmd" once; Cy is
// inactive; a session of the Otters on the same day.
TeamDatabase team()
{
    // The Lions hold four sessions: 3/4 AM, 3/4 PM, 3/5 AM and 3/6 AM. Ann's "AE" sits in the
    // Otters' session, so it would show up as an absence if the team were not checked. No
    // attendance codes are set, and the usual tokens must still be understood.
    TeamDatabase db;
    // One last name holds a comma and one starts with an equals sign, two characters that have a
    // meaning in CSV text or in a spreadsheet reading it.
    db.athletes = {swimmer(10, "Ames", "Ann", "A"), swimmer(11, "Burr, Jr.", "Ben", "B"), swimmer(12, "=cmd", "Eve"),
                   swimmer(13, "Cole", "Cy", "", true)};
    // Stored out of order: PM before AM, a later day first.
    db.attendanceSessions = {
        session(at(2025, 3, 5, 23), AttendanceSession::am, {{10, "p"}, {11, "AE"}, {13, "P"}}),
        session(at(2025, 3, 4), AttendanceSession::pm, {{10, "P"}, {11, "P1/2"}, {11, "P"}}),
        session(at(2025, 3, 4), AttendanceSession::am, {{10, "TP"}, {11, "X"}, {12, "P"}}),
        session(at(2025, 3, 6), AttendanceSession::am, {{10, "P"}, {11, "P"}}),
        session(at(2025, 3, 4), AttendanceSession::am, {{10, "AE"}}, kOtters),
    };
    return db;
}

} // namespace

// QLocale::setDefault acts on the whole process. Setting it before each test and going back to the
// C locale afterwards keeps the German locale of CsvTexts from reaching tests that run later.
class AttendanceStatistics : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

TEST_F(AttendanceStatistics, AthleteRows)
{
    const TeamDatabase db = team();
    // From 3/4 through 3/5 whatever the hour: 3/5 23:00 is in, 3/6 is not.
    const AttendanceTeamSummary summary =
        AttendanceEngine::teamSummary(kLions, at(2025, 3, 5, 1), at(2025, 3, 4, 9), std::nullopt, std::nullopt,
                                      std::nullopt, false, db);
    // The dates went in reversed and with the hours 1 and 9. The summary reports them in order and
    // cut to midnight; the end is the start of the last day, which still counts in full.
    EXPECT_EQ(summary.start, at(2025, 3, 4, 0));
    EXPECT_EQ(summary.end, at(2025, 3, 5, 0));
    // Counted are 3/4 AM, 3/4 PM and 3/5 AM. The Otters' session on 3/4 would make it four.
    EXPECT_EQ(summary.sessionsHeld, 3);
    EXPECT_EQ(summary.amSessions, 2);
    EXPECT_EQ(summary.pmSessions, 1);
    ASSERT_EQ(summary.rows.size(), 3u);
    // By name: "=cmd, Eve", "Ames, Ann", "Burr, Jr., Ben".
    const AttendanceStats& eve = summary.rows[0];
    const AttendanceStats& ann = summary.rows[1];
    const AttendanceStats& ben = summary.rows[2];
    EXPECT_EQ(ann.name, QStringLiteral("Ames, Ann"));
    // Ann's marks are TP, P and a lower-case p. TP earns a full point and also counts as a tardy,
    // so she has 3 of 3 with one tardy and no flagged day.
    EXPECT_EQ(ann.held, 3);
    EXPECT_DOUBLE_EQ(ann.attended, 3);
    EXPECT_EQ(ann.tardies, 1);
    EXPECT_TRUE(ann.notFullDays.empty());
    // The first of Ben's two marks counts; "X" is no code.
    EXPECT_EQ(ben.held, 3);
    // X gives 0, P1/2 gives 0.5 and AE gives 0. The unknown code lowers his attendance but is not
    // an absence, which leaves AE as the single one.
    EXPECT_DOUBLE_EQ(ben.attended, 0.5);
    EXPECT_EQ(ben.absences, 1);
    ASSERT_EQ(ben.notFullDays.size(), 3u);
    // The flagged days come by date and then AM before PM, although the 3/5 session is stored
    // first. The date expected here is the session's own noon, not midnight.
    EXPECT_EQ(ben.notFullDays[0], (AttendanceFlaggedDay{at(2025, 3, 4), AttendanceSession::am, QStringLiteral("X"),
                                                        QStringLiteral("Unknown code"), 0, QString()}));
    EXPECT_EQ(ben.notFullDays[1].token, QStringLiteral("P1/2"));
    EXPECT_EQ(ben.notFullDays[1].id(), QStringLiteral("2025-03-04|PM"));
    EXPECT_EQ(ben.notFullDays[2].label, QStringLiteral("Absent Excused"));
    // Held counts the sessions in which the athlete has a mark, not the team's sessions: Eve was
    // marked once, so she has 1 and not 3.
    EXPECT_EQ(eve.held, 1);
    // The totals add up the rows: 3 + 3 + 1 = 7 held and 3 + 0.5 + 1 = 4.5 attended. Cy's mark on
    // 3/5 stays out because inactive athletes were not asked for.
    EXPECT_EQ(summary.totalMembership, 7);
    EXPECT_DOUBLE_EQ(summary.totalAttended, 4.5);
    // 4.5 / 7 is 64.3 percent, shown as 64%. A count of one takes the singular.
    EXPECT_EQ(summary.summaryLine(),
              QStringLiteral("3 sessions held \u00B7 3 athletes \u00B7 attendance 64% \u00B7 1 absence \u00B7 1 tardy"));

    // A code filter: filtered marks are still held; "p" lets "P" through.
    const AttendanceTeamSummary onlyP = AttendanceEngine::teamSummary(
        kLions, at(2025, 3, 4), at(2025, 3, 5), std::nullopt, QSet<QString>{QStringLiteral("p")}, std::nullopt, true, db);
    ASSERT_EQ(onlyP.rows.size(), 4u);
    EXPECT_EQ(onlyP.rows[1].name, QStringLiteral("Ames, Ann"));
    EXPECT_EQ(onlyP.rows[1].held, 3);
    // Her P and p pass the filter and the TP does not: 2 attended of 3 held, and the tardy goes
    // with the TP. Ben's AE drops out in the same way, so the absences below are 0.
    EXPECT_DOUBLE_EQ(onlyP.rows[1].attended, 2);
    EXPECT_EQ(onlyP.rows[1].tardies, 0);
    EXPECT_EQ(onlyP.rows[3].name, QStringLiteral("Cole, Cy")); // inactive, included
    EXPECT_EQ(onlyP.totalAbsences, 0);

    // An empty athlete set: no rows, the sessions still counted.
    const AttendanceTeamSummary nobody = AttendanceEngine::teamSummary(
        kLions, at(2025, 3, 4), at(2025, 3, 6), AttendanceSession::am, std::nullopt, QSet<QUuid>{}, false, db);
    // With the AM slot and the range through 3/6 these are the mornings of 3/4, 3/5 and 3/6. An
    // empty set selects no athlete, while std::nullopt in the other calls means no restriction.
    EXPECT_EQ(nobody.sessionsHeld, 3);
    EXPECT_EQ(nobody.pmSessions, 0);
    EXPECT_TRUE(nobody.rows.empty());
    // With nothing held there is no percentage to work out, so a dash takes its place.
    EXPECT_EQ(nobody.summaryLine(),
              QStringLiteral("3 sessions held \u00B7 0 athletes \u00B7 attendance \u2014 \u00B7 0 absences \u00B7 0 tardies"));
}

// Full credit from 0.9995 points on; rows of equal names keep roster order.
TEST_F(AttendanceStatistics, CreditEdgeAndNameTies)
{
    TeamDatabase db;
    AttendanceCode nearly;
    nearly.code = QStringLiteral("N");
    nearly.points = 0.9995;
    AttendanceCode under;
    under.code = QStringLiteral("U");
    under.points = 0.999;
    db.attendanceCodes = {nearly, under};
    db.athletes = {swimmer(1, "lee", "amy"), swimmer(2, "Lee", "Amy")};
    db.attendanceSessions = {session(at(2025, 1, 6), AttendanceSession::am, {{1, "N"}, {2, "U"}})};
    const AttendanceTeamSummary summary = AttendanceEngine::teamSummary(kLions, at(2025, 1, 1), at(2025, 1, 31),
                                                                       std::nullopt, std::nullopt, std::nullopt, false, db);
    ASSERT_EQ(summary.rows.size(), 2u);
    // A comparison by code point would put "Lee" before "lee" and so athlete 2 first.
    EXPECT_EQ(summary.rows[0].athleteID, idOf(1)) << "names equal but for case keep roster order";
    EXPECT_TRUE(summary.rows[0].notFullDays.empty());
    EXPECT_EQ(summary.rows[1].notFullDays.size(), 1u);
    // The average of 0.9995 and 0.999 is 0.99925, which rounds to 100% even though the second
    // athlete has a flagged day.
    EXPECT_EQ(summary.summaryLine(),
              QStringLiteral("1 session held \u00B7 2 athletes \u00B7 attendance 100% \u00B7 0 absences \u00B7 0 tardies"));
}

TEST_F(AttendanceStatistics, AveragesSpansWeeksAndCodes)
{
    TeamDatabase db = team();
    const std::vector<AttendanceAveragePoint> ben =
        AttendanceEngine::runningAverage(idOf(11), kLions, at(2025, 3, 1), at(2025, 3, 31), std::nullopt, db);
    ASSERT_EQ(ben.size(), 4u);
    // Ben's credits in session order are 0, 0.5, 0 and 1, giving 0/1, 0.5/2, 0.5/3 and 1.5/4.
    // Taking the sessions as stored, with 3/5 first, would give other steps.
    const double expected[] = {0, 0.25, 1.0 / 6, 0.375};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(ben[i].avg, expected[i]) << i;
    db.attendanceSessions = {session(at(2025, 3, 4), AttendanceSession::am, {{10, "P"}}),
                             session(at(2025, 3, 5), AttendanceSession::am, {{10, "AU"}}),
                             session(at(2025, 3, 6), AttendanceSession::pm, {{10, "P1/2"}})};
    std::vector<double> averages;
    for (const AttendanceAveragePoint& p :
         AttendanceEngine::runningAverage(idOf(10), kLions, at(2025, 3, 1), at(2025, 3, 31), std::nullopt, db))
        averages.push_back(p.avg);
    // Credits of 1, 0 and 0.5 average to 1, 1/2 and 1.5/3. These values are exact in binary, so
    // the vectors can be compared with ==.
    EXPECT_EQ(averages, (std::vector<double>{1, 0.5, 0.5}));

    // A fresh team() is needed here because the sessions in db were replaced above.
    const auto span = AttendanceEngine::sessionDateSpan(kLions, team());
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->first, at(2025, 3, 4, 0));
    EXPECT_EQ(span->second, at(2025, 3, 6, 0));
    EXPECT_FALSE(AttendanceEngine::sessionDateSpan(QUuid::createUuid(), db).has_value());

    const std::vector<AttendanceWeek> one = AttendanceEngine::weeks(at(2025, 12, 30), at(2026, 1, 2));
    ASSERT_EQ(one.size(), 1u);
    // December 30, 2025 is a Tuesday, so its week starts on Sunday the 28th and also holds January
    // 2. The label gives the year once, that of the week's last day.
    EXPECT_EQ(one[0].start, at(2025, 12, 28, 0));
    EXPECT_EQ(one[0].label(), QStringLiteral("Dec 28 \u2013 Jan 3, 2026"));
    const std::vector<AttendanceWeek> many = AttendanceEngine::weeks(at(2027, 1, 1), at(2024, 1, 1));
    // The range, again given backwards, touches 157 weeks. The list starts at the earlier end and
    // stops at 104, so the latest weeks are the ones left out.
    EXPECT_EQ(many.size(), 104u);
    EXPECT_EQ(many[0].start, at(2023, 12, 31, 0));
    EXPECT_EQ(AttendanceEngine::monthStart(at(2026, 2, 17, 22)), at(2026, 2, 1, 0));

    TeamDatabase hidden;
    // A database without codes falls back to the factory ones, and the case of the token does not
    // matter.
    EXPECT_EQ(AttendanceEngine::code(QStringLiteral("p"), hidden)->code, QStringLiteral("P"));
    // This relies on AE being the second factory code. One code of its own is enough to switch the
    // fallback off, so P is no longer found below, while a hidden code still resolves.
    hidden.attendanceCodes = {AttendanceCode::factoryDefaults()[1]};
    hidden.attendanceCodes[0].isHidden = true;
    EXPECT_EQ(AttendanceEngine::code(QStringLiteral("ae"), hidden)->code, QStringLiteral("AE"));
    EXPECT_FALSE(AttendanceEngine::code(QStringLiteral("P"), hidden).has_value());
}

// The CSV texts byte for byte under a German locale: nothing in them
// follows it.
TEST_F(AttendanceStatistics, CsvTexts)
{
    // This replaces the locale from SetUp; German number formatting would write a decimal comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const TeamDatabase db = team();
    const AttendanceTeamSummary summary = AttendanceEngine::teamSummary(
        kLions, at(2025, 3, 4), at(2025, 3, 6), std::nullopt, std::nullopt, std::nullopt, false, db);
    // Three rows for the number formats: nothing held, so no ratio exists; 7 of 8, which is 87.5
    // percent and lies on a rounding edge; and 2/3, which has no finite decimal form.
    AttendanceStats none;
    none.name = QStringLiteral("Zed, Zoe");
    AttendanceStats seven;
    seven.name = QStringLiteral("Quinn, Al");
    seven.held = 8;
    seven.attended = 7;
    AttendanceStats twoThirds;
    twoThirds.name = QStringLiteral("Roe, Di");
    twoThirds.held = 1;
    twoThirds.attended = 2.0 / 3;
    const std::vector<AttendancePeriodRows> plain{{std::nullopt, summary.rows}, {std::nullopt, {none, seven, twoThirds}}};
    const std::vector<AttendancePeriodRows> weekly{{QStringLiteral("Mar 2 \u2013 Mar 8, 2025"), summary.rows},
                                                   {std::nullopt, {none}}};
    const std::pair<const char*, QString> cases[] = {
        {"statistics.csv", AttendanceEngine::statisticsCSV(plain, false)},
        {"statistics_membership.csv", AttendanceEngine::statisticsCSV(plain, true)},
        {"statistics_weekly.csv", AttendanceEngine::statisticsCSV(weekly, true)},
        {"grid.csv", AttendanceEngine::gridCSV(kLions, at(2025, 3, 4), at(2025, 3, 6), std::nullopt, std::nullopt,
                                               false, db)},
        {"grid_am_inactive.csv", AttendanceEngine::gridCSV(kLions, at(2025, 3, 6), at(2025, 3, 4),
                                                           AttendanceSession::am, std::nullopt, true, db)},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        QFile golden(test::fixturePath(QStringLiteral("attendance/")) + QString::fromLatin1(name));
        // QVL_UPDATE_GOLDENS=1 rewrites them; read the diff before committing.
        if (qEnvironmentVariableIntValue("QVL_UPDATE_GOLDENS") == 1) {
            // In this mode the text is written and the loop moves on, so such a run compares
            // nothing.
            ASSERT_TRUE(golden.open(QIODevice::WriteOnly | QIODevice::Truncate));
            golden.write(text.toUtf8());
            continue;
        }
        // The file is opened without QIODevice::Text, so line ends are compared as stored. A
        // checkout that changes CRLF to LF in the fixtures would make this fail.
        ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
        EXPECT_EQ(text.toUtf8().toStdString(), golden.readAll().toStdString());
    }
    // Dates in either order give the same grid; an empty athlete set leaves
    // only the header.
    EXPECT_EQ(AttendanceEngine::gridCSV(kLions, at(2025, 3, 6), at(2025, 3, 4), std::nullopt, std::nullopt, false, db),
              AttendanceEngine::gridCSV(kLions, at(2025, 3, 4), at(2025, 3, 6), std::nullopt, std::nullopt, false, db));
    EXPECT_EQ(AttendanceEngine::gridCSV(kLions, at(2025, 3, 4), at(2025, 3, 6), std::nullopt, QSet<QUuid>{}, false, db)
                  .count(QStringLiteral("\r\n")),
              1);
}

TEST_F(AttendanceStatistics, MonthGrid)
{
    struct Case {
        QDate month;
        Qt::DayOfWeek first;
        QDate firstCell;
        QDate lastCell;
    };
    // June 1, 2025 is a Sunday, so a Sunday grid starts on it and a Monday grid goes back six days
    // to May 26. February 2026 fills exactly four weeks, yet the grid still runs to six.
    const Case cases[] = {
        {QDate(2025, 6, 15), Qt::Sunday, QDate(2025, 6, 1), QDate(2025, 7, 12)},
        {QDate(2025, 6, 15), Qt::Monday, QDate(2025, 5, 26), QDate(2025, 7, 6)},
        {QDate(2026, 2, 28), Qt::Sunday, QDate(2026, 2, 1), QDate(2026, 3, 14)},
        {QDate(2026, 8, 1), Qt::Sunday, QDate(2026, 7, 26), QDate(2026, 9, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month.toString(Qt::ISODate).toStdString());
        const std::vector<std::optional<QDateTime>> cells =
            AttendanceEngine::monthGrid(c.month.startOfDay(Qt::LocalTime).addSecs(3600 * 20), c.first);
        ASSERT_EQ(cells.size(), 42u);
        EXPECT_EQ(cells.front(), c.firstCell.startOfDay(Qt::LocalTime));
        EXPECT_EQ(cells.back(), c.lastCell.startOfDay(Qt::LocalTime));
        // Neighbours are compared by date and not by 24 hours, since a day on which the clocks
        // change is shorter or longer.
        for (size_t i = 1; i < cells.size(); ++i)
            EXPECT_EQ(cells[i - 1]->date().addDays(1), cells[i]->date());
    }
    // An invalid date still gives 42 cells, each empty, so the grid keeps its size.
    EXPECT_EQ(AttendanceEngine::monthGrid(QDateTime()), std::vector<std::optional<QDateTime>>(42));
    EXPECT_EQ(AttendanceEngine::weekdaySymbols(), (QStringList{"S", "M", "T", "W", "T", "F", "S"}));
    EXPECT_EQ(AttendanceEngine::weekdaySymbols(Qt::Monday).mid(0, 3), (QStringList{"M", "T", "W"}));

    const std::map<QDate, qint64> counts = AttendanceEngine::sessionCountsByDay(kLions, team());
    // The Otters' session is not counted on 3/4, and the one at 23:00 stays on its local day, 3/5.
    EXPECT_EQ(counts, (std::map<QDate, qint64>{{QDate(2025, 3, 4), 2}, {QDate(2025, 3, 5), 1}, {QDate(2025, 3, 6), 1}}));
}

} // namespace attendance_statistics_test
