// Two computers syncing through one shared folder on the real clock, with
// the real dataset adapters and each its own folder watcher: an edit on one
// reaches the other with no one asking, and an idle copy leaves the folder
// alone.

#include "sync/engine/engine_test_support.h"
#include "store/document/document_files.h"

#include "common/test_support.h"

#include "sync/mappings/sync_counts.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/mappings/meets_sync_mapping.h"
#include "store/edits/store_edits.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QFileSystemWatcher>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace engine_folder_pickup_test {

using namespace qvl;
using namespace qvl::test;

struct Computer {
    QString name;
    std::unique_ptr<UserDefaults> defaults;
    QString stateRoot;
    ScriptedPresenter presenter;
    DatabaseStore store;
    std::unique_ptr<MacCloudSyncTestAccess> sync;
};

// Waits in the event loop (not spinning) until `done` or `ms` passed.
bool waitFor(qint64 ms, const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return done();
}

class FolderPickupTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        cloudFolder = pathIn(QStringLiteral("shared"));
        QDir().mkpath(cloudFolder);
        a = makeComputer(QStringLiteral("A"));
        b = makeComputer(QStringLiteral("B"));
    }
    void TearDown() override
    {
        for (Computer* c : {a.get(), b.get()})
            c->sync.reset();
        syncFilesQueue().waitUntilIdle();
        a.reset();
        b.reset();
        syncFilesQueue().waitUntilIdle();
        StoreFilesTest::TearDown();
    }

    std::unique_ptr<Computer> makeComputer(const QString& name)
    {
        auto c = std::make_unique<Computer>();
        c->name = name;
        c->defaults = std::make_unique<UserDefaults>(pathIn(name + QStringLiteral("-settings.ini")));
        c->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloudFolder);
        c->stateRoot = pathIn(name + QStringLiteral("-state"));
        c->store.setPresenter(&c->presenter);
        return c;
    }

    void startAndTurnOn(Computer& c)
    {
        TaskScheduler& clock = TaskScheduler::mainThread();
        MacCloudSync::Services services{
            *c.defaults,
            c.stateRoot,
            [&clock](const CloudBackendSettings& settings) -> std::unique_ptr<CloudDatabase> {
                if (settings.backend != QLatin1String("folder"))
                    return nullptr;
                return std::make_unique<FolderCloudDatabase>(settings.folderPath, QStringLiteral("Production"), clock);
            },
            clock,
            network,
            &makeEngineAdapters,
        };
        c.sync = std::make_unique<MacCloudSyncTestAccess>(std::move(services));
        c.sync->start(c.store);
        (void)spawn(nullptr, c.sync->switching().turnOn(), clock);
        ASSERT_TRUE(waitFor(60'000, [&c] { return c.sync->engine() && c.sync->meta().firstMergeDone; }))
            << c.name.toStdString();
    }

    static bool hasTeam(const DatabaseStore& store, const QString& name)
    {
        for (const Team& team : store.db().teams) {
            if (team.name == name)
                return true;
        }
        return false;
    }

    NetworkMonitor network;
    QString cloudFolder;
    std::unique_ptr<Computer> a;
    std::unique_ptr<Computer> b;
};

TEST_F(FolderPickupTest, AnEditReachesTheOtherComputerByItselfAndAnIdleCopyTouchesNothing)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    ASSERT_FALSE(a->store.db().teams.isEmpty());
    const QString firstTeam = a->store.db().teams[0].name;
    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] { return hasTeam(b->store, firstTeam); }));
    waitFor(3000, [] { return false; });

    // An edit on A; neither computer is asked to sync.
    const QString renamed = QStringLiteral("Renamed On A");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&renamed](TeamDatabase& db) { db.teams[0].name = renamed; }));
    QElapsedTimer delay;
    delay.start();
    ASSERT_TRUE(waitFor(60'000, [&] { return hasTeam(b->store, renamed); })) << "the edit did not arrive by itself";
    std::printf("the edit reached the other computer's database %lld ms after it was made\n",
                static_cast<long long>(delay.elapsed()));

    // Idle: no lock taken and no file of the shared folder written over ten
    // seconds.
    waitFor(5000, [] { return false; });
    const QString root = cloudFolder + QStringLiteral("/QuorvelCloud/Production");
    QFileSystemWatcher spy({root + QStringLiteral("/locks"), root});
    int events = 0;
    QObject::connect(&spy, &QFileSystemWatcher::directoryChanged, [&events] { ++events; });
    const auto stamps = [&root] {
        std::map<QString, std::pair<qint64, QDateTime>> out;
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            out[info.filePath()] = {info.size(), info.lastModified()};
        }
        return out;
    };
    const auto before = stamps();
    waitFor(10'000, [] { return false; });
    EXPECT_EQ(events, 0);
    EXPECT_EQ(stamps(), before);
}

// A meet as a computer holds it: its ID, its events' and entries' IDs, and
// each swim's ID with its event's; all empty when the meet is not there.
struct MeetShape {
    QUuid meet;
    std::set<QUuid> events;
    std::set<QUuid> entries;
    std::set<std::pair<QUuid, QUuid>> swims;
    bool operator==(const MeetShape&) const = default;
};

MeetShape shapeOf(const DatabaseStore& store, const QString& name)
{
    MeetShape shape;
    for (const Meet& meet : store.db().meets) {
        if (meet.name != name)
            continue;
        shape.meet = meet.id;
        for (const MeetEvent& event : meet.events)
            shape.events.insert(event.id);
    }
    if (shape.meet.isNull())
        return shape;
    for (const MeetEntry& entry : store.db().entries) {
        if (entry.meetID == shape.meet)
            shape.entries.insert(entry.id);
    }
    for (const SwimResult& swim : store.db().results) {
        if (swim.meetID == shape.meet)
            shape.swims.insert({swim.id, swim.eventID.value_or(QUuid())});
    }
    return shape;
}

// The meet's records as a computer stores them, every field: the meet, and
// its entries and swims by ID. Empty when the meet is not there.
struct MeetRecords {
    std::optional<Meet> meet;
    std::map<QUuid, MeetEntry> entries;
    std::map<QUuid, SwimResult> swims;
};

MeetRecords recordsOf(const DatabaseStore& store, const QString& name)
{
    MeetRecords records;
    for (const Meet& meet : store.db().meets) {
        if (meet.name == name)
            records.meet = meet;
    }
    if (!records.meet)
        return records;
    for (const MeetEntry& entry : store.db().entries) {
        if (entry.meetID == records.meet->id)
            records.entries[entry.id] = entry;
    }
    for (const SwimResult& swim : store.db().results) {
        if (swim.meetID == records.meet->id)
            records.swims[swim.id] = swim;
    }
    return records;
}

// Fills in, on the named meet, its events, entries and swims, what never
// goes on the wire, and adds a relay-only declaration (an entry without an
// event, which stays here too). Returns the declaration's ID.
QUuid fillComputerOnlyFields(TeamDatabase& db, const QString& name)
{
    QUuid meetID;
    for (qsizetype i = 0; i < db.meets.size(); ++i) {
        if (db.meets.at(i).name != name)
            continue;
        Meet& meet = db.meets[i];
        meetID = meet.id;
        meet.address = QStringLiteral("12 Harbor Road");
        meet.hostTeamCode = QStringLiteral("HBR");
        meet.notes = QStringLiteral("Timers from the home team");
        Session session;
        session.name = QStringLiteral("Saturday morning");
        session.startTime = QStringLiteral("9:00");
        meet.sessions.push_back(session);
        for (MeetEvent& event : meet.events) {
            event.division = QStringLiteral("Open");
            event.fee = 4.5;
            event.rounds = QStringLiteral("PF");
            event.qualifying.fasterY = 61.25;
        }
    }
    for (qsizetype i = 0; i < db.entries.size(); ++i) {
        if (db.entries.at(i).meetID != meetID)
            continue;
        db.entries[i].isAlternate = true;
        break;
    }
    MeetEntry declaration;
    declaration.meetID = meetID;
    declaration.isRelayOnly = true;
    if (!db.athletes.isEmpty())
        declaration.athleteID = db.athletes.first().id;
    db.entries.append(declaration);
    return declaration.id;
}

// What a computer holds of the fields and records that stay on the computer
// where fillComputerOnlyFields filled them in, by name; empty when none.
QStringList computerOnlyFieldsOn(const DatabaseStore& store, const QString& name, const QUuid& declaration)
{
    const MeetRecords on = recordsOf(store, name);
    if (!on.meet)
        return {QStringLiteral("no meet")};
    QStringList found;
    const auto note = [&found](bool there, const char* what) {
        if (there && !found.contains(QLatin1String(what)))
            found << QString::fromLatin1(what);
    };
    note(!on.meet->address.isEmpty(), "address");
    note(!on.meet->hostTeamCode.isEmpty(), "host");
    note(!on.meet->notes.isEmpty(), "meet notes");
    note(!on.meet->sessions.empty(), "sessions");
    note(on.entries.contains(declaration), "relay-only declaration");
    for (const MeetEvent& event : on.meet->events) {
        note(!event.division.isEmpty(), "division");
        note(event.fee != 0, "event fee");
        note(event.qualifying.fasterY != 0, "qualifying time");
    }
    for (const auto& [id, entry] : on.entries)
        note(entry.isAlternate, "alternate mark");
    return found;
}

std::string jsonText(const QJsonValue& value)
{
    return QJsonDocument(value.toObject()).toJson().toStdString();
}

// B removes a meet with its swims and lets the removal go everywhere; A,
// which nobody asks, is told, keeps the meet whole, puts it back, and B has
// it again, every ID as it was. What A alone held of the meet (an
// event's division and fee, the meet's sessions and address, a
// relay-only declaration, an entry's alternate mark) comes back on A as it was and
// never reaches B.
TEST_F(FolderPickupTest, AMeetRemovedEverywhereComesBackWholeFromTheOtherComputer)
{
    const QString meetName = QStringLiteral("Harbor Invitational");
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    ASSERT_FALSE(a->store.db().results.isEmpty());
    // More swims in the meet, enough for the removal to wait for B's OK.
    QUuid declaration;
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Swims"), [&](TeamDatabase& db) {
        const SwimResult model = db.results.first();
        for (int i = 0; i < 40; ++i) {
            SwimResult swim = model;
            swim.id = QUuid::createUuid();
            swim.time = model.time + 1.0 + i;
            db.results.append(swim);
        }
        declaration = fillComputerOnlyFields(db, meetName);
    }));
    ASSERT_TRUE(a->store.save(fileA, true));
    const MeetShape before = shapeOf(a->store, meetName);
    ASSERT_FALSE(before.meet.isNull());
    ASSERT_GE(before.swims.size(), 40u);
    ASSERT_TRUE(before.entries.contains(declaration));
    // The declaration never travels; everything else of the shape does.
    MeetShape onWire = before;
    onWire.entries.erase(declaration);
    const MeetRecords recordsBefore = recordsOf(a->store, meetName);
    const QStringList staysBefore = computerOnlyDataSummary(a->store.db(), SyncIDMap());
    ASSERT_TRUE(std::any_of(staysBefore.begin(), staysBefore.end(), [](const QString& line) {
        return line.endsWith(QStringLiteral("meet's sessions, fees and qualifying times"));
    })) << staysBefore.join(QStringLiteral("; ")).toStdString();

    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] { return shapeOf(b->store, meetName) == onWire; }));
    EXPECT_EQ(computerOnlyFieldsOn(b->store, meetName, declaration).join(QStringLiteral(", ")).toStdString(), "")
        << "what stays on A reached B";
    a->sync->reporting().setNotice(std::nullopt);

    const QUuid onB = shapeOf(b->store, meetName).meet;
    ASSERT_TRUE(edits::deleteMeets(b->store, QStringLiteral("Delete Meet"), {onB}));
    ASSERT_TRUE(waitFor(60'000, [&] { return b->sync->heldDeletion().has_value(); }));
    b->sync->keeping().allowHeldDeletion();

    // A is told, and keeps the meet as one item.
    ASSERT_TRUE(waitFor(60'000, [&] {
        return shapeOf(a->store, meetName).meet.isNull() && a->store.db().results.isEmpty()
            && a->sync->conflictCopies().size() == 1;
    })) << "the removal did not arrive by itself, or left more than the meet's copy";
    const ConflictCopy kept = a->sync->conflictCopies().first();
    EXPECT_EQ(kept.wholeMeetSwims, std::optional<qint64>(qint64(before.swims.size())));
    ASSERT_TRUE(a->sync->notice());
    EXPECT_EQ(a->sync->notice()->title, QStringLiteral("Meet Removed"));
    EXPECT_TRUE(a->sync->notice()->message.startsWith(QStringLiteral("\u201c") + meetName + QStringLiteral("\u201d (")))
        << a->sync->notice()->message.toStdString();
    EXPECT_TRUE(a->sync->notice()->message.contains(QStringLiteral(" was removed on the other computer.")));

    (void)spawn(nullptr, a->sync->keeping().putBack(kept), TaskScheduler::mainThread());
    ASSERT_TRUE(waitFor(60'000, [&] {
        return a->sync->conflictCopies().isEmpty() && !shapeOf(a->store, meetName).meet.isNull();
    })) << "the meet was not put back on A";
    EXPECT_TRUE(shapeOf(a->store, meetName) == before) << "the meet put back on A lost a record that stays here";
    // It goes up again and reaches B by itself, still without what stays
    // on A.
    ASSERT_TRUE(waitFor(60'000, [&] { return shapeOf(b->store, meetName) == onWire; }))
        << "the meet put back on A did not reach B whole";
    EXPECT_EQ(computerOnlyFieldsOn(b->store, meetName, declaration).join(QStringLiteral(", ")).toStdString(), "")
        << "what stays on A reached B when the meet went up again";
    // On A every record is as it was, field by field, also once B has the
    // meet again; the pane lists what stays on A as before.
    const MeetRecords recordsAfter = recordsOf(a->store, meetName);
    ASSERT_TRUE(recordsAfter.meet && recordsBefore.meet);
    EXPECT_EQ(jsonText(recordsAfter.meet->toJson()), jsonText(recordsBefore.meet->toJson()));
    ASSERT_EQ(recordsAfter.entries.size(), recordsBefore.entries.size());
    for (const auto& [id, entry] : recordsBefore.entries) {
        ASSERT_TRUE(recordsAfter.entries.contains(id));
        EXPECT_EQ(jsonText(recordsAfter.entries.at(id).toJson()), jsonText(entry.toJson()));
    }
    ASSERT_EQ(recordsAfter.swims.size(), recordsBefore.swims.size());
    for (const auto& [id, swim] : recordsBefore.swims) {
        ASSERT_TRUE(recordsAfter.swims.contains(id));
        EXPECT_EQ(jsonText(recordsAfter.swims.at(id).toJson()), jsonText(swim.toJson()));
    }
    EXPECT_EQ(computerOnlyDataSummary(a->store.db(), SyncIDMap()).join(QStringLiteral("; ")).toStdString(),
              staysBefore.join(QStringLiteral("; ")).toStdString());
    for (DatabaseStore* store : {&a->store, &b->store}) {
        for (const Meet& meet : store->db().meets)
            EXPECT_NE(meet.name, MeetsSyncMapping::holderMeetName);
    }
}

} // namespace engine_folder_pickup_test

