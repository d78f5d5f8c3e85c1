/*
 * Tests how the sync state of one database is turned into JSON, saved, read back and removed on
 * disk. Saves, loads and removals run in order on a serial queue, so a test makes its calls and
 * then waits for the queue before it looks at the files or at the diagnostic lines printed. The
 * fixture gives a test a fresh temporary root, a queue it can also put its own work on, and a list
 * of the captured lines. The file tests cover private permissions, damaged or linked files, failed
 * writes, and the order of operations that overlap.
 */
#include "sync/state/sync_state_files.h"

#include "platform/user_defaults.h"
#include "store/files/file_utils.h"
#include "sync/state/sync_diagnostics.h"

#include "common/qstring_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>

namespace qvl {

namespace sync_state_files_test {

// Written in lower case here, while the tests expect a folder named by it in upper case and
// without the braces.
const QUuid databaseID = QUuid::fromString(QStringLiteral("{6f1c2a8e-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"));

// UTC keeps the expected numbers the same in any time zone of the machine running the tests.
QDateTime moment(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// Members are built in the order declared and destroyed in reverse. The capture comes last because
// its callback uses the mutex and the list: they exist before the first line can arrive and
// outlive the capture.
class StateFilesTest : public ::testing::Test {
protected:
    StateFilesTest()
        : capture([this](const QString& line) {
            // Failed saves print from the queue's thread while the test thread may be reading the
            // list.
            std::lock_guard lock(linesMutex);
            lines.append(line);
        })
    {
    }
    // The environment setting lives outside the fixture. Left behind, it would make folder() add
    // its suffix in later tests; removing it here also covers a test that stopped at a failed
    // assertion.
    ~StateFilesTest() override { UserDefaults::standard().remove(QStringLiteral("cloudSync.environment")); }

    // Two levels below the temporary folder, neither of which exists at first, so a first save has
    // to create both.
    QString root() const { return dir.path() + QStringLiteral("/Quorvel/CloudSync"); }

    // Blocks until the operations queued before it have run. Never call it from work on the queue:
    // its callback could not start until that work ended, and both would wait forever.
    void drain()
    {
        std::promise<void> done;
        files.drainFileQueue([&] { done.set_value(); });
        done.get_future().wait();
    }
    // Drains first, so failures of saves already queued are in the list. The list is emptied as it
    // is returned, so the next call gives only newer lines.
    QStringList takeLines()
    {
        drain();
        std::lock_guard lock(linesMutex);
        return std::exchange(lines, {});
    }
    // The read takes its turn on the queue, so it sees the saves made before it. Capturing the
    // promise by reference works because this does not return until the value is set.
    LoadedSyncState load(const QString& folder)
    {
        std::promise<LoadedSyncState> result;
        files.load(folder, [&](LoadedSyncState state) { result.set_value(std::move(state)); });
        return result.get_future().get();
    }
    // A file that is missing or cannot be opened gives the same empty bytes as an empty file.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes straight to disk, not through the queue, and makes missing parent folders. A failed
    // assertion here leaves only this helper; the calling test goes on.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Permission bits of the entry itself: lstat does not follow a link. A missing entry gives 0,
    // which matches none of the modes expected.
    static unsigned mode(const QString& path)
    {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    QTemporaryDir dir;
    SerialQueue queue{QStringLiteral("test.CloudSync.files")};
    SyncStateFiles files{queue, root()};
    std::mutex linesMutex;
    QStringList lines;
    CloudSyncDiagnosticCapture capture;
};

} // namespace sync_state_files_test

using namespace sync_state_files_test;

TEST(SyncMeta, IsWrittenWithEverySetAndMapAndOnlyThePresentOptionals)
{
    // Sets, maps and flags are written even when empty or false, while an optional without a value
    // leaves out its key.
    EXPECT_EQ(SyncMeta{}.toJSON(), "{\"datasetChangedAt\":{},\"firstMergeDone\":false,\"holdOnce\":{},"
                                   "\"iCloudWins\":[],\"suspect\":[],\"zoneReady\":false}");
    SyncMeta meta;
    // Inserted out of order on purpose: the names must come out sorted, so equal values give equal
    // bytes.
    meta.suspect = {SyncDataset::swimResults, SyncDataset::meets, SyncDataset::teams};
    meta.iCloudWins = {SyncDataset::timeStandards, SyncDataset::attendanceCodes};
    // Dates are written as seconds since 2001-01-01 00:00 UTC, so one and a half seconds after it
    // becomes 1.5.
    meta.lastSyncedAt = moment(2001, 1, 1, 0, 0, 1, 500);
    EXPECT_EQ(meta.toJSON(), "{\"datasetChangedAt\":{},\"firstMergeDone\":false,\"holdOnce\":{},"
                             "\"iCloudWins\":[\"attendanceCodes\",\"timeStandards\"],\"lastSyncedAt\":1.5,"
                             "\"suspect\":[\"meets\",\"swimResults\",\"teams\"],\"zoneReady\":false}");

    // Fills every field that the cases above leave empty, so a field lost in writing or reading
    // makes the round trip unequal.
    SyncMeta full;
    full.firstMergeDone = true;
    full.zoneReady = true;
    full.lastSyncedAt = moment(2024, 3, 9, 17, 5, 0, 123);
    full.userRecordName = QStringLiteral("_abc");
    full.preSyncBackupName = QStringLiteral("Before Sync.qvl");
    // Lies before 2001, so it is stored as a negative number: 366 days and one hour less a
    // millisecond gives -31625999.999. The millisecond must survive the trip.
    full.turnedOnAt = moment(1999, 12, 31, 23, 0, 0, 1);
    full.lastAppVersion = QStringLiteral("2.1 (210) Mac");
    full.suspect = {SyncDataset::teams};
    full.holdOnce = {{SyncDataset::meets, HeldDeletionReason::restore},
                     {SyncDataset::facilities, HeldDeletionReason::unreadable}};
    full.datasetChangedAt = {{SyncDataset::swimResults, moment(2024, 1, 1)}, {SyncDataset::teams, syncEpoch()}};
    full.syncedFileDate = moment(2024, 3, 9, 17, 4, 59);
    full.iCloudWins = {SyncDataset::practiceGroups};
    EXPECT_EQ(SyncMeta::fromJSON(full.toJSON()), full);
}

TEST(SyncMeta, ReadingDropsUnknownEntriesButNotWrongTypes)
{
    struct Case {
        const char* json;
        std::optional<SyncMeta> meta; // none: the whole file is unreadable
    };
    SyncMeta teamsSuspect;
    teamsSuspect.suspect = {SyncDataset::teams};
    SyncMeta manyHeld;
    manyHeld.holdOnce = {{SyncDataset::teams, HeldDeletionReason::many}};
    SyncMeta merged;
    merged.firstMergeDone = true;
    merged.lastSyncedAt = moment(2001, 1, 1, 0, 0, 10);
    // An unknown name in a set or map costs only that entry, and names are case-sensitive: "Teams"
    // is dropped, "teams" kept. An unknown key is ignored and a null optional counts as absent. A
    // value of the wrong type refuses the whole text, as do a number too large for a date, a top
    // level that is not an object, and broken JSON.
    const Case cases[] = {
        {"{\"suspect\":[\"teams\",\"swimmers\",\"Teams\"]}", teamsSuspect},
        {"{\"holdOnce\":{\"meets\":\"often\",\"teams\":\"many\",\"nothing\":\"many\"}}", manyHeld},
        {"{\"firstMergeDone\":true,\"lastSyncedAt\":10,\"userRecordName\":null,\"future\":[1]}", merged},
        {"{}", SyncMeta{}},
        {"{\"firstMergeDone\":\"yes\"}", std::nullopt},
        {"{\"suspect\":[\"teams\",3]}", std::nullopt},
        {"{\"holdOnce\":[\"teams\"]}", std::nullopt},
        {"{\"holdOnce\":{\"teams\":1}}", std::nullopt},
        {"{\"datasetChangedAt\":{\"teams\":\"2024-01-01T00:00:00Z\"}}", std::nullopt},
        {"{\"lastSyncedAt\":1e300}", std::nullopt},
        {"{\"zoneReady\":1}", std::nullopt},
        {"[]", std::nullopt},
        {"{\"firstMergeDone\":tru", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SyncMeta::fromJSON(c.json), c.meta) << c.json;
}

TEST_F(StateFilesTest, TheFirstSaveMakesPrivateFoldersAndFiles)
{
    // Under this mask, folders and files made with the usual modes would be 0755 and 0644, so 0700
    // and 0600 can only come from modes chosen by the saving code.
    const mode_t previous = ::umask(022);
    files.setCurrentFolder(files.folder(databaseID));
    EXPECT_EQ(files.currentFolder(), root() + QStringLiteral("/6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B"));
    SyncMeta meta;
    meta.zoneReady = true;
    files.saveMeta(meta);
    files.saveLedger(SyncLedger{}, SyncDataset::teamRecords);
    files.saveEngineState("{\"opaque\":true}");
    // The files are created on the queue and the mask belongs to the whole process, so the saves
    // must finish before it is put back.
    drain();
    ::umask(previous);
    const QString folder = files.currentFolder();
    for (const QString& made : {dir.path() + QStringLiteral("/Quorvel"), root(), folder})
        EXPECT_EQ(mode(made), 0700u) << made.toStdString();
    for (const QString& name : {QStringLiteral("meta.json"), QStringLiteral("ledger-teamRecords.plist"),
                                QStringLiteral("engine-state.json")})
        EXPECT_EQ(mode(folder + QLatin1Char('/') + name), 0600u) << name.toStdString();
    EXPECT_TRUE(takeLines().isEmpty());

    const LoadedSyncState state = load(folder);
    EXPECT_EQ(state.meta, meta);
    EXPECT_EQ(state.ledgers.size(), 1u);
    EXPECT_TRUE(state.ledgers.contains(SyncDataset::teamRecords));
    EXPECT_EQ(state.engineState, "{\"opaque\":true}");

    // Reading a folder that does not exist gives defaults and must not create it.
    const LoadedSyncState none = load(root() + QStringLiteral("/nothing-here"));
    EXPECT_EQ(none.meta, SyncMeta{});
    EXPECT_TRUE(none.ledgers.empty());
    EXPECT_FALSE(none.engineState.has_value());
    EXPECT_FALSE(QFileInfo::exists(root() + QStringLiteral("/nothing-here")));
}

TEST_F(StateFilesTest, ReadingKeepsWhatCanBeReadAndDefaultsTheRest)
{
    // Each file is read on its own, so a damaged one costs only its own part of the state.
    const QString folder = root() + QStringLiteral("/F");
    SyncLedger ledger;
    ledger.deleting[QStringLiteral("k")] = moment(2020, 1, 1);
    write(folder + QStringLiteral("/ledger-meets.plist"), *ledger.toPropertyList());
    write(folder + QStringLiteral("/ledger-teams.plist"), "not a property list");
    // The wrong type in the first field discards the valid zoneReady as well; the result is a
    // default meta, not a half-read one.
    write(folder + QStringLiteral("/meta.json"), "{\"firstMergeDone\":\"yes\",\"zoneReady\":true}");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. It counts 2 control bytes and 14 characters of text.
    write(folder + QStringLiteral("/engine-state.json"), QByteArray("\x00\x01 not even JSON", 16));
    const LoadedSyncState state = load(folder);
    EXPECT_EQ(state.ledgers.size(), 1u);
    EXPECT_EQ(state.ledgers.at(SyncDataset::meets), ledger);
    EXPECT_EQ(state.meta, SyncMeta{});
    EXPECT_EQ(state.engineState, QByteArray("\x00\x01 not even JSON", 16)); // handed back unchanged

    // A symbolic link in place of a state file is not followed.
    QFile::remove(folder + QStringLiteral("/meta.json"));
    // The target holds a valid meta that differs from the default, so following the link would
    // show in the result.
    write(dir.path() + QStringLiteral("/elsewhere.json"), "{\"zoneReady\":true}");
    ASSERT_TRUE(QFile::link(dir.path() + QStringLiteral("/elsewhere.json"), folder + QStringLiteral("/meta.json")));
    EXPECT_EQ(load(folder).meta, SyncMeta{});
}

TEST_F(StateFilesTest, DevelopmentStateIsKeptApart)
{
    const QString production = root() + QStringLiteral("/6F1C2A8E-3B4D-4E5F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(files.folder(databaseID), production);
    // Only the exact spelling "Development" adds the suffix. Other values, even the same word in
    // lower case, fall back to the production folder.
    const std::pair<const char*, QString> cases[] = {
        {"Development", production + QStringLiteral("-Development")},
        {"Production", production},
        {"development", production},
        {"Sandbox", production},
    };
    for (const auto& [environment, folder] : cases) {
        // The same object must answer differently after each change, so folder() has to look the
        // setting up on each call.
        UserDefaults::standard().setValue(QStringLiteral("cloudSync.environment"), QString::fromLatin1(environment));
        EXPECT_EQ(files.folder(databaseID), folder) << environment;
    }
}

TEST_F(StateFilesTest, SavesGoToTheFolderCurrentWhenTheyWereMade)
{
    // Before a folder is set, saves go to a folder of their own, apart from those of the
    // databases.
    EXPECT_EQ(files.currentFolder(), root() + QStringLiteral("/unbound"));
    SyncMeta unbound;
    unbound.userRecordName = QStringLiteral("while unbound");
    files.saveMeta(unbound);

    const QString first = files.folder(databaseID);
    const QString second = root() + QStringLiteral("/second");
    files.setCurrentFolder(first);
    SyncMeta meta;
    meta.firstMergeDone = true;
    files.saveMeta(meta);
    files.setCurrentFolder(second); // right after the save
    meta.firstMergeDone = false;    // changing the value afterwards changes nothing queued
    drain();
    EXPECT_EQ(load(root() + QStringLiteral("/unbound")).meta, unbound);
    EXPECT_TRUE(load(first).meta.firstMergeDone);
    // Making a folder current does not create it; only a save does, and none was made for this
    // one.
    EXPECT_FALSE(QFileInfo::exists(second));
}

TEST_F(StateFilesTest, RemoveAllKeepsConflictsAndAdapters)
{
    const QString folder = files.folder(databaseID);
    files.setCurrentFolder(folder);
    files.saveMeta(SyncMeta{});
    files.saveEngineState("{}");
    // Saves a ledger for every dataset, so one that removeAll() overlooked would show up among the
    // entries left.
    for (const SyncDataset dataset : allCases<SyncDataset>())
        files.saveLedger(SyncLedger{}, dataset);
    drain();
    write(folder + QStringLiteral("/Conflicts/index.json"), "[]");
    write(folder + QStringLiteral("/adapters/id-map.json"), "{}");
    write(folder + QStringLiteral("/Outgoing/asset-1"), "bytes");
    write(folder + QStringLiteral("/notes.txt"), "not ours to remove");

    files.removeAll();
    drain();
    // Hidden entries are listed too, so a leftover whose name starts with a dot would also fail
    // the comparison.
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("Conflicts"), QStringLiteral("adapters"), QStringLiteral("notes.txt")}));
    files.removeAll(); // nothing left to remove: no error
    drain();
    EXPECT_TRUE(takeLines().isEmpty());

    // Unlike removeAll(), this takes the folder with everything in it, including the entries just
    // kept.
    files.removeFolder(databaseID);
    drain();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(StateFilesTest, RemovingALinkLeavesWhatItLeadsTo)
{
    const QString target = dir.path() + QStringLiteral("/target");
    write(target + QStringLiteral("/keep.txt"), "keep");
    const QString folder = files.folder(databaseID);
    QDir().mkpath(folder);
    // Outgoing is normally a folder removed with its contents. As a link it must be removed
    // itself: going through it would delete keep.txt.
    ASSERT_TRUE(QFile::link(target, folder + QStringLiteral("/Outgoing")));
    files.setCurrentFolder(folder);
    files.removeAll();
    drain();
    EXPECT_FALSE(entryExists(folder + QStringLiteral("/Outgoing")));
    EXPECT_EQ(read(target + QStringLiteral("/keep.txt")), "keep");
}

TEST_F(StateFilesTest, AFailedSavePrintsItsLine)
{
    files.setCurrentFolder(files.folder(databaseID));
    SyncMeta before;
    before.userRecordName = QStringLiteral("before");
    files.saveMeta(before);
    drain();

    SyncMeta after;
    after.userRecordName = QStringLiteral("after");
    // A full disk (no file may grow past 8 bytes): the write that comes out
    // short is reported, not taken for a save.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit oldSize {};
    ::getrlimit(RLIMIT_FSIZE, &oldSize);
    rlimit tiny = oldSize;
    // Only the soft limit is lowered, because an ordinary process may not raise a hard limit
    // again. Even an empty meta is far longer than 8 bytes.
    tiny.rlim_cur = 8;
    std::promise<void> restored;
    // The limit holds for the whole process, so it is set and lifted by work queued on either side
    // of the save and covers little else.
    queue.async([&] { ::setrlimit(RLIMIT_FSIZE, &tiny); });
    files.saveMeta(after);
    queue.async([&] {
        ::setrlimit(RLIMIT_FSIZE, &oldSize);
        restored.set_value();
    });
    // The old handler may return only once the limit is lifted, and the queued work refers to
    // local variables of this test.
    restored.get_future().wait();
    std::signal(SIGXFSZ, oldHandler);
    const QStringList got = takeLines();
    ASSERT_EQ(got.size(), 1);
    EXPECT_TRUE(got[0].startsWith(QStringLiteral("CloudSync: could not save meta.json: "))) << got[0].toStdString();
    EXPECT_TRUE(got[0].contains(QStringLiteral("bytes could be written"))) << got[0].toStdString();
    // The file it was to replace is kept whole.
    const std::optional<SyncMeta> kept = SyncMeta::fromJSON(read(files.folder(databaseID) + QStringLiteral("/meta.json")));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->userRecordName, QStringLiteral("before"));

    // A regular file where the state folder must be, and a link in its place.
    write(root() + QStringLiteral("/blocked"), "file");
    files.setCurrentFolder(root() + QStringLiteral("/blocked"));
    files.saveLedger(SyncLedger{}, SyncDataset::meets);
    // Where the link leads. It must stay empty, which shows that the save refused the link and did
    // not write through it.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), root() + QStringLiteral("/linked")));
    files.setCurrentFolder(root() + QStringLiteral("/linked"));
    files.saveEngineState("{}");
    const QStringList failures = takeLines();
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("CloudSync: could not save ledger-meets.plist: ")));
    EXPECT_TRUE(failures[1].startsWith(QStringLiteral("CloudSync: could not save engine-state.json: ")));
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST_F(StateFilesTest, WithoutAnApplicationDataFolderSavesFailAndReadsGiveDefaults)
{
    // Shares the fixture's queue, so takeLines() waits for this object's work too.
    SyncStateFiles homeless(queue, QString());
    EXPECT_TRUE(homeless.currentFolder().isEmpty());
    EXPECT_TRUE(homeless.folder(databaseID).isEmpty());
    homeless.saveMeta(SyncMeta{});
    homeless.removeAll();
    homeless.removeFolder(databaseID);
    const QStringList got = takeLines();
    // Three operations, one line: a save without a folder is reported, while removals have nothing
    // to do and stay silent.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], QStringLiteral("CloudSync: could not save meta.json: there is no application data folder."));
    EXPECT_EQ(SyncStateFiles::readFolder(QString()).meta, SyncMeta{});

    EXPECT_EQ(SyncStateFiles::defaultRootFolder(), applicationDataFolder() + QStringLiteral("/CloudSync"));
    // Its root is the real application data folder, so it is only asked for its names; do not save
    // or remove anything through it here.
    const SyncStateFiles application;
    EXPECT_EQ(application.rootFolder(), SyncStateFiles::defaultRootFolder());
    EXPECT_EQ(application.filesQueue().label(), QStringLiteral("app.quorvel.CloudSync.files"));
}

TEST_F(StateFilesTest, DrainingWaitsForEveryEarlierOperation)
{
    files.setCurrentFolder(files.folder(databaseID));
    std::vector<int> order;
    std::mutex orderMutex;
    queue.async([&] {
        // The delay makes the order visible: a drain that did not wait for earlier work would
        // record 2 before 1.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(orderMutex);
        order.push_back(1);
    });
    files.saveMeta(SyncMeta{});
    std::promise<void> done;
    files.drainFileQueue([&] {
        {
            std::lock_guard lock(orderMutex);
            order.push_back(2);
        }
        // Once woken, the test returns and its mutex is gone: the lock must
        // be let go of before, not after.
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_TRUE(QFileInfo::exists(files.currentFolder() + QStringLiteral("/meta.json")));
}

// Ledger saves queued while the queue is busy: the file ends with the last
// ledger saved, and work queued between two saves sees the earlier one.
TEST_F(StateFilesTest, QueuedLedgerSavesEndWithTheLastAndKeepTheirOrderWithOtherWork)
{
    const QString folder = files.folder(databaseID);
    files.setCurrentFolder(folder);
    // The key marks which save a ledger came from, so the ledger read back tells which one reached
    // the disk.
    const auto ledgerNamed = [](const QString& key) {
        SyncLedger ledger;
        ledger.deleting[key] = moment(2026, 1, 5);
        return ledger;
    };
    // Gives an empty string when the dataset has no ledger or nothing in it. The first key is
    // enough, since these ledgers hold just one.
    const auto keyIn = [](const LoadedSyncState& state, SyncDataset dataset) {
        const auto it = state.ledgers.find(dataset);
        return it == state.ledgers.end() || it->second.deleting.empty() ? QString()
                                                                      : it->second.deleting.begin()->first;
    };
    // Blocks the queue until the caller sets the returned promise, so the calls made meanwhile
    // pile up behind it. Do not drain or load through the fixture before then: both would wait on
    // the blocked queue. If a test drops the promise unset, its destruction also ends the wait.
    const auto hold = [this] {
        auto gate = std::make_shared<std::promise<void>>();
        queue.async([future = gate->get_future().share()] { future.wait(); });
        return gate;
    };

    auto gate = hold();
    // Teams is saved as one, two, three with meets in between: teams must end as three, and meets
    // must keep its own one.
    files.saveLedger(ledgerNamed(QStringLiteral("one")), SyncDataset::teams);
    files.saveLedger(ledgerNamed(QStringLiteral("one")), SyncDataset::meets);
    files.saveLedger(ledgerNamed(QStringLiteral("two")), SyncDataset::teams);
    files.saveLedger(ledgerNamed(QStringLiteral("three")), SyncDataset::teams);
    gate->set_value();
    drain();
    LoadedSyncState state = load(folder);
    EXPECT_EQ(keyIn(state, SyncDataset::teams), QStringLiteral("three"));
    EXPECT_EQ(keyIn(state, SyncDataset::meets), QStringLiteral("one"));

    // A read between two saves reads the first.
    gate = hold();
    files.saveLedger(ledgerNamed(QStringLiteral("four")), SyncDataset::teams);
    std::promise<LoadedSyncState> between;
    // Queued directly, because the fixture's load() would wait here before the gate opens and the
    // fifth save is queued.
    files.load(folder, [&](LoadedSyncState loaded) { between.set_value(std::move(loaded)); });
    files.saveLedger(ledgerNamed(QStringLiteral("five")), SyncDataset::teams);
    gate->set_value();
    EXPECT_EQ(keyIn(between.get_future().get(), SyncDataset::teams), QStringLiteral("four"));
    drain();
    EXPECT_EQ(keyIn(load(folder), SyncDataset::teams), QStringLiteral("five"));

    // A removal between two saves: the second writes the file again; a
    // removal after the last save leaves none.
    gate = hold();
    files.saveLedger(ledgerNamed(QStringLiteral("six")), SyncDataset::teams);
    files.removeAll();
    files.saveLedger(ledgerNamed(QStringLiteral("seven")), SyncDataset::teams);
    files.saveLedger(ledgerNamed(QStringLiteral("eight")), SyncDataset::meets);
    files.removeAll();
    gate->set_value();
    drain();
    state = load(folder);
    // Each save in this round is followed by a removal. A save carried past the last removal would
    // leave a ledger for teams or meets.
    EXPECT_TRUE(state.ledgers.empty());
    EXPECT_TRUE(takeLines().isEmpty());
}

} // namespace qvl
