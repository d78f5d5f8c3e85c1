// Real results files of other programs, imported, written as the phone-app
// backup and imported from it into an empty database: every swim and every
// swimmer comes back as it was, none lost and none added.

#include "sync/backup/hrn_backup_writer.h"
#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"

#include "formats/sibling/hrn_backup.h"
#include "io/import/import_runs.h"
#include "io/import/lenex_import_run.h"
#include "model/database_index.h"
#include "store/database_store.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace qvl {
namespace hrn_real_files_round_trip_test {

using backup_test::Rig;

// Every real results file of the fixtures, by the Import page's run that
// takes it.
enum class Run { meetFile, lenexOrDSV };
struct RealFile {
    const char* path;
    Run run;
};
const RealFile kFiles[] = {
    {"hytek/Meet Results-2019 SEC Swimming - Diving Championships-19Feb2019-Tennessee  University of  Knox-SE-001.hy3",
     Run::meetFile},
    {"hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3", Run::meetFile},
    {"hytek/mm5_8_0fd_relay_alternates.hy3", Run::meetFile},
    {"hytek/mm4_ymca_col92_division_citizenship.hy3", Run::meetFile},
    {"hytek/mm2_2_0fg_relay_multi_team.hy3", Run::meetFile},
    {"sdif/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.cl2", Run::meetFile},
    {"formats/lenex/sem2004-results.lef", Run::lenexOrDSV},
    {"formats/lenex/lenex-java_example-results.lxf", Run::lenexOrDSV},
    {"formats/dsv/gh-dsvparser-2023-05-14-Marienbe-Pr.DSV6", Run::lenexOrDSV},
    {"formats/dsv/dsc-2025-11-02-Dresden-Pr-DSV.dsv7", Run::lenexOrDSV},
    {"formats/dsv/delta-vereinsergebnisliste-dsv7.dsv7", Run::lenexOrDSV},
    {"formats/dsv/masters-relays-summed-ages.dsv7", Run::lenexOrDSV},
};

TeamDatabase imported(const RealFile& file)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    const QString path = test::fixturePath(QString::fromUtf8(file.path));
    const ImportRunSettings settings;
    PreparedImport prepared;
    if (file.run == Run::meetFile) {
        prepared = prepareMeetFileImport(path, settings);
    } else {
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        prepared = prepareLenexImport(QFileInfo(path).fileName(), in.readAll(), settings, db);
    }
    prepared.apply(db);
    return db;
}

QString dateText(const std::optional<QDateTime>& date)
{
    return date ? date->date().toString(Qt::ISODate) : QStringLiteral("-");
}

QString numbers(const std::vector<double>& values)
{
    QStringList parts;
    for (double value : values)
        parts.append(QString::number(value, 'f', 2));
    return parts.join(QLatin1Char(','));
}

QString person(const std::optional<QUuid>& athleteID, const DatabaseIndex& index)
{
    const Athlete* athlete = athleteID ? index.athlete(*athleteID) : nullptr;
    if (!athlete)
        return QStringLiteral("?");
    return athlete->lastName + QLatin1Char('|') + athlete->firstName + QLatin1Char('|') + athlete->middleName
         + QLatin1Char('|') + dateText(athlete->birthDate) + QLatin1Char('|') + index.teamCode(athlete->teamID);
}

