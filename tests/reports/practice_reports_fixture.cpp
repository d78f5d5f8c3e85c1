/*
 * Builds an in-memory TeamDatabase from constants, so that repeated runs give the same ids, dates
 * and texts. makePracticeReportsDatabase fills in the database's own fields, the teams and one
 * group, then passes the object by reference to addCalendarEntries and addSeasonPlan, which assign
 * practiceEntries and seasonPlans as whole lists. Entries, practices and planned days come from
 * small helpers that turn a plain integer into an id through fixtureId. Those integers share one
 * number space, so a new record needs a number that is not yet taken here.
 */
#include "reports/practice_reports_fixture.h"

#include "reports/report_club_fixture.h"

namespace qvl::test {

namespace {

// Given in UTC, so the stored moment does not depend on the time zone of the machine that builds
// the database.
const QDateTime kStamp = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// A full hour of 2026 in UTC. Two calls with the same arguments give equal moments, which is how
// the aerobic and sprint entries come to tie.
QDateTime written(int month, int day, int hour)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0), Qt::UTC);
}

// With std::nullopt for the team, teamID keeps its default. The snapshot is stored as given and is
// not looked up, so an entry can carry the name of a team that the database does not hold.
PracticeCalendarEntry entryOf(int id, QDateTime date, std::optional<int> team, const char* snapshot,
                              PracticeCalendarEntry::Source source, const char* title, const char* body,
                              QDateTime createdAt)
{
    PracticeCalendarEntry e;
    e.id = fixtureId(id);
    e.date = std::move(date);
    if (team)
        e.teamID = fixtureId(*team);
    e.teamNameSnapshot = QString::fromUtf8(snapshot);
    e.source = source;
    e.title = QString::fromUtf8(title);
    e.body = QString::fromUtf8(body);
    // Assigned twice and therefore copied, not moved: a move here would leave updatedAt with a
    // moved-from value.
    e.createdAt = createdAt;
    e.updatedAt = createdAt;
    return e;
}

// On 3 March the stored order is aerobic (written 20 February, 15:00), drills (19 February, 12:00)
// and sprint (20 February, 15:00). Sorting by writing time puts drills first and leaves a tie
// between the other two. The set lines of the aerobic text come to 800 + 2000 + 400 + 600 + 400 =
// 4200.
void addCalendarEntries(TeamDatabase& db)
{
    using Source = PracticeCalendarEntry::Source;
    // Stored out of day order, and on 3 March out of writing order.
    PracticeCalendarEntry aerobic =
        entryOf(100, fixtureDay(2026, 3, 3), practice::lions, "Lions", Source::season, "Aerobic base",
                "Warm-up: 2x400 free\nMain: 10x200 @2:40\nKick: 8x50\nPull: 6x100 <paddles> & buoy \"easy\"\n"
                "Cool-down: 2x200",
                written(2, 20, 15));
    aerobic.session = DaySession::am;
    aerobic.groupID = fixtureId(practice::seniorGroup);
    aerobic.leaveTimeBlocks = {QStringLiteral("Lane 1-3 @2:40\nLane 4-6 @2:50"), QStringLiteral("Kick @1:00")};
    aerobic.notes = QStringLiteral("Bring fins & snorkels");

    // No set lines in the text: the generated practice's total counts.
    PracticeCalendarEntry drills = entryOf(101, fixtureDay(2026, 3, 3), practice::lions, "Lions", Source::generated,
                                           "", "Easy swimming and drills", written(2, 19, 12));
    drills.session = DaySession::pm;
    Practice generated;
    generated.id = fixtureId(150);
    generated.date = fixtureDay(2026, 3, 3);
    generated.totalYards = 3000;
    drills.structuredPractice = generated;

    // Written at the same moment as the aerobic practice, stored after it.
    PracticeCalendarEntry sprint = entryOf(102, fixtureDay(2026, 3, 3), practice::otters, "Otters", Source::manual,
                                           "Sprint <fast> & \"fun\"", "12x25 all out", written(2, 20, 15));

    // The team was deleted after the entry was written.
    PracticeCalendarEntry pasted = entryOf(103, fixtureDay(2026, 3, 5), practice::deletedTeam, "Sharks (old)",
                                           Source::imported, "Pasted sheet",
                                           "6x50 <b>fly</b>\x1F & back \"easy\"", written(3, 1, 9));
    // A hex escape takes in every hex digit that follows it. Here the closing quote ends it, and
    // in the body above a space does; a letter such as b placed directly after it would become
    // part of the character.
    pasted.leaveTimeBlocks = {QStringLiteral("@1:00\x1F")};

    // After the clocks went forward, of no team, nothing countable.
    PracticeCalendarEntry dryland = entryOf(104, fixtureDay(2026, 3, 10), std::nullopt, "", Source::manual,
                                            "Dryland", "", written(3, 2, 9));
    dryland.notes = QStringLiteral("Gym, 45 minutes");

    // April and February lie on either side of March, so a range covering March alone leaves out
    // both of these entries.
    PracticeCalendarEntry april = entryOf(105, fixtureDay(2026, 4, 2), practice::lions, "Lions", Source::manual,
                                          "April swim", "4x100", written(3, 20, 9));
    PracticeCalendarEntry february = entryOf(106, fixtureDay(2026, 2, 27), practice::otters, "Otters",
                                             Source::generated, "February swim", "2x100", written(2, 1, 9));
    db.practiceEntries = {april, aerobic, drills, sprint, pasted, dryland, february};
}

