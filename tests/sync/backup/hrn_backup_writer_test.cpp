/*
 * Builds small databases, exports them through Rig::run and checks the returned HRNBackupExport:
 * the members of its archive and the leftOut notes naming what the backup does not carry. Most
 * tests start from sample(), whose swum entry causes two notes by itself; otherNotes() takes these
 * away so that a test sees the ones it provoked. IDs are checked in two ways, as the database's
 * own and as the remote ones of a SyncIDMap stored in the rig before the run. Later tests read the
 * archive back with HRNBackup::read and compare it with the database. The rig also holds the
 * clock, so exports that are to be compared must share one rig or one time.
 */
#include "sync/backup/hrn_backup_writer.h"

#include "backup_test_support.h"

#include "common/test_support.h"
#include "formats/sibling/hrn_backup.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <functional>
#include <limits>

namespace qvl {
namespace hrn_backup_writer_test {

using namespace backup_test;
using namespace HRNInterop;

// Record IDs come from fixed numbers, so a test can name a record of sample() without holding it:
// teams 1 and 2, athletes 10 and 11, events 20 and 21, entry 30, results 40 to 42. Added records
// take free numbers, such as 43 for a spoilt swim, because a reused number would make two records
// share an ID.
const QUuid TEAM = uuid(1);
const QUuid OTHER = uuid(2);
const QUuid ANN = uuid(10);
const QUuid MEET = uuid(100);
const QUuid DBID = uuid(999);

// Two teams, one athlete each, a meet with an entry event and a result
// event, an entry, results of both kinds, a record set, a facility with the
// setup, and attendance and practice records.
TeamDatabase sample()
{
    TeamDatabase db;
    db.teams = {team(1, QStringLiteral("BHS")), team(2, QStringLiteral("LIO"))};
    db.athletes = {athlete(10, QStringLiteral("Ann"), QStringLiteral("Lee"), TEAM),
                   athlete(11, QStringLiteral("Ben"), QStringLiteral("Ray"), OTHER)};
    Meet meet;
    meet.id = MEET;
    meet.name = QStringLiteral("Winter Open");
    meet.startDate = utc(2025, 3, 1);
    meet.endDate = utc(2025, 3, 1);
    meet.createdAt = utc(2025, 2, 1);
    MeetEvent free100;
    free100.id = uuid(20);
    free100.number = 1;
    free100.distance = 100;
    // A copy of the first event, so what is not overwritten below stays equal. The new ID is
    // essential, since results and the ID map find an event by it.
    MeetEvent back50 = free100;
    back50.id = uuid(21);
    back50.kind = EventKind::result;
    back50.number = 2;
    back50.stroke = Stroke::back;
    back50.distance = 50;
    meet.events = {free100, back50};
    db.meets = {meet};
    // This entry and the result r below share meet, event and athlete. That makes it a swum entry,
    // which is what brings out the two notes in kSampleSwumEntryNotes.
    MeetEntry e;
    e.id = uuid(30);
    e.meetID = MEET;
    e.eventID = free100.id;
    e.athleteID = ANN;
    e.teamID = TEAM;
    db.entries = {e};
    SwimResult r;
    r.id = uuid(40);
    r.meetID = MEET;
    r.eventID = free100.id;
    r.eventNumber = 1;
    r.athleteID = ANN;
    r.teamID = TEAM;
    r.gender = Gender::female;
    r.stroke = Stroke::free;
    r.distance = 100;
    r.time = 61.23;
    // Ann's second swim has no entry behind it and points at the event of kind result, so it takes
    // a different path through the export than her first one.
    SwimResult back = r;
    back.id = uuid(41);
    back.eventID = back50.id;
    back.eventNumber = 2;
    back.stroke = Stroke::back;
    back.distance = 50;
    back.time = 33.1;
    // Ben's swim is in the entry event but has no MeetEntry. It also belongs to OTHER, so an
    // export of TEAM alone holds two swims and an export of both teams three.
    SwimResult benSwim = r;
    benSwim.id = uuid(42);
    benSwim.athleteID = uuid(11);
    benSwim.teamID = OTHER;
    db.results = {r, back, benSwim};
    RecordRow row;
    row.id = uuid(60);
    row.time = 50.5;
    // The row names its team by text, not by ID. The export has to match it to the team made with
    // BHS, which the tests see as the record's assignedTeamID.
    row.team = QStringLiteral("BHS");
    RecordSet set;
    set.name = QStringLiteral("Team SCY");
    set.rows = {row};
    db.recordSets = {set};
    Facility pool;
    pool.id = uuid(70);
    pool.name = QStringLiteral("Aquatic Center");
    db.facilities = {pool};
    FacilitySetup setup;
    setup.facilityID = pool.id;
    db.facilitySetup = setup;
    AttendanceCode code;
    code.id = uuid(80);
    code.code = QStringLiteral("P");
    code.label = QStringLiteral("Present");
    db.attendanceCodes = {code};
    PracticeCalendarEntry practice;
    practice.id = uuid(81);
    practice.teamID = TEAM;
    practice.date = utc(2025, 1, 5);
    practice.createdAt = practice.updatedAt = practice.date;
    db.practiceEntries = {practice};
    return db;
}

// Ann Lee's entry of the sample meet has a result: the backup holds it as
// her swim, and its entry event as the race's one event, which the export
// says. The notes a test looks for are the others.
const QStringList kSampleSwumEntryNotes{
    QStringLiteral("Swum entries of meet Winter Open (Ann Lee #1): the backup holds an entry that has a result as its "
                   "swims, so they come back as swims only."),
    QStringLiteral("Entry events of meet Winter Open (#1): the backup keeps one event per race, so they come back as "
                   "the races' result events.")};

// The list is a copy, so the export's own notes stay untouched. At most one copy of each known
// note goes: a note given twice would remain and fail the caller. A missing one goes unnoticed
// here; the layout test compares the full list for that.
QStringList otherNotes(QStringList leftOut)
{
    for (const QString& note : kSampleSwumEntryNotes)
        leftOut.removeOne(note);
    return leftOut;
}

QJsonObject manifestOf(const QByteArray& archive)
{
    return memberJson(archive, QStringLiteral("manifest.json")).object();
}

TEST(HRNBackupWriter, LayoutManifestAndEnvelope)
{
    Rig rig;
    const HRNBackupExport out = rig.run(sample(), {TEAM, OTHER});
    EXPECT_EQ(out.leftOut, kSampleSwumEntryNotes);
    const QStringList names = memberNames(out.archive);
    // The order counts: the manifest comes first and the other members follow in the order they
    // are written, which differs from the sorted order the manifest lists them in.
    const QStringList expected{QStringLiteral("manifest.json"),
                               QStringLiteral("Tidewell/teams.json"),
                               QStringLiteral("Tidewell/meets.json"),
                               QStringLiteral("Tidewell/results.json"),
                               QStringLiteral("Tidewell/records.json"),
                               QStringLiteral("Tidewell/facilities.json"),
                               QStringLiteral("Attendance/codes.json"),
                               QStringLiteral("PracticeManager/entries.json"),
                               QStringLiteral("facility_setup.json")};
    EXPECT_EQ(names, expected);
    const QJsonObject manifest = manifestOf(out.archive);
    // The manifest does not list itself, hence mid(1). Names are ordered by their UTF-8 bytes, so
    // capitals come before small letters: Attendance, PracticeManager and Tidewell all precede
    // facility_setup.json. The two checks after the sort pin that order down before it is used as
    // the expectation.
    QStringList sorted = expected.mid(1);
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toUtf8() < b.toUtf8(); });
    EXPECT_EQ(sorted.first(), QStringLiteral("Attendance/codes.json"));
    EXPECT_EQ(sorted.last(), QStringLiteral("facility_setup.json"));
    EXPECT_EQ(manifest.value(QStringLiteral("entries")).toArray(), QJsonArray::fromStringList(sorted));
    EXPECT_EQ(manifest.value(QStringLiteral("files")).toArray(), QJsonArray::fromStringList(sorted));
    EXPECT_EQ(manifest.value(QStringLiteral("teamCount")).toInteger(), 2);
    EXPECT_EQ(manifest.value(QStringLiteral("meetCount")).toInteger(), 1);
    EXPECT_EQ(manifest.value(QStringLiteral("resultCount")).toInteger(), 3);
    EXPECT_EQ(manifest.value(QStringLiteral("createdAt")).toString(), QStringLiteral("2025-03-09T14:00:00Z"));
    EXPECT_EQ(manifest.value(QStringLiteral("app")).toString(), QStringLiteral("Quorvel"));
    EXPECT_EQ(manifest.value(QStringLiteral("createdBy")).toString(), QStringLiteral("Quorvel"));
    EXPECT_EQ(manifest.value(QStringLiteral("version")).toInteger(), 2);
    // The nine keys are the ones read above, so this fails as soon as the writer adds another key.
    EXPECT_EQ(manifest.keys().size(), 9);