// One line per swim, with everything a coach reads of it; the same swim in
// two databases gives the same line.
std::multiset<std::string> swims(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    std::multiset<std::string> lines;
    for (const SwimResult& result : db.results) {
        const Meet* meet = index.meet(result.meetID);
        QString event = QStringLiteral("#%1").arg(result.eventNumber);
        if (meet && result.eventID)
            for (const MeetEvent& e : meet->events)
                if (e.id == *result.eventID)
                    event = QStringLiteral("#%1%2").arg(e.number).arg(e.letter);
        QStringList legs;
        for (const std::optional<QUuid>& leg : result.relayLegs)
            legs.append(person(leg, index));
        const QString line
            = QStringList{meet ? meet->name : QStringLiteral("?"),
                          event,
                          QString::number(int(result.gender)),
                          QString::number(int(result.stroke)),
                          QString::number(result.distance),
                          result.isRelay ? index.teamCode(result.teamID) + result.relayLetter : person(result.athleteID, index),
                          QString::number(int(result.round)),
                          QString::number(int(result.course)),
                          QString::number(result.isDiving() ? result.divePointsTotal : result.time, 'f', 2),
                          QString::number(int(result.status)),
                          result.isExhibition ? QStringLiteral("X") : QString(),
                          numbers(result.splits),
                          legs.join(QLatin1Char(';')),
                          result.relayLegSplits ? numbers(*result.relayLegSplits) : QString()}
                  .join(QLatin1Char(' '));
        lines.insert(line.toStdString());
    }
    return lines;
}

// The swims the backup must give back. A LENEX file ranks one swim under
// each of its age groups, and the file's import keeps one copy per ranking;
// the backup brings that swim back once, so whole-line repeats count once.
std::multiset<std::string> expectedSwims(const TeamDatabase& original, const RealFile& file)
{
    std::multiset<std::string> expected;
    for (const std::string& line : swims(original))
        if (expected.count(line) == 0 || file.run == Run::meetFile)
            expected.insert(line);
    return expected;
}

// One line per swimmer and per team. Preferred names have no place in the
// backup; the export names them instead.
std::multiset<std::string> roster(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    std::multiset<std::string> lines;
    for (const Team& team : db.teams)
        lines.insert(("team " + team.code + QLatin1Char(' ') + team.name).toStdString());
    for (const Athlete& athlete : db.athletes)
        lines.insert((person(athlete.id, index) + QLatin1Char(' ') + QString::number(int(athlete.gender))).toStdString());
    return lines;
}

std::string difference(const std::multiset<std::string>& before, const std::multiset<std::string>& after)
{
    std::vector<std::string> lost;
    std::vector<std::string> added;
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(lost));
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    std::string text;
    for (const std::string& line : lost)
        text += "  lost:  " + line + '\n';
    for (const std::string& line : added)
        text += "  added: " + line + '\n';
    return text;
}

// The diving boards a database holds: each diving swim's and each diving
// event's, by what the backup keeps of them (no event letter).
std::multiset<std::string> boards(const TeamDatabase& db)
{
    const DatabaseIndex index(db);
    std::multiset<std::string> lines;
    for (const SwimResult& r : db.results)
        if (r.isDiving())
            lines.insert(QStringLiteral("swim %1 #%2 %3m")
                             .arg(person(r.athleteID, index))
                             .arg(r.eventNumber)
                             .arg(r.diveBoard ? QString::number(*r.diveBoard) : QStringLiteral("-"))
                             .toStdString());
    for (const Meet& m : db.meets)
        for (const MeetEvent& e : m.events)
            if (e.isDiving() && e.kind == EventKind::result)
                lines.insert(QStringLiteral("event #%1 %2 %3m")
                                 .arg(e.number)
                                 .arg(int(e.gender))
                                 .arg(e.diveBoard ? QString::number(*e.diveBoard) : QStringLiteral("-"))
                                 .toStdString());
    return lines;
}