namespace engine_folder_pickup_test {

// An athlete as a computer holds it, by name, with its swims by ID; every
// field as the JSON of the record. Empty when the athlete is not there.
struct AthleteRecords {
    std::optional<std::string> athlete;
    std::optional<QString> teamName;
    std::map<QUuid, std::string> swims;
    bool operator==(const AthleteRecords&) const = default;
};

AthleteRecords athleteRecordsOf(const DatabaseStore& store, const QString& first, const QString& last)
{
    AthleteRecords records;
    for (const Athlete& a : store.db().athletes) {
        if (a.firstName != first || a.lastName != last)
            continue;
        QJsonObject object = a.toJson().toObject();
        // When the record was last written here is this computer's own.
        object.remove(QStringLiteral("lastUpdated"));
        records.athlete = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
        for (const Team& t : store.db().teams) {
            if (a.teamID == t.id)
                records.teamName = t.name;
        }
        for (const SwimResult& swim : store.db().results) {
            if (swim.athleteID == a.id)
                records.swims[swim.id] = jsonText(swim.toJson());
        }
    }
    return records;
}

// Every shared-folder file with its size and time.
std::map<QString, std::pair<qint64, QDateTime>> folderStamps(const QString& root)
{
    std::map<QString, std::pair<qint64, QDateTime>> out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out[info.filePath()] = {info.size(), info.lastModified()};
    }
    return out;
}