    const QJsonObject envelope = memberJson(out.archive, QStringLiteral("Tidewell/teams.json")).object();
    // QJsonObject returns its keys sorted, so this compares which keys exist and says nothing
    // about their order in the file.
    EXPECT_EQ(envelope.keys(), (QStringList{QStringLiteral("items"), QStringLiteral("schemaVersion"),
                                            QStringLiteral("writtenBy")}));
    EXPECT_EQ(envelope.value(QStringLiteral("schemaVersion")).toInteger(), 2);
    EXPECT_EQ(envelope.value(QStringLiteral("writtenBy")).toString(), QStringLiteral("Quorvel"));
    // These two members have no envelope: the codes are a bare array and the facility setup a bare
    // object, so a reader must not look for items in them.
    EXPECT_TRUE(memberJson(out.archive, QStringLiteral("Attendance/codes.json")).isArray());
    EXPECT_TRUE(memberJson(out.archive, QStringLiteral("facility_setup.json")).isObject());
}

TEST(HRNBackupWriter, OptionalFilesFollowWhatTheDatabaseHolds)
{
    // Each call gets a rig of its own, so no stored file or clock setting carries over from one
    // case to the next.
    const auto names = [](const TeamDatabase& db, std::vector<QUuid> teams) {
        Rig rig;
        return memberNames(rig.run(db, teams).archive);
    };
    // These four members are expected even from an empty database. Optional ones come after them,
    // which is why the cases below compare with this list plus their own names.
    const QStringList always{QStringLiteral("manifest.json"), QStringLiteral("Tidewell/teams.json"),
                             QStringLiteral("Tidewell/meets.json"), QStringLiteral("Tidewell/results.json")};
    {
        SCOPED_TRACE("empty database");
        Rig rig;
        const HRNBackupExport out = rig.run(TeamDatabase(), {});
        EXPECT_EQ(memberNames(out.archive), always);
        EXPECT_EQ(items(out.archive, QStringLiteral("Tidewell/teams.json")), QJsonArray());
        EXPECT_EQ(items(out.archive, QStringLiteral("Tidewell/meets.json")), QJsonArray());
        EXPECT_EQ(manifestOf(out.archive).value(QStringLiteral("teamCount")).toInteger(), 0);
    }
    {
        SCOPED_TRACE("a session of the team and no codes: factory codes");
        TeamDatabase db;
        db.teams = {team(1, QStringLiteral("BHS"))};
        // The database holds a session but no codes, and codes.json is still expected beside
        // sessions.json, because the marks of a session need codes to refer to.
        AttendanceSessionEntry s;
        s.teamID = TEAM;
        db.attendanceSessions = {s};
        PracticeGroup g;
        db.practiceGroups = {g};
        const QStringList optional{QStringLiteral("Attendance/sessions.json"), QStringLiteral("Attendance/codes.json"),
                                   QStringLiteral("practice_groups.json")};
        EXPECT_EQ(names(db, {TEAM}), always + optional);
    }
    {
        SCOPED_TRACE("a standards set with times");
        TeamDatabase db;
        TimeStandardSet set;
        Designator d;
        d.code = QStringLiteral("A");
        set.designators = {d};
        StandardRow row;
        row.setFaster(30.0, Course::scy, 0);
        set.rows = {row};
        db.standards = {set};
        const QStringList standards{QStringLiteral("Tidewell/standards.json")};
        // No team is chosen here, yet the standards file is expected: it depends on the database
        // holding standards and not on the chosen teams.
        EXPECT_EQ(names(db, {}), always + standards);
    }
}

