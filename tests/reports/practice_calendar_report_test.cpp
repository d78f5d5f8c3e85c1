// The practice calendar page, the week print and a season plan's practice
// pages over small databases built here: what is counted, filtered, ordered
// and escaped.

#include "reports/report_club_fixture.h"

#include "model/dates.h"
#include "model/preferences.h"
#include "reports/builders/training_reports.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace qvl;
using namespace qvl::test;

namespace practice_calendar_report_test {
namespace {

using Source = PracticeCalendarEntry::Source;

// Exact opening tag of a printed text block. EntryBlock compares whole parts with it and
// SeasonPlanPracticePages finds blocks by this prefix, so a change to the builder's inline style
// has to be repeated here character for character.
const QString kPreOpening = QStringLiteral(
    "<pre style=\"font-family:Menlo,Monaco,monospace;font-size:10.5px;white-space:pre-wrap;margin:4px 0 10px;"
    "padding:6px 8px;border:1px solid #d5dbe3;border-radius:4px;background:#fafbfd;\">");

// Joined with a newline, so a text searched for in the result has to lie within one part unless it
// spells out that newline.
QString body(const HTMLReport& report) { return report.parts.join(QLatin1Char('\n')); }

// The number drives the ID, the title ("P3" for 3) and the writing time, so a test can name a
// practice by its title alone. Without a team the entry's teamID stays unset, and the session,
// source and group keep their defaults until a test sets them.
PracticeCalendarEntry entry(int id, QDateTime date, const char* body = "", std::optional<int> team = std::nullopt)
{
    PracticeCalendarEntry e;
    e.id = fixtureId(id);
    e.date = std::move(date);
    e.body = QString::fromUtf8(body);
    if (team)
        e.teamID = fixtureId(*team);
    e.title = QStringLiteral("P%1").arg(id);
    // Each higher number is written one second later: entry 3 gets 09:00:03 UTC. Practices of one
    // day therefore print in number order unless a test changes createdAt.
    e.createdAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0), Qt::UTC).addSecs(id);
    return e;
}

TeamDatabase twoTeams()
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(1);
    lions.code = QStringLiteral("LNS");
    lions.name = QStringLiteral("Lions");
    // This team has a code but no name, so its label has to fall back to "OTR". Lions has both,
    // and its name is the one shown.
    Team coded;
    coded.id = fixtureId(2);
    coded.code = QStringLiteral("OTR");
    db.teams = {lions, coded};
    PracticeGroup senior;
    senior.id = fixtureId(10);
    senior.name = QStringLiteral("Senior 1");
    db.practiceGroups = {senior};
    return db;
}

// Leaving out an argument leaves that filter unset, so a call with the database alone reports on
// every entry.
ReportContext contextFor(const TeamDatabase& db, std::optional<QUuid> teamID = std::nullopt,
                         std::optional<QDateTime> since = std::nullopt, std::optional<QDateTime> until = std::nullopt)
{
    ReportContext context;
    context.db = db;
    // Built from the context's own database, which therefore has to be assigned first; the other
    // way round the index would describe an empty database.
    context.index = DatabaseIndex(context.db);
    context.teamID = teamID;
    context.since = since;
    context.until = until;
    return context;
}

// The titles of the practices in the order the page prints them.
QStringList printedTitles(const HTMLReport& report)
{
    QStringList titles;
    // Counts on each practice heading being a part of its own. The 9 characters taken off are
    // "<h3>" (4) and "</h3>" (5): "<h3>P1</h3>" has 11 characters and leaves the 2 of "P1".
    for (const QString& part : report.parts)
        if (part.startsWith(QStringLiteral("<h3>")))
            titles << part.mid(4, part.size() - 9);
    return titles;
}

} // namespace

// The default locale belongs to the whole process and decides how full dates are written and on
// which day a week starts. Each test gets the US one here, so expected texts such as "Tuesday,
// March 3, 2026" do not depend on the machine.
class PracticeCalendarReport : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Goes back to the C locale, not to whichever one was set before, so later tests in this
    // process start from that.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