TEST(HRNRealFilesRoundTripTest, EverySwimAndSwimmerComesBackFromTheBackup)
{
    for (const RealFile& file : kFiles) {
        SCOPED_TRACE(file.path);
        const TeamDatabase original = imported(file);
        std::vector<QUuid> teams;
        for (const Team& team : original.teams)
            teams.push_back(team.id);
        Rig rig;
        const HRNBackupExport written = rig.run(original, teams);
        const std::optional<HRNBackup> backup = HRNBackup::read(written.archive, QStringLiteral("Round.zivuravero"));
        ASSERT_TRUE(backup);
        TeamDatabase back = DatabaseStore::newDatabase();
        const QDateTime now = rig.now;
        const ImportReport report
            = importHRNBackup(*backup, QStringLiteral("Round.zivuravero"), back, {}, {}, [now] { return now; });
        EXPECT_EQ(difference(expectedSwims(original, file), swims(back)), "") << written.leftOut.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(difference(roster(original), roster(back)), "") << report.exceptions.join(QLatin1Char('\n')).toStdString();
        // A dive's board travels with the swim; the event takes its swims'.
        EXPECT_EQ(difference(boards(original), boards(back)), "");
        for (const Meet& m : back.meets)
            for (const MeetEvent& e : m.events)
                EXPECT_LE(e.lowAge, e.highAge) << e.number;
        const QString leftOut = written.leftOut.join(QLatin1Char('\n'));
        for (const Athlete& athlete : original.athletes)
            if (!athlete.preferredName.isEmpty())
                EXPECT_TRUE(leftOut.contains(athlete.firstName + QLatin1Char(' ') + athlete.lastName))
                    << athlete.lastName.toStdString();
    }
}

// One team chosen: its swimmers and their swims come back whole. Swimmers of
// the other clubs travel as names on their swims only; they come back under
// their own name parts, no swim is added, and the report says what the
// backup could not carry for them.
TEST(HRNRealFilesRoundTripTest, OneChosenTeamComesBackWholeAndOtherClubsByName)
{
    for (const RealFile& file : kFiles) {
        SCOPED_TRACE(file.path);
        const TeamDatabase original = imported(file);
        if (original.teams.size() < 2)
            continue;
        const Team& chosen = original.teams.front();
        Rig rig;
        const HRNBackupExport written = rig.run(original, {chosen.id});
        const std::optional<HRNBackup> backup = HRNBackup::read(written.archive, QStringLiteral("One.zivuravero"));
        ASSERT_TRUE(backup);
        TeamDatabase back = DatabaseStore::newDatabase();
        const QDateTime now = rig.now;
        const ImportReport report
            = importHRNBackup(*backup, QStringLiteral("One.zivuravero"), back, {}, {}, [now] { return now; });

        const auto ofTeam = [](const std::multiset<std::string>& all, const QString& code, bool wanted) {
            std::multiset<std::string> lines;
            for (const std::string& line : all)
                if ((QString::fromStdString(line).contains(QLatin1Char('|') + code + QLatin1Char(' '))) == wanted)
                    lines.insert(line);
            return lines;
        };
        std::multiset<std::string> chosenRoster;
        for (const std::string& line : roster(original))
            if (QString::fromStdString(line).contains(QLatin1Char('|') + chosen.code + QLatin1Char(' ')))
                chosenRoster.insert(line);
        std::multiset<std::string> backRoster;
        for (const std::string& line : roster(back))
            if (QString::fromStdString(line).contains(QLatin1Char('|') + chosen.code + QLatin1Char(' ')))
                backRoster.insert(line);
        EXPECT_EQ(difference(chosenRoster, backRoster), "");
        const std::multiset<std::string> expected = expectedSwims(original, file);
        EXPECT_EQ(difference(ofTeam(expected, chosen.code, true), ofTeam(swims(back), chosen.code, true)), "");
        EXPECT_LE(back.results.size(), expected.size());

        // Every other swimmer that came back is one of the file's, by name.
        std::set<QString> names;
        for (const Athlete& athlete : original.athletes)
            names.insert(athlete.lastName + QLatin1Char('|') + athlete.firstName);
        qsizetype byName = 0;
        for (const Athlete& athlete : back.athletes) {
            if (athlete.teamID)
                continue;
            ++byName;
            EXPECT_TRUE(names.count(athlete.lastName + QLatin1Char('|') + athlete.firstName) > 0)
                << athlete.lastName.toStdString() << ", " << athlete.firstName.toStdString();
        }
        if (byName > 0)
            EXPECT_TRUE(std::any_of(report.exceptions.begin(), report.exceptions.end(), [&](const QString& line) {
                return line.contains(QString::number(byName)) && line.contains(QStringLiteral("by name"));
            })) << report.exceptions.join(QLatin1Char('\n')).toStdString();
    }
}

