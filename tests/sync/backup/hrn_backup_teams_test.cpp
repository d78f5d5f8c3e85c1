/*
 * Checks the JSON written for teams with their athletes, best times and practice logs, and for
 * records, time standards, facilities and the facility setup. The tests fill a TeamDatabase, wrap
 * it in a Built and pass its context to the function under test. In the team and record tests the
 * same list of team IDs goes to Built and to that function, and its order matters, since general
 * practice logs go to the first ID. Where a SyncIDMap links an ID, the linked one is expected in
 * the output, for references as well as for the item's own ID.
 */
#include "sync/backup/hrn_backup_teams.h"

#include "backup_test_support.h"

#include "model/time_standard_set.h"
#include "sync/mappings/standards_sync_mapping.h"

namespace qvl {
namespace hrn_backup_teams_test {

using namespace backup_test;
using namespace HRNInterop;

// The athlete must have uuid(1) as first team. Otherwise the athletes array is empty, at(0) gives
// an undefined value, and the caller gets an empty object instead of a crash.
QJsonObject onlyAthlete(const Athlete& a)
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS"))};
    db.athletes = {a};
    Built built(db, {uuid(1)});
    const TeamItems teams = teamItems(built.context, {uuid(1)});
    return teams.items.at(0).toObject().value(QStringLiteral("athletes")).toArray().at(0).toObject();
}

TEST(HRNBackupTeams, AthleteFieldsFollowBirthDateAgeAndGraduation)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> birthDate;
        std::optional<qint64> manualAge;
        qint64 age;
        // The two year fields mark "none" differently: this one by nullopt, so 0 is a real value,
        // and hsGradYear by 0.
        std::optional<qint64> yearOfGraduation;
        qint64 hsGradYear;
        QString schoolYear;
        // Expected:
        QString dateOfBirth;
        bool known;
        // For the two optional outputs below, nullopt means that the key must be missing from the
        // item, not that it is null or 0.
        std::optional<qint64> manualAgeOut;
        std::optional<qint64> gradOut;
        QString classYear;
    };
    // This date is written when the birth date is missing, so a reader must look at birthDateKnown
    // before using dateOfBirth.
    const QString placeholder = QStringLiteral("2000-01-01T12:00:00Z");
    // Without a birth date the age comes from manualAge if that is not 0, then from age if that is
    // not 0, and otherwise the key is left out: 9 beats 12, 0 gives way to 7, and 0 with no manual
    // age writes nothing. With a birth date the stored age of 14 is not written. A graduation year
    // of 0 is written even though hsGradYear holds 2027, and an empty school year becomes "FR".
    const std::vector<Case> cases{
        {"no birth date: placeholder, stored age", std::nullopt, std::nullopt, 12, std::nullopt, 0, QString(),
         placeholder, false, 12, std::nullopt, QStringLiteral("FR")},
        {"no birth date, manual age wins", std::nullopt, 9, 12, std::nullopt, 0, QStringLiteral("SO"), placeholder,
         false, 9, std::nullopt, QStringLiteral("SO")},
        {"manual age 0 falls back to the age", std::nullopt, 0, 7, std::nullopt, 0, QString(), placeholder, false, 7,
         std::nullopt, QStringLiteral("FR")},
        {"birth date and no manual age: none", utc(2010, 5, 4, 0, 0), std::nullopt, 14, std::nullopt, 0, QString(),
         QStringLiteral("2010-05-04T00:00:00Z"), true, std::nullopt, std::nullopt, QStringLiteral("FR")},
        {"graduation year 0 written", std::nullopt, std::nullopt, 0, 0, 2027, QString(), placeholder, false,
         std::nullopt, 0, QStringLiteral("FR")},
        {"high-school year when no graduation year", std::nullopt, std::nullopt, 0, std::nullopt, 2027, QString(),
         placeholder, false, std::nullopt, 2027, QStringLiteral("FR")},
        {"high-school year 0 absent", std::nullopt, std::nullopt, 0, std::nullopt, 0, QString(), placeholder, false,
         std::nullopt, std::nullopt, QStringLiteral("FR")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Athlete a = athlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"), uuid(1));
        a.birthDate = c.birthDate;
        a.manualAge = c.manualAge;
        a.age = c.age;
        a.yearOfGraduation = c.yearOfGraduation;
        a.hsGradYear = c.hsGradYear;
        a.schoolYear = c.schoolYear;
        const QJsonObject item = onlyAthlete(a);
        EXPECT_EQ(item.value(QStringLiteral("dateOfBirth")).toString(), c.dateOfBirth);
        EXPECT_EQ(item.value(QStringLiteral("birthDateKnown")).toBool(), c.known);
        // The key's presence is checked on its own because toInteger() gives 0 for a missing key,
        // which would hide the difference between a year of 0 and no year.
        EXPECT_EQ(item.contains(QStringLiteral("manualAge")), c.manualAgeOut.has_value());
        if (c.manualAgeOut) {
            EXPECT_EQ(item.value(QStringLiteral("manualAge")).toInteger(), *c.manualAgeOut);
        }
        EXPECT_EQ(item.contains(QStringLiteral("yearOfGraduation")), c.gradOut.has_value());
        if (c.gradOut) {
            EXPECT_EQ(item.value(QStringLiteral("yearOfGraduation")).toInteger(), *c.gradOut);
        }
        EXPECT_EQ(item.value(QStringLiteral("classYear")).toString(), c.classYear);
        EXPECT_EQ(item.value(QStringLiteral("federationID")).toString(), QString());
        EXPECT_EQ(item.value(QStringLiteral("nameKana")).toString(), QString());
    }
}