// The other computer's version of the team leaves out an athlete whom two
// swims name. The athlete stays on its team here, which goes up again with
// it: both computers and one joining later hold the athlete and its swims,
// field by field, with nothing left to send, and a round more changes
// nothing.
TEST_F(FolderPickupTest, AnAthleteWithSwimsLeftOutOfATeamVersionStaysOnEveryComputer)
{
    const QString first = QStringLiteral("Eve");
    const QString last = QStringLiteral("Reed");
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    const AthleteRecords onA = athleteRecordsOf(a->store, first, last);
    ASSERT_TRUE(onA.athlete && onA.teamName);
    ASSERT_EQ(onA.swims.size(), 2u);
    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] { return athleteRecordsOf(b->store, first, last) == onA; }));

    // B's version of the team leaves Eve out (off the team there); her swims
    // stay everywhere.
    ASSERT_TRUE(b->store.mutate(QStringLiteral("Off the team"), [&](TeamDatabase& db) {
        for (qsizetype i = 0; i < db.athletes.size(); ++i) {
            if (db.athletes.at(i).firstName == first && db.athletes.at(i).lastName == last)
                db.athletes[i].teamID.reset();
        }
    }));
    ASSERT_TRUE(waitFor(60'000, [&] { return !athleteRecordsOf(b->store, first, last).teamName; }));

    // A keeps her on the team and sends it again; B takes her back onto it.
    ASSERT_TRUE(waitFor(60'000, [&] {
        return athleteRecordsOf(b->store, first, last) == onA && athleteRecordsOf(a->store, first, last) == onA
            && a->sync->engine()->pendingRecordZoneChanges().isEmpty()
            && b->sync->engine()->pendingRecordZoneChanges().isEmpty();
    })) << "A: " << athleteRecordsOf(a->store, first, last).athlete.value_or("none")
        << "\nB: " << athleteRecordsOf(b->store, first, last).athlete.value_or("none");

    // A computer joining now gets her with her swims.
    std::unique_ptr<Computer> c = makeComputer(QStringLiteral("C"));
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startAndTurnOn(*c);
    ASSERT_TRUE(waitFor(60'000, [&] {
        return athleteRecordsOf(c->store, first, last) == onA && c->sync->engine()->pendingRecordZoneChanges().isEmpty();
    })) << "C: " << athleteRecordsOf(c->store, first, last).athlete.value_or("none") << ", "
        << athleteRecordsOf(c->store, first, last).swims.size() << " swims";
    for (const Computer* computer : {a.get(), b.get(), c.get()}) {
        for (const SwimResult& swim : computer->store.db().results) {
            if (!swim.athleteID)
                continue;
            const auto& athletes = computer->store.db().athletes;
            EXPECT_TRUE(std::any_of(athletes.begin(), athletes.end(),
                                    [&swim](const Athlete& x) { return x.id == *swim.athleteID; }))
                << computer->name.toStdString() << " holds a swim naming nobody";
        }
    }

    // A round more on each computer writes nothing and changes nothing.
    const QString root = cloudFolder + QStringLiteral("/QuorvelCloud/Production");
    const auto stamps = folderStamps(root);
    std::vector<TaskHandle> rounds;
    for (Computer* computer : {a.get(), b.get(), c.get()})
        rounds.push_back(spawn(nullptr, computer->sync->switching().syncNow(), TaskScheduler::mainThread()));
    ASSERT_TRUE(waitFor(60'000, [&rounds] {
        return std::all_of(rounds.begin(), rounds.end(), [](const TaskHandle& h) { return h.isFinished(); });
    }));
    for (Computer* computer : {a.get(), b.get(), c.get()}) {
        EXPECT_TRUE(computer->sync->engine()->pendingRecordZoneChanges().isEmpty()) << computer->name.toStdString();
        EXPECT_TRUE(athleteRecordsOf(computer->store, first, last) == onA) << computer->name.toStdString();
    }
    EXPECT_EQ(folderStamps(root), stamps);
    c->sync.reset();
    syncFilesQueue().waitUntilIdle();
}

} // namespace engine_folder_pickup_test

