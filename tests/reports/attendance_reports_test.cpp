// The attendance reports on small databases made for each behaviour: the
// shared texts and orders, what a catalog run reports on, the summary's rows
// and notes, whole calendar weeks, the detail's lines, the athlete's page,
// the chart's drawing, the grid's strips and cells, the code list, and
// Practice Attendance counted from sessions and daily rows.

#include "reports/builders/attendance_reports.h"

#include "model/dates.h"
#include "platform/report_clock.h"
#include "reports/catalog/report_catalog.h"
#include "store/repairs/attendance_migration.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"
#include "store/document/document_coding.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <limits>

namespace qvl {
namespace attendance_reports_test {
namespace {

// Gives the start of the day in the shared calendar, expressed in UTC. The three numbers have to
// form a real calendar date, because the result of date() is dereferenced without a check.
QDateTime dayOf(int y, int m, int d)
{
    return sharedGregorianCalendar().startOfDay(*sharedGregorianCalendar().date(y, m, d)).toUTC();
}

// The id is left as a new Team has it. The tests tell teams apart by that id alone, so they depend
// on two teams made here having different ids.
Team teamOf(const char* code, const char* name)
{
    Team t;
    t.code = QString::fromUtf8(code);
    t.name = QString::fromUtf8(name);
    return t;
}

// Only the team's id is taken over, so the team may be a temporary and need not be in the
// database. Age, gender, group and the other fields keep their defaults unless a test sets them
// afterwards.
Athlete athleteOf(const Team& team, const char* last, const char* first)
{
    Athlete a;
    a.teamID = team.id;
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    return a;
}

// Marks are stored in the order given and tokens exactly as written. Both matter below: two marks
// of one athlete are told apart by their order, and tokens such as "au" or "tp" are there to be
// matched without regard to case.
AttendanceSessionEntry sessionOf(const Team& team, const QDateTime& date, AttendanceSession slot,
                                 std::vector<std::pair<QUuid, const char*>> marks = {})
{
    AttendanceSessionEntry s;
    s.date = date;
    s.session = slot;
    s.teamID = team.id;
    for (const auto& [athlete, token] : marks) {
        AttendanceMark mark;
        mark.athleteID = athlete;
        mark.codeToken = QString::fromUtf8(token);
        s.records.push_back(mark);
    }
    return s;
}

// Joins the parts with a line break, so an expected text that runs over two neighbouring parts has
// to contain "\n" at the seam.
QString body(const HTMLReport& report) { return report.parts.join(QLatin1Char('\n')); }

// The database is copied into the context before the index is built, and the index is built from
// that copy rather than from the argument. A test that changes its own database later needs a new
// context to see the change.
ReportContext contextOf(const TeamDatabase& db)
{
    ReportContext c;
    c.db = db;
    c.index = DatabaseIndex(c.db);
    return c;
}

// Dates, week labels and medium dates in English, whatever the machine says.
class AttendanceReports : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Goes back to the C locale, not to whatever was set before the test. This also undoes the
    // German locale that ChartOfOnePoint switches to, which would otherwise stay the default for
    // the tests that run after it.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// ----- shared texts and orders ----------------------------------------------------------------

TEST_F(AttendanceReports, SharedTexts)
{
    // Halves go to the even number: 5 of 8 is 62.5 and gives 62%, while 7 of 8 is 87.5 and gives
    // 88%. With nothing held there is no percentage, so a dash appears even when something was
    // attended. Values above the whole are not capped, as 2 of 1 shows with 200%.
    const struct {
        double attended;
        qint64 held;
        const char* text;
    } percents[] = {{7.5, 10, "75%"}, {5, 8, "62%"}, {7, 8, "88%"}, {0, 0, "\u2014"}, {3, 0, "\u2014"},
                    {2, 1, "200%"}, {1, 3, "33%"}};
    for (const auto& p : percents)
        EXPECT_EQ(attendancePercentText(p.attended, p.held), QString::fromUtf8(p.text)) << p.attended << "/" << p.held;

    EXPECT_EQ(attendancePeriodText(dayOf(2024, 3, 3), dayOf(2024, 3, 9)), QStringLiteral("Mar 3, 2024 \u2013 Mar 9, 2024"));
    // No slot means both halves of the day, which is why the text for an empty optional names AM
    // and PM together.
    EXPECT_EQ(attendanceSlotText(std::nullopt), QStringLiteral("AM + PM"));
    EXPECT_EQ(attendanceSlotText(AttendanceSession::pm), QStringLiteral("PM sessions only"));

    TeamDatabase db;
    const Team named = teamOf("A1", "Aces");
    const Team codeOnly = teamOf("C3", "");
    db.teams = {named, codeOnly};
    // The name is looked up in steps: the team's own name, then its code when the name is empty,
    // and the plain word "Team" when no team has the id.
    EXPECT_EQ(attendanceTeamName(named.id, db), QStringLiteral("Aces"));
    EXPECT_EQ(attendanceTeamName(codeOnly.id, db), QStringLiteral("C3"));
    EXPECT_EQ(attendanceTeamName(QUuid::createUuid(), db), QStringLiteral("Team"));

    // Column labels carry neither a year nor leading zeros, which keeps them narrow. The day has
    // to be read back in the shared calendar, since the stored moment is in UTC and may fall on
    // another date there.
    EXPECT_EQ(attendanceSessionColumnLabel(sessionOf(named, dayOf(2025, 9, 7), AttendanceSession::pm)),
              QStringLiteral("9/7 PM"));
    EXPECT_EQ(attendanceSessionColumnLabel(sessionOf(named, dayOf(2025, 12, 25), AttendanceSession::am)),
              QStringLiteral("12/25 AM"));
}

TEST_F(AttendanceReports, SessionsByDayAMFirstAndStatsByNameIgnoringCase)
{
    const Team team = teamOf("A1", "Aces");
    AttendanceSessionEntry pm = sessionOf(team, dayOf(2024, 3, 4), AttendanceSession::pm);
    AttendanceSessionEntry am = sessionOf(team, dayOf(2024, 3, 4), AttendanceSession::am);
    AttendanceSessionEntry am2 = am;
    am2.id = QUuid::createUuid();
    AttendanceSessionEntry earlier = sessionOf(team, dayOf(2024, 3, 1), AttendanceSession::pm);
    // The day is compared before the slot: the session of 1 March comes first although it is a PM
    // one. The two AM sessions of 4 March tie, so only a stable sort keeps am ahead of am2, and
    // the PM session stored first ends up last.
    QList<AttendanceSessionEntry> sessions{pm, am, earlier, am2};
    sortAttendanceSessions(sessions);
    ASSERT_EQ(sessions.size(), 4);
    EXPECT_EQ(sessions[0].id, earlier.id);
    EXPECT_EQ(sessions[1].id, am.id);
    EXPECT_EQ(sessions[2].id, am2.id) << "equal day and slot keep their order";
    EXPECT_EQ(sessions[3].id, pm.id);

    // The held counts serve as tags here, because two of the rows have the very same name. The
    // expected order is anna (1), Anna, anna (2), Ben; a comparison that minds case would put Anna
    // and Ben ahead of both.
    std::vector<AttendanceStats> rows(4);
    rows[0].name = QStringLiteral("Ben");
    rows[1].name = QStringLiteral("anna");
    rows[2].name = QStringLiteral("Anna");
    rows[3].name = QStringLiteral("anna");
    rows[1].held = 1;
    rows[3].held = 2;
    sortAttendanceStatsByName(rows);
    EXPECT_EQ(rows[3].name, QStringLiteral("Ben"));
    // Equal names keep their order; case makes no difference between them.
    const auto firstAnna = std::find_if(rows.begin(), rows.end(),
                                        [](const AttendanceStats& s) { return s.name == QStringLiteral("anna"); });
    EXPECT_EQ(firstAnna->held, 1);
}

// ----- what a catalog run reports on ----------------------------------------------------------

TEST_F(AttendanceReports, CatalogRunTeamsPeriodAndAthleteFilter)
{
    TeamDatabase db;
    const Team b2 = teamOf("B2", "Bears");
    const Team a1 = teamOf("A1", "Aces");
    const Team idle = teamOf("C3", "Idle");
    const Team removed = teamOf("Z9", "Gone");
    db.teams = {b2, idle, a1};
    Athlete ada = athleteOf(a1, "Lane", "Ada");
    ada.age = 12;
    Athlete ben = athleteOf(b2, "Baker", "Ben");
    ben.age = 40;
    db.athletes = {ada, ben};
    // The sessions are out of date order and one belongs to a team that is not in the database.
    // Its date, 1 January, is the earliest of all, so it would show up as the start of the period
    // if such a session were counted.
    db.attendanceSessions = {sessionOf(b2, dayOf(2024, 3, 5), AttendanceSession::am),
                             sessionOf(removed, dayOf(2024, 1, 1), AttendanceSession::am),
                             sessionOf(a1, dayOf(2024, 3, 9), AttendanceSession::pm),
                             sessionOf(a1, dayOf(2024, 2, 20), AttendanceSession::am)};
    ReportContext c = contextOf(db);

    // The default run takes the teams that have sessions, ordered by code: A1 before B2, although
    // B2 is stored first. Idle has no session and the removed team has no entry, so neither
    // appears.
    EXPECT_EQ(attendanceReportTeamIDs(c), (std::vector<QUuid>{a1.id, b2.id}));
    // Without limits in the context the period runs from the earliest to the latest session of the
    // teams passed in. Here that is 20 February to 9 March, both from Aces; the Bears session of 5
    // March lies between them.
    const auto [from, to] = attendanceReportPeriod(c, attendanceReportTeamIDs(c));
    EXPECT_EQ(from, sharedGregorianCalendar().startOfDay(dayOf(2024, 2, 20)));
    EXPECT_EQ(to, sharedGregorianCalendar().startOfDay(dayOf(2024, 3, 9)));
    // A start date in the context replaces only the first end of the period. The second end is
    // still taken from the sessions, so it stays at 9 March.
    c.since = dayOf(2024, 3, 1);
    EXPECT_EQ(attendanceReportPeriod(c, {a1.id}).first, *c.since);
    EXPECT_EQ(attendanceReportPeriod(c, {a1.id}).second, sharedGregorianCalendar().startOfDay(dayOf(2024, 3, 9)));
    c.since.reset();
    {
        // A team without sessions gives no dates to work from, so both ends become today. The
        // clock is fixed for this block only, and its 15:30 has to be cut back to the start of the
        // day for the pair to match.
        const ScopedReportClock clock(QDateTime(QDate(2025, 6, 1), QTime(15, 30)));
        const auto today = sharedGregorianCalendar().startOfDay(QDateTime(QDate(2025, 6, 1), QTime(15, 30)));
        EXPECT_EQ(attendanceReportPeriod(c, {idle.id}), std::pair(today, today));
    }

    c.teamID = idle.id;
    EXPECT_EQ(attendanceReportTeamIDs(c), std::vector<QUuid>{idle.id}) << "a chosen team even without sessions";
    c.teamID.reset();

    // The page's defaults set no athlete filter; any narrowing makes the
    // context's athletes the filter.
    EXPECT_FALSE(attendanceReportAthleteIDs(c).has_value());
    // An upper age of 108 shuts out neither athlete, who are 12 and 40, and still turns the filter
    // on: the answer changes from no filter to a set holding both. At 20 only Ada is left. The
    // lower age is then tried the same way with the upper one at 109.
    c.highAge = 108;
    EXPECT_EQ(attendanceReportAthleteIDs(c), (QSet<QUuid>{ada.id, ben.id}));
    c.highAge = 20;
    EXPECT_EQ(attendanceReportAthleteIDs(c), (QSet<QUuid>{ada.id}));
    c.highAge = 109;
    c.lowAge = 1;
    EXPECT_EQ(attendanceReportAthleteIDs(c), (QSet<QUuid>{ada.id, ben.id}));
    c.lowAge = 0;
    c.group = QStringLiteral("Nobody");
    // An empty set is not the same as no set. It means that a filter is on and nobody passes it,
    // whereas an empty optional means that everybody is reported.
    EXPECT_EQ(attendanceReportAthleteIDs(c), QSet<QUuid>{});

    // Through the catalog: A1 first, a page break, then B2.
    c.group.clear();
    // The group is cleared and the ages are back at 0 and 109 by now, so this run has no athlete
    // filter and differs from the direct calls above only in going through the catalog.
    const HTMLReport report = ReportCatalog::spec(QStringLiteral("attendanceSummary"))->build(c);
    const qsizetype aces = report.parts.indexOf(QStringLiteral("<h2>Aces</h2>"));
    const qsizetype bears = report.parts.indexOf(QStringLiteral("<h2>Bears</h2>"));
    ASSERT_GE(aces, 0);
    ASSERT_GT(bears, aces);
    // The search starts at the first team's heading and must end directly before the second one.
    // This fails if the break is missing and also if it stands anywhere else between the two
    // teams.
    EXPECT_EQ(report.parts.indexOf(QStringLiteral("<div class=\"pb\"></div>"), aces), bears - 1);
    EXPECT_FALSE(body(report).contains(QStringLiteral("Gone")));
}

// ----- summary and detail ---------------------------------------------------------------------

// Twelve sessions (5 AM, 7 PM): Ada has 10 marks worth 7½ with two absences
// and a tardy, Ben two full marks, Zoe none.
struct TwelveSessions {
    TeamDatabase db;
    // The team has to be declared before the athletes. Members are initialised in the order of
    // declaration, and the athletes' initialisers read the team's id.
    Team team = teamOf("A1", "Aces");
    Athlete ada = athleteOf(team, "Lane", "Ada");
    Athlete ben = athleteOf(team, "Baker", "Ben");
    Athlete zoe = athleteOf(team, "Zed", "Zoe");

