// The Statistics tab without widgets: where its period starts, what the
// filters hand the engine, the tiles, table and detail texts, the CSV
// exports through a scripted save panel, and which reports it builds.

#include "app/scripted_presenter.h"
#include "attendance_fixture.h"
#include "common/qstring_printer.h"

#include "model/dates.h"
#include "reports/output/html_report.h"
#include "views/attendance/attendance_statistics_model.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qvl {

namespace attendance_statistics_model_test {
namespace {

// Drives the statistics model without widgets, from the choice of period through filters and texts
// to CSV files and reports. Tests fill db, call load() and get a model from makeModel(), which has
// already appeared and so has chosen its period; marchModel() then narrows that period to a known
// week of marks. summary() computes a value from the current dates, mode and filters, and the
// static text functions work on that value alone. Code that changes a setting must therefore ask
// for a new summary, whereas the selection is applied later, by selectedRows() and the reports.
class AttendanceStatisticsModelTest : public test::AttendanceFixture {
protected:
    AttendanceStatisticsModel makeModel(const QUuid& team)
    {
        // The clock is a callback that reads the fixture's now at each call, so "today" is fixed
        // by the fixture and the model must not outlive it. Being a named local, the model needs a
        // move or copy constructor to be returned.
        AttendanceStatisticsModel model(store, *dataWindow, team, [this] { return now; });
        model.appear();
        return model;
    }

    void setWindow(DataWindowKind kind, QDateTime from = {}, QDateTime to = {})
    {
        // Starts from the current window so that only the kind and the custom dates change. Kinds
        // without custom dates leave both as invalid QDateTime values.
        DataWindow window = dataWindow->window();
        window.kind = kind;
        window.customStart = from;
        window.customEnd = to;
        dataWindow->setWindow(window);
    }

    void setSeason(std::optional<QDateTime> from, std::optional<QDateTime> to)
    {
        // Works on db, not on the store, so it takes effect at the next load(). Passing nullopt
        // clears that end of the season.
        for (Team& t : db.teams)
            if (t.id == aquatics.id) {
                t.seasonStart = from;
                t.seasonEnd = to;
            }
    }

    // Tuesday 5 March 2024: an AM and a PM session; Thursday 7 March: AM;
    // Tuesday 12 March: AM.
    void addMarchSessions()
    {
        // Smith is present, Smithson tardy and absent, and Old, who is inactive, present. Adams
        // has no mark in any of the four sessions and so shows how a row with zero membership
        // looks.
        AttendanceSessionEntry am5 = session(test::attendanceDay(2024, 3, 5), AttendanceSession::am,
                                             {{smith.id, QStringLiteral("P")},
                                              {smithson.id, QStringLiteral("TA")},
                                              {old.id, QStringLiteral("P")}});
        // Index 1 is Smithson's TA mark; its note comes back in the flagged day's text.
        am5.records[1].note = QStringLiteral("late");
        // The lower-case "p" is deliberate: it has to count as P in the totals and filters, yet
        // appear as typed in the grid.
        AttendanceSessionEntry pm5 = session(test::attendanceDay(2024, 3, 5), AttendanceSession::pm,
                                             {{smith.id, QStringLiteral("P1/2")}, {smithson.id, QStringLiteral("p")}});
        AttendanceSessionEntry am7 = session(test::attendanceDay(2024, 3, 7), AttendanceSession::am,
                                             {{smith.id, QStringLiteral("AE")}, {smithson.id, QStringLiteral("P")}});
        // Lies outside the period marchModel() sets, so it counts only where a test widens the
        // dates.
        AttendanceSessionEntry am12 = session(test::attendanceDay(2024, 3, 12), AttendanceSession::am,
                                              {{smith.id, QStringLiteral("P")}});
        db.attendanceSessions = {am5, pm5, am7, am12};
    }

    AttendanceStatisticsModel marchModel()
    {
        // The sessions must be in db before load(), and the dates must be set after makeModel(),
        // because appear() has by then chosen its own: 5 to 12 March, which would take in the
        // fourth session.
        addMarchSessions();
        load();
        AttendanceStatisticsModel model = makeModel(aquatics.id);
        model.setStart(test::attendanceDay(2024, 3, 1));
        model.setEnd(test::attendanceDay(2024, 3, 9));
        return model;
    }

