/*
 * Builds two HY3 texts line by line with the shared line builders and hands the finished list to
 * hy3FileText. Both writers start with the A1, B1 and B2 lines, then put a team's C lines ahead of
 * the D1 lines of its athletes. The best-times writer goes on, per athlete, through a fixed event
 * table and the wanted courses, adding an E1 line, an E2 line and split lines for each best swim
 * it finds. The order of appending is the order in the file, so moving a block moves its lines
 * under another team or athlete. The database is only read: swims and athletes are copied before a
 * date is filled in or a list is sorted.
 */
#include "formats/hytek/hy3_roster_writers.h"

#include "analysis/best_time.h"
#include "formats/hytek/hy3_builders.h"
#include "formats/hytek/internal/hy3_event_columns.h"
#include "model/swim_time.h"

#include <QHash>

#include <array>
#include <utility>
#include <vector>

namespace qvl {

namespace {

struct StandardEvent {
    Stroke stroke;
    qint64 distance;
};

// The individual events of the yards list, then those of the metres list
// that the yards list lacks. A distance stands for itself in every course.
const std::array<StandardEvent, 21>& standardEvents()
{
    // The first eighteen entries are the yards list; 400, 800 and 1500 free close it. An athlete's
    // events come out in this order. The size is part of the type, so a new event needs the 21
    // raised as well; a size larger than the list would leave trailing events of distance 0.
    static const std::array<StandardEvent, 21> events{{
        {Stroke::free, 50}, {Stroke::free, 100}, {Stroke::free, 200}, {Stroke::free, 500},
        {Stroke::free, 1000}, {Stroke::free, 1650}, {Stroke::back, 50}, {Stroke::back, 100},
        {Stroke::back, 200}, {Stroke::breast, 50}, {Stroke::breast, 100}, {Stroke::breast, 200},
        {Stroke::fly, 50}, {Stroke::fly, 100}, {Stroke::fly, 200}, {Stroke::im, 100},
        {Stroke::im, 200}, {Stroke::im, 400}, {Stroke::free, 400}, {Stroke::free, 800},
        {Stroke::free, 1500},
    }};
    return events;
}

QString courseTitle(std::optional<Course> course)
{
    if (!course)
        return QStringLiteral("All Courses");
    switch (*course) {
    case Course::scy: return QStringLiteral("Yards");
    case Course::scm: return QStringLiteral("SC Meters");
    case Course::lcm: return QStringLiteral("LC Meters");
    }
    // Reached only by a value that is none of the three cases above.
    return QStringLiteral("Yards");
}

} // namespace

bool belongsToTeam(const Athlete& athlete, const QUuid& teamID, bool includeInactive)
{
    const bool onTeam = athlete.teamID == teamID || athlete.team2ID == teamID || athlete.team3ID == teamID;
    return onTeam && (includeInactive || !athlete.isInactive);
}

QString writeHY3BestTimes(const Team& team, const QList<Athlete>& athletes, std::optional<Course> course,
                          const TeamDatabase& database, const DatabaseIndex& index,
                          const std::optional<QDateTime>& since, const QDateTime& now)
{
    // B2 takes a single course, so with none chosen it says yards although the B1 title says "All
    // Courses".
    const Course headerCourse = course.value_or(Course::scy);
    QStringList lines;
    lines << hy3A1Line(QStringLiteral("09"), QStringLiteral("Best Times"), database.name, now)
          << hy3B1Line(QStringLiteral("Best Times ") + courseTitle(course), QString(), now, now, now)
          << hy3B2Line(headerCourse, hy3CourseLetter(headerCourse), 0) << hy3C1Line(team) << hy3C2Line(team)
          << hy3C3Line(team, nullptr);

    std::vector<Course> courses;
    if (course)
        courses.push_back(*course);
    else
        courses = {Course::scy, Course::scm, Course::lcm};

    BestTimeOptions options;
    options.since = since;
    options.includeRelayLeadOff = true;
    options.includeNonLeadOff = false;
    options.includeExhibition = true;

    // Finds a swim's place in database.results by id without scanning the list for each event.
    // Should an id occur twice, the later position replaces the earlier one.
    QHash<QUuid, qsizetype> positions;
    for (qsizetype i = 0; i < database.results.size(); ++i)
        positions.insert(database.results[i].id, i);

    for (qsizetype n = 0; n < athletes.size(); ++n) {
        const Athlete& athlete = athletes[n];
        // The number goes into the D1 line and again into each E1 head below, which ties the swims
        // to their athlete.
        const qint64 number = qint64(n) + 1;
        lines << hy3D1Line(athlete, number, athlete.age);
        const SharedList<SwimResult>* swims = detail::athleteSwims(athlete.id, index);
        for (const StandardEvent& event : standardEvents()) {
            // Courses run inside events, so 50 free comes out in yards, short course and long
            // course metres before 100 free starts. With no course chosen that is at most 21 x 3 =
            // 63 swims per athlete.
            for (const Course written : courses) {
                const SwimResult* best =
                    detail::fastestAcceptedSwim(swims, event.stroke, event.distance, written, index, options);
                if (!best)
                    continue;
                const auto position = positions.constFind(best->id);
                // A swim the index knows but database.results does not hold is passed over, as the
                // lines are written from the list's own copy.
                if (position == positions.cend())
                    continue;
                SwimResult swim = database.results[*position];

                // The E1 columns come from the event and course searched for, while the result and
                // split lines below use the swim's own fields.
                hytek::HY3EventColumns columns;
                columns.distance = event.distance;
                columns.strokeLetter = hy3StrokeOrdinalLetter(event.stroke);
                columns.seedCourse = written;
                lines << hy3FinishedLine(hytek::hy3E1Head(athlete.gender, number, athlete.lastName, athlete.gender)
                                         + columns.text() + hy3E1EntryFlags(false, std::nullopt));
                // Must come before hy3ResultLine, which is given the copy. If the index does not
                // know the meet, the swim stays undated.
                if (!swim.swimDate) {
                    if (const Meet* meet = index.meet(swim.meetID))
                        swim.swimDate = meet->startDate;
                }
                lines << hy3ResultLine(swim, false, QStringLiteral("E2"))
                      << hy3G1Lines(normalizedSplits(swim.splits, std::nullopt, swim.time), swim.round, written,
                                    swim.distance);
            }
        }
    }
    return hy3FileText(lines);
}

QString writeHY3Roster(const QList<Team>& teams, const TeamDatabase& database, bool includeInactive,
                       const QDateTime& now)
{
    QStringList lines;
    lines << hy3A1Line(QStringLiteral("03"), QStringLiteral("Athletes/Teams"), database.name, now)
          << hy3B1Line(QStringLiteral("Athlete Roster"), QString(), now, now, now)
          << hy3B2Line(Course::scy, QStringLiteral("Y"), 0);
    for (const Team& team : teams) {
        lines << hy3C1Line(team) << hy3C2Line(team);
        // The first match in database order wins; a team without a coach passes null to hy3C3Line.
        const Coach* coach = nullptr;
        for (const Coach& c : database.coaches) {
            if (c.teamID == team.id) {
                coach = &c;
                break;
            }
        }
        lines << hy3C3Line(team, coach);
        QList<Athlete> athletes;
        for (const Athlete& athlete : database.athletes) {
            if (belongsToTeam(athlete, team.id, includeInactive))
                athletes.append(athlete);
        }
        sortAthletesByLastFirst(athletes);
        // Numbers restart with each team, so an athlete of two listed teams can be 3 under one and
        // 1 under the other.
        for (qsizetype i = 0; i < athletes.size(); ++i)
            lines << hy3D1Line(athletes[i], qint64(i) + 1, athletes[i].age);
    }
    return hy3FileText(lines);
}

} // namespace qvl