namespace engine_folder_pickup_test {

std::optional<Team> teamNamed(const DatabaseStore& store, const QString& name)
{
    for (const Team& team : store.db().teams) {
        if (team.name == name)
            return team;
    }
    return std::nullopt;
}

// The names of the team's athletes, sorted.
QStringList athletesOf(const DatabaseStore& store, const QUuid& team)
{
    QStringList names;
    for (const Athlete& a : store.db().athletes) {
        if (a.teamID == team)
            names << a.firstName + QLatin1Char(' ') + a.lastName;
    }
    names.sort();
    return names;
}

// The IDs of the swims and entries a team takes with it: its athletes' and
// its relays'.
struct TeamRecords {
    std::set<QUuid> swims;
    std::set<QUuid> entries;
    bool operator==(const TeamRecords&) const = default;
};

TeamRecords recordsOfTeam(const DatabaseStore& store, const QString& name)
{
    TeamRecords records;
    const auto team = teamNamed(store, name);
    if (!team)
        return records;
    std::set<QUuid> athletes;
    for (const Athlete& a : store.db().athletes) {
        if (a.teamID == team->id)
            athletes.insert(a.id);
    }
    const auto takes = [&](bool relay, const std::optional<QUuid>& athlete, const std::optional<QUuid>& of) {
        return relay ? of == team->id : athlete && athletes.contains(*athlete);
    };
    for (const SwimResult& swim : store.db().results) {
        if (takes(swim.isRelay, swim.athleteID, swim.teamID))
            records.swims.insert(swim.id);
    }
    for (const MeetEntry& entry : store.db().entries) {
        if (takes(entry.isRelay, entry.athleteID, entry.teamID))
            records.entries.insert(entry.id);
    }
    return records;
}

// B removes a team and lets the removal go everywhere; A, which nobody
// asks, takes it out with its athletes, their swims and entries as B did, is
// told in the pane's words, keeps it all in one copy under Kept Just in Case
// (more swims than the list holds copies, and none of them a copy of its
// own), puts it back, and both have the team again with its athletes and
// every swim and entry.
TEST_F(FolderPickupTest, ATeamRemovedOnTheOtherComputerIsToldAndKept)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    ASSERT_EQ(a->store.db().teams.size(), 1);
    const Team team = a->store.db().teams.first();
    // More swims than Kept Just in Case keeps copies.
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Swims"), [&](TeamDatabase& db) {
        const auto model = std::find_if(db.results.begin(), db.results.end(),
                                        [](const SwimResult& r) { return !r.isRelay && r.athleteID; });
        ASSERT_NE(model, db.results.end());
        const SwimResult first = *model;
        for (int i = 0; i < 110; ++i) {
            SwimResult swim = first;
            swim.id = QUuid::createUuid();
            swim.time = first.time + 1.0 + i;
            db.results.append(swim);
        }
    }));
    ASSERT_TRUE(a->store.save(fileA, true));
    const QStringList athletes = athletesOf(a->store, team.id);
    ASSERT_FALSE(athletes.isEmpty());
    const TeamRecords records = recordsOfTeam(a->store, team.name);
    ASSERT_GT(records.swims.size(), size_t(maxJustInCaseCopies));
    ASSERT_FALSE(records.entries.empty());
    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] {
        const auto onB = teamNamed(b->store, team.name);
        return onB && athletesOf(b->store, onB->id) == athletes
            && recordsOfTeam(b->store, team.name).swims.size() == records.swims.size();
    }));
    a->sync->reporting().setNotice(std::nullopt);

    ASSERT_TRUE(edits::deleteTeams(b->store, QStringLiteral("Delete Team"), {teamNamed(b->store, team.name)->id}));
    // The only team of the database: B asks before the removal goes.
    ASSERT_TRUE(waitFor(60'000, [&] { return b->sync->heldDeletion().has_value(); }));
    b->sync->keeping().allowHeldDeletion();

    // A as B: no team, none of its athletes, swims or entries, and no
    // athlete left behind without a team.
    const auto athleteNames = [](const DatabaseStore& store) {
        QStringList names;
        for (const Athlete& x : store.db().athletes)
            names << x.firstName + QLatin1Char(' ') + x.lastName;
        names.sort();
        return names;
    };
    const auto noSwimOf = [&records](const DatabaseStore& store) {
        return std::none_of(store.db().results.begin(), store.db().results.end(),
                            [&records](const SwimResult& r) { return records.swims.contains(r.id); });
    };
    ASSERT_TRUE(waitFor(60'000, [&] {
        const ConflictCopyList& copies = a->sync->conflictCopies();
        return !teamNamed(a->store, team.name) && noSwimOf(a->store)
            && athleteNames(a->store) == athleteNames(b->store)
            && std::any_of(copies.begin(), copies.end(),
                           [](const ConflictCopy& copy) { return copy.dataset == SyncDataset::teams; });
    })) << "the removal did not arrive, or the team was not kept: " << athleteNames(a->store).join(", ").toStdString();
    ASSERT_TRUE(waitFor(60'000, [this] {
        return a->sync->engine()->pendingRecordZoneChanges().isEmpty()
            && b->sync->engine()->pendingRecordZoneChanges().isEmpty();
    }));
    EXPECT_EQ(athleteNames(a->store), athleteNames(b->store));
    // One copy: the team's, with everything it took.
    const auto copyList = [this] {
        QStringList list;
        for (const ConflictCopy& copy : a->sync->conflictCopies())
            list << rawValue(copy.dataset) + QLatin1Char(' ') + copy.title;
        return list.join(QStringLiteral(", ")).toStdString();
    };
    ASSERT_EQ(a->sync->conflictCopies().size(), 1) << "the removal's pieces were kept apart: " << copyList();
    const ConflictCopy kept = a->sync->conflictCopies().first();
    EXPECT_EQ(kept.dataset, SyncDataset::teams);
    EXPECT_TRUE(kept.justInCase);
    EXPECT_EQ(kept.title, team.name);
    EXPECT_EQ(kept.wholeTeamSwims, qint64(records.swims.size()));
    ASSERT_TRUE(a->sync->notice());
    EXPECT_EQ(a->sync->notice()->title, QStringLiteral("Team Removed"));
    const QString page = a->sync->reporting().serviceWords().pageTitle;
    EXPECT_EQ(a->sync->notice()->message,
              QStringLiteral("\u201c") + team.name + QStringLiteral("\u201d was removed on the other computer with its ")
                  + QString::number(athletes.size()) + QStringLiteral(" athletes, ") + QString::number(records.swims.size())
                  + QStringLiteral(" swims and ") + QString::number(records.entries.size())
                  + QStringLiteral(" entries, and is removed here too. It's kept whole under Kept Just in Case in ")
                  + page + QStringLiteral(", where you can put it back."));

    (void)spawn(nullptr, a->sync->keeping().putBack(kept), TaskScheduler::mainThread());
    ASSERT_TRUE(waitFor(60'000, [&] {
        const auto onA = teamNamed(a->store, team.name);
        return onA && athletesOf(a->store, onA->id) == athletes && recordsOfTeam(a->store, team.name) == records;
    })) << "the team was not put back on A with its athletes, swims and entries";
    ASSERT_TRUE(waitFor(60'000, [&] {
        const auto onB = teamNamed(b->store, team.name);
        return onB && athletesOf(b->store, onB->id) == athletes
            && recordsOfTeam(b->store, team.name).swims.size() == records.swims.size()
            && recordsOfTeam(b->store, team.name).entries.size() == records.entries.size()
            && a->sync->engine()->pendingRecordZoneChanges().isEmpty();
    })) << "the team put back on A did not reach B with its athletes, swims and entries: "
        << recordsOfTeam(b->store, team.name).swims.size() << " swims, "
        << recordsOfTeam(b->store, team.name).entries.size() << " entries";
    EXPECT_TRUE(a->sync->conflictCopies().isEmpty());
}

} // namespace engine_folder_pickup_test