    static const AttendanceStats* rowOf(const AttendanceTeamSummary& summary, const Athlete& a)
    {
        // The result points into the summary passed in, so that summary has to be a variable that
        // outlives it. An athlete left out by the filters, or inactive, gives null.
        for (const AttendanceStats& row : summary.rows)
            if (row.athleteID == a.id)
                return &row;
        return nullptr;
    }

    static QString body(const HTMLReport& report) { return report.parts.join(QString()); }
};

TEST_F(AttendanceStatisticsModelTest, ThePeriodStartsFromTheWindowTheSeasonOrTheSessions)
{
    const QDateTime today = sharedGregorianCalendar().startOfDay(now);
    // Each row gives the data window, the season and whether sessions exist, then the period
    // expected from them. A custom window decides by itself; under all time a complete season wins
    // over sessions, sessions win over half a season, and with neither the period is the month up
    // to now.
    const struct {
        const char* name;
        DataWindowKind kind;
        QDateTime windowFrom, windowTo;
        std::optional<QDateTime> seasonStart, seasonEnd;
        bool sessions;
        // Season dates are taken exactly as stored, with their time of day. Dates taken from
        // sessions start at midnight, and a custom window's last day runs to 23:59:59.
        QDateTime start, end;
    } cases[] = {
        {"all time, season", DataWindowKind::all, {}, {}, test::attendanceDay(2024, 9, 1),
         test::attendanceDay(2025, 5, 31), true, test::attendanceDay(2024, 9, 1), test::attendanceDay(2025, 5, 31)},
        {"all time, half a season", DataWindowKind::all, {}, {}, test::attendanceDay(2024, 9, 1), std::nullopt, true,
         QDateTime(QDate(2024, 3, 5), QTime(0, 0)), QDateTime(QDate(2024, 3, 12), QTime(0, 0))},
        {"all time, nothing", DataWindowKind::all, {}, {}, std::nullopt, std::nullopt, false, now.addMonths(-1), now},
        {"custom ending before today", DataWindowKind::custom, test::attendanceDay(2024, 1, 1),
         test::attendanceDay(2024, 6, 30), std::nullopt, std::nullopt, false, QDateTime(QDate(2024, 1, 1), QTime(0, 0)),
         QDateTime(QDate(2024, 6, 30), QTime(23, 59, 59))},
        {"custom starting after today", DataWindowKind::custom, test::attendanceDay(2025, 4, 1),
         test::attendanceDay(2025, 4, 30), std::nullopt, std::nullopt, false, QDateTime(QDate(2025, 4, 1), QTime(0, 0)),
         QDateTime(QDate(2025, 4, 30), QTime(23, 59, 59))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an emptied database that SetUp(), called by hand, fills again.
        // setSeason() has to come after it, since it looks for Aquatics in db.teams.
        db = TeamDatabase{};
        SetUp();
        setWindow(c.kind, c.windowFrom, c.windowTo);
        setSeason(c.seasonStart, c.seasonEnd);
        if (c.sessions)
            addMarchSessions();
        load();
        AttendanceStatisticsModel model = makeModel(aquatics.id);
        EXPECT_EQ(model.start(), c.start);
        EXPECT_EQ(model.end(), c.end);
        EXPECT_EQ(model.mode(), AttendanceStatsMode::range);
    }

    // The past year ends at the start of today, not now.
    setWindow(DataWindowKind::pastYear);
    AttendanceStatisticsModel pastYear = makeModel(aquatics.id);
    EXPECT_EQ(pastYear.start(), dataWindow->currentInterval()->start);
    EXPECT_EQ(pastYear.end(), today);
}

TEST_F(AttendanceStatisticsModelTest, TheUsersDatesStayUntilTheTeamChanges)
{
    addMarchSessions();
    load();
    AttendanceStatisticsModel model = makeModel(aquatics.id);
    model.setStart(test::attendanceDay(2024, 3, 7));
    model.setSelection({smith.id});
    model.setSlot(AttendanceSlotFilter::pm);
    model.setMode(AttendanceStatsMode::weekly);
    model.appear(); // the same pane appearing again
    EXPECT_EQ(model.start(), test::attendanceDay(2024, 3, 7));

    // The selection holds athletes of the old team, so it is dropped, while the slot and mode mean
    // the same for every team and stay.
    model.setTeamID(bears.id);
    EXPECT_TRUE(model.selection().isEmpty());
    EXPECT_EQ(model.start(), test::attendanceDay(2024, 3, 7)) << "Bears have no season and no sessions to take";
    EXPECT_EQ(model.slot(), AttendanceSlotFilter::pm);
    EXPECT_EQ(model.mode(), AttendanceStatsMode::weekly);
    // Returning to a team does not restore dates typed for it earlier: 7 March gives way to the
    // first session's day.
    model.setTeamID(aquatics.id);
    EXPECT_EQ(model.start(), QDateTime(QDate(2024, 3, 5), QTime(0, 0))) << "taken afresh for the team";
}

TEST_F(AttendanceStatisticsModelTest, PeriodModesAndFilters)
{
    AttendanceStatisticsModel model = marchModel();
    AttendanceTeamSummary s = model.summary();
    // AM and PM on 5 March and AM on 7 March; the session of the 12th lies past the end.
    EXPECT_EQ(s.sessionsHeld, 3);
    EXPECT_EQ(AttendanceStatisticsModel::tiles(s)[0].title, QStringLiteral("Sessions held (AM 2 \u00B7 PM 1)"));

    // Reversed dates cover the same days; Single Day only the start's.
    model.setStart(test::attendanceDay(2024, 3, 9));
    model.setEnd(test::attendanceDay(2024, 3, 1));
    // Compares the whole summary, rows included, not just the number of sessions.
    EXPECT_EQ(model.summary(), s);
    model.setMode(AttendanceStatsMode::singleDay);
    // The hour, 18, must not matter: Single Day covers the whole calendar day of the start, so
    // that day's AM session still counts along with the PM one.
    model.setStart(test::attendanceDay(2024, 3, 5, 18));
    EXPECT_EQ(model.summary().sessionsHeld, 2);
    // The dates now run backwards from 5 March to 1 March and cover the two sessions of the 5th.
    // Whole weeks would reach Saturday 9 March and take in the 7th, giving 3.
    model.setMode(AttendanceStatsMode::weekly); // not widened to whole weeks
    EXPECT_EQ(model.summary().sessionsHeld, 2) << "5 March to 1 March";
    model.setMode(AttendanceStatsMode::range);
    model.setStart(test::attendanceDay(2024, 3, 1));
    model.setEnd(test::attendanceDay(2024, 3, 9));

    model.setSlot(AttendanceSlotFilter::am);
    s = model.summary();
    EXPECT_EQ(s.amSessions, 2);
    EXPECT_EQ(s.pmSessions, 0);
    model.setSlot(AttendanceSlotFilter::both);

    EXPECT_FALSE(model.genderAthleteIDs()) << "Both hands over no restriction, not an empty one";
    model.setGender(Gender::female);
    EXPECT_EQ(model.genderAthleteIDs(), QSet<QUuid>{smith.id});
    EXPECT_EQ(model.summary().rows.size(), 1u);
    model.setGender(Gender::male);
    // The gender set is built from the whole team, Old included. Leaving out inactive athletes is
    // a separate step, which is why the rows number 2 until includeInactive makes them 3.
    EXPECT_EQ(model.genderAthleteIDs(), (QSet<QUuid>{smithson.id, adams.id, old.id}));
    EXPECT_EQ(model.summary().rows.size(), 2u) << "Old is inactive";
    model.setIncludeInactive(true);
    EXPECT_EQ(model.summary().rows.size(), 3u);
    model.setGender(std::nullopt);
    model.setIncludeInactive(false);

    // Filter "P" counts Smithson's "p" and leaves membership alone.
    model.toggleCode(QStringLiteral("P"));
    s = model.summary();
    // The local name hides the fixture's athlete, hence this-> in its own initializer. Her marks
    // are TA, p and P: all three still count as held, and the two that pass the filter are
    // attended.
    const AttendanceStats* smithson = rowOf(s, this->smithson);
    ASSERT_NE(smithson, nullptr);
    EXPECT_EQ(smithson->held, 3);
    EXPECT_EQ(smithson->attended, 2);
    EXPECT_EQ(smithson->absences, 0) << "TA is filtered out";
}

TEST_F(AttendanceStatisticsModelTest, CodeMenuAndLabel)
{
    load();
    AttendanceStatisticsModel model = makeModel(aquatics.id);
    EXPECT_EQ(model.codeMenuLabel(), QStringLiteral("All codes"));
    // Toggled out of order on purpose; the label sorts the codes.
    for (const char* token : {"TP", "AU", "P1/2"})
        model.toggleCode(QString::fromLatin1(token));
    EXPECT_EQ(model.codeMenuLabel(), QStringLiteral("Codes: AU, P1/2, TP"));
    const QList<AttendanceCodeMenuItem> items = model.codeMenuItems();
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[2].text, QStringLiteral("AU \u2014 Absent Unexcused"));
    EXPECT_TRUE(items[2].checked);
    EXPECT_FALSE(items[0].checked);

    // A hidden code stays in the filter and the label, not in the menu.
    ASSERT_TRUE(store.mutateWithoutUndo([](TeamDatabase& d) {
        // The list is assigned in full first, so that index 8 exists and is TP whatever the
        // database held before.
        d.attendanceCodes = QList<AttendanceCode>(AttendanceCode::factoryDefaults().begin(),
                                                  AttendanceCode::factoryDefaults().end());
        d.attendanceCodes[8].isHidden = true; // TP
    }));
    EXPECT_EQ(model.codeMenuItems().size(), 11);
    EXPECT_EQ(model.codeMenuLabel(), QStringLiteral("Codes: AU, P1/2, TP"));
    // A second toggle takes the code out again; the hidden TP remains until clearCodes().
    model.toggleCode(QStringLiteral("AU"));
    EXPECT_EQ(model.codeMenuLabel(), QStringLiteral("Codes: P1/2, TP"));
    model.clearCodes();
    EXPECT_EQ(model.codeMenuLabel(), QStringLiteral("All codes"));
    EXPECT_EQ(model.genderOptions()[1].text, QStringLiteral("Women"));
}

TEST_F(AttendanceStatisticsModelTest, TilesTableAndPercentColours)
{
    AttendanceTeamSummary empty;
    // Zero membership shows a dash, as there is nothing to divide by.
    EXPECT_EQ(AttendanceStatisticsModel::tiles(empty)[1].value, QStringLiteral("\u2014"));
    AttendanceTeamSummary summary;
    summary.totalAttended = 7.5;
    summary.totalMembership = 10;
    summary.totalAbsences = 2;
    EXPECT_EQ(AttendanceStatisticsModel::tiles(summary)[1].value, QStringLiteral("75%"));
    EXPECT_EQ(AttendanceStatisticsModel::tiles(summary)[2].value, QStringLiteral("2"));

    // The tone is judged on the exact share and the text on the rounded one, so the two can seem
    // to disagree. 8.96 of 10 is 89.6%, shown as 90% but not green; 7.49 of 10 is 74.9%, shown as
    // 75% but red. A share of exactly 90% is green, exactly 75% is primary, and 62.5% is written
    // 62%.
    const struct {
        double attended;
        qint64 held;
        const char* percent;
        AttendancePercentTone tone;
    } cases[] = {
        {9, 10, "90%", AttendancePercentTone::green},     {7.5, 10, "75%", AttendancePercentTone::primary},
        {7.49, 10, "75%", AttendancePercentTone::red},    {8.96, 10, "90%", AttendancePercentTone::primary},
        {5, 8, "62%", AttendancePercentTone::red},        {0, 0, "\u2014", AttendancePercentTone::secondary},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        AttendanceStats row;
        row.attended = c.attended;
        row.held = c.held;
        EXPECT_EQ(AttendanceStatisticsModel::rowTexts(row)[4], QString::fromUtf8(c.percent));
        EXPECT_EQ(AttendanceStatisticsModel::percentTone(row), c.tone);
    }
    AttendanceStats twelve;
    twelve.name = QStringLiteral("Smith, Sam");
    twelve.held = 14;
    twelve.attended = 12.5;
    // Texts follow the table's column order. 12.5 of 14 is 89.3%, shown as 89%, and a half is
    // written with the ½ sign instead of a decimal.
    EXPECT_EQ(AttendanceStatisticsModel::rowTexts(twelve),
              (QStringList{QStringLiteral("Smith, Sam"), QString(), QStringLiteral("14"), QStringLiteral("12\u00BD"),
                           QStringLiteral("89%"), QStringLiteral("0"), QStringLiteral("0")}));

    const QList<AttendanceStatsColumn> zoomed = AttendanceStatisticsModel::columns(1.5);
    EXPECT_EQ(zoomed[0].idealWidth, 330);
    EXPECT_EQ(zoomed[0].minimumWidth, 150);
    EXPECT_EQ(zoomed[1].idealWidth, 90);
    EXPECT_EQ(zoomed[1].minimumWidth, 28);
}

TEST_F(AttendanceStatisticsModelTest, SelectionDetailTexts)
{
    AttendanceStatisticsModel model = marchModel();
    const AttendanceTeamSummary summary = model.summary();
    EXPECT_EQ(AttendanceStatisticsModel::placeholderTitle(0), QStringLiteral("Select an athlete"));
    model.setSelection({smith.id, smithson.id});
    // The count comes from the selected rows found in the summary, not from the size of the
    // selection.
    EXPECT_EQ(AttendanceStatisticsModel::placeholderTitle(qsizetype(model.selectedRows(summary).size())),
              QStringLiteral("2 athletes selected"));
    // Old is selected but has no row, as inactive athletes are left out. Such an id is skipped
    // without an error.
    model.setSelection({smithson.id, old.id}); // Old is not listed
    const std::vector<AttendanceStats> rows = model.selectedRows(summary);
    ASSERT_EQ(rows.size(), 1u);
    // Refers into the rows vector, which therefore has to stay in scope for the checks that
    // follow.
    const AttendanceStats& sue = rows.front();
    // Her marks TA, p and P give 2 of 3, or 67%. The one TA counts both as an absence and as a
    // tardy.
    EXPECT_EQ(AttendanceStatisticsModel::membershipLine(sue),
              QStringLiteral("Practice Membership 3 \u00B7 Practice Attended 2 (67%)"));
    EXPECT_EQ(AttendanceStatisticsModel::countsLine(sue), QStringLiteral("Absences 1 \u00B7 Tardies 1"));
    ASSERT_EQ(sue.notFullDays.size(), 1u);
    EXPECT_EQ(AttendanceStatisticsModel::flaggedDayText(sue.notFullDays[0]), QStringLiteral("Tardy Absent \u2014 late"));
    const AttendanceStats* sam = rowOf(summary, smith);
    // P is a full day and is not listed; P1/2 and AE are the two that are.
    ASSERT_EQ(sam->notFullDays.size(), 2u);
    EXPECT_EQ(sam->notFullDays[0].session, AttendanceSession::pm) << "5 March PM, then 7 March";
    EXPECT_EQ(AttendanceStatisticsModel::flaggedDayText(sam->notFullDays[0]), QStringLiteral("Present \u00BD"));
    AttendanceStats nobody;
    EXPECT_EQ(AttendanceStatisticsModel::membershipLine(nobody),
              QStringLiteral("Practice Membership 0 \u00B7 Practice Attended 0 (\u2014)"));
}

TEST_F(AttendanceStatisticsModelTest, FileNamesFromTheTeamAndPeriod)
{
    Team slash;
    slash.code = QStringLiteral("A/B:");
    Team nameOnly;
    nameOnly.name = QStringLiteral("River Otters");
    // The copies in db keep the ids of the local teams, so slash.id and nameOnly.id find them
    // after load().
    db.teams += {slash, nameOnly};
    load();
    AttendanceStatisticsModel model = makeModel(aquatics.id);
    model.setMode(AttendanceStatsMode::singleDay);
    model.setStart(test::attendanceDay(2024, 3, 5));
    // An end before the start, for two different reasons: Single Day must ignore it and write the
    // start twice, while the range must put the two dates in order.
    model.setEnd(test::attendanceDay(2023, 1, 1));
    EXPECT_EQ(model.csvFileName(), QStringLiteral("A Attendance Single Day 2024-03-05 to 2024-03-05.csv"));
    model.setMode(AttendanceStatsMode::range);
    EXPECT_EQ(model.gridFileName(), QStringLiteral("A Attendance Grid 2023-01-01 to 2024-03-05.csv"));
    model.setTeamID(slash.id);
    // Characters that cannot stand in a file name on some platforms become hyphens, one for one:
    // "/" and ":" turn "A/B:" into "A-B-". With no code the name is used, and with no such team
    // the word "Team".
    EXPECT_EQ(model.exportTeamText(), QStringLiteral("A-B-"));
    model.setTeamID(nameOnly.id);
    EXPECT_EQ(model.exportTeamText(), QStringLiteral("River Otters"));
    model.setTeamID(QUuid::createUuid());
    EXPECT_EQ(model.exportTeamText(), QStringLiteral("Team"));
}

TEST_F(AttendanceStatisticsModelTest, CSVTextsByMode)
{
    AttendanceStatisticsModel model = marchModel();
    const QString crlf = QStringLiteral("\r\n");
    model.setMode(AttendanceStatsMode::range);
    QStringList lines = model.statisticsCSVText(model.summary()).split(crlf);
    EXPECT_EQ(lines[0], QStringLiteral("Athlete (LastFirst),Group,Practice Membership,Practice Attended,Attendance %,"
                                       "Tardies,Absences"));
    // No membership leaves the percentage field empty, so a reader of the file cannot take it for
    // 0%. Names are quoted because they contain a comma.
    EXPECT_EQ(lines[1], QStringLiteral("\"Adams, Al\",,0,0,,0,0"));
    // P, P1/2 and AE make 1.5 of 3, written with a decimal here and not with the ½ sign of the
    // table.
    EXPECT_EQ(lines[2], QStringLiteral("\"Smith, Sam\",A12,3,1.5,50.0,0,1"));
    model.setMode(AttendanceStatsMode::singleDay);
    model.setStart(test::attendanceDay(2024, 3, 5));
    lines = model.statisticsCSVText(model.summary()).split(crlf);
    // One day has no Practice Membership column, so every field after the group moves one place to
    // the left.
    EXPECT_EQ(lines[0], QStringLiteral("Athlete (LastFirst),Group,Practice Attended,Attendance %,Tardies,Absences"));
    // On the 5th alone she has TA and p: 1 of 2, with the TA in both of the last two columns.
    EXPECT_EQ(lines[3], QStringLiteral("\"Smithson, Sue\",,1,50.0,1,1"));

    // Weekly: whole weeks from the Sunday, every athlete in every week.
    model.setMode(AttendanceStatsMode::weekly);
    // Tuesday the 5th to Wednesday the 20th touches the weeks starting on Sunday the 3rd, the 10th
    // and the 17th.
    model.setStart(test::attendanceDay(2024, 3, 5));
    model.setEnd(test::attendanceDay(2024, 3, 20));
    model.toggleCode(QStringLiteral("p"));
    lines = model.statisticsCSVText(model.summary()).split(crlf);
    EXPECT_EQ(lines[0], QStringLiteral("Period,Athlete (LastFirst),Group,Practice Membership,Practice Attended,"
                                       "Attendance %,Tardies,Absences"));
    // A header, three weeks of three athletes and the empty piece after the final CR LF: 11.
    // Asserted, because the checks below index into the list.
    ASSERT_EQ(lines.size(), 1 + 3 * 3 + 1) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("Week of 2024-03-03,\"Adams, Al\",,0,0,,0,0"));
    // The whole week counts, with the filter on P: 2 of 3 attended is 66.7, and the filtered TA
    // adds neither a tardy nor an absence.
    EXPECT_EQ(lines[3], QStringLiteral("Week of 2024-03-03,\"Smithson, Sue\",,3,2,66.7,0,0"));
    EXPECT_EQ(lines[7], QStringLiteral("Week of 2024-03-17,\"Adams, Al\",,0,0,,0,0"));
    EXPECT_EQ(lines.last(), QString()) << "the last line ends with CR LF too";

