#include "io/import_adoption.h"

#include "io/swim_import.h"
#include "io_fixture.h"
#include "model/dates.h"

#include <gtest/gtest.h>

namespace qvl {
namespace {

using test::event;
using test::localDay;
using test::team;

TEST(ImportedTeams, FindByTrimmedCodePreferringAnLSCThatAgrees)
{
    TeamDatabase db;
    db.teams = {team(QStringLiteral("ABC"), QStringLiteral("First"), QStringLiteral("PV")),
                team(QStringLiteral("abc"), QStringLiteral("Second"), QStringLiteral("NE")),
                team(QStringLiteral("XYZ"), QStringLiteral("Third"))};
    const auto nameOf = [&](const QString& code, const QString& lsc) {
        const auto t = findImportedTeam(code, lsc, db);
        return t ? t->name : QString();
    };
    EXPECT_EQ(nameOf(QStringLiteral(" abc "), QString()), QStringLiteral("First"));
    EXPECT_EQ(nameOf(QStringLiteral("ABC"), QStringLiteral("ne")), QStringLiteral("Second"));
    EXPECT_EQ(nameOf(QStringLiteral("ABC"), QStringLiteral("MA")), QStringLiteral("First"));
    EXPECT_EQ(nameOf(QStringLiteral("xyz"), QStringLiteral("MA")), QStringLiteral("Third")); // empty team LSC
    EXPECT_EQ(nameOf(QStringLiteral(" \t"), QString()), QString());
    EXPECT_EQ(nameOf(QStringLiteral("AB"), QString()), QString());
}

TEST(ImportedTeams, TeamWithoutCodeIsMadeOnceAndFoundAgain)
{
    TeamDatabase db;
    db.preferences.defaultTeamType = TeamType::masters;
    db.preferences.defaultRegistration = RegistrationType::uk;
    ImportReport report;
    const auto made = adoptImportedTeam(QString(), QStringLiteral("Riverside Aquatics"), QStringLiteral("Riverside"),
                                        QStringLiteral("PV"), QStringLiteral("xyz"), db, {}, report);
    ASSERT_EQ(db.teams.size(), 1);
    const Team& t = db.teams.front();
    EXPECT_EQ(made, std::optional<QUuid>(t.id));
    EXPECT_EQ(t.code, QStringLiteral("RIVER"));
    EXPECT_EQ(t.shortName, QStringLiteral("Riverside"));
    EXPECT_EQ(t.lsc, QStringLiteral("PV"));
    EXPECT_EQ(t.teamType, TeamType::masters);
    EXPECT_EQ(t.registration, RegistrationType::uk);

    // The next row (and the next import) finds it, in any case of the name.
    const auto again = adoptImportedTeam(QString(), QStringLiteral("RIVERSIDE AQUATICS"), QString(), QString(),
                                         QString(), db, {}, report);
    EXPECT_EQ(again, made);
    EXPECT_EQ(report.teamsAdded, 1);
    EXPECT_EQ(db.teams.size(), 1);

    // Another name that shares the first five letters is another team.
    adoptImportedTeam(QString(), QStringLiteral("Riverview"), QString(), QString(), QString(), db, {}, report);
    EXPECT_EQ(db.teams.size(), 2);
}

// A team stored under a code longer than a file's code field (a LENEX club
// without a code is stored under its name) comes back from our own HY3 file
// cut to five letters: the one team whose code begins so and whose name is
// the file's is that team.
TEST(ImportedTeams, ACodeCutToItsFieldFindsItsTeamByName)
{
    TeamDatabase db;
    db.teams = {team(QStringLiteral("NPC Austria"), QStringLiteral("NPC Austria")),
                team(QStringLiteral("NPC Alpine"), QStringLiteral("NPC Alpine Club"))};
    ImportReport report;
    const auto adopt = [&](const char* code, const char* name) {
        return adoptImportedTeam(QString::fromUtf8(code), QString::fromUtf8(name), QString(), QString(), QString(), db,
                                 {}, report);
    };
    EXPECT_EQ(adopt("NPC A", "NPC Austria"), std::optional<QUuid>(db.teams.at(0).id));
    EXPECT_EQ(adopt("npc a", "NPC ALPINE CLUB"), std::optional<QUuid>(db.teams.at(1).id));
    EXPECT_EQ(report.teamsAdded, 0);
    // Another name under the cut code is another team.
    EXPECT_NE(adopt("NPC A", "NPC Athletics"), std::optional<QUuid>(db.teams.at(0).id));
    EXPECT_EQ(report.teamsAdded, 1);
}

// A code our SD3 or HY3 file could not hold may come back made of other
// letters: SD3 keeps four letters and the code's last ("NPCa", "H-BSO"), a
// code that clashes with another's first letters gets a number ("H-BS1").
// The one stored team of the file's name whose code is longer than the
// file's is that team; its name is compared as the writers write it.
TEST(ImportedTeams, ACodeMadeUpForItsFieldFindsItsTeamByName)
{
    TeamDatabase db;
    db.teams = {team(QStringLiteral("NPC Austria"), QStringLiteral("NPC Austria")),
                team(QStringLiteral("H-BSGO"), QStringLiteral("BSG Obwalden")),
                team(QStringLiteral("H-BSGZ"), QStringLiteral("Behindertensportgruppe Zimmerberg")),
                team(QStringLiteral("SCB"), QStringLiteral("Schwimmclub Bülach")),
                team(QStringLiteral("SCBU"), QStringLiteral("Schwimmclub Bülach Nord"))};
    ImportReport report;
    const auto adopt = [&](const char* code, const char* name) {
        return adoptImportedTeam(QString::fromUtf8(code), QString::fromUtf8(name), QString(), QString(), QString(), db,
                                 {}, report);
    };
    EXPECT_EQ(adopt("NPCa", "NPC Austria"), std::optional<QUuid>(db.teams.at(0).id));
    EXPECT_EQ(adopt("H-BSO", "BSG Obwalden"), std::optional<QUuid>(db.teams.at(1).id));
    EXPECT_EQ(adopt("H-BS1", "Behindertensportgruppe Zimmerb"), std::optional<QUuid>(db.teams.at(2).id));
    EXPECT_EQ(report.teamsAdded, 0);
    // A stored code no longer than the file's is never taken for it: a
    // team of that name under another short code is another team.
    EXPECT_NE(adopt("SCX", "Schwimmclub Bülach"), std::optional<QUuid>(db.teams.at(3).id));
    EXPECT_EQ(report.teamsAdded, 1);
}

TEST(ImportedTeams, AssignedTeamAndSwitchedOffCreation)
{
    TeamDatabase db;
    ImportReport report;
    ImportOptions options;
    const QUuid assigned = QUuid::createUuid();
    options.assignTeamID = assigned;
    EXPECT_EQ(adoptImportedTeam(QStringLiteral("NEW"), QStringLiteral("New"), QString(), QString(), QString(), db,
                                options, report),
              std::optional<QUuid>(assigned));
    EXPECT_TRUE(db.teams.isEmpty());

    ImportOptions noTeams;
    noTeams.addNewTeams = false;
    EXPECT_FALSE(adoptImportedTeam(QStringLiteral("NEW"), QString(), QString(), QString(), QString(), db, noTeams,
                                   report)
                     .has_value());
    EXPECT_FALSE(
        adoptImportedTeam(QString(), QString(), QString(), QString(), QString(), db, {}, report).has_value());

    const auto coded = adoptImportedTeam(QStringLiteral("NEW"), QString(), QString(), QString(), QStringLiteral("col"),
                                         db, {}, report);
    ASSERT_EQ(db.teams.size(), 1);
    EXPECT_EQ(db.teams.front().name, QStringLiteral("NEW"));
    EXPECT_EQ(db.teams.front().teamType, TeamType::college);
    EXPECT_EQ(report.teamsAdded, 1);
    EXPECT_TRUE(coded.has_value());
}

TEST(ImportedMeets, SameNameOnTheSameDayIsReused)
{
    TeamDatabase db;
    db.preferences.defaultLanes = 8;
    Meet held;
    held.name = QStringLiteral("Winter Invite");
    held.startDate = localDay(2025, 1, 10, 8);
    held.endDate = localDay(2025, 1, 12);
    db.meets.append(held);
    ImportReport report;

    EXPECT_EQ(adoptImportedMeet(QStringLiteral("WINTER invite"), localDay(2025, 1, 10, 18), localDay(2025, 1, 11),
                                std::nullopt, QStringLiteral("L"), QString(), db, {}, report),
              held.id);
    EXPECT_EQ(db.meets.front(), held);

    const QUuid made = adoptImportedMeet(QStringLiteral("Winter Invite"), localDay(2025, 1, 9), std::nullopt,
                                         localDay(2024, 12, 31), QStringLiteral("lcm"), QStringLiteral("Pool"), db, {},
                                         report);
    EXPECT_NE(made, held.id);
    ASSERT_EQ(db.meets.size(), 2);
    const Meet& m = db.meets.back();
    EXPECT_EQ(m.startDate, localDay(2025, 1, 9));
    EXPECT_EQ(m.endDate, m.startDate);
    EXPECT_EQ(m.ageUpDate, std::optional<QDateTime>(localDay(2024, 12, 31)));
    EXPECT_EQ(m.courseMode.raw, QStringLiteral("L"));
    EXPECT_EQ(m.location, QStringLiteral("Pool"));
    EXPECT_EQ(m.lanes, 8);
    EXPECT_EQ(report.meetsAdded, 1);
}

TEST(ImportedMeets, TargetUnnamedAndUndatedMeets)
{
    TeamDatabase db;
    ImportReport report;
    ImportOptions gone;
    gone.targetMeetID = QUuid::createUuid();
    const QUuid unnamed =
        adoptImportedMeet(QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QString(), db, gone, report);
    ASSERT_EQ(db.meets.size(), 1);
    EXPECT_NE(unnamed, *gone.targetMeetID);
    EXPECT_EQ(db.meets.front().name, QStringLiteral("Imported Meet"));
    EXPECT_TRUE(sharedGregorianCalendar().isDateInSameDay(db.meets.front().startDate, QDateTime::currentDateTime()));

    // Undated: today's meet of that name is reused, and so is an unnamed
    // meet made today.
    EXPECT_EQ(
        adoptImportedMeet(QString(), std::nullopt, std::nullopt, std::nullopt, QString(), QString(), db, {}, report),
        unnamed);
    EXPECT_EQ(adoptImportedMeet(QStringLiteral("imported meet"), std::nullopt, std::nullopt, std::nullopt, QString(),
                                QString(), db, {}, report),
              unnamed);

    ImportOptions target;
    target.targetMeetID = unnamed;
    EXPECT_EQ(adoptImportedMeet(QStringLiteral("Other"), localDay(2020, 1, 1), std::nullopt, std::nullopt,
                                QStringLiteral("S"), QString(), db, target, report),
              unnamed);
    EXPECT_EQ(db.meets.size(), 1);
    EXPECT_EQ(report.meetsAdded, 1);
}

TEST(ImportedMeets, CourseModeFromFileText)
{
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("yo"), QStringLiteral("YO")},   {QStringLiteral("ysl"), QStringLiteral("YSL")},
        {QStringLiteral("lcm"), QStringLiteral("L")},   {QStringLiteral("scy"), QStringLiteral("Y")},
        {QStringLiteral("SCM"), QStringLiteral("S")},   {QStringLiteral("Scy"), QStringLiteral("Y")},
        {QString(), QStringLiteral("Y")},               {QStringLiteral(" L "), QStringLiteral("L")},
        {QStringLiteral("short"), QStringLiteral("S")},
    };
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(importedCourseMode(text), mode) << text.toStdString();
}

class ImportedEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        Meet m;
        m.name = QStringLiteral("Meet");
        m.events = {event(EventKind::entry, 5, Stroke::free, 100, Gender::female),
                    event(EventKind::entry, 7, Stroke::back, 50, Gender::mixed),
                    event(EventKind::entry, 12, Stroke::fly, 50, Gender::male)};
        MeetEvent dive = event(EventKind::entry, 9, Stroke::diving, 0, Gender::female);
        m.events.push_back(dive);
        meetID = m.id;
        db.meets.append(m);
    }

    const Meet& meet() const { return db.meets.front(); }

    ImportedEvent file(qint64 number, Stroke stroke, qint64 distance, Gender gender) const
    {
        ImportedEvent e;
        e.kind = EventKind::entry;
        e.number = number;
        e.stroke = stroke;
        e.distance = distance;
        e.gender = gender;
        return e;
    }

    std::optional<QUuid> adopt(const ImportedEvent& e) { return adoptImportedEvent(meetID, e, db, report); }

    TeamDatabase db;
    QUuid meetID;
    ImportReport report;
};

TEST_F(ImportedEvents, NumberedEventsDecideOnTheFirstOfTheirNumber)
{
    EXPECT_EQ(adopt(file(5, Stroke::free, 100, Gender::female)), std::optional<QUuid>(meet().events[0].id));
    // Male matches the mixed event 7 by number.
    EXPECT_EQ(adopt(file(7, Stroke::back, 50, Gender::male)), std::optional<QUuid>(meet().events[1].id));
    EXPECT_EQ(report.eventsAdded, 0);

    // Event 5 of another stroke: a new event 5 beside it.
    const auto made = adopt(file(5, Stroke::breast, 100, Gender::female));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(meet().events.back().id, *made);
    EXPECT_EQ(meet().events.back().number, 5);
    EXPECT_EQ(report.eventsAdded, 1);

    ImportedEvent lettered = file(5, Stroke::free, 100, Gender::female);
    lettered.letter = QStringLiteral("a");
    EXPECT_NE(adopt(lettered), std::optional<QUuid>(meet().events[0].id));

    EXPECT_FALSE(adoptImportedEvent(QUuid::createUuid(), file(5, Stroke::free, 100, Gender::female), db, report)
                     .has_value());
}