    TwelveSessions()
    {
        ada.groupCode = QStringLiteral("Sr");
        db.teams = {team};
        // The athletes are stored as Zoe, Ada, Ben, which is not their order by name, so the
        // reports have to sort them.
        db.athletes = {zoe, ada, ben};
        // Ada's points are six P and one TP at 1 each, one P1/2 at a half and two AE at 0,
        // together 7½. The two null entries mean that she has no mark at all on those days, so her
        // membership is 10 and not 12.
        const char* adaTokens[] = {"P", "P", "AE", "P", "TP", "P1/2", "P", "AE", "P", "P", nullptr, nullptr};
        for (int i = 0; i < 12; ++i) {
            // Session i lies on day 1 + i of April: the 1st to the 5th are AM and the 6th to the
            // 12th are PM. Ben's two marks fall on the 11th and 12th, the days on which Ada has
            // none.
            const AttendanceSession slot = i < 5 ? AttendanceSession::am : AttendanceSession::pm;
            std::vector<std::pair<QUuid, const char*>> marks;
            if (adaTokens[i])
                marks.emplace_back(ada.id, adaTokens[i]);
            if (i >= 10)
                marks.emplace_back(ben.id, "P");
            db.attendanceSessions.append(sessionOf(team, dayOf(2024, 4, 1 + i), slot, marks));
        }
    }
};

TEST_F(AttendanceReports, SummaryRowsFooterAndTeamLines)
{
    const TwelveSessions f;
    // The two dates are passed in reverse. The subtitle prints them as given, yet all twelve
    // sessions are still counted, so the range itself has to be put in order before sessions are
    // picked.
    const HTMLReport report = attendanceSummary({f.team.id}, dayOf(2024, 4, 30), dayOf(2024, 4, 1), std::nullopt,
                                                std::nullopt, std::nullopt, false, f.db, QStringLiteral("Attendance Summary"));
    EXPECT_EQ(report.subtitle, QStringLiteral("Apr 30, 2024 \u2013 Apr 1, 2024 \u00B7 AM + PM"));
    EXPECT_FALSE(report.landscape);
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Sessions held</th><td>12 (AM 5 \u00B7 PM 7)</td></tr>")));
    // The team's figure is points over memberships, 9½ of 12 or 79.2%. It is not the mean of the
    // athletes' percentages, which would be 87.5% for Ben's 100% and Ada's 75%.
    EXPECT_TRUE(html.contains(QStringLiteral("<tr><th>Team attendance</th><td>79%</td></tr>")));
    ASSERT_EQ(report.csvSections.size(), 1U);
    const ReportCSVSection& table = report.csvSections.front();
    EXPECT_EQ(table.headers, (QStringList{QStringLiteral("Athlete"), QStringLiteral("Group"),
                                          QStringLiteral("Practice Membership"), QStringLiteral("Practice Attended"),
                                          QStringLiteral("%"), QStringLiteral("Absences"), QStringLiteral("Tardies")}));
    // Rows follow the names, not the storage order. Zoe keeps her row with zeros and a dash
    // because she is on the team. The 12 in the last row adds up the memberships 2, 10 and 0; that
    // the team also held twelve sessions is a coincidence of this data.
    const std::vector<QStringList> rows{
        {QStringLiteral("Baker, Ben"), QString(), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("100%"),
         QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("Lane, Ada"), QStringLiteral("Sr"), QStringLiteral("10"), QStringLiteral("7\u00BD"),
         QStringLiteral("75%"), QStringLiteral("2"), QStringLiteral("1")},
        {QStringLiteral("Zed, Zoe"), QString(), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("\u2014"),
         QStringLiteral("0"), QStringLiteral("0")},
        {QStringLiteral("3 athletes"), QString(), QStringLiteral("12"), QStringLiteral("9\u00BD"), QStringLiteral("79%"),
         QStringLiteral("2"), QStringLiteral("1")}};
    EXPECT_EQ(table.rows, rows);
    EXPECT_TRUE(html.contains(QStringLiteral("<tfoot>")));
    EXPECT_EQ(report.parts.last(),
              QStringLiteral("<p class=\"note\">Practice Membership = sessions held that included the athlete. "
                             "Practice Attended = attendance-code points earned (a P1/2 counts \u00BD).</p>"));
    EXPECT_FALSE(html.contains(QStringLiteral("Code filter")));
}

TEST_F(AttendanceReports, SummaryNotes)
{
    const TwelveSessions f;
    // The period and slot stay fixed, so the calls below differ only in teams, codes and athletes.
    // An empty optional leaves the respective filter off.
    const auto summary = [&f](std::vector<QUuid> teams, std::optional<QSet<QString>> codes,
                              std::optional<QSet<QUuid>> athletes) {
        return attendanceSummary(teams, dayOf(2024, 4, 1), dayOf(2024, 4, 30), std::nullopt, codes, athletes, false, f.db,
                                 QStringLiteral("Attendance Summary"));
    };
    // With no team there is no heading and no table. Two parts remain, and the first of them says
    // that nothing was recorded.
    const HTMLReport none = summary({}, std::nullopt, std::nullopt);
    ASSERT_EQ(none.parts.size(), 2);
    EXPECT_EQ(none.parts[0], QStringLiteral("<p class=\"note\">No attendance sessions have been recorded.</p>"));

    // The codes are given as TA, AE and must be listed as AE, TA. A QSet has no dependable order,
    // so without sorting the note could change from run to run.
    const QString filtered = body(summary({f.team.id}, QSet<QString>{QStringLiteral("TA"), QStringLiteral("AE")},
                                          std::nullopt));
    EXPECT_TRUE(filtered.contains(QStringLiteral(
        "<p class=\"note\">Code filter: AE, TA. Practice Attended, Absences and Tardies count only those codes; "
        "Practice Membership counts every session held.</p>")));
    // Only absences pass: membership counts every session, points none.
    EXPECT_TRUE(filtered.contains(QStringLiteral("<td class=\"al\">Lane, Ada</td><td class=\"al\">Sr</td>"
                                                 "<td class=\"ar\">10</td><td class=\"ar\">0</td>")));
    // An empty set of codes counts as no code filter and leaves no note. The empty set of athletes
    // just below is treated the other way round: it matches nobody, so the table gives way to a
    // note.
    EXPECT_FALSE(body(summary({f.team.id}, QSet<QString>{}, std::nullopt)).contains(QStringLiteral("Code filter")));

    const QString nobody = body(summary({f.team.id}, std::nullopt, QSet<QUuid>{}));
    EXPECT_TRUE(nobody.contains(QStringLiteral("<p class=\"note\">No athletes on this team match the filters.</p>")));
    EXPECT_FALSE(nobody.contains(QStringLiteral("<table class=\"grid")));

    // An id that belongs to no team is still reported, under the fallback heading that
    // attendanceTeamName gives.
    EXPECT_TRUE(body(summary({QUuid::createUuid()}, std::nullopt, std::nullopt)).contains(QStringLiteral("<h2>Team</h2>")));
}

TEST_F(AttendanceReports, DetailLinesAndPractices)
{
    TwelveSessions f;
    // Index 3 is 4 April, where Ada had a P. An unknown token earns nothing, so her points fall
    // from 7½ to 6½, but the mark still counts towards her 10 memberships, which makes 65%. It
    // adds neither an absence nor a tardy.
    f.db.attendanceSessions[3].records.front().codeToken = QStringLiteral("Xq");
    f.db.attendanceSessions[3].records.front().note = QStringLiteral("lost <card>");
    const HTMLReport report = attendanceDetail({f.team.id}, dayOf(2024, 4, 1), dayOf(2024, 4, 30), std::nullopt,
                                               std::nullopt, false, f.db);
    EXPECT_EQ(report.subtitle,
              QStringLiteral("Practices not earning full credit \u00B7 Apr 1, 2024 \u2013 Apr 30, 2024 \u00B7 AM + PM"));
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<h3>Lane, Ada \u2014 6\u00BD of 10 (65%) \u00B7 2 absent \u00B7 1 tardy</h3>")));
    // Ben has full credit on both practices, so a sentence takes the place of his table. That is
    // also why there is only one CSV section below, and it is Ada's.
    EXPECT_TRUE(html.contains(QStringLiteral("<h3>Baker, Ben \u2014 2 of 2 (100%) \u00B7 0 absent \u00B7 0 tardy</h3>\n"
                                             "<p class=\"muted\">Full credit on every recorded practice.</p>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Zed, Zoe"))) << "an athlete without sessions is left out";
    ASSERT_EQ(report.csvSections.size(), 1U);
    const ReportCSVSection& days = report.csvSections.front();
    EXPECT_EQ(days.headers, (QStringList{QStringLiteral("Date"), QStringLiteral("Session"), QStringLiteral("Code"),
                                         QStringLiteral("Description"), QStringLiteral("Points"), QStringLiteral("Note")}));
    // A practice is listed when its mark earned less than a full point. The TP of 5 April is worth
    // 1 and is therefore missing here, although the heading counts it as a tardy. The half point
    // of 6 April is listed even though she was present.
    EXPECT_EQ(days.rows, (std::vector<QStringList>{
                             {QStringLiteral("4/3/2024"), QStringLiteral("AM"), QStringLiteral("AE"),
                              QStringLiteral("Absent Excused"), QStringLiteral("0"), QString()},
                             {QStringLiteral("4/4/2024"), QStringLiteral("AM"), QStringLiteral("Xq"),
                              QStringLiteral("Unknown code"), QStringLiteral("0"), QStringLiteral("lost <card>")},
                             {QStringLiteral("4/6/2024"), QStringLiteral("PM"), QStringLiteral("P1/2"),
                              QStringLiteral("Present \u00BD"), QStringLiteral("\u00BD"), QString()},
                             {QStringLiteral("4/8/2024"), QStringLiteral("PM"), QStringLiteral("AE"),
                              QStringLiteral("Absent Excused"), QStringLiteral("0"), QString()}}));
    // The note is escaped only in the HTML. The CSV row above holds it as typed, because markup
    // escapes would show up as text in a spreadsheet.
    EXPECT_TRUE(html.contains(QStringLiteral("lost &lt;card&gt;")));

    // The first four days hold no mark of Ben's, and Zoe has none at all.
    const HTMLReport early = attendanceDetail({f.team.id}, dayOf(2024, 4, 1), dayOf(2024, 4, 2), std::nullopt,
                                              QSet<QUuid>{f.ben.id, f.zoe.id}, false, f.db);
    EXPECT_EQ(early.parts, (QStringList{QStringLiteral("<h2>Aces</h2>"),
                                        QStringLiteral("<p class=\"note\">No sessions in this period.</p>")}));
}

// ----- weekly summary -------------------------------------------------------------------------

TEST_F(AttendanceReports, WeeklySummaryTakesWholeCalendarWeeks)
{
    TeamDatabase db;
    const Team team = teamOf("A1", "Aces");
    db.teams = {team};
    const Athlete ada = athleteOf(team, "Lane", "Ada");
    // Gus belongs to a team that exists only as this temporary. Its id is all that remains, and it
    // matches no team in the database, so he can have a mark in an Aces session without being an
    // Aces athlete.
    const Athlete guest = athleteOf(teamOf("X", "Other"), "Guest", "Gus");
    db.athletes = {ada, guest};
    db.attendanceSessions = {
        // The Monday before the period's Wednesday.
        sessionOf(team, dayOf(2024, 3, 4), AttendanceSession::am, {{ada.id, "P"}}),
        sessionOf(team, dayOf(2024, 3, 6), AttendanceSession::pm, {{ada.id, "P1/2"}}),
        // The second week's only session holds nobody of the team.
        sessionOf(team, dayOf(2024, 3, 15), AttendanceSession::am, {{guest.id, "P"}}),
    };
    // The period runs from a Wednesday to a Tuesday and is widened to whole weeks from Sunday to
    // Saturday, here 3 to 9 and 10 to 16 March. The session of 4 March therefore counts although
    // it is before the start.
    const HTMLReport report = weeklyAttendanceSummary(team.id, dayOf(2024, 3, 6), dayOf(2024, 3, 12), std::nullopt,
                                                      std::nullopt, std::nullopt, false, db);
    EXPECT_EQ(report.title, QStringLiteral("Weekly Attendance Summary"));
    EXPECT_EQ(report.subtitle, QStringLiteral("Aces \u00B7 Mar 6, 2024 \u2013 Mar 12, 2024 \u00B7 AM + PM"));
    // The second part is compared with itself, so this checks only that something stands between
    // the two week headings and that there are four parts. What the table contains is checked
    // through the CSV section below.
    EXPECT_EQ(report.parts, (QStringList{
                                QStringLiteral("<h3>Week of Mar 3 \u2013 Mar 9, 2024</h3>"),
                                report.parts.value(1),
                                QStringLiteral("<h3>Week of Mar 10 \u2013 Mar 16, 2024</h3>"),
                                QStringLiteral("<p class=\"note\">No sessions this week.</p>")}));
    ASSERT_EQ(report.csvSections.size(), 1U);
    EXPECT_EQ(report.csvSections[0].headers,
              (QStringList{QStringLiteral("Athlete"), QStringLiteral("Mem"), QStringLiteral("Att"), QStringLiteral("%"),
                           QStringLiteral("Abs"), QStringLiteral("Tar")}));
    // Both sessions of the first week count: P and P1/2 make 1½ of 2, or 75%. If the week were cut
    // at the period's start, only the half point of 6 March would be left, 1 of membership and
    // 50%.
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{QStringLiteral("Lane, Ada"), QStringLiteral("2"), QStringLiteral("1\u00BD"),
                                         QStringLiteral("75%"), QStringLiteral("0"), QStringLiteral("0")}}));