// Checks the filter and the subtitle together, since both come from the same three optional values
// of the context.
TEST_F(PracticeCalendarReport, FiltersAndSubtitle)
{
    TeamDatabase db = twoTeams();
    // P2 and P4 sit on the first and last day of March, P1 and P5 one day outside it. P3 has no
    // team and P4 belongs to the second one, so a date filter and a team filter each leave a
    // different list.
    db.practiceEntries = {entry(1, fixtureDay(2026, 2, 28), "", 1), entry(2, fixtureDay(2026, 3, 1), "", 1),
                          entry(3, fixtureDay(2026, 3, 15)),        entry(4, fixtureDay(2026, 3, 31), "", 2),
                          entry(5, fixtureDay(2026, 4, 1), "", 1)};
    // Late in the day: `since` and `until` count whole days.
    const QDateTime march1 = fixtureDay(2026, 3, 1).addSecs(11 * 3600);
    // This is eleven hours before P4's own time, as march1 is eleven hours after P2's. A filter
    // comparing moments instead of days would lose both practices, yet the "both" case expects P2,
    // P3 and P4.
    const QDateTime march31 = fixtureDay(2026, 3, 31).addSecs(-11 * 3600);
    struct Case {
        const char* what;
        std::optional<QUuid> team;
        std::optional<QDateTime> since, until;
        const char* subtitle;
        QStringList titles;
    };
    // In "one day" both ends are the same moment: P2 stays although its time is earlier, and the
    // subtitle shrinks from a range to a single date. With a team name present, the name comes
    // first and a middle dot separates it from the dates.
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, std::nullopt, "", {"P1", "P2", "P3", "P4", "P5"}},
        {"both", std::nullopt, march1, march31, "3/1/2026 \u2013 3/31/2026", {"P2", "P3", "P4"}},
        {"one day", std::nullopt, march1, march1, "3/1/2026", {"P2"}},
        {"only since", std::nullopt, march1, std::nullopt, "from 3/1/2026", {"P2", "P3", "P4", "P5"}},
        {"only until", std::nullopt, std::nullopt, march31, "through 3/31/2026", {"P1", "P2", "P3", "P4"}},
        // Entries of no team drop out once a team is chosen.
        {"team", fixtureId(1), march1, march31, "Lions \u00B7 3/1/2026 \u2013 3/31/2026", {"P2"}},
        {"team only", fixtureId(1), std::nullopt, std::nullopt, "Lions", {"P1", "P2", "P5"}},
        // A team chosen before it was deleted still filters; it has no name.
        {"unknown team", fixtureId(77), march1, std::nullopt, "from 3/1/2026", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HTMLReport report = practiceCalendarReport(contextFor(db, c.team, c.since, c.until));
        EXPECT_EQ(report.title, QStringLiteral("Practice Calendar"));
        EXPECT_EQ(report.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_FALSE(report.landscape);
        EXPECT_EQ(printedTitles(report), c.titles);
    }
}

// The summary is for comparing days, so a calendar holding one day has none, neither on the page
// nor in the CSV.
TEST_F(PracticeCalendarReport, EmptyPeriodAndSingleDay)
{
    TeamDatabase db = twoTeams();
    EXPECT_EQ(body(practiceCalendarReport(contextFor(db))),
              QStringLiteral("<p class=\"note\">No practices on the calendar for this period.</p>"));

    // The first practice has 400 countable yards, so the summary is missing because there is one
    // day, not because there is nothing to add up. The two entries are an hour apart to show that
    // they are grouped by date and share one heading.
    db.practiceEntries = {entry(1, fixtureDay(2026, 3, 3), "4x100"), entry(2, fixtureDay(2026, 3, 3).addSecs(3600))};
    const HTMLReport oneDay = practiceCalendarReport(contextFor(db));
    EXPECT_FALSE(body(oneDay).contains(QStringLiteral("Summary")));
    EXPECT_TRUE(oneDay.csvSections.empty());
    EXPECT_EQ(body(oneDay).count(QStringLiteral("<h2>")), 1);
    EXPECT_EQ(oneDay.parts.first(), QStringLiteral("<h2>Tuesday, March 3, 2026</h2>"));
}