// An age group whose lowest age is above its highest, as a relay's summed
// ages read with an individual's open top (120-109), is stored in order as
// "and over" and told once per group; an event and a swim alike.
TEST_F(ImportedEvents, AnAgeGroupLowAboveHighIsStoredInOrderAndTold)
{
    const struct {
        qint64 low, high;
        qint64 storedLow, storedHigh;
    } cases[] = {
        {120, 109, 120, 999}, {240, 99, 240, 999}, {15, 12, 15, 109}, {11, 12, 11, 12}, {100, 119, 100, 119},
    };
    qint64 number = 30;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << "-" << c.high);
        report = ImportReport();
        ImportedEvent e = file(++number, Stroke::free, 200, Gender::female);
        e.isRelay = true;
        e.lowAge = c.low;
        e.highAge = c.high;
        const std::optional<QUuid> id = adopt(e);
        ASSERT_TRUE(id);
        const auto stored = std::find_if(meet().events.cbegin(), meet().events.cend(),
                                         [&](const MeetEvent& x) { return x.id == *id; });
        ASSERT_NE(stored, meet().events.cend());
        EXPECT_EQ(std::pair(stored->lowAge, stored->highAge), std::pair(c.storedLow, c.storedHigh));
        EXPECT_EQ(adopt(e), id) << "found again";

        SwimResult swim;
        swim.meetID = meetID;
        swim.eventID = id;
        swim.isRelay = true;
        swim.teamID = QUuid::createUuid();
        swim.relayLetter = QStringLiteral("A");
        swim.distance = 200;
        swim.lowAge = c.low;
        swim.highAge = c.high;
        swim.time = 150;
        SwimImportIndex index = buildSwimImportIndex(db);
        addImportedSwim(swim, db, ImportOptions{}, report, index);
        EXPECT_EQ(std::pair(db.results.back().lowAge, db.results.back().highAge), std::pair(c.storedLow, c.storedHigh));
        const bool told = c.high < c.low;
        EXPECT_EQ(report.exceptions.size(), told ? 1 : 0) << report.exceptions.join(u'\n').toStdString();
    }
}