    // A period of one day still takes its whole week. The AM filter removes the session of 6 March
    // itself and leaves the one of 4 March, so the membership is 1 while the subtitle keeps the
    // dates that were asked for.
    const HTMLReport am = weeklyAttendanceSummary(team.id, dayOf(2024, 3, 6), dayOf(2024, 3, 6), AttendanceSession::am,
                                                  std::nullopt, std::nullopt, false, db);
    EXPECT_EQ(am.subtitle, QStringLiteral("Aces \u00B7 Mar 6, 2024 \u2013 Mar 6, 2024 \u00B7 AM sessions only"));
    EXPECT_EQ(am.csvSections.at(0).rows.at(0).at(1), QStringLiteral("1"));

    // Two years and more stop at 104 weeks, without a word.
    const HTMLReport long_ = weeklyAttendanceSummary(team.id, dayOf(2020, 1, 1), dayOf(2024, 1, 1), std::nullopt,
                                                     std::nullopt, std::nullopt, false, db);
    EXPECT_EQ(long_.parts.filter(QStringLiteral("<h3>Week of ")).size(), 104);
    EXPECT_FALSE(body(long_).contains(QStringLiteral("Practice Membership =")));
}

// ----- the athlete's page and its chart -------------------------------------------------------

TEST_F(AttendanceReports, AthleteReportOrderDetailsAndSummary)
{
    TeamDatabase db;
    const Team team = teamOf("A1", "Aces");
    db.teams = {team};
    Athlete b = athleteOf(team, "Young", "Bea");
    b.schoolYear = QStringLiteral("12");
    b.groupCode = QStringLiteral("Sr");
    b.birthDate = *sharedGregorianCalendar().date(2008, 2, 29);
    b.gender = Gender::female;
    const Athlete a = athleteOf(team, "adams", "Al");
    // The copy keeps Bea's id and changes only the last name. With two entries of the same id the
    // one stored first is used, so Bea's page has to appear under Young and no third page may
    // follow.
    Athlete twin = b;
    twin.lastName = QStringLiteral("Shadow");
    db.athletes = {b, a, twin};
    db.attendanceSessions = {sessionOf(team, dayOf(2024, 3, 4), AttendanceSession::am, {{b.id, "P"}})};

    // The ids are passed as Bea, an unknown one, then Al. The unknown id is dropped, and the pages
    // are ordered by name without regard to case: a plain comparison would put "Young" before
    // "adams", as capitals sort before small letters.
    const HTMLReport report = athleteAttendanceReport(team.id, {b.id, QUuid::createUuid(), a.id}, dayOf(2024, 3, 1),
                                                      dayOf(2024, 3, 31), std::nullopt, db);
    EXPECT_EQ(report.subtitle, QStringLiteral("Aces \u00B7 Mar 1, 2024 \u2013 Mar 31, 2024"));
    const qsizetype first = report.parts.indexOf(QStringLiteral("<h2>adams, Al</h2>"));
    const qsizetype second = report.parts.indexOf(QStringLiteral("<h2>Young, Bea</h2>"));
    ASSERT_EQ(first, 0);
    ASSERT_GT(second, first);
    // The break belongs between pages, so two athletes give exactly one, directly before the
    // second heading. A break after the last page would bring the count to two.
    EXPECT_EQ(report.parts.at(second - 1), QStringLiteral("<div class=\"pb\"></div>"));
    EXPECT_EQ(report.parts.count(QStringLiteral("<div class=\"pb\"></div>")), 1);
    // Al: no class, group, date of birth or slot; no practice at all.
    EXPECT_EQ(report.parts.at(1), QStringLiteral("<table class=\"kv\"><tr><th>Team</th><td>Aces</td></tr>"
                                                 "<tr><th>Gender</th><td>Men</td></tr><tr><th>Period</th>"
                                                 "<td>Mar 1, 2024 \u2013 Mar 31, 2024</td></tr></table>"));
    // With no practice at all this table shows 0%, not the dash that the shared percentage text
    // gives for nothing held. The two spaces before the bracket are part of the expected text.
    EXPECT_TRUE(report.parts.at(3).contains(QStringLiteral("<tr><th>Practice Attended</th><td>0  (0%)</td></tr>")));
    EXPECT_EQ(report.parts.at(5),
              QStringLiteral("<p class=\"muted\">None \u2014 full credit on every recorded practice.</p>"));
    EXPECT_EQ(report.parts.at(7), QStringLiteral("<p class=\"note\">No attendance recorded in this range.</p>"));
    // Bea: every row that applies.
    EXPECT_EQ(report.parts.at(second + 1),
              QStringLiteral("<table class=\"kv\"><tr><th>Team</th><td>Aces</td></tr><tr><th>Class</th><td>12</td></tr>"
                             "<tr><th>Group</th><td>Sr</td></tr><tr><th>Gender</th><td>Women</td></tr>"
                             "<tr><th>DOB</th><td>Feb 29, 2008</td></tr><tr><th>Period</th>"
                             "<td>Mar 1, 2024 \u2013 Mar 31, 2024</td></tr></table>"));
    // Bea comes second, so the report's last part is the place of her chart. One recorded practice
    // is enough for a drawing; only an athlete with none, such as Al, gets the note instead.
    EXPECT_TRUE(report.parts.last().startsWith(QStringLiteral("<svg ")));

    // A chosen slot adds a row to the details table. Without one the row is left out altogether,
    // as the exact tables compared above show.
    const HTMLReport pm = athleteAttendanceReport(team.id, {b.id}, dayOf(2024, 3, 1), dayOf(2024, 3, 31),
                                                  AttendanceSession::pm, db);
    EXPECT_TRUE(pm.parts.at(1).contains(QStringLiteral("<tr><th>Sessions</th><td>PM only</td></tr>")));

    const HTMLReport nobody = athleteAttendanceReport(team.id, {QUuid::createUuid()}, dayOf(2024, 3, 1),
                                                      dayOf(2024, 3, 31), std::nullopt, db);
    EXPECT_EQ(nobody.parts, QStringList{QStringLiteral("<p class=\"note\">No athletes selected.</p>")});

    // The gender word follows the database's designation; mixed is "Mixed".
    const struct {
        GenderDesignation designation;
        Gender gender;
        const char* word;
    } words[] = {{GenderDesignation::menWomen, Gender::female, "Women"},
                 {GenderDesignation::maleFemale, Gender::male, "Male"},
                 {GenderDesignation::maleFemale, Gender::female, "Female"},
                 {GenderDesignation::boysGirls, Gender::male, "Boys"},
                 {GenderDesignation::boysGirls, Gender::female, "Girls"},
                 {GenderDesignation::boysGirls, Gender::mixed, "Mixed"}};
    for (const auto& w : words) {
        // Each round starts from a fresh copy, so no designation or gender carries over. Al is at
        // index 1 because the athletes are compared in storage order, Bea first, not in the order
        // of the pages.
        TeamDatabase changed = db;
        changed.preferences.genderDesignation = w.designation;
        changed.athletes[1].gender = w.gender;
        const HTMLReport page = athleteAttendanceReport(team.id, {a.id}, dayOf(2024, 3, 1), dayOf(2024, 3, 31),
                                                        std::nullopt, changed);
        EXPECT_TRUE(page.parts.at(1).contains(QStringLiteral("<th>Gender</th><td>") + QString::fromUtf8(w.word)))
            << w.word;
    }
}

