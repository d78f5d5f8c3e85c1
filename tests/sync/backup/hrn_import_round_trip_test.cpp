// A database written as a backup and imported into an empty database gives
// back what it held; importing it again adds nothing.

#include "sync/backup/hrn_import.h"

#include "backup_test_support.h"

#include "common/test_support.h"

#include "store/database_store.h"
#include "store/document/document_coding.h"

#include <QFile>

#include <algorithm>
#include <string>
#include <type_traits>

namespace qvl {
namespace hrn_import_round_trip_test {

using namespace backup_test;

// Builds the source database with at least one item in every collection the round trip compares.
// Items refer to each other by ID, so the import must translate the links as well as copy the
// values.
TeamDatabase fixture()
{
    TeamDatabase db;
    Team lions = team(1, QStringLiteral("LIO"));
    lions.name = QStringLiteral("Lions");
    db.teams = {lions};
    Coach coach;
    coach.teamID = lions.id;
    coach.firstName = QStringLiteral("Kim");
    coach.lastName = QStringLiteral("Park");
    db.coaches = {coach};
    QList<Athlete> athletes;
    // The last names Last0 to Last3 must stay distinct, because the test finds the imported
    // counterpart of an athlete by last name.
    for (int i = 0; i < 4; ++i) {
        Athlete a = athlete(10 + i, QStringLiteral("First%1").arg(i), QStringLiteral("Last%1").arg(i), lions.id);
        a.gender = Gender::female;
        a.birthDate = utc(2011 + i, 5, 1);
        athletes.append(a);
    }
    db.athletes = athletes;

    Meet meet;
    meet.id = uuid(100);
    meet.name = QStringLiteral("Spring Open");
    meet.startDate = utc(2025, 3, 1);
    MeetEvent free50;
    free50.id = uuid(200);
    free50.number = 1;
    // The event with a swim is a result event, and the two that have nothing but entries are entry
    // events.
    free50.kind = EventKind::result;
    free50.gender = Gender::female;
    free50.distance = 50;
    free50.lowAge = 11;
    free50.highAge = 12;
    MeetEvent relay;
    relay.id = uuid(201);
    relay.number = 2;
    relay.kind = EventKind::entry;
    relay.gender = Gender::female;
    relay.isRelay = true;
    relay.distance = 200;
    MeetEvent back100;
    back100.id = uuid(202);
    back100.number = 3;
    back100.kind = EventKind::entry;
    back100.gender = Gender::female;
    back100.stroke = Stroke::back;
    back100.distance = 100;
    back100.lowAge = 11;
    back100.highAge = 12;
    // The numbers 1, 2 and 3 are the key by which the test finds an event again after the import,
    // so they must be unique within the meet.
    meet.events = {free50, relay, back100};
    db.meets = {meet};

    MeetEntry relayEntry;
    relayEntry.meetID = meet.id;
    relayEntry.eventID = relay.id;
    relayEntry.teamID = lions.id;
    relayEntry.isRelay = true;
    relayEntry.relayLetter = QStringLiteral("A");
    // The order of the legs matters, since they are compared position by position.
    relayEntry.relayLegs = {uuid(10), uuid(11), uuid(12), uuid(13)};
    db.entries = {relayEntry};

    SwimResult swim;
    swim.meetID = meet.id;
    swim.eventID = free50.id;
    swim.eventNumber = 1;
    swim.athleteID = uuid(10);
    swim.teamID = lions.id;
    swim.gender = Gender::female;
    swim.distance = 50;
    swim.lowAge = 11;
    swim.highAge = 12;
    swim.time = 30.25;
    swim.swimDate = meet.startDate;
    db.results = {swim};

    // An entry without a swim (the phone app keeps an entry's swims on the
    // entry, so one with a swim comes back as that swim).
    MeetEntry freeEntry;
    freeEntry.meetID = meet.id;
    freeEntry.eventID = back100.id;
    freeEntry.athleteID = uuid(11);
    freeEntry.teamID = lions.id;
    freeEntry.customTime = 71.5;
    freeEntry.customCourse = Course::scy;
    // Inserting at the front makes this entry index 0 and the relay entry index 1, the places
    // where the test reads them from the source.
    db.entries.insert(db.entries.begin(), freeEntry);

    RelayBestTime relayBest;
    relayBest.teamID = lions.id;
    relayBest.stroke = Stroke::im;
    relayBest.distance = 200;
    relayBest.gender = Gender::female;
    relayBest.letter = QStringLiteral("B");
    relayBest.time = 121.45;
    relayBest.course = Course::scy;
    db.relayBestTimes = {relayBest};

    RecordSet records;
    records.name = QStringLiteral("Lions Records");
    records.course = Course::scy;
    // One individual and one relay record: the first names its swimmer in holder, the second its
    // four swimmers in relayNames. The test tells the rows apart by isRelay, so a further row of
    // either kind would need another key.
    RecordRow individual;
    individual.gender = Gender::female;
    individual.stroke = Stroke::back;
    individual.distance = 100;
    individual.lowAge = 11;
    individual.highAge = 12;
    individual.time = 65.32;
    individual.holder = QStringLiteral("Ann Lee");
    individual.date = utc(2024, 2, 3);
    individual.team = QStringLiteral("LIO");
    individual.meetName = QStringLiteral("Winter Champs");
    RecordRow relayRecord;
    relayRecord.gender = Gender::female;
    relayRecord.stroke = Stroke::free;
    relayRecord.distance = 200;
    relayRecord.isRelay = true;
    relayRecord.time = 110.2;
    relayRecord.relayNames = QStringLiteral("Ann Lee, Bea Moss, Cy Nunn, Di Ott");
    relayRecord.date = utc(2024, 2, 4);
    relayRecord.team = QStringLiteral("LIO");
    relayRecord.meetName = QStringLiteral("Winter Champs");
    records.rows = {individual, relayRecord};
    db.recordSets = {records};

    // Three levels, each with its own time in two courses.
    TimeStandardSet cuts;
    cuts.name = QStringLiteral("Lions Cuts");
    cuts.designators = {Designator{uuid(300), QStringLiteral("AAA"), QString()},
                        Designator{uuid(301), QStringLiteral("AA"), QString()},
                        Designator{uuid(302), QStringLiteral("A"), QString()}};
    StandardRow cut;
    cut.gender = Gender::female;
    cut.stroke = Stroke::free;
    cut.distance = 50;
    cut.lowAge = 11;
    cut.highAge = 12;
    // The level is an index into the designators above. AAA, AA and A get 27, 28 and 29 seconds in
    // short course yards and 31, 32 and 33 in long course metres, so a mixed-up level or course
    // changes the result.
    for (qint64 level = 0; level < 3; ++level) {
        cut.setFaster(27.0 + double(level), Course::scy, level);
        cut.setFaster(31.0 + double(level), Course::lcm, level);
    }
    cuts.rows = {cut};
    db.standards = {cuts};

    Facility pool;
    pool.name = QStringLiteral("North Pool");
    pool.location = QStringLiteral("12 Shore Rd");
    pool.notes = QStringLiteral("Blocks at the deep end");
    db.facilities = {pool};
    FacilitySetup setup;
    setup.course = PoolCourse::lcm;
    setup.totalLanes = 8;
    setup.defaultSwimmerCount = 20;
    setup.facilityName = pool.name;
    // The setup names its facility both by name and by ID. The name must come back unchanged,
    // while the ID must be that of the imported pool.
    setup.facilityID = pool.id;
    LaneAssignment lane;
    lane.laneNumber = 3;
    lane.swimmerCount = 5;
    setup.laneAssignments = {lane};
    db.facilitySetup = setup;
    AttendanceSessionEntry session;
    session.teamID = lions.id;
    // The comparison looks at the day of this date and not at its time.
    session.date = utc(2025, 3, 3, 15);
    AttendanceMark present;
    present.athleteID = uuid(11);
    present.codeToken = QStringLiteral("P");
    present.note = QStringLiteral("late");
    session.session = AttendanceSession::pm;
    session.title = QStringLiteral("Evening");
    session.records = {present};
    db.attendanceSessions = {session};
    PracticeCalendarEntry practice;
    practice.teamID = lions.id;
    practice.title = QStringLiteral("Aerobic");
    practice.notes = QStringLiteral("8 x 100 on 1:40");
    practice.date = utc(2025, 3, 4, 5);
    db.practiceEntries = {practice};
    PracticeGroup group;
    group.name = QStringLiteral("Seniors");
    group.teamID = lions.id;
    // Two of the four athletes, so that a group filled with the whole team would be noticed.
    group.athleteIDs = {uuid(12), uuid(13)};
    db.practiceGroups = {group};
    return db;
}

// One compared field: what the source database holds and what the import
// gave back, both as text.
struct Field {
    // Printed when the two texts differ. One loop checks all the fields, so this label is what
    // tells them apart in a failure.
    std::string what;
    QString want;
    QString got;
};

// Two decimals match the hundredths in which swims are timed: 30.25 gives 30.25 and 110.2 gives
// 110.20. Smaller rounding differences from writing and reading a time mostly vanish here.
QString text(double v)
{
    return QString::number(v, 'f', 2);
}
QString text(qint64 v)
{
    return QString::number(v);
}
// Enums are compared by their number, so a failure shows numbers and not names. The constraint
// keeps this template from taking over types that have an overload of their own.
template <typename E>
    requires std::is_enum_v<E>
QString text(E v)
{
    return QString::number(int(v));
}
// A plain string literal would also land here, because a pointer converts to bool more readily
// than to QString. Pass a QString when comparing words.
QString text(bool v)
{
    return v ? QStringLiteral("yes") : QStringLiteral("no");
}
QString text(const QString& v)
{
    return v;
}
// A missing ID gives a word of its own, so it cannot be mistaken for a null ID, which prints as
// zeros.
QString text(const std::optional<QUuid>& v)
{
    return v ? v->toString() : QStringLiteral("none");
}
QString text(const QUuid& v)
{
    return v.toString();
}
// Drops the time of day: two moments on the same calendar day compare as equal.
QString text(const std::optional<QDateTime>& v)
{
    return v ? v->date().toString(Qt::ISODate) : QStringLiteral("none");
}
QString text(const std::optional<double>& v)
{
    return v ? text(*v) : QStringLiteral("none");
}
// An empty leg keeps its place as "none", so a swimmer who moves to another leg gives a different
// text.
QString text(const RelayLegs& legs)
{
    QStringList parts;
    for (const std::optional<QUuid>& leg : legs)
        parts.append(text(leg));
    return parts.join(u',');
}
QString text(const std::vector<QUuid>& ids)
{
    QStringList parts;
    for (const QUuid& id : ids)
        parts.append(id.toString());
    return parts.join(u',');
}
// Times within a course are joined by a slash and the courses by a bar. The three yard times of
// the fixture print as 27.00/28.00/29.00, so a time in the wrong level or course shows up.
QString text(const std::vector<CutTimes>& columns)
{
    QStringList courses;
    for (const CutTimes& course : columns) {
        QStringList levels;
        for (double t : course)
            levels.append(text(t));
        courses.append(levels.join(u'/'));
    }
    return courses.join(u'|');
}
// The codes and their order are compared, here AAA,AA,A. The IDs of the levels are left out of the
// text.
QString text(const std::vector<Designator>& levels)
{
    QStringList codes;
    for (const Designator& d : levels)
        codes.append(d.code);
    return codes.join(u',');
}

// HRNBackup::read takes a path, so the bytes first go to a file in the given directory. A file
// that cannot be opened or is written short gives nullopt, just as the caller sees for an
// unreadable backup. A second call with the same directory overwrites the file.
std::optional<HRNBackup> readArchive(const QByteArray& archive, const QTemporaryDir& dir)
{
    const QString path = dir.path() + QStringLiteral("/Team.zivuravero");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return std::nullopt;
    // Closing flushes what QFile still buffers. Without it the reader could find a truncated
    // archive.
    file.close();
    return HRNBackup::read(path);
}

// Exports the fixture, reads the archive back and imports it into an empty database. The fields
// are then compared as text, with source IDs first translated to the local ones, and a second
// import must leave the encoded database as it was.
TEST(HRNImportRoundTrip, EmptyDatabaseGetsBackWhatWasWritten)
{
    const TeamDatabase source = fixture();
    Rig rig;
    const HRNBackupExport written = rig.run(source, {uuid(1)});
    // Anything the export left out would later look like an import error, so the test stops here
    // and prints what it was.
    ASSERT_TRUE(written.leftOut.isEmpty()) << written.leftOut.join(QLatin1Char('\n')).toStdString();
    const std::optional<HRNBackup> backup = readArchive(written.archive, rig.dir);
    ASSERT_TRUE(backup.has_value());
    ASSERT_TRUE(backup->damage.isEmpty());

    TeamDatabase db;
    // A fixed time for both imports. With the real clock, any time the import stores could make
    // the two encoded databases differ.
    const auto clock = [] { return utc(2025, 3, 9, 14); };
    const ImportReport report = importHRNBackup(*backup, QStringLiteral("Team.zivuravero"), db, {}, {}, clock);
    EXPECT_TRUE(report.exceptions.isEmpty()) << report.exceptions.join(QLatin1Char('\n')).toStdString();

    // Every collection holds one item per item of the source.
    ASSERT_EQ(db.teams.size(), 1);
    ASSERT_EQ(db.coaches.size(), 1);
    ASSERT_EQ(db.athletes.size(), 4);
    ASSERT_EQ(db.meets.size(), 1);
    ASSERT_EQ(db.meets.at(0).events.size(), 3u);
    // The free entry and the relay entry. The swim in event 1 must come back as a result without
    // adding a third entry.
    ASSERT_EQ(db.entries.size(), 2);
    ASSERT_EQ(db.results.size(), 1);
    ASSERT_EQ(db.relayBestTimes.size(), 1);
    ASSERT_EQ(db.recordSets.size(), 1);
    ASSERT_EQ(db.recordSets.at(0).rows.size(), 2u);
    ASSERT_EQ(db.standards.size(), 1);
    ASSERT_EQ(db.standards.at(0).rows.size(), 1u);
    ASSERT_EQ(db.facilities.size(), 1);
    // These counts are assertions because the code below reads the first items and the setup
    // without checking again. A missing item must end the test here.
    ASSERT_TRUE(db.facilitySetup.has_value());
    ASSERT_EQ(db.attendanceSessions.size(), 1);
    ASSERT_EQ(db.attendanceSessions.at(0).records.size(), 1u);
    ASSERT_EQ(db.practiceEntries.size(), 1);
    ASSERT_EQ(db.practiceGroups.size(), 1);

    // The source's IDs as this database holds them.
    const QUuid teamID = db.teams.at(0).id;
    // Finds the source athlete by ID and then the imported one by last name: uuid(12) is Last2, so
    // the ID of the local Last2 is returned. An empty or unknown ID gives nullopt.
    const auto localAthlete = [&](const std::optional<QUuid>& sourceID) -> std::optional<QUuid> {
        for (qsizetype i = 0; i < source.athletes.size(); ++i)
            if (source.athletes.at(i).id == sourceID)
                for (const Athlete& a : std::as_const(db.athletes))
                    if (a.lastName == source.athletes.at(i).lastName)
                        return a.id;
        return std::nullopt;
    };
    // Translates leg by leg and keeps the positions, with an empty leg staying empty.
    const auto localLegs = [&](const RelayLegs& legs) {
        RelayLegs out;
        for (const std::optional<QUuid>& leg : legs)
            out.push_back(localAthlete(leg));
        return out;
    };
    const Meet& meet = db.meets.at(0);
    // Event numbers survive the import, so they lead to the local event whatever ID it was given.
    const auto localEvent = [&](qint64 number) -> std::optional<QUuid> {
        for (const MeetEvent& e : meet.events)
            if (e.number == number)
                return e.id;
        return std::nullopt;
    };
    // Needs an entry of the wanted kind to exist, as the found position is read without a check.
    // With one relay and one individual entry, the flag alone identifies them. The entry is
    // returned as a copy.
    const auto entryWhere = [&](bool relay) {
        return *std::find_if(db.entries.begin(), db.entries.end(), [&](const MeetEntry& e) { return e.isRelay == relay; });
    };

    std::vector<Field> fields;
    // The wanted text comes before the imported one. Collecting the pairs first lets a single run
    // report every field that differs.
    const auto add = [&](std::string what, QString want, QString got) {
        fields.push_back({std::move(what), std::move(want), std::move(got)});
    };
    const Team& sourceTeam = source.teams.at(0);
    add("team code", sourceTeam.code, db.teams.at(0).code);
    add("team name", sourceTeam.name, db.teams.at(0).name);
    const Coach& coach = db.coaches.at(0);
    add("coach first name", source.coaches.at(0).firstName, coach.firstName);
    add("coach last name", source.coaches.at(0).lastName, coach.lastName);
    // Links are compared with the local team ID, not with the one the source uses.
    add("coach team", text(teamID), text(coach.teamID));
    for (qsizetype i = 0; i < 4; ++i) {
        const Athlete& want = source.athletes.at(i);
        // Athletes are paired by index, so this also requires the import to keep their order.
        const Athlete& got = db.athletes.at(i);
        const std::string n = "athlete " + std::to_string(i) + " ";
        add(n + "last name", want.lastName, got.lastName);
        add(n + "first name", want.firstName, got.firstName);
        add(n + "gender", text(want.gender), text(got.gender));
        add(n + "birth date", text(want.birthDate), text(got.birthDate));
        add(n + "team", text(teamID), text(got.teamID));
    }

    const Meet& sourceMeet = source.meets.at(0);
    add("meet name", sourceMeet.name, meet.name);
    add("meet start", text(std::optional(sourceMeet.startDate)), text(std::optional(meet.startDate)));
    for (const MeetEvent& want : sourceMeet.events) {
        const auto got = std::find_if(meet.events.begin(), meet.events.end(),
                                      [&](const MeetEvent& e) { return e.number == want.number; });
        // Guards the reads through got below, and the message gives the number of the missing
        // event.
        ASSERT_NE(got, meet.events.end()) << want.number;
        const std::string n = "event " + std::to_string(want.number) + " ";
        add(n + "relay", text(want.isRelay), text(got->isRelay));
        add(n + "gender", text(want.gender), text(got->gender));
        add(n + "stroke", text(want.stroke), text(got->stroke));
        add(n + "distance", text(want.distance), text(got->distance));
        // Both limits go into one text, such as 11-12, so that swapped or shifted ages fail as one
        // field.
        add(n + "ages", text(want.lowAge) + u'-' + text(want.highAge), text(got->lowAge) + u'-' + text(got->highAge));
    }
    const MeetEntry& sourceFree = source.entries.at(0);
    // The reference extends the life of the copy that entryWhere returns, so it stays valid to the
    // end of the test.
    const MeetEntry& free = entryWhere(false);
    add("entry meet", text(meet.id), text(free.meetID));
    // Number 3 is the 100 backstroke, the event of the individual entry.
    add("entry event", text(localEvent(3)), text(free.eventID));
    add("entry athlete", text(localAthlete(sourceFree.athleteID)), text(free.athleteID));
    add("entry team", text(teamID), text(free.teamID));
    add("entry seed time", text(sourceFree.customTime), text(free.customTime));
    const MeetEntry& sourceRelay = source.entries.at(1);
    const MeetEntry& relay = entryWhere(true);
    add("relay entry event", text(localEvent(2)), text(relay.eventID));
    add("relay entry team", text(teamID), text(relay.teamID));
    add("relay entry letter", sourceRelay.relayLetter, relay.relayLetter);
    // The source legs are translated to local IDs first; then swimmer and position must both
    // agree.
    add("relay entry legs", text(localLegs(sourceRelay.relayLegs)), text(relay.relayLegs));

    const SwimResult& sourceSwim = source.results.at(0);
    const SwimResult& swim = db.results.at(0);
    add("swim meet", text(meet.id), text(swim.meetID));
    add("swim event", text(localEvent(1)), text(swim.eventID));
    add("swim event number", text(sourceSwim.eventNumber), text(swim.eventNumber));
    add("swim athlete", text(localAthlete(sourceSwim.athleteID)), text(swim.athleteID));
    add("swim team", text(teamID), text(swim.teamID));
    add("swim time", text(sourceSwim.time), text(swim.time));
    add("swim distance", text(sourceSwim.distance), text(swim.distance));
    // The fixture sets neither stroke nor course on the swim, so these two lines check that the
    // values it starts with survive.
    add("swim stroke", text(sourceSwim.stroke), text(swim.stroke));
    add("swim course", text(sourceSwim.course), text(swim.course));
    add("swim ages", text(sourceSwim.lowAge) + u'-' + text(sourceSwim.highAge),
        text(swim.lowAge) + u'-' + text(swim.highAge));
    add("swim date", text(std::optional(sourceSwim.swimDate)), text(std::optional(swim.swimDate)));

    const RelayBestTime& sourceBest = source.relayBestTimes.at(0);
    const RelayBestTime& best = db.relayBestTimes.at(0);
    add("relay best team", text(teamID), text(best.teamID));
    add("relay best stroke", text(sourceBest.stroke), text(best.stroke));
    add("relay best distance", text(sourceBest.distance), text(best.distance));
    add("relay best gender", text(sourceBest.gender), text(best.gender));
    add("relay best letter", sourceBest.letter, best.letter);
    add("relay best time", text(sourceBest.time), text(best.time));
    add("relay best course", text(sourceBest.course), text(best.course));

    const RecordSet& sourceRecords = source.recordSets.at(0);
    const RecordSet& records = db.recordSets.at(0);
    add("record set name", sourceRecords.name, records.name);
    add("record set course", text(sourceRecords.course), text(records.course));
    for (const RecordRow& want : sourceRecords.rows) {
        // The order of the rows is free, as the relay flag picks the counterpart.
        const auto got = std::find_if(records.rows.begin(), records.rows.end(),
                                      [&](const RecordRow& r) { return r.isRelay == want.isRelay; });
        ASSERT_NE(got, records.rows.end());
        const std::string n = want.isRelay ? "relay record " : "record ";
        add(n + "gender", text(want.gender), text(got->gender));
        add(n + "stroke", text(want.stroke), text(got->stroke));
        add(n + "distance", text(want.distance), text(got->distance));
        add(n + "ages", text(want.lowAge) + u'-' + text(want.highAge), text(got->lowAge) + u'-' + text(got->highAge));
        add(n + "time", text(want.time), text(got->time));
        // A relay record keeps its swimmers as one text in relayNames, an individual one keeps its
        // swimmer in holder. The kind of the wanted row decides which of them is read on both
        // sides.
        add(n + "holder", want.isRelay ? want.relayNames : want.holder, want.isRelay ? got->relayNames : got->holder);
        add(n + "date", text(want.date), text(got->date));
        add(n + "meet", want.meetName, got->meetName);
        add(n + "team", want.team, got->team);
    }

    const TimeStandardSet& sourceCuts = source.standards.at(0);
    const TimeStandardSet& cuts = db.standards.at(0);
    add("standards name", sourceCuts.name, cuts.name);
    add("standards levels", text(sourceCuts.designators), text(cuts.designators));
    const StandardRow& sourceCut = sourceCuts.rows.at(0);
    const StandardRow& cut = cuts.rows.at(0);
    add("standard gender", text(sourceCut.gender), text(cut.gender));
    add("standard event", text(sourceCut.stroke) + u' ' + text(sourceCut.distance),
        text(cut.stroke) + u' ' + text(cut.distance));
    add("standard ages", text(sourceCut.lowAge) + u'-' + text(sourceCut.highAge),
        text(cut.lowAge) + u'-' + text(cut.highAge));
    // Covers the times of all levels and courses in a single text, including any course column
    // that is there on one side and not on the other.
    add("standard times of every level", text(sourceCut.faster), text(cut.faster));

    const Facility& sourcePool = source.facilities.at(0);
    const Facility& pool = db.facilities.at(0);
    add("facility name", sourcePool.name, pool.name);
    add("facility location", sourcePool.location, pool.location);
    add("facility notes", sourcePool.notes, pool.notes);
    // The fixture sets the source's setup, and the assertion above has made sure of the imported
    // one.
    const FacilitySetup& sourceSetup = *source.facilitySetup;
    const FacilitySetup& setup = *db.facilitySetup;
    add("setup course", text(sourceSetup.course), text(setup.course));
    add("setup lanes", text(sourceSetup.totalLanes), text(setup.totalLanes));
    add("setup default swimmers", text(sourceSetup.defaultSwimmerCount), text(setup.defaultSwimmerCount));
    add("setup facility name", sourceSetup.facilityName, setup.facilityName);
    // The link must lead to the pool in this database, so the wanted value is the local pool's ID.
    add("setup facility", text(pool.id), text(setup.facilityID));
    // The cast picks the qint64 overload. An unsigned size would fit the qint64, double and bool
    // overloads equally well and not compile.
    add("setup lane assignments", text(qint64(sourceSetup.laneAssignments.size())),
        text(qint64(setup.laneAssignments.size())));
    // A wrong count is recorded as a field and does not end the test, so an empty list must be
    // kept away from the element reads.
    if (!setup.laneAssignments.empty()) {
        add("setup lane number", text(sourceSetup.laneAssignments[0].laneNumber), text(setup.laneAssignments[0].laneNumber));
        add("setup lane swimmers", text(sourceSetup.laneAssignments[0].swimmerCount),
            text(setup.laneAssignments[0].swimmerCount));
        add("setup lane group", text(sourceSetup.laneAssignments[0].group), text(setup.laneAssignments[0].group));
    }

    const AttendanceSessionEntry& sourceSession = source.attendanceSessions.at(0);
    const AttendanceSessionEntry& session = db.attendanceSessions.at(0);
    add("attendance day", text(std::optional(sourceSession.date)), text(std::optional(session.date)));
    add("attendance session", text(sourceSession.session), text(session.session));
    add("attendance team", text(teamID), text(session.teamID));
    add("attendance title", sourceSession.title, session.title);
    // The mark belongs to uuid(11), which is Last1, so the wanted ID is that of the local Last1.
    add("attendance athlete", text(localAthlete(sourceSession.records[0].athleteID)),
        text(std::optional(session.records[0].athleteID)));
    add("attendance code", sourceSession.records[0].codeToken, session.records[0].codeToken);
    add("attendance note", sourceSession.records[0].note, session.records[0].note);

    const PracticeCalendarEntry& sourcePractice = source.practiceEntries.at(0);
    const PracticeCalendarEntry& practice = db.practiceEntries.at(0);
    add("practice title", sourcePractice.title, practice.title);
    add("practice notes", sourcePractice.notes, practice.notes);
    add("practice day", text(std::optional(sourcePractice.date)), text(std::optional(practice.date)));
    add("practice team", text(teamID), text(practice.teamID));
    const PracticeGroup& sourceGroup = source.practiceGroups.at(0);
    const PracticeGroup& group = db.practiceGroups.at(0);
    add("group name", sourceGroup.name, group.name);
    add("group team", text(teamID), text(group.teamID));
    // An athlete without a local counterpart becomes a null ID and keeps its place in the list.
    // The text then differs from that of a list of real IDs, and the failure shows which one is
    // missing.
    std::vector<QUuid> groupAthletes;
    for (const QUuid& id : sourceGroup.athleteIDs)
        groupAthletes.push_back(localAthlete(id).value_or(QUuid()));
    add("group athletes", text(groupAthletes), text(group.athleteIDs));

    // Expectations and not assertions, so the loop goes on after a mismatch.
    for (const Field& field : fields)
        EXPECT_EQ(field.got, field.want) << field.what;

    // Again: nothing is added or changed, and no holder or best-times meet
    // appears.
    const QByteArray once = qvl::encodeDatabase(db);
    const ImportReport again = importHRNBackup(*backup, QStringLiteral("Team.zivuravero"), db, {}, {}, clock);
    // The encoded bytes stand for the whole database, so this also notices changes to fields that
    // were not compared one by one above.
    EXPECT_EQ(qvl::encodeDatabase(db), once);
    EXPECT_EQ(db.meets.size(), 1);
    // The counters are added up because a single sum of zero is enough to show that none of these
    // kinds was added.
    EXPECT_EQ(again.teamsAdded + again.athletesAdded + again.meetsAdded + again.eventsAdded + again.entriesAdded
                  + again.resultsAdded + again.relaysAdded,
              0);
    // The report names the kind of file even when the import had nothing to add.
    EXPECT_EQ(again.kind, QStringLiteral("Harnel backup"));
    EXPECT_TRUE(again.exceptions.isEmpty()) << again.exceptions.join(QLatin1Char('\n')).toStdString();
}

} // namespace hrn_import_round_trip_test
} // namespace qvl
