// Two computers, each with its own copy of the shared folder, kept in step
// by a file-sync service that copies files late, out of order, in parts and
// sometimes twice: through random edits, deletions and conflicts both end
// with the same data, nothing lost, and each conflict kept.

#include "sync/engine/engine_test_support.h"
#include "store/document/document_files.h"

#include "common/folder_sync_service.h"
#include "common/test_support.h"
#include "support/database_comparison.h"

#include "io/hy3_import.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_waiting.h"
#include "store/document/text_decoding.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/mappings/mapped_adapters.h"

#include <QElapsedTimer>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

namespace engine_folder_service_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

struct Computer {
    QString name;
    QString folder;
    QString computerID;
    // Where the folder backend keeps this computer's ID and writes, when
    // it keeps one (else `computerID` is given it).
    QString backendState;
    std::unique_ptr<UserDefaults> defaults;
    QString stateRoot;
    ScriptedPresenter presenter;
    DatabaseStore store;
    std::unique_ptr<MacCloudSyncTestAccess> sync;
};

// The seed of a run: QVL_SEED when set, else a fresh one, printed on failure.
quint32 seedOfRun()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("QVL_SEED").toUInt(&ok);
    return ok ? given : std::random_device{}();
}

class FolderServiceTest : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        a = makeComputer(QStringLiteral("A"), QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"));
        b = makeComputer(QStringLiteral("B"), QStringLiteral("bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"));
        service = std::make_unique<FolderSyncService>(a->folder, b->folder, seed);
    }
    void TearDown() override
    {
        for (Computer* c : {a.get(), b.get()}) {
            if (c)
                c->sync.reset();
        }
        syncFilesQueue().waitUntilIdle();
        a.reset();
        b.reset();
        syncFilesQueue().waitUntilIdle();
        StoreFilesTest::TearDown();
    }

    std::unique_ptr<Computer> makeComputer(const QString& name, const QString& computerID)
    {
        auto c = std::make_unique<Computer>();
        c->name = name;
        c->folder = pathIn(name + QStringLiteral("-folder"));
        c->computerID = computerID;
        QDir().mkpath(c->folder);
        c->defaults = std::make_unique<UserDefaults>(pathIn(name + QStringLiteral("-settings.ini")));
        c->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), c->folder);
        c->stateRoot = pathIn(name + QStringLiteral("-state"));
        c->store.setPresenter(&c->presenter);
        return c;
    }

    void startEngine(Computer& c)
    {
        const QString id = c.backendState.isEmpty() ? c.computerID : QString();
        const QString backendState = c.backendState;
        MacCloudSync::Services services{
            *c.defaults,
            c.stateRoot,
            [this, id, backendState](const CloudBackendSettings& settings) -> std::unique_ptr<CloudDatabase> {
                if (settings.backend != QLatin1String("folder"))
                    return nullptr;
                return std::make_unique<FolderCloudDatabase>(settings.folderPath, QStringLiteral("Production"),
                                                             scheduler, nullptr, id, std::nullopt, backendState);
            },
            scheduler,
            network,
            &makeEngineAdapters,
        };
        c.sync = std::make_unique<MacCloudSyncTestAccess>(std::move(services));
        c.sync->start(c.store);
        settle(scheduler, 50);
        if (!c.backendState.isEmpty())
            c.computerID = idOf(c);
    }

    // The ID the computer's folder backend writes under now (the store of
    // that folder and data folder shares the backend's identity).
    static QString idOf(const Computer& c)
    {
        return FolderCloudStore(c.folder, QStringLiteral("Production"), {}, c.backendState).computerID();
    }

    // The clock in steps, the service taking a turn at each.
    void run(std::chrono::milliseconds total)
    {
        for (auto done = 0ms; done < total; done += 250ms) {
            scheduler.advance(250ms);
            settle(scheduler, 10);
            QElapsedTimer busy;
            busy.start();
            while (QThreadPool::globalInstance()->activeThreadCount() > 0 && busy.elapsed() < 10'000)
                settle(scheduler, 5);
            service->tick();
            answerHeldDeletions();
        }
    }

    // The coach who deleted swims on A says yes when A holds several
    // deletions made close together for an OK. A held deletion of anything
    // else, or any on B, which deletes nothing, is one no user made.
    void answerHeldDeletions()
    {
        if (b && b->sync && b->sync->heldDeletion() && !std::exchange(reportedStrayHold, true))
            ADD_FAILURE() << "B holds a deletion though nothing was deleted there";
        if (!a || !a->sync || !a->sync->heldDeletion())
            return;
        const HeldDeletion& held = *a->sync->heldDeletion();
        for (const QString& key : held.keys) {
            if ((held.dataset != SyncDataset::swimResults || !deletedOnA.count(QUuid::fromString(key)))
                && !std::exchange(reportedStrayHold, true))
                ADD_FAILURE() << "A holds a deletion of " << key.toStdString() << " that was not made there";
        }
        a->sync->keeping().allowHeldDeletion();
    }

    void turnOn(Computer& c)
    {
        (void)spawn(nullptr, c.sync->switching().turnOn(), scheduler);
        ASSERT_TRUE(pumpUntil(scheduler, [&c] { return c.sync->isEnabled(); })) << c.name.toStdString();
        for (int i = 0; i < 80 && !(c.sync->engine() && c.sync->meta().firstMergeDone); ++i)
            run(250ms);
        ASSERT_TRUE(c.sync->engine() && c.sync->meta().firstMergeDone) << c.name.toStdString();
    }

    bool idle() const
    {
        for (Computer* c : {a.get(), b.get()}) {
            if (c->sync && c->sync->engine()
                && (!c->sync->engine()->pendingRecordZoneChanges().isEmpty() || c->sync->diffScheduled()))
                return false;
        }
        return true;
    }

    // What both computers hold, to tell a round that changed nothing.
    auto holdings() const
    {
        const auto copies = [](const Computer& c) { return c.sync ? c.sync->conflictCopies() : ConflictCopyList(); };
        return std::make_tuple(names(a->store), names(b->store), swims(a->store), swims(b->store), copies(*a),
                               copies(*b));
    }

    // Until nothing is pending and the service has carried everything,
    // then a fetch on both; again until a round changes nothing and leaves
    // nothing to send or to carry. A round in which a computer wrote to the
    // folder (a fetch may send again what a log lost) changed something,
    // even once the service has carried it: the other has yet to fetch it.
    void syncBoth()
    {
        for (int round = 0; round < 4; ++round) {
            for (int i = 0; i < 60 && !idle(); ++i)
                run(500ms);
            service->settle();
            const auto before = holdings();
            const auto folderBefore = filesUnder(a->folder);
            for (Computer* c : {a.get(), b.get()}) {
                if (c->sync && c->sync->engine())
                    (void)spawn(nullptr, c->sync->engine()->fetchChanges(), scheduler);
            }
            run(2000ms);
            const auto folderNow = filesUnder(a->folder);
            if (idle() && holdings() == before && folderNow == folderBefore && folderNow == filesUnder(b->folder))
                return;
        }
    }

    // A with the meet, then B joining through its own copy of the folder.
    void joinBoth()
    {
        const QString fileA = pathIn(QStringLiteral("A.rurozu"));
        writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
        a->store.files().openDatabase(fileA);
        startEngine(*a);
        turnOn(*a);
        syncBoth();
        b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
        startEngine(*b);
        turnOn(*b);
        syncBoth();
        a->sync->reporting().setNotice(std::nullopt);
        b->sync->reporting().setNotice(std::nullopt);
        ASSERT_EQ(names(b->store), names(a->store));
        ASSERT_EQ(swims(b->store), swims(a->store));
        ASSERT_EQ(differences(), "");
    }

    // A with the meet, then B made as A's copy: the program's data copied
    // (database, sync state and settings: one writer ID, one ledger) with
    // its own copy of the folder, both then running and in step.
    void startCopyOfA()
    {
        const QString fileA = pathIn(QStringLiteral("A.rurozu"));
        writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
        a->store.files().openDatabase(fileA);
        startEngine(*a);
        turnOn(*a);
        if (HasFatalFailure())
            return;
        syncBoth();
        service->settle();
        ASSERT_TRUE(a->store.save(fileA, true));
        a->sync.reset();
        syncFilesQueue().waitUntilIdle();

        // B is A's data copied: database, sync state and settings, its own
        // copy of the folder.
        b = makeComputer(QStringLiteral("B"), a->computerID);
        const QString fileB = pathIn(QStringLiteral("B.rurozu"));
        ASSERT_TRUE(QFile::copy(fileA, fileB));
        for (const auto& [name, bytes] : filesUnder(a->stateRoot))
            putFile(b->stateRoot, name, bytes);
        // The folder backend's data folder too, when A keeps one.
        if (!a->backendState.isEmpty()) {
            b->backendState = pathIn(QStringLiteral("B-backend"));
            for (const auto& [name, bytes] : filesUnder(a->backendState))
                putFile(b->backendState, name, bytes);
        }
        for (const QString& key : a->defaults->allKeys())
            b->defaults->setValue(key, a->defaults->value(key));
        b->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), b->folder);
        b->defaults->setValue(QString::fromLatin1(MacCloudSync::databasePathKey), fileB);
        b->defaults->remove(QString::fromLatin1(MacCloudSync::databaseBookmarkKey));
        service = std::make_unique<FolderSyncService>(a->folder, b->folder, seed);
        b->store.files().openDatabase(fileB);
        startEngine(*a);
        startEngine(*b);
        syncBoth();
        ASSERT_TRUE(a->sync->engine() && b->sync->engine());
        ASSERT_EQ(names(b->store), names(a->store));
    }

    // Whether `name` is the athlete's name on A, or the payload of a copy
    // either computer keeps of a replaced edit (not one kept just in case).
    bool keptSomewhere(const QUuid& athlete, const QString& name) const
    {
        if (names(a->store).at(athlete) == name)
            return true;
        for (const Computer* c : {a.get(), b.get()}) {
            for (const ConflictCopy& copy : c->sync->conflictCopies()) {
                const QString file = ConflictCopyStore::payloadFileName(copy.id);
                for (const auto& [relative, bytes] : filesUnder(c->stateRoot)) {
                    if (!copy.justInCase && relative.endsWith(file)) {
                        const auto payload = readLZFSEFile(c->stateRoot + QLatin1Char('/') + relative);
                        if (payload && payload->contains(name.toUtf8()))
                            return true;
                    }
                }
            }
        }
        return false;
    }

    // This computer's own change logs in its copy of the folder, joined.
    static QByteArray ownLogs(const Computer& c)
    {
        QByteArray out;
        const QString own = QStringLiteral("changes-") + c.computerID + QStringLiteral(".log");
        for (const auto& [name, bytes] : filesUnder(c.folder)) {
            if (name.endsWith(own))
                out += bytes;
        }
        return out;
    }

    // An edit, and the clock on until the computer's save of it is in its
    // copy of the folder and nothing waits to be sent.
    void editAndSave(Computer& c, const QUuid& athlete, const QString& name)
    {
        const QByteArray before = ownLogs(c);
        ASSERT_TRUE(rename(c.store, athlete, name));
        for (int i = 0; i < 60 && (ownLogs(c) == before || !c.sync->engine()->pendingRecordZoneChanges().isEmpty());
             ++i)
            run(500ms);
        ASSERT_NE(ownLogs(c), before) << c.name.toStdString();
    }

    // The holder meets a computer made, by its identifier map.
    static std::set<QString> holdersOf(const Computer& c)
    {
        std::set<QString> out;
        const auto it = c.sync->adapters().find(SyncDataset::swimResults);
        if (it == c.sync->adapters().end())
            return out;
        if (const auto* swims = dynamic_cast<const SwimsSyncAdapter*>(it->second.get()))
            out.insert(swims->shadowStore().ids().containerMeets.begin(), swims->shadowStore().ids().containerMeets.end());
        return out;
    }
    // The records of the two databases compared; empty when equal.
    std::string differences(ComparedFields fields = ComparedFields::all) const
    {
        return joinedLines(databaseDifferences(a->store.db(), holdersOf(*a), b->store.db(), holdersOf(*b), fields));
    }
    // The sends a Sync Now would make: each dataset's diff against its
    // ledger.
    qint64 changesLeftToSend(Computer& c)
    {
        qint64 left = 0;
        for (const auto& [dataset, adapter] : c.sync->adapters()) {
            const auto diff = runTask(scheduler, adapter->localDiff(c.sync->keeping().ledger(dataset).entries));
            if (diff)
                left += qint64(diff->changed.size() + diff->deleted.size());
        }
        return left;
    }

    static std::map<QUuid, QString> names(const DatabaseStore& store)
    {
        std::map<QUuid, QString> out;
        for (const Athlete& athlete : store.db().athletes)
            out[athlete.id] = athlete.firstName;
        return out;
    }
    static std::set<QUuid> swims(const DatabaseStore& store)
    {
        std::set<QUuid> out;
        for (const SwimResult& swim : store.db().results)
            out.insert(swim.id);
        return out;
    }
    static bool rename(DatabaseStore& store, const QUuid& athlete, const QString& name)
    {
        return store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            for (Athlete& x : db.athletes) {
                if (x.id == athlete)
                    x.firstName = name;
            }
        });
    }
    // "teams:KEY (title)" for each Replaced Edits copy, to tell which ones
    // a failure kept.
    static std::string replacedEditsText(const MacCloudSyncTestAccess& sync)
    {
        QStringList out;
        for (const ConflictCopy& copy : sync.conflictCopies()) {
            if (!copy.justInCase)
                out << rawValue(copy.dataset) + QLatin1Char(':') + copy.key + QStringLiteral(" (") + copy.title
                        + QLatin1Char(')');
        }
        return out.join(QStringLiteral(", ")).toStdString();
    }
    static int replacedEdits(const MacCloudSyncTestAccess& sync)
    {
        int count = 0;
        for (const ConflictCopy& copy : sync.conflictCopies())
            count += copy.justInCase ? 0 : 1;
        return count;
    }

    const quint32 seed = seedOfRun();
    ManualScheduler scheduler;
    NetworkMonitor network;
    std::unique_ptr<Computer> a;
    std::unique_ptr<Computer> b;
    std::unique_ptr<FolderSyncService> service;
    // Swims deleted on A, which A may hold for an OK.
    std::set<QUuid> deletedOnA;
    bool reportedStrayHold = false;
};