// Meet 900 is not in the test database, so the best times expected below must come from the swims
// alone, with the course taken from the result.
SwimResult swim(int n, const QUuid& athleteID, Stroke stroke, qint64 distance, double time, Course course)
{
    SwimResult r;
    r.id = uuid(n);
    r.meetID = uuid(900);
    r.athleteID = athleteID;
    r.stroke = stroke;
    r.distance = distance;
    r.time = time;
    r.course = course;
    return r;
}

TEST(HRNBackupTeams, BestTimesCountYardsSwimsLeadOffsAndExhibitionsOnly)
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS"))};
    db.athletes = {athlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"), uuid(1))};
    const QUuid ann = uuid(10);
    // The 50 free is the case to follow: 26.40 is beaten by the lead-off's 25.90, and the faster
    // 24.00 is ignored as a later leg. The 100 free was swum in metres alone and so gets no entry
    // at all.
    std::vector<SwimResult> results{
        swim(101, ann, Stroke::free, 100, 55.10, Course::lcm),  // metres: not counted
        swim(102, ann, Stroke::free, 50, 26.40, Course::scy),
        swim(103, ann, Stroke::free, 50, 25.90, Course::scy),   // lead-off leg: counted
        swim(104, ann, Stroke::free, 50, 24.00, Course::scy),   // later leg: not counted
        swim(105, ann, Stroke::back, 100, 61.00, Course::scy),  // exhibition: counted
        swim(106, ann, Stroke::fly, 200, 130.00, Course::scy),
        swim(107, ann, Stroke::fly, 200, 130.00, Course::scy),  // equal: the first stays
        swim(108, ann, Stroke::breast, 100, 70.00, Course::scy), // disqualified
        swim(109, ann, Stroke::im, 400, 300.00, Course::scy),
    };
    // These indexes count from 0 in the list above, so results[2] is swim 103 and results[7] is
    // swim 108. A row added in the middle shifts them. The changes have to come before the loop
    // that appends the results to the database.
    results[2].legType = LegType::leadOff;
    results[3].legType = LegType::nonLeadOff;
    results[4].isExhibition = true;
    results[7].status = ResultStatus::dq;
    for (const SwimResult& r : results)
        db.results.append(r);
    Built built(db, {uuid(1)});
    const QJsonObject best = teamItems(built.context, {uuid(1)})
                                 .items.at(0)
                                 .toObject()
                                 .value(QStringLiteral("athletes"))
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(QStringLiteral("bestTimes"))
                                 .toObject();
    // Comparing the whole object also catches entries that should not be there, such as one for
    // the disqualified breaststroke swim. Times of a minute or more are split into minutes and
    // seconds, so 61.00 becomes "1:01.00" and 130.00 becomes "2:10.00".
    QJsonObject expected;
    expected.insert(QStringLiteral("50 Freestyle"), QStringLiteral("25.90"));
    expected.insert(QStringLiteral("100 Backstroke"), QStringLiteral("1:01.00"));
    expected.insert(QStringLiteral("200 Butterfly"), QStringLiteral("2:10.00"));
    expected.insert(QStringLiteral("400 Individual Medley"), QStringLiteral("5:00.00"));
    EXPECT_EQ(best, expected);
}