// Events 1A, 1B and 1C of one meet: the backup has no event letters, so the
// export names them; each swim comes back once, under event 1.
TEST(HRNRealFilesRoundTripTest, LetteredEventsComeBackUnderTheirNumberAndTheirLettersAreNamed)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    Team team = backup_test::team(1, QStringLiteral("LIO"));
    team.name = QStringLiteral("Lions");
    db.teams = {team};
    Meet meet;
    meet.id = backup_test::uuid(100);
    meet.name = QStringLiteral("Lettered Open");
    meet.startDate = backup_test::utc(2025, 3, 1);
    const char* letters[] = {"A", "B", "C"};
    QList<Athlete> athletes;
    QList<SwimResult> results;
    for (int i = 0; i < 3; ++i) {
        MeetEvent event;
        event.id = backup_test::uuid(200 + i);
        event.kind = EventKind::result;
        event.number = 1;
        event.letter = QString::fromLatin1(letters[i]);
        event.gender = Gender::female;
        event.distance = 50;
        event.lowAge = 9;
        event.highAge = 10;
        meet.events.push_back(event);
        Athlete swimmer = backup_test::athlete(10 + i, QStringLiteral("Ann%1").arg(i), QStringLiteral("Lee"), team.id);
        swimmer.gender = Gender::female;
        swimmer.birthDate = backup_test::utc(2015, 4, 1 + i);
        athletes.append(swimmer);
        SwimResult swim;
        swim.id = backup_test::uuid(300 + i);
        swim.meetID = meet.id;
        swim.eventID = event.id;
        swim.eventNumber = 1;
        swim.athleteID = swimmer.id;
        swim.teamID = team.id;
        swim.gender = Gender::female;
        swim.distance = 50;
        swim.lowAge = 9;
        swim.highAge = 10;
        swim.time = 40.0 + i;
        results.append(swim);
    }
    db.meets = {meet};
    db.athletes = athletes;
    db.results = results;

    Rig rig;
    const HRNBackupExport written = rig.run(db, {team.id});
    const QString leftOut = written.leftOut.join(QLatin1Char('\n'));
    EXPECT_TRUE(leftOut.contains(QStringLiteral("1A, 1B, 1C"))) << leftOut.toStdString();
    const std::optional<HRNBackup> backup = HRNBackup::read(written.archive, QStringLiteral("Lettered.zivuravero"));
    ASSERT_TRUE(backup);
    TeamDatabase back = DatabaseStore::newDatabase();
    const QDateTime now = rig.now;
    importHRNBackup(*backup, QStringLiteral("Lettered.zivuravero"), back, {}, {}, [now] { return now; });
    ASSERT_EQ(back.results.size(), 3);
    std::multiset<double> times;
    for (const SwimResult& swim : back.results) {
        EXPECT_TRUE(swim.eventID);
        times.insert(swim.time);
        EXPECT_EQ(swim.eventNumber, 1);
    }
    EXPECT_EQ(times, (std::multiset<double>{40.0, 41.0, 42.0}));
}