// Puts one point on each day from 1 March 2024 on, so the position in the list gives the date: the
// fourth value belongs to 4 March. The list must not be longer than the month.
std::vector<AttendanceAveragePoint> series(std::initializer_list<double> averages)
{
    std::vector<AttendanceAveragePoint> points;
    int day = 1;
    for (double avg : averages)
        points.push_back({dayOf(2024, 3, day++), avg});
    return points;
}

TEST_F(AttendanceReports, ChartOfOnePoint)
{
    EXPECT_EQ(attendanceOverTimeChart({}, 1),
              QStringLiteral("<p class=\"note\">No attendance recorded in this range.</p>"));
    // The plot box runs from x 44 to 510 and from y 160 at zero up to y 10 at the top value, so y
    // is 160 minus 150 times value over maximum. An average of 0.5 lands at 85. The five grid
    // lines are quarters of the maximum, and a single point sits on the left edge.
    const QString expected = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"520\" height=\"194\" "
        "style=\"font-family:-apple-system,Helvetica,Arial;font-size:8px\">"
        "<line x1=\"44.0\" y1=\"160.0\" x2=\"510.0\" y2=\"160.0\" stroke=\"#e3e7ee\" stroke-width=\"0.5\"/>"
        "<text x=\"40.0\" y=\"163.0\" text-anchor=\"end\" fill=\"#5f6a76\">0</text>"
        "<line x1=\"44.0\" y1=\"122.5\" x2=\"510.0\" y2=\"122.5\" stroke=\"#e3e7ee\" stroke-width=\"0.5\"/>"
        "<text x=\"40.0\" y=\"125.5\" text-anchor=\"end\" fill=\"#5f6a76\">\u00BC</text>"
        "<line x1=\"44.0\" y1=\"85.0\" x2=\"510.0\" y2=\"85.0\" stroke=\"#e3e7ee\" stroke-width=\"0.5\"/>"
        "<text x=\"40.0\" y=\"88.0\" text-anchor=\"end\" fill=\"#5f6a76\">\u00BD</text>"
        "<line x1=\"44.0\" y1=\"47.5\" x2=\"510.0\" y2=\"47.5\" stroke=\"#e3e7ee\" stroke-width=\"0.5\"/>"
        "<text x=\"40.0\" y=\"50.5\" text-anchor=\"end\" fill=\"#5f6a76\">\u00BE</text>"
        "<line x1=\"44.0\" y1=\"10.0\" x2=\"510.0\" y2=\"10.0\" stroke=\"#e3e7ee\" stroke-width=\"0.5\"/>"
        "<text x=\"40.0\" y=\"13.0\" text-anchor=\"end\" fill=\"#5f6a76\">1</text>"
        "<polyline fill=\"none\" stroke=\"#1b1f24\" stroke-width=\"1\" points=\"44.0,10.0 44.0,160.0 510.0,160.0\"/>"
        "<polyline fill=\"none\" stroke=\"#0b6a80\" stroke-width=\"1.5\" points=\"44.0,85.0\"/>"
        "<circle cx=\"44.0\" cy=\"85.0\" r=\"3\" fill=\"#e2552a\" stroke=\"#ffffff\" stroke-width=\"1\"/>"
        "<text x=\"44.0\" y=\"172.0\" text-anchor=\"middle\" fill=\"#5f6a76\">3/1/24</text>"
        "<text x=\"277.0\" y=\"186.0\" text-anchor=\"middle\" fill=\"#1b1f24\" font-size=\"9\">Practice Date \u2014 "
        "Avg Points / Practice (running average)</text></svg>");
    EXPECT_EQ(attendanceOverTimeChart(series({0.5}), 1), expected);
    // The numbers and dates of the drawing follow no locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(attendanceOverTimeChart(series({0.5}), 1), expected);
}

