// The meet age groups report and the training reports (season plans and
// practice groups) over small databases built here.

#include "reports/report_club_fixture.h"

#include "model/dates.h"
#include "model/training_orders.h"
#include "reports/builders/score_reports.h"
#include "reports/builders/training_reports.h"

#include <gtest/gtest.h>

using namespace qvl;
using namespace qvl::test;

namespace training_reports_test {
namespace {

// Joining the parts gives one string to search, so the tests needn't know which part holds a cell.
// A newline stands between parts, and an expected fragment therefore has to lie within a single
// part.
QString body(const HTMLReport& report) { return report.parts.join(QLatin1Char('\n')); }

// Leaving out an id passes std::nullopt on to the report, which then has no chosen meet or no team
// filter. The tests use this for the "Choose a meet." and "All teams" cases.
ReportContext contextFor(const TeamDatabase& db, std::optional<QUuid> meetID = std::nullopt,
                         std::optional<QUuid> teamID = std::nullopt)
{
    ReportContext context;
    context.db = db;
    // The index is built from the context's own copy, so db has to be assigned first; in the other
    // order the index would describe an empty database.
    context.index = DatabaseIndex(context.db);
    context.meetID = meetID;
    context.teamID = teamID;
    return context;
}

// Makes a women's 100 and leaves the stroke at its default, which the reports print as Freestyle.
// An age of 0 means no bound on that side: 15 and 0 give "15 & Over", 0 and 10 give "10 & Under",
// and 0 and 0 give "Open".
MeetEvent ageEvent(qint64 number, const char* letter, qint64 low, qint64 high, EventKind kind = EventKind::entry)
{
    MeetEvent e;
    e.number = number;
    e.letter = QString::fromLatin1(letter);
    e.lowAge = low;
    e.highAge = high;
    e.kind = kind;
    e.distance = 100;
    e.gender = Gender::female;
    return e;
}

// The events are out of order on purpose, so a report that kept the stored order would fail. The
// four entry events come before the one result event, and SettingsAndTheDateInForce relies on that
// when it erases the first four.
Meet ageMeet()
{
    Meet meet;
    meet.id = fixtureId(10);
    meet.name = QStringLiteral("Invite");
    meet.startDate = fixtureDay(2026, 3, 6);
    meet.endDate = fixtureDay(2026, 3, 8);
    meet.events = {ageEvent(3, "", 11, 12), ageEvent(1, "B", 0, 10), ageEvent(1, "A", 15, 0), ageEvent(2, "", 0, 0)};
    // The ages are given high before low, 12 and 11, and the report is still expected to print the
    // band as "11-12".
    MeetEvent diving = ageEvent(4, "", 12, 11, EventKind::result);
    diving.stroke = Stroke::diving;
    diving.distance = 1;
    diving.diveBoard = 1;
    diving.numDives = 6;
    diving.gender = Gender::mixed;
    meet.events.push_back(diving);
    return meet;
}

} // namespace

TEST(MeetAgeGroupsReport, DefaultsBandsAndOrder)
{
    TeamDatabase db;
    // This preference is what turns Gender::female into "Girls" in the expected rows.
    db.preferences.genderDesignation = GenderDesignation::boysGirls;
    db.meets = {ageMeet()};
    const HTMLReport report = meetAgeGroupsReport(contextFor(db, fixtureId(10)));
    const QString html = body(report);
    // ageMeet() sets no ageSettings, so this and the next three checks pin the values the report
    // falls back to.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>High School / College (default \u2014 not set on the meet)</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>First day of the meet</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>only athletes of the event's age</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>individual: no \u00B7 relays: yes</td>")));
    // With no stored age-up date, the date shown follows the default rule, the first day of the
    // meet, which is March 6.
    EXPECT_TRUE(html.contains(QStringLiteral("<td>") + mediumDateText(fixtureDay(2026, 3, 6)) + "</td>"));
    // An ASSERT, because the lines below index the sections: entry events in the first, result
    // events in the second.
    ASSERT_EQ(report.csvSections.size(), 2u);
    // Rows go by number and then by letter, so the stored order 3, 1B, 1A, 2 becomes 1A, 1B, 2, 3.
    // The two age columns differ in form: the label has a hyphen, "11-12", and the range an en
    // dash, and an open event leaves the range empty.
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{"1A", "100 Freestyle", "Girls", "15 & Over", "15 & Over", "F"},
                                        {"1B", "100 Freestyle", "Girls", "10 & Under", "0\u201310", "F"},
                                        {"2", "100 Freestyle", "Girls", "Open", "", "F"},
                                        {"3", "100 Freestyle", "Girls", "11-12", "11\u201312", "F"}}));
    // The mixed diving event ends in "F" too, so the last column does not depend on the event's
    // gender.
    EXPECT_EQ(report.csvSections[1].rows,
              (std::vector<QStringList>{{"4", "1 m Diving (6 dives)", "Mixed", "11-12", "11\u201312", "F"}}));
}