// The service offline while both computers save an edit of one athlete:
// each copy of the folder accepts its own computer's save of the same
// version. Once the copies meet, the computer whose save lost by the
// folders' order meets the conflict a refused save would have shown: the
// newer edit (A's, which is also later in the folders' order: A has made
// more changes) is kept everywhere and B's version under Replaced Edits,
// instead of one save being taken as plain news over the other.
TEST_F(FolderServiceTest, TwoAcceptedSavesOfOneVersionKeepTheLosingOne)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const QUuid athlete = names(a->store).begin()->first;

    service->pause(true);
    editAndSave(*b, athlete, QStringLiteral("from B"));
    run(1000ms);
    editAndSave(*a, athlete, QStringLiteral("from A"));
    if (HasFatalFailure())
        return;
    service->pause(false);
    syncBoth();

    EXPECT_EQ(names(a->store), names(b->store));
    EXPECT_EQ(names(a->store).at(athlete), QStringLiteral("from A"));
    // Kept once, as this computer's version that the newer one replaced;
    // nothing is kept just in case.
    ASSERT_EQ(a->sync->conflictCopies().size() + b->sync->conflictCopies().size(), 1);
    const ConflictCopy kept =
        a->sync->conflictCopies().isEmpty() ? b->sync->conflictCopies().first() : a->sync->conflictCopies().first();
    EXPECT_FALSE(kept.justInCase);
    EXPECT_EQ(replacedEdits(*a->sync) + replacedEdits(*b->sync), 1);

    // A later edit on A, made on what both now hold, is plain news on B.
    ASSERT_TRUE(rename(a->store, athlete, QStringLiteral("A again")));
    syncBoth();
    EXPECT_EQ(names(b->store).at(athlete), QStringLiteral("A again"));
    EXPECT_EQ(a->sync->conflictCopies().size() + b->sync->conflictCopies().size(), 1);
}

// The program's data copied from A to B, both then running: one ID, one
// ledger, one folder. With the service offline both save one athlete over
// the same version, the same change of the same ID; the service keeps one
// computer's files (log, record file, or each its own way) and the other's
// beside them as conflicted copies. That is the conflict two IDs would
// meet: both edits are kept, one as the athlete's name on both computers,
// the other under Replaced Edits, and a later edit on either computer
// replaces neither unseen.
TEST_F(FolderServiceTest, TwoComputersWithOneIDSavingOverOneVersionKeepBothEdits)
{
    startCopyOfA();
    if (HasFatalFailure())
        return;
    const QUuid athlete = names(a->store).begin()->first;

    service->pause(true);
    editAndSave(*a, athlete, QStringLiteral("from A"));
    editAndSave(*b, athlete, QStringLiteral("from B"));
    if (HasFatalFailure())
        return;
    service->pause(false);
    syncBoth();

    EXPECT_EQ(names(a->store), names(b->store));
    EXPECT_TRUE(keptSomewhere(athlete, QStringLiteral("from A")))
        << replacedEditsText(*a->sync) << " / " << replacedEditsText(*b->sync);
    EXPECT_TRUE(keptSomewhere(athlete, QStringLiteral("from B")))
        << replacedEditsText(*a->sync) << " / " << replacedEditsText(*b->sync);
    // Met on both computers, it may be kept on both: never lost.
    EXPECT_GE(replacedEdits(*a->sync) + replacedEdits(*b->sync), 1);
    EXPECT_LE(replacedEdits(*a->sync) + replacedEdits(*b->sync), 2);
    // A later edit replaces what it was made on, and nothing else is lost.
    const int copies = replacedEdits(*a->sync) + replacedEdits(*b->sync);
    ASSERT_TRUE(rename(b->store, athlete, QStringLiteral("B again")));
    syncBoth();
    EXPECT_EQ(names(a->store).at(athlete), QStringLiteral("B again"));
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_EQ(replacedEdits(*a->sync) + replacedEdits(*b->sync), copies);
}

// The same two saves under one ID, the service settling each file its own
// way: A's change log on both sides, B's record file of that change (both
// saves name one file). B finds A's line in its own log, takes a new ID,
// sends its save again under it and removes the file it replaced; that
// removal reaches A before B's new version does. The file of A's save is
// gone and A hands the save to the engine as lost; B's version, made
// without it, then arrives before A's save goes again. It is a conflict:
// A's edit is kept, not taken over as plain news.
TEST_F(FolderServiceTest, AnEditWhoseFileATwinRemovedMeetsTheTwinsVersionAsAConflict)
{
    startCopyOfA();
    if (HasFatalFailure())
        return;
    const QUuid athlete = names(a->store).begin()->first;
    service->pause(true);
    editAndSave(*a, athlete, QStringLiteral("from A"));
    editAndSave(*b, athlete, QStringLiteral("from B"));
    if (HasFatalFailure())
        return;

    const std::map<QString, QByteArray> onA = filesUnder(a->folder);
    const std::map<QString, QByteArray> onB = filesUnder(b->folder);
    QString recordFile;
    for (const auto& [name, bytes] : onA) {
        const auto other = onB.find(name);
        if (other == onB.end() || other->second == bytes)
            continue;
        if (name.endsWith(QLatin1String(".rec"))) {
            recordFile = name;
            putFile(a->folder, name, other->second);
        } else {
            putFile(b->folder, name, bytes);
        }
    }
    ASSERT_FALSE(recordFile.isEmpty()) << "both saves name one record file";
    const QString onBNow = b->folder + QLatin1Char('/') + recordFile;
    for (int i = 0; i < 60 && QFileInfo::exists(onBNow); ++i) {
        (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
        run(500ms);
    }
    ASSERT_FALSE(QFileInfo::exists(onBNow)) << "B removes the file of the save it sent again";

    // The removal reaches A alone; A fetches. The clock stays until B's
    // version has come too, so A's save cannot go again in between.
    const QByteArray writtenByA = ownLogs(*a);
    ASSERT_TRUE(QFile::remove(a->folder + QLatin1Char('/') + recordFile));
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    settle(scheduler, 50);
    service->pause(false);
    service->settle();
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    settle(scheduler, 50);
    ASSERT_EQ(ownLogs(*a), writtenByA) << "A's save went again before B's version came";
    syncBoth();

    EXPECT_EQ(names(a->store), names(b->store));
    EXPECT_TRUE(keptSomewhere(athlete, QStringLiteral("from A")))
        << replacedEditsText(*a->sync) << " / " << replacedEditsText(*b->sync);
    EXPECT_TRUE(keptSomewhere(athlete, QStringLiteral("from B")))
        << replacedEditsText(*a->sync) << " / " << replacedEditsText(*b->sync);
}

// The program's data copied from A to B, its folder backend's data folder
// included (the computer ID it keeps there): B is told apart at its start,
// before it writes, and says so. Then both computers edit at the same
// moment, round after round, another athlete each and, every other round,
// the same one: they never end apart, and a third computer joining later
// gets every edit.
TEST_F(FolderServiceTest, ACopiedDataFolderTakesANewIDAndEditsAtOnceNeverEndApart)
{
    a->backendState = pathIn(QStringLiteral("A-backend"));
    startCopyOfA();
    if (HasFatalFailure())
        return;
    const QString idOfA = a->computerID;
    EXPECT_NE(b->computerID, idOfA);
    EXPECT_TRUE(b->sync->reporting().statusText().contains(QStringLiteral("took an ID of its own")))
        << b->sync->reporting().statusText().toStdString();
    EXPECT_EQ(idOf(*a), idOfA) << "A, the one copied, keeps its ID";

    const auto all = names(a->store);
    ASSERT_GE(all.size(), 3u);
    const QUuid onA = all.begin()->first;
    const QUuid onB = std::next(all.begin())->first;
    const QUuid onBoth = std::next(all.begin(), 2)->first;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(rename(a->store, onA, QStringLiteral("A%1").arg(round)));
        ASSERT_TRUE(rename(b->store, onB, QStringLiteral("B%1").arg(round)));
        if (round % 2 == 1) {
            ASSERT_TRUE(rename(a->store, onBoth, QStringLiteral("both A%1").arg(round)));
            ASSERT_TRUE(rename(b->store, onBoth, QStringLiteral("both B%1").arg(round)));
        }
        syncBoth();
        EXPECT_EQ(differences(), "");
        EXPECT_EQ(names(a->store).at(onA), QStringLiteral("A%1").arg(round));
        EXPECT_EQ(names(a->store).at(onB), QStringLiteral("B%1").arg(round));
        EXPECT_EQ(changesLeftToSend(*a) + changesLeftToSend(*b), 0);
    }
    EXPECT_EQ(b->computerID, idOf(*b));
    EXPECT_FALSE(ownLogs(*b).isEmpty());

    // A third computer joins through a copy of the folder as it stands.
    service->settle();
    auto c = makeComputer(QStringLiteral("C"), QStringLiteral("cccccccccccccccccccccccccccccccc"));
    for (const auto& [name, bytes] : filesUnder(a->folder))
        putFile(c->folder, name, bytes);
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*c);
    turnOn(*c);
    for (int i = 0; i < 20 && names(c->store) != names(a->store); ++i)
        run(500ms);
    EXPECT_EQ(names(c->store), names(a->store));
    EXPECT_EQ(swims(c->store), swims(a->store));
    c->sync.reset();
    syncFilesQueue().waitUntilIdle();
}

// A saves one athlete twice while the service is offline, and B, holding
// A's first save, edits another athlete: B's save overlooks A's second one
// but was made on A's first, so only the other athlete changed on B's side.
// Both edits are kept and nothing is a conflict; taking the version A's
// saves started from as the common one would make A's first edit look
// undone by B, and keep A's second as a replaced edit.
TEST_F(FolderServiceTest, ASaveMadeOnAnEarlierOwnSaveIsNoConflict)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto all = names(a->store);
    ASSERT_GE(all.size(), 2);
    const QUuid x = all.begin()->first;
    const QUuid y = std::next(all.begin())->first;

    editAndSave(*a, x, QStringLiteral("A once"));
    syncBoth();
    ASSERT_EQ(names(b->store).at(x), QStringLiteral("A once"));

    service->pause(true);
    editAndSave(*a, x, QStringLiteral("A twice"));
    editAndSave(*b, y, QStringLiteral("from B"));
    if (HasFatalFailure())
        return;
    service->pause(false);
    syncBoth();

    EXPECT_EQ(names(a->store), names(b->store));
    EXPECT_EQ(names(a->store).at(x), QStringLiteral("A twice"));
    EXPECT_EQ(names(a->store).at(y), QStringLiteral("from B"));
    EXPECT_EQ(replacedEdits(*a->sync), 0);
    EXPECT_EQ(replacedEdits(*b->sync), 0);
}

