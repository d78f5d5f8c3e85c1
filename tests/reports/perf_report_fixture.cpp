/*
 * Builds the team database behind the performance report goldens. It starts from the club
 * database, stores points on that database's winter meet, then appends a spring yards meet with
 * its swims, one standard set, one record set and goal times for athlete 23. Small helpers fill
 * the columns that rows share, and the builder sets special fields on a row before the row is
 * copied into the database. Ids, dates and stamps set here are fixed, because the encoded result
 * is compared byte for byte with a committed file.
 */
#include "reports/perf_report_fixture.h"

#include "reports/report_club_fixture.h"

namespace qvl::test {

namespace {

// A fixed UTC moment, so the encoded bytes depend neither on the clock nor on the time zone of the
// machine.
const QDateTime kStamp = QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);

constexpr Course Y = Course::scy;
constexpr Gender F = Gender::female;
constexpr Gender M = Gender::male;

SwimResult springSwim(int id, int athlete, Gender gender, Stroke stroke, qint64 distance, double time,
                      double points)
{
    SwimResult r;
    r.id = fixtureId(id);
    r.meetID = fixtureId(perf::springMeet);
    r.athleteID = fixtureId(athlete);
    r.teamID = fixtureId(club::lions);
    r.gender = gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = Y;
    r.time = time;
    r.points = points;
    return r;
}

// Fills the yards list alone; the other two course lists stay empty. A cut belongs to the
// designator at the same position, so {110.0, 115.0} gives cuts for AAAA and AAA and none for the
// rest.
StandardRow cutRow(int id, Gender gender, qint64 low, qint64 high, Stroke stroke, qint64 distance, bool relay,
                   CutTimes yards, CutTimes slowerYards = {})
{
    StandardRow row;
    row.id = fixtureId(id);
    row.gender = gender;
    row.lowAge = low;
    row.highAge = high;
    row.stroke = stroke;
    row.distance = distance;
    row.isRelay = relay;
    row.faster = {std::move(yards), {}, {}};
    row.slower = {std::move(slowerYards), {}, {}};
    return row;
}

// Leaves the relay flag, leg type and holder at their defaults; callers set these on the returned
// row.
RecordRow recordRow(int id, Gender gender, qint64 low, qint64 high, Stroke stroke, qint64 distance, double time)
{
    RecordRow row;
    row.id = fixtureId(id);
    row.gender = gender;
    row.lowAge = low;
    row.highAge = high;
    row.stroke = stroke;
    row.distance = distance;
    row.time = time;
    return row;
}

} // namespace