TEST(MeetAgeGroupsReport, SettingsAndTheDateInForce)
{
    TeamDatabase db;
    Meet meet = ageMeet();
    // Removes 3, 1B, 1A and 2, which leaves the diving event and so no entry events to list.
    meet.events.erase(meet.events.begin(), meet.events.begin() + 4); // result events only
    MeetAgeSettings settings;
    settings.systemID = QStringLiteral("usa-swimming");
    // By this rule alone the date would be March 8, 2026. The stored date set below differs from
    // it, so the test can tell which of the two the report prints.
    settings.ageUpRule = AgeUpRule::meetEnd;
    // With the filter off, the report says "all athletes" and has no "Swim up" text, since
    // swimming up matters only where entries are held to the event's age.
    settings.filterEntries = false;
    meet.ageSettings = settings;
    // An imported meet whose stored date is the one every age is counted to.
    meet.ageUpDate = fixtureDay(2025, 12, 31);
    db.meets = {meet};
    const HTMLReport report = meetAgeGroupsReport(contextFor(db, fixtureId(10)));
    const QString html = body(report);
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Age-group system</th><td>USA Swimming</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>Last day of the meet</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>all athletes</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("Swim up")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>") + mediumDateText(fixtureDay(2025, 12, 31)) + "</td>"));
    EXPECT_FALSE(html.contains(QStringLiteral("Entry Events")));
    EXPECT_TRUE(html.contains(QStringLiteral("<h3>USA Swimming bands</h3>")));
    // Without a meet id the message is the whole body, so equality is checked here and not just
    // containment.
    EXPECT_EQ(body(meetAgeGroupsReport(contextFor(db))), QStringLiteral("<p class=\"\">Choose a meet.</p>"));
}

// Both sorts work in place. The groups are expected in alphabetical order, from distance to
// stroke, whatever order they are passed in.
TEST(TrainingOrders, GroupsByLabelAndLanesByNumber)
{
    std::vector<TrainingGroup> groups{TrainingGroup::stroke, TrainingGroup::sprint, TrainingGroup::mixed,
                                      TrainingGroup::midDistance, TrainingGroup::im, TrainingGroup::distance};
    sortTrainingGroupsByLabel(groups);
    EXPECT_EQ(groups, (std::vector<TrainingGroup>{TrainingGroup::distance, TrainingGroup::im, TrainingGroup::midDistance,
                                                  TrainingGroup::mixed, TrainingGroup::sprint, TrainingGroup::stroke}));
    std::vector<LaneAssignment> lanes(4);
    const qint64 numbers[] = {3, 1, 2, 1};
    for (size_t i = 0; i < lanes.size(); ++i) {
        lanes[i].laneNumber = numbers[i];
        // The swimmer count serves as a tag for the starting position. Lanes 3, 1, 2, 1 carry tags
        // 0, 1, 2, 3, so after sorting the two lanes numbered 1 must show tags 1 and then 3; an
        // unstable sort could swap them.
        lanes[i].swimmerCount = qint64(i);
    }
    sortLaneAssignments(lanes);
    EXPECT_EQ(lanes[0].swimmerCount, 1); // equal lanes keep their order
    EXPECT_EQ(lanes[1].swimmerCount, 3);
    EXPECT_EQ(lanes[2].laneNumber, 2);
    EXPECT_EQ(lanes[3].laneNumber, 3);
}