// The service never carries A's record file of an edit, only A's log: B
// meets a change whose file is missing. B's own edit of the same team is
// not held back for ever by it: after a while it is saved over what B
// has, and reaches A; A's edit, which B's overlooked, is kept on A. Once
// the service lets the file go, both hold the same.
TEST_F(FolderServiceTest, AnEditIsNotHeldBackForEverByAFileTheServiceWithholds)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto all = names(a->store);
    ASSERT_GE(all.size(), 2);
    const QUuid x = all.begin()->first;
    const QUuid y = std::next(all.begin())->first;
    const QString ownFilesOfA = QLatin1Char('-') + a->computerID + QLatin1Char('-');
    service->withhold([ownFilesOfA](const QString& relative) {
        return relative.endsWith(QLatin1String(".rec")) && relative.contains(ownFilesOfA);
    });

    editAndSave(*a, x, QStringLiteral("from A"));
    if (HasFatalFailure())
        return;
    service->settle();
    (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    // Told from the fetch that finds it.
    EXPECT_EQ(b->sync->reporting().statusText(), QStringLiteral("Waiting for 1 change from the other computer"));
    ASSERT_TRUE(rename(b->store, y, QStringLiteral("from B")));
    run(2000ms);
    // The save waits for the version A made, which is on its way: the
    // folder is not out of reach.
    EXPECT_EQ(b->sync->reporting().statusText(), QStringLiteral("Waiting for 1 change from the other computer"));
    EXPECT_NE(b->sync->status().kind, MacCloudSync::Status::Kind::offline);
    // Three minutes of the clock: longer than a save waits for a version.
    for (int i = 0; i < 360 && (!b->sync->engine()->pendingRecordZoneChanges().isEmpty() || b->sync->diffScheduled());
         ++i)
        run(500ms);
    EXPECT_TRUE(b->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "B's edit is still not sent";
    syncBoth();
    EXPECT_EQ(names(a->store).at(y), QStringLiteral("from B"));
    EXPECT_EQ(names(b->store).at(y), QStringLiteral("from B"));
    EXPECT_TRUE(names(a->store).at(x) == QStringLiteral("from A") || replacedEdits(*a->sync) == 1)
        << "A's edit is kept on A";

    service->release();
    syncBoth();
    EXPECT_EQ(names(a->store), names(b->store));
    EXPECT_EQ(swims(a->store), swims(b->store));
    EXPECT_FALSE(reportedStrayHold);
}

// The service holds A's meet record back until B has fetched the meet's
// swims, then lets it go. Meanwhile B's swims wait for it: B says so and
// makes no holder meet. Then every swim sits in A's meet and event on B,
// the two databases are equal, nothing is left to send on either side, and
// ten minutes and a restart later A's meet is as it was.
TEST_F(FolderServiceTest, AMeetRecordHeldBackUntilItsSwimsAreFetchedStillHoldsThemAll)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    ASSERT_EQ(a->store.db().meets.size(), 1);
    ASSERT_FALSE(a->store.db().results.isEmpty());
    const Meet meetBefore = a->store.db().meets.at(0);
    const QString meetFile =
        folder_cloud_store::sha256Hex(syncRecordName(SyncDataset::meets, uuidText(meetBefore.id)));
    service->withhold([meetFile](const QString& relative) { return relative.contains(meetFile); });
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    syncBoth();
    for (const auto& [relative, bytes] : filesUnder(b->folder))
        ASSERT_FALSE(relative.contains(meetFile)) << "the meet's record file is held back";
    ASSERT_FALSE(a->sync->keeping().ledger(SyncDataset::meets).entries.empty());
    ASSERT_TRUE(a->sync->keeping().ledger(SyncDataset::meets).entries.contains(uuidText(meetBefore.id)));

    EXPECT_TRUE(b->store.db().meets.isEmpty()) << "no holder meet while the swims wait";
    EXPECT_TRUE(b->store.db().results.isEmpty());
    EXPECT_TRUE(b->sync->reporting().statusText().startsWith(QStringLiteral("Waiting for")))
        << b->sync->reporting().statusText().toStdString();
    EXPECT_EQ(b->sync->parkedCount(), 0) << "the waiting swims are not from a newer version";

    service->release();
    syncBoth();
    EXPECT_EQ(differences(), "");
    EXPECT_TRUE(holdersOf(*b).empty());
    EXPECT_EQ(b->store.db().results.size(), a->store.db().results.size());
    EXPECT_FALSE(b->sync->reporting().statusText().startsWith(QStringLiteral("Waiting for")))
        << b->sync->reporting().statusText().toStdString();
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_EQ(changesLeftToSend(*b), 0);

    for (int i = 0; i < 20; ++i)
        run(30'000ms);
    for (Computer* c : {a.get(), b.get()}) {
        c->sync->saveStateAndWait();
        c->sync.reset();
        syncFilesQueue().waitUntilIdle();
        startEngine(*c);
    }
    syncBoth();
    EXPECT_EQ(a->store.db().meets.at(0), meetBefore) << "A's meet is as it was";
    EXPECT_EQ(differences(), "");
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_EQ(changesLeftToSend(*b), 0);
}

// A sent the meet and its swims, and nobody edits the meet itself. B edits
// every swim's time twice, and the service carries B's meet (whose entries
// show those times) both times but holds the swims' record files back: A
// meets the meet's second version while its swims are still as A sent them,
// older than what the meet's first version showed of them. That is no edit
// of the meet on A: A takes B's meet whole and keeps no copy of its own,
// and once the swims come both computers hold B's times.
TEST_F(FolderServiceTest, AMeetThatComesAheadOfItsSwimsKeepsNoCopyOfAVersionNobodyEdited)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    std::vector<QString> swimFiles;
    for (const auto& [key, entry] : a->sync->keeping().ledger(SyncDataset::swimResults).entries)
        swimFiles.push_back(folder_cloud_store::sha256Hex(syncRecordName(SyncDataset::swimResults, key)));
    ASSERT_FALSE(swimFiles.empty());
    service->withhold([swimFiles](const QString& relative) {
        return std::any_of(swimFiles.begin(), swimFiles.end(),
                           [&relative](const QString& file) { return relative.contains(file); });
    });
    const auto meetOnA = [this] {
        std::vector<QByteArray> hashes;
        for (const auto& [key, entry] : a->sync->keeping().ledger(SyncDataset::meets).entries)
            hashes.push_back(entry.payloadHash);
        return hashes;
    };
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const auto meetBefore = meetOnA();
        const QByteArray logsBefore = ownLogs(*b);
        ASSERT_TRUE(b->store.mutate(QStringLiteral("Times"), [](TeamDatabase& db) {
            for (SwimResult& swim : db.results)
                swim.time += 0.01;
        }));
        for (int i = 0; i < 60 && (ownLogs(*b) == logsBefore || !idle()); ++i)
            run(500ms);
        ASSERT_NE(ownLogs(*b), logsBefore);
        for (int i = 0; i < 20 && meetOnA() == meetBefore; ++i) {
            service->settle();
            (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
            run(2000ms);
        }
        ASSERT_NE(meetOnA(), meetBefore) << "B's meet reached A";
        EXPECT_EQ(replacedEdits(*a->sync), 0) << replacedEditsText(*a->sync);
    }
    ASSERT_NE(differences(), "") << "A still has the swims as it sent them";

    service->release();
    syncBoth();
    EXPECT_EQ(differences(), "");
    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        EXPECT_EQ(replacedEdits(*c->sync), 0) << replacedEditsText(*c->sync);
        EXPECT_EQ(changesLeftToSend(*c), 0);
    }
    EXPECT_FALSE(reportedStrayHold);
}

// What a computer's ledger holds, by dataset and key: the payloads' hashes.
std::map<std::pair<SyncDataset, QString>, QByteArray> ledgerHashes(const MacCloudSyncTestAccess& sync)
{
    std::map<std::pair<SyncDataset, QString>, QByteArray> out;
    for (const auto& [dataset, ledger] : sync.ledgers()) {
        for (const auto& [key, entry] : ledger.entries)
            out[{dataset, key}] = entry.payloadHash;
    }
    return out;
}

// The records whose ledger payload came, went or changed between two looks:
// what went through the folder in between, either way.
std::set<std::pair<SyncDataset, QString>> changedBetween(const std::map<std::pair<SyncDataset, QString>, QByteArray>& before,
                                                         const std::map<std::pair<SyncDataset, QString>, QByteArray>& after)
{
    std::set<std::pair<SyncDataset, QString>> out;
    for (const auto& [key, hash] : after) {
        const auto was = before.find(key);
        if (was == before.end() || was->second != hash)
            out.insert(key);
    }
    for (const auto& [key, hash] : before) {
        if (!after.contains(key))
            out.insert(key);
    }
    return out;
}

// Two computers that each had a meet of their own join while the service
// holds both meets' record files back until their swims are fetched. Once
// joined, an edit of a team's short name on either computer sends the team
// alone, no receipt keeps a copy just in case, and nothing is left to send.
TEST_F(FolderServiceTest, AfterAJoinOfAMeetEachWithTheMeetsLateOneSyncSettlesEachEdit)
{
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    TeamDatabase ofB = DatabaseStore::newDatabase();
    const QString fixture =
        QStringLiteral("hytek/Meet Results-PG vs Souderton 062526-25Jun2026-Souderton Dolphins-MA-001.hy3");
    importHY3File(HY3File::parse(decodeTextFile(readFixture(fixture))), fixture.section(QLatin1Char('/'), -1), ofB,
                  ImportOptions());
    ASSERT_EQ(ofB.meets.size(), 1);
    b->store.files().openDatabase(writeDatabase(ofB, QStringLiteral("B.rurozu")));
    std::set<QString> meetFiles;
    for (const TeamDatabase* db : {&a->store.db(), &b->store.db()}) {
        for (const Meet& meet : db->meets)
            meetFiles.insert(folder_cloud_store::sha256Hex(syncRecordName(SyncDataset::meets, uuidText(meet.id))));
    }
    const auto isMeetFile = [meetFiles](const QString& relative) {
        return std::any_of(meetFiles.begin(), meetFiles.end(),
                           [&relative](const QString& name) { return relative.contains(name); });
    };
    service->withhold(isMeetFile);
    startEngine(*a);
    turnOn(*a);
    syncBoth();
    startEngine(*b);
    turnOn(*b);
    syncBoth();
    service->release();
    syncBoth();
    ASSERT_EQ(a->store.db().meets.size(), 2);
    EXPECT_EQ(differences(ComparedFields::placement), "");
    EXPECT_TRUE(holdersOf(*a).empty());
    EXPECT_TRUE(holdersOf(*b).empty());
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_EQ(changesLeftToSend(*b), 0);

    const QUuid teamOfA = a->store.db().teams[0].id;
    const QUuid teamOfB = ofB.teams.back().id;
    ASSERT_NE(teamOfA, teamOfB);
    for (int edit = 0; edit < 3; ++edit) {
        SCOPED_TRACE(edit);
        // Each computer edits its own team: neither changed the other's.
        Computer& editor = edit == 1 ? *b : *a;
        const QUuid team = edit == 1 ? teamOfB : teamOfA;
        const auto ledgersA = ledgerHashes(*a->sync);
        const auto ledgersB = ledgerHashes(*b->sync);
        const qsizetype copiesA = a->sync->conflictCopies().size();
        const qsizetype copiesB = b->sync->conflictCopies().size();
        ASSERT_TRUE(editor.store.mutate(QStringLiteral("Short Name"), [&](TeamDatabase& db) {
            for (Team& t : db.teams) {
                if (t.id == team)
                    t.shortName = QStringLiteral("Short %1").arg(edit);
            }
        }));
        syncBoth();
        const std::set<std::pair<SyncDataset, QString>> onlyTheTeam{{SyncDataset::teams, uuidText(team)}};
        EXPECT_EQ(changedBetween(ledgersA, ledgerHashes(*a->sync)), onlyTheTeam) << "A";
        EXPECT_EQ(changedBetween(ledgersB, ledgerHashes(*b->sync)), onlyTheTeam) << "B";
        EXPECT_EQ(a->sync->conflictCopies().size(), copiesA);
        EXPECT_EQ(b->sync->conflictCopies().size(), copiesB);
        EXPECT_EQ(changesLeftToSend(*a), 0);
        EXPECT_EQ(changesLeftToSend(*b), 0);
        EXPECT_EQ(differences(ComparedFields::placement), "");
    }
}