    // The grid ignores the code filter and the selection.
    model.setSelection({smith.id});
    // The range is now 5 to 20 March, so the session of the 12th gets a column as well.
    model.setMode(AttendanceStatsMode::range);
    lines = model.gridCSVText().split(crlf);
    EXPECT_EQ(lines[0], QStringLiteral("Athlete (LastFirst),Group,2024-03-05 AM,2024-03-05 PM,2024-03-07 AM,"
                                       "2024-03-12 AM,Practice Membership,Practice Attended"));
    // Roster order: "smithson|sue" sorts before "smith|sam".
    EXPECT_EQ(lines[2], QStringLiteral("\"Smith, Sam\",A12,P,P1/2,AE,P,4,2.5"));
    // Without a mark on the 12th her field is empty and her membership is 3, not 4: a session
    // counts for an athlete only when it holds a mark for them.
    EXPECT_EQ(lines[3], QStringLiteral("\"Smithson, Sue\",,TA,p,P,,3,2"));
}

TEST_F(AttendanceStatisticsModelTest, SavedFilesAndTheirToasts)
{
    AttendanceStatisticsModel model = marchModel();
    test::ScriptedPresenter presenter;
    const QString path = dir.filePath(QStringLiteral("out.csv"));

    presenter.saveAnswer.reset(); // cancelled
    model.exportCSV(model.summary(), presenter);
    // The panel was still shown, with the suggested name, before it was cancelled. Cancelling is
    // no failure, so neither a toast nor a warning follows.
    EXPECT_EQ(presenter.savePanels, QStringList{QStringLiteral("A Attendance Date Range 2024-03-01 to 2024-03-09.csv")});
    EXPECT_FALSE(store.lastMessage());

    // The folder does not exist, so the file cannot be opened for writing. That has to reach the
    // user as a warning and not as a success toast.
    presenter.saveAnswer = dir.filePath(QStringLiteral("missing/folder/out.csv")); // the write fails
    model.exportGridCSV(presenter);
    EXPECT_EQ(presenter.warnings.size(), 1);
    EXPECT_FALSE(store.lastMessage());

    presenter.saveAnswer = path;
    model.exportCSV(model.summary(), presenter);
    ASSERT_TRUE(store.lastMessage());
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Attendance exported"));
    EXPECT_EQ(store.lastMessage()->detail, QStringLiteral("out.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Read as raw bytes, without text mode, so line ends and the start of the file are checked
    // exactly as written.
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("Athlete (LastFirst)")) << "no byte-order mark";
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes, model.statisticsCSVText(model.summary()).toUtf8());

    // The presenter still answers with the same path, so the grid replaces the statistics file.
    // The title shows that the toast belongs to this export.
    model.exportGridCSV(presenter);
    EXPECT_EQ(store.lastMessage()->title, QStringLiteral("Attendance grid exported"));
}

TEST_F(AttendanceStatisticsModelTest, ReportsFollowTheModeSelectionAndGender)
{
    AttendanceStatisticsModel model = marchModel();
    EXPECT_EQ(model.summaryReport().title, QStringLiteral("Attendance Summary"));
    model.setMode(AttendanceStatsMode::singleDay);
    EXPECT_EQ(model.summaryReport().title, QStringLiteral("Daily Attendance Summary"));
    model.setMode(AttendanceStatsMode::weekly);
    EXPECT_EQ(model.summaryReport().title, QStringLiteral("Weekly Attendance Summary"));
    model.setMode(AttendanceStatsMode::range);

    // The athlete report: the selected rows in table order, else every row.
    const AttendanceTeamSummary summary = model.summary();
    QString all = body(model.athleteReport(summary));
    EXPECT_TRUE(all.contains(QStringLiteral("Adams")));
    EXPECT_TRUE(all.contains(QStringLiteral("Smithson")));
    model.setSelection({smithson.id});
    const QString one = body(model.athleteReport(summary));
    EXPECT_TRUE(one.contains(QStringLiteral("Smithson")));
    // Looks for Adams and not for Smith, because "Smith" is also found inside "Smithson".
    EXPECT_FALSE(one.contains(QStringLiteral("Adams")));
    // A selection that matches nothing is different from no selection: it gives the "No athletes
    // selected." report and does not fall back to every row.
    model.setSelection({old.id}); // matches no row
    EXPECT_TRUE(body(model.athleteReport(summary)).contains(QStringLiteral("No athletes selected.")));

    // The detail report: the selection within the gender.
    model.setSelection({smith.id, smithson.id});
    EXPECT_EQ(model.detailAthleteFilter(), (QSet<QUuid>{smith.id, smithson.id}));
    // The filter is the intersection: Smith and Smithson, narrowed to women, leaves Smith. With
    // nothing selected the gender decides alone, and with neither there is no restriction, which
    // is nullopt and not an empty set.
    model.setGender(Gender::female);
    EXPECT_EQ(model.detailAthleteFilter(), QSet<QUuid>{smith.id});
    model.setSelection({});
    EXPECT_EQ(model.detailAthleteFilter(), model.genderAthleteIDs());
    model.setGender(std::nullopt);
    EXPECT_FALSE(model.detailAthleteFilter());
    EXPECT_EQ(model.detailReport().title, QStringLiteral("Attendance Detail"));
}

} // namespace
} // namespace attendance_statistics_model_test

} // namespace qvl