// Each case fills a PlannedDay from one row of the table and compares the complete text, so stray
// spaces or leftover yards fail as well.
TEST(SeasonPlanReport, PlannedDayTexts)
{
    struct Case {
        DayOfWeek day;
        DaySession session;
        EnergyZone zone;
        qint64 yards;
        bool meet, blackout, grouped;
        const char* text;
    };
    // A single session adds no word, while am and pm do. Zero yards are left out, as in "Fri
    // Recovery", and an off zone drops its yards even when they are set: 2000 on Sunday still
    // gives "Sun off". A blackout replaces the zone with "off" and its reason.
    const Case cases[] = {
        {DayOfWeek::monday, DaySession::single, EnergyZone::en2, 5200, false, false, false, "Mon EN-2 5200"},
        {DayOfWeek::tuesday, DaySession::am, EnergyZone::sprint, 3000, false, false, true, "Tue AM Sprint 3000 (groups)"},
        // A meet day keeps only the meet, whatever its zone and yards.
        {DayOfWeek::saturday, DaySession::single, EnergyZone::en2, 4000, true, false, false, "Sat MEET County Champs"},
        {DayOfWeek::thursday, DaySession::pm, EnergyZone::en1Primary, 0, false, true, false, "Thu PM off (Thanksgiving)"},
        {DayOfWeek::sunday, DaySession::single, EnergyZone::off, 2000, false, false, false, "Sun off"},
        {DayOfWeek::friday, DaySession::single, EnergyZone::recovery, 0, false, false, false, "Fri Recovery"},
    };
    for (const Case& c : cases) {
        Practice practice;
        practice.totalYards = c.yards;
        PlannedDay day;
        day.dayOfWeek = c.day;
        day.session = c.session;
        day.zone = c.zone;
        if (c.meet)
            day.meet = TrainingMeet{QUuid(), QStringLiteral("County Champs"), fixtureDay(2026, 1, 3), false};
        if (c.blackout)
            day.blackoutReason = QStringLiteral("Thanksgiving");
        // A grouped day gets its yards through the map and has no practice of its own, so the 3000
        // in "Tue AM Sprint 3000 (groups)" must come from the group. Other days, the meet day
        // included, do carry a practice, which lets the table check that its yards are suppressed.
        if (c.grouped)
            day.groupedPractices = std::map<TrainingGroup, Practice>{{TrainingGroup::sprint, practice}};
        else
            day.practice = practice;
        EXPECT_EQ(plannedDayText(day), QString::fromUtf8(c.text));
    }
}

namespace {

// The end is 20 days after the start, so a plan begun on January 5 ends on January 25. Practice
// days are listed Friday first to check that the report puts them in week order, and no weeks are
// added, which the report shows as "Not built".
SeasonPlanRecord plan(const char* name, QDateTime start, std::optional<QUuid> teamID)
{
    SeasonPlanRecord p;
    p.name = QString::fromUtf8(name);
    p.teamID = teamID;
    p.setup.startDate = start;
    p.setup.endDate = start.addDays(20);
    p.setup.practiceDays = {DayOfWeek::friday, DayOfWeek::monday, DayOfWeek::wednesday};
    return p;
}

// Members belong to fixtureId(1), the id given to the Lions, which is how "LNS" gets into their
// rows. Age is set directly to 14, so the expected rows don't depend on today's date.
Athlete member(int n, const char* last, const char* first, const char* preferred = "", const char* middle = "")
{
    Athlete a;
    a.id = fixtureId(n);
    a.lastName = QString::fromUtf8(last);
    a.firstName = QString::fromUtf8(first);
    a.preferredName = QString::fromUtf8(preferred);
    a.middleName = QString::fromUtf8(middle);
    a.gender = Gender::female;
    a.age = 14;
    a.teamID = fixtureId(1);
    return a;
}

} // namespace