TEST_F(AttendanceReports, ChartPointsAreaLabelsAndClamping)
{
    const QString three = attendanceOverTimeChart(series({1, 0.5, 0.75}), 1);
    // Three points are spread over the width in steps of 233, at 44, 277 and 510. The values 1,
    // 0.5 and 0.75 give y 10, 85 and 47.5. The filled area uses the same points and adds one at
    // the base line on either side to close the shape.
    EXPECT_TRUE(three.contains(QStringLiteral(
        "<polygon fill=\"#19c2cf\" fill-opacity=\"0.14\" points=\"44.0,160.0 44.0,10.0 277.0,85.0 510.0,47.5 "
        "510.0,160.0\"/><polyline fill=\"none\" stroke=\"#0b6a80\" stroke-width=\"1.5\" "
        "points=\"44.0,10.0 277.0,85.0 510.0,47.5\"/><circle cx=\"510.0\" cy=\"47.5\" ")));
    EXPECT_EQ(three.count(QStringLiteral("y=\"172.0\"")), 3);
    // One point encloses no area, so the polygon is left out and only the line and the circle are
    // drawn.
    EXPECT_FALSE(attendanceOverTimeChart(series({1}), 1).contains(QStringLiteral("<polygon")));

    // Seven points make six steps of 466 / 6, so the second lies at 121.666…; the coordinate is
    // written in full rather than rounded to one decimal. Only three of the seven dates are
    // labelled: the first, the middle one at index 3 and the last.
    const QString seven = attendanceOverTimeChart(series({1, 1, 1, 1, 1, 1, 1}), 1);
    EXPECT_TRUE(seven.contains(QStringLiteral(" 121.66666666666667,10.0 ")));
    EXPECT_EQ(seven.count(QStringLiteral("y=\"172.0\"")), 3);
    EXPECT_TRUE(seven.contains(QStringLiteral("<text x=\"44.0\" y=\"172.0\" text-anchor=\"middle\" "
                                              "fill=\"#5f6a76\">3/1/24</text><text x=\"277.0\" y=\"172.0\" "
                                              "text-anchor=\"middle\" fill=\"#5f6a76\">3/4/24</text><text x=\"510.0\" "
                                              "y=\"172.0\" text-anchor=\"middle\" fill=\"#5f6a76\">3/7/24</text>")));

    // A code worth two points lifts the top line; averages stay in the box.
    const QString two = attendanceOverTimeChart(series({3, -1, 1}), 2);
    EXPECT_TRUE(two.contains(QStringLiteral("y=\"13.0\" text-anchor=\"end\" fill=\"#5f6a76\">2</text>")));
    EXPECT_TRUE(two.contains(QStringLiteral("y=\"88.0\" text-anchor=\"end\" fill=\"#5f6a76\">1</text>")));
    EXPECT_TRUE(two.contains(QStringLiteral("points=\"44.0,10.0 277.0,160.0 510.0,85.0\"")));

    TeamDatabase db;
    EXPECT_EQ(attendanceChartMaxPoints(db), 1);
    AttendanceCode big;
    big.code = QStringLiteral("X2");
    big.points = 2;
    // Only the points and the hidden flag matter for the maximum, so the three codes may share one
    // token. The hidden one has the largest value, 5, and would set the scale if it were counted.
    AttendanceCode hiddenBigger = big;
    hiddenBigger.points = 5;
    hiddenBigger.isHidden = true;
    AttendanceCode small = big;
    small.points = 0.5;
    db.attendanceCodes = {small};
    // The scale starts at one point even if every code is worth less. With only the half-point
    // code in the list the result is 1, and the same goes for a database without a list of its
    // own.
    EXPECT_EQ(attendanceChartMaxPoints(db), 1) << "never below one point";
    db.attendanceCodes = {small, big, hiddenBigger};
    EXPECT_EQ(attendanceChartMaxPoints(db), 2) << "hidden codes do not count";
}