namespace engine_folder_pickup_test {

// The other computer deletes an athlete, and with her her swims: the team's
// version without her comes with the swims' removals, and she goes here too
// rather than being kept for swims that are going, and never comes back.
TEST_F(FolderPickupTest, AnAthleteDeletedWithHerSwimsOnTheOtherComputerGoesEverywhere)
{
    const QString first = QStringLiteral("Eve");
    const QString last = QStringLiteral("Reed");
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    const AthleteRecords onA = athleteRecordsOf(a->store, first, last);
    ASSERT_EQ(onA.swims.size(), 2u);
    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] { return athleteRecordsOf(b->store, first, last) == onA; }));

    QSet<QUuid> eve;
    for (const Athlete& x : b->store.db().athletes) {
        if (x.firstName == first && x.lastName == last)
            eve.insert(x.id);
    }
    ASSERT_TRUE(edits::deleteAthletes(b->store, QStringLiteral("Delete Athlete"), eve));
    const AthleteRecords gone;
    ASSERT_TRUE(waitFor(60'000, [&] {
        if (b->sync->heldDeletion())
            b->sync->keeping().allowHeldDeletion();
        return athleteRecordsOf(a->store, first, last) == gone
            && a->sync->engine()->pendingRecordZoneChanges().isEmpty()
            && b->sync->engine()->pendingRecordZoneChanges().isEmpty();
    })) << "A still holds her: " << athleteRecordsOf(a->store, first, last).athlete.value_or("none");

    std::vector<TaskHandle> rounds;
    for (Computer* computer : {a.get(), b.get()})
        rounds.push_back(spawn(nullptr, computer->sync->switching().syncNow(), TaskScheduler::mainThread()));
    ASSERT_TRUE(waitFor(60'000, [&rounds] {
        return std::all_of(rounds.begin(), rounds.end(), [](const TaskHandle& h) { return h.isFinished(); });
    }));
    for (Computer* computer : {a.get(), b.get()}) {
        EXPECT_TRUE(athleteRecordsOf(computer->store, first, last) == gone) << computer->name.toStdString();
        EXPECT_TRUE(computer->sync->engine()->pendingRecordZoneChanges().isEmpty()) << computer->name.toStdString();
    }
}

} // namespace engine_folder_pickup_test

