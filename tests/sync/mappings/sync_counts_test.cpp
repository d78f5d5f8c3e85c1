/*
 * Tests the lines that tell a user which details stay on this computer, and the number of items
 * per dataset. The test data is a TeamDatabase and a SyncIDMap built in memory; Folder writes the
 * map to disk, SyncTestStore wraps the database, and the functions under test get the store and
 * the files. They are not handed the map itself, so it has to be written before they are called.
 * The database ID joins the two halves: it is set on the database and also picks the folder the
 * map lies in. The last test needs neither files nor store, as syncedAthleteCount takes the
 * database and a map directly.
 */
#include "sync/mappings/sync_counts.h"

#include "platform/serial_queue.h"
#include "sync/state/state_file_reading.h"

#include "support/sync_loopback.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qvl {
namespace sync_counts_test {

using namespace qvl::test;

// Has to be both the database's ID and the argument of files.folder(); with two different IDs the
// map would be written where the counts do not look for it.
const QUuid DB = QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-0000000000DB"));

// The order of the members matters: files is built from queue and dir, so both must be declared
// before it. Destruction runs the other way, so files goes first and the temporary directory is
// removed last.
struct Folder {
    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("test.sync.counts")};
    SyncStateFiles files{queue, dir.path()};

    // Puts the map at adapters/id-map.json inside the folder of DB. That folder is new for each
    // Folder, so the path is created first. The second test later writes over the same file by its
    // full path, so the two paths must stay equal.
    void storeMap(const SyncIDMap& ids)
    {
        const QString adapters = files.folder(DB) + QStringLiteral("/adapters");
        QDir().mkpath(adapters);
        writeSyncStateFile(adapters + QStringLiteral("/id-map.json"), ids.toJSON());
    }
};

// Gives the meet one session, which by itself is enough to put a synced meet on the "sessions,
// fees and qualifying times" line. Cases that are about something else clear the sessions again.
Meet meetNamed(const QString& name)
{
    Meet meet;
    meet.name = name;
    meet.sessions = {Session()};
    return meet;
}