// ----- grid and codes -------------------------------------------------------------------------

TEST_F(AttendanceReports, GridStripsOf18WithTotalsInTheLast)
{
    TeamDatabase db;
    const Team team = teamOf("A1", "Aces");
    db.teams = {team};
    const Athlete ada = athleteOf(team, "Lane", "Ada");
    db.athletes = {ada};
    // Two sessions a day, AM for even and PM for odd i, cover 1 to 20 January. The first ten
    // marks, up to 5 January, are absences and the other thirty are present, so the expected total
    // depends on sessions that only the first strip shows.
    for (int i = 0; i < 40; ++i)
        db.attendanceSessions.append(sessionOf(team, dayOf(2024, 1, 1 + i / 2),
                                               i % 2 ? AttendanceSession::pm : AttendanceSession::am,
                                               {{ada.id, i < 10 ? "AU" : "P"}}));
    // Takes away the athlete's column, and the three columns Mem, Att and % where the strip ends
    // with them. The last header is enough to tell, since a session's label is a date and a slot.
    const auto sessionColumns = [](const ReportCSVSection& table) {
        return table.headers.size() - 1 - (table.headers.last() == QStringLiteral("%") ? 3 : 0);
    };
    const HTMLReport forty = attendanceGrid({team.id}, dayOf(2024, 1, 1), dayOf(2024, 1, 31), std::nullopt,
                                            std::nullopt, false, db);
    EXPECT_TRUE(forty.landscape);
    // Forty columns are split into 18, 18 and 4. The totals stand in the last strip alone; the
    // checks on the last header make sure that they are not repeated in the first two.
    ASSERT_EQ(forty.csvSections.size(), 3U);
    EXPECT_EQ(sessionColumns(forty.csvSections[0]), 18);
    EXPECT_EQ(sessionColumns(forty.csvSections[1]), 18);
    EXPECT_EQ(sessionColumns(forty.csvSections[2]), 4);
    EXPECT_NE(forty.csvSections[0].headers.last(), QStringLiteral("%"));
    EXPECT_NE(forty.csvSections[1].headers.last(), QStringLiteral("%"));
    EXPECT_EQ(forty.csvSections[0].headers.mid(0, 3),
              (QStringList{QStringLiteral("Athlete"), QStringLiteral("1/1 AM"), QStringLiteral("1/1 PM")}));
    // The third strip starts with session 36. Counting from 0 at two a day, that is the AM session
    // of 1 + 18, the 19th.
    EXPECT_EQ(forty.csvSections[2].headers,
              (QStringList{QStringLiteral("Athlete"), QStringLiteral("1/19 AM"), QStringLiteral("1/19 PM"),
                           QStringLiteral("1/20 AM"), QStringLiteral("1/20 PM"), QStringLiteral("Mem"),
                           QStringLiteral("Att"), QStringLiteral("%")}));
    // Counted over all forty sessions.
    EXPECT_EQ(forty.csvSections[2].rows.at(0).mid(5),
              (QStringList{QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("75%")}));

    // Nine days give exactly 18 sessions. They fill one strip, which is then also the last one and
    // carries the totals; no second strip without sessions may follow.
    const HTMLReport eighteen = attendanceGrid({team.id}, dayOf(2024, 1, 1), dayOf(2024, 1, 9), std::nullopt,
                                               std::nullopt, false, db);
    ASSERT_EQ(eighteen.csvSections.size(), 1U);
    EXPECT_EQ(sessionColumns(eighteen.csvSections[0]), 18);
    EXPECT_EQ(eighteen.csvSections[0].headers.last(), QStringLiteral("%"));
}

