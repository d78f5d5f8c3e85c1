/*
 * Builds the database that the entry report goldens are printed from, by extending the report
 * club's database in memory. The helpers at the top make events and entries with fixed ids and one
 * fixed time stamp, so encoding the result gives the same bytes on each run. The builder first
 * enriches the club's existing future meet, then appends a long-course meet and its entries.
 * Events, entries and athletes are tied together through fixtureId numbers, so a number used in an
 * entry has to match the one given to its event or athlete.
 */
#include "reports/entry_reports_fixture.h"

#include "reports/report_club_fixture.h"

namespace qvl::test {

namespace {

// Fixed and in UTC, so the stored stamps depend on neither the clock nor the time zone of the
// machine.
const QDateTime kStamp = QDateTime(QDate(2024, 1, 1), QTime(9, 0), Qt::UTC);

MeetEvent event(int id, qint64 number, Gender gender, Stroke stroke, qint64 distance, bool isRelay = false)
{
    MeetEvent e;
    e.id = fixtureId(id);
    e.kind = EventKind::entry;
    e.number = number;
    e.gender = gender;
    e.stroke = stroke;
    e.distance = distance;
    e.isRelay = isRelay;
    return e;
}

// Athlete 0 means no athlete and leaves athleteID unset, as relays need. Event 0 has no such
// meaning and would become an ordinary id. Each entry is put on the lions team.
MeetEntry entry(int id, int meet, int athlete, int eventID, qint64 heat = 0, qint64 lane = 0)
{
    MeetEntry e;
    e.id = fixtureId(id);
    e.meetID = fixtureId(meet);
    e.eventID = fixtureId(eventID);
    if (athlete)
        e.athleteID = fixtureId(athlete);
    e.teamID = fixtureId(club::lions);
    e.heat = heat;
    e.lane = lane;
    e.createdAt = kStamp;
    return e;
}

// Builds on entry() with athlete 0, since the swimmers of a relay are in its legs.
MeetEntry relayEntry(int id, int meet, int eventID, const char* letter, RelayLegs legs, qint64 heat = 0,
                     qint64 lane = 0)
{
    MeetEntry e = entry(id, meet, 0, eventID, heat, lane);
    e.isRelay = true;
    e.relayLetter = QString::fromLatin1(letter);
    e.relayLegs = std::move(legs);
    return e;
}

// Returns an optional so that filled legs and std::nullopt can stand in the same list.
std::optional<QUuid> leg(int athlete)
{
    return fixtureId(athlete);
}

} // namespace

TeamDatabase makeEntryReportsDatabase()
{
    TeamDatabase db = makeReportClubDatabase();
    db.name = QStringLiteral("Entry Reports");
    db.preferences.showOnlyFasterThan = false;

    for (Meet& meet : db.meets) {
        if (meet.id != fixtureId(club::futureMeet))
            continue;
        // Sessions, one dated; a division, a fee and cuts on the free; a
        // fudge factor; a result event beside the entry events.
        Session morning;
        morning.id = fixtureId(160);
        morning.number = 1;
        morning.name = QStringLiteral("Morning");
        morning.date = fixtureDay(2027, 1, 15);
        morning.warmupTime = QStringLiteral("7:00 AM");
        morning.startTime = QStringLiteral("8:00 AM");
        morning.maxIndividual = 3;
        morning.maxRelay = 1;
        morning.maxCombined = 4;
        Session evening;
        evening.id = fixtureId(161);
        evening.number = 2;
        // The evening session has a day number and no date, while the morning has a date, so
        // reports meet both forms.
        evening.day = 2;
        evening.name = QStringLiteral("Finals & Relays");
        meet.sessions = {morning, evening};
        meet.eligibility.fudgeFactorPercent = 1.0;
        // A reference into the event list. The push_back below may move the events in memory, so
        // this reference must not be used after it.
        MeetEvent& free = meet.events[0];
        free.session = 1;
        free.division = QStringLiteral("Open");
        free.fee = 7.5;
        free.qualifying.fasterY = 64.5;
        free.qualifying.fasterS = 72.0;
        free.qualifying.fasterL = 73.0;
        // Events name their session by its number, here the evening session, not by its id.
        meet.events[1].session = 2;
        MeetEvent result = event(165, 7, Gender::female, Stroke::fly, 100);
        // event() makes entry events, so the kind has to be changed afterwards.
        result.kind = EventKind::result;
        meet.events.push_back(result);
    }

    Meet lc;
    lc.id = fixtureId(entryreports::longCourseMeet);
    lc.name = QStringLiteral("Spring Long Course Championships");
    lc.courseMode = MeetCourseMode{QStringLiteral("L")};
    lc.startDate = fixtureDay(2027, 2, 20);
    lc.endDate = fixtureDay(2027, 2, 21);
    lc.location = QStringLiteral("Aquatic Center");
    lc.createdAt = kStamp;
    lc.events = {event(170, 1, Gender::female, Stroke::free, 1500), event(171, 2, Gender::female, Stroke::im, 400, true),
                 event(172, 3, Gender::male, Stroke::back, 100), event(173, 4, Gender::mixed, Stroke::diving, 1),
                 event(174, 5, Gender::female, Stroke::free, 50)};
    // Index 4 is the 50 free with id 174, so a new event placed before it in the list would shift
    // the cut to another race. Its one cut is for long course.
    lc.events[4].qualifying.fasterL = 30.0;
    db.meets.append(lc);

    constexpr int lcMeet = entryreports::longCourseMeet;
    MeetEntry mile = entry(180, lcMeet, 10, 170, 1, 4);
    // In seconds: 1100.25 is 18:20.25. The second swimmer of the mile has no custom time.
    mile.customTime = 1100.25;
    mile.customCourse = Course::lcm;
    MeetEntry mileTwo = entry(181, lcMeet, 13, 170, 1, 5);
    MeetEntry medley = relayEntry(182, lcMeet, 171, "A", {leg(13), leg(23), leg(10), leg(27)}, 1, 3);
    medley.customTime = 290.5;
    // The B relay names one swimmer and leaves a leg open, so sheets must cope with an incomplete
    // relay.
    MeetEntry medleyB = relayEntry(183, lcMeet, 171, "B", {leg(33), std::nullopt}, 1, 6);
    medleyB.isExhibition = true;
    MeetEntry back = entry(184, lcMeet, 12, 172, 0, 0);
    back.isBonus = true;
    back.isExhibition = true;
    MeetEntry dive = entry(185, lcMeet, 39, 173, 1, 1);
    MeetEntry sprint = entry(186, lcMeet, 10, 174, 2, 3);
    MeetEntry sprintTwo = entry(187, lcMeet, 23, 174, 2, 4);
    MeetEntry sprintThree = entry(188, lcMeet, 33, 174, 2, 5);
    sprintThree.isAlternate = true;
    // Nora swims only relays at this meet.
    MeetEntry relayOnly = entry(189, lcMeet, 27, 0);
    // entry() has turned event 0 into an id, so it is cleared here to leave the swimmer without an
    // event.
    relayOnly.eventID.reset();
    relayOnly.isRelayOnly = true;
    db.entries << mile << mileTwo << medley << medleyB << back << dive << sprint << sprintTwo << sprintThree
               << relayOnly;
    return db;
}

} // namespace qvl::test
