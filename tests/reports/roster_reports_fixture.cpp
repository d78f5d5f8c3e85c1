/*
 * Builds one fixed team database by hand, so that the reports made from it can be compared byte
 * for byte. Small helpers turn plain numbers and literals into model objects, and integer ids
 * passed through fixtureId link results, entries, legs and teams to each other. The database is
 * then filled in stages: teams and coaches, athletes, meets, results, entries and last the
 * standard set. Many times sit just beside or exactly on a cut from that last stage, so changing a
 * time or a cut can move a swim to another designator. Any change to a value here also changes the
 * encoded fixture file and may change the goldens.
 */
#include "reports/roster_reports_fixture.h"

#include "reports/report_club_fixture.h"

namespace qvl::test {

namespace {

// One constant stands in for each creation and update time. Reading the clock instead would make
// the encoded bytes differ from run to run.
const QDateTime kStamp = QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);

constexpr auto Y = Course::scy;
constexpr auto L = Course::lcm;

// A flat row for the table of athletes below. Ids are plain integers here and become real ids in
// athleteOf().
struct Person {
    int id;
    const char* last;
    const char* first;
    Gender gender;
    qint64 age;
    int birthYear; // 0: no birth date
    int birthMonth;
    int birthDay;
    int team;
    const char* group;
    bool inactive;
};

// The age is copied as given and not worked out from the birth date, so the two have to be kept in
// step by hand. The registration number comes from the id: athlete 10 gets R10.
Athlete athleteOf(const Person& p)
{
    Athlete a;
    a.id = fixtureId(p.id);
    a.lastName = QString::fromUtf8(p.last);
    a.firstName = QString::fromUtf8(p.first);
    a.gender = p.gender;
    a.age = p.age;
    // A zero year leaves the birth date unset, as for Flo Fox, who still has an age.
    if (p.birthYear)
        a.birthDate = fixtureDay(p.birthYear, p.birthMonth, p.birthDay);
    a.teamID = fixtureId(p.team);
    a.groupCode = QString::fromUtf8(p.group);
    a.isInactive = p.inactive;
    a.registrationID = QStringLiteral("R%1").arg(p.id);
    a.lastUpdated = kStamp;
    return a;
}

Meet meetOf(int id, const char* name, const char* courseMode, QDateTime start, QDateTime end)
{
    Meet m;
    m.id = fixtureId(id);
    m.name = QString::fromUtf8(name);
    m.courseMode = MeetCourseMode{QString::fromLatin1(courseMode)};
    m.startDate = std::move(start);
    m.endDate = std::move(end);
    m.createdAt = kStamp;
    return m;
}

// The id and the number are separate: entries point to an event by its id, while the results made
// by swimOf() carry only its number.
MeetEvent eventOf(int id, qint64 number, Gender gender, Stroke stroke, qint64 distance, bool relay = false)
{
    MeetEvent e;
    e.id = fixtureId(id);
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = relay;
    return e;
}

// Ties a swim to its event by number alone, so the number must match one in the meet's events,
// such as 12 for the men's 100 free. Swims at the summer and winter meets, which have no events,
// keep the default 0. The round is finals unless given.
SwimResult swimOf(int id, int meet, int athlete, Gender gender, Stroke stroke, qint64 distance, Course course,
                  double time, qint64 eventNumber = 0, Round round = Round::final)
{
    SwimResult r;
    r.id = fixtureId(id);
    r.meetID = fixtureId(meet);
    r.athleteID = fixtureId(athlete);
    r.gender = gender;
    r.stroke = stroke;
    r.distance = distance;
    r.course = course;
    r.time = time;
    r.eventNumber = eventNumber;
    r.round = round;
    return r;
}

// Sets no seed time; callers add a custom time where the case needs one.
MeetEntry entryOf(int id, int meet, int event, int athlete, int team)
{
    MeetEntry e;
    e.id = fixtureId(id);
    e.meetID = fixtureId(meet);
    e.eventID = fixtureId(event);
    e.athleteID = fixtureId(athlete);
    e.teamID = fixtureId(team);
    e.createdAt = kStamp;
    return e;
}

StandardRow rowOf(int id, Gender gender, Stroke stroke, qint64 distance, qint64 low, qint64 high)
{
    StandardRow row;
    row.id = fixtureId(id);
    row.gender = gender;
    row.stroke = stroke;
    row.distance = distance;
    row.lowAge = low;
    row.highAge = high;
    return row;
}

// Stores the cuts by position, and position n belongs to designator n of the set. A missing cut
// must be written as 0 to hold its place: {68.00, 0, 74.00, 79.00} puts 74.00 at position 2, the A
// cut, and leaves AA without one. Leaving the 0 out would move 74.00 up to AA.
void setCuts(StandardRow& row, Course course, std::initializer_list<double> cuts)
{
    qint64 position = 0;
    for (double cut : cuts)
        row.setFaster(cut, course, position++);
}

} // namespace