TEST_F(ImportedEvents, OneNumberWithNestingAgesIsOneRaceOfTheWidestRange)
{
    // The records of one race in the order a file gives them: each row the
    // ages it carries, whether it is the first race's, and that race's
    // ages afterwards.
    struct Row {
        qint64 low, high;
        bool firstRace;
        qint64 raceLow, raceHigh;
    };
    const std::vector<Row> rows{
        {10, 12, true, 10, 12},  // makes the event
        {10, 99, true, 10, 99}, // 10 & over holds 10-12: widened, to the file's top
        {10, 12, true, 10, 99},
        {11, 11, true, 10, 99},
        {10, 109, true, 10, 99}, // another "and over": the same range
        {9, 10, false, 10, 99},  // overlaps without nesting: another race
        {0, 8, false, 10, 99},   // apart: another race
    };
    std::optional<QUuid> race;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.low << "-" << row.high);
        ImportedEvent e = file(20, Stroke::free, 50, Gender::female);
        e.lowAge = row.low;
        e.highAge = row.high;
        const auto id = adopt(e);
        ASSERT_TRUE(id.has_value());
        if (!race)
            race = id;
        EXPECT_EQ(*id == *race, row.firstRace);
        const auto stored = std::find_if(meet().events.cbegin(), meet().events.cend(),
                                         [&](const MeetEvent& m) { return m.id == *race; });
        ASSERT_NE(stored, meet().events.cend());
        EXPECT_EQ(stored->lowAge, row.raceLow);
        EXPECT_EQ(stored->highAge, row.raceHigh);
    }
    EXPECT_EQ(report.eventsAdded, 3);
}