// Day and total yards: the text's sets, else the generated practice's
// total; an empty cell for a day of nothing countable, while the total is
// always written; sums stop at the end of the range.
TEST_F(PracticeCalendarReport, SummaryCountsYards)
{
    // One case gives the practices of a few March days and the summary rows expected from them,
    // the closing "Total" row included.
    struct Case {
        const char* what;
        std::vector<std::pair<int, const char*>> practices; // day in March, body
        std::optional<qint64> structured;                    // on every practice
        std::vector<QStringList> rows;
    };
    // In "two days" March 3 gives 10x100 + 4x50 + 8x25 = 1000 + 200 + 200 = 1400, and with the 800
    // of March 5 the total is 2200. In "saturating" one product is about 10^20, beyond the
    // 9223372036854775807 a qint64 can hold, so the set, the day and the total each stop at that
    // limit instead of wrapping to a negative number.
    const Case cases[] = {
        {"two days", {{3, "10x100\n4x50"}, {3, "8x25"}, {5, "2x400"}}, std::nullopt,
         {{"Tuesday, March 3, 2026", "2", "1400"}, {"Thursday, March 5, 2026", "1", "800"}, {"Total", "3", "2200"}}},
        {"nothing countable", {{3, "easy swim"}, {4, ""}}, std::nullopt,
         {{"Tuesday, March 3, 2026", "1", ""}, {"Wednesday, March 4, 2026", "1", ""}, {"Total", "2", "0"}}},
        {"generated total when the text has no sets", {{3, "drills"}, {4, "2x50"}}, 3000,
         {{"Tuesday, March 3, 2026", "1", "3000"}, {"Wednesday, March 4, 2026", "1", "100"}, {"Total", "2", "3100"}}},
        {"a negative stored total counts nothing", {{3, ""}, {4, "2x50"}}, -500,
         {{"Tuesday, March 3, 2026", "1", ""}, {"Wednesday, March 4, 2026", "1", "100"}, {"Total", "2", "100"}}},
        {"saturating", {{3, "9999999999x9999999999"}, {3, "9999999999x9999999999"}, {4, "1x100"}}, std::nullopt,
         {{"Tuesday, March 3, 2026", "2", "9223372036854775807"},
          {"Wednesday, March 4, 2026", "1", "100"},
          {"Total", "3", "9223372036854775807"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TeamDatabase db;
        int id = 1;
        for (const auto& [day, text] : c.practices) {
            // The running number keeps the IDs distinct across the days of a case.
            PracticeCalendarEntry e = entry(id++, fixtureDay(2026, 3, day), text);
            if (c.structured) {
                // The optional needs a value before its total can be set. No segments are added,
                // so the expected 3000 can only come from the stored total. It is put on each
                // practice of the case, yet "2x50" still counts 100, because sets in the text win.
                e.structuredPractice = Practice{};
                e.structuredPractice->totalYards = *c.structured;
            }
            db.practiceEntries.append(e);
        }
        const HTMLReport report = practiceCalendarReport(contextFor(db));
        // Fatal on purpose: the checks below index the first section and would read past the end
        // if there were none.
        ASSERT_EQ(report.csvSections.size(), 1u);
        EXPECT_EQ(report.csvSections[0].title, QStringLiteral("Summary"));
        EXPECT_EQ(report.csvSections[0].headers, (QStringList{"Day", "Practices", "Yards"}));
        EXPECT_EQ(report.csvSections[0].rows, c.rows);
    }
    // The detail line shows the counted yards too.
    TeamDatabase db;
    // The detail line still says "Manually written", because a generated practice inside the entry
    // does not alter its source, which stays at the default here.
    PracticeCalendarEntry generated = entry(1, fixtureDay(2026, 3, 3), "drills");
    generated.structuredPractice = Practice{};
    generated.structuredPractice->totalYards = 3000;
    PracticeCalendarEntry huge = entry(2, fixtureDay(2026, 3, 3), "9999999999x9999999999");
    db.practiceEntries = {generated, huge};
    const QString html = body(practiceCalendarReport(contextFor(db)));
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"muted\">3000 yd \u00B7 Manually written</p>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p class=\"muted\">9223372036854775807 yd \u00B7 Manually written</p>")));
}