// Names are compared without regard to letter case. "lee, bo" and "Lee, Bo" are therefore equal
// and keep their stored order, which needs a stable sort; a case-sensitive one would put 15 before
// 10.
TEST(HRNBackupTeams, AthletesSortByLastThenFirstByCodePointsAndFirstTeamOnly)
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS")), team(2, QStringLiteral("OTH"))};
    Athlete second = athlete(14, QStringLiteral("Zed"), QStringLiteral("Other"), uuid(2));
    second.team2ID = uuid(1); // of the team through its second team only: not written
    db.athletes = {
        athlete(10, QStringLiteral("bo"), QStringLiteral("lee"), uuid(1)),
        athlete(11, QStringLiteral("Al"), QStringLiteral("Lee"), uuid(1)),
        // U+1F600 sorts after U+FFFD by code point, before it by UTF-16 unit.
        athlete(12, QStringLiteral("A"), QString::fromUcs4(U"\U0001F600"), uuid(1)),
        athlete(13, QStringLiteral("A"), QString::fromUcs4(U"\uFFFD"), uuid(1)),
        athlete(15, QStringLiteral("Bo"), QStringLiteral("Lee"), uuid(1)), // equal key: stored order
        second,
    };
    Built built(db, {uuid(1)});
    const QJsonArray athletes =
        teamItems(built.context, {uuid(1)}).items.at(0).toObject().value(QStringLiteral("athletes")).toArray();
    QStringList ids;
    for (const QJsonValue& a : athletes)
        ids.append(a.toObject().value(QStringLiteral("id")).toString());
    // Athlete 12 comes last because U+1F600 is above U+FFFD. In UTF-16 it starts with the
    // surrogate 0xD83D, which is below 0xFFFD, so a plain QString comparison would swap the last
    // two.
    EXPECT_EQ(ids, (QStringList{idText(uuid(11)), idText(uuid(10)), idText(uuid(15)), idText(uuid(13)),
                                idText(uuid(12))}));
}

// Times are grouped by event, then gender, then letter, and the lowest yards time in a group wins.
TEST(HRNBackupTeams, RelayBestTimesKeepTheFastestYardsTimePerLetter)
{
    const auto relay = [](int n, const QString& letter, double time, Course course, Gender gender) {
        RelayBestTime r;
        r.id = uuid(n);
        r.teamID = uuid(1);
        r.stroke = Stroke::free;
        r.distance = 200;
        r.gender = gender;
        r.letter = letter;
        r.time = time;
        r.course = course;
        return r;
    };
    {
        SCOPED_TRACE("metres only");
        TeamDatabase db;
        db.teams = {team(1, QStringLiteral("BHS"))};
        db.relayBestTimes = {relay(1, QStringLiteral("A"), 100, Course::lcm, Gender::female)};
        Built built(db, {uuid(1)});
        // A team without usable relay times still gets the key, with an empty object. A missing
        // key would read as undefined and fail this comparison.
        EXPECT_EQ(teamItems(built.context, {uuid(1)}).items.at(0).toObject().value(QStringLiteral("relayBestTimes")),
                  QJsonValue(QJsonObject()));
    }
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS"))};
    // The letter is brought to one form first: "b" counts as "B", and an empty letter as "A". So
    // relay 2 sets the female "A" to 99.0 before relay 3 lowers it to 98.0. Mixed relays form
    // their own group.
    db.relayBestTimes = {
        relay(1, QStringLiteral("b"), 101.5, Course::scy, Gender::female),
        relay(2, QString(), 99.0, Course::scy, Gender::female),
        relay(3, QStringLiteral("A"), 98.0, Course::scy, Gender::female), // faster: replaces
        relay(4, QStringLiteral("A"), 98.0, Course::scy, Gender::mixed),
        relay(5, QStringLiteral("A"), 99.5, Course::scy, Gender::mixed),  // slower: kept out
        relay(6, QStringLiteral("A"), 0, Course::scy, Gender::male),      // no time
    };
    Built built(db, {uuid(1)});
    const QJsonObject times =
        teamItems(built.context, {uuid(1)}).items.at(0).toObject().value(QStringLiteral("relayBestTimes")).toObject();
    // There is no "male" key, because the one male relay has a time of 0 and a gender without
    // times is left out.
    const QJsonObject expected = QJsonDocument::fromJson(R"({"200 Freestyle Relay": {
        "female": {"A": "1:38.00", "B": "1:41.50"}, "mixed": {"A": "1:38.00"}}})")
                                     .object();
    EXPECT_EQ(times, expected);
}