TEST_F(ImportedEvents, NumberlessEventsMatchByDescription)
{
    // A mixed event is not a male one without a number.
    const auto backstroke = adopt(file(0, Stroke::back, 50, Gender::male));
    EXPECT_NE(backstroke, std::optional<QUuid>(meet().events[1].id));
    EXPECT_EQ(meet().events.back().number, 13);

    ImportedEvent open = file(0, Stroke::im, 200, Gender::female);
    open.lowAge = 15;
    open.highAge = 99;
    const auto made = adopt(open);
    EXPECT_EQ(meet().events.back().number, 14);
    EXPECT_EQ(meet().events.back().highAge, 99);
    // Given again with 99 (or 109) it is found, not made a second time.
    EXPECT_EQ(adopt(open), made);
    open.highAge = 109;
    EXPECT_EQ(adopt(open), made);
    open.highAge = 18;
    EXPECT_NE(adopt(open), made);
    EXPECT_EQ(report.eventsAdded, 3);

    // An event with high age 99 made elsewhere is found by 99 and by 120.
    Meet& m = db.meets.first();
    MeetEvent edited = event(EventKind::entry, 30, Stroke::fly, 100, Gender::male);
    edited.highAge = 99;
    m.events.push_back(edited);
    ImportedEvent fly = file(0, Stroke::fly, 100, Gender::male);
    fly.highAge = 120;
    EXPECT_EQ(adopt(fly), std::optional<QUuid>(edited.id));
}

// A new event keeps the file's top age, so that a masters event (20-99) or
// a relay's summed ages (100-119) read back as written; a file that gives
// the same race again, with that top or with another "and over" (or an event
// an earlier import stored with 109), finds it and leaves it as it is.
TEST_F(ImportedEvents, ANewEventKeepsItsTopAgeAndIsFoundByItAgain)
{
    struct Row {
        qint64 number, low, high, kept;
        std::vector<qint64> foundBy;
    };
    const std::vector<Row> rows{
        {40, 20, 99, 99, {99, 109, 120}},
        {41, 100, 119, 119, {119, 109}},
        {42, 15, 109, 109, {99, 109}},
        {43, 11, 12, 12, {12}},
        {44, 20, 5000, 109, {99, 109}}, // no age group's top: open
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.number);
        ImportedEvent e = file(row.number, Stroke::im, 200, Gender::female);
        e.kind = EventKind::result;
        e.isRelay = true;
        e.lowAge = row.low;
        e.highAge = row.high;
        const auto made = adopt(e);
        ASSERT_TRUE(made.has_value());
        const MeetEvent stored = meet().events.back();
        EXPECT_EQ(stored.id, *made);
        EXPECT_EQ(stored.highAge, row.kept);
        const int added = report.eventsAdded;
        for (const qint64 high : row.foundBy) {
            e.highAge = high;
            EXPECT_EQ(adopt(e), made) << "given " << high;
        }
        EXPECT_EQ(report.eventsAdded, added);
        EXPECT_EQ(meet().events.back(), stored);
    }

    // An event an earlier import stored as 20-109 is the file's 20-99.
    Meet& m = db.meets.first();
    MeetEvent earlier = event(EventKind::result, 50, Stroke::free, 200, Gender::male);
    earlier.isRelay = true;
    earlier.lowAge = 20;
    earlier.highAge = 109;
    m.events.push_back(earlier);
    ImportedEvent masters = file(50, Stroke::free, 200, Gender::male);
    masters.kind = EventKind::result;
    masters.isRelay = true;
    masters.lowAge = 20;
    masters.highAge = 99;
    EXPECT_EQ(adopt(masters), std::optional<QUuid>(earlier.id));
    EXPECT_EQ(meet().events.back(), earlier);
}