TEST_F(AttendanceReports, GridCellsLabelsAndLegend)
{
    TeamDatabase db;
    const Team team = teamOf("A1", "Aces");
    db.teams = {team};
    const Athlete ada = athleteOf(team, "Lane", "Ada");
    const Athlete ben = athleteOf(team, "Baker", "Ben");
    db.athletes = {ada, ben};
    const auto code = [](const char* token, double points, bool absence, bool hidden) {
        AttendanceCode c;
        c.code = QString::fromUtf8(token);
        c.label = QString::fromUtf8(token) + QStringLiteral(" code");
        c.points = points;
        c.countsAsAbsence = absence;
        c.isHidden = hidden;
        return c;
    };
    // A list in the database takes the place of the factory codes, so only these four tokens are
    // known here. OLD is hidden, and one token consists of markup characters to show where text is
    // escaped.
    db.attendanceCodes = {code("P", 1, false, false), code("AU", 0, true, false), code("<A>", 0, true, false),
                          code("OLD", 0, true, true)};
    // The PM session is stored before the AM one of the same day, and the columns have to come out
    // AM first. Every token that needs a case of its own is in here: other case, unknown, markup
    // and hidden.
    db.attendanceSessions = {
        sessionOf(team, dayOf(2025, 9, 7), AttendanceSession::pm, {{ada.id, "au"}, {ben.id, "Zz"}}),
        sessionOf(team, dayOf(2025, 9, 7), AttendanceSession::am, {{ada.id, "P"}, {ben.id, "<A>"}}),
        sessionOf(team, dayOf(2025, 9, 8), AttendanceSession::am, {{ada.id, "OLD"}}),
    };
    const HTMLReport report = attendanceGrid({team.id}, dayOf(2025, 9, 1), dayOf(2025, 9, 30), std::nullopt,
                                             std::nullopt, false, db);
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<th class=\"ac\">9/7 AM</th><th class=\"ac\">9/7 PM</th>"
                                             "<th class=\"ac\">9/8 AM</th>")));
    // Baker, Ben: an escaped token inside the warn span, an unknown token
    // plain, no mark an empty cell.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><td class=\"al\">Baker, Ben</td><td class=\"ac\"><span class=\"warn\">&lt;A&gt;</span></td>"
        "<td class=\"ac\">Zz</td><td class=\"ac\"></td>")));
    // The mark "au" matches the code AU without regard to case and is shown as it was typed. A
    // hidden code still decides how its old marks look, so OLD is marked as an absence like the
    // visible ones.
    EXPECT_TRUE(html.contains(QStringLiteral(
        "<tr><td class=\"al\">Lane, Ada</td><td class=\"ac\">P</td><td class=\"ac\"><span class=\"warn\">au</span></td>"
        "<td class=\"ac\"><span class=\"warn\">OLD</span></td>")));
    // The legend lists the visible codes in the order of the database's list, with points in
    // brackets. OLD is left out because it is hidden, although the grid above it contains the
    // token. The "Zz" has no code and so no entry either.
    EXPECT_EQ(report.parts.last(),
              QStringLiteral("<p class=\"note\">Codes: P = P code (1) \u00B7 AU = AU code (0) \u00B7 &lt;A&gt; = "
                             "&lt;A&gt; code (0)</p>"));

    // An athlete filter takes rows away, never columns.
    const HTMLReport onlyAda = attendanceGrid({team.id}, dayOf(2025, 9, 1), dayOf(2025, 9, 30), std::nullopt,
                                              QSet<QUuid>{ada.id}, false, db);
    ASSERT_EQ(onlyAda.csvSections.size(), 1U);
    EXPECT_EQ(onlyAda.csvSections[0].headers, report.csvSections[0].headers);
    ASSERT_EQ(onlyAda.csvSections[0].rows.size(), 1U);
    EXPECT_EQ(onlyAda.csvSections[0].rows[0].first(), QStringLiteral("Lane, Ada"));

    // A period without sessions leaves the team's heading and a note, with no table. The line
    // break in the expected text comes from body(), which joins the two parts.
    const HTMLReport empty = attendanceGrid({team.id}, dayOf(2026, 1, 1), dayOf(2026, 1, 2), std::nullopt,
                                            std::nullopt, false, db);
    EXPECT_TRUE(body(empty).contains(QStringLiteral("<h2>Aces</h2>\n<p class=\"note\">No sessions in this period.</p>")));
}