// The category decides where an entry goes: the team code in brackets ties it to that team, and
// the plain "Practice Log" is general. The match is case-sensitive, so note 5 with its small
// letters goes to no team.
TEST(HRNBackupTeams, PracticeLogsOfTheTeamAndGeneralOnesInTheFirstTeamOnly)
{
    const auto note = [](int n, const QString& category, std::optional<QUuid> athleteID) {
        JournalEntry e;
        e.id = uuid(n);
        e.category = category;
        e.title = category;
        e.text = QStringLiteral("text");
        e.date = utc(2025, 1, 2);
        e.athleteID = athleteID;
        return e;
    };
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("LIO")), team(2, QStringLiteral("BHS"))};
    db.journal = {note(1, QStringLiteral("Practice Log (LIO)"), std::nullopt),
                  note(2, QStringLiteral("Practice Log"), std::nullopt),
                  note(3, QStringLiteral("Practice Log (BHS)"), std::nullopt),
                  note(4, QStringLiteral("Practice Log (LIO)"), uuid(50)), // about an athlete: never
                  note(5, QStringLiteral("practice log (LIO)"), std::nullopt)};
    const auto logIDs = [](const QJsonObject& team) {
        QStringList ids;
        for (const QJsonValue& log : team.value(QStringLiteral("practiceLogs")).toArray())
            ids.append(log.toObject().value(QStringLiteral("id")).toString());
        return ids;
    };
    {
        Built built(db, {uuid(1), uuid(2)});
        const QJsonArray teams = teamItems(built.context, {uuid(1), uuid(2)}).items;
        // The first team gets its own log and the general one; the second gets just its own, so no
        // log is written twice.
        EXPECT_EQ(logIDs(teams.at(0).toObject()), (QStringList{idText(uuid(1)), idText(uuid(2))}));
        EXPECT_EQ(logIDs(teams.at(1).toObject()), (QStringList{idText(uuid(3))}));
        const QJsonObject log = teams.at(0).toObject().value(QStringLiteral("practiceLogs")).toArray().at(0).toObject();
        EXPECT_EQ(log.value(QStringLiteral("date")).toString(), QStringLiteral("2025-01-02T12:00:00Z"));
        // The entry's text goes into plainTextFallback, and the rich text field stays empty.
        EXPECT_EQ(log.value(QStringLiteral("rtfData")).toString(), QString());
        EXPECT_EQ(log.value(QStringLiteral("plainTextFallback")).toString(), QStringLiteral("text"));
    }
    {
        SCOPED_TRACE("first team ID unknown: the general log goes nowhere");
        // Team 99 is not in the database, so one team is written. "First" means first in the list
        // of IDs, not first among the teams written, and so team 1 does not inherit the general
        // log.
        Built built(db, {uuid(99), uuid(1)});
        const QJsonArray teams = teamItems(built.context, {uuid(99), uuid(1)}).items;
        ASSERT_EQ(teams.size(), 1);
        EXPECT_EQ(logIDs(teams.at(0).toObject()), (QStringList{idText(uuid(1))}));
    }
}

RecordSet recordSet(const QString& name, Course course, const QString& description, std::vector<RecordRow> rows)
{
    RecordSet set;
    set.name = name;
    set.course = course;
    set.description = description;
    set.rows = std::move(rows);
    return set;
}

// The default time of 50.0 keeps a row in the output; a row with time 0 is dropped, as the test of
// record rows shows.
RecordRow row(int n, const QString& teamText, double time = 50.0)
{
    RecordRow r;
    r.id = uuid(n);
    r.team = teamText;
    r.time = time;
    r.holder = QStringLiteral("Ann Lee");
    r.date = utc(2024, 2, 3);
    return r;
}