// With one team chosen, a swimmer of another club travels by name only: the
// name comes back in its parts (a compound surname stays whole), a swimmer
// of the same name on the chosen team stays a different person, the report
// says what was not carried, and a second import adds nobody.
TEST(HRNRealFilesRoundTripTest, SwimmersOfOtherClubsComeBackByNameApartFromTheChosenTeam)
{
    TeamDatabase db = DatabaseStore::newDatabase();
    const Team lions = backup_test::team(1, QStringLiteral("LIO"));
    const Team spies = backup_test::team(2, QStringLiteral("SPY"));
    db.teams = {lions, spies};
    Athlete ownLee = backup_test::athlete(10, QStringLiteral("Sam"), QStringLiteral("Lee"), lions.id);
    ownLee.birthDate = backup_test::utc(2010, 5, 1);
    Athlete otherLee = backup_test::athlete(11, QStringLiteral("Sam"), QStringLiteral("Lee"), spies.id);
    otherLee.birthDate = backup_test::utc(2012, 7, 1);
    Athlete conrad = backup_test::athlete(12, QStringLiteral("Conrad"), QStringLiteral("Brook de Falk"), spies.id);
    db.athletes = {ownLee, otherLee, conrad};
    Meet meet;
    meet.id = backup_test::uuid(100);
    meet.name = QStringLiteral("Dual");
    meet.startDate = backup_test::utc(2025, 3, 1);
    MeetEvent free50;
    free50.id = backup_test::uuid(200);
    free50.kind = EventKind::result;
    free50.number = 3;
    free50.gender = Gender::male;
    free50.distance = 50;
    meet.events = {free50};
    db.meets = {meet};
    QList<SwimResult> results;
    for (const Athlete* swimmer : {&ownLee, &otherLee, &conrad}) {
        SwimResult swim;
        swim.meetID = meet.id;
        swim.eventID = free50.id;
        swim.eventNumber = 3;
        swim.athleteID = swimmer->id;
        swim.teamID = swimmer->teamID;
        swim.distance = 50;
        swim.time = 30.0 + results.size();
        results.append(swim);
    }
    db.results = results;

    Rig rig;
    const HRNBackupExport written = rig.run(db, {lions.id});
    const std::optional<HRNBackup> backup = HRNBackup::read(written.archive, QStringLiteral("Lions.zivuravero"));
    ASSERT_TRUE(backup);
    TeamDatabase back = DatabaseStore::newDatabase();
    const QDateTime now = rig.now;
    const ImportReport report
        = importHRNBackup(*backup, QStringLiteral("Lions.zivuravero"), back, {}, {}, [now] { return now; });

    std::multiset<std::string> people;
    for (const Athlete& athlete : back.athletes)
        people.insert((athlete.lastName + QLatin1Char('|') + athlete.firstName + QLatin1Char('|')
                       + dateText(athlete.birthDate) + QLatin1Char('|') + (athlete.teamID ? QStringLiteral("team") : QString()))
                          .toStdString());
    EXPECT_EQ(people, (std::multiset<std::string>{"Brook de Falk|Conrad|-|", "Lee|Sam|-|", "Lee|Sam|2010-05-01|team"}));
    EXPECT_EQ(swims(back).size(), 3u);
    const DatabaseIndex index(back);
    for (const SwimResult& swim : back.results) {
        const Athlete* athlete = index.athlete(swim.athleteID);
        ASSERT_TRUE(athlete);
        // Each swim stays with its own swimmer: the chosen team's Sam Lee
        // swam 30.00.
        EXPECT_EQ(athlete->teamID.has_value(), swim.time == 30.0) << swim.time;
    }
    EXPECT_TRUE(report.exceptions.join(QLatin1Char('\n')).contains(QStringLiteral("2 swimmers of clubs")))
        << report.exceptions.join(QLatin1Char('\n')).toStdString();

    const ImportReport again
        = importHRNBackup(*backup, QStringLiteral("Lions.zivuravero"), back, {}, {}, [now] { return now; });
    EXPECT_EQ(back.athletes.size(), 3);
    EXPECT_EQ(back.results.size(), 3);
    EXPECT_EQ(again.athletesAdded, 0);
}