// Takes two numbers, id for the practice and id + 1 for its segment, so callers have to leave a
// gap of two. The yards are stated by the caller and not read from the lines: 8x200 and 4x50 go
// with 1600 + 200 = 1800.
Practice practiceOf(int id, QDateTime date, const char* label, QStringList lines, qint64 yards)
{
    Practice p;
    p.id = fixtureId(id);
    p.date = std::move(date);
    p.level = TrainingLevel::highSchool;
    PracticeSegment segment;
    segment.id = fixtureId(id + 1);
    segment.label = QString::fromUtf8(label);
    segment.lines = std::move(lines);
    segment.yards = yards;
    p.segments = {segment};
    // Runs after the segment is in place, since the totals are to reflect it.
    p.recomputeTotalYards();
    p.recomputeEstimatedMinutes(p.level);
    return p;
}

PlannedDay dayOf(int id, QDateTime date, EnergyZone zone, DaySession session = DaySession::single)
{
    PlannedDay d;
    d.id = fixtureId(id);
    d.date = std::move(date);
    // Reads d.date because the parameter has already been moved from.
    d.dayOfWeek = PlannedDay::weekdayOf(d.date);
    d.zone = zone;
    d.session = session;
    return d;
}

void addSeasonPlan(TeamDatabase& db)
{
    SeasonPlanRecord plan;
    plan.id = fixtureId(practice::plan);
    plan.name = QStringLiteral("Spring Build");
    plan.teamID = fixtureId(practice::lions);
    plan.createdAt = kStamp;
    plan.updatedAt = kStamp;
    // 9 February is a Monday and 15 March a Sunday, which makes five weeks. Week 4 starts 21 days
    // in, on 2 March, and week 5 on 9 March; these two are the weeks stored below.
    plan.setup.startDate = fixtureDay(2026, 2, 9);
    plan.setup.endDate = fixtureDay(2026, 3, 15);
    plan.setup.level = TrainingLevel::highSchool;
    plan.setup.peakWeeklyYards = 24000;
    plan.setup.practiceDays = {DayOfWeek::tuesday, DayOfWeek::wednesday, DayOfWeek::saturday};
    TrainingMeet champs;
    champs.id = fixtureId(301);
    champs.name = QStringLiteral("County Champs");
    champs.date = fixtureDay(2026, 3, 7);
    champs.isChampionshipMeet = true;
    plan.setup.meets = {champs};

    PlannedWeek fourth;
    fourth.id = fixtureId(310);
    fourth.weekNumber = 4;
    fourth.startDate = fixtureDay(2026, 3, 2);
    fourth.phase = SeasonPhase::speedEndurance;
    fourth.targetWeeklyYards = 15000;
    fourth.volumeMultiplier = 0.75;
    PlannedDay tuesday = dayOf(311, fixtureDay(2026, 3, 3), EnergyZone::en2, DaySession::am);
    tuesday.practice = practiceOf(312, tuesday.date, "Main set",
                                  {QStringLiteral("8x200 @2:45"), QStringLiteral("4x50 kick <fins> & \"fast\"")}, 1800);
    PlannedDay wednesday = dayOf(314, fixtureDay(2026, 3, 4), EnergyZone::sprint);
    // Stored in the enumeration's order; printed by the groups' names.
    const TrainingGroup groups[] = {TrainingGroup::sprint, TrainingGroup::stroke, TrainingGroup::mixed,
                                    TrainingGroup::midDistance, TrainingGroup::im, TrainingGroup::distance};
    std::map<TrainingGroup, Practice> grouped;
    // Steps by two because practiceOf uses id and id + 1, so the six groups take 320 to 331. The
    // last digit sets the size: 320 gives 4x100 and 400 yards, 328 gives 12x100 and 1200, and 330
    // is back at 4x100. The map sorts by its key, so the array's order decides ids and sizes, not
    // the stored order.
    int id = 320;
    for (TrainingGroup group : groups) {
        grouped[group] = practiceOf(id, wednesday.date, "Main",
                                    {QStringLiteral("%1x100 %2").arg(4 + id % 10).arg(rawValue(group))},
                                    100 * (4 + id % 10));
        id += 2;
    }
    wednesday.groupedPractices = grouped;
    PlannedDay saturday = dayOf(340, fixtureDay(2026, 3, 7), EnergyZone::meet);
    // A copy of the meet in the plan's setup, with the same id 301.
    saturday.meet = champs;
    saturday.practice = practiceOf(341, saturday.date, "Warm-up", {QStringLiteral("1x800 easy")}, 800);
    PlannedDay sunday = dayOf(343, fixtureDay(2026, 3, 8), EnergyZone::off);
    // The braces copy the days, so each has to be finished before this line; later changes to the
    // local variables would not reach the week. The same holds for the weeks and the plan below.
    fourth.days = {tuesday, wednesday, saturday, sunday};

    PlannedWeek fifth;
    fifth.id = fixtureId(350);
    fifth.weekNumber = 5;
    fifth.startDate = fixtureDay(2026, 3, 9);
    fifth.phase = SeasonPhase::racePace;
    fifth.targetWeeklyYards = 12000;
    PlannedDay monday = dayOf(351, fixtureDay(2026, 3, 9), EnergyZone::en3, DaySession::pm);
    monday.practice = practiceOf(352, monday.date, "Race pace", {QStringLiteral("16x50 @ race pace")}, 800);
    PlannedDay closed = dayOf(354, fixtureDay(2026, 3, 11), EnergyZone::en1Primary);
    closed.blackoutReason = QStringLiteral("Pool closed");
    fifth.days = {monday, closed};
    plan.weeks = {fourth, fifth};
    db.seasonPlans = {plan};
}

} // namespace

TeamDatabase makePracticeReportsDatabase()
{
    TeamDatabase db;
    db.name = QStringLiteral("Practice Reports");
    db.createdAt = kStamp;
    db.updatedAt = kStamp;
    db.databaseID = fixtureId(9998);
    db.preferences.systemAgeUpDate = kStamp;

    Team lions;
    lions.id = fixtureId(practice::lions);
    lions.code = QStringLiteral("LION");
    lions.name = QStringLiteral("Lions");
    Team otters;
    otters.id = fixtureId(practice::otters);
    otters.code = QStringLiteral("OTTR");
    otters.name = QStringLiteral("Otters");
    // No team gets the id of practice::deletedTeam, which leaves the pasted calendar entry
    // pointing at nothing.
    db.teams = {lions, otters};

    PracticeGroup senior;
    // The aerobic calendar entry refers to the group by this same id.
    senior.id = fixtureId(practice::seniorGroup);
    senior.name = QStringLiteral("Senior 1");
    senior.canonicalGroup = TrainingGroup::distance;
    senior.teamID = lions.id;
    db.practiceGroups = {senior};

    addCalendarEntries(db);
    addSeasonPlan(db);
    return db;
}

} // namespace qvl::test