// The service copies A's log before the thousand record files it
// names, then the files a few at a time in any order: B tells at once what
// it waits for, its fetches never stop on the files still to come, and it
// ends with every swim, without Sync Now and well before the fetch timer.
TEST_F(FolderServiceTest, AThousandRecordFilesAfterTheirLogAllArrive)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    service->withhold([](const QString& relative) { return relative.endsWith(QLatin1String(".rec")); });
    const QByteArray before = ownLogs(*a);
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Import"), [](TeamDatabase& db) {
        const SwimResult model = db.results.front();
        for (int i = 0; i < 1000; ++i) {
            SwimResult swim = model;
            swim.id = QUuid::createUuid();
            db.results.push_back(swim);
        }
    }));
    for (int i = 0; i < 120 && (ownLogs(*a) == before || !a->sync->engine()->pendingRecordZoneChanges().isEmpty());
         ++i)
        run(500ms);
    ASSERT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty());
    service->settle();
    for (int i = 0; i < 20 && !b->sync->reporting().statusText().startsWith(QStringLiteral("Waiting for 1000")); ++i)
        run(500ms);
    EXPECT_EQ(b->sync->reporting().statusText(), QStringLiteral("Waiting for 1000 changes from the other computer"));

    service->deliverAtMost(25);
    service->release();
    const auto start = scheduler.elapsed();
    for (int i = 0; i < 480 && swims(b->store) != swims(a->store); ++i)
        run(250ms);
    EXPECT_EQ(swims(b->store), swims(a->store));
    EXPECT_LT(scheduler.elapsed() - start, 4min);
    run(2000ms);
    EXPECT_FALSE(b->sync->reporting().statusText().contains(QStringLiteral("Waiting"))) << b->sync->reporting().statusText().toStdString();
    EXPECT_NE(b->sync->status().kind, MacCloudSync::Status::Kind::problem) << b->sync->reporting().statusText().toStdString();
    EXPECT_FALSE(reportedStrayHold);
}

// A's record file of an edit shows up half-written on B's side first and
// whole ten seconds later, written in place: B fetches it then, not at the
// fetch timer minutes later.
TEST_F(FolderServiceTest, ARecordFileSeenHalfWrittenIsFetchedOnceWhole)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const QUuid x = names(a->store).begin()->first;
    const QString ownFilesOfA = QLatin1Char('-') + a->computerID + QLatin1Char('-');
    service->partFirst(
        [ownFilesOfA](const QString& relative) {
            return relative.endsWith(QLatin1String(".rec")) && relative.contains(ownFilesOfA);
        },
        40);
    editAndSave(*a, x, QStringLiteral("from A"));
    if (HasFatalFailure())
        return;
    const auto start = scheduler.elapsed();
    for (int i = 0; i < 240 && names(b->store).at(x) != QStringLiteral("from A"); ++i)
        run(250ms);
    EXPECT_EQ(names(b->store).at(x), QStringLiteral("from A"));
    EXPECT_GE(service->partialDeliveries(), 1);
    EXPECT_LT(scheduler.elapsed() - start, 40s);
}

// B was not running while A edited: B started again fetches at once,
// whatever its window does, and has A's edit without Sync Now.
TEST_F(FolderServiceTest, AComputerStartedAgainFetchesAtOnce)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const QUuid x = names(a->store).begin()->first;
    b->sync.reset();
    syncFilesQueue().waitUntilIdle();
    editAndSave(*a, x, QStringLiteral("while B was off"));
    if (HasFatalFailure())
        return;
    service->settle();
    startEngine(*b);
    ASSERT_TRUE(b->sync->engine());
    for (int i = 0; i < 60 && names(b->store).at(x) != QStringLiteral("while B was off"); ++i)
        run(500ms);
    EXPECT_EQ(names(b->store).at(x), QStringLiteral("while B was off"));
}

// The computer slept: on waking, a fetch runs at once, not at the end of
// the fetch timer's wait.
TEST_F(FolderServiceTest, AFetchRunsOnWaking)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    run(40s);
    const auto fetchedBefore = b->sync->lastForegroundFetch();
    // Two hours pass on the wall clock while the program's timers stand.
    scheduler.setStartDateTime(scheduler.currentDateTime().addSecs(2 * 3600).addMSecs(-scheduler.elapsed().count()));
    run(31s);
    ASSERT_TRUE(b->sync->lastForegroundFetch());
    EXPECT_NE(b->sync->lastForegroundFetch(), fetchedBefore);
    EXPECT_GT(*b->sync->lastForegroundFetch(), scheduler.elapsed() - 32s);
}

// B's folder is away for a few minutes (a share not mounted) while the
// coach edits on B. It comes back with nothing to tell of it: the fetch
// timer's next try finds it, and the edit goes out at once, not at the end
// of a backoff that grew meanwhile.
TEST_F(FolderServiceTest, AFolderThatComesBackIsFoundAndTheEditGoesOut)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const QUuid x = names(a->store).begin()->first;
    service->pause(true);
    const QString away = b->folder + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(b->folder, away));
    b->sync->periodicFetch();
    ASSERT_TRUE(rename(b->store, x, QStringLiteral("while away")));
    run(200s);
    EXPECT_EQ(b->sync->status().kind, MacCloudSync::Status::Kind::offline) << b->sync->reporting().statusText().toStdString();
    ASSERT_FALSE(b->sync->engine()->pendingRecordZoneChanges().isEmpty());

    ASSERT_TRUE(QDir().rename(away, b->folder));
    service->pause(false);
    b->sync->periodicFetch();
    // A learns of the edit when its watcher tells it of the files the
    // service carried, which on a loaded machine can come many turns late.
    for (int i = 0; i < 240 && names(a->store).at(x) != QStringLiteral("while away"); ++i)
        run(250ms);
    EXPECT_EQ(names(a->store).at(x), QStringLiteral("while away"));
    EXPECT_NE(b->sync->status().kind, MacCloudSync::Status::Kind::offline);
}

