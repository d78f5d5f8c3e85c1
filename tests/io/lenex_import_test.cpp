// Importing LENEX results into a database: the meet, teams, events and
// athletes each result needs, swims with splits and relay legs, and a second
// import that adds nothing.

#include "io/import/lenex_import.h"

#include "formats/lenex/lenex_meet.h"
#include "io/import/lenex_import_run.h"
#include "model/database_index.h"
#include "model/swim_time.h"
#include "platform/error.h"
#include "store/backups/zip_writer.h"

#include "common/peak_memory.h"
#include "common/qstring_printer.h"
#include "common/test_support.h"
#include "io_fixture.h"

#include <QElapsedTimer>
#include <QHash>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace qvl {
namespace lenex_import_test {
namespace {

using test::localDay;

// A 100 by a female swimmer called Ann, born 6 May 2010, on 1 March 2024. Two swims built with the
// same last name therefore carry the same name, gender and birth date. Stroke, round, status and
// the relay fields keep their defaults, so a test sets just what it examines.
LenexResult swim(const QString& last, qint64 number, double time, const QString& teamCode = QStringLiteral("SWM"))
{
    LenexResult r;
    r.teamCode = teamCode;
    r.teamName = QStringLiteral("Swim Club");
    r.lastName = last;
    r.firstName = QStringLiteral("Ann");
    r.gender = Gender::female;
    r.birthDate = localDay(2010, 5, 6);
    r.distance = 100;
    r.eventNumber = number;
    r.eventGender = Gender::female;
    r.time = time;
    r.swimDate = localDay(2024, 3, 1);
    return r;
}

// The start day equals the day swim() gives its results. The results are taken by value and moved
// in, so an empty list can be passed for a meet without swims.
LenexMeet fileMeet(std::vector<LenexResult> results, const QString& name = QStringLiteral("Spring Open"))
{
    LenexMeet meet;
    meet.name = name;
    meet.city = QStringLiteral("Bern");
    meet.course = Course::scm;
    meet.startDate = localDay(2024, 3, 1);
    meet.endDate = localDay(2024, 3, 2);
    meet.results = std::move(results);
    return meet;
}

// ASSERT_EQ needs a void function, so a wrong count is recorded here and the test goes on. The
// reference points into db.meets and holds until that list changes.
const Meet& onlyMeet(const TeamDatabase& db)
{
    EXPECT_EQ(db.meets.size(), 1);
    return db.meets.front();
}

TEST(LenexImport, MeetChoice)
{
    // A file without results still yields its meet.
    {
        TeamDatabase db;
        const ImportReport report = importLenexResults(fileMeet({}), QStringLiteral("a.lef"), db, ImportOptions{});
        EXPECT_EQ(report.kind, QStringLiteral("Meet Results (Lenex)"));
        EXPECT_EQ(report.fileName, QStringLiteral("a.lef"));
        EXPECT_EQ(report.meetsAdded, 1);
        EXPECT_EQ(report.summaryText(), QStringLiteral("1 meet"));
        const Meet& meet = onlyMeet(db);
        EXPECT_EQ(meet.name, QStringLiteral("Spring Open"));
        EXPECT_EQ(meet.location, QStringLiteral("Bern"));
        EXPECT_EQ(meet.courseMode.raw, QStringLiteral("S"));
    }
    // Unnamed and undated: "Imported Meet" today, found again the second time.
    {
        TeamDatabase db;
        LenexMeet unnamed = fileMeet({}, QString());
        unnamed.startDate.reset();
        unnamed.endDate.reset();
        importLenexResults(unnamed, QStringLiteral("a.lef"), db, ImportOptions{});
        const ImportReport again = importLenexResults(unnamed, QStringLiteral("a.lef"), db, ImportOptions{});
        EXPECT_EQ(again.meetsAdded, 0);
        const Meet& meet = onlyMeet(db);
        EXPECT_EQ(meet.name, QStringLiteral("Imported Meet"));
        EXPECT_EQ(meet.startDate.date(), QDate::currentDate());
        // A missing end day is filled from the start day, so the meet lasts one day.
        EXPECT_EQ(meet.endDate, meet.startDate);
    }
    // Same name in other letter case: the same day reuses, another day not.
    {
        TeamDatabase db;
        importLenexResults(fileMeet({}, QStringLiteral("SPRING open")), QStringLiteral("a.lef"), db, ImportOptions{});
        // The file name differs too, "a.lef" and then "b.lef", so it plays no part in finding the
        // meet.
        EXPECT_EQ(importLenexResults(fileMeet({}), QStringLiteral("b.lef"), db, ImportOptions{}).meetsAdded, 0);
        LenexMeet later = fileMeet({});
        // The end day stays at 2 March and the name is the same, so the start day alone is enough
        // to make this another meet.
        later.startDate = localDay(2024, 3, 8);
        EXPECT_EQ(importLenexResults(later, QStringLiteral("c.lef"), db, ImportOptions{}).meetsAdded, 1);
        EXPECT_EQ(db.meets.size(), 2);
    }
    // A target meet takes the swims whatever its name and dates.
    {
        TeamDatabase db;
        Meet target;
        target.name = QStringLiteral("Mine");
        target.startDate = localDay(2020, 1, 1);
        db.meets.append(target);
        ImportOptions options;
        // The meet stored in db has the same id as the local one, which is why the id can still be
        // read from target after the append.
        options.targetMeetID = target.id;
        const ImportReport report =
            importLenexResults(fileMeet({swim(QStringLiteral("Lee"), 1, 60)}), QStringLiteral("a.lef"), db, options);
        EXPECT_EQ(report.meetsAdded, 0);
        ASSERT_EQ(db.results.size(), 1);
        // The swim is linked to the 2020 meet "Mine" although the file says "Spring Open" in 2024.
        EXPECT_EQ(db.results[0].meetID, target.id);
    }
}

// The first database shows the filter on one team code, the second how a team is made when its
// code, its name or both are missing.
TEST(LenexImport, TeamsByCodeAndName)
{
    TeamDatabase db;
    LenexResult upper = swim(QStringLiteral("Lee"), 1, 60, QStringLiteral("SWM"));
    LenexResult other = swim(QStringLiteral("Ray"), 1, 61, QStringLiteral("OTH"));
    ImportOptions options;
    // Lower case on purpose: the filter has to match the file's "SWM" whatever the letter case.
    options.onlyTeamCode = QStringLiteral("swm");
    ImportReport report = importLenexResults(fileMeet({upper, other}), QStringLiteral("a.lef"), db, options);
    EXPECT_EQ(report.resultsAdded, 1);
    // One team and one athlete: the swim of OTH is filtered out before its team or swimmer is
    // made.
    EXPECT_EQ(report.teamsAdded, 1);
    EXPECT_EQ(report.athletesAdded, 1);
    EXPECT_EQ(db.teams.size(), 1);

    TeamDatabase db2;
    LenexResult noCode = swim(QStringLiteral("Kim"), 1, 62, QString());
    noCode.teamName = QStringLiteral("Sharks Swim");
    LenexResult noName = swim(QStringLiteral("Day"), 1, 63, QStringLiteral("ABC"));
    noName.teamName.clear();
    // With neither code nor name there is nothing to make a team from, so the swim is still
    // imported but has no team.
    LenexResult neither = swim(QStringLiteral("Fox"), 1, 64, QString());
    neither.teamName.clear();
    report = importLenexResults(fileMeet({noCode, noName, neither}), QStringLiteral("a.lef"), db2, ImportOptions{});
    EXPECT_EQ(report.teamsAdded, 2);
    ASSERT_EQ(db2.teams.size(), 2);
    // The missing code is taken from the name, here its first five letters in upper case: "Sharks
    // Swim" gives "SHARK".
    EXPECT_EQ(db2.teams[0].code, QStringLiteral("SHARK"));
    EXPECT_EQ(db2.teams[0].name, QStringLiteral("Sharks Swim"));
    // The other way round, a missing name is filled with the code.
    EXPECT_EQ(db2.teams[1].name, QStringLiteral("ABC"));
    EXPECT_EQ(report.resultsAdded, 3);
    EXPECT_FALSE(db2.results[2].teamID.has_value());
    // Clubs, never school teams, whatever the database's default type.
    ASSERT_EQ(db2.preferences.defaultTeamType, TeamType::highSchool);
    for (const Team& team : db2.teams)
        EXPECT_EQ(team.teamType, TeamType::ageGroup) << team.name.toStdString();
}

// Five results numbered 4, 40, 41, 0 and 7 go through one import. The numbers are chosen so that
// the event each swim ends up under tells which rule was used.
TEST(LenexImport, EventsForSwimOffsNumberlessAndOpenAges)
{
    TeamDatabase db;
    LenexResult final = swim(QStringLiteral("Lee"), 4, 60);
    LenexResult swimOff = swim(QStringLiteral("Lee"), 40, 59.5);
    // Same distance, stroke and gender as the final of event 4 but another number, so it can be
    // matched by its race and not by its number.
    swimOff.round = Round::swimOff;
    swimOff.points = 300;
    swimOff.place = 1;
    LenexResult lonelySwimOff = swim(QStringLiteral("Lee"), 41, 30);
    lonelySwimOff.round = Round::swimOff;
    // No other result in the file is a 50, so this swim-off finds no race to join.
    lonelySwimOff.distance = 50;
    lonelySwimOff.points = 200;
    LenexResult numberless = swim(QStringLiteral("Ray"), 0, 70);
    // Backstroke sets this race apart from the other 100s in the file, so the swim needs an event
    // of its own.
    numberless.stroke = Stroke::back;
    LenexResult old = swim(QStringLiteral("Old"), 7, 80);
    old.highAge = 99;
    const ImportReport report =
        importLenexResults(fileMeet({final, swimOff, lonelySwimOff, numberless, old}), QStringLiteral("a.lef"), db,
                           ImportOptions{});
    const Meet& meet = onlyMeet(db);
    const auto eventOf = [&](qint64 number) {
        // Gives an iterator into meet.events, and cend() when no event has the number, which must
        // not be dereferenced.
        return std::find_if(meet.events.cbegin(), meet.events.cend(), [&](const MeetEvent& e) { return e.number == number; });
    };
    // The stored swims follow the order of the file's list, so index 1 below is the swim-off, 2
    // the lonely one, 3 the numberless one and 4 the swim with a top age.
    ASSERT_EQ(db.results.size(), 5);
    // The swim-off goes under the one event of its race, with no points.
    EXPECT_EQ(db.results[1].eventID, eventOf(4)->id);
    // The swim takes the number of the event it joined, so 40 appears nowhere in the database.
    EXPECT_EQ(db.results[1].eventNumber, 4);
    EXPECT_EQ(db.results[1].round, Round::swimOff);
    // The file gave 300 points. A swim-off scores nothing, so they are set to zero rather than
    // carried over.
    EXPECT_EQ(db.results[1].points, 0.0);
    // One without a matching race makes an event of its own number.
    ASSERT_NE(eventOf(41), meet.events.cend());
    EXPECT_EQ(db.results[2].eventID, eventOf(41)->id);
    EXPECT_EQ(db.results[2].points, 0.0);
    // A numberless result gets the next number; the swim keeps 0.
    ASSERT_NE(eventOf(42), meet.events.cend());
    // The highest number in use is 41, so the event becomes 42. The swim itself still says 0 and
    // finds its event through eventID alone.
    EXPECT_EQ(db.results[3].eventNumber, 0);
    EXPECT_EQ(db.results[3].eventID, eventOf(42)->id);
    // A top age of 99: the event and the swim keep the file's.
    EXPECT_EQ(eventOf(7)->highAge, 99);
    EXPECT_EQ(db.results[4].highAge, 99);
    // Events 4, 41, 42 and 7. The swim-off numbered 40 joined event 4 and added none.
    EXPECT_EQ(report.eventsAdded, 4);
    // A swim-off is not a round of the programme: even event 41, which exists because of one, has
    // the single round "F".
    EXPECT_TRUE(std::all_of(meet.events.cbegin(), meet.events.cend(),
                            [](const MeetEvent& e) { return e.kind == EventKind::result && e.rounds == QLatin1String("F"); }));
}

// The first result sets nearly every field to a value of its own, so a field left out or swapped
// with another shows up. The second has no swim date and shows where the date then comes from.
TEST(LenexImport, SwimFields)
{
    TeamDatabase db;
    LenexResult r = swim(QStringLiteral("Lee"), 1, 62.34);
    // A disqualified swim keeps its time, place and points; the status does not clear them.
    r.status = ResultStatus::dq;
    r.place = 3;
    r.heat = 2;
    r.lane = 5;
    r.points = 412.5;
    r.round = Round::prelim;
    r.lowAge = 11;
    r.highAge = 12;
    r.isExhibition = true;
    r.license = QStringLiteral("REG1");
    // The second split is the finish itself, 62.34 at 100, so the stored list must not gain the
    // final time a second time.
    r.splits = {30.1, 62.34};
    r.splitDistances = {50, 100};
    LenexResult undated = swim(QStringLiteral("Ray"), 2, 70);
    undated.swimDate.reset();
    importLenexResults(fileMeet({r, undated}), QStringLiteral("a.lef"), db, ImportOptions{});
    ASSERT_EQ(db.results.size(), 2);
    const SwimResult& s = db.results[0];
    EXPECT_EQ(s.time, 62.34);
    EXPECT_EQ(s.status, ResultStatus::dq);
    // Comparing tuples checks the three numbers at once, and a failure prints them side by side,
    // which shows a swap. The qint64 casts match the type of the fields.
    EXPECT_EQ(std::make_tuple(s.place, s.heat, s.lane), std::make_tuple(qint64(3), qint64(2), qint64(5)));
    EXPECT_EQ(s.points, 412.5);
    EXPECT_EQ(s.round, Round::prelim);
    EXPECT_EQ(s.course, Course::scm);
    EXPECT_EQ(std::make_pair(s.lowAge, s.highAge), std::make_pair(qint64(11), qint64(12)));
    EXPECT_TRUE(s.isExhibition);
    EXPECT_EQ(s.splits, (std::vector<double>{30.1, 62.34}));
    EXPECT_EQ(s.gender, Gender::female);
    // Age on the meet's start day: born 6 May 2010, swum 1 March 2024.
    EXPECT_EQ(s.ageAtMeet, 13);
    ASSERT_EQ(db.athletes.size(), 2);
    // The licence belongs to the swimmer, so it goes to the athlete's registration and not to the
    // swim.
    EXPECT_EQ(db.athletes[0].registrationID, QStringLiteral("REG1"));
    // A swim without a date is put on the first day of the meet.
    EXPECT_EQ(db.results[1].swimDate, onlyMeet(db).startDate);

    // The options can mark every swim exhibition and leave splits out.
    TeamDatabase other;
    ImportOptions options;
    options.markImportedAsExhibition = true;
    options.includeSplits = false;
    importLenexResults(fileMeet({undated, r}), QStringLiteral("a.lef"), other, options);
    // The file marks r as exhibition itself, so the undated swim is the one that proves the first
    // option. Only r has splits, so it is the one that proves the second.
    for (const SwimResult& each : other.results) {
        EXPECT_TRUE(each.isExhibition);
        EXPECT_TRUE(each.splits.empty());
    }
}

// The database is empty, so no swimmer of the file can be on the roster. An individual swim means
// nothing without its athlete and is dropped, while a relay is kept with the names of its legs as
// text.
TEST(LenexImport, AthletesNotOnTheRoster)
{
    TeamDatabase db;
    ImportOptions options;
    options.addNewAthletes = false;
    // A relay result has no swimmer of its own, hence the empty last name; its swimmers are in
    // relayLegs.
    LenexResult relay = swim(QString(), 9, 120);
    relay.isRelay = true;
    relay.distance = 200;
    // No relay number is set, so the letter has to come from the end of this name: "Club B" gives
    // "B".
    relay.relayName = QStringLiteral("Club B");
    // Each leg gives the last name first. The stored text turns this round, so {"One", "A"}
    // becomes "A One". The fourth leg has no names at all and leaves just the space between them.
    relay.relayLegs = {{QStringLiteral("One"), QStringLiteral("A"), Gender::female},
                       {QStringLiteral("Two"), QStringLiteral("B"), Gender::female},
                       {QStringLiteral("Three"), QStringLiteral("C"), Gender::female},
                       {QString(), QString(), Gender::female}};
    const ImportReport report =
        importLenexResults(fileMeet({swim(QStringLiteral("Lee"), 1, 60), relay}), QStringLiteral("a.lef"), db, options);
    // The individual swim is dropped; its team and event stay.
    EXPECT_EQ(report.resultsAdded, 0);
    EXPECT_EQ(report.teamsAdded, 1);
    EXPECT_EQ(report.relaysAdded, 1);
    // The count equals the one dropped swim plus the four legs that found no athlete.
    EXPECT_EQ(report.exceptions.size(), 5);
    ASSERT_EQ(db.results.size(), 1);
    const SwimResult& stored = db.results[0];
    EXPECT_TRUE(stored.isRelay);
    EXPECT_EQ(stored.relayLetter, QStringLiteral("B"));
    // Each leg keeps its slot even when no athlete is found, so a leg's position in this list and
    // in relayLegNames stays the same.
    EXPECT_EQ(stored.relayLegs, (RelayLegs{std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(stored.relayLegNames,
              (QStringList{QStringLiteral("A One"), QStringLiteral("B Two"), QStringLiteral("C Three"), QStringLiteral(" ")}));
    EXPECT_FALSE(stored.athleteID.has_value());
    // Event 1 of the dropped swim and event 9 of the relay.
    EXPECT_EQ(onlyMeet(db).events.size(), 2u);
}

// A result of time 00:00:00.00 and no status is no swim (a final listed
// before it was swum): left out and counted in the report, an individual's
// and a relay's alike. With a status it is that outcome, and a time is a
// swim.
TEST(LenexImport, AResultOfNoTimeAndNoStatusIsNoSwim)
{
    // The file goes through the same two steps as a run of the Import page: prepareLenexImport
    // reads the bytes, and apply writes to the database.
    TeamDatabase db;
    const PreparedImport prepared =
        prepareLenexImport(QStringLiteral("finals_without_time_or_status.lef"),
                           test::readFixture(QStringLiteral("lenex/finals_without_time_or_status.lef")),
                           ImportRunSettings{}, db);
    const ImportReport report = prepared.apply(db);
    // Built after apply, when the athletes are in the database.
    const DatabaseIndex index(db);
    QStringList swims;
    for (const SwimResult& r : db.results) {
        // A relay has no athleteID, so the text below takes its letter instead. For an individual
        // swim that finds no athlete it shows a question mark.
        const Athlete* a = index.athlete(r.athleteID);
        // One line for each stored swim: name, round, time, status. A zero time and a missing
        // status both come out empty, so "Cerny F  NS" has two spaces where the time would be, and
        // a line without a status ends in a space.
        swims << QStringLiteral("%1 %2 %3 %4")
                     .arg(r.isRelay ? QStringLiteral("relay ") + r.relayLetter : a ? a->lastName : QStringLiteral("?"),
                          rawValue(r.round), formatSwimTime(r.time, true), rawValue(r.status));
    }
    // The lookups below do not need an order; sorting makes the list printed on a failure easy to
    // read.
    std::sort(swims.begin(), swims.end());
    // The lines marked false are what the three left-out results would look like had they been
    // stored: Berger's final, Dorn's prelim and relay B.
    const struct {
        const char* line;
        bool kept;
    } cases[] = {
        {"Auer P 1:01.20 ", true},   {"Auer F 1:00.85 ", true},
        {"Berger P 1:02.40 ", true}, {"Berger F  ", false},
        {"Cerny P 1:03.10 ", true},  {"Cerny F  NS", true},
        {"Dorn P  ", false},       {"relay A F 2:05.10 ", true},
        {"relay B F  ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(swims.contains(QString::fromLatin1(c.line)), c.kept) << swims.join(u'\n').toStdString();
    }
    // Six lines above are marked as kept, so this count also rules out a swim that no line names.
    EXPECT_EQ(swims.size(), 6) << swims.join(u'\n').toStdString();
    // The three are two individual results and one relay, counted together in one note.
    EXPECT_TRUE(report.exceptions.contains(
        QStringLiteral("3 results of time 00:00:00.00 without a status left out: the file gives no swim for them")))
        << report.exceptions.join(u'\n').toStdString();
}

// Covers two individual swims and a relay, since a relay has no athlete to be recognised by.
TEST(LenexImport, SecondImportAddsNoSwim)
{
    TeamDatabase db;
    LenexResult relay = swim(QString(), 9, 120);
    relay.isRelay = true;
    relay.relayNumber = 1;
    // The single leg is Ann Lee, who also swims event 1.
    relay.relayLegs = {{QStringLiteral("Lee"), QStringLiteral("Ann"), Gender::female}};
    const LenexMeet meet = fileMeet({swim(QStringLiteral("Lee"), 1, 60), swim(QStringLiteral("Ray"), 2, 61), relay});
    const ImportReport first = importLenexResults(meet, QStringLiteral("a.lef"), db, ImportOptions{});
    EXPECT_EQ(first.resultsAdded, 2);
    EXPECT_EQ(first.relaysAdded, 1);
    const ImportReport second = importLenexResults(meet, QStringLiteral("a.lef"), db, ImportOptions{});
    // The counts are never negative, so a sum of zero means that each of them is zero.
    EXPECT_EQ(second.resultsAdded + second.relaysAdded + second.meetsAdded + second.teamsAdded + second.eventsAdded, 0);
    EXPECT_EQ(second.athletesAdded, 0);
    // Two individual swims and one relay, as after the first import.
    EXPECT_EQ(db.results.size(), 3);
}

TEST(LenexImport, SwimsRankedInSeveralAgeGroupsImportOnceAndAgainChangeNothing)
{
    // Each swim is listed once per ranking it is in (the masters group, the
    // open ranking, a class), with that ranking's place; a relay of the two.
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="2.0"><MEETS><MEET name="Test Open" city="Bern" course="LCM">
<SESSIONS><SESSION date="2018-06-07" number="1"><EVENTS>
<EVENT eventid="1" gender="M" number="1" round="PRE"><SWIMSTYLE distance="200" relaycount="1" stroke="FREE"/>
<AGEGROUPS><AGEGROUP agegroupid="4" agemin="16" agemax="17"/><AGEGROUP agegroupid="5" agemin="40" agemax="49"/>
<AGEGROUP agegroupid="9" agemin="-1" agemax="-1"/><AGEGROUP agegroupid="14" agemin="-1" agemax="-1"/></AGEGROUPS></EVENT>
<EVENT eventid="11" gender="X" number="11" round="TIM"><SWIMSTYLE distance="50" relaycount="2" stroke="FREE"/>
<AGEGROUPS><AGEGROUP agegroupid="148" agemin="-1" agemax="-1"/></AGEGROUPS></EVENT>
</EVENTS></SESSION></SESSIONS>
<CLUBS><CLUB name="Club A" shortname="CLA" nation="AUT"><ATHLETES>
<ATHLETE athleteid="1" birthdate="1975-01-01" firstname="Max" gender="M" lastname="Muster"><RESULTS>
<RESULT agegroupid="5" eventid="1" place="2" swimtime="00:03:01.20"><SPLITS><SPLIT distance="100" swimtime="00:01:28.40"/></SPLITS></RESULT>
<RESULT agegroupid="9" eventid="1" place="42" swimtime="00:03:01.20"><SPLITS><SPLIT distance="100" swimtime="00:01:28.40"/></SPLITS></RESULT>
<RESULT agegroupid="14" eventid="1" place="7" swimtime="00:03:01.20"><SPLITS><SPLIT distance="100" swimtime="00:01:28.40"/></SPLITS></RESULT>
</RESULTS></ATHLETE>
<ATHLETE athleteid="2" birthdate="2002-01-01" firstname="Jon" gender="M" lastname="Beispiel"><RESULTS>
<RESULT agegroupid="4" eventid="1" place="1" swimtime="00:02:21.50"/>
<RESULT agegroupid="9" eventid="1" place="11" swimtime="00:02:21.50"/>
</RESULTS></ATHLETE></ATHLETES>
<RELAYS><RELAY name="1. Team" number="1"><RESULTS>
<RESULT agegroupid="148" eventid="11" place="3" swimtime="00:01:10.77"><RELAYPOSITIONS>
<RELAYPOSITION athleteid="1" number="1"/><RELAYPOSITION athleteid="2" number="2"/></RELAYPOSITIONS></RESULT>
</RESULTS></RELAY></RELAYS></CLUB></CLUBS></MEET></MEETS></LENEX>
)";
    // The text goes through the real reader, because the merging of listings depends on the age
    // groups of the events, which a hand-built LenexMeet would not show.
    const std::optional<LenexMeet> meet = LenexMeet::read(document);
    ASSERT_TRUE(meet);
    TeamDatabase db;
    const ImportReport first = importLenexResults(*meet, QStringLiteral("ranked.lef"), db, ImportOptions{});
    // Five listings come down to two swims: three of Max Muster's 3:01.20 and two of Jon
    // Beispiel's 2:21.50.
    EXPECT_EQ(first.resultsAdded, 2);
    EXPECT_EQ(first.relaysAdded, 1);
    EXPECT_EQ(first.athletesAdded, 2);
    EXPECT_EQ(first.eventsAdded, 2);
    // The merged listings are no duplicates; that count is for swims the database already has.
    EXPECT_EQ(first.duplicatesSkipped, 0);
    // The other rankings' places are said, not dropped unseen.
    const QStringList rankingsNote{
        QStringLiteral("3 further listings of swims under other age groups or classes were read as those swims; each "
                       "swim keeps the ages and place of its widest ranking (a masters relay those of its class of summed "
                       "ages), the other places are not kept")};
    // Three listings of one swim leave two over and two of another leave one, which makes the 3 of
    // the note. The relay has a single listing and adds none.
    EXPECT_EQ(first.exceptions, rankingsNote);
    ASSERT_EQ(db.results.size(), 3);
    // The open ranking's place; the split of the file.
    const auto max = std::find_if(db.results.cbegin(), db.results.cend(),
                                  [](const SwimResult& r) { return !r.isRelay && r.time > 180; });
    // The limit of 180 seconds picks Muster, whose 3:01.20 is 181.2, and passes over Beispiel,
    // whose 2:21.50 is 141.5.
    ASSERT_NE(max, db.results.cend());
    // Age groups 9 and 14 both run from -1 to -1. The place kept is the 42 of group 9, not the 7
    // of group 14 or the 2 of the group 40 to 49.
    EXPECT_EQ(max->place, 42);
    // The file's 00:01:28.40 in seconds.
    EXPECT_DOUBLE_EQ(max->splits.front(), 88.4);

    const ImportReport second = importLenexResults(*meet, QStringLiteral("ranked.lef"), db, ImportOptions{});
    EXPECT_EQ(second.resultsAdded + second.relaysAdded + second.athletesAdded + second.eventsAdded, 0);
    // Zero here shows that the choice among the listings is the same each time. A place that
    // changed between imports would count as an update.
    EXPECT_EQ(second.resultsUpdated, 0);
    EXPECT_EQ(second.exceptions, rankingsNote);
    // The two swims and the relay, each met once: the listings are merged before they are compared
    // with the database.
    EXPECT_EQ(second.duplicatesSkipped, 3);
    EXPECT_EQ(db.results.size(), 3);
    EXPECT_EQ(db.athletes.size(), 2);
}

// Runs a whole results file through two imports, so the figures cover many clubs and events at
// once.
TEST(LenexImport, RealResultsFileImportsOnce)
{
    const std::optional<LenexMeet> meet =
        LenexMeet::read(test::readFixture(QStringLiteral("formats/lenex/lenex-java_example-results.lxf")));
    ASSERT_TRUE(meet);
    TeamDatabase db;
    const ImportReport first = importLenexResults(*meet, QStringLiteral("x.lxf"), db, ImportOptions{});
    // Leaves 526 individual swims beside the 11 relays.
    EXPECT_EQ(first.resultsAdded + first.relaysAdded, 537);
    EXPECT_EQ(first.relaysAdded, 11);
    // 130 swimmers have individual results; relay legs may add the few who
    // swam only in relays. One of the 44 clubs has no result.
    EXPECT_GE(first.athletesAdded, 130);
    EXPECT_LE(first.athletesAdded, 136);
    EXPECT_EQ(first.teamsAdded, 43);
    // The same LenexMeet is used again, which works because it is passed as a const value and so
    // left whole by the first import.
    const ImportReport second = importLenexResults(*meet, QStringLiteral("x.lxf"), db, ImportOptions{});
    EXPECT_EQ(second.resultsAdded + second.relaysAdded, 0);
    EXPECT_EQ(second.athletesAdded + second.teamsAdded + second.eventsAdded + second.meetsAdded, 0);
    EXPECT_EQ(db.results.size(), 537);
}

TEST(LenexImport, EveryAthleteKeepsTheDetailsOfItsAthleteElement)
{
    // Holly Ramsey and Timothy Barry swim only relays; Lois Ashworth,
    // Friedhelm Dunhill (with a licence) and two others swim nothing, one of
    // them, a namesake of a swimmer of another club, without a birth date.
    const std::optional<LenexMeet> meet =
        LenexMeet::read(test::readFixture(QStringLiteral("formats/lenex/lenex-java_example-results.lxf")));
    ASSERT_TRUE(meet);
    TeamDatabase db;
    db.preferences.autoAgeUpToToday = false;
    (void)importLenexResults(*meet, QStringLiteral("x.lxf"), db, ImportOptions{});
    // Returns the first athlete with exactly this name, or null. The pointer leads into
    // db.athletes and holds while that list is unchanged. The return type is written out because
    // the two returns, a pointer and nullptr, have different types.
    const auto find = [&](const char* last, const char* first) -> const Athlete* {
        for (const Athlete& a : db.athletes) {
            if (a.lastName == QLatin1String(last) && a.firstName == QLatin1String(first))
                return &a;
        }
        return nullptr;
    };
    // A row of expected details. An empty date stands for an athlete without one, an empty licence
    // for an empty registration.
    struct Case {
        const char* last;
        const char* first;
        Gender gender;
        std::optional<QDate> born;
        const char* license;
    };
    const std::vector<Case> cases{
        {"Ramsey", "Holly", Gender::female, QDate(1964, 1, 1), ""},
        {"Barry", "Timothy", Gender::male, QDate(1969, 11, 30), ""},
        {"Ashworth", "Lois", Gender::female, QDate(1972, 1, 1), ""},
        {"Dunhill", "Friedhelm", Gender::male, QDate(1953, 4, 14), "08955"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        const Athlete* a = find(c.last, c.first);
        // Has to stop the test, since the pointer is used right below.
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->gender, c.gender);
        EXPECT_EQ(a->registrationID, QString::fromLatin1(c.license));
        // Also has to stop the test on a mismatch: the date is read below whenever the row has
        // one, and reading an empty optional is undefined.
        ASSERT_EQ(a->birthDate.has_value(), c.born.has_value());
        if (c.born) {
            EXPECT_EQ(a->birthDate->date(), *c.born);
            EXPECT_GT(a->age, 0);
        }
    }
    // Every athlete of the file is there, and all but that one have a date.
    EXPECT_EQ(std::count_if(db.athletes.cbegin(), db.athletes.cend(), [](const Athlete& a) { return !a.birthDate; }),
              1);
    // Includes the athletes without a swim, who come into the database from their own elements
    // rather than through a result.
    EXPECT_EQ(db.athletes.size(), 136);
}

// What an import made, without the ids it drew: a line per athlete and per
// swim, in database order.
QString importedRows(const TeamDatabase& db)
{
    // The rows are left in database order and not sorted, so two imports that store the same swims
    // in a different order count as different.
    QStringList rows;
    for (const Athlete& a : db.athletes)
        rows << QStringLiteral("A %1,%2 %3 %4 %5")
                    .arg(a.lastName, a.firstName, rawValue(a.gender), a.registrationID,
                         a.birthDate ? a.birthDate->date().toString(Qt::ISODate) : QString());
    // Swims refer to athletes by id, and the ids differ from one database to the next. Putting the
    // name in their place makes the lines comparable.
    QHash<QUuid, QString> names;
    for (const Athlete& a : db.athletes)
        names.insert(a.id, a.lastName + u',' + a.firstName);
    for (const SwimResult& r : db.results) {
        QStringList splits;
        for (const double t : r.splits)
            splits << QString::number(t, 'f', 2);
        // Each arg call fills the lowest-numbered marker still open, so the calls must stay in the
        // order of the markers. The last call fills %7 to %9 at once.
        rows << QStringLiteral("S %1 %2 %3 %4 %5 %6 %7 [%8] {%9}")
                    .arg(r.athleteID ? names.value(*r.athleteID) : QStringLiteral("relay"))
                    .arg(r.eventNumber)
                    .arg(r.time, 0, 'f', 2)
                    .arg(r.place)
                    .arg(r.heat)
                    .arg(r.lane)
                    .arg(rawValue(r.status), splits.join(u' '), r.relayLegNames.join(u'/'));
    }
    return rows.join(u'\n');
}

// A meet given up to its import (as the Import page gives it, so that its
// swims are released while the database grows) imports exactly what the same
// meet kept by its caller does, and is left empty; a second import of it
// again adds nothing.
TEST(LenexImport, AMeetGivenUpToItsImportImportsTheSameAndIsLeftEmpty)
{
    const std::optional<LenexMeet> read =
        LenexMeet::read(test::readFixture(QStringLiteral("formats/lenex/lenex-java_example-results.lxf")));
    ASSERT_TRUE(read);
    // The file must hold swims and also athletes without swims; otherwise finding the meet empty
    // at the end would say little about either list.
    ASSERT_FALSE(read->results.empty());
    ASSERT_FALSE(read->athletesWithoutSwims.empty());
    // The run for one club matters in its own right: swims the filter passes over must be released
    // as well.
    for (const bool onlyOneClub : {false, true}) {
        SCOPED_TRACE(onlyOneClub ? "one club" : "every club");
        ImportOptions options;
        // Taken from a swim of the file, so the filter has something to match.
        if (onlyOneClub)
            options.onlyTeamCode = read->results.front().teamCode;
        TeamDatabase kept;
        kept.preferences.autoAgeUpToToday = false;
        // Copied before anything is imported, so both databases start equal, preferences included.
        TeamDatabase givenUp = kept;
        const ImportReport fromKept = importLenexResults(*read, QStringLiteral("x.lxf"), kept, options);
        // A copy is given up, because the original is needed for the comparison and for the next
        // round of the loop.
        LenexMeet meet = *read;
        const ImportReport fromGivenUp = importLenexResults(std::move(meet), QStringLiteral("x.lxf"), givenUp, options);
        EXPECT_EQ(fromGivenUp, fromKept);
        EXPECT_EQ(importedRows(givenUp), importedRows(kept));
        // Without this the test would also pass if both imports stored nothing.
        EXPECT_GT(givenUp.results.size(), 0);
        // Looking at a meet after std::move is intended here: that it equals a new LenexMeet is
        // part of what the import promises.
        EXPECT_EQ(meet, LenexMeet());
        // A temporary copy is given up too, so the second import also takes the releasing path.
        const ImportReport again = importLenexResults(LenexMeet(*read), QStringLiteral("x.lxf"), givenUp, options);
        EXPECT_EQ(again.resultsAdded + again.relaysAdded + again.athletesAdded, 0);
        EXPECT_EQ(importedRows(givenUp), importedRows(kept));
    }
}

// The Import page's run of a plain LENEX file gives its meet up to the
// import; applied again (to another database), it reads the file anew and
// imports the same.
TEST(LenexImport, APreparedPlainImportAppliedTwiceImportsTheSameEachTime)
{
    const QByteArray bytes = test::readFixture(QStringLiteral("formats/lenex/lenex-java_example-results.lxf"));
    const TeamDatabase empty;
    // Prepared against an empty database, then applied to two others that are just as empty.
    const PreparedImport prepared = prepareLenexImport(QStringLiteral("x.lxf"), bytes, ImportRunSettings{}, empty);
    TeamDatabase first;
    first.preferences.autoAgeUpToToday = false;
    // Has to be copied before the first apply, or it would already contain the swims.
    TeamDatabase second = first;
    const ImportReport one = prepared.apply(first);
    const ImportReport two = prepared.apply(second);
    EXPECT_EQ(one.resultsAdded + one.relaysAdded, 537);
    // Equal reports, not just equal totals: the notes must match as well.
    EXPECT_EQ(two, one);
    EXPECT_EQ(importedRows(second), importedRows(first));
}

// An archive whose document nests 21 million elements deep (63 MB in a small
// archive) took the Import page a second to refuse: telling whether it is a
// meet program inflated the whole document twice. Its first bytes are
// enough, for the telling and for the refusal.
TEST(LenexImport, AnArchiveNestingMillionsDeepIsRefusedFromItsFirstBytes)
{
    ZipWriter zip;
    // Three bytes times 21 million make the 63 MB. So regular a text packs into very little, which
    // keeps the archive small.
    zip.add(QStringLiteral("meet.lef"), "<?xml version=\"1.0\"?><LENEX version=\"3.0\">" + QByteArray("<a>").repeated(21'000'000));
    // A fixed time stamp makes the same archive on each run.
    const QByteArray archive = zip.archiveData(QDateTime(QDate(2026, 1, 2), QTime(12, 0)));
    QElapsedTimer timer;
    timer.start();
    // This question is answered with false and throws nothing; the refusal comes from
    // prepareLenexImport.
    EXPECT_FALSE(lenexFileGoesToMeetEvents(archive));
    QString title;
    // Without an exception the title stays empty and the check after the timer fails.
    try {
        const TeamDatabase db;
        (void)prepareLenexImport(QStringLiteral("deep.lxf"), archive, ImportRunSettings{}, db);
    } catch (const Error& e) {
        title = e.title();
    }
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(title, QStringLiteral("The LENEX file is nested too deeply."));
    // A few milliseconds, where the whole document took hundreds to
    // inflate: a figure only, since a busy machine stretches it.
    std::printf("[ measured ] told and refused in %lld ms\n", qlonglong(elapsed));
    // Inflated whole, the document alone would take 63 MB.
    const long rise = test::peakRiseMegabytes([&archive] {
        (void)lenexFileGoesToMeetEvents(archive);
        // The refusal is expected again and was checked above. It is caught here so that the
        // measurement can finish.
        try {
            const TeamDatabase db;
            (void)prepareLenexImport(QStringLiteral("deep.lxf"), archive, ImportRunSettings{}, db);
        } catch (const Error&) {
        }
    });
    EXPECT_GE(rise, 0);
    // About half of the 63 MB: room for ordinary memory use, yet too little for the whole
    // document.
    EXPECT_LT(rise, 32);
}

// A split goes into the slot of its distance when the distances allow it. Otherwise the splits are
// kept in order and the final time is put at the end.
TEST(LenexResultSplits, PlacesSplitsByDistance)
{
    // In "a gap", splits at 50 and 150 of a 200 give four slots of 50: 28, then 0 for the missing
    // 100, 89, and the final time 120. In "beyond the race", 250 lies past 200, so the distances
    // are not used and the 130, slower than the final 120, is dropped. Slots of 1 over a distance
    // of 100000 would be far too many, so that case falls back as well.
    const struct {
        const char* label;
        qint64 distance;
        double time;
        std::vector<double> splits;
        std::vector<qint64> distances;
        std::vector<double> expected;
    } cases[] = {
        {"every 50 of a 200", 200, 120, {28, 58, 89, 120}, {50, 100, 150, 200}, {28, 58, 89, 120}},
        {"one split of a 100", 100, 60, {29}, {50}, {29, 60}},
        {"every 100 of a 400", 400, 250, {60, 122, 186}, {100, 200, 300}, {60, 122, 186, 250}},
        {"a gap", 200, 120, {28, 89}, {50, 150}, {28, 0, 89, 120}},
        {"beyond the race falls back", 200, 120, {28, 130}, {50, 250}, {28, 120}},
        {"no distances falls back", 200, 120, {28, 58}, {}, {28, 58, 120}},
        {"shorter distance list pairs the leading splits", 200, 120, {28, 58, 89}, {50}, {28, 0, 0, 120}},
        {"too many slots falls back", 100000, 9000, {10}, {1}, {10, 9000}},
    };
    for (const auto& c : cases) {
        LenexResult r;
        r.distance = c.distance;
        r.time = c.time;
        r.splits = c.splits;
        r.splitDistances = c.distances;
        // Exact comparison works because all times in the table are whole numbers, which a double
        // holds exactly.
        EXPECT_EQ(lenexResultSplits(r), c.expected) << c.label;
    }
}

} // namespace
} // namespace lenex_import_test
} // namespace qvl