// Within a day by the moment each practice was written; practices written at
// the same moment keep their stored order, whatever their session.
TEST_F(PracticeCalendarReport, PracticesOfADayInWritingOrder)
{
    // The four entries set writing time, time of day, session and stored order against one
    // another, so a sort by the wrong one of them gives a different list.
    TeamDatabase db;
    PracticeCalendarEntry pm = entry(1, fixtureDay(2026, 3, 3));
    pm.session = DaySession::pm;
    PracticeCalendarEntry am = entry(2, fixtureDay(2026, 3, 3));
    am.session = DaySession::am;
    // Removes the second that entry() puts between the two, so only their stored order can decide.
    // Sorting by session as a tie-break would put AM first.
    am.createdAt = pm.createdAt;
    // Latest by time of day but written first of the three on March 3, so it leads that day only
    // if createdAt decides.
    PracticeCalendarEntry earliest = entry(3, fixtureDay(2026, 3, 3).addSecs(7 * 3600));
    earliest.createdAt = pm.createdAt.addDays(-1);
    PracticeCalendarEntry nextDay = entry(4, fixtureDay(2026, 3, 4));
    // Written before all the others and stored first, yet expected last: the day is compared
    // before the writing time.
    nextDay.createdAt = pm.createdAt.addDays(-2);
    db.practiceEntries = {nextDay, pm, am, earliest};
    EXPECT_EQ(printedTitles(practiceCalendarReport(contextFor(db))), (QStringList{"P3", "P1", "P2", "P4"}));

    QList<PracticeCalendarEntry> list = {pm, earliest, am};
    // Sorts in place and has to be stable: pm stands before am in the list with the same createdAt
    // and must stay there.
    sortPracticeCalendarEntries(list);
    EXPECT_EQ(list[0].id, earliest.id);
    EXPECT_EQ(list[1].id, pm.id);
    EXPECT_EQ(list[2].id, am.id);
}