// The service moves the zone's folder aside while A is closed; A starts,
// makes it anew and writes there, and B reads those lines. A minute later
// the service moves the folder A made to "<zone> (1)" beside it and puts
// the old one back, on both computers. A's next edit reaches B, and B ends
// up to date, never waiting for the files of lines that went with the made
// folder, nor taking A's new line for one it read there.
// Without the marks of A's own writes raising its count, A numbers its
// lines in one version of the folder with counters it used in the other,
// which B read for other versions: B takes A's edit for an older one and
// never shows it.
TEST_F(FolderServiceTest, AnEditAfterTheZonesFolderWasPutBackOverTheMadeOneReachesB)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto& athletes = a->store.db().athletes;
    ASSERT_GE(athletes.size(), 3);
    const QUuid before = athletes.at(0).id;
    const QUuid inMade = athletes.at(1).id;
    const QUuid after = athletes.at(2).id;
    editAndSave(*a, before, QStringLiteral("Before It Went"));
    syncBoth();
    ASSERT_EQ(names(b->store).at(before), QStringLiteral("Before It Went"));

    const QString zoneA = FolderCloudStore(a->folder, QStringLiteral("Production"),
                                               QStringLiteral("99999999999999999999999999999999"),
                                               pathIn(QStringLiteral("looker")))
                              .zoneFolder(QString::fromLatin1(syncZoneName));
    const QString relative = QDir(a->folder).relativeFilePath(zoneA);
    // Each computer's copy of the zone's folder, and where the service
    // keeps it while it is away.
    const auto zoneOf = [&relative](const Computer& c) { return c.folder + QLatin1Char('/') + relative; };
    const auto asideOf = [this](const Computer& c) { return pathIn(QStringLiteral("zone-aside-") + c.name); };

    service->settle();
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    folder_cloud_store::forgetIndexesUnder(a->folder);
    service->pause(true);
    for (const Computer* c : {a.get(), b.get()})
        ASSERT_TRUE(QDir().rename(zoneOf(*c), asideOf(*c)));
    service->pause(false);
    run(5s);

    startEngine(*a);
    for (int i = 0; i < 40 && !(a->sync->engine() && a->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(a->sync->engine());
    editAndSave(*a, inMade, QStringLiteral("In The Made Folder"));
    for (int i = 0; i < 240 && names(b->store).at(inMade) != QStringLiteral("In The Made Folder"); ++i)
        run(250ms);
    syncBoth();
    ASSERT_EQ(names(b->store).at(inMade), QStringLiteral("In The Made Folder"))
        << "A says " << a->sync->reporting().statusText().toStdString() << ", B says "
        << b->sync->reporting().statusText().toStdString();
    run(30s);

    service->pause(true);
    for (const Computer* c : {a.get(), b.get()}) {
        ASSERT_TRUE(QDir().rename(zoneOf(*c), zoneOf(*c) + QStringLiteral(" (1)")));
        ASSERT_TRUE(QDir().rename(asideOf(*c), zoneOf(*c)));
    }
    service->pause(false);
    run(30s);

    const QString name = QStringLiteral("After It Came Back");
    editAndSave(*a, after, name);
    for (int i = 0; i < 240 && names(b->store).at(after) != name; ++i)
        run(250ms);
    EXPECT_EQ(names(b->store).at(after), name)
        << "A says " << a->sync->reporting().statusText().toStdString() << ", B says "
        << b->sync->reporting().statusText().toStdString();
    for (int i = 0; i < 3; ++i)
        syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_TRUE(c->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
            << c->name.toStdString() << ": " << c->sync->reporting().statusText().toStdString();
        EXPECT_EQ(changesLeftToSend(*c), 0) << c->name.toStdString();
    }
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_EQ(names(a->store).at(inMade), QStringLiteral("In The Made Folder"));
    EXPECT_EQ(differences(), "");
    // No counter A used in one version of the folder, which B read, is
    // used again in the other.
    std::map<qint64, int> counters;
    for (const QByteArray& line : ownLogs(*a).split('\n')) {
        if (const auto entry = parseFolderLogLine(line))
            ++counters[entry->counter];
    }
    for (const auto& [counter, times] : counters)
        EXPECT_EQ(times, 1) << "counter " << counter;
}

// The same while both computers run: the service moves the zone's folder
// aside on both sides, A's next edit makes it anew, and a minute later the
// old folder is put back over the made one while B runs. B reads the
// folder it now finds without a restart (its fetch starts over there), A's
// edit after that reaches it, and neither stops.
// Moved and put back on both sides at once, or on A's side alone with the
// service carrying each file of it to B's in its own time; with a few
// records, or with more than a page of a fetch holds (the folder put back
// is read again from its logs' starts, page after page, each page another).
struct PutBackRow {
    const char* name;
    bool carried;
    int swimsAdded = 0;
};

void PrintTo(const PutBackRow& row, std::ostream* out)
{
    *out << row.name;
}

class FolderServicePutBackTest : public FolderServiceTest, public testing::WithParamInterface<PutBackRow> {};

TEST_P(FolderServicePutBackTest, AZonesFolderPutBackWhileBothRunIsReadAgainWithoutARestart)
{
    const bool carried = GetParam().carried;
    joinBoth();
    if (HasFatalFailure())
        return;
    if (const int added = GetParam().swimsAdded; added > 0) {
        ASSERT_TRUE(a->store.mutate(QStringLiteral("Import"), [added](TeamDatabase& db) {
            const SwimResult model = db.results.front();
            for (int i = 0; i < added; ++i) {
                SwimResult swim = model;
                swim.id = QUuid::createUuid();
                db.results.push_back(swim);
            }
        }));
        syncBoth();
        ASSERT_EQ(swims(b->store), swims(a->store));
    }
    const auto& athletes = a->store.db().athletes;
    ASSERT_GE(athletes.size(), 3);
    const QUuid before = athletes.at(0).id;
    const QUuid inMade = athletes.at(1).id;
    const QUuid after = athletes.at(2).id;
    editAndSave(*a, before, QStringLiteral("Before It Went"));
    syncBoth();
    ASSERT_EQ(names(b->store).at(before), QStringLiteral("Before It Went"));

    const QString zoneA = FolderCloudStore(a->folder, QStringLiteral("Production"),
                                           QStringLiteral("99999999999999999999999999999999"),
                                           pathIn(QStringLiteral("looker")))
                              .zoneFolder(QString::fromLatin1(syncZoneName));
    const QString relative = QDir(a->folder).relativeFilePath(zoneA);
    const auto zoneOf = [&relative](const Computer& c) { return c.folder + QLatin1Char('/') + relative; };
    const auto asideOf = [this](const Computer& c) { return pathIn(QStringLiteral("zone-aside-") + c.name); };
    const auto stopped = [](const Computer& c) {
        return c.sync->status().kind == MacCloudSync::Status::Kind::problem;
    };
    const auto told = [](const Computer& c) { return c.sync->reporting().statusText().toStdString(); };

    service->settle();
    service->pause(!carried);
    for (const Computer* c : {a.get(), b.get()}) {
        if (!carried || c == a.get())
            ASSERT_TRUE(QDir().rename(zoneOf(*c), asideOf(*c)));
    }
    service->pause(false);
    run(10s);
    editAndSave(*a, inMade, QStringLiteral("In The Made Folder"));
    for (int i = 0; i < 240 && names(b->store).at(inMade) != QStringLiteral("In The Made Folder"); ++i)
        run(250ms);
    syncBoth();
    run(30s);

    service->pause(!carried);
    for (const Computer* c : {a.get(), b.get()}) {
        if (carried && c != a.get())
            continue;
        ASSERT_TRUE(QDir().rename(zoneOf(*c), zoneOf(*c) + QStringLiteral(" (1)")));
        ASSERT_TRUE(QDir().rename(asideOf(*c), zoneOf(*c)));
    }
    service->pause(false);
    run(30s);

    const QString name = QStringLiteral("After It Came Back");
    editAndSave(*a, after, name);
    for (int i = 0; i < 480 && names(b->store).at(after) != name; ++i)
        run(250ms);
    EXPECT_EQ(names(b->store).at(after), name) << "A says " << told(*a) << ", B says " << told(*b);
    for (int i = 0; i < 3; ++i)
        syncBoth();
    for (Computer* c : {a.get(), b.get()}) {
        EXPECT_FALSE(stopped(*c)) << c->name.toStdString() << ": " << told(*c);
        EXPECT_TRUE(c->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
            << c->name.toStdString() << ": " << told(*c);
    }
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_EQ(differences(), "");
}

INSTANTIATE_TEST_SUITE_P(Sides, FolderServicePutBackTest,
                         testing::Values(PutBackRow{"OnBothSidesAtOnce", false},
                                         PutBackRow{"CarriedFromAsSide", true},
                                         PutBackRow{"MoreThanAPageOnBothSidesAtOnce", false, 900},
                                         PutBackRow{"MoreThanAPageCarriedFromAsSide", true, 900}),
                         [](const testing::TestParamInfo<PutBackRow>& info) { return std::string(info.param.name); });

// B's data was moved from A (A's program data copied there) and A never
// runs again: B took an ID of its own, and the records A's ID wrote last are
// written by nobody else. The service loses their files from the folder
// while B runs, and the log of A's ID is left as it was, long untouched. B
// notices them gone while it runs and writes them again, and a computer joining
// through the folder as it then stands gets every athlete and swim.
TEST_F(FolderServiceTest, RecordsOfARetiredFormerIDLostFromTheFolderAreWrittenAgainByTheComputerHoldingThem)
{
    a->backendState = pathIn(QStringLiteral("A-backend"));
    startCopyOfA();
    if (HasFatalFailure())
        return;
    const QString former = a->computerID;
    ASSERT_NE(b->computerID, former);
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    service->settle();
    service->pause(true);

    const QString zone = FolderCloudStore(b->folder, QStringLiteral("Production"),
                                          QStringLiteral("99999999999999999999999999999999"),
                                          pathIn(QStringLiteral("looker")))
                             .zoneFolder(QString::fromLatin1(syncZoneName));
    const QStringList lost =
        QDir(zone + QStringLiteral("/records")).entryList({QStringLiteral("*-") + former + QStringLiteral("-*.rec")}, QDir::Files);
    ASSERT_GE(lost.size(), 5);
    for (const QString& file : lost)
        ASSERT_TRUE(QFile::remove(zone + QStringLiteral("/records/") + file));
    const QString formerLog = zone + QStringLiteral("/changes-") + former + QStringLiteral(".log");
    ASSERT_TRUE(QFileInfo::exists(formerLog));
    const struct timespec times[2] = {{QDateTime::currentSecsSinceEpoch() - 3600, 0},
                                      {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(formerLog).constData(), times, 0), 0);

    const auto filesOfB = [&] {
        return QDir(zone + QStringLiteral("/records"))
            .entryList({QStringLiteral("*-") + b->computerID + QStringLiteral("-*.rec")}, QDir::Files)
            .size();
    };
    const qsizetype before = filesOfB();
    // No fetch is asked of B: it notices the files gone from the folder.
    for (int i = 0; i < 240 && filesOfB() < before + lost.size(); ++i)
        run(500ms);
    EXPECT_GE(filesOfB(), before + lost.size()) << "B says " << b->sync->reporting().statusText().toStdString();
    syncBoth();
    EXPECT_TRUE(b->sync->engine()->pendingRecordZoneChanges().isEmpty());
    EXPECT_EQ(changesLeftToSend(*b), 0);
    EXPECT_NE(b->sync->status().kind, MacCloudSync::Status::Kind::problem)
        << b->sync->reporting().statusText().toStdString();

    auto c = makeComputer(QStringLiteral("C"), QStringLiteral("cccccccccccccccccccccccccccccccc"));
    for (const auto& [name, bytes] : filesUnder(b->folder))
        putFile(c->folder, name, bytes);
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*c);
    turnOn(*c);
    for (int i = 0; i < 40 && (names(c->store) != names(b->store) || swims(c->store) != swims(b->store)); ++i)
        run(500ms);
    EXPECT_EQ(names(c->store), names(b->store)) << "C says " << c->sync->reporting().statusText().toStdString();
    EXPECT_EQ(swims(c->store), swims(b->store)) << "C says " << c->sync->reporting().statusText().toStdString();
    c->sync.reset();
    syncFilesQueue().waitUntilIdle();
}

// The records folder of the sync zone in `folder`.
QString recordsFolderIn(const QString& folder)
{
    return FolderCloudStore(folder, QStringLiteral("Production"), QStringLiteral("99999999999999999999999999999999"),
                            folder + QStringLiteral(".looker"))
               .zoneFolder(QString::fromLatin1(syncZoneName))
           + QStringLiteral("/records");
}

// The records that have a file in `records`, by the digest of their names.
std::set<QString> recordsWithFiles(const QString& records)
{
    std::set<QString> out;
    for (const QString& file : QDir(records).entryList({QStringLiteral("*.rec")}, QDir::Files))
        out.insert(file.left(64));
    return out;
}

// The service takes every record file away while both computers run (a
// records folder lost and made anew, on B's side first, carried to A's),
// while the logs stay. Each computer notices its own files gone from the
// folder alone, as it would a peer's line, and writes them again before it
// says "Up to date", with no fetch asked of it; a computer joining through
// the folder as it then stands gets every athlete and swim.
TEST_F(FolderServiceTest, RecordFilesTakenAwayWhileBothRunAreWrittenAgainBeforeUpToDate)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto& athletes = b->store.db().athletes;
    ASSERT_GE(athletes.size(), 3);
    for (int i = 0; i < 3; ++i)
        editAndSave(*b, athletes.at(i).id, QStringLiteral("Edited On B %1").arg(i));
    syncBoth();
    service->settle();
    const QString records = recordsFolderIn(b->folder);
    const std::set<QString> held = recordsWithFiles(records);
    ASSERT_GE(held.size(), 8);
    const QStringList files = QDir(records).entryList({QStringLiteral("*.rec")}, QDir::Files);
    const auto ownFiles = [&files](const Computer& c) {
        return std::count_if(files.begin(), files.end(), [&c](const QString& file) { return file.contains(c.computerID); });
    };
    ASSERT_GE(ownFiles(*a), 5);
    ASSERT_GE(ownFiles(*b), 1);
    for (const QString& file : files)
        ASSERT_TRUE(QFile::remove(records + QLatin1Char('/') + file));

    const auto upToDate = [](const Computer& c) {
        return c.sync->reporting().statusText().startsWith(QStringLiteral("Up to date"))
               && c.sync->engine()->pendingRecordZoneChanges().isEmpty();
    };
    const auto allBack = [&] {
        const std::set<QString> nowA = recordsWithFiles(recordsFolderIn(a->folder));
        const std::set<QString> nowB = recordsWithFiles(records);
        return std::includes(nowA.begin(), nowA.end(), held.begin(), held.end())
               && std::includes(nowB.begin(), nowB.end(), held.begin(), held.end());
    };
    // Well within the periodic fetch's interval: what brings them back is
    // the computers noticing, not a fetch that happens to come.
    for (int i = 0; i < 120 && !(allBack() && upToDate(*a) && upToDate(*b)); ++i)
        run(500ms);
    service->settle();
    EXPECT_TRUE(allBack()) << recordsWithFiles(records).size() << " of " << held.size() << " records have a file; A says "
                           << a->sync->reporting().statusText().toStdString() << ", B says "
                           << b->sync->reporting().statusText().toStdString();

    auto c = makeComputer(QStringLiteral("C"), QStringLiteral("cccccccccccccccccccccccccccccccc"));
    for (const auto& [name, bytes] : filesUnder(b->folder))
        putFile(c->folder, name, bytes);
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*c);
    turnOn(*c);
    for (int i = 0; i < 40 && (names(c->store) != names(b->store) || swims(c->store) != swims(b->store)); ++i)
        run(500ms);
    EXPECT_EQ(names(c->store), names(b->store)) << "C says " << c->sync->reporting().statusText().toStdString();
    EXPECT_EQ(swims(c->store), swims(b->store)) << "C says " << c->sync->reporting().statusText().toStdString();
    c->sync.reset();
    syncFilesQueue().waitUntilIdle();
}

// The wait before a change whose writer has gone quiet is told as one that
// will not come, for a test: none.
struct NoWaitBeforeTelling {
    NoWaitBeforeTelling() { folder_cloud_store::setNeverComingAfterForTests(0); }
    ~NoWaitBeforeTelling() { folder_cloud_store::setNeverComingAfterForTests(-1); }
};

// B's data was moved from A and A never runs again; then B is closed too,
// and the service loses the record files A's ID wrote last. A computer
// joining then waits for changes nobody is there to write: it is told
// which records will not come and why (the computer that wrote them has
// written nothing to the folder for an hour), not "waiting" for good. Once
// B runs again it writes them, C gets them and says so no more.
TEST_F(FolderServiceTest, AJoiningComputerIsToldWhichRecordsWillNotComeAndWhy)
{
    const NoWaitBeforeTelling noWait;
    a->backendState = pathIn(QStringLiteral("A-backend"));
    startCopyOfA();
    if (HasFatalFailure())
        return;
    const QString former = a->computerID;
    ASSERT_NE(b->computerID, former);
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    service->settle();
    b->sync->saveStateAndWait();
    b->sync.reset();
    syncFilesQueue().waitUntilIdle();
    folder_cloud_store::forgetIndexesUnder(b->folder);

    const QString records = recordsFolderIn(b->folder);
    const QStringList lost =
        QDir(records).entryList({QStringLiteral("*-") + former + QStringLiteral("-*.rec")}, QDir::Files);
    ASSERT_GE(lost.size(), 5);
    for (const QString& file : lost)
        ASSERT_TRUE(QFile::remove(records + QLatin1Char('/') + file));
    auto c = makeComputer(QStringLiteral("C"), QStringLiteral("cccccccccccccccccccccccccccccccc"));
    for (const auto& [name, bytes] : filesUnder(b->folder))
        putFile(c->folder, name, bytes);
    // The log of A's ID, in both copies of the folder: last written an hour
    // ago.
    const struct timespec times[2] = {{QDateTime::currentSecsSinceEpoch() - 3600, 0},
                                      {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
    for (const Computer* copy : {b.get(), c.get()}) {
        const QString formerLog = QFileInfo(recordsFolderIn(copy->folder)).path() + QStringLiteral("/changes-")
                                  + former + QStringLiteral(".log");
        ASSERT_TRUE(QFileInfo::exists(formerLog));
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(formerLog).constData(), times, 0), 0);
    }
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*c);
    turnOn(*c);
    const auto saysC = [&c] { return c->sync->reporting().statusText(); };
    for (int i = 0; i < 40 && !saysC().contains(QStringLiteral("will not come")); ++i)
        run(500ms);
    const QString told = saysC();
    EXPECT_TRUE(told.contains(QStringLiteral("%1 changes named in").arg(lost.size()))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("ID ") + former.left(8))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Missing: \""))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Waiting for"))) << told.toStdString();

    // B runs again: its former ID's records are its own to write again.
    // The service carries between B's copy of the folder and C's now.
    service = std::make_unique<FolderSyncService>(b->folder, c->folder, seed);
    startEngine(*b);
    for (int i = 0; i < 120 && (names(c->store) != names(b->store) || swims(c->store) != swims(b->store)); ++i)
        run(500ms);
    EXPECT_EQ(names(c->store), names(b->store)) << "C says " << saysC().toStdString();
    EXPECT_EQ(swims(c->store), swims(b->store)) << "C says " << saysC().toStdString();
    for (int i = 0; i < 40 && saysC().contains(QStringLiteral("will not come")); ++i)
        run(500ms);
    EXPECT_FALSE(saysC().contains(QStringLiteral("will not come"))) << saysC().toStdString();
    c->sync.reset();
    syncFilesQueue().waitUntilIdle();
}

