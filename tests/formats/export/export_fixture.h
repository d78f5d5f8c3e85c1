/*
 * Supplies the fixed data and the fixed moments that the export tests compare their texts with.
 * The constructor fills the named members in an order in which each can use the ids of earlier
 * ones, teams before athletes and events before results, and then copies them into db. The members
 * stay usable after that, for their ids for instance, but changing one does not change its copy in
 * db. Most values are chosen for one cell of the expected tables, so a change here usually needs
 * one there.
 */
#pragma once

// A small database with every table the exports write filled: two teams, two
// athletes, a meet with entry, relay-result and diving events, results of
// every round (relays, a diving score, a team the index lacks, broken
// splits), entries, records, two standard sets of two and four designators,
// codes, journal and attendance.

#include "model/team_database.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace qvl::test {

// Noon is far from both ends of the day, so a shift of a few hours between time zones leaves the
// date the same.
inline QDateTime localNoon(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::LocalTime);
}

// The moment the files are made in the tests: 5 March 2024.
inline QDateTime exportedAt()
{
    // Its day appears in the package's file name.
    return QDateTime(QDate(2024, 3, 5), QTime(9, 30), Qt::LocalTime);
}

struct ExportFixture {
    TeamDatabase db;
    Team shk, aqua;
    Athlete anna, ben;
    Meet spring, summer;
    MeetEvent free100, medleyRelay, diving;
    SwimResult annaFinal, annaPrelim, lostRelay, sharksRelay, benDive, strayIndividual, otherMeet;
    // Ids that no team or athlete in db has, so a lookup must fail. They are random and differ
    // from run to run; expected texts must not contain them.
    QUuid unknownTeam = QUuid::createUuid();
    QUuid unknownAthlete = QUuid::createUuid();

