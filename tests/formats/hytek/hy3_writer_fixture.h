/*
 * Builds a complete in-memory team database in its constructor and keeps the teams, meets, events
 * and athletes as members, so tests can refer to them by name. Helper functions make athletes,
 * events, entries and results. Teams, athletes, meets and events are filled in first, because
 * entries and results take their ids and event fields from them. The database lists hold copies,
 * so a test that wants a writer to see a change must edit the database, not the member. Dates and
 * the writing time are fixed, which keeps written dates the same from run to run.
 */
#pragma once

// One small club database for the writer tests: two teams, a yards meet with
// individual, relay, diving and prelim-final events, the club's entries and
// the meet's results (prelims and finals, a swim-off, disqualifications,
// splits, relays), and earlier swims in every course.

#include "model/team_database.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace qvl::test {

inline QDateTime localNoon(int y, int m, int d)
{
    // Noon leaves the calendar day unchanged if a conversion shifts the time by a few hours, which
    // midnight would not.
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

// The moment every golden text is written at.
inline QDateTime writtenAt()
{
    return QDateTime(QDate(2024, 11, 1), QTime(9, 30), Qt::LocalTime);
}

struct WriterFixture {
    TeamDatabase db;
    Team club;  // "SWIM"
    Team other; // "AQUA"
    Meet meet;
    Meet summer; // long course, July
    Meet winter; // short-course metres, the January before
    MeetEvent free100, medleyRelay, dive1m, dive3m, back50, resultOnly;
    Athlete anna, cara, dee, eve, fay, gia;

    WriterFixture()
    {
        db.name = QStringLiteral("Club Records");

        club.code = QStringLiteral("SWIM");
        club.name = QStringLiteral("Swim Club");
        club.lsc = QStringLiteral("MA");
        club.teamType = TeamType::ageGroup;
        club.registration = RegistrationType::uss;
        club.address = QStringLiteral("1 Pool Road");
        club.city = QStringLiteral("Springfield");
        club.state = QStringLiteral("PA");
        club.zip = QStringLiteral("19000");
        club.dayPhone = QStringLiteral("555-0100");
        club.fax = QStringLiteral("555-0199");
        club.email = QStringLiteral("club@example.org");
        other.code = QStringLiteral("AQUA");
        other.name = QStringLiteral("Aqua Team");
        other.teamType = TeamType::highSchool;
        // Copies both teams as they stand. Coaches, athletes and relays below use club.id and
        // other.id, so those ids must not change after this point.
        db.teams = {club, other};

        Coach assistant;
        assistant.teamID = club.id;
        assistant.firstName = QStringLiteral("Al");
        assistant.lastName = QStringLiteral("Assist");
        Coach head;
        head.teamID = club.id;
        head.isHead = true;
        head.firstName = QStringLiteral("Hana");
        head.lastName = QStringLiteral("Head");
        head.phone = QStringLiteral("555-0123");
        head.cell = QStringLiteral("555-0124");
        head.email = QStringLiteral("hana@example.org");
        // The assistant comes before the head coach on purpose of order: code that takes the first
        // coach gets Al Assist, and code that looks for isHead gets Hana Head.
        db.coaches = {assistant, head};

        anna = athlete(QStringLiteral("Baker"), QStringLiteral("Anna"), club, localNoon(2010, 5, 1));
        anna.middleName = QStringLiteral("Lee");
        anna.registrationID = QStringLiteral("050110ANNLBAKE");
        cara = athlete(QStringLiteral("Adams"), QStringLiteral("Cara"), club, localNoon(2011, 11, 20));
        dee = athlete(QStringLiteral("Cole"), QStringLiteral("Dee"), club, std::nullopt);
        // Dee is the one athlete without a birth date, so her age can come only from this field.
        dee.age = 13;
        eve = athlete(QStringLiteral("Adams"), QStringLiteral("Eve"), club, localNoon(2012, 1, 2));
        fay = athlete(QStringLiteral("Diaz"), QStringLiteral("Fay"), club, localNoon(2009, 3, 3));
        fay.preferredName = QStringLiteral("Fa");
        gia = athlete(QStringLiteral("Hall"), QStringLiteral("Gia"), other, localNoon(2010, 8, 8));
        // Tests pick athletes by position, for example 1 for Cara and 5 for Gia, so add new ones
        // at the end.
        db.athletes = {anna, cara, dee, eve, fay, gia};

        meet.name = QStringLiteral("Fall Classic");
        meet.location = QStringLiteral("City Pool");
        meet.startDate = localNoon(2024, 10, 12);
        meet.endDate = localNoon(2024, 10, 13);
        meet.courseMode.raw = QStringLiteral("Y");
        meet.fees.athleteSurcharge = 5;
        meet.eligibility.maxIndividualEntries = 3;
        meet.eligibility.maxRelayEntries = 2;
        meet.eligibility.maxCombinedEntries = 4;
        Session session;
        session.number = 1;
        session.day = 1;
        session.startTime = QStringLiteral("9:00 AM");
        meet.sessions = {session};
        free100 = event(1, Stroke::free, 100);
        free100.fee = 3;
        // Set before the event is copied into meet.events below; a later change to free100 would
        // not reach the meet. The same holds for the other events.
        free100.qualifying.fasterY = 65.5;
        medleyRelay = event(2, Stroke::im, 200);
        // The medley relay is the im stroke with isRelay set; there is no separate stroke value
        // for it here.
        medleyRelay.isRelay = true;
        medleyRelay.fee = 10;
        dive1m = event(3, Stroke::diving, 0);
        // Both diving events have stroke diving and distance 0, so besides the event number only
        // the dive count and board height tell them apart.
        dive1m.numDives = 6;
        dive1m.diveBoard = 1;
        dive3m = event(4, Stroke::diving, 0);
        dive3m.numDives = 11;
        dive3m.diveBoard = 3;
        back50 = event(5, Stroke::back, 50);
        // The age range set here is copied into each back50 result by swim(), so it has to be in
        // place before addResults() runs.
        back50.rounds = QStringLiteral("PF");
        back50.lowAge = 11;
        back50.highAge = 14;
        resultOnly = event(9, Stroke::fly, 50);
        // No entry or result in this fixture refers to this event; it is present only in the
        // meet's event list.
        resultOnly.kind = EventKind::result;
        meet.events = {free100, medleyRelay, dive1m, dive3m, back50, resultOnly};

        summer.name = QStringLiteral("Summer Long Course");
        summer.startDate = summer.endDate = localNoon(2024, 7, 1);
        summer.courseMode.raw = QStringLiteral("L");
        winter.name = QStringLiteral("Winter Metres");
        winter.startDate = winter.endDate = localNoon(2024, 1, 20);
        winter.courseMode.raw = QStringLiteral("S");
        // The events have to be in meet before this copy is made, or the database's meet would
        // lack them.
        db.meets = {meet, summer, winter};

        // Runs last with addResults(), since both read ids from the finished members and fill the
        // remaining database lists.
        addEntries();
        addResults();
    }

    static Athlete athlete(const QString& last, const QString& first, const Team& team,
                           std::optional<QDateTime> birth)
    {
        Athlete a;
        a.lastName = last;
        a.firstName = first;
        a.gender = Gender::female;
        a.teamID = team.id;
        a.birthDate = birth;
        // Stored for everyone, whatever the birth date. Anna, born on 1 May 2010, is 14 at the
        // October 2024 meet while this field says 12, so the two sources of an age give different
        // answers.
        a.age = 12;
        return a;
    }

    static MeetEvent event(qint64 number, Stroke stroke, qint64 distance)
    {
        MeetEvent e;
        e.number = number;
        e.stroke = stroke;
        e.distance = distance;
        e.gender = Gender::female;
        // Matches the number of the single session in the meet.
        e.session = 1;
        return e;
    }

    MeetEntry entry(const Athlete& a, const MeetEvent& e) const
    {
        MeetEntry x;
        x.meetID = meet.id;
        x.eventID = e.id;
        // An individual entry names its athlete and leaves the team unset; relayEntry() does the
        // reverse.
        x.athleteID = a.id;
        return x;
    }

    MeetEntry relayEntry(const QString& letter, const MeetEvent& e, RelayLegs legs) const
    {
        MeetEntry x;
        x.meetID = meet.id;
        x.eventID = e.id;
        x.teamID = club.id;
        x.isRelay = true;
        x.relayLetter = letter;
        x.relayLegs = std::move(legs);
        return x;
    }

    SwimResult swim(const Athlete& a, const Meet& m, const MeetEvent& e, Course course, double time) const
    {
        // Round, status, place and splits keep their defaults here, so callers set them for
        // prelims, swim-offs and disqualifications. Event fields are copied by value, and the
        // event is recorded by number rather than by id.
        SwimResult r;
        r.meetID = m.id;
        r.athleteID = a.id;
        r.teamID = a.teamID;
        r.eventNumber = e.number;
        r.gender = e.gender;
        r.stroke = e.stroke;
        r.distance = e.distance;
        r.lowAge = e.lowAge;
        r.highAge = e.highAge;
        r.course = course;
        r.time = time;
        return r;
    }

    void addEntries()
    {
        // Anna's 100 free comes from her long-course swim in July.
        MeetEntry annaFree = entry(anna, free100);
        annaFree.heat = 2;
        annaFree.lane = 4;
        MeetEntry caraFree = entry(cara, free100);
        // A time of her own, whereas Anna's entry in the same event has none and must get it from
        // her earlier swims.
        caraFree.customTime = 58.5;
        caraFree.heat = 2;
        caraFree.lane = 5;
        caraFree.isExhibition = true;
        MeetEntry caraBack = entry(cara, back50);
        caraBack.isScratched = false;
        MeetEntry deeBack = entry(dee, back50);
        deeBack.isScratched = true;
        MeetEntry fay1 = entry(fay, dive1m);
        MeetEntry fay3 = entry(fay, dive3m);
        // The third leg is left open on purpose of the data: a relay can have a gap between named
        // swimmers, and Eve must stay in fourth place.
        MeetEntry relayA = relayEntry(QStringLiteral("A"), medleyRelay, {anna.id, cara.id, std::nullopt, eve.id});
        relayA.heat = 1;
        relayA.lane = 3;
        MeetEntry relayB = relayEntry(QStringLiteral("B"), medleyRelay, {dee.id});
        relayB.customTime = 130.25;
        // The time is in short-course metres although the meet is in yards, so the course has to
        // travel with it.
        relayB.customCourse = Course::scm;
        // Gia swims for the other team, so the meet's entries are not the club's alone.
        MeetEntry giaFree = entry(gia, free100);
        // Listed in an order the writer must sort: back before free.
        db.entries = {caraBack, relayB, annaFree, caraFree, deeBack, fay3, fay1, relayA, giaFree};
    }

    void addResults()
    {
        // Earlier swims in every course.
        SwimResult annaLong = swim(anna, summer, free100, Course::lcm, 60.0);
        // Splits are running totals: 29.0 at the halfway mark and 60.0 at the finish, so the
        // second half took 31.0.
        annaLong.splits = {29.0, 60.0};
        SwimResult annaSlowerLong = swim(anna, summer, free100, Course::lcm, 61.0);
        SwimResult annaMetres = swim(anna, winter, free100, Course::scm, 59.3);
        annaMetres.round = Round::prelim;
        SwimResult annaFree400 = swim(anna, winter, free100, Course::scy, 280.5);
        // Overwrites the winter id that swim() stored. The new id matches no meet in the database,
        // so nothing can be looked up for this swim, its date included.
        annaFree400.meetID = QUuid::createUuid(); // a meet the database lost
        annaFree400.distance = 400;
        annaFree400.eventNumber = 11;
        SwimResult clubRelay = swim(anna, summer, medleyRelay, Course::scy, 115.0);
        // swim() needs an athlete and filled in Anna's id; clearing it leaves a result that
        // belongs to the team alone.
        clubRelay.athleteID.reset();
        clubRelay.teamID = club.id;
        clubRelay.isRelay = true;
        SwimResult fasterRelay = clubRelay;
        // The copy brought the id along, so a new one is needed to keep the two relays distinct.
        fasterRelay.id = QUuid::createUuid();
        fasterRelay.time = 112.0;

        // The meet itself.
        SwimResult annaFinal = swim(anna, meet, free100, Course::scy, 57.1);
        annaFinal.place = 1;
        annaFinal.points = 20;
        annaFinal.heat = 2;
        annaFinal.lane = 4;
        annaFinal.splits = {27.0, 57.1};
        SwimResult caraPrelim = swim(cara, meet, back50, Course::scy, 30.0);
        caraPrelim.round = Round::prelim;
        caraPrelim.place = 3;
        caraPrelim.placeInHeat = 1;
        caraPrelim.heat = 1;
        caraPrelim.lane = 4;
        caraPrelim.points = 0;
        SwimResult caraFinal = swim(cara, meet, back50, Course::scy, 29.5);
        caraFinal.place = 2;
        caraFinal.points = 16;
        // One split that is not the final time of 29.5, unlike the other split lists, which end
        // with the result's own time.
        caraFinal.splits = {14.2};
        SwimResult deePrelim = swim(dee, meet, back50, Course::scy, 30.0);
        deePrelim.round = Round::prelim;
        // Dee ties with Cara at 30.0 and both hold place 3, which is what the swim-off results
        // below settle: Cara wins in 29.9, and Dee is disqualified.
        deePrelim.place = 3;
        SwimResult caraSwimOff = swim(cara, meet, back50, Course::scy, 29.9);
        caraSwimOff.round = Round::swimOff;
        caraSwimOff.place = 1;
        SwimResult deeSwimOff = swim(dee, meet, back50, Course::scy, 30.1);
        deeSwimOff.round = Round::swimOff;
        deeSwimOff.place = 2;
        deeSwimOff.status = ResultStatus::dq;
        deeSwimOff.dqCode = QStringLiteral("6F");
        deeSwimOff.judgesDecision = QStringLiteral("Non-simultaneous touch");
        SwimResult fayDive = swim(fay, meet, dive1m, Course::scy, 0);
        // A dive has its score here and a time of 0, so a zero time does not by itself mean there
        // is no result.
        fayDive.divePointsTotal = 210.55;
        fayDive.place = 1;
        SwimResult relayFinal = swim(anna, meet, medleyRelay, Course::scy, 110.4);
        relayFinal.athleteID.reset();
        relayFinal.isRelay = true;
        relayFinal.relayLetter = QStringLiteral("A");
        relayFinal.relayLegs = {anna.id, cara.id, std::nullopt, eve.id};
        // Running totals for the whole relay: the second leg took 57.0 - 28.1 = 28.9, and the last
        // value equals the relay's time.
        relayFinal.splits = {28.1, 57.0, 84.9, 110.4};
        relayFinal.place = 1;
        relayFinal.points = 40;
        // The second day of the meet, so this date differs from the meet's start, which stands in
        // for results with no date of their own.
        relayFinal.swimDate = localNoon(2024, 10, 13);
        SwimResult relayB = relayFinal;
        relayB.id = QUuid::createUuid();
        relayB.relayLetter = QStringLiteral("B");
        relayB.relayLegs = {dee.id};
        // The B relay starts as a copy of the A relay, so its splits, time, place and points must
        // be cleared one by one; the swim date stays as copied.
        relayB.splits.clear();
        relayB.status = ResultStatus::dfs;
        relayB.time = 0;
        relayB.place = 0;
        relayB.points = 0;
        relayB.judgesDecision = QStringLiteral("Not written for relays");
        SwimResult giaFree = swim(gia, meet, free100, Course::scy, 59.0);
        giaFree.place = 2;
        giaFree.isExhibition = true;
        db.results = {annaLong, annaSlowerLong, annaMetres, annaFree400, clubRelay, fasterRelay,
                      annaFinal, caraPrelim, caraFinal, deePrelim, caraSwimOff, deeSwimOff,
                      fayDive, relayFinal, relayB, giaFree};
    }

    // The meet's own results, in database order.
    QList<SwimResult> meetResults() const
    {
        QList<SwimResult> out;
        for (const SwimResult& r : db.results) {
            // Compares ids, so the six earlier swims are left out and ten remain in a freshly
            // built fixture. It reads db.results at the time of the call, so changes a test has
            // made are included.
            if (r.meetID == meet.id)
                out.append(r);
        }
        return out;
    }
};

} // namespace qvl::test