// What a service does to A's own change log right after A's edit, while B
// has not seen the edit yet.
enum class LogMishap {
    olderVersionKept, // it settles a conflict by keeping the version before
    deletedAndRestored, // gone on A's side for a while, then back
    // The whole folder restored to before the edit: the log's line and the
    // record file it named both gone, only A's engine holds the edit.
    rolledBackWithItsFile,
};

struct LogMishapRow {
    const char* name;
    LogMishap mishap;
};

class FolderServiceLogMishapTest : public FolderServiceTest, public testing::WithParamInterface<LogMishapRow> {};

// Whatever the service does to A's log, A's edits reach B, A keeps them
// through a restart, nothing is deleted and neither computer waits for a
// file for good.
TEST_P(FolderServiceLogMishapTest, AnEditWhoseLogTheServiceSetBackStillArrives)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto all = names(a->store);
    ASSERT_GE(all.size(), 2);
    const QUuid x = all.begin()->first;
    const QUuid y = std::next(all.begin())->first;
    const QString ownLog = QStringLiteral("changes-") + a->computerID + QStringLiteral(".log");
    const auto isOwnLog = [ownLog](const QString& relative) { return relative.endsWith(ownLog); };

    service->pause(true);
    const auto beforeEdit = filesUnder(a->folder);
    editAndSave(*a, x, QStringLiteral("from A"));
    if (HasFatalFailure())
        return;
    // A fetch reads the line back, so that A takes its save as in the
    // folder and may clear what it replaced.
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    const QByteArray withEdit = ownLogs(*a);
    switch (GetParam().mishap) {
    case LogMishap::olderVersionKept:
        service->keepOlder(isOwnLog);
        service->pause(false);
        service->tick();
        EXPECT_EQ(service->olderKept(), 1);
        break;
    case LogMishap::deletedAndRestored: {
        // Gone from A's copy: A's own record files stay.
        const auto before = filesUnder(a->folder);
        for (const auto& [name, bytes] : before) {
            if (isOwnLog(name))
                putFile(a->folder, name, std::nullopt);
        }
        (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
        run(2000ms);
        for (const auto& [name, bytes] : before) {
            if (isOwnLog(name) && !QFileInfo::exists(a->folder + QLatin1Char('/') + name))
                putFile(a->folder, name, bytes);
        }
        service->pause(false);
        break;
    }
    case LogMishap::rolledBackWithItsFile:
        for (const auto& [name, bytes] : filesUnder(a->folder)) {
            if (!beforeEdit.count(name))
                putFile(a->folder, name, std::nullopt);
        }
        for (const auto& [name, bytes] : beforeEdit)
            putFile(a->folder, name, bytes);
        service->pause(false);
        break;
    }
    ASSERT_NE(ownLogs(*a), withEdit) << "the service set A's log back";
    syncBoth();
    EXPECT_EQ(names(b->store).at(x), QStringLiteral("from A")) << "A's edit reached B";
    EXPECT_EQ(names(a->store).at(x), QStringLiteral("from A")) << "A kept its edit";

    // A later edit on A, then A started again: A still holds both edits,
    // and so does B.
    editAndSave(*a, y, QStringLiteral("A again"));
    if (HasFatalFailure())
        return;
    syncBoth();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    startEngine(*a);
    syncBoth();
    ASSERT_TRUE(a->sync->engine());
    EXPECT_FALSE(a->sync->reporting().statusText().contains(QStringLiteral("Waiting"))) << a->sync->reporting().statusText().toStdString();
    EXPECT_EQ(names(a->store).at(x), QStringLiteral("from A"));
    EXPECT_EQ(names(a->store).at(y), QStringLiteral("A again"));
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_EQ(swims(b->store), swims(a->store));
    EXPECT_FALSE(reportedStrayHold);
}

INSTANTIATE_TEST_SUITE_P(Peers, FolderServiceLogMishapTest,
                         testing::Values(LogMishapRow{"OlderVersionKept", LogMishap::olderVersionKept},
                                         LogMishapRow{"DeletedAndRestored", LogMishap::deletedAndRestored},
                                         LogMishapRow{"RolledBackWithItsFile", LogMishap::rolledBackWithItsFile}),
                         [](const testing::TestParamInfo<LogMishapRow>& info) { return std::string(info.param.name); });

// A new athlete (of a new team) saved on A, then the whole folder set back
// to before it
// (a service restoring an older state): the log's line and the record file
// are both gone, and no older version of the athlete is left in the folder
// to hand back. A's engine, which alone holds the athlete, sends it again
// as a new record by itself (no Sync Now): it reaches B, A never says it
// is up to date nor waits for a file while its own save is missing, and
// both still hold the athlete after A starts again.
TEST_F(FolderServiceTest, ANewAthleteTheFolderWasSetBackPastStillArrives)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    service->pause(true);
    const auto beforeSave = filesUnder(a->folder);
    const QByteArray logBefore = ownLogs(*a);
    // A team's athletes travel in its record: a new team's is a new record.
    Team team;
    team.name = QStringLiteral("Otters");
    team.code = QStringLiteral("OTT");
    Athlete added;
    added.teamID = team.id;
    added.firstName = QStringLiteral("Newly");
    added.lastName = QStringLiteral("Added");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Add"), [&](TeamDatabase& db) {
        db.teams.append(team);
        db.athletes.append(added);
    }));
    for (int i = 0; i < 60 && (ownLogs(*a) == logBefore || !a->sync->engine()->pendingRecordZoneChanges().isEmpty());
         ++i)
        run(500ms);
    ASSERT_NE(ownLogs(*a), logBefore);
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    const QByteArray key = team.id.toString(QUuid::WithoutBraces).toLower().toLatin1();
    const auto saveInFolder = [&] { return ownLogs(*a).toLower().contains(key); };
    ASSERT_TRUE(saveInFolder());

    for (const auto& [name, bytes] : filesUnder(a->folder)) {
        if (!beforeSave.count(name))
            putFile(a->folder, name, std::nullopt);
    }
    for (const auto& [name, bytes] : beforeSave)
        putFile(a->folder, name, bytes);
    ASSERT_FALSE(saveInFolder());
    service->pause(false);

    // What A says once it looked at the folder again (its status moved
    // on), while its save is not back there.
    const QString saidBefore = a->sync->reporting().statusText();
    std::set<std::string> saidWhileMissing;
    for (int i = 0; i < 480 && !names(b->store).count(added.id); ++i) {
        run(250ms);
        if (!saveInFolder() && a->sync->reporting().statusText() != saidBefore)
            saidWhileMissing.insert(a->sync->reporting().statusText().toStdString());
    }
    EXPECT_EQ(names(b->store)[added.id], QStringLiteral("Newly")) << "the athlete reached B";
    EXPECT_TRUE(saveInFolder());
    for (const std::string& said : saidWhileMissing) {
        EXPECT_FALSE(QString::fromStdString(said).startsWith(QStringLiteral("Up to date"))) << said;
        EXPECT_FALSE(QString::fromStdString(said).contains(QStringLiteral("Waiting"))) << said;
    }

    syncBoth();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    startEngine(*a);
    syncBoth();
    ASSERT_TRUE(a->sync->engine());
    EXPECT_EQ(names(a->store)[added.id], QStringLiteral("Newly"));
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_FALSE(a->sync->reporting().statusText().contains(QStringLiteral("Waiting"))) << a->sync->reporting().statusText().toStdString();
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_FALSE(reportedStrayHold);
}

// What A saved before it quit.
enum class SavedBeforeQuit {
    editOfAnAthlete, // a new version of a team the folder held before
    newTeam,         // a record the folder held no version of before
};

// What the folder lost of it while A was closed.
enum class LostWhileClosed {
    theSave,           // the log line and the record file, set back to before
    theRecordsFolder,  // every record file, the logs kept
};

struct SavedBeforeQuitRow {
    const char* name;
    SavedBeforeQuit saved;
    LostWhileClosed lost = LostWhileClosed::theSave;
};

class FolderServiceClosedRollbackTest : public FolderServiceTest,
                                        public testing::WithParamInterface<SavedBeforeQuitRow> {};

// A saves, reads its save back and quits; while A is closed the service
// sets the folder back to before the save, its log line and record file
// both gone, or loses the records folder, the logs kept. Only A's own memory of the save is left: at its start A finds
// the save missing and sends it again, its edit is not replaced by the
// folder's older version (nor kept aside as a copy), and its next edit
// builds on it.
TEST_P(FolderServiceClosedRollbackTest, ASaveTheFolderLostWhileItsComputerWasClosedIsSentAgainAtItsStart)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto all = names(a->store);
    ASSERT_GE(all.size(), 2);
    const QUuid y = std::next(all.begin())->first;
    service->pause(true);
    const auto beforeSave = filesUnder(a->folder);
    const QByteArray logBefore = ownLogs(*a);
    QUuid x = all.begin()->first;
    switch (GetParam().saved) {
    case SavedBeforeQuit::editOfAnAthlete:
        ASSERT_TRUE(rename(a->store, x, QStringLiteral("from A")));
        break;
    case SavedBeforeQuit::newTeam: {
        // A team's athletes travel in its record: a new team's is a new
        // record.
        Team team;
        team.name = QStringLiteral("Otters");
        team.code = QStringLiteral("OTT");
        Athlete added;
        added.teamID = team.id;
        added.firstName = QStringLiteral("from A");
        added.lastName = QStringLiteral("Added");
        x = added.id;
        ASSERT_TRUE(a->store.mutate(QStringLiteral("Add"), [&](TeamDatabase& db) {
            db.teams.append(team);
            db.athletes.append(added);
        }));
        break;
    }
    }
    for (int i = 0; i < 60 && (ownLogs(*a) == logBefore || !a->sync->engine()->pendingRecordZoneChanges().isEmpty());
         ++i)
        run(500ms);
    ASSERT_NE(ownLogs(*a), logBefore);
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    const auto copiesBefore = a->sync->conflictCopies().size();
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    // What this program read of the folder goes with it.
    folder_cloud_store::forgetIndexesUnder(a->folder);

    switch (GetParam().lost) {
    case LostWhileClosed::theSave:
        for (const auto& [name, bytes] : filesUnder(a->folder)) {
            if (!beforeSave.count(name))
                putFile(a->folder, name, std::nullopt);
        }
        for (const auto& [name, bytes] : beforeSave)
            putFile(a->folder, name, bytes);
        ASSERT_EQ(ownLogs(*a), logBefore);
        break;
    case LostWhileClosed::theRecordsFolder: {
        int gone = 0;
        for (const auto& [name, bytes] : filesUnder(a->folder)) {
            if (name.contains(QStringLiteral("/records/"))) {
                putFile(a->folder, name, std::nullopt);
                ++gone;
            }
        }
        ASSERT_GT(gone, 0);
        ASSERT_NE(ownLogs(*a), logBefore) << "the log keeps the save's line";
        break;
    }
    }
    service->pause(false);

    startEngine(*a);
    ASSERT_TRUE(a->sync->engine());
    syncBoth();
    EXPECT_EQ(names(a->store)[x], QStringLiteral("from A")) << "A kept its edit";
    EXPECT_EQ(names(b->store)[x], QStringLiteral("from A")) << "A's edit reached B";
    EXPECT_EQ(a->sync->conflictCopies().size(), copiesBefore);
    EXPECT_FALSE(a->sync->reporting().statusText().contains(QStringLiteral("Waiting"))) << a->sync->reporting().statusText().toStdString();

    editAndSave(*a, y, QStringLiteral("A again"));
    if (HasFatalFailure())
        return;
    syncBoth();
    EXPECT_EQ(names(b->store)[x], QStringLiteral("from A"));
    EXPECT_EQ(names(b->store)[y], QStringLiteral("A again"));
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_EQ(changesLeftToSend(*a), 0);
    EXPECT_FALSE(reportedStrayHold);
}

INSTANTIATE_TEST_SUITE_P(
    Saves, FolderServiceClosedRollbackTest,
    testing::Values(SavedBeforeQuitRow{"EditOfAnAthlete", SavedBeforeQuit::editOfAnAthlete},
                    SavedBeforeQuitRow{"NewTeam", SavedBeforeQuit::newTeam},
                    SavedBeforeQuitRow{"EditLostWithTheRecordsFolder", SavedBeforeQuit::editOfAnAthlete,
                                       LostWhileClosed::theRecordsFolder}),
    [](const testing::TestParamInfo<SavedBeforeQuitRow>& info) { return std::string(info.param.name); });