// Two plans are compared: Spring has a team and no weeks, Winter has weeks and no team. Most
// checks count or order things that just one of them should produce.
TEST(SeasonPlanReport, PlansTeamsWeeksAndMeets)
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(1);
    lions.code = QStringLiteral("LNS");
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    SeasonPlanRecord later = plan("Spring", fixtureDay(2026, 3, 1), fixtureId(1));
    SeasonPlanRecord built = plan("Winter", fixtureDay(2026, 1, 5), std::nullopt);
    // Stored out of date order, with the January 10 meet expected first. The final flag marks a
    // championship: true prints "Championship (taper)", false an empty cell.
    built.setup.meets = {TrainingMeet{QUuid(), QStringLiteral("Champs"), fixtureDay(2026, 1, 24), true},
                         TrainingMeet{QUuid(), QStringLiteral("Dual"), fixtureDay(2026, 1, 10), false}};
    const auto blackout = [](QDateTime start, QDateTime end, const char* reason) {
        DateBlackout b;
        b.startDate = start;
        b.endDate = end;
        b.reason = QString::fromUtf8(reason);
        return b;
    };
    // Unlike the meets, blackouts are expected in their stored order, Holiday before Exams. Equal
    // start and end dates print as one date, differing ones as a range.
    built.setup.constraints.dateBlackouts = {blackout(fixtureDay(2026, 1, 19), fixtureDay(2026, 1, 19), "Holiday"),
                                             blackout(fixtureDay(2026, 1, 12), fixtureDay(2026, 1, 14), "Exams")};
    // Week one starts January 5 with 4000 planned yards, week two January 12 with 5000. The
    // planned total is 9000, while the weekly targets add up to 20000; both figures are checked
    // below.
    for (int w = 0; w < 2; ++w) {
        PlannedWeek week;
        week.weekNumber = w + 1;
        week.startDate = fixtureDay(2026, 1, 5 + 7 * w);
        week.targetWeeklyYards = 10000;
        week.volumeMultiplier = w == 0 ? 0.75 : 1.0;
        PlannedDay day;
        day.dayOfWeek = DayOfWeek::monday;
        day.zone = EnergyZone::en2;
        // The practice is optional and must be given a value before its yards are set through the
        // arrow on the next line.
        day.practice = Practice{};
        day.practice->totalYards = 4000 + 1000 * w;
        week.days = {day};
        built.weeks.push_back(week);
    }
    // The later plan is stored first, so the page order checked below can only come from sorting
    // by start date.
    db.seasonPlans = {later, built};

    const HTMLReport all = seasonPlanReport(contextFor(db));
    EXPECT_EQ(all.subtitle, QStringLiteral("All teams"));
    EXPECT_TRUE(all.landscape);
    const QString html = body(all);
    // By season start, a page break before the second.
    EXPECT_LT(html.indexOf(QStringLiteral("<h2>Winter</h2>")), html.indexOf(QStringLiteral("<div class=\"pb\"></div>")));
    EXPECT_LT(html.indexOf(QStringLiteral("<div class=\"pb\"></div>")), html.indexOf(QStringLiteral("<h2>Spring</h2>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Practice days</th><td>Mon Wed Fri</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Planned total</th><td>9000 yd over 2 weeks</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Planned total</th><td>Not built</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Team</th><td>Lions</td>")));
    // Winter has no team and gets no Team row at all, so the one row found belongs to Spring.
    EXPECT_EQ(html.count(QStringLiteral("<th>Team</th>")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<h3>Weeks</h3>")), 1);
    // Meets, blackouts and weeks, all from Winter; Spring has none of these and adds no empty
    // sections.
    ASSERT_EQ(all.csvSections.size(), 3u);
    EXPECT_EQ(all.csvSections[0].rows,
              (std::vector<QStringList>{{"1/10/2026", "Dual", ""}, {"1/24/2026", "Champs", "Championship (taper)"}}));
    EXPECT_EQ(all.csvSections[1].rows,
              (std::vector<QStringList>{{"1/19/2026", "Holiday"}, {"1/12/2026 \u2013 1/14/2026", "Exams"}}));
    EXPECT_EQ(all.csvSections[2].rows[0][2], QStringLiteral("General Prep (adaptation)"));
    EXPECT_EQ(all.csvSections[2].rows[1][2], QStringLiteral("General Prep"));
    EXPECT_TRUE(html.contains(QStringLiteral(">Total<"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">20000<")));

    // Choosing a team drops plans without one, so Winter disappears. Practice groups behave
    // otherwise: there a group without a team stays in the report.
    const HTMLReport lionsOnly = seasonPlanReport(contextFor(db, std::nullopt, fixtureId(1)));
    EXPECT_EQ(lionsOnly.subtitle, QStringLiteral("Lions"));
    EXPECT_FALSE(body(lionsOnly).contains(QStringLiteral("Winter")));
    EXPECT_EQ(body(seasonPlanReport(contextFor(TeamDatabase{}))),
              QStringLiteral("<p class=\"note\">No saved season plans.</p>"));
}

TEST(PracticeGroupsReport, FacilityGroupsAndAthletes)
{
    TeamDatabase db;
    Team lions;
    lions.id = fixtureId(1);
    lions.code = QStringLiteral("LNS");
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    db.athletes = {member(20, "Smith", "Jane", "", "Quinn"), member(21, "Smithson", "Al"),
                   member(22, "de Vries", "Ann", "Annie")};
    PracticeGroup sprinters;
    sprinters.name = QStringLiteral("Sprinters");
    sprinters.canonicalGroup = TrainingGroup::sprint;
    // Id 99 matches no athlete. It still counts towards the group's size of 4, but the athlete
    // table has just three rows.
    sprinters.athleteIDs = {fixtureId(20), fixtureId(21), fixtureId(22), fixtureId(99)};
    sprinters.splitDays = {DayOfWeek::sunday, DayOfWeek::tuesday};
    PracticeGroup empty;
    empty.name = QStringLiteral("Empty");
    empty.teamID = fixtureId(1);
    // Belongs to another team and must be missing from both the group list and the athlete tables
    // once the Lions are chosen.
    PracticeGroup otherTeam;
    otherTeam.name = QStringLiteral("Other");
    otherTeam.teamID = fixtureId(2);
    db.practiceGroups = {sprinters, empty, otherTeam};

    const HTMLReport report = practiceGroupsReport(contextFor(db, std::nullopt, fixtureId(1)));
    EXPECT_EQ(report.subtitle, QStringLiteral("Lions"));
    const QString html = body(report);
    // No facility is stored, so these four checks pin the defaults: a dash for the pool, a 25 yard
    // course, 6 lanes and 24 swimmers.
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Pool</th><td>\u2014</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Course</th><td>SCY (25 yd)</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Lanes</th><td>6</td>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>Default swimmers</th><td>24</td>")));
    ASSERT_EQ(report.csvSections.size(), 2u); // no lane table, no table for the empty group
    // Split days run from Monday, so Sunday and Tuesday print as "Tue Sun". The empty group shows
    // the default kind, "Mixed".
    EXPECT_EQ(report.csvSections[0].rows,
              (std::vector<QStringList>{{"Sprinters", "Sprint", "Any", "Tue Sun", "4"}, {"Empty", "Mixed", "LNS", "", "0"}}));
    // Names sort without regard to case, or "de Vries" would follow the capital S names. A
    // preferred name replaces the first name, and a middle name shrinks to its initial.
    EXPECT_EQ(report.csvSections[1].rows,
              (std::vector<QStringList>{{"de Vries, Annie", "F", "14", "LNS", ""},
                                        {"Smith, Jane Q", "F", "14", "LNS", ""},
                                        {"Smithson, Al", "F", "14", "LNS", ""}}));

    TeamDatabase none;
    FacilitySetup setup;
    setup.facilityName = QStringLiteral("Natatorium");
    // Lanes are stored as 3, 1, 2 and must come out by number. With no groups in the database, the
    // lane table is the single CSV section.
    setup.laneAssignments.resize(3);
    setup.laneAssignments[0].laneNumber = 3;
    setup.laneAssignments[1].laneNumber = 1;
    setup.laneAssignments[2].laneNumber = 2;
    none.facilitySetup = setup;
    const HTMLReport lanes = practiceGroupsReport(contextFor(none));
    EXPECT_EQ(lanes.subtitle, QStringLiteral("All teams"));
    ASSERT_EQ(lanes.csvSections.size(), 1u);
    EXPECT_EQ(lanes.csvSections[0].rows[0][0], QStringLiteral("1"));
    EXPECT_EQ(lanes.csvSections[0].rows[2][0], QStringLiteral("3"));
    EXPECT_TRUE(lanes.parts.last() == QStringLiteral("<p class=\"note\">No practice groups.</p>"));
}
} // namespace training_reports_test