QDateTime rosterReportsNow()
{
    return fixtureDay(2025, 3, 5);
}

TeamDatabase makeRosterReportsDatabase()
{
    using namespace roster;
    TeamDatabase db;
    db.name = QStringLiteral("Roster Reports");
    db.createdAt = kStamp;
    db.updatedAt = kStamp;
    db.databaseID = fixtureId(9998);
    // The ages in the table below are as of this day, 1 January 2025, and not as of the pinned
    // now.
    db.preferences.systemAgeUpDate = kStamp;

    Team lionTeam;
    lionTeam.id = fixtureId(lions);
    lionTeam.code = QStringLiteral("LION");
    lionTeam.name = QStringLiteral("Lions Swim Club");
    Team orcaTeam;
    orcaTeam.id = fixtureId(orcas);
    orcaTeam.code = QStringLiteral("ORCA");
    orcaTeam.name = QStringLiteral("Orcas & Friends");
    // Stored out of code order, so the team summary shows its own order.
    db.teams = {orcaTeam, lionTeam};

    const auto coach = [](int id, int team, const char* first, const char* last) {
        Coach c;
        c.id = fixtureId(id);
        c.teamID = fixtureId(team);
        c.firstName = QString::fromUtf8(first);
        c.lastName = QString::fromUtf8(last);
        return c;
    };
    // The spaces in " Pat" and "Reed " are deliberate data: they show up in the goldens if a
    // report does not trim names. Reed is also stored ahead of Lee, out of name order.
    db.coaches = {coach(30, lions, " Pat", "Reed "), coach(31, orcas, "Kim", "Cho"), coach(32, lions, "Sam", "Lee")};

    // The birthdays surround the pinned day: Bea's is the day before, Ann's the day itself and
    // Cy's the day after. Ann is 12 here because she turns 13 only on 5 March 2025. "ames" and
    // group "a" are in lower case to exercise sorting and grouping. The order matters, as later
    // lines reach athletes by index.
    const Person people[] = {
        {10, "Ames", "Ann", Gender::female, 12, 2012, 3, 5, lions, "A", false},
        {11, "Bell", "Bea", Gender::female, 13, 2011, 3, 4, lions, "A", false},
        {12, "Cole", "Cy", Gender::male, 14, 2010, 3, 6, lions, "B", false},
        {13, "Dunn", "Dee", Gender::female, 11, 2013, 7, 20, lions, "", false},
        {14, "Eng", "Eli", Gender::male, 19, 2005, 12, 1, orcas, "a", false},
        {15, "Fox", "Flo", Gender::female, 15, 0, 0, 0, orcas, "A", false},
        {16, "Hale", "Hal", Gender::male, 12, 2012, 2, 29, lions, "B", false},
        {17, "Gray", "Gus", Gender::male, 45, 1979, 3, 5, lions, "B", true},
        {18, "Ives", "Ira", Gender::mixed, 12, 2012, 9, 9, lions, "", false},
        {19, "ames", "Zoe", Gender::female, 8, 2016, 3, 5, orcas, "", false},
    };
    for (const Person& p : people)
        db.athletes.append(athleteOf(p));
    // Taken only after the last append, because growing the list could move its elements and leave
    // the reference dangling.
    Athlete& ann = db.athletes[0];
    ann.primary.mailTo = QStringLiteral("Mary Ames");
    ann.primary.cell = QStringLiteral("555-0101");
    ann.primary.dayPhone = QStringLiteral("555-0102");
    ann.primary.email = QStringLiteral("mary@ames.test");
    ann.athleteEmail = QStringLiteral("ann@ames.test");
    ann.schoolYear = QStringLiteral("7");
    ann.medical.emergencyContact = QStringLiteral("Joe Ames");
    ann.medical.emergencyPhone = QStringLiteral("555-0109");
    // Bea has an emergency phone without a contact name, and Eli below has a contact without a
    // phone, so both halves of the pair are seen alone.
    db.athletes[1].medical.emergencyPhone = QStringLiteral("555-0119");
    // The ampersand and angle brackets would break the page if they were written into it
    // unescaped.
    db.athletes[3].primary.mailTo = QStringLiteral("R & D <Dunn>");
    db.athletes[4].medical.emergencyContact = QStringLiteral("Eva Eng");

    Meet summer = meetOf(summerMeet, "Summer LC", "L", fixtureDay(2024, 7, 15), fixtureDay(2024, 7, 15));
    Meet winter = meetOf(winterMeet, "Winter Open", "Y", fixtureDay(2025, 1, 10), fixtureDay(2025, 1, 10));
    Meet spring = meetOf(springMeet, "Spring Champs", "Y", fixtureDay(2025, 3, 1), fixtureDay(2025, 3, 2));
    // The events are stored as numbers 3, 12 and 5, so stored order and event order differ.
    spring.events = {eventOf(200, 3, Gender::female, Stroke::free, 100),
                     eventOf(201, 12, Gender::male, Stroke::free, 100),
                     eventOf(202, 5, Gender::female, Stroke::free, 200, true)};
    Meet future = meetOf(futureMeet, "Future Cup", "S", fixtureDay(2025, 4, 12), fixtureDay(2025, 4, 12));
    future.events = {eventOf(210, 1, Gender::female, Stroke::free, 100),
                     eventOf(211, 2, Gender::male, Stroke::free, 100)};
    db.meets = {summer, winter, spring, future};

    const auto F = Gender::female;
    const auto M = Gender::male;
    const auto free = Stroke::free;
    // Long course last summer; yards in January.
    db.results.append(swimOf(300, summerMeet, 10, F, free, 100, L, 75.50));
    // Ann's yards time in January is over the A cut of 66.00 for girls 11-12 but under the B cut
    // of 70.00.
    db.results.append(swimOf(301, winterMeet, 10, F, free, 100, Y, 66.80));
    db.results.append(swimOf(302, winterMeet, 10, F, Stroke::back, 100, Y, 72.10));
    db.results.append(swimOf(303, winterMeet, 11, F, free, 100, Y, 65.00));
    // One second over the boys' A cut of 55.00. In spring Cy swims 55.00, exactly on the cut,
    // which pins how equality is treated.
    db.results.append(swimOf(304, winterMeet, 12, M, free, 100, Y, 56.00));
    // Hal stays over the slowest boys' cut of 60.00 in both meets, with 61.00 here and 60.50 in
    // spring.
    db.results.append(swimOf(305, winterMeet, 16, M, free, 100, Y, 61.00));
    db.results.append(swimOf(306, winterMeet, 19, F, free, 50, Y, 40.10));
    // Bea is 13 and the 50 free row ends at age 12, so no row covers this swim even though 31.00
    // equals its AA cut.
    db.results.append(swimOf(307, winterMeet, 11, F, free, 50, Y, 31.00));

    // The championship: prelims and finals, seeds stored and entered.
    SwimResult annPrelim = swimOf(310, springMeet, 10, F, free, 100, Y, 65.90, 3, Round::prelim);
    // Ann moves from 65.90 in prelims to 64.50 here. Both are under the A cut of 66.00 and over
    // the AA cut of 63.00.
    SwimResult annFinal = swimOf(311, springMeet, 10, F, free, 100, Y, 64.50, 3);
    // This seed is stored on the result itself. Bea's and Cy's come from the custom times on their
    // entries further down.
    annFinal.seedTime = 65.00;
    SwimResult beaFinal = swimOf(312, springMeet, 11, F, free, 100, Y, 63.80, 3);
    beaFinal.ageAtMeet = 13;
    SwimResult cyFinal = swimOf(313, springMeet, 12, M, free, 100, Y, 55.00, 12);
    SwimResult halFinal = swimOf(314, springMeet, 16, M, free, 100, Y, 60.50, 12);
    SwimResult deeDQ = swimOf(315, springMeet, 13, F, free, 100, Y, 70.00, 3);
    // The time is kept on purpose. Dee is 11 and 70.00 equals the girls' B cut, so a report that
    // ignored the status would credit her with it.
    deeDQ.status = ResultStatus::dq;
    SwimResult eliExhibition = swimOf(316, springMeet, 14, M, free, 100, Y, 52.00, 12);
    // At 52.00 the swim is under the boys' A cut of 55.00, so counting it as an ordinary swim
    // would be visible.
    eliExhibition.isExhibition = true;
    SwimResult relay = swimOf(317, springMeet, 0, F, free, 200, Y, 120.00, 5);
    // swimOf() has turned the 0 into an id, which must be cleared so the relay does not point to
    // an athlete who does not exist.
    relay.athleteID.reset();
    relay.isRelay = true;
    relay.relayLetter = QStringLiteral("A");
    relay.teamID = fixtureId(lions);
    // Leg order matters. Ann leads off and Bea follows, matching the two 50 swims below, and Ira,
    // the mixed-gender athlete, swims last.
    relay.relayLegs = {fixtureId(10), fixtureId(11), fixtureId(13), fixtureId(18)};
    // Both leg swims carry the relay's event number 5. Ann's 29.80 is under the sprint AAA cut of
    // 30.00, so whether a lead-off leg counts as a swim of its own shows in the reports.
    SwimResult leadOff = swimOf(318, springMeet, 10, F, free, 50, Y, 29.80, 5);
    leadOff.legType = LegType::leadOff;
    SwimResult laterLeg = swimOf(319, springMeet, 11, F, free, 50, Y, 28.90, 5);
    laterLeg.legType = LegType::nonLeadOff;
    db.results.append(QList<SwimResult>{annPrelim, annFinal, beaFinal, cyFinal, halFinal, deeDQ, eliExhibition, relay, leadOff,
                       laterLeg});

    MeetEntry beaEntry = entryOf(400, springMeet, 200, 11, lions);
    beaEntry.customTime = 64.90;
    MeetEntry cyEntry = entryOf(401, springMeet, 201, 12, lions);
    cyEntry.customTime = 62.00;
    // A long-course seed in a yards meet: 62.00 is not directly comparable with the 55.00 yards Cy
    // swims there.
    cyEntry.customCourse = L;
    MeetEntry relayEntry = entryOf(402, springMeet, 202, 0, lions);
    relayEntry.athleteID.reset();
    relayEntry.isRelay = true;
    relayEntry.relayLetter = QStringLiteral("A");
    relayEntry.customTime = 121.50;
    // No custom time here, although Ann's final has a stored seed of 65.00.
    MeetEntry annEntry = entryOf(403, springMeet, 200, 10, lions);
    // The upcoming meet: Ann entered under the other club still counts for
    // her own.
    MeetEntry annFuture = entryOf(410, futureMeet, 210, 10, orcas);
    MeetEntry beaFuture = entryOf(411, futureMeet, 210, 11, lions);
    MeetEntry eliFuture = entryOf(412, futureMeet, 211, 14, orcas);
    db.entries = {beaEntry, cyEntry, relayEntry, annEntry, annFuture, beaFuture, eliFuture};

    TimeStandardSet set;
    set.id = fixtureId(standardSet);
    set.name = QStringLiteral("Age Group 2025");
    set.createdAt = kStamp;
    // Runs from the fastest level to the slowest. The order is part of the data, since the cut
    // lists below are matched to it by position.
    set.designators = {Designator{fixtureId(501), QStringLiteral("AAA"), QStringLiteral("Triple A")},
                       Designator{fixtureId(502), QStringLiteral("AA"), QStringLiteral("Double A")},
                       Designator{fixtureId(503), QStringLiteral("A"), QString()},
                       Designator{fixtureId(504), QStringLiteral("B"), QStringLiteral("Bronze")}};
    StandardRow girlsFree = rowOf(510, F, free, 100, 11, 12);
    setCuts(girlsFree, Y, {60.00, 63.00, 66.00, 70.00});
    setCuts(girlsFree, L, {68.00, 0, 74.00, 79.00});
    StandardRow teenFree = rowOf(511, F, free, 100, 13, 14);
    // Only yards cuts are given, so this row has nothing for a long-course swim.
    setCuts(teenFree, Y, {58.00, 61.00, 64.00, 68.00});
    StandardRow boysFree = rowOf(512, M, free, 100, 0, 109);
    setCuts(boysFree, Y, {50.00, 0, 55.00, 60.00});
    StandardRow girlsBack = rowOf(513, F, Stroke::back, 100, 11, 12);
    setCuts(girlsBack, Y, {68.00, 71.00, 74.00, 78.00});
    StandardRow girlsSprint = rowOf(514, F, free, 50, 0, 12);
    setCuts(girlsSprint, Y, {30.00, 31.00, 32.00, 34.00});
    StandardRow relayRow = rowOf(515, F, free, 200, 0, 109);
    // Without this flag the row would read as an individual 200 free. The relay's 120.00 falls
    // exactly on its A cut.
    relayRow.isRelay = true;
    setCuts(relayRow, Y, {110.00, 115.00, 120.00, 125.00});
    // Listed out of event order.
    set.rows = {girlsBack, relayRow, girlsFree, boysFree, teenFree, girlsSprint};
    db.standards = {set};
    return db;
}

} // namespace qvl::test