// Calls appendPracticeEntry directly, so each case checks one detail line without the headings and
// the summary of a calendar around it.
TEST_F(PracticeCalendarReport, DetailLines)
{
    TeamDatabase db = twoTeams();
    // Group and team are fixture numbers; 11 and 9 match nothing in twoTeams() and stand for
    // records deleted since. The snapshot is the team name stored with the entry itself.
    struct Case {
        const char* what;
        DaySession session;
        std::optional<int> group, team;
        const char* snapshot;
        Source source;
        const char* text;
        const char* line;
    };
    // The team label is chosen in the order name, code, stored name: "Old" loses to Lions, the
    // unnamed team gives OTR, and "Sharks" shows only where no team is found. A missing group, a
    // single session and a text without yards each drop their piece together with its separator.
    // In the first case 6x700 gives 4200.
    const Case cases[] = {
        {"everything", DaySession::am, 10, 1, "Old", Source::season, "6x700",
         "AM \u00B7 Group: Senior 1 \u00B7 Team: Lions \u00B7 4200 yd \u00B7 Season planner"},
        {"single session, nothing else", DaySession::single, std::nullopt, std::nullopt, "", Source::manual, "",
         "Manually written"},
        {"team without a name, group gone", DaySession::pm, 11, 2, "", Source::generated, "",
         "PM \u00B7 Team: OTR \u00B7 Single-practice generator"},
        {"deleted team", DaySession::single, std::nullopt, 9, "Sharks", Source::imported, "",
         "Team: Sharks \u00B7 Imported / pasted"},
        {"no team, a stored name", DaySession::single, std::nullopt, std::nullopt, "Sharks", Source::manual, "",
         "Team: Sharks \u00B7 Manually written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PracticeCalendarEntry e = entry(1, fixtureDay(2026, 3, 3), c.text, c.team);
        e.session = c.session;
        if (c.group)
            e.groupID = fixtureId(*c.group);
        e.teamNameSnapshot = QString::fromUtf8(c.snapshot);
        e.source = c.source;
        HTMLReport report{QString(), QString()};
        appendPracticeEntry(e, report, db);
        // The heading is part 0 and the detail line part 1, so fewer than two parts must end the
        // test before the index below is used.
        ASSERT_GE(report.parts.size(), 2);
        EXPECT_EQ(report.parts[1], QStringLiteral("<p class=\"muted\">") + QString::fromUtf8(c.line).toHtmlEscaped()
                                       + QStringLiteral("</p>"));
    }

    // A database without teams shows the stored name, whatever the ID.
    PracticeCalendarEntry e = entry(1, fixtureDay(2026, 3, 3), "", 1);
    // The stored name differs from the live one, so the next two checks show which was used:
    // "Lions" while the team exists, this one once it cannot be found.
    e.teamNameSnapshot = QStringLiteral("Lions of old");
    EXPECT_EQ(practiceEntryTeamLabel(e, db), QStringLiteral("Lions"));
    EXPECT_EQ(practiceEntryTeamLabel(e, TeamDatabase{}), QStringLiteral("Lions of old"));
    EXPECT_EQ(practiceGroupName(std::nullopt, db), QString());
    EXPECT_EQ(practiceGroupName(fixtureId(10), db), QStringLiteral("Senior 1"));
}

// Heading, details, text, leave times, notes; texts from documents are
// printed as written, never as markup.
TEST_F(PracticeCalendarReport, EntryBlock)
{
    // The control character \x1F must vanish from the printed text while the line break after it
    // stays. The set is still counted as 400 yards with other words following it.
    PracticeCalendarEntry e = entry(1, fixtureDay(2026, 3, 3), "4x100 <fast> & \"smooth\"\x1F\nswim");
    // An empty title falls back to the heading "Practice".
    e.title = QString();
    // The literal is split after \x1F because a hex escape takes in all hex digits that follow and
    // would swallow the 2 of "2:00".
    e.leaveTimeBlocks = {QStringLiteral("@1:30\nLane 2 @1:40"), QStringLiteral("@\x1F" "2:00")};
    e.notes = QStringLiteral("Bring <fins> & caps");
    HTMLReport report{QString(), QString()};
    appendPracticeEntry(e, report, TeamDatabase{});
    // Compares the whole list, so the order of the parts counts as well as their text. Leave times
    // share one block, in which each entry is numbered from 1 and set off by an empty line; a
    // block of several lines keeps its breaks under one "Set" label.
    EXPECT_EQ(report.parts, (QStringList{
                                QStringLiteral("<h3>Practice</h3>"),
                                QStringLiteral("<p class=\"muted\">400 yd \u00B7 Manually written</p>"),
                                kPreOpening + QStringLiteral("4x100 &lt;fast&gt; &amp; &quot;smooth&quot;\nswim</pre>"),
                                QStringLiteral("<p class=\"muted\">Leave times</p>"),
                                kPreOpening + QStringLiteral("Set 1:\n@1:30\nLane 2 @1:40\n\nSet 2:\n@2:00</pre>"),
                                QStringLiteral("<p class=\"note\">Notes: Bring &lt;fins&gt; &amp; caps</p>"),
                            }));

    // Ampersands first, so an entity in the text stays readable as written.
    EXPECT_EQ(practiceTextBlockHTML(QStringLiteral("&lt; <")), kPreOpening + QStringLiteral("&amp;lt; &lt;</pre>"));

    // With no text, leave times or notes, only the heading and the detail line may remain: no
    // empty blocks and no labels without content.
    PracticeCalendarEntry bare = entry(2, fixtureDay(2026, 3, 3));
    bare.title = QStringLiteral("<script>x</script>");
    HTMLReport plain{QString(), QString()};
    appendPracticeEntry(bare, plain, TeamDatabase{});
    EXPECT_EQ(plain.parts, (QStringList{QStringLiteral("<h3>&lt;script&gt;x&lt;/script&gt;</h3>"),
                                        QStringLiteral("<p class=\"muted\">Manually written</p>")}));
}

// The week holding the date, from the locale's first weekday; entries outside
// it are left out.
TEST_F(PracticeCalendarReport, WeekPrint)
{
    TeamDatabase db = twoTeams();
    // The number of an entry is its day of the month from P4 to P9, while P28 to P31 run from
    // February 28 to March 3, which makes P29 the one on March 1. The days reach past both ends of
    // either week tested below.
    QList<PracticeCalendarEntry> entries;
    for (int day = 28; day <= 31; ++day)
        entries.append(entry(day, fixtureDay(2026, 2, 0).addDays(day))); // 2/28 to 3/3
    for (int day = 4; day <= 9; ++day)
        entries.append(entry(day, fixtureDay(2026, 3, day)));
    struct Case {
        QLocale locale;
        const char* scope;
        const char* subtitle;
        QStringList titles;
    };
    // March 1, 2026 is a Sunday. The US week runs from it to March 7, the British one from Monday,
    // March 2 to March 8, so P29 gives way to P8. The subtitle keeps its month/day/year form under
    // both locales.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "Lions", "Lions \u00B7 3/1/2026 \u2013 3/7/2026",
         {"P29", "P30", "P31", "P4", "P5", "P6", "P7"}},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "", "3/2/2026 \u2013 3/8/2026",
         {"P30", "P31", "P4", "P5", "P6", "P7", "P8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtitle);
        // Has to come before the report is built, since the first weekday is read from the default
        // locale at that time.
        QLocale::setDefault(c.locale);
        // Wednesday 4 March, late in the evening.
        const HTMLReport report =
            practiceWeekReport(fixtureDay(2026, 3, 4).addSecs(11 * 3600), entries, db, QString::fromUtf8(c.scope));
        // The scope is only a label for the subtitle: none of these entries has a team, yet all of
        // the week's are printed under "Lions". Choosing the entries is up to the caller.
        EXPECT_EQ(report.title, QStringLiteral("Practice Week"));
        EXPECT_EQ(report.subtitle, QString::fromUtf8(c.subtitle));
        EXPECT_EQ(printedTitles(report), c.titles);
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(body(practiceWeekReport(fixtureDay(2026, 6, 10), entries, db, QString())),
              QStringLiteral("<p class=\"note\">No practices on the calendar for this period.</p>"));
}

namespace {

// The line is only the text to print; its yards are given separately and are not worked out from
// it, so callers keep the two in step, as in "8x200" with 1600. The total is recomputed last, once
// the segment is in place.
Practice practiceWith(const char* line, qint64 yards)
{
    Practice p;
    PracticeSegment segment;
    segment.label = QStringLiteral("Main");
    segment.lines = {QString::fromUtf8(line)};
    segment.yards = yards;
    p.segments = {segment};
    p.recomputeTotalYards();
    return p;
}

// A plan with one built week holding a day of each kind: a single practice, a practice per group,
// a meet and a day off. SeasonPlanPracticePages lists the expected parts day by day, so changing a
// day here means changing that list.
SeasonPlanRecord builtPlan(const char* name)
{
    SeasonPlanRecord plan;
    plan.name = QString::fromUtf8(name);
    plan.setup.startDate = fixtureDay(2026, 2, 9);
    plan.setup.endDate = fixtureDay(2026, 3, 15);
    PlannedWeek week;
    // Agrees with the setup: counted from February 9, the weeks begin on February 9, 16 and 23,
    // and March 2 opens the fourth.
    week.weekNumber = 4;
    week.startDate = fixtureDay(2026, 3, 2);
    week.phase = SeasonPhase::speedEndurance;
    week.volumeMultiplier = 0.75;
    PlannedDay tuesday;
    tuesday.date = fixtureDay(2026, 3, 3);
    tuesday.dayOfWeek = DayOfWeek::tuesday;
    tuesday.session = DaySession::am;
    tuesday.zone = EnergyZone::en2;
    tuesday.practice = practiceWith("8x200 <hard>", 1600);
    // No session is set, so the Wednesday headings carry none, unlike Tuesday's "AM".
    PlannedDay grouped;
    grouped.date = fixtureDay(2026, 3, 4);
    grouped.dayOfWeek = DayOfWeek::wednesday;
    grouped.zone = EnergyZone::sprint;
    // The map has to exist before the loop writes through the optional.
    grouped.groupedPractices = std::map<TrainingGroup, Practice>{};
    // Listed in the reverse of the order in which the pages must print them, so following this
    // list would show up as a failure.
    for (TrainingGroup group : {TrainingGroup::stroke, TrainingGroup::sprint, TrainingGroup::mixed,
                                TrainingGroup::midDistance, TrainingGroup::im, TrainingGroup::distance})
        (*grouped.groupedPractices)[group] = practiceWith("4x100", 400);
    PlannedDay meet;
    meet.date = fixtureDay(2026, 3, 7);
    meet.dayOfWeek = DayOfWeek::saturday;
    meet.zone = EnergyZone::meet;
    meet.meet = TrainingMeet{QUuid(), QStringLiteral("County Champs"), meet.date, true};
    meet.practice = practiceWith("1x800 warm-up", 800); // a meet day prints the meet only
    // Has neither practice nor meet and must leave no trace on the pages, not even a heading.
    PlannedDay off;
    off.date = fixtureDay(2026, 3, 8);
    off.dayOfWeek = DayOfWeek::sunday;
    off.zone = EnergyZone::off;
    week.days = {tuesday, grouped, meet, off};
    plan.weeks = {week};
    return plan;
}

} // namespace

// Prints one plan with and without the practice pages and compares the two, then checks the added
// parts on their own.
TEST_F(PracticeCalendarReport, SeasonPlanPracticePages)
{
    const TeamDatabase db;
    SeasonPlanRecord plan = builtPlan("<script>x</script>");
    // A second source of meets, apart from the one on the planned Saturday: this one feeds the
    // meets table of the summary, and its name carries markup to show that table cells are escaped
    // too.
    plan.setup.meets = {TrainingMeet{QUuid(), QStringLiteral("<script>y</script>"), fixtureDay(2026, 3, 7), false}};
    const HTMLReport summary = seasonPlanPrintReport(plan, db);
    const HTMLReport full = seasonPlanPrintReport(plan, db, true);
    // The title is kept raw and escaped only when html() writes the page, whereas the parts hold
    // finished markup and are escaped as they are built. Escaping the title here as well would
    // print "&amp;lt;" in the heading.
    EXPECT_EQ(full.title, QStringLiteral("Season Plan \u2014 <script>x</script>"));
    EXPECT_TRUE(full.landscape);
    // The summary is the practice print's beginning, unchanged.
    ASSERT_GT(full.parts.size(), summary.parts.size());
    EXPECT_EQ(full.parts.mid(0, summary.parts.size()), summary.parts);
    // The practice pages are for print only and add nothing to the CSV.
    EXPECT_EQ(full.csvSections, summary.csvSections);
    EXPECT_EQ(summary.parts.first(), QStringLiteral("<h2>&lt;script&gt;x&lt;/script&gt;</h2>"));
    // The names print as text in the title, the headings and the meets
    // table of the whole page.
    const QString page = full.html(QStringLiteral("Club"), Preferences{});
    EXPECT_FALSE(page.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Season Plan \u2014 &lt;script&gt;x&lt;/script&gt;</h1>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<td class=\"al\">&lt;script&gt;y&lt;/script&gt;</td>")));

    // Each text block is cut down to a bare "<pre>", which leaves the list below to check order
    // and headings alone; a practice's text is looked for separately afterwards.
    QStringList pages = full.parts.mid(summary.parts.size());
    for (QString& part : pages)
        if (part.startsWith(kPreOpening))
            part = QStringLiteral("<pre>");
    const QString dash = QStringLiteral(" \u2014 ");
    const QString wednesday = QStringLiteral("<h3>Wednesday, March 4, 2026") + dash + QStringLiteral("Sprint") + dash;
    // One page break comes before all the weeks. Wednesday gives a heading and a block for each of
    // its six groups, in the order of their printed names. Saturday prints the meet in place of
    // its practice, and the list ends there because Sunday is off.
    EXPECT_EQ(pages, (QStringList{
                         QStringLiteral("<div class=\"pb\"></div>"),
                         QStringLiteral("<h2>Week 4") + dash + QStringLiteral("Speed Endurance</h2>"),
                         QStringLiteral("<h3>Tuesday, March 3, 2026 AM") + dash + QStringLiteral("EN-2</h3>"),
                         QStringLiteral("<pre>"),
                         wednesday + QStringLiteral("Distance</h3>"), QStringLiteral("<pre>"),
                         wednesday + QStringLiteral("IM</h3>"), QStringLiteral("<pre>"),
                         wednesday + QStringLiteral("Mid-Distance</h3>"), QStringLiteral("<pre>"),
                         wednesday + QStringLiteral("Mixed</h3>"), QStringLiteral("<pre>"),
                         wednesday + QStringLiteral("Sprint</h3>"), QStringLiteral("<pre>"),
                         wednesday + QStringLiteral("Stroke</h3>"), QStringLiteral("<pre>"),
                         QStringLiteral("<h3>Saturday, March 7, 2026") + dash + QStringLiteral("Meet</h3>"),
                         QStringLiteral("<p class=\"\">Meet: County Champs</p>"),
                     }));
    // The practice's own text, escaped inside the block.
    EXPECT_TRUE(body(full).contains(QStringLiteral("8x200 &lt;hard&gt;")));

    // Without built weeks, asking for the practices must change nothing; even a lone page break
    // would add a blank sheet.
    SeasonPlanRecord unbuilt = plan;
    unbuilt.weeks.clear();
    EXPECT_EQ(seasonPlanPrintReport(unbuilt, db, true).parts, seasonPlanPrintReport(unbuilt, db).parts);
}

} // namespace practice_calendar_report_test