TEST_F(AttendanceReports, CodesReportOwnListAndFactoryDefaults)
{
    // An empty code list stands for the factory codes, so a new database reports twelve rows
    // without having stored any of them.
    TeamDatabase db;
    const HTMLReport factory = attendanceCodesReport(db);
    EXPECT_EQ(factory.subtitle, QStringLiteral("Factory defaults"));
    ASSERT_EQ(factory.csvSections.size(), 1U);
    EXPECT_EQ(factory.csvSections[0].headers,
              (QStringList{QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Points"),
                           QStringLiteral("Decimal"), QStringLiteral("Absence"), QStringLiteral("Tardy"),
                           QStringLiteral("Type"), QStringLiteral("Status")}));
    EXPECT_EQ(factory.csvSections[0].rows.size(), 12U);
    // The points appear twice: as a fraction for reading, ⅓, and as a decimal cut to eight places.
    // A flag that is not set gives an empty cell rather than a "No".
    EXPECT_EQ(factory.csvSections[0].rows[4],
              (QStringList{QStringLiteral("P1/3"), QStringLiteral("Present \u2153"), QStringLiteral("\u2153"),
                           QStringLiteral("0.33333333"), QString(), QString(), QStringLiteral("Built-in"),
                           QStringLiteral("Visible")}));
    // One code can be an absence and a tardy at once, so the two columns are filled independently
    // of each other.
    EXPECT_EQ(factory.csvSections[0].rows[9],
              (QStringList{QStringLiteral("TA"), QStringLiteral("Tardy Absent"), QStringLiteral("0"), QStringLiteral("0"),
                           QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("Built-in"),
                           QStringLiteral("Visible")}));
    // The space after "grid" belongs to the markup: the class attribute is compared exactly as the
    // table writes it when no further class is given.
    EXPECT_TRUE(body(factory).contains(QStringLiteral("<table class=\"grid \">")));
    EXPECT_TRUE(factory.parts.last().startsWith(
        QStringLiteral("<p class=\"note\">Practice Attended adds up each mark's points.")));

    AttendanceCode hidden;
    hidden.code = QStringLiteral("X");
    hidden.label = QStringLiteral("Retired");
    hidden.points = 1.25;
    hidden.isHidden = true;
    // A single code of its own is enough to switch the database away from the factory list: one
    // row remains, not thirteen. This report also lists hidden codes and names their state in the
    // last column, unlike the grid's legend.
    db.attendanceCodes = {hidden};
    const HTMLReport own = attendanceCodesReport(db);
    EXPECT_EQ(own.subtitle, QStringLiteral("Customised code list"));
    EXPECT_EQ(own.csvSections.at(0).rows,
              (std::vector<QStringList>{{QStringLiteral("X"), QStringLiteral("Retired"), QStringLiteral("1\u00BC"),
                                         QStringLiteral("1.25"), QString(), QString(), QStringLiteral("Custom"),
                                         QStringLiteral("Hidden")}}));
}

// ----- Practice Attendance --------------------------------------------------------------------

QStringList attendanceTable(const ReportContext& context)
{
    const HTMLReport report = ReportCatalog::attendanceReport(context);
    return reportCSVText(report.csvSections).split(QLatin1Char('\n'));
}

TEST_F(AttendanceReports, PracticeAttendanceCountsSessionsAsTheDailyRowsDid)
{
    TeamDatabase db;
    const Team team = teamOf("A1", "Aces");
    db.teams = {team};
    const Athlete ada = athleteOf(team, "Lane", "Ada");
    const Athlete ben = athleteOf(team, "Baker", "Ben");
    db.athletes = {ada, ben};
    // Makes a daily row for a day of May 2024, the older form of attendance with a plain present
    // flag instead of a code. It has no slot, unlike the sessions it is turned into below.
    const auto row = [](const Athlete& a, int day, bool present, qint64 yards) {
        return AttendanceRecord(QUuid::createUuid(), *sharedGregorianCalendar().date(2024, 5, day), a.id, present,
                                yards, std::nullopt, {});
    };
    // The five rows lie on three days, and every athlete's share is taken of those three. Ben was
    // present once, 33%, although he has only two rows; Ada was present twice, 67%, with 3000 and
    // 2500 yards adding up to 5500.
    db.attendance = {row(ada, 1, true, 3000), row(ben, 1, false, 0), row(ada, 2, true, 2500),
                     row(ben, 3, true, 1000), row(ada, 3, false, 0)};
    const QStringList before = attendanceTable(contextOf(db));
    EXPECT_EQ(before, (QStringList{QStringLiteral("Athlete,Present,Absent,% of 3 practices,Yardage"),
                                   QStringLiteral("\"Baker, Ben\",1,1,33%,1000"),
                                   QStringLiteral("\"Lane, Ada\",2,1,67%,5500")}));
    // The database goes through its encoded form and is then upgraded in place. The five daily
    // rows become three sessions, one for each day, and the old list must be empty, or the same
    // practices could be counted from both.
    TeamDatabase opened = qvl::decodeDatabase(qvl::encodeDatabase(db));
    qvl::upgradeSchemaIfNeeded(opened);
    ASSERT_TRUE(opened.attendance.isEmpty());
    ASSERT_EQ(opened.attendanceSessions.size(), 3);
    // The table from before the upgrade is the expected value. Changing how sessions or daily rows
    // are counted has to keep the two in step, or users would see their figures change just by
    // opening a database.
    EXPECT_EQ(attendanceTable(contextOf(opened)), before);
}

TEST_F(AttendanceReports, PracticeAttendanceOfSessions)
{
    TeamDatabase db;
    const Team a1 = teamOf("A1", "Aces");
    const Team b2 = teamOf("B2", "Bears");
    db.teams = {a1, b2};
    const Athlete ada = athleteOf(a1, "Lane", "Ada");
    const Athlete eve = athleteOf(b2, "Evans", "Eve");
    db.athletes = {ada, eve};
    // Ada has two marks in one session, P and then AE. Their order matters: if the later one
    // counted, she would have two present and two absent instead of three and one.
    AttendanceSessionEntry first = sessionOf(a1, dayOf(2024, 5, 1), AttendanceSession::am,
                                             {{ada.id, "P"}, {ada.id, "AE"}});
    // Two yardages of 2^62 add up to 2^63, one more than the largest qint64 can hold. A plain
    // signed addition would overflow, which is undefined in C++, so the sum has to be limited
    // before it is made.
    first.records[0].yardage = qint64(1) << 62;
    AttendanceSessionEntry second = sessionOf(a1, dayOf(2024, 5, 1), AttendanceSession::pm, {{ada.id, "tp"}});
    second.records[0].yardage = qint64(1) << 62;
    db.attendanceSessions = {
        first, second,
        sessionOf(a1, dayOf(2024, 5, 2), AttendanceSession::am, {{ada.id, "AE"}}),
        sessionOf(a1, dayOf(2024, 5, 3), AttendanceSession::am, {{ada.id, "Huh"}}),
        // The other team's AM session of 1 May is the same practice.
        sessionOf(b2, dayOf(2024, 5, 1), AttendanceSession::am, {{eve.id, "P"}}),
        sessionOf(b2, dayOf(2024, 5, 9), AttendanceSession::am, {{eve.id, "AU"}}),
    };
    ReportContext all = contextOf(db);
    // 1 May AM, 1 May PM, 2 May, 3 May, 9 May. Ada: P (the first mark
    // counts), TP and an unknown token present, AE absent; the two huge
    // yardages stop at the largest number.
    EXPECT_EQ(attendanceTable(all),
              (QStringList{QStringLiteral("Athlete,Present,Absent,% of 5 practices,Yardage"),
                           QStringLiteral("\"Evans, Eve\",1,1,20%,0"),
                           QStringLiteral("\"Lane, Ada\",3,1,60%,")
                               + QString::number(std::numeric_limits<qint64>::max())}));

    ReportContext bears = contextOf(db);
    // With a team chosen, only that team's sessions make up the practices: 1 May AM and 9 May.
    // Eve's single present mark then counts as 50% instead of 20%.
    bears.teamID = b2.id;
    EXPECT_EQ(attendanceTable(bears).mid(0, 2),
              (QStringList{QStringLiteral("Athlete,Present,Absent,% of 2 practices,Yardage"),
                           QStringLiteral("\"Evans, Eve\",1,1,50%,0")}));

    ReportContext window = contextOf(db);
    // Both ends of the window belong to it. The practices of 2 and 3 May lie exactly on the
    // limits, so leaving out either end would give 1 instead of 2.
    window.since = dayOf(2024, 5, 2);
    window.until = dayOf(2024, 5, 3);
    EXPECT_EQ(attendanceTable(window).at(0), QStringLiteral("Athlete,Present,Absent,% of 2 practices,Yardage"));
}

} // namespace
} // namespace attendance_reports_test
} // namespace qvl