TeamDatabase makePerfReportDatabase()
{
    TeamDatabase db = makeReportClubDatabase();
    db.name = QStringLiteral("Performance Reports");

    Meet spring;
    spring.id = fixtureId(perf::springMeet);
    spring.name = QStringLiteral("Spring Invitational Championship");
    spring.courseMode = MeetCourseMode{QStringLiteral("Y")};
    spring.startDate = fixtureDay(2024, 4, 13);
    spring.endDate = fixtureDay(2024, 4, 14);
    spring.createdAt = kStamp;
    db.meets.append(spring);

    // Points stored with the winter meet's placed swims and relays.
    for (SwimResult& r : db.results) {
        if (r.meetID != fixtureId(club::winterMeet))
            continue;
        // A relay gets 40 whatever its place, since the place is looked at for individual swims
        // alone; a winter swim that did not win keeps the points it had.
        if (r.isRelay)
            r.points = 40;
        else if (r.place == 1)
            r.points = 20;
    }
    SwimResult annSplits = springSwim(600, 10, F, Stroke::free, 100, 63.80, 20);
    // Splits are cumulative: 30.10 at the half, and the last one equals the final time.
    annSplits.splits = {30.10, 63.80};
    db.results.append(annSplits);
    // 64.50 equals both the open record in row 631 and this athlete's goal 640, which gives a tie
    // and a goal met exactly.
    db.results.append(springSwim(601, 23, F, Stroke::free, 100, 64.50, 17));
    db.results.append(springSwim(602, 33, F, Stroke::free, 100, 66.20, 16));
    db.results.append(springSwim(603, 12, M, Stroke::free, 100, 55.40, 20));
    db.results.append(springSwim(604, 13, F, Stroke::back, 50, 31.60, 17));
    db.results.append(springSwim(605, 13, F, Stroke::free, 1650, 1080.25, 0));
    // 62.00 is the fastest women's 100 free added here, so letting exhibition swims in or out
    // changes who leads.
    SwimResult exhibition = springSwim(606, 27, F, Stroke::free, 100, 62.00, 0);
    exhibition.isExhibition = true;
    db.results.append(exhibition);

    TimeStandardSet cuts;
    cuts.id = fixtureId(610);
    cuts.name = QStringLiteral("Age Group Cuts");
    cuts.year = QStringLiteral("2024");
    cuts.description = QStringLiteral("Long season");
    cuts.createdAt = kStamp;
    const char* const codes[] = {"AAAA", "AAA", "AA", "A", "BB"};
    for (int i = 0; i < 5; ++i)
        cuts.designators.push_back(Designator{fixtureId(611 + i), QString::fromLatin1(codes[i]), QString()});
    // Position five of row 621 has 0 as its faster cut and 70.0 as its slower one, so BB has just
    // a lower limit there.
    cuts.rows = {
        cutRow(620, F, 13, 14, Stroke::free, 100, false, {58.0, 60.0, 62.0, 64.0, 66.0}),
        cutRow(621, F, 11, 12, Stroke::free, 100, false, {60.0, 62.5, 64.0, 65.0, 0}, {0, 0, 0, 0, 70.0}),
        cutRow(622, F, 11, 12, Stroke::free, 200, true, {110.0, 115.0}),
        cutRow(623, F, 11, 12, Stroke::back, 50, false, {30.5, 31.5, 32.5}),
        cutRow(624, F, 11, 12, Stroke::free, 50, false, {26.0, 27.0, 28.0, 29.0, 30.0}),
        cutRow(625, F, 0, 8, Stroke::free, 50, false, {35.0}),
        cutRow(626, M, 13, 14, Stroke::free, 100, false, {52.0, 54.0, 56.0, 58.0}, {0, 0, 0, 0, 61.0}),
        cutRow(627, Gender::mixed, 0, 109, Stroke::free, 200, true, {100.0}),
    };
    db.standards.append(cuts);

    RecordSet records;
    records.id = fixtureId(630);
    records.name = QStringLiteral("Team Records");
    records.course = Y;
    records.year = QStringLiteral("2024");
    records.createdAt = kStamp;
    RecordRow open100 = recordRow(631, F, 0, 109, Stroke::free, 100, 64.50);
    open100.holder = QStringLiteral("Ann Lee");
    open100.team = QStringLiteral("LION");
    open100.date = fixtureDay(2024, 3, 9);
    open100.meetName = QStringLiteral("Winter Invite");
    RecordRow back = recordRow(632, F, 0, 109, Stroke::back, 50, 0);
    RecordRow relayRow = recordRow(633, F, 0, 109, Stroke::free, 200, 106.00);
    relayRow.isRelay = true;
    relayRow.holder = QStringLiteral("Lions");
    relayRow.relayNames = QStringLiteral("Park, Tran, Diaz, Guest");
    RecordRow leadOff = recordRow(634, F, 11, 12, Stroke::free, 50, 27.00);
    leadOff.legType = LegType::leadOff;
    leadOff.holder = QStringLiteral("Ann Lee");
    RecordRow dive = recordRow(635, F, 0, 109, Stroke::diving, 1, 245.5);
    dive.holder = QStringLiteral("Bea Baker");
    RecordRow boys = recordRow(636, M, 13, 14, Stroke::free, 100, 56.00);
    boys.holder = QStringLiteral("Old Timer");
    // The rows are copied at this point, so their fields must be complete before it.
    records.rows = {open100, back, relayRow, leadOff, dive, boys};
    db.recordSets.append(records);

    // By reference, so the goals land in the database itself; sprint leaves stroke and distance at
    // their defaults.
    for (Athlete& a : db.athletes) {
        if (a.id == fixtureId(23)) {
            GoalTime sprint;
            sprint.id = fixtureId(640);
            sprint.time = 64.50;
            GoalTime longCourse;
            longCourse.id = fixtureId(641);
            longCourse.course = Course::lcm;
            longCourse.time = 72.00;
            GoalTime open;
            open.id = fixtureId(642);
            open.stroke = Stroke::back;
            open.distance = 50;
            a.goals = {sprint, longCourse, open};
        }
    }
    return db;
}

} // namespace qvl::test