// A set's name and description decide three outputs. The label loses a trailing "SCY", in either
// letter case, if the course is yards and some name remains. The category is "pool" when the
// description has the pool form with a dash, and that form also names the facility.
TEST(HRNBackupTeams, RecordSetLabelCategoryAndFacility)
{
    struct Case {
        const char* name;
        QString setName;
        Course course;
        QString description;
        QString setLabel;
        QString category;
        bool facility;
    };
    // The middle dot stands where the pool case below has an em dash. The text is otherwise of the
    // same form, so the separator alone turns the category back to "team" and drops the facility.
    const QString mid = QString::fromUtf8("Pool Records \u00B7 Aquatic Center");
    const std::vector<Case> cases{
        {"yards suffix on yards", QStringLiteral("Team scy"), Course::scy, QString(), QStringLiteral("Team"),
         QStringLiteral("team"), false},
        {"yards suffix on long course kept", QStringLiteral("Team SCY"), Course::lcm, QString(),
         QStringLiteral("Team SCY"), QStringLiteral("team"), false},
        {"suffix alone kept", QStringLiteral(" SCY"), Course::scy, QString(), QStringLiteral(" SCY"),
         QStringLiteral("team"), false},
        {"pool with a facility", QStringLiteral("Pool"), Course::scy,
         QString::fromUtf8("Pool Records \u2014 aquatic center"), QStringLiteral("Pool"), QStringLiteral("pool"), true},
        {"middle dot: team, no facility", QStringLiteral("Pool"), Course::scy, mid, QStringLiteral("Pool"),
         QStringLiteral("team"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db;
        db.teams = {team(1, QStringLiteral("BHS"))};
        Facility pool;
        pool.id = uuid(700);
        // The description says "aquatic center" in small letters, so the pool case passes only if
        // the facility is found without regard to case.
        pool.name = QStringLiteral("Aquatic Center");
        db.facilities = {pool};
        db.recordSets = {recordSet(c.setName, c.course, c.description, {row(1, QStringLiteral("BHS"))})};
        SyncIDMap map;
        map.facilities.link(uuid(701), uuid(700));
        Built built(db, {uuid(1)}, map);
        const QJsonArray records = recordItems(built.context, {uuid(1)}, {{QStringLiteral("BHS"), uuid(1)}});
        ASSERT_EQ(records.size(), 1);
        const QJsonObject item = records.at(0).toObject();
        EXPECT_EQ(item.value(QStringLiteral("setLabel")).toString(), c.setLabel);
        EXPECT_EQ(item.value(QStringLiteral("category")).toString(), c.category);
        // Without a facility the key must be there with a null value, since a missing key gives an
        // undefined value, which is not equal to null. With one, the linked ID 701 is expected,
        // not the database's 700.
        EXPECT_EQ(item.value(QStringLiteral("assignedFacilityID")),
                  c.facility ? QJsonValue(idText(uuid(701))) : QJsonValue(QJsonValue::Null));
    }
}

TEST(HRNBackupTeams, RecordRowsFindTheirTeamAndWriteTheirTimes)
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS")), team(2, QStringLiteral("LIO")), team(3, QString())};
    // A diving record holds points in its time field. It must come out as "245.50"; treated as
    // seconds it would read as 4:05.50.
    RecordRow diving = row(4, QStringLiteral("BHS"), 245.5);
    diving.stroke = Stroke::diving;
    diving.distance = 1;
    RecordRow relayRow = row(5, QStringLiteral("BHS"), 100.0);
    relayRow.isRelay = true;
    // An empty holder makes the relay names serve as holderName too, and they are still written
    // under relayNames.
    relayRow.holder = QString();
    relayRow.relayNames = QStringLiteral("A, B, C, D");
    relayRow.lowAge = 11;
    relayRow.highAge = 12;
    // A time of 0 means that there is no record, so six rows give five items. This row stands
    // last, and leaving it out does not shift the indexes used below.
    RecordRow none = row(6, QStringLiteral("BHS"), 0);
    db.recordSets = {recordSet(QStringLiteral("Team"), Course::scy, QString(),
                               {row(1, QStringLiteral("bhs")), row(2, QStringLiteral("XYZ")), row(3, QString()), diving,
                                relayRow, none})};
    SyncIDMap map;
    // Teams and records have separate link tables, so uuid(1) can be both a team and a record row
    // here: the team is written as 501 and the row as 601.
    map.teams.link(uuid(501), uuid(1));
    map.records.link(uuid(601), uuid(1));

    // Row indexes are those of the record set above: 0 is "bhs", 1 is "XYZ" and 2 is the empty
    // text.
    const auto teamOf = [](const QJsonArray& records, int i) { return records.at(i).toObject().value(QStringLiteral("assignedTeamID")); };
    {
        SCOPED_TRACE("two teams exported");
        Built built(db, {uuid(1), uuid(2)}, map);
        // The codes map leads from team code to database ID. The linked ID is put in afterwards,
        // as the 501 expected for row 0 shows.
        const std::map<QString, QUuid> codes{{QStringLiteral("BHS"), uuid(1)}, {QStringLiteral("LIO"), uuid(2)}};
        const QJsonArray records = recordItems(built.context, {uuid(1), uuid(2)}, codes);
        ASSERT_EQ(records.size(), 5); // the row without a time is left out
        EXPECT_EQ(records.at(0).toObject().value(QStringLiteral("id")).toString(), idText(uuid(601)));
        EXPECT_EQ(teamOf(records, 0), QJsonValue(idText(uuid(501))));  // other letter case
        EXPECT_EQ(teamOf(records, 1), QJsonValue(QJsonValue::Null));    // unknown with two teams
        EXPECT_EQ(teamOf(records, 2), QJsonValue(QJsonValue::Null));    // empty text, no empty code exported
        EXPECT_EQ(records.at(3).toObject().value(QStringLiteral("time")).toString(), QStringLiteral("245.50"));
        const QJsonObject relay = records.at(4).toObject();
        EXPECT_EQ(relay.value(QStringLiteral("holderName")).toString(), QStringLiteral("A, B, C, D"));
        EXPECT_EQ(relay.value(QStringLiteral("relayNames")).toString(), QStringLiteral("A, B, C, D"));
        EXPECT_EQ(relay.value(QStringLiteral("recordType")).toString(), QStringLiteral("Relay"));
        EXPECT_EQ(relay.value(QStringLiteral("minAge")).toInteger(), 11);
        EXPECT_EQ(relay.value(QStringLiteral("maxAge")).toInteger(), 12);
        EXPECT_FALSE(records.at(0).toObject().contains(QStringLiteral("minAge")));
        EXPECT_FALSE(records.at(0).toObject().contains(QStringLiteral("maxAge")));
        EXPECT_EQ(records.at(0).toObject().value(QStringLiteral("setDate")).toString(), QStringLiteral("2024-02-03"));
        EXPECT_EQ(records.at(0).toObject().value(QStringLiteral("time")).toString(), QStringLiteral("50.00"));
    }
    {
        SCOPED_TRACE("one team exported");
        Built built(db, {uuid(2)}, map);
        const QJsonArray records = recordItems(built.context, {uuid(2)}, {{QStringLiteral("LIO"), uuid(2)}});
        // With a single exported team the unknown text "XYZ" is given to that team, since there is
        // no other choice. With two teams the same row stays null. Team 2 has no link and is
        // written with its own ID.
        EXPECT_EQ(teamOf(records, 1), QJsonValue(idText(uuid(2))));
    }
    {
        SCOPED_TRACE("an empty team text finds the team with an empty code");
        Built built(db, {uuid(3), uuid(2)}, map);
        // An empty team text is looked up like any other code. It finds team 3 here because that
        // team's code is empty as well, although two teams are exported.
        const std::map<QString, QUuid> codes{{QString(), uuid(3)}, {QStringLiteral("LIO"), uuid(2)}};
        EXPECT_EQ(teamOf(recordItems(built.context, {uuid(3), uuid(2)}, codes), 2), QJsonValue(idText(uuid(3))));
    }
}

// One set can give several items, one for each group of courses, and a group without times gives
// none.
TEST(HRNBackupTeams, StandardsGiveOneItemPerCourseGroupWithEntries)
{
    TeamDatabase db;
    TimeStandardSet set;
    set.id = uuid(300);
    set.name = QStringLiteral("Cuts");
    Designator a;
    a.code = QStringLiteral("A");
    set.designators = {a};
    StandardRow r;
    r.stroke = Stroke::free;
    r.distance = 100;
    // Times in yards and long-course metres make two groups with entries. The last argument is the
    // designator's index, 0 for "A".
    r.setFaster(60.0, Course::scy, 0);
    r.setFaster(66.0, Course::lcm, 0);
    set.rows = {r};
    // The copy keeps the rows but has no designators, so its times belong to no column and it must
    // add no item. It needs its own ID, or the link made below for set 300 would apply to it too.
    TimeStandardSet noColumns = set;
    noColumns.id = uuid(301);
    noColumns.designators.clear();
    db.standards = {set, noColumns};
    // A linked key for metres short course, where the set has no times.
    SyncIDMap map;
    const QString linked = idText(uuid(310));
    map.standardSets[linked] = SyncStandardLink(uuid(300), {Course::scm});
    Built built(db, {}, map);
    const QJsonArray items = standardItems(built.context);

    QStringList expected;
    // The expected IDs come from the same mapping that defines the keys, because keys of unlinked
    // groups are not spelled out in this test. The linked key is skipped because its course, scm,
    // has no times.
    for (const auto& [key, courses] : StandardsSyncMapping::remoteKeys(set, map))
        if (key != linked)
            expected.append(key);
    // This guards the test itself: if the mapping gave no other keys, an empty output would match
    // an empty list.
    ASSERT_EQ(expected.size(), 2);
    QStringList written;
    for (const QJsonValue& item : items) {
        written.append(item.toObject().value(QStringLiteral("id")).toString());
        EXPECT_FALSE(item.toObject().value(QStringLiteral("entries")).toArray().isEmpty());
    }
    // The lists are compared in order, so the items must follow the order in which remoteKeys
    // gives the keys.
    EXPECT_EQ(written, expected);
}

TEST(HRNBackupTeams, FacilitiesAndTheSetupCarryPhoneIDs)
{
    TeamDatabase db;
    Facility a;
    a.id = uuid(700);
    a.name = QStringLiteral("Aquatic Center");
    a.location = QStringLiteral("Main St");
    Facility b;
    b.id = uuid(702);
    b.name = QStringLiteral("Y");
    db.facilities = {a, b};
    FacilitySetup setup;
    setup.facilityID = uuid(700);
    setup.facilityName = QStringLiteral("Aquatic Center");
    db.facilitySetup = setup;
    SyncIDMap map;
    // One facility is linked and the other is not, so both paths are covered: 700 is written as
    // 701, while 702 keeps its ID.
    map.facilities.link(uuid(701), uuid(700));
    Built built(db, {}, map);
    const QJsonArray facilities = facilityItems(built.context);
    ASSERT_EQ(facilities.size(), 2);
    EXPECT_EQ(facilities.at(0).toObject().value(QStringLiteral("id")).toString(), idText(uuid(701)));
    EXPECT_EQ(facilities.at(0).toObject().value(QStringLiteral("location")).toString(), QStringLiteral("Main St"));
    EXPECT_EQ(facilities.at(1).toObject().value(QStringLiteral("id")).toString(), idText(uuid(702)));
    const std::optional<QByteArray> data = facilitySetupData(built.context);
    ASSERT_TRUE(data);
    const QJsonObject written = QJsonDocument::fromJson(*data).object();
    // The setup must use the same ID as the facility's own item; with the database ID 700 it would
    // point to a facility that the list does not contain.
    EXPECT_EQ(written.value(QStringLiteral("facilityID")).toString(), idText(uuid(701)));
    EXPECT_EQ(written.value(QStringLiteral("facilityName")).toString(), QStringLiteral("Aquatic Center"));
    // The setup above sets no lanes, yet the key is still expected in the output.
    EXPECT_TRUE(written.contains(QStringLiteral("laneAssignments")));

    db.facilitySetup.reset();
    Built without(db);
    // Without a setup the result is an empty optional, not an empty JSON object, so a caller can
    // tell that there is nothing to write.
    EXPECT_FALSE(facilitySetupData(without.context));
}

} // namespace hrn_backup_teams_test
} // namespace qvl