TEST_F(ImportedEvents, DivingEventsTakeBoardAndDives)
{
    ImportedEvent dive = file(9, Stroke::diving, 3, Gender::female);
    dive.diveBoard = 3;
    dive.numDives = 6;
    EXPECT_EQ(adopt(dive), std::optional<QUuid>(meet().events[3].id));
    EXPECT_EQ(meet().events[3].diveBoard, std::optional<qint64>(3));
    EXPECT_EQ(meet().events[3].numDives, 6);
    dive.diveBoard = 1;
    dive.numDives = 11;
    adopt(dive);
    EXPECT_EQ(meet().events[3].diveBoard, std::optional<qint64>(3));
    EXPECT_EQ(meet().events[3].numDives, 6);

    // A found swimming event is never changed.
    const MeetEvent before = meet().events[0];
    ImportedEvent swim = file(5, Stroke::free, 100, Gender::female);
    swim.diveBoard = 1;
    swim.numDives = 6;
    adopt(swim);
    EXPECT_EQ(meet().events[0], before);

    // Numberless diving: a board that differs is another event.
    ImportedEvent other = file(0, Stroke::diving, 1, Gender::female);
    other.diveBoard = 1;
    const auto made = adopt(other);
    EXPECT_NE(made, std::optional<QUuid>(meet().events[3].id));
    EXPECT_EQ(meet().events.back().distance, 0);
    EXPECT_EQ(meet().events.back().diveBoard, std::optional<qint64>(1));
}

TEST_F(ImportedEvents, NewEventCarriesTheFileValues)
{
    ImportedEvent relay = file(20, Stroke::im, 200, Gender::mixed);
    relay.kind = EventKind::result;
    relay.isRelay = true;
    relay.letter = QStringLiteral("B");
    relay.lowAge = 11;
    relay.highAge = 12;
    relay.session = 2;
    relay.fee = 7.5;
    relay.rounds = QStringLiteral("PF");
    relay.diveBoard = 3; // not a diving event: dropped
    adopt(relay);
    const MeetEvent& e = meet().events.back();
    EXPECT_EQ(e.kind, EventKind::result);
    EXPECT_EQ(e.number, 20);
    EXPECT_EQ(e.letter, QStringLiteral("B"));
    EXPECT_TRUE(e.isRelay);
    EXPECT_EQ(e.gender, Gender::mixed);
    EXPECT_EQ(e.lowAge, 11);
    EXPECT_EQ(e.highAge, 12);
    EXPECT_EQ(e.session, 2);
    EXPECT_EQ(e.fee, 7.5);
    EXPECT_EQ(e.rounds, QStringLiteral("PF"));
    EXPECT_FALSE(e.diveBoard.has_value());

    // The first numberless result event is number 21.
    adopt([&] {
        ImportedEvent r = file(0, Stroke::free, 50, Gender::male);
        r.kind = EventKind::result;
        return r;
    }());
    EXPECT_EQ(meet().events.back().number, 21);
}

TEST(SortEventsByNumber, NumberThenLetterKeepingTies)
{
    std::vector<MeetEvent> events{event(EventKind::entry, 5, Stroke::free, 50, Gender::male, QStringLiteral("B")),
                                  event(EventKind::entry, 2, Stroke::free, 50, Gender::male),
                                  event(EventKind::entry, 5, Stroke::back, 50, Gender::male),
                                  event(EventKind::entry, 5, Stroke::fly, 50, Gender::male, QStringLiteral("A")),
                                  event(EventKind::result, 5, Stroke::breast, 50, Gender::male)};
    sortEventsByNumber(events);
    std::vector<Stroke> order;
    for (const MeetEvent& e : events)
        order.push_back(e.stroke);
    EXPECT_EQ(order, (std::vector<Stroke>{Stroke::free, Stroke::back, Stroke::breast, Stroke::fly, Stroke::free}));
}

} // namespace
} // namespace qvl