TEST(HRNBackupWriter, NoDatabaseIDTouchesNoFileAndWritesLocalIDs)
{
    Rig rig;
    // A regular file where the state folders would be: reading anything
    // under it would fail and be reported.
    QFile blocker(rig.files.rootFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    TeamDatabase db = sample();
    // Without a database ID there is no state folder to look in, so the export must use local IDs
    // without touching the disk.
    db.databaseID.reset();
    const HRNBackupExport out = rig.run(db, {TEAM});
    EXPECT_TRUE(otherNotes(out.leftOut).isEmpty());
    // The blocker is still a plain file, so the export neither replaced it nor made a folder in
    // its place.
    EXPECT_TRUE(QFileInfo(rig.files.rootFolder()).isFile());
    const QJsonObject teamItem = items(out.archive, QStringLiteral("Tidewell/teams.json")).at(0).toObject();
    EXPECT_EQ(teamItem.value(QStringLiteral("id")).toString(), uuidText(TEAM));
    // Comparing the text with its own upper case shows that IDs are written in capitals, whatever
    // uuidText gives.
    EXPECT_EQ(teamItem.value(QStringLiteral("id")).toString(), teamItem.value(QStringLiteral("id")).toString().toUpper());

    SCOPED_TRACE("with a database ID and no map under it, nothing is said either");
    // The blocker still stands where the root folder would be, so no map can exist below it. That
    // has to count as a missing map, which is silent, and not as an unreadable one, which adds a
    // note.
    db.databaseID = DBID;
    EXPECT_TRUE(otherNotes(rig.run(db, {TEAM}).leftOut).isEmpty());
}

TEST(HRNBackupWriter, EveryKindOfLinkInTheMapIsUsed)
{
    Rig rig;
    TeamDatabase db = sample();
    db.databaseID = DBID;
    SyncIDMap map;
    // link() takes the remote ID first and the local one second. The remote numbers lie at 501 and
    // above, apart from those of sample(), so a local ID that slipped through would show in the
    // checks below.
    map.teams.link(uuid(501), TEAM);
    map.athletes.link(uuid(510), ANN);
    map.meets.link(uuid(600), MEET);
    map.events.link(uuid(620), uuid(20));
    // Result events have a map of their own, keyed by the remote ID's text with the local ID's
    // text as value. Event 21 is of kind result, so its link goes here and not into map.events.
    map.resultEvents[uuidText(uuid(621))] = uuidText(uuid(21));
    map.entries.link(uuid(630), uuid(30));
    map.swims.link(uuid(640), uuid(40));
    map.facilities.link(uuid(670), uuid(70));
    map.records.link(uuid(660), uuid(60));
    // A value that is not a UUID is no link.
    map.swims.toRemote[uuidText(uuid(41))] = QStringLiteral("not-a-uuid");
    // The map must be on disk before the run, because the export reads it from the state folder of
    // the database ID set above.
    rig.storeMap(DBID, map.toJSON());
    const HRNBackupExport out = rig.run(db, {TEAM});
    EXPECT_TRUE(otherNotes(out.leftOut).isEmpty());
    const QJsonObject teamItem = items(out.archive, QStringLiteral("Tidewell/teams.json")).at(0).toObject();
    EXPECT_EQ(teamItem.value(QStringLiteral("id")).toString(), uuidText(uuid(501)));
    EXPECT_EQ(teamItem.value(QStringLiteral("athletes")).toArray().at(0).toObject().value(QStringLiteral("id")).toString(),
              uuidText(uuid(510)));
    const QJsonObject meet = items(out.archive, QStringLiteral("Tidewell/meets.json")).at(0).toObject();
    EXPECT_EQ(meet.value(QStringLiteral("id")).toString(), uuidText(uuid(600)));
    const QJsonArray events = meet.value(QStringLiteral("events")).toArray();
    EXPECT_EQ(events.at(0).toObject().value(QStringLiteral("id")).toString(), uuidText(uuid(620)));
    EXPECT_EQ(events.at(1).toObject().value(QStringLiteral("id")).toString(), uuidText(uuid(621)));
    EXPECT_EQ(events.at(0).toObject().value(QStringLiteral("entries")).toArray().at(0).toObject().value(QStringLiteral("id")).toString(),
              uuidText(uuid(630)));
    const QJsonArray swims = items(out.archive, QStringLiteral("Tidewell/results.json"));
    // Ann's two swims; Ben's is absent because OTHER was not chosen.
    ASSERT_EQ(swims.size(), 2);
    EXPECT_EQ(swims.at(0).toObject().value(QStringLiteral("id")).toString(), uuidText(uuid(640)));
    // References have to be translated like the records they point at. If the swim kept entry 30
    // while the entry went out as 630, the link between them would be lost on reading.
    EXPECT_EQ(swims.at(0).toObject().value(QStringLiteral("meetEntryID")).toString(), uuidText(uuid(630)));
    EXPECT_EQ(swims.at(0).toObject().value(QStringLiteral("eventID")).toString(), uuidText(uuid(620)));
    // The unusable map value falls back to the local ID for this swim alone; its event on the next
    // line is still translated to 621.
    EXPECT_EQ(swims.at(1).toObject().value(QStringLiteral("id")).toString(), uuidText(uuid(41)));
    EXPECT_EQ(swims.at(1).toObject().value(QStringLiteral("eventID")).toString(), uuidText(uuid(621)));
    EXPECT_EQ(items(out.archive, QStringLiteral("Tidewell/facilities.json")).at(0).toObject().value(QStringLiteral("id")).toString(),
              uuidText(uuid(670)));
    const QJsonObject record = items(out.archive, QStringLiteral("Tidewell/records.json")).at(0).toObject();
    EXPECT_EQ(record.value(QStringLiteral("id")).toString(), uuidText(uuid(660)));
    EXPECT_EQ(record.value(QStringLiteral("assignedTeamID")).toString(), uuidText(uuid(501)));
    EXPECT_EQ(memberJson(out.archive, QStringLiteral("facility_setup.json")).object().value(QStringLiteral("facilityID")).toString(),
              uuidText(uuid(670)));
    // The map steers the export but is not put into the archive.
    EXPECT_FALSE(memberNames(out.archive).contains(QStringLiteral("id-map.json")));
}

TEST(HRNBackupWriter, TheMapIsReadOnlyFromTheDatabasesStateFolder)
{
    Rig rig;
    {
        SCOPED_TRACE("no database ID");
        // A reading has three outcomes: a map, no map with unreadable false, and no map with
        // unreadable true. The last is the one that makes an export warn, so the first two cases
        // here must leave the flag false.
        const ImportIDMapReading reading = loadImportIDMap(std::nullopt, rig.files);
        EXPECT_FALSE(reading.map);
        EXPECT_FALSE(reading.unreadable);
    }
    {
        SCOPED_TRACE("no file");
        const ImportIDMapReading reading = loadImportIDMap(DBID, rig.files);
        EXPECT_FALSE(reading.map);
        EXPECT_FALSE(reading.unreadable);
    }
    SyncIDMap map;
    map.teams.link(uuid(501), TEAM);
    {
        SCOPED_TRACE("a map");
        // This file stays on disk for the next case, which removes it to put a link in its place,
        // so the order of these blocks matters.
        rig.storeMap(DBID, map.toJSON());
        const ImportIDMapReading reading = loadImportIDMap(DBID, rig.files);
        EXPECT_EQ(reading.map, map);
        EXPECT_FALSE(reading.unreadable);
    }
    {
        SCOPED_TRACE("a symbolic link in the map's place is not followed");
        // The link's target holds the same valid JSON that was just read with success, so the link
        // itself is the sole reason for the reading to fail.
        const QString elsewhere = rig.dir.path() + QStringLiteral("/elsewhere.json");
        QFile file(elsewhere);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(map.toJSON());
        file.close();
        const QString path = rig.adaptersFolder(DBID) + QStringLiteral("/id-map.json");
        // QFile::link does not overwrite an existing file, so the stored map has to go first.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QFile::link(elsewhere, path));
        const ImportIDMapReading reading = loadImportIDMap(DBID, rig.files);
        EXPECT_FALSE(reading.map);
        EXPECT_TRUE(reading.unreadable);
    }
}

TEST(HRNBackupWriter, AGarbledMapGivesLocalIDsAndAWarning)
{
    Rig rig;
    TeamDatabase db = sample();
    db.databaseID = DBID;
    // The JSON breaks off after a colon and cannot be parsed. The export must still succeed: it
    // adds one note and falls back to local IDs for its records.
    rig.storeMap(DBID, "{\"teams\": {\"toRemote\": ");
    const HRNBackupExport out = rig.run(db, {TEAM});
    EXPECT_EQ(otherNotes(out.leftOut),
              QStringList{QStringLiteral("The sync ID map couldn't be read; records carry this computer's IDs.")});
    EXPECT_EQ(items(out.archive, QStringLiteral("Tidewell/teams.json")).at(0).toObject().value(QStringLiteral("id")).toString(),
              uuidText(TEAM));
}

TEST(HRNBackupWriter, ABadNumberLeavesOutItsRecordAloneAndIsNamed)
{
    Rig rig;
    TeamDatabase db = sample();
    // A copy of a good swim with a new ID and a bad time, so the time is the one possible reason
    // for leaving it out. The code below is made the same way.
    SwimResult bad = db.results.at(0);
    bad.id = uuid(43);
    bad.time = std::numeric_limits<double>::quiet_NaN();
    db.results.append(bad);
    AttendanceCode inf = db.attendanceCodes.at(0);
    inf.id = uuid(82);
    inf.code = QStringLiteral("T");
    inf.label = QStringLiteral("Tardy");
    inf.points = std::numeric_limits<double>::infinity();
    db.attendanceCodes.append(inf);
    const HRNBackupExport out = rig.run(db, {TEAM});
    // Notes come in the order swims, then attendance codes, and infinity is worded like NaN.
    // sample() sets no swim date, so the day in the swim's note is that of its meet.
    EXPECT_EQ(otherNotes(out.leftOut), (QStringList{QStringLiteral("Swim of Ann Lee, 100 Freestyle, 3/1/2025: its time is not a number."),
                                        QStringLiteral("Attendance code T (Tardy): its points are not a number.")}));
    const QJsonArray swims = items(out.archive, QStringLiteral("Tidewell/results.json"));
    // Ann's two good swims remain of the three TEAM now has, and the manifest must count what was
    // written, not what the database holds.
    EXPECT_EQ(swims.size(), 2);
    EXPECT_EQ(manifestOf(out.archive).value(QStringLiteral("resultCount")).toInteger(), swims.size());
    // Every member is what the database without the two bad records gives.
    const auto with = members(out.archive);
    // The manifest is among the compared members and carries the time of the export, so both runs
    // use the same rig and clock.
    const auto without = members(rig.run(sample(), {TEAM}).archive);
    ASSERT_EQ(with.size(), without.size());
    for (size_t i = 0; i < with.size(); ++i) {
        SCOPED_TRACE(with[i].name.toStdString());
        EXPECT_EQ(with[i], without[i]);
    }
}

TEST(HRNBackupWriter, EveryFieldTheSwimsJSONRefusesLeavesItOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each case spoils one field of a good swim and gives the end of the note expected for it; the
    // name appears in the trace when a case fails.
    struct Case {
        const char* name;
        std::function<void(SwimResult&)> spoil;
        QString says;
    };
    const std::vector<Case> cases{
        {"splits", [nan](SwimResult& r) { r.splits = {30.0, nan}; }, QStringLiteral("one of its splits is not a number")},
        {"points", [inf](SwimResult& r) { r.points = inf; }, QStringLiteral("its points are not a number")},
        {"seed time", [inf](SwimResult& r) { r.seedTime = -inf; }, QStringLiteral("its seedTime is not a number")},
        {"reaction times", [nan](SwimResult& r) { r.reactionTimes = {nan}; },
         QStringLiteral("one of its reactionTimes is not a number")},
        {"relay leg splits", [nan](SwimResult& r) { r.relayLegSplits = std::vector<double>{nan}; },
         QStringLiteral("one of its relayLegSplits is not a number")},
        {"dive awards", [nan](SwimResult& r) {
             // The bad value sits in an award inside a dive sheet, so the check has to go down
             // into nested records and not stop at the swim's own fields.
             DiveScore score;
             score.awards = {6.0, nan};
             r.diveSheet = std::vector<DiveScore>{score};
         },
         QStringLiteral("one of its awards is not a number")},
        {"swim date", [](SwimResult& r) { r.swimDate = QDateTime(); }, QStringLiteral("its swimDate: the date is not valid")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TeamDatabase db = sample();
        // Index 1 is Ann's 50 backstroke, which has no entry, so leaving it out does not disturb
        // the two notes about her swum entry.
        SwimResult bad = db.results.at(1);
        c.spoil(bad);
        db.results[1] = bad;
        // The field by field check agrees with the record's own JSON form.
        EXPECT_THROW((void)bad.toJson(), JsonWriteError);
        Rig rig;
        const HRNBackupExport out = rig.run(db, {TEAM});
        // An assertion, because the next line reads the first note and must not do so on an empty
        // list.
        ASSERT_EQ(otherNotes(out.leftOut).size(), 1);
        // For the splits case the text ends in "3/1/2025: one of its splits is not a number." The
        // case with an invalid swim date expects the same day, so the note must not take it from
        // the broken field.
        EXPECT_EQ(otherNotes(out.leftOut).at(0), QStringLiteral("Swim of Ann Lee, 50 Backstroke, 3/1/2025: ") + c.says + QLatin1Char('.'));
        EXPECT_EQ(items(out.archive, QStringLiteral("Tidewell/results.json")).size(), 1);
    }
}

TEST(HRNBackupWriter, AClockBefore1980FailsWithNoBytes)
{
    Rig rig;
    // Noon on the last day of 1979 in UTC, twelve hours short of the limit the test is named for.
    rig.now = utc(1979, 12, 31, 12);
    try {
        rig.run(sample(), {TEAM});
        // Reached when run() returns normally, so an export that yields an archive here fails the
        // test.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.title(), QStringLiteral("Export failed"));
        // The start of the detail is fixed; the reason that follows the colon is left open.
        EXPECT_TRUE(e.detail().startsWith(QStringLiteral("The backup couldn't be written: ")));
    }
}

// Where null may stand: entry and leg athlete IDs, entry team IDs, the
// record's team and facility, a diving event's distance, swims' legs.
void walkNulls(const QJsonValue& value, const QString& key, const QString& path, QStringList& found)
{
    // The names apply at any depth and in every member, so adding one here permits null under that
    // key throughout the backup.
    static const QSet<QString> allowed{QStringLiteral("teamID"), QStringLiteral("athleteID"),
                                       QStringLiteral("assignedTeamID"), QStringLiteral("assignedFacilityID"),
                                       QStringLiteral("distance"), QStringLiteral("relayLegs")};
    if (value.isNull() && !allowed.contains(key))
        found.append(path);
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        // Elements keep the key of their array: a null inside relayLegs is allowed, while one
        // inside splits is reported with its index, as in splits[2].
        for (qsizetype i = 0; i < array.size(); ++i)
            walkNulls(array.at(i), key, path + QStringLiteral("[%1]").arg(i), found);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            walkNulls(it.value(), it.key(), path + QLatin1Char('.') + it.key(), found);
    }
}

TEST(HRNBackupWriter, TheFixtureDatabaseReadsBackAsWritten)
{
    const TeamDatabase db = qvl::decodeDatabase(test::readFixture(QStringLiteral("document/every_record.json")));
    std::vector<QUuid> teams;
    for (const Team& t : db.teams)
        teams.push_back(t.id);
    Rig rig;
    const HRNBackupExport out = rig.run(db, teams);
    QStringList nulls;
    // The top level of a member may be an array or an object, and QJsonDocument gives each through
    // its own call. The walk starts with an empty key and the member's name as the path.
    for (const auto& entry : members(out.archive))
        walkNulls(QJsonDocument::fromJson(entry.data).isArray()
                      ? QJsonValue(QJsonDocument::fromJson(entry.data).array())
                      : QJsonValue(QJsonDocument::fromJson(entry.data).object()),
                  QString(), entry.name, nulls);
    EXPECT_TRUE(nulls.isEmpty()) << nulls.join(QLatin1Char('\n')).toStdString();

    const DatabaseIndex index(db);
    const std::optional<HRNBackup> back = HRNBackup::read(out.archive, QStringLiteral("x.zivuravero"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->teams.size(), size_t(db.teams.size()));
    for (size_t i = 0; i < back->teams.size(); ++i) {
        SCOPED_TRACE(i);
        // Teams are paired by position, so the export must keep the database's order; athletes are
        // looked up by ID instead.
        const Team& t = db.teams.at(qsizetype(i));
        const HRNTeam& read = back->teams[i];
        EXPECT_EQ(read.id, t.id);
        EXPECT_EQ(read.name, t.name);
        EXPECT_EQ(read.abbreviation, t.code);
        EXPECT_EQ(read.shortName, t.shortName);
        EXPECT_EQ(read.seasonStartDate, t.seasonStart);
        qsizetype athletes = 0;
        for (const Athlete& a : std::as_const(db.athletes))
            athletes += a.teamID == t.id ? 1 : 0;
        ASSERT_TRUE(read.athletes);
        EXPECT_EQ(qsizetype(read.athletes->size()), athletes);
        for (const HRNAthlete& a : *read.athletes) {
            const Athlete* stored = index.athlete(a.id);
            ASSERT_TRUE(stored);
            EXPECT_EQ(a.firstName, stored->firstName);
            EXPECT_EQ(a.lastName, stored->lastName);
            // The backup says by a flag whether the birth date is known. The date itself is
            // compared when one is stored; otherwise the flag alone is checked.
            EXPECT_EQ(a.birthDateKnown, stored->birthDate.has_value());
            if (stored->birthDate) {
                EXPECT_EQ(a.dateOfBirth, stored->birthDate);
            }
            EXPECT_EQ(a.ussid, stored->registrationID);
        }
    }
    EXPECT_EQ(back->meets.size(), size_t(db.meets.size()));
    for (size_t i = 0; i < back->meets.size(); ++i) {
        EXPECT_EQ(back->meets[i].id, db.meets.at(qsizetype(i)).id);
        EXPECT_EQ(back->meets[i].name, db.meets.at(qsizetype(i)).name);
        // A meet's createdAt travels under the name importedDate.
        EXPECT_EQ(back->meets[i].importedDate, db.meets.at(qsizetype(i)).createdAt);
    }
    EXPECT_EQ(back->facilities.size(), size_t(db.facilities.size()));
    for (size_t i = 0; i < back->facilities.size(); ++i) {
        EXPECT_EQ(back->facilities[i].name, db.facilities.at(qsizetype(i)).name);
        EXPECT_EQ(back->facilities[i].location, db.facilities.at(qsizetype(i)).location);
    }
    qsizetype rows = 0;
    for (const RecordSet& set : db.recordSets)
        for (const RecordRow& row : set.rows)
            rows += row.time > 0 ? 1 : 0;
    EXPECT_EQ(qsizetype(back->records.size()), rows);
    EXPECT_EQ(back->attendanceCodes, std::vector<AttendanceCode>(db.attendanceCodes.begin(), db.attendanceCodes.end()));
    EXPECT_EQ(back->facilitySetup, db.facilitySetup);
    std::vector<QUuid> swimIDs;
    for (const HRNSwimRecord& swim : back->results) {
        ASSERT_TRUE(swim.id);
        swimIDs.push_back(*swim.id);
        // Stays null when no stored result has the swim's ID, and the assertion after the loop
        // then stops the test before the pointer is used.
        const SwimResult* stored = nullptr;
        for (const SwimResult& r : std::as_const(db.results))
            if (r.id == *swim.id)
                stored = &r;
        ASSERT_TRUE(stored);
        EXPECT_EQ(swim.time, stored->time);
        EXPECT_EQ(swim.splits, stored->splits);
        EXPECT_EQ(swim.source, QStringLiteral("Mac"));
    }
    // Compares the manifest's count with the swims read back, not with the database's results.
    EXPECT_EQ(qsizetype(swimIDs.size()),
              manifestOf(out.archive).value(QStringLiteral("resultCount")).toInteger());
}

TEST(HRNBackupWriter, SwimsEntriesAndLinksReadBackAsWritten)
{
    Rig rig;
    const TeamDatabase db = sample();
    const std::optional<HRNBackup> back = HRNBackup::read(rig.run(db, {TEAM, OTHER}).archive, QStringLiteral("x.zivuravero"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->results.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SwimResult& stored = db.results.at(qsizetype(i));
        const HRNSwimRecord& swim = back->results[i];
        EXPECT_EQ(swim.id, stored.id);
        EXPECT_EQ(swim.athleteID, stored.athleteID);
        EXPECT_EQ(swim.teamID, stored.teamID);
        EXPECT_EQ(swim.time, stored.time);
        EXPECT_EQ(swim.stroke, stored.stroke);
        EXPECT_EQ(swim.distance, stored.distance);
        EXPECT_EQ(swim.meetID, MEET);
        EXPECT_EQ(swim.eventID, stored.eventID);
        EXPECT_EQ(swim.meetName, QStringLiteral("Winter Open"));
        EXPECT_EQ(swim.swimDate, utc(2025, 3, 1));
        EXPECT_EQ(swim.source, QStringLiteral("Mac"));
    }
    // Ann's swim points back at entry 30, which shares its meet, event and athlete.
    EXPECT_EQ(back->results[0].meetEntryID, uuid(30));
    ASSERT_EQ(back->meets.size(), 1u);
    // Events and entries are optional in the read form. An absent list becomes an empty one, so
    // the size check fails cleanly instead of an empty optional being read.
    const std::vector<HRNEvent> events = back->meets[0].events.value_or(std::vector<HRNEvent>());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, QStringLiteral("100 Freestyle"));
    const std::vector<HRNEntry> entries = events[0].entries.value_or(std::vector<HRNEntry>());
    // The sample has one entry, but Ben's swim in this event had none, so the export makes one for
    // him.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, uuid(30));
    EXPECT_EQ(entries[0].athleteID, ANN);
    // The 61.23 seconds of the swim become one minute and 1.23 seconds, with the seconds padded to
    // two digits.
    EXPECT_EQ(entries[0].finalTime, QStringLiteral("1:01.23"));
    EXPECT_EQ(entries[0].resultType, QStringLiteral("F"));
    // The ID of Ben's made entry is not known beforehand, so the test checks that the entry and
    // his swim agree on it.
    EXPECT_EQ(entries[1].id, back->results[2].meetEntryID);
    EXPECT_EQ(entries[1].athleteID, uuid(11));
    ASSERT_EQ(back->records.size(), 1u);
    EXPECT_EQ(back->records[0].setLabel, QStringLiteral("Team"));
    EXPECT_EQ(back->records[0].assignedTeamID, TEAM);
    EXPECT_EQ(back->practiceEntries, std::vector<PracticeCalendarEntry>(db.practiceEntries.begin(), db.practiceEntries.end()));
}

TEST(HRNBackupWriter, TwoExportsWithAFixedClockAreEqual)
{
    Rig rig;
    const TeamDatabase db = qvl::decodeDatabase(test::readFixture(QStringLiteral("document/every_record.json")));
    std::vector<QUuid> teams;
    for (const Team& t : db.teams)
        teams.push_back(t.id);
    // Both runs share the rig, so the clock and the stored files are the same and a difference can
    // come from the export alone.
    const HRNBackupExport first = rig.run(db, teams);
    const HRNBackupExport second = rig.run(db, teams);
    const auto a = members(first.archive);
    const auto b = members(second.archive);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(a[i].name.toStdString());
        EXPECT_EQ(a[i].name, b[i].name);
        // The fixture has no result outside its meet's events, so no event
        // is made with a new ID: every file is equal.
        EXPECT_EQ(a[i].data, b[i].data);
    }
}

} // namespace hrn_backup_writer_test
} // namespace qvl