TEST(SyncCountsTest, SummaryLines)
{
    // The lines are compared as a whole list, so an extra line, a missing one or another order
    // fails the case as much as a wrong number does.
    struct Case {
        const char* title;
        std::function<void(TeamDatabase&, SyncIDMap&)> make;
        QStringList lines;
    };
    const std::vector<Case> cases = {
        {"nothing", [](TeamDatabase&, SyncIDMap&) {}, {}},
        {"one coach", [](TeamDatabase& db, SyncIDMap&) { db.coaches = {Coach()}; }, {"1 coach"}},
        {"two coaches", [](TeamDatabase& db, SyncIDMap&) { db.coaches = {Coach(), Coach()}; }, {"2 coaches"}},
        {"a facility setup alone", [](TeamDatabase& db, SyncIDMap&) { db.facilitySetup = FacilitySetup(); },
         {"Practice facility setup (lanes and groups)"}},
        {"an athlete without a team with a cell of spaces",
         [](TeamDatabase& db, SyncIDMap&) {
             // The first athlete has no team and a cell of one space, and still counts among the
             // contact details: blanks are not taken for empty here. The second has a mailing name
             // and a medical note. That makes 1 without a team, 2 with contact details and 1 with
             // medical details.
             Athlete a;
             a.primary.cell = QStringLiteral(" ");
             Athlete b;
             b.teamID = QUuid::createUuid();
             b.secondary.edit().mailTo = QStringLiteral("Mom");
             b.medical.notes = QStringLiteral("x");
             db.athletes.append(a);
             db.athletes.append(b);
         },
         {"1 athlete not on a team", "2 athletes' contact details", "1 athlete's medical details"}},
        // Diving boards travel to the other computers beside what the phone
        // reads: they are no line.
        {"preferred names, which the phone's records have no place for",
         [](TeamDatabase& db, SyncIDMap&) {
             Athlete a;
             a.teamID = QUuid::createUuid();
             a.preferredName = QStringLiteral("Leo");
             db.athletes.append(a);
             Meet meet = meetNamed(QStringLiteral("Dual"));
             // Without this the meet's session would add a line of its own and hide whether the
             // diving boards add one.
             meet.sessions.clear();
             MeetEvent board;
             board.stroke = Stroke::diving;
             board.diveBoard = 3;
             meet.events = {board, MeetEvent()};
             db.meets.append(meet);
             SwimResult dive;
             dive.diveBoard = 1;
             db.results = {dive, SwimResult()};
         },
         {"1 athlete's preferred name"}},
        {"roster and meet details an arriving record leaves alone, counted only where filled in",
         [](TeamDatabase& db, SyncIDMap&) {
             // Of the four athletes, plain adds nothing. The copies grouped and both give 2 for
             // contacts, for notes and groups, and for custom values; both has a group code as
             // well as notes and still counts once. The school line counts school and both, and
             // the third team is school's alone.
             Athlete plain;
             plain.teamID = QUuid::createUuid();
             Athlete grouped = plain;
             grouped.groupCode = QStringLiteral("SR");
             grouped.customValues[2] = QStringLiteral("Left-handed");
             grouped.athleteEmail = QStringLiteral("leo@example.org");
             Athlete school = plain;
             school.recruiting.edit().gpa = QStringLiteral("3.9");
             school.team3ID = QUuid::createUuid();
             Athlete both = grouped;
             both.notes = QStringLiteral("Moves up in May");
             both.isHidden = true;
             db.athletes = {plain, grouped, school, both};
             // The first team stays empty and is not counted. The fax and the country make 2 teams
             // with addresses and phones, while the type of masters makes 1 on the type line, so
             // one team can stand on two lines.
             Team team;
             Team phoned;
             phoned.fax = QStringLiteral("650-555-0103");
             Team masters;
             masters.teamType = TeamType::masters;
             masters.country = QStringLiteral("CAN");
             db.teams = {team, phoned, masters};
             Meet meet;
             meet.sessions.clear();
             meet.sanction = QStringLiteral("MA-26-001");
             MeetEvent divided;
             divided.division = QStringLiteral("Open");
             meet.events = {divided, MeetEvent()};
             db.meets = {meet, Meet()};
             // Its meet and event both exist in this database, so the three entries add no line
             // about lost events. Of the copies, the alternate mark is counted and the note "Swap"
             // is not.
             MeetEntry entered;
             entered.meetID = meet.id;
             entered.eventID = divided.id;
             MeetEntry alternate = entered;
             alternate.isAlternate = true;
             MeetEntry noted = entered;
             noted.notes = QStringLiteral("Swap");
             db.entries = {alternate, noted, entered};
         },
         {"2 athletes' contact details", "2 athletes' notes and groups",
          "2 athletes' school, registration and para details", "1 athlete's second or third team",
          "2 athletes' custom values", "2 teams' addresses and phones", "1 team's type, registration and notes",
          "1 meet's address, host and entry rules", "1 event's division and fee",
          "1 entry's alternate mark"}},
        {"relays in metres only",
         [](TeamDatabase& db, SyncIDMap&) {
             // The first time keeps its default course and is not counted; the short course and
             // long course meter times make the 2.
             RelayBestTime y, s, l;
             s.course = Course::scm;
             l.course = Course::lcm;
             db.relayBestTimes = {y, s, l};
         },
         {"2 relay best times in meters"}},
        {"holders by the stored map and by name; synced meets with details",
         [](TeamDatabase& db, SyncIDMap& ids) {
             // The stored map outranks the name. "Winter" is a holder because it is in
             // containerMeets, and "Imported Best Times" by its name, which makes 2. "Best Times
             // (Harnel)" is in cloudMeets and so counts as a synced meet: with its session, the
             // meet with fees and the one with a qualifying time it makes 3. The plain "Dual" has
             // nothing to count.
             const Meet container = meetNamed(QStringLiteral("Winter"));
             const Meet named = meetNamed(QStringLiteral("Imported Best Times"));
             const Meet phone = meetNamed(QStringLiteral("Best Times (Harnel)"));
             Meet plain = meetNamed(QStringLiteral("Dual"));
             plain.sessions.clear();
             Meet fees = plain;
             // A copy of a Meet keeps the ID of its source, so the copies need new ones to stand
             // as meets of their own.
             fees.id = QUuid::createUuid();
             fees.fees.relayMode = FeeMode::custom;
             Meet cuts = plain;
             cuts.id = QUuid::createUuid();
             MeetEvent event;
             event.qualifying.slowerL = 30;
             cuts.events = {event};
             for (const Meet& m : {container, named, phone, plain, fees, cuts})
                 db.meets.append(m);
             ids.containerMeets.insert(uuidText(container.id));
             ids.cloudMeets.insert(uuidText(phone.id));
         },
         {"3 meets' sessions, fees and qualifying times", "2 holder meets for swims outside a meet"}},
        {"entries without events, sets with slower times, import log",
         [](TeamDatabase& db, SyncIDMap&) {
             MeetEntry relayOnly;
             relayOnly.isRelay = true;
             // With no event ID at all the entry counts as a declaration, not as an entry whose
             // event is gone.
             relayOnly.eventID.reset();
             db.entries.append(relayOnly);
             TimeStandardSet set;
             StandardRow row;
             // One filled time among the three places is enough for the set to count; the second
             // set has no rows and does not.
             row.slower = {{}, {0, 31.5}, {}};
             set.rows = {row};
             db.standards = {set, TimeStandardSet()};
             db.importLog = {ImportLogEntry()};
         },
         {"1 relay-only swimmer declaration", "1 standard set with \"slower than\" times", "1 import log entry"}},
        // Entries travel inside their events.
        {"entries of events their meets no longer have, or of meets not here",
         [](TeamDatabase& db, SyncIDMap&) {
             Meet meet = meetNamed(QStringLiteral("Dual"));
             meet.sessions.clear();
             meet.events = {MeetEvent()};
             db.meets = {meet};
             // Three entries, of which placed finds both its meet and its event. The second names
             // an event its meet does not have and the third a meet that is not there, which gives
             // 2.
             MeetEntry placed;
             placed.meetID = meet.id;
             placed.eventID = meet.events.front().id;
             MeetEntry eventGone = placed;
             eventGone.eventID = QUuid::createUuid();
             MeetEntry meetGone = placed;
             meetGone.meetID = QUuid::createUuid();
             db.entries = {placed, eventGone, meetGone};
         },
         {"2 entries left without their events"}},
        {"an entry of an event of a holder meet",
         [](TeamDatabase& db, SyncIDMap& ids) {
             Meet holder = meetNamed(QStringLiteral("Winter"));
             holder.events = {MeetEvent()};
             db.meets = {holder};
             ids.containerMeets.insert(uuidText(holder.id));
             // The event does exist here, but its meet is a holder, so the entry is still counted
             // as left without its event. The holder meet itself gives the other line.
             MeetEntry entry;
             entry.meetID = holder.id;
             entry.eventID = holder.events.front().id;
             db.entries = {entry};
         },
         {"1 holder meet for swims outside a meet", "1 entry left without its event"}},
    };
    // Every case gets its own folder, database and map, so no stored map reaches the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Folder folder;
        TeamDatabase db;
        db.databaseID = DB;
        SyncIDMap ids;
        c.make(db, ids);
        folder.storeMap(ids);
        const SyncTestStore store(db);
        EXPECT_EQ(computerOnlyDataSummary(store, folder.files), c.lines);
    }
}