// Every record file of the zone goes while A is closed (the service lost
// the records folder everywhere), the logs kept, and a third computer, C,
// joins through a copy of its own while A starts: the logs name what the
// folder no longer holds, and only A can write it again. C never says "Up
// to date" while it misses any of it, says what it waits for, and holds
// everything once A has written it again.
TEST_F(FolderServiceTest, AComputerJoiningWhileTheRecordsFolderIsWrittenAgainWaitsForItAndSaysSo)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const qsizetype swimsOnA = a->store.db().results.size();
    const qsizetype athletesOnA = a->store.db().athletes.size();
    ASSERT_GT(swimsOnA, 0);
    b->sync.reset();
    a->sync->saveStateAndWait();
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    int gone = 0;
    for (const auto& [name, bytes] : filesUnder(a->folder)) {
        if (name.contains(QStringLiteral("/records/"))) {
            putFile(a->folder, name, std::nullopt);
            ++gone;
        }
    }
    ASSERT_GT(gone, 0);
    folder_cloud_store::forgetIndexesUnder(a->folder);

    // C: a new computer whose copy of the folder the service fills from A's.
    b = makeComputer(QStringLiteral("C"), QStringLiteral("cccccccccccccccccccccccccccccccc"));
    service = std::make_unique<FolderSyncService>(a->folder, b->folder, seed);
    service->settle();
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*a);
    startEngine(*b);
    (void)spawn(nullptr, b->sync->switching().turnOn(), scheduler);
    ASSERT_TRUE(pumpUntil(scheduler, [this] { return b->sync->isEnabled(); }));

    const auto missesSome = [&] {
        return b->store.db().results.size() < swimsOnA || b->store.db().athletes.size() < athletesOnA;
    };
    std::set<std::string> saidWhileMissing;
    std::set<std::string> waitsSaid;
    for (int i = 0; i < 480 && missesSome(); ++i) {
        run(250ms);
        if (!missesSome())
            break;
        const QString said = b->sync->reporting().statusText();
        if (said.startsWith(QStringLiteral("Up to date")))
            saidWhileMissing.insert(said.toStdString());
        if (said.startsWith(QStringLiteral("Waiting for")))
            waitsSaid.insert(said.toStdString());
    }
    // The join's notice says so too, never that the folder held nothing.
    bool joinNotice = false;
    for (const SyncNotice& notice : b->sync->recentNotices()) {
        if (notice.title != QStringLiteral("Folder Sync Is On"))
            continue;
        joinNotice = true;
        EXPECT_FALSE(notice.message.contains(QStringLiteral("no synced data"))) << notice.message.toStdString();
        EXPECT_FALSE(notice.message.contains(QStringLiteral("nothing to send"))) << notice.message.toStdString();
        EXPECT_TRUE(notice.message.contains(QStringLiteral("waiting for"))) << notice.message.toStdString();
    }
    EXPECT_TRUE(joinNotice);
    EXPECT_FALSE(missesSome()) << b->sync->reporting().statusText().toStdString();
    EXPECT_EQ(saidWhileMissing, std::set<std::string>());
    EXPECT_FALSE(waitsSaid.empty()) << "C said what it waits for";
    for (const std::string& said : waitsSaid)
        EXPECT_TRUE(QString::fromStdString(said).contains(QStringLiteral("from the other computer"))) << said;
    syncBoth();
    EXPECT_EQ(names(b->store), names(a->store));
    EXPECT_EQ(swims(b->store), swims(a->store));
    EXPECT_EQ(differences(), "");
    EXPECT_TRUE(b->sync->reporting().statusText().startsWith(QStringLiteral("Up to date")))
        << b->sync->reporting().statusText().toStdString();
}

// What B edits of the team A's lost save changed, over the version before
// that save.
enum class PeerEdit {
    none,                      // nothing: A's save only goes again
    sameAthleteOtherField,     // the athlete A renamed, another of its fields
    otherAthleteOfTheSameTeam, // another athlete of that team
};

struct LostSaveRow {
    const char* name;
    PeerEdit peer;
    // A runs while the service sets the folder back and B edits; else A is
    // closed meanwhile and starts once B's edit is in the folder.
    bool aRunning;
    // B's save comes after A's lost one in the folders' order of changes
    // (B has made more changes than A); else before it.
    bool peerLater = false;
};

// The highest change counter in the computer's own change logs.
qint64 highestOwnCounter(const QByteArray& logs)
{
    qint64 highest = 0;
    for (const QByteArray& line : logs.split('\n')) {
        if (const auto entry = parseFolderLogLine(line))
            highest = std::max(highest, entry->counter);
    }
    return highest;
}

class FolderServiceLostSaveTest : public FolderServiceTest, public testing::WithParamInterface<LostSaveRow> {};

// A renames an athlete, its save reaches its copy of the folder, and the
// service sets that copy back to before the save (its log line and record
// file gone) before B has seen it. B, which was closed meanwhile, then
// edits the same team over the version before A's save. Whether A ran
// through it or starts only now, A's edit is merged into B's version field
// by field, as concurrent edits of one team are, and sent: both edits end
// on both computers, with no edit given up as replaced and nothing left to
// send.
TEST_P(FolderServiceLostSaveTest, ALostOwnSaveIsMergedIntoThePeersNewerVersion)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    // Two athletes of one team: the team's record carries both.
    QUuid x, y;
    {
        std::map<QUuid, std::vector<QUuid>> byTeam;
        for (const Athlete& one : a->store.db().athletes) {
            if (one.teamID)
                byTeam[*one.teamID].push_back(one.id);
        }
        for (const auto& [team, athletes] : byTeam) {
            if (athletes.size() >= 2) {
                x = athletes[0];
                y = athletes[1];
                break;
            }
        }
    }
    ASSERT_FALSE(x.isNull()) << "a team of two athletes in the fixture";
    const auto athleteOf = [](const DatabaseStore& store, const QUuid& id) -> std::optional<Athlete> {
        for (const Athlete& one : store.db().athletes) {
            if (one.id == id)
                return one;
        }
        return std::nullopt;
    };
    const auto edit = [](Computer& c, const QUuid& id, const std::function<void(Athlete&)>& change) {
        return c.store.mutate(QStringLiteral("Edit"), [&](TeamDatabase& db) {
            for (Athlete& one : db.athletes) {
                if (one.id == id)
                    change(one);
            }
        });
    };
    // B's counter past A's: every swim's time edited on B, as often as it
    // takes, each round synced to A.
    if (GetParam().peerLater) {
        for (int round = 0; round < 20 && highestOwnCounter(ownLogs(*b)) <= highestOwnCounter(ownLogs(*a)) + 1;
             ++round) {
            const QByteArray before = ownLogs(*b);
            ASSERT_TRUE(b->store.mutate(QStringLiteral("Times"), [](TeamDatabase& db) {
                for (SwimResult& swim : db.results)
                    swim.time += 0.01;
            }));
            for (int i = 0; i < 60 && (ownLogs(*b) == before || !idle()); ++i)
                run(500ms);
        }
        syncBoth();
        ASSERT_GT(highestOwnCounter(ownLogs(*b)), highestOwnCounter(ownLogs(*a)) + 1);
        ASSERT_EQ(differences(), "");
    }
    const QString fromA = QStringLiteral("Renamed On A");
    const QString fromB = QStringLiteral("Edited On B");
    const std::optional<Athlete> xBefore = athleteOf(a->store, x);
    const std::optional<Athlete> yBefore = athleteOf(a->store, y);
    ASSERT_TRUE(xBefore && yBefore);

    // B closed: it never sees A's save.
    b->sync->saveStateAndWait();
    b->sync.reset();
    syncFilesQueue().waitUntilIdle();
    service->pause(true);
    const auto beforeSave = filesUnder(a->folder);
    editAndSave(*a, x, fromA);
    if (HasFatalFailure())
        return;
    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    run(2000ms);
    ASSERT_EQ(athleteOf(a->store, x)->firstName, fromA);
    if (!GetParam().aRunning) {
        a->sync->saveStateAndWait();
        a->sync.reset();
        syncFilesQueue().waitUntilIdle();
        folder_cloud_store::forgetIndexesUnder(a->folder);
    }
    for (const auto& [name, bytes] : filesUnder(a->folder)) {
        if (!beforeSave.count(name))
            putFile(a->folder, name, std::nullopt);
    }
    for (const auto& [name, bytes] : beforeSave)
        putFile(a->folder, name, bytes);
    ASSERT_EQ(filesUnder(a->folder), beforeSave) << "A's copy set back to before its save";

    // B starts and edits over the version before A's save, in its own copy
    // of the folder; A, if it runs, meets the setback in its own meanwhile.
    // Until nothing waits to be sent, then a fetch on B: the service still
    // carries nothing.
    const auto settleApart = [&] {
        for (int i = 0; i < 60 && !idle(); ++i)
            run(500ms);
        (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
        run(2000ms);
        for (int i = 0; i < 60 && !idle(); ++i)
            run(500ms);
    };
    startEngine(*b);
    for (int i = 0; i < 40 && !(b->sync->engine() && b->sync->meta().firstMergeDone); ++i)
        run(250ms);
    ASSERT_TRUE(b->sync->engine());
    settleApart();
    switch (GetParam().peer) {
    case PeerEdit::none:
        break;
    case PeerEdit::sameAthleteOtherField:
        ASSERT_TRUE(edit(*b, x, [&](Athlete& one) { one.middleName = fromB; }));
        break;
    case PeerEdit::otherAthleteOfTheSameTeam:
        ASSERT_TRUE(edit(*b, y, [&](Athlete& one) { one.lastName = fromB; }));
        break;
    }
    settleApart();
    ASSERT_EQ(athleteOf(b->store, x)->firstName, xBefore->firstName) << "B edited without A's save";
    service->pause(false);
    service->settle();
    if (!GetParam().aRunning)
        startEngine(*a);
    ASSERT_TRUE(a->sync->engine());
    syncBoth();
    syncBoth();

    for (Computer* c : {a.get(), b.get()}) {
        SCOPED_TRACE(c->name.toStdString());
        const std::optional<Athlete> xNow = athleteOf(c->store, x);
        const std::optional<Athlete> yNow = athleteOf(c->store, y);
        ASSERT_TRUE(xNow && yNow);
        EXPECT_EQ(xNow->firstName, fromA) << "A's edit";
        switch (GetParam().peer) {
        case PeerEdit::none:
            EXPECT_EQ(xNow->middleName, xBefore->middleName);
            EXPECT_EQ(yNow->lastName, yBefore->lastName);
            break;
        case PeerEdit::sameAthleteOtherField:
            EXPECT_EQ(xNow->middleName, fromB) << "B's edit";
            break;
        case PeerEdit::otherAthleteOfTheSameTeam:
            EXPECT_EQ(yNow->lastName, fromB) << "B's edit";
            break;
        }
        EXPECT_EQ(replacedEdits(*c->sync), 0) << replacedEditsText(*c->sync);
        EXPECT_FALSE(c->sync->reporting().statusText().contains(QStringLiteral("Waiting")))
            << c->sync->reporting().statusText().toStdString();
        EXPECT_EQ(changesLeftToSend(*c), 0);
    }
    EXPECT_EQ(differences(), "");
    EXPECT_FALSE(reportedStrayHold);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderServiceLostSaveTest,
    testing::Values(
        LostSaveRow{"NoPeerEditClosed", PeerEdit::none, false},
        LostSaveRow{"NoPeerEditRunning", PeerEdit::none, true},
        LostSaveRow{"SameAthleteOtherFieldClosed", PeerEdit::sameAthleteOtherField, false},
        LostSaveRow{"SameAthleteOtherFieldRunning", PeerEdit::sameAthleteOtherField, true},
        LostSaveRow{"OtherAthleteOfTheSameTeamClosed", PeerEdit::otherAthleteOfTheSameTeam, false},
        LostSaveRow{"OtherAthleteOfTheSameTeamRunning", PeerEdit::otherAthleteOfTheSameTeam, true},
        LostSaveRow{"SameAthleteOtherFieldLaterClosed", PeerEdit::sameAthleteOtherField, false, true},
        LostSaveRow{"SameAthleteOtherFieldLaterRunning", PeerEdit::sameAthleteOtherField, true, true},
        LostSaveRow{"OtherAthleteOfTheSameTeamLaterClosed", PeerEdit::otherAthleteOfTheSameTeam, false, true},
        LostSaveRow{"OtherAthleteOfTheSameTeamLaterRunning", PeerEdit::otherAthleteOfTheSameTeam, true, true}),
    [](const testing::TestParamInfo<LostSaveRow>& info) { return std::string(info.param.name); });