// Every real file of the fixtures, diving meets, lettered events and an
// entries meet among them, imported, written as the phone-app backup and
// imported from it into the very database it was written from: nothing is
// added and nothing changed (the backup holds no board, event letter or
// manual age, so what it cannot hold never overwrites what is stored), and
// no age group with its low above its high is stored. A second import of
// the backup changes nothing either.
TEST(HRNRealFilesRoundTripTest, TheBackupIntoItsOwnDatabaseAddsAndChangesNothing)
{
    std::vector<RealFile> files(std::begin(kFiles), std::end(kFiles));
    files.push_back({"hytek/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.HY3", Run::meetFile});
    files.push_back({"sdif/TENN-SE-Entries-2023 Tennessee vs Louisville-12Oct2023-001.CL2", Run::meetFile});
    files.push_back({"sync/pg-souderton-lettered-shared-numbers.hy3", Run::meetFile});
    files.push_back({"sync/sec-2019-swim-offs-lettered.hy3", Run::meetFile});
    files.push_back({"matching/trial-and-final-of-one-race.hy3", Run::meetFile});
    files.push_back({"formats/dsv/relays-ranked-twice.dsv7", Run::lenexOrDSV});
    for (const RealFile& file : files) {
        SCOPED_TRACE(file.path);
        const TeamDatabase original = imported(file);
        std::vector<QUuid> teams;
        for (const Team& team : original.teams)
            teams.push_back(team.id);
        Rig rig;
        const HRNBackupExport written = rig.run(original, teams);
        const std::optional<HRNBackup> backup = HRNBackup::read(written.archive, QStringLiteral("Own.zivuravero"));
        ASSERT_TRUE(backup);
        // The export's notes name what the phone app cannot hold.
        const QString leftOut = written.leftOut.join(u'\n');
        const bool boarded = std::any_of(original.meets.cbegin(), original.meets.cend(), [](const Meet& m) {
            return std::any_of(m.events.cbegin(), m.events.cend(),
                               [](const MeetEvent& e) { return e.isDiving() && e.diveBoard; });
        });
        EXPECT_EQ(leftOut.contains(QStringLiteral("Diving boards of meet")), boarded) << leftOut.toStdString();
        const bool agedOnly = std::any_of(original.athletes.cbegin(), original.athletes.cend(), [](const Athlete& a) {
            return !a.birthDate && !a.manualAge && a.age > 0;
        });
        EXPECT_EQ(leftOut.contains(QStringLiteral("without a birth date")), agedOnly) << leftOut.toStdString();
        TeamDatabase own = original;
        const QDateTime now = rig.now;
        for (int pass = 1; pass <= 2; ++pass) {
            SCOPED_TRACE(pass == 1 ? "once" : "again");
            const ImportReport report
                = importHRNBackup(*backup, QStringLiteral("Own.zivuravero"), own, {}, {}, [now] { return now; });
            EXPECT_EQ(difference(swims(original), swims(own)), "") << report.exceptions.join(u'\n').toStdString();
            EXPECT_EQ(difference(roster(original), roster(own)), "");
            EXPECT_EQ(own.athletes.size(), original.athletes.size());
            EXPECT_EQ(own.entries.size(), original.entries.size());
            ASSERT_EQ(own.meets.size(), original.meets.size());
            for (qsizetype m = 0; m < own.meets.size(); ++m) {
                EXPECT_EQ(own.meets[m].events.size(), original.meets[m].events.size()) << own.meets[m].name.toStdString();
                for (const MeetEvent& e : own.meets[m].events)
                    EXPECT_LE(e.lowAge, e.highAge) << e.number << e.letter.toStdString();
            }
            EXPECT_EQ(difference(boards(original), boards(own)), "");
            for (const SwimResult& r : own.results)
                EXPECT_LE(r.lowAge, r.highAge);
            EXPECT_TRUE(own.results == original.results);
            EXPECT_TRUE(own.athletes == original.athletes);
            EXPECT_TRUE(own.meets == original.meets);
            EXPECT_TRUE(own.entries == original.entries);
        }
    }
}

} // namespace hrn_real_files_round_trip_test
} // namespace qvl