    ExportFixture()
    {
        // The colon and blanks are characters that the file name replaces.
        db.name = QStringLiteral("Sharks: 2024 Season");

        shk.code = QStringLiteral("SHK");
        shk.name = QStringLiteral("Sharks");
        shk.shortName = QStringLiteral("Sharks");
        shk.lsc = QStringLiteral("PV");
        shk.teamType = TeamType::ageGroup;
        shk.registration = RegistrationType::uss;
        shk.address = QStringLiteral("1 Pool Rd");
        shk.city = QStringLiteral("Springfield");
        shk.state = QStringLiteral("PA");
        shk.zip = QStringLiteral("19000");
        shk.dayPhone = QStringLiteral("555-0100");
        shk.email = QStringLiteral("coach@shk.org");
        aqua.code = QStringLiteral("AQUA");
        // The comma makes the writer quote this cell. Short name, LSC and address stay unset here
        // to give empty cells.
        aqua.name = QStringLiteral("Aqua, Inc.");
        aqua.teamType = TeamType::highSchool;
        aqua.registration = RegistrationType::other;
        // These are copies, so fields have to be set before this line to reach the database. The
        // same holds for the other lists below.
        db.teams = {shk, aqua};

        anna.lastName = QStringLiteral("Baker");
        anna.firstName = QStringLiteral("Anna");
        // The tables show just the initial: "Baker, Anna L".
        anna.middleName = QStringLiteral("Lee");
        anna.gender = Gender::female;
        // She turns 14 on the very day of exportedAt(), which matches the age set below.
        anna.birthDate = localNoon(2010, 3, 5);
        anna.age = 14;
        anna.teamID = shk.id;
        ben.lastName = QStringLiteral("Cole");
        ben.firstName = QStringLiteral("Ben");
        // Replaces the first name in the tables: "Cole, Benny".
        ben.preferredName = QStringLiteral("Benny");
        ben.gender = Gender::male;
        ben.age = 15;
        ben.teamID = aqua.id;
        db.athletes = {anna, ben};

        // The age-up date stays unset for this meet, so meets.csv has to fall back on the start;
        // the second meet has one of its own.
        spring.name = QStringLiteral("Spring Open: Day 1");
        spring.startDate = localNoon(2024, 3, 8);
        spring.endDate = localNoon(2024, 3, 10);
        spring.courseMode.raw = QStringLiteral("Y");
        spring.location = QStringLiteral("Aquatic Center");
        spring.city = QStringLiteral("Springfield");
        spring.state = QStringLiteral("PA");
        spring.meetTypeCode = QStringLiteral("INV");
        spring.sanction = QStringLiteral("PV-24-01");

        free100.kind = EventKind::entry;
        free100.number = 1;
        free100.gender = Gender::female;
        free100.stroke = Stroke::free;
        free100.distance = 100;
        // A lower limit of 0 means no limit and gives "10 & Under".
        free100.lowAge = 0;
        free100.highAge = 10;
        free100.session = 1;
        free100.fee = 5;
        free100.qualifying.fasterY = 75.5;
        // The one event of this kind; it gives the R in the Kind column, the others give E.
        medleyRelay.kind = EventKind::result;
        medleyRelay.number = 2;
        medleyRelay.letter = QStringLiteral("A");
        medleyRelay.gender = Gender::mixed;
        medleyRelay.isRelay = true;
        // Together with isRelay this stroke is named "Medley", not an individual medley.
        medleyRelay.stroke = Stroke::im;
        medleyRelay.distance = 200;
        medleyRelay.lowAge = 11;
        medleyRelay.highAge = 12;
        medleyRelay.session = 2;
        medleyRelay.fee = 12.5;
        medleyRelay.qualifying.fasterY = 150;
        diving.kind = EventKind::entry;
        diving.number = 3;
        diving.gender = Gender::male;
        diving.stroke = Stroke::diving;
        diving.distance = 0;
        diving.lowAge = 13;
        // 109 stands for no upper limit and gives "13 & Over".
        diving.highAge = 109;
        diving.session = 0;
        diving.fee = 0;
        // The copies keep the ids, so results and entries below can refer to free100, medleyRelay
        // and diving.
        spring.events = {free100, medleyRelay, diving};

        summer.name = QStringLiteral("Summer Champs");
        summer.startDate = localNoon(2024, 7, 12);
        summer.endDate = localNoon(2024, 7, 14);
        summer.ageUpDate = localNoon(2024, 6, 30);
        summer.courseMode.raw = QStringLiteral("L");
        // meets.csv has no column for the country, so this value must not appear there.
        summer.country = QStringLiteral("USA");
        db.meets = {spring, summer};

        annaFinal.meetID = spring.id;
        annaFinal.eventID = free100.id;
        annaFinal.eventNumber = 1;
        annaFinal.athleteID = anna.id; // no team of its own: the athlete's
        annaFinal.gender = Gender::female;
        annaFinal.distance = 100;
        annaFinal.highAge = 10;
        annaFinal.round = Round::final;
        // Just below the rounding limit: 59.99. The prelim time of 59.996 rounds up and passes the
        // minute: 1:00.00.
        annaFinal.time = 59.994;
        annaFinal.place = 1;
        annaFinal.points = 20;
        annaFinal.heat = 3;
        annaFinal.lane = 4;
        annaFinal.ageAtMeet = 14;
        annaFinal.swimDate = localNoon(2024, 3, 8);
        annaFinal.splits = {29.5, 59.994};

        annaPrelim = annaFinal;
        // The copy brought the id along. Without a new one, two results would share it and a
        // lookup by id could not tell them apart. Fields not set again, such as meet, event,
        // athlete and age, stay as in the final.
        annaPrelim.id = QUuid::createUuid();
        annaPrelim.round = Round::prelim;
        annaPrelim.time = 59.996;
        annaPrelim.place = 0;
        annaPrelim.points = 12.5;
        annaPrelim.heat = 0;
        annaPrelim.lane = 0;
        annaPrelim.isExhibition = true;
        // Gives L in the Leg column.
        annaPrelim.legType = LegType::leadOff;
        // Clears the date copied from the final, so the Date cell is blank.
        annaPrelim.swimDate.reset();
        // Three values that are no valid splits, then a good one: it must stay fourth, behind
        // three dashes.
        annaPrelim.splits = {0, -1, 1000000, 30.25};

        lostRelay.meetID = spring.id;
        lostRelay.eventNumber = 2;
        // No team has this id, so the relay's name is a blank and its letter: " A".
        lostRelay.teamID = unknownTeam;
        lostRelay.isRelay = true;
        lostRelay.relayLetter = QStringLiteral("A");
        lostRelay.gender = Gender::mixed;
        lostRelay.stroke = Stroke::im;
        lostRelay.distance = 200;
        lostRelay.round = Round::semi;
        // One thousandth below the hour: rounding carries through seconds and minutes to
        // 1:00:00.00.
        lostRelay.time = 3599.999;

        sharksRelay.meetID = spring.id;
        sharksRelay.eventNumber = 4;
        sharksRelay.teamID = shk.id;
        sharksRelay.isRelay = true;
        sharksRelay.relayLetter = QStringLiteral("B");
        sharksRelay.gender = Gender::female;
        sharksRelay.stroke = Stroke::free;
        sharksRelay.distance = 200;
        sharksRelay.round = Round::swimOff;
        // No time, but a status: the Time cell is empty and the Status cell reads DQ.
        sharksRelay.time = 0;
        sharksRelay.status = ResultStatus::dq;

        benDive.meetID = spring.id;
        benDive.eventID = diving.id;
        benDive.eventNumber = 3;
        benDive.athleteID = ben.id;
        benDive.teamID = aqua.id;
        benDive.gender = Gender::male;
        benDive.stroke = Stroke::diving;
        benDive.distance = 0;
        benDive.course = Course::scm;
        benDive.round = Round::timeTrial;
        // The score has its own field and the time is not set; results.csv puts 245.5 into the
        // Time column because the stroke is diving.
        benDive.divePointsTotal = 245.5;
        benDive.place = 2;
        benDive.ageAtMeet = 15;

        // No team of its own, and an athlete the database lacks.
        strayIndividual.meetID = spring.id;
        // Gender, stroke and course are left at their defaults, which show as M, Freestyle and Y
        // in the expected row.
        strayIndividual.eventNumber = 1;
        strayIndividual.athleteID = unknownAthlete;
        strayIndividual.distance = 50;
        strayIndividual.time = 30;

        otherMeet = strayIndividual;
        otherMeet.id = QUuid::createUuid();
        // A fresh id that belongs to no meet in db. This row differs from the one before it just
        // in the blank Meet cell.
        otherMeet.meetID = QUuid::createUuid();

        // The rows of results.csv come in this order, so moving an item changes the expected text.
        db.results = {annaFinal, annaPrelim, lostRelay, sharksRelay, benDive, strayIndividual, otherMeet};

        MeetEntry annaEntry;
        annaEntry.meetID = spring.id;
        annaEntry.eventID = free100.id;
        annaEntry.athleteID = anna.id;
        // Set to 0, which is not the same as unset: it gives NT, while the third entry never sets
        // it and gives a blank.
        annaEntry.customTime = 0;
        annaEntry.isAlternate = true;
        annaEntry.heat = 2;
        annaEntry.lane = 3;
        MeetEntry relayEntry;
        relayEntry.meetID = spring.id;
        relayEntry.eventID = medleyRelay.id;
        relayEntry.teamID = shk.id;
        relayEntry.isRelay = true;
        relayEntry.relayLetter = QStringLiteral("A");
        // The second leg is empty and the third names an athlete the database lacks. Both show as
        // a dash, and Ben stays in fourth place.
        relayEntry.relayLegs = {anna.id, std::nullopt, unknownAthlete, ben.id};
        relayEntry.customTime = 150.25;
        relayEntry.isExhibition = true;
        MeetEntry lostEntry;
        lostEntry.meetID = spring.id;
        // An id without an event, so the Event cell is blank. With the unknown athlete this entry
        // has nothing but its meet to show.
        lostEntry.eventID = QUuid::createUuid();
        lostEntry.athleteID = unknownAthlete;
        db.entries = {annaEntry, relayEntry, lostEntry};

        RecordSet records;
        records.name = QStringLiteral("Pool Records");
        records.course = Course::lcm;
        RecordRow fifty;
        fifty.gender = Gender::female;
        fifty.stroke = Stroke::free;
        fifty.distance = 50;
        fifty.lowAge = 0;
        fifty.highAge = 10;
        // Three decimals, to show that records are cut to hundredths as well: 28.12.
        fifty.time = 28.123;
        fifty.holder = QStringLiteral("Anna Baker");
        fifty.date = localNoon(2023, 7, 1);
        fifty.team = QStringLiteral("SHK");
        fifty.lsc = QStringLiteral("PV");
        RecordRow relay;
        relay.gender = Gender::male;
        relay.stroke = Stroke::im;
        relay.distance = 400;
        relay.isRelay = true;
        relay.lowAge = 15;
        relay.highAge = 109;
        relay.time = 245.67;
        // The quotes must be doubled inside a quoted cell.
        relay.holder = QStringLiteral("Sharks \"A\"");
        relay.team = QStringLiteral("SHK");
        // Gives N in the Leg column, next to the L of Anna's prelim.
        relay.legType = LegType::nonLeadOff;
        records.rows = {fifty, relay};
        db.recordSets = {records};

        TimeStandardSet motivational;
        motivational.name = QStringLiteral("Motivational");
        // Two designators here and four in the next set, so the header needs four columns while
        // these rows keep two.
        motivational.designators = {Designator{QUuid::createUuid(), QStringLiteral("B"), QStringLiteral("B time")},
                                    Designator{QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("A time")}};
        StandardRow girls;
        girls.gender = Gender::female;
        girls.stroke = Stroke::free;
        girls.distance = 100;
        girls.lowAge = 11;
        girls.highAge = 12;
        // One list per course, in the order Y, S, L, with one time per designator. The lists may
        // be short: S has none and gives two blanks, L has 90 (1:30.00) and a blank for the
        // second.
        girls.faster = {{80, 75}, {}, {90}};
        motivational.rows = {girls};
        TimeStandardSet champs;
        champs.name = QStringLiteral("Champs");
        for (const char* code : {"D1", "D2", "D3", "D4"})
            champs.designators.push_back(Designator{QUuid::createUuid(), QString::fromLatin1(code), QString()});
        StandardRow boys;
        boys.gender = Gender::male;
        boys.stroke = Stroke::back;
        boys.distance = 200;
        boys.lowAge = 0;
        // 0 to 99 covers all ages and reads "Open".
        boys.highAge = 99;
        // The 0 in third place means no time and leaves a blank cell between 2:20.00 and 2:00.00.
        boys.faster = {{150, 140, 0, 120}}; // no lists for the metre courses
        champs.rows = {boys};
        db.standards = {motivational, champs};

        // The third code is made of blanks and a semicolon, characters that a comma-separated file
        // can hold without quotes.
        db.codes = {Code{QUuid::createUuid(), CodeType::group, QStringLiteral("SR"), QStringLiteral("Senior")},
                    Code{QUuid::createUuid(), CodeType::schoolYear, QStringLiteral("9"),
                         QStringLiteral("Freshman, first year")},
                    Code{QUuid::createUuid(), CodeType::meetType, QStringLiteral("   "), QStringLiteral(";")}};

        JournalEntry note;
        note.date = localNoon(2024, 3, 1);
        // Looks like a spreadsheet formula; the export must write it unchanged.
        note.title = QStringLiteral("=SUM(A1)");
        note.category = QStringLiteral("Plan");
        // A line break and quotes in one text, so the cell must be quoted and its quotes doubled.
        // The CR LF in it must not end the record.
        note.text = QStringLiteral("Line one\r\nline \"two\"");
        // journal.csv has no column for the athlete, so this link does not show there.
        note.athleteID = anna.id;
        db.journal = {note};

        // Present and absent, with and without yardage and notes. The second record names the
        // unknown athlete, who shows as a dash.
        db.attendance = {AttendanceRecord(QUuid::createUuid(), localNoon(2024, 3, 2), anna.id, true, 3000,
                                          std::nullopt, QStringLiteral("ok")),
                         AttendanceRecord(QUuid::createUuid(), localNoon(2024, 3, 3), unknownAthlete, false, 0,
                                          QUuid::createUuid(), QString())};
    }
};

} // namespace qvl::test