// While B is offline, A's data is erased from the folder and A turns sync
// on again over it: the zone is deleted and made again between two of B's
// fetches. B meets the deletion as the removal of the folder's data (sync
// off, everything on B unchanged), never as the deletion of each team
// and swim older than the new zone.
TEST_F(FolderServiceTest, AZoneDeletedAndRemadeWhileBIsOfflineDeletesNothingOnB)
{
    joinBoth();
    if (HasFatalFailure())
        return;
    const auto namesBefore = names(b->store);
    const auto swimsBefore = swims(b->store);
    ASSERT_FALSE(swimsBefore.empty());

    service->pause(true);
    a->sync.reset();
    syncFilesQueue().waitUntilIdle();
    const CloudZoneID ours{QString::fromLatin1(MacCloudSync::zoneName)};
    const FolderCloudStore onA(a->folder, QStringLiteral("Production"), a->computerID);
    onA.modifyZones({}, {ours});
    onA.modifyZones({ours}, {});
    service->pause(false);
    service->settle();

    (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
    for (int i = 0; i < 40 && b->sync->isEnabled(); ++i)
        run(500ms);
    EXPECT_EQ(names(b->store), namesBefore) << "no athlete or team deleted on B";
    EXPECT_EQ(swims(b->store), swimsBefore) << "no swim deleted on B";
    EXPECT_FALSE(b->sync->isEnabled()) << "the removal is met as a removal";
    ASSERT_TRUE(b->sync->notice().has_value());
    EXPECT_TRUE(b->sync->notice()->message.contains(QStringLiteral("unchanged")))
        << b->sync->notice()->message.toStdString();
    EXPECT_FALSE(reportedStrayHold);
}

// A and B turn sync on over one empty folder while the service has not
// brought either computer's account file, nor its database log (which
// says what account it joined), to the other: each makes an account of its
// own. Once the files meet, both computers name the same one, sync stays
// on on both (no switch of accounts), and each holds every athlete and
// swim of both.
TEST_F(FolderServiceTest, TwoAccountsMadeAtOnceBecomeOneWithEveryRecordKept)
{
    service->withhold([](const QString& relative) {
        const QString name = QFileInfo(relative).fileName();
        return name.startsWith(QStringLiteral("account")) || name.startsWith(QStringLiteral("database-"));
    });
    const QString fileA = pathIn(QStringLiteral("A.rurozu"));
    writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
    a->store.files().openDatabase(fileA);
    TeamDatabase dbB = DatabaseStore::newDatabase();
    Team team;
    team.name = QStringLiteral("Otters");
    team.code = QStringLiteral("OTT");
    dbB.teams.append(team);
    Athlete onlyOnB;
    onlyOnB.teamID = team.id;
    onlyOnB.firstName = QStringLiteral("Bea");
    onlyOnB.lastName = QStringLiteral("Otter");
    dbB.athletes.append(onlyOnB);
    b->store.files().openDatabase(writeDatabase(dbB, QStringLiteral("B.rurozu")));
    const auto namesOfA = names(a->store);
    const auto swimsOfA = swims(a->store);
    ASSERT_FALSE(swimsOfA.empty());

    startEngine(*a);
    startEngine(*b);
    turnOn(*a);
    if (HasFatalFailure())
        return;
    turnOn(*b);
    if (HasFatalFailure())
        return;
    const FolderCloudStore onA(a->folder, QStringLiteral("Production"), a->computerID);
    const FolderCloudStore onB(b->folder, QStringLiteral("Production"), b->computerID);
    const QString accountOfA = onA.account().userRecordName;
    const QString accountOfB = onB.account().userRecordName;
    ASSERT_FALSE(accountOfA.isEmpty());
    ASSERT_FALSE(accountOfB.isEmpty());
    ASSERT_NE(accountOfA, accountOfB) << "each computer made an account of its own";

    service->release();
    syncBoth();
    syncBoth();

    const CloudAccount accountNow = onA.account();
    EXPECT_EQ(onB.account().userRecordName, accountNow.userRecordName);
    EXPECT_TRUE(accountNow.userRecordName == accountOfA || accountNow.userRecordName == accountOfB);
    for (Computer* c : {a.get(), b.get()}) {
        ASSERT_TRUE(c->sync->isEnabled()) << c->name.toStdString() << " still syncs";
        ASSERT_NE(c->sync->engine(), nullptr);
        EXPECT_EQ(c->sync->engine()->state().lastAccount, std::optional(accountNow.userRecordName))
            << c->name.toStdString();
    }
    auto everyName = namesOfA;
    everyName[onlyOnB.id] = onlyOnB.firstName;
    EXPECT_EQ(names(a->store), everyName);
    EXPECT_EQ(names(b->store), everyName);
    EXPECT_EQ(swims(a->store), swimsOfA);
    EXPECT_EQ(swims(b->store), swimsOfA);

    // Edits go on both ways under the one account.
    editAndSave(*b, onlyOnB.id, QStringLiteral("Bee"));
    syncBoth();
    EXPECT_EQ(names(a->store).at(onlyOnB.id), QStringLiteral("Bee"));
}

// Two hundred random steps: A and B edit athletes of their own (all in one
// team record, so their saves meet and merge athlete by athlete), B adds
// swims and meets with swims in them, A deletes swims, and now and then A's
// edit of an athlete waits unsent while B's later edit of the same one
// reaches A's copy of the folder. After every step that settles and at the
// end both hold the same databases field by field, and each of those
// conflicts keeps A's version under Replaced Edits. Swims whose event slot
// or entry the two computers read apart go back and forth on the way: they
// must neither bring back a swim deleted meanwhile nor count as anyone's
// replaced edit. QVL_SEED=<n> replays a run; a failure prints its seed.
TEST_F(FolderServiceTest, RandomEditsDeletionsAndConflictsConvergeWithNothingLost)
{
    SCOPED_TRACE(testing::Message() << "seed " << seed << " (QVL_SEED=" << seed << " repeats it)");
    std::mt19937 random(seed);
    const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };

    joinBoth();
    if (HasFatalFailure())
        return;
    // Now and then a record file comes long after the log that names it,
    // a changed file (a log too) loses to its older version, a file goes
    // from one side for a while, and the service leaves a temporary.
    service->holdBackRecordFiles(10, 20);
    service->keepOlderNowAndThen(3);
    service->deleteAndRestore(3, 10);
    service->leaveTemporaries(5);

    // Each computer edits athletes of its own, so that two edits of one
    // athlete meet only in the conflicts made on purpose below.
    std::vector<QUuid> athletesOfA, athletesOfB;
    for (const auto& [id, name] : names(a->store))
        ((athletesOfA.size() <= athletesOfB.size()) ? athletesOfA : athletesOfB).push_back(id);
    ASSERT_FALSE(athletesOfA.empty());
    ASSERT_FALSE(athletesOfB.empty());
    ASSERT_FALSE(a->store.db().results.isEmpty());
    const SwimResult model = a->store.db().results.first();
    // B's copy of the fixture's meet, without its entries, and its swims:
    // what a meet B adds is made of (its events then have swims and no
    // entries).
    ASSERT_EQ(b->store.db().meets.size(), 1);
    const Meet modelMeet = b->store.db().meets.first();
    std::vector<SwimResult> modelSwims;
    for (const SwimResult& swim : b->store.db().results) {
        if (swim.meetID == modelMeet.id && !swim.isRelay)
            modelSwims.push_back(swim);
    }
    int meetsOfB = 0;

    std::map<QUuid, QString> expectedNames = names(a->store);
    std::set<QUuid> expectedSwims = swims(a->store);
    int conflicts = 0;
    for (int step = 0; step < 200; ++step) {
        const QString mark = QString::number(step);
        switch (pick(10)) {
        case 0:
        case 1:
        case 2: {
            const QUuid athlete = athletesOfA[pick(int(athletesOfA.size()))];
            ASSERT_TRUE(rename(a->store, athlete, QStringLiteral("A") + mark));
            expectedNames[athlete] = QStringLiteral("A") + mark;
            break;
        }
        case 3:
        case 4:
        case 5: {
            const QUuid athlete = athletesOfB[pick(int(athletesOfB.size()))];
            ASSERT_TRUE(rename(b->store, athlete, QStringLiteral("B") + mark));
            expectedNames[athlete] = QStringLiteral("B") + mark;
            break;
        }
        case 6: {
            // B adds a swim.
            SwimResult swim = model;
            swim.id = QUuid::createUuid();
            swim.time = model.time + 1.0 + step;
            ASSERT_TRUE(b->store.mutate(QStringLiteral("Swim"), [&swim](TeamDatabase& db) { db.results.append(swim); }));
            expectedSwims.insert(swim.id);
            break;
        }
        case 7: {
            // A deletes a swim that has reached it.
            const std::set<QUuid> here = swims(a->store);
            std::vector<QUuid> candidates;
            for (const QUuid& id : here) {
                if (expectedSwims.count(id) && id != model.id)
                    candidates.push_back(id);
            }
            if (candidates.empty())
                break;
            const QUuid gone = candidates[pick(int(candidates.size()))];
            ASSERT_TRUE(a->store.mutate(QStringLiteral("Delete"), [&gone](TeamDatabase& db) {
                db.results.removeIf([&gone](const SwimResult& swim) { return swim.id == gone; });
            }));
            expectedSwims.erase(gone);
            deletedOnA.insert(gone);
            break;
        }
        case 8: {
            // A conflict: A's edit has not gone up when B's later edit of
            // the same athlete reaches A's copy of the folder.
            syncBoth();
            // Settled: the two databases alike field by field, every swim
            // and entry in the same meet and event, the meets' events one
            // list.
            if (const std::string apart = differences(); !apart.empty())
                ADD_FAILURE() << "step " << step << ": " << apart;
            const QUuid athlete = athletesOfA[pick(int(athletesOfA.size()))];
            a->sync->engine()->setAutomaticallySync(false);
            ASSERT_TRUE(rename(a->store, athlete, QStringLiteral("A") + mark));
            run(2000ms);
            editAndSave(*b, athlete, QStringLiteral("B") + mark);
            if (HasFatalFailure())
                return;
            service->settle();
            (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
            run(2000ms);
            a->sync->engine()->setAutomaticallySync(true);
            expectedNames[athlete] = QStringLiteral("B") + mark;
            ++conflicts;
            break;
        }
        case 9: {
            // B adds a meet of its own with swims in it: the service brings
            // their files in any order, the meet's often after the swims
            // that name it, and A must place every swim in that meet.
            if (meetsOfB >= 6)
                break;
            ++meetsOfB;
            Meet meet = modelMeet;
            meet.id = QUuid::createUuid();
            meet.name = QStringLiteral("Meet of B ") + mark;
            std::map<QUuid, QUuid> newEvents;
            for (MeetEvent& event : meet.events) {
                const QUuid fresh = QUuid::createUuid();
                newEvents[event.id] = fresh;
                event.id = fresh;
            }
            std::vector<SwimResult> added;
            for (const SwimResult& from : modelSwims) {
                SwimResult swim = from;
                swim.id = QUuid::createUuid();
                swim.meetID = meet.id;
                if (swim.eventID && newEvents.contains(*swim.eventID))
                    swim.eventID = newEvents.at(*swim.eventID);
                swim.time = from.time + 0.01 * step;
                added.push_back(swim);
                expectedSwims.insert(swim.id);
            }
            ASSERT_TRUE(b->store.mutate(QStringLiteral("Meet"), [&](TeamDatabase& db) {
                db.meets.append(meet);
                for (const SwimResult& swim : added)
                    db.results.append(swim);
            }));
            break;
        }
        default:
            break;
        }
        run(250ms);
    }
    syncBoth();
    syncBoth();

    EXPECT_EQ(names(a->store), expectedNames);
    EXPECT_EQ(names(b->store), expectedNames);
    EXPECT_EQ(swims(a->store), expectedSwims);
    EXPECT_EQ(swims(b->store), expectedSwims);
    EXPECT_EQ(differences(), "");
    EXPECT_TRUE(holdersOf(*a).empty() && holdersOf(*b).empty()) << "no holder meet";
    // A line of A's that the service dropped puts A's edit off until A sends
    // it again, and it may then meet an edit B made meanwhile: a true
    // conflict, one at most for each older version the service kept.
    EXPECT_GE(replacedEdits(*a->sync), conflicts)
        << "each conflict keeps A's version under Replaced Edits; A keeps " << replacedEditsText(*a->sync);
    EXPECT_LE(replacedEdits(*a->sync), conflicts + service->olderKept())
        << "no Replaced Edits copy but of a conflict; A keeps " << replacedEditsText(*a->sync);
    service->settle();
    EXPECT_TRUE(filesUnder(a->folder) == filesUnder(b->folder)) << "the service carried everything";
    std::printf("seed %u: %d conflicts, %d conflicted copies, %d partial deliveries, %d files held back, %d older "
                "versions kept, %d files deleted and restored and %d temporaries left by the service\n",
                seed, conflicts, service->conflictedCopies(), service->partialDeliveries(), service->heldBack(),
                service->olderKept(), service->deletedAndRestored(), service->temporariesLeft());
}

} // namespace engine_folder_service_test