namespace engine_folder_pickup_test {

// The other way round: A, where an event's division and the rest that
// never travels are kept, removes the meet everywhere and its program is closed
// and started again; B keeps the meet whole and puts it back; when it
// reaches A again, A's own fields are back as they were, record by record,
// and B still has none of them.
TEST_F(FolderPickupTest, WhatStaysOnAComputerComesBackWithAMeetItRemovedAndTheOtherPutBack)
{
    const QString meetName = QStringLiteral("Harbor Invitational");
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    QUuid declaration;
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Fields"),
                                [&](TeamDatabase& db) { declaration = fillComputerOnlyFields(db, meetName); }));
    ASSERT_TRUE(a->store.save(fileA, true));
    const MeetRecords recordsBefore = recordsOf(a->store, meetName);
    ASSERT_TRUE(recordsBefore.meet);
    const QStringList staysBefore = computerOnlyFieldsOn(a->store, meetName, declaration);
    ASSERT_TRUE(staysBefore.contains(QStringLiteral("division"))) << staysBefore.join(", ").toStdString();
    ASSERT_TRUE(staysBefore.contains(QStringLiteral("relay-only declaration")));

    startAndTurnOn(*a);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startAndTurnOn(*b);
    ASSERT_TRUE(waitFor(60'000, [&] {
        return recordsOf(b->store, meetName).swims.size() == recordsBefore.swims.size();
    }));
    b->sync->reporting().setNotice(std::nullopt);

    // A removes the meet everywhere.
    ASSERT_TRUE(edits::deleteMeets(a->store, QStringLiteral("Delete Meet"), {recordsBefore.meet->id}));
    ASSERT_TRUE(waitFor(60'000, [&] {
        if (a->sync->heldDeletion())
            a->sync->keeping().allowHeldDeletion();
        return !recordsOf(b->store, meetName).meet && !b->sync->conflictCopies().isEmpty();
    })) << "the removal did not reach B, or B kept nothing";
    ConflictCopy kept;
    for (const ConflictCopy& copy : b->sync->conflictCopies()) {
        if (copy.wholeMeetSwims)
            kept = copy;
    }
    ASSERT_TRUE(kept.wholeMeetSwims);
    ASSERT_TRUE(waitFor(60'000, [this] { return a->sync->engine()->pendingRecordZoneChanges().isEmpty(); }));
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    startAndTurnOn(*a);

    // B puts it back; it reaches A with what A alone held of it.
    (void)spawn(nullptr, b->sync->keeping().putBack(kept), TaskScheduler::mainThread());
    ASSERT_TRUE(waitFor(60'000, [&] {
        const MeetRecords onA = recordsOf(a->store, meetName);
        return onA.meet && onA.swims.size() == recordsBefore.swims.size()
            && computerOnlyFieldsOn(a->store, meetName, declaration) == staysBefore
            && a->sync->engine()->pendingRecordZoneChanges().isEmpty()
            && b->sync->engine()->pendingRecordZoneChanges().isEmpty();
    })) << "A has: " << computerOnlyFieldsOn(a->store, meetName, declaration).join(", ").toStdString();
    const MeetRecords recordsAfter = recordsOf(a->store, meetName);
    EXPECT_EQ(jsonText(recordsAfter.meet->toJson()), jsonText(recordsBefore.meet->toJson()));
    ASSERT_EQ(recordsAfter.entries.size(), recordsBefore.entries.size());
    for (const auto& [id, entry] : recordsBefore.entries) {
        ASSERT_TRUE(recordsAfter.entries.contains(id));
        EXPECT_EQ(jsonText(recordsAfter.entries.at(id).toJson()), jsonText(entry.toJson()));
    }
    ASSERT_EQ(recordsAfter.swims.size(), recordsBefore.swims.size());
    for (const auto& [id, swim] : recordsBefore.swims) {
        ASSERT_TRUE(recordsAfter.swims.contains(id));
        EXPECT_EQ(jsonText(recordsAfter.swims.at(id).toJson()), jsonText(swim.toJson()));
    }
    EXPECT_EQ(computerOnlyFieldsOn(b->store, meetName, declaration).join(QStringLiteral(", ")).toStdString(), "")
        << "what stays on A reached B";
}

} // namespace engine_folder_pickup_test