TEST(SyncCountsTest, CountsOfEachDatasetAndTheStoredMap)
{
    Folder folder;
    TeamDatabase db;
    db.databaseID = DB;
    Team team;
    db.teams = {team};
    // Recognized as a holder by name alone, since the map stored below lists no meets. Of the two
    // meets only "Dual" is counted.
    Meet holder = meetNamed(QStringLiteral("Imported Best Times"));
    db.meets.append(holder);
    db.meets.append(meetNamed(QStringLiteral("Dual")));
    SwimResult a, b;
    db.results.append(a);
    db.results.append(b);
    // The list holds at least two codes and is expected to count as 1, so the codes travel as one
    // item; an empty list counts as 0.
    const auto& codes = AttendanceCode::factoryDefaults();
    db.attendanceCodes = QList<AttendanceCode>(codes.begin(), codes.end());
    ASSERT_GE(db.attendanceCodes.size(), 2);
    // Two results linked to one phone ID count once.
    SyncIDMap ids;
    const QUuid phone = QUuid::createUuid();
    ids.swims.toRemote[uuidText(a.id)] = uuidText(phone);
    ids.swims.toRemote[uuidText(b.id)] = uuidText(phone);
    folder.storeMap(ids);
    const SyncTestStore store(db);
    auto counts = syncItemCounts(store, folder.files);
    // Checked before the lookups below, so that none of them can change the size. Datasets without
    // items are in the result too, such as facilities with 0.
    EXPECT_EQ(counts.size(), 10u);
    EXPECT_EQ(counts[SyncDataset::teams], 1);
    EXPECT_EQ(counts[SyncDataset::meets], 1);
    EXPECT_EQ(counts[SyncDataset::swimResults], 1);
    EXPECT_EQ(counts[SyncDataset::attendanceCodes], 1);
    EXPECT_EQ(counts[SyncDataset::facilities], 0);

    // Without a database ID (or with an unreadable map) every ID is local.
    TeamDatabase unbound = db;
    // The map with the linked swims is still on disk, but without an ID it is not used, so the two
    // results count as 2 and not as 1.
    unbound.databaseID.reset();
    unbound.attendanceCodes.clear();
    counts = syncItemCounts(SyncTestStore(unbound), folder.files);
    EXPECT_EQ(counts[SyncDataset::swimResults], 2);
    EXPECT_EQ(counts[SyncDataset::attendanceCodes], 0);
    // A map that cannot be read has to load as an empty one and not as an error.
    writeSyncStateFile(folder.files.folder(DB) + QStringLiteral("/adapters/id-map.json"), "not json");
    EXPECT_EQ(loadStoredIDMap(store, folder.files), SyncIDMap());
}

// The teams row counts the athletes the team items carry: an athlete goes
// with its first team, once, and one on no team (or only on a second or
// third one) goes with none.
TEST(SyncCountsTest, AthletesCarriedByTheTeamsCountOnce)
{
    TeamDatabase db;
    Team first, second;
    db.teams = {first, second};
    // onBoth goes with the first team and onSecond with the second, which gives 2. The third team
    // of onlyThird exists in the database and still does not count.
    Athlete onBoth, onSecond, onlyThird, onNone;
    onBoth.teamID = first.id;
    onBoth.team2ID = second.id;
    onSecond.teamID = second.id;
    onlyThird.team3ID = first.id;
    db.athletes = {onBoth, onSecond, onlyThird, onNone};
    EXPECT_EQ(syncedAthleteCount(db, SyncIDMap()), 2);
    // Takes the second team away and onSecond with it. onBoth still has its first team, so 1 is
    // left.
    db.teams.removeLast();
    EXPECT_EQ(syncedAthleteCount(db, SyncIDMap()), 1);
}

} // namespace sync_counts_test
} // namespace qvl
