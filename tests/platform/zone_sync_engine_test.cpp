/*
 * Runs zone sync engines against a cloud database kept in a temporary folder and checks what they
 * send, fetch, report and retry. folderA and folderB act as two computers on one directory: a
 * change added to an engine on A is packed by its delegate, written to the folder, and reaches an
 * engine on B as events. The delegates keep the events they get and build records from their
 * payloads. Timed sends and retries wait for the manual scheduler, while file work takes real
 * time, so tests advance the clock and then pump or settle. Wrappers around a folder add failures,
 * delays, counts or repeated pages.
 */
#include "platform/cloud/faulty_cloud_database.h"
#include "platform/cloud/folder/folder_cloud_database.h"
#include "platform/cloud/zone_sync_engine.h"

#include "common/manual_scheduler.h"
#include "common/qstring_printer.h"
#include "platform/task_runner.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zone_sync_engine_test {

using namespace qvl;
using namespace std::chrono_literals;
using Kind = ZoneSyncEvent::Kind;
using qvl::test::ManualScheduler;
using qvl::test::pumpUntil;
using qvl::test::runTask;

// SetUp creates this zone in the folder, so tests that make zones of their own count one more: 200
// become 201.
const CloudZoneID zone{QStringLiteral("CoachData")};

CloudRecordID rid(const QString& name)
{
    return {zone, name};
}

// Names the record without its content. The delegate is asked for that when a batch is made, so
// the payload has to be in place by then, not when the change is added.
PendingRecordZoneChange saveOf(const QString& name)
{
    return {PendingRecordZoneChange::Kind::save, rid(name)};
}

PendingRecordZoneChange deleteOf(const QString& name)
{
    return {PendingRecordZoneChange::Kind::deleteRecord, rid(name)};
}

class Delegate;
// Declared ahead because the class calls it, and defined after the class because it reads the
// delegate's payloads.
Task<std::optional<CloudRecord>> provide(Delegate* delegate, CloudRecordID id);

// Records every event and packs records from the payloads it was given.
class Delegate : public ZoneSyncDelegate {
public:
    Task<void> handleEvent(ZoneSyncEvent event, ZoneSyncEngine&) override
    {
        // Never suspends, so events are listed in the order in which the engine hands them over.
        events.push_back(std::move(event));
        co_return;
    }
    Task<std::optional<ZoneSyncBatch>> nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                 ZoneSyncEngine&) override
    {
        // Not a coroutine itself: it passes `this` on as a parameter, which provide() keeps in its
        // own frame, so no running task depends on the lambda's captures.
        ZoneSyncRecordProvider provider = [this](CloudRecordID id) { return provide(this, id); };
        // Awaited here and not just passed on, so that `pending` and `provider` live in this frame
        // until the batch is made.
        co_return co_await makeZoneSyncBatch(pending, provider);
    }

    QList<Kind> kinds() const
    {
        QList<Kind> out;
        for (const auto& e : events)
            out << e.kind;
        return out;
    }
    // Returns copies, so a result stays valid when further events arrive or `events` is cleared.
    QList<ZoneSyncEvent> eventsOf(Kind kind) const
    {
        QList<ZoneSyncEvent> out;
        for (const auto& e : events)
            if (e.kind == kind)
                out << e;
        return out;
    }

    // Keyed by record name alone, without the zone. A name missing here means that the delegate
    // has no record to give.
    std::map<QString, QByteArray> payloads;
    QList<ZoneSyncEvent> events;
};

Task<std::optional<CloudRecord>> provide(Delegate* delegate, CloudRecordID id)
{
    const auto it = delegate->payloads.find(id.recordName);
    // No record is an answer of its own, not an error: the engine leaves such a change pending and
    // asks for it again later.
    if (it == delegate->payloads.end())
        co_return std::nullopt;
    CloudRecord record(id, QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payload"), it->second);
    co_return record;
}

class ZoneSyncEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp also keeps the test's body from running, so no test works on a
        // folder that was never made.
        ASSERT_TRUE(dir.isValid());
        folderA = std::make_unique<FolderCloudDatabase>(dir.path(), QStringLiteral("Production"), scheduler);
        folderB = std::make_unique<FolderCloudDatabase>(dir.path(), QStringLiteral("Production"), scheduler);
        const QList<CloudZoneID> zones{zone};
        // Only A sets up the account and the zone; B finds both in the shared directory.
        runTask(scheduler, folderA->accountForTurningOn());
        runTask(scheduler, folderA->modifyZones(zones, {}));
    }
    void TearDown() override { setDiagnosticsSink({}); }

    // Members are destroyed in reverse order, so the directory outlasts the databases working in
    // it and the scheduler they refer to. Engines are locals of the tests and are gone before any
    // of these.
    QTemporaryDir dir;
    ManualScheduler scheduler;
    std::unique_ptr<FolderCloudDatabase> folderA;
    std::unique_ptr<FolderCloudDatabase> folderB;
    Delegate delegateA;
    Delegate delegateB;
};

TEST_F(ZoneSyncEngineTest, SaveAddedOnOneComputerReachesTheOthersFetchASecondLater)
{
    ZoneSyncEngine a(*folderA, std::nullopt, delegateA, scheduler);
    ZoneSyncEngine b(*folderB, std::nullopt, delegateB, scheduler);
    // Keeps B from fetching by itself, so its events come from the two explicit fetches alone.
    b.setAutomaticallySync(false);
    delegateA.payloads[QStringLiteral("athletes_1")] = "swimmer";
    a.addPendingRecordZoneChanges({saveOf(QStringLiteral("athletes_1"))});

    // One millisecond short of the delay; together with the 1 ms further down this fixes the wait
    // at exactly one second.
    scheduler.advance(999ms);
    qvl::test::settle(scheduler);
    EXPECT_TRUE(delegateA.events.isEmpty()) << "nothing is sent before a second has passed";
    scheduler.advance(1ms);
    // Time has started the send, but the folder's work still has to finish, so the test pumps
    // until the change has left the list.
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return a.pendingRecordZoneChanges().isEmpty(); }));
    ASSERT_EQ(delegateA.eventsOf(Kind::sentRecordZoneChanges).size(), 1);
    runTask(scheduler, b.fetchChanges());
    const auto fetched = delegateB.eventsOf(Kind::fetchedRecordZoneChanges);
    ASSERT_EQ(fetched.size(), 1);
    ASSERT_EQ(fetched[0].modifications.size(), 1);
    EXPECT_EQ(*fetched[0].modifications[0].field(QStringLiteral("payload")), CloudValue(QByteArray("swimmer")));

    // A deletion on A reaches B's next fetch the same way.
    a.addPendingRecordZoneChanges({deleteOf(QStringLiteral("athletes_1"))});
    scheduler.advance(1000ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return a.pendingRecordZoneChanges().isEmpty(); }));
    runTask(scheduler, b.fetchChanges());
    const auto second = delegateB.eventsOf(Kind::fetchedRecordZoneChanges);
    // B's events were not cleared in between, so the second fetch is entry 1.
    ASSERT_EQ(second.size(), 2);
    EXPECT_EQ(second[1].deletions, QList<CloudRecordID>{rid(QStringLiteral("athletes_1"))});
}

// Changes added while the engine does not sync by itself go out once it
// does again, as if added then; nothing else may ever come to start a send.
TEST_F(ZoneSyncEngineTest, ChangesAddedWhileNotSyncingByItselfGoOutWhenItDoesAgain)
{
    ZoneSyncEngine a(*folderA, std::nullopt, delegateA, scheduler);
    a.setAutomaticallySync(false);
    delegateA.payloads[QStringLiteral("athletes_1")] = "swimmer";
    a.addPendingRecordZoneChanges({saveOf(QStringLiteral("athletes_1"))});
    // Five times the usual delay, so a send that was merely put off would have happened by now.
    scheduler.advance(5000ms);
    qvl::test::settle(scheduler);
    ASSERT_EQ(a.pendingRecordZoneChanges().size(), 1) << "nothing goes while it does not sync by itself";

    // The second counts from here and not from the addition: 999 ms later the change is still
    // waiting, although it was added almost six seconds ago.
    a.setAutomaticallySync(true);
    scheduler.advance(999ms);
    qvl::test::settle(scheduler);
    EXPECT_EQ(a.pendingRecordZoneChanges().size(), 1) << "a second later, as for an addition";
    scheduler.advance(1ms);
    EXPECT_TRUE(pumpUntil(scheduler, [&] { return a.pendingRecordZoneChanges().isEmpty(); }));
    EXPECT_EQ(delegateA.eventsOf(Kind::sentRecordZoneChanges).size(), 1);

    // Turned on again with nothing pending: no round at all.
    a.setAutomaticallySync(false);
    a.setAutomaticallySync(true);
    scheduler.advance(2000ms);
    qvl::test::settle(scheduler);
    // The one round counted is that of the real send above; a round started for an empty list
    // would make it two.
    EXPECT_EQ(delegateA.eventsOf(Kind::willSendChanges).size(), 1);
}

TEST_F(ZoneSyncEngineTest, ChangesAnnouncedByTheFolderAreFetchedBySelf)
{
    ZoneSyncEngine b(*folderB, std::nullopt, delegateB, scheduler);
    runTask(scheduler, b.fetchChanges()); // B follows the zone from now on
    delegateB.events.clear();

    // Another computer writes; B's folder watcher announces it a second
    // later and B fetches without being asked.
    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"));
    // Written straight through a store of its own, so neither folderA nor an engine takes part in
    // the change.
    CloudRecord record(rid(QStringLiteral("meets_1")), QStringLiteral("CoachItem"));
    record.setField(QStringLiteral("payload"), QByteArray("m"));
    peer.modifyRecords({record}, {}, scheduler.currentDateTime());
    // The watcher notices the file in real time and only then sets a timer. Advancing the clock
    // before that timer exists would leave it a full second away.
    ASSERT_TRUE(pumpUntil(scheduler, [this] { return scheduler.pendingCount() > 0; }));
    qvl::test::settle(scheduler);
    scheduler.advance(1000ms);
    ASSERT_TRUE(pumpUntil(scheduler, [this] { return !delegateB.eventsOf(Kind::didFetchChanges).isEmpty(); }));
    // Read only after didFetchChanges, when the round's events are complete.
    const auto fetched = delegateB.eventsOf(Kind::fetchedRecordZoneChanges);
    ASSERT_EQ(fetched.size(), 1);
    EXPECT_EQ(fetched[0].modifications[0].recordID(), rid(QStringLiteral("meets_1")));
}

TEST_F(ZoneSyncEngineTest, IdenticalChangesAreKeptOnceInOrder)
{
    ZoneSyncEngine engine(*folderA, std::nullopt, delegateA, scheduler);
    engine.setAutomaticallySync(false);
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("x")), saveOf(QStringLiteral("y")),
                                        saveOf(QStringLiteral("x")), deleteOf(QStringLiteral("z"))});
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("y"))});
    // The second save of x and the later save of y match entries already there, so neither adds an
    // entry nor moves one.
    EXPECT_EQ(engine.pendingRecordZoneChanges(),
              (QList<PendingRecordZoneChange>{saveOf(QStringLiteral("x")), saveOf(QStringLiteral("y")),
                                              deleteOf(QStringLiteral("z"))}));
    // The other kind of change for a record takes the place of the first.
    engine.addPendingRecordZoneChanges({deleteOf(QStringLiteral("x"))});
    // The deletion of x does not take over the old place: the save goes from the front and the
    // deletion joins at the end.
    EXPECT_EQ(engine.pendingRecordZoneChanges(),
              (QList<PendingRecordZoneChange>{saveOf(QStringLiteral("y")), deleteOf(QStringLiteral("z")),
                                              deleteOf(QStringLiteral("x"))}));
    engine.removePendingRecordZoneChanges({saveOf(QStringLiteral("y"))});
    EXPECT_EQ(engine.pendingRecordZoneChanges().size(), 2);
    // Within one call each change counts in turn: a save then a deletion of
    // one record leaves the deletion, at the end.
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("w")), deleteOf(QStringLiteral("w")),
                                        saveOf(QStringLiteral("z")), deleteOf(QStringLiteral("q")),
                                        saveOf(QStringLiteral("q"))});
    // From z and x, both deletions: w is saved then deleted, which leaves its deletion; the save
    // of z replaces its deletion and moves to the end; q is deleted then saved, which leaves the
    // save. That makes four entries.
    EXPECT_EQ(engine.pendingRecordZoneChanges(),
              (QList<PendingRecordZoneChange>{deleteOf(QStringLiteral("x")), deleteOf(QStringLiteral("w")),
                                              saveOf(QStringLiteral("z")), saveOf(QStringLiteral("q"))}));
    // The engine's own lists given back to it: everything goes, and nothing
    // is read after it was freed.
    engine.addPendingRecordZoneChanges(engine.pendingRecordZoneChanges());
    // Every entry is identical to one already there, so the list keeps its four.
    EXPECT_EQ(engine.pendingRecordZoneChanges().size(), 4);
    engine.removePendingRecordZoneChanges(engine.pendingRecordZoneChanges());
    EXPECT_TRUE(engine.pendingRecordZoneChanges().isEmpty());
    engine.addPendingZoneSaves({CloudZoneID{QStringLiteral("one")}, CloudZoneID{QStringLiteral("two")}});
    engine.removePendingZoneSaves(engine.pendingZoneSaves());
    EXPECT_TRUE(engine.pendingZoneSaves().isEmpty());
}

TEST_F(ZoneSyncEngineTest, SerializationRoundTripsAndGarbageStartsEmpty)
{
    QByteArray saved;
    ZoneSyncState before;
    {
        ZoneSyncEngine engine(*folderA, std::nullopt, delegateA, scheduler);
        engine.setAutomaticallySync(false);
        // Fetched first, so that the state to be saved holds an account and a zone token and not
        // just pending changes.
        runTask(scheduler, engine.fetchChanges());
        // A slash and a letter outside ASCII must both come back unchanged from the saved form.
        engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("a/b")), deleteOf(QStringLiteral("ü"))});
        engine.addPendingZoneSaves({CloudZoneID{QStringLiteral("Other")}});
        before = engine.state();
        saved = engine.serialization();
    }
    EXPECT_TRUE(before.lastAccount.has_value());
    EXPECT_EQ(before.zoneTokens.size(), 1u);
    // Made from the bytes alone, after the first engine has gone.
    ZoneSyncEngine restored(*folderA, saved, delegateA, scheduler);
    EXPECT_EQ(restored.state(), before);

    QStringList diagnostics;
    setDiagnosticsSink([&diagnostics](const QString& m) { diagnostics << m; });
    // Three kinds of unusable input: no JSON at all, a saved state cut in half, and valid JSON
    // that is not a state the engine accepts. Each gives an empty state and one diagnostic, hence
    // three below.
    for (const QByteArray& garbage : {QByteArray("not json"), saved.left(saved.size() / 2), QByteArray("{\"v\":2}")}) {
        ZoneSyncEngine fresh(*folderA, garbage, delegateA, scheduler);
        EXPECT_EQ(fresh.state(), ZoneSyncState());
    }
    EXPECT_EQ(diagnostics.size(), 3);
}

TEST_F(ZoneSyncEngineTest, OneFetchReportsItsStepsInOrder)
{
    delegateA.payloads[QStringLiteral("k")] = "v";
    ZoneSyncEngine a(*folderA, std::nullopt, delegateA, scheduler);
    a.addPendingRecordZoneChanges({saveOf(QStringLiteral("k"))});
    // Sends at once and does not wait for the second an addition otherwise takes.
    runTask(scheduler, a.sendChanges());

    ZoneSyncEngine b(*folderB, std::nullopt, delegateB, scheduler);
    runTask(scheduler, b.fetchChanges());
    // Each stateUpdate follows the event whose progress it records. A delegate that stores the
    // state then already has the records; in the opposite order, a stop between the two would lose
    // them, since the next fetch starts after them.
    EXPECT_EQ(delegateB.kinds(),
              (QList<Kind>{Kind::accountChange, Kind::stateUpdate, Kind::willFetchChanges,
                           Kind::fetchedDatabaseChanges, Kind::stateUpdate, Kind::willFetchRecordZoneChanges,
                           Kind::fetchedRecordZoneChanges, Kind::stateUpdate, Kind::didFetchRecordZoneChanges,
                           Kind::didFetchChanges}));
    EXPECT_EQ(delegateB.events[0].accountChange, ZoneSyncEvent::AccountChange::signIn);
    EXPECT_FALSE(delegateB.eventsOf(Kind::didFetchRecordZoneChanges)[0].error.has_value());
    // The state of the last update is the engine's state.
    EXPECT_EQ(delegateB.eventsOf(Kind::stateUpdate).back().stateSerialization, b.serialization());
}

// A folder of 200 zones that hold nothing: a fetch round moves every
// zone's token, and hands the state over once for all of them (the last
// update holds every token), not once per zone; a round again with nothing
// new asks the database for no zone's changes (each still reported
// fetched) and hands over no more.
TEST_F(ZoneSyncEngineTest, ZonesThatBringNothingHandTheStateOverOncePerRound)
{
    QList<CloudZoneID> many;
    for (int i = 0; i < 200; ++i)
        many << CloudZoneID{QStringLiteral("Empty %1").arg(i)};
    runTask(scheduler, folderA->modifyZones(many, {}));
    // No failure is set on it: here the wrapper serves only to count the calls that pass through
    // to folderB.
    FaultyCloudDatabase counted(*folderB, scheduler);
    ZoneSyncEngine b(counted, std::nullopt, delegateB, scheduler);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first round" : "round again");
        delegateB.events.clear();
        // The counter runs on over both rounds, so each round is measured as a difference.
        const int fetchesBefore = counted.calls(FaultyCloudDatabase::Operation::fetchZoneChanges);
        runTask(scheduler, b.fetchChanges());
        // Holds in both rounds: a zone that is not asked for is still reported as fetched.
        EXPECT_EQ(delegateB.eventsOf(Kind::didFetchRecordZoneChanges).size(), 201);
        EXPECT_EQ(counted.calls(FaultyCloudDatabase::Operation::fetchZoneChanges) - fetchesBefore,
                  round == 0 ? 201 : 0);
        // The bound has nothing to do with the number of zones; one update per zone would give
        // over 200.
        EXPECT_LE(delegateB.eventsOf(Kind::stateUpdate).size(), 3);
        // Guards the next line, since back() must not be called on an empty list.
        ASSERT_FALSE(delegateB.eventsOf(Kind::stateUpdate).isEmpty());
        EXPECT_EQ(delegateB.eventsOf(Kind::stateUpdate).back().stateSerialization, b.serialization());
    }
}

// Puts a wrapper between the engine and folderA that can fail single records, delay calls, change
// the account and count calls.
class ZoneSyncFaultTest : public ZoneSyncEngineTest {
protected:
    void SetUp() override
    {
        // Must come first, because the wrapper takes a reference to the folder made there.
        ZoneSyncEngineTest::SetUp();
        faulty = std::make_unique<FaultyCloudDatabase>(*folderA, scheduler);
    }
    // As a member of the derived class it is destroyed before folderA, which it refers to.
    std::unique_ptr<FaultyCloudDatabase> faulty;
};

TEST_F(ZoneSyncFaultTest, RetryableFailuresStayPendingAndOthersAreRemoved)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    engine.setAutomaticallySync(true);
    for (const char* name : {"limited", "full", "conflict", "fine"})
        delegateA.payloads[QString::fromLatin1(name)] = "p";
    CloudError limited(CloudErrorCode::requestRateLimited, QStringLiteral("slow down"));
    // Thirty seconds, which the end of this test checks to the millisecond.
    limited.setRetryAfter(30);
    faulty->failRecord(rid(QStringLiteral("limited")), limited);
    faulty->failRecord(rid(QStringLiteral("full")), CloudError(CloudErrorCode::quotaExceeded, QStringLiteral("full")));
    faulty->failRecord(rid(QStringLiteral("conflict")),
                       CloudError(CloudErrorCode::serverRecordChanged, QStringLiteral("changed")));
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("limited")), saveOf(QStringLiteral("full")),
                                        saveOf(QStringLiteral("conflict")), saveOf(QStringLiteral("fine"))});
    runTask(scheduler, engine.sendChanges());

    // Only the error that passes with time keeps its change. A full quota or a changed server
    // record would fail the same way again, so those leave the list and are reported to the
    // delegate instead.
    EXPECT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{saveOf(QStringLiteral("limited"))});
    const auto sent = delegateA.eventsOf(Kind::sentRecordZoneChanges);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].savedRecords.size(), 1);
    QList<int> codes;
    for (const auto& [record, error] : sent[0].failedRecordSaves)
        codes << error.codeNumber();
    // In the order the changes were added: limited 7, full 25, conflict 14.
    EXPECT_EQ(codes, (QList<int>{7, 25, 14}));

    const int callsBefore = faulty->calls(FaultyCloudDatabase::Operation::modifyRecords);
    // One millisecond short of the 30 seconds the error asked for.
    scheduler.advance(29'999ms);
    qvl::test::settle(scheduler); // anything started wrongly would have called by now
    EXPECT_EQ(faulty->calls(FaultyCloudDatabase::Operation::modifyRecords), callsBefore);
    scheduler.advance(1ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); }));
    // A failure set without a count applies once, so the retry succeeds with a single further
    // call.
    EXPECT_EQ(faulty->calls(FaultyCloudDatabase::Operation::modifyRecords), callsBefore + 1);
}

TEST_F(ZoneSyncFaultTest, SendsAtMost200ChangesPerCall)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    // With automatic sync off, no timed round can add calls of its own to the three expected.
    engine.setAutomaticallySync(false);
    QList<PendingRecordZoneChange> changes;
    for (int i = 0; i < 440; ++i) {
        const QString name = QStringLiteral("r%1").arg(i);
        delegateA.payloads[name] = "p";
        changes << saveOf(name);
    }
    // The 441st change, and one the database answers with an error, as there is no such record to
    // delete.
    changes << deleteOf(QStringLiteral("never-saved"));
    engine.addPendingRecordZoneChanges(changes);
    runTask(scheduler, engine.sendChanges());
    // A change ends up in one of four lists, saved or deleted, each done or failed, so their sum
    // is the size of the call: 200 + 200 + 41 = 441.
    QList<qsizetype> perCall;
    for (const auto& e : delegateA.eventsOf(Kind::sentRecordZoneChanges))
        perCall << e.savedRecords.size() + e.failedRecordSaves.size() + e.deletedRecordIDs.size()
                       + e.failedRecordDeletes.size();
    EXPECT_EQ(perCall, (QList<qsizetype>{200, 200, 41}));
    EXPECT_EQ(faulty->calls(FaultyCloudDatabase::Operation::modifyRecords), 3);
    EXPECT_TRUE(engine.pendingRecordZoneChanges().isEmpty()) << "11 for the deletion removes it";
}

TEST_F(ZoneSyncFaultTest, ALongRetryDoesNotHoldBackChangesAddedLater)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    delegateA.payloads[QStringLiteral("slow")] = "p";
    delegateA.payloads[QStringLiteral("new")] = "p";
    CloudError limited(CloudErrorCode::requestRateLimited, QStringLiteral("slow down"));
    // Far longer than the one second a new change waits, so the two delays cannot be mixed up.
    limited.setRetryAfter(300);
    faulty->failRecord(rid(QStringLiteral("slow")), limited);
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("slow"))});
    runTask(scheduler, engine.sendChanges());
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("new"))});
    scheduler.advance(1000ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] {
        // Compared with the whole list, which checks both halves at once: the new change has gone,
        // and the limited one is still there waiting out its 300 seconds.
        return engine.pendingRecordZoneChanges() == QList<PendingRecordZoneChange>{saveOf(QStringLiteral("slow"))};
    })) << "the new change waited for the retry";
}

TEST_F(ZoneSyncFaultTest, FailuresWithoutAWaitBackOffFromOneSecond)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    delegateA.payloads[QStringLiteral("k")] = "p";
    // Carries no retry time, so the engine picks the wait itself. The count of 2 after it makes
    // the first two calls fail and the third succeed.
    faulty->failRecord(rid(QStringLiteral("k")), CloudError(CloudErrorCode::serviceUnavailable, QStringLiteral("busy")),
                       2);
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("k"))});
    runTask(scheduler, engine.sendChanges());
    const auto calls = [this] { return faulty->calls(FaultyCloudDatabase::Operation::modifyRecords); };
    EXPECT_EQ(calls(), 1);
    scheduler.advance(1000ms); // first retry after 1 s, fails again
    // A call is counted while its round is still running. Waiting for the end of the round as well
    // makes sure the next retry is planned before the clock moves on.
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return calls() == 2 && delegateA.eventsOf(Kind::didSendChanges).size() == 2; }));
    scheduler.advance(1999ms); // the next waits 2 s
    qvl::test::settle(scheduler);
    EXPECT_EQ(calls(), 2);
    scheduler.advance(1ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); }));
    // One call at the start, one after 1 s and one 2 s later, at 3 s on the scheduler's clock.
    EXPECT_EQ(calls(), 3);
}

// A change the delegate was asked for and neither gave a record for nor
// dropped: the round ends with an error that says so, and the change is
// asked for again by itself, soon at first and then less often, until it
// goes; the others of the round go at once.
TEST_F(ZoneSyncEngineTest, AChangePassedOverIsToldAndAskedForAgainUntilItGoes)
{
    ZoneSyncEngine engine(*folderA, std::nullopt, delegateA, scheduler);
    delegateA.payloads[QStringLiteral("fine")] = "p";
    // "later" has no payload, so the delegate gives no record for it, while "fine" goes out in the
    // same round.
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("later")), saveOf(QStringLiteral("fine"))});
    runTask(scheduler, engine.sendChanges());
    const auto rounds = [this] { return delegateA.eventsOf(Kind::didSendChanges); };
    ASSERT_EQ(rounds().size(), 1);
    // Checked before the error is read through the optional on the next line.
    ASSERT_TRUE(rounds()[0].error) << "a round that left a change it was asked to send said nothing";
    EXPECT_TRUE(rounds()[0].error->description().contains(QStringLiteral("1 change waiting to upload was not sent")))
        << rounds()[0].error->description().toStdString();
    EXPECT_EQ(engine.pendingRecordZoneChanges(), QList<PendingRecordZoneChange>{saveOf(QStringLiteral("later"))});
    EXPECT_EQ(engine.passedOverCount(), 1);
    // A change passed over plans its own retry; no new addition is needed to start one.
    ASSERT_TRUE(engine.nextRetryAt());

    // Asked for again after a second, then after two.
    scheduler.advance(1000ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return rounds().size() == 2; })) << "never asked for again";
    // The second wait is twice the first, so at 1999 ms there must still be only two rounds.
    scheduler.advance(1999ms);
    qvl::test::settle(scheduler);
    EXPECT_EQ(rounds().size(), 2u);
    scheduler.advance(1ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return rounds().size() == 3; }));

    // Once the delegate gives its record, it goes, and the round is clean.
    delegateA.payloads[QStringLiteral("later")] = "p";
    // After waits of 1 s and 2 s, four seconds are enough to reach the next one.
    scheduler.advance(4000ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return engine.pendingRecordZoneChanges().isEmpty(); }));
    // The list empties when the record is saved, which comes before the event that ends the round,
    // so that event is waited for separately.
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return rounds().size() == 4; }));
    EXPECT_FALSE(rounds().last().error);
    EXPECT_EQ(engine.passedOverCount(), 0);
    QStringList saved;
    for (const auto& e : delegateA.eventsOf(Kind::sentRecordZoneChanges))
        for (const CloudRecord& r : e.savedRecords)
            saved << r.recordID().recordName;
    // Each record once: the rounds in between did not send "fine" again.
    EXPECT_EQ(saved, (QStringList{QStringLiteral("fine"), QStringLiteral("later")}));
}

TEST_F(ZoneSyncFaultTest, CancelEndsTheRunningRoundWith20)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    engine.setAutomaticallySync(false);
    delegateA.payloads[QStringLiteral("k")] = "p";
    engine.addPendingRecordZoneChanges({saveOf(QStringLiteral("k"))});
    faulty->setDelay(5000ms);
    // Shared because the spawned task writes the outcome while the test looks on. runTask would
    // not do here, as it returns only once the round has ended, and the cancellation has to come
    // in the middle.
    auto out = std::make_shared<qvl::test::TaskOutcome<void>>();
    (void)spawn(nullptr, qvl::test::captureOutcome(engine.sendChanges(), out), scheduler);
    // Starts the round and lets it get as far as the delayed database call.
    scheduler.runUntilIdle();
    engine.cancelOperations();
    // Moves past the delay, so that the call already under way can come to its end.
    scheduler.advance(5000ms);
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return out->done; }));
    ASSERT_TRUE(out->error);
    // A stored exception can only be examined by throwing it again; one of any other type would
    // leave this block and fail the test.
    try {
        std::rethrow_exception(out->error);
    } catch (const CloudError& e) {
        EXPECT_EQ(e.codeNumber(), 20);
    }
    // A cancelled round is closed like any other, so a delegate can rely on this event to end what
    // willSendChanges began.
    EXPECT_EQ(delegateA.kinds().back(), Kind::didSendChanges);
    EXPECT_EQ(engine.pendingRecordZoneChanges().size(), 1) << "a cancelled change stays pending";
}

TEST_F(ZoneSyncFaultTest, AccountChangesAreSignInSwitchAndSignOut)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    engine.setAutomaticallySync(false);
    // Gathers the changes afresh on each call, so it can serve as the condition to wait on.
    auto accountEvents = [this] {
        QList<ZoneSyncEvent::AccountChange> out;
        for (const auto& e : delegateA.eventsOf(Kind::accountChange))
            out << e.accountChange;
        return out;
    };
    faulty->setAccount(CloudAccount{CloudAccountStatus::available, QStringLiteral("_alice")});
    // Each account is set only after the event for the one before has arrived, so each step is
    // judged against its own predecessor: none to _alice, _alice to _bob, _bob to none.
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return accountEvents().size() == 1; }));
    faulty->setAccount(CloudAccount{CloudAccountStatus::available, QStringLiteral("_bob")});
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return accountEvents().size() == 2; }));
    faulty->setAccount(CloudAccount{CloudAccountStatus::noAccount, {}});
    ASSERT_TRUE(pumpUntil(scheduler, [&] { return accountEvents().size() == 3; }));
    EXPECT_EQ(accountEvents(), (QList<ZoneSyncEvent::AccountChange>{ZoneSyncEvent::AccountChange::signIn,
                                                                    ZoneSyncEvent::AccountChange::switchAccounts,
                                                                    ZoneSyncEvent::AccountChange::signOut}));
    const auto events = delegateA.eventsOf(Kind::accountChange);
    EXPECT_EQ(events[1].previousUser, QStringLiteral("_alice"));
    EXPECT_EQ(events[1].currentUser, QStringLiteral("_bob"));
    // Signing out also clears the remembered account, so the next account would count as a sign-in
    // and not as a switch.
    EXPECT_FALSE(engine.state().lastAccount.has_value());
}

TEST_F(ZoneSyncFaultTest, ZoneDeletionReasonsReachTheDelegate)
{
    ZoneSyncEngine engine(*faulty, std::nullopt, delegateA, scheduler);
    engine.setAutomaticallySync(false);
    // Gives the engine a token for the zone first; without it, the empty token list at the end
    // would prove nothing.
    runTask(scheduler, engine.fetchChanges());
    runTask(scheduler, faulty->deleteZone(zone, CloudZoneDeletionReason::purged));
    runTask(scheduler, engine.fetchChanges());
    const auto changes = delegateA.eventsOf(Kind::fetchedDatabaseChanges);
    ASSERT_EQ(changes.size(), 2);
    // Entry 0 is the fetch before the deletion, entry 1 the one after it.
    ASSERT_EQ(changes[1].zoneDeletions.size(), 1);
    EXPECT_EQ(changes[1].zoneDeletions[0].reason, CloudZoneDeletionReason::purged);
    EXPECT_TRUE(engine.state().zoneTokens.empty());
}

// Hands every call to the folder and counts the fetches of zones, one at a
// time and several at once; `beforeSeveral` runs as a fetch of several is
// asked, before the folder answers it.
class CountedFetches : public CloudDatabase {
public:
    // Keeps only a reference, so the database passed in must outlive this wrapper.
    explicit CountedFetches(CloudDatabase& inner) : m_inner(inner) {}

    Task<CloudAccount> accountStatus() override { return m_inner.accountStatus(); }
    Task<std::optional<QString>> configurationProblem() override { return m_inner.configurationProblem(); }
    Task<void> modifyZones(QList<CloudZoneID> saves, QList<CloudZoneID> deletes) override
    {
        return m_inner.modifyZones(std::move(saves), std::move(deletes));
    }
    Task<CloudDatabaseChanges> fetchDatabaseChanges(QByteArray token) override
    {
        return m_inner.fetchDatabaseChanges(std::move(token));
    }
    Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID zone, QByteArray token, int limit) override
    {
        // This method is no coroutine, so the count rises as the engine calls it and not when the
        // returned task first runs.
        ++single;
        return m_inner.fetchZoneChanges(std::move(zone), std::move(token), limit);
    }
    Task<QList<CloudZoneFetchAnswer>> fetchZonesChanges(QList<CloudZoneFetch> zones, int limit) override
    {
        asked << zones.size();
        // Emptied before it is called, so the hook runs for the first such fetch only. It also
        // runs ahead of the inner call, which then meets whatever the hook changed.
        if (beforeSeveral)
            std::exchange(beforeSeveral, {})();
        return m_inner.fetchZonesChanges(std::move(zones), limit);
    }
    Task<std::set<CloudZoneID>> zonesWithNews(std::map<CloudZoneID, QByteArray> tokens) override
    {
        return m_inner.zonesWithNews(std::move(tokens));
    }
    Task<CloudModifyResult> modifyRecords(QList<CloudRecord> saves, QList<CloudRecordID> deletes) override
    {
        return m_inner.modifyRecords(std::move(saves), std::move(deletes));
    }
    void releaseDownloads(const QList<CloudRecord>& records) override { m_inner.releaseDownloads(records); }

    int single = 0;
    // One entry for each fetch of several, holding how many zones it asked for, so both the number
    // of calls and their sizes can be checked.
    QList<qsizetype> asked;
    std::function<void()> beforeSeveral;

private:
    CloudDatabase& m_inner;
};

// A database whose every page of a zone says more is coming under the
// token of the page before: the fetch stops, and what it says names the
// place the changes are kept, a sync folder or a server.
class RepeatingPages : public CountedFetches {
public:
    RepeatingPages(CloudDatabase& inner, bool folder) : CountedFetches(inner), m_folder(folder) {}
    // Ignores its arguments and gives the same token each time. An engine that went by
    // `moreComing` alone would ask forever; it has to notice that the token does not move on.
    Task<CloudZoneChanges> fetchZoneChanges(CloudZoneID, QByteArray, int) override
    {
        CloudZoneChanges changes;
        changes.token = "the same page";
        changes.moreComing = true;
        co_return changes;
    }
    // This flag alone decides whether the engine's message speaks of a folder or a server; the
    // pages are the same in both cases.
    bool keptInFolder() const override { return m_folder; }

private:
    bool m_folder;
};

TEST_F(ZoneSyncEngineTest, AFetchStoppedForTheSamePageAgainNamesWhereTheChangesAre)
{
    // Each row names the word that must appear and the one that must not, so a message mentioning
    // both places would fail too.
    const struct {
        bool folder;
        const char* named;
        const char* notNamed;
    } rows[] = {{true, "sync folder", "server"}, {false, "server", "sync folder"}};
    for (const auto& row : rows) {
        RepeatingPages repeating(*folderB, row.folder);
        Delegate delegate;
        // Only the fixture's zone exists here, and a zone on its own is fetched with
        // fetchZoneChanges, the call that repeats its page.
        ZoneSyncEngine b(repeating, std::nullopt, delegate, scheduler);
        std::optional<CloudError> failure;
        try {
            runTask(scheduler, b.fetchChanges());
        } catch (const CloudError& error) {
            failure = error;
        }
        // Also ends the test when no error was thrown, before the optional is read.
        ASSERT_TRUE(failure) << row.named;
        EXPECT_TRUE(failure->description().contains(QLatin1String(row.named)))
            << failure->description().toStdString();
        EXPECT_FALSE(failure->description().contains(QLatin1String(row.notNamed)))
            << failure->description().toStdString();
    }
}

CloudZoneID zoneNumbered(int n)
{
    // Padded to three digits, so 7 gives "Zone 007" and sorting by name matches sorting by number
    // up to 999.
    return CloudZoneID{QStringLiteral("Zone %1").arg(n, 3, 10, QLatin1Char('0'))};
}

// `perZone` records in each of `count` zones, saved by another computer.
void fillZones(const QString& folder, int count, int perZone)
{
    const FolderCloudStore peer(folder, QStringLiteral("Production"));
    QList<CloudZoneID> zones;
    for (int z = 0; z < count; ++z)
        zones << zoneNumbered(z);
    peer.modifyZones(zones, {});
    for (int z = 0; z < count; ++z) {
        QList<CloudRecord> records;
        for (int r = 0; r < perZone; ++r) {
            CloudRecord record({zoneNumbered(z), QStringLiteral("athletes_%1").arg(r)}, QStringLiteral("CoachItem"));
            // Differs for every record as long as a zone has fewer than 1000: record 5 of zone 2
            // holds 2005.
            record.setField(QStringLiteral("payload"), QByteArray::number(z * 1000 + r));
            records << record;
        }
        // Saves at most 200 records per call, so 300 go as 200 and 100; mid() stops at the end of
        // the list by itself.
        for (qsizetype from = 0; from < records.size(); from += 200)
            peer.modifyRecords(records.mid(from, 200), {}, QDateTime::currentDateTimeUtc());
    }
}

// Each zone's events come together (will, its pages, did) and each zone
// once; by zone, the records its pages brought.
std::map<CloudZoneID, QStringList> recordsByZone(const QList<ZoneSyncEvent>& events)
{
    std::map<CloudZoneID, QStringList> byZone;
    std::set<CloudZoneID> done;
    // The zone whose events are running now, empty between zones.
    std::optional<CloudZoneID> open;
    for (const ZoneSyncEvent& e : events) {
        if (e.kind == Kind::willFetchRecordZoneChanges) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and this function has
            // one to return.
            EXPECT_FALSE(open) << "a zone began inside another";
            EXPECT_FALSE(done.count(e.zone)) << "a zone fetched twice";
            open = e.zone;
            // The lookup alone creates the entry, so a zone that brought no record still counts in
            // the map's size.
            byZone[e.zone];
        } else if (e.kind == Kind::fetchedRecordZoneChanges) {
            EXPECT_TRUE(open.has_value());
            EXPECT_LE(e.modifications.size(), 400) << "a page over the limit";
            for (const CloudRecord& record : e.modifications) {
                // With no zone open this compares with an empty zone and fails, where reading the
                // optional directly would be undefined.
                EXPECT_EQ(record.recordID().zone, open.value_or(CloudZoneID{}));
                byZone[record.recordID().zone] << record.recordID().recordName;
            }
        } else if (e.kind == Kind::didFetchRecordZoneChanges) {
            // The closing event has to name the zone that was opened last; with none open the
            // comparison fails as well.
            EXPECT_EQ(open, std::optional(e.zone));
            done.insert(e.zone);
            open.reset();
        }
    }
    EXPECT_FALSE(open);
    return byZone;
}

// 300 zones a record each: the first round asks for them 256 at a time,
// never one by one, and every zone's record comes with its own zone's
// events; a round with nothing new asks for none; a later change in two
// zones brings those two.
TEST_F(ZoneSyncEngineTest, ManyZonesAreAskedForManyAtATimeEachReportedOnItsOwn)
{
    fillZones(dir.path(), 300, 1);
    CountedFetches counted(*folderB);
    ZoneSyncEngine b(counted, std::nullopt, delegateB, scheduler);
    runTask(scheduler, b.fetchChanges());
    const auto byZone = recordsByZone(delegateB.events);
    // The 300 filled zones and the fixture's own, which has an entry although it holds no record.
    EXPECT_EQ(byZone.size(), 301);
    // Each zone is looked up with count() first, so a missing one fails with its number instead of
    // at() throwing and ending the test.
    for (int z = 0; z < 300; ++z)
        EXPECT_EQ(byZone.count(zoneNumbered(z)) ? byZone.at(zoneNumbered(z)) : QStringList(),
                  QStringList{QStringLiteral("athletes_0")})
            << z;
    // 301 zones in groups of at most 256: one full call, then the remaining 45.
    EXPECT_EQ(counted.asked, (QList<qsizetype>{256, 45}));
    EXPECT_EQ(counted.single, 0);
    ASSERT_FALSE(delegateB.eventsOf(Kind::didFetchChanges).back().error);

    delegateB.events.clear();
    counted.asked.clear();
    runTask(scheduler, b.fetchChanges());
    EXPECT_TRUE(counted.asked.isEmpty());
    EXPECT_EQ(counted.single, 0);
    // Nothing was asked, yet each zone is still reported, so a delegate sees the same set of zones
    // every round.
    EXPECT_EQ(delegateB.eventsOf(Kind::didFetchRecordZoneChanges).size(), 301);

    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"));
    QList<CloudRecord> edits;
    for (int z : {7, 200}) {
        CloudRecord record({zoneNumbered(z), QStringLiteral("athletes_1")}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), QByteArray("later"));
        edits << record;
    }
    // One call carries the edits of both zones.
    peer.modifyRecords(edits, {}, QDateTime::currentDateTimeUtc());
    delegateB.events.clear();
    runTask(scheduler, b.fetchChanges());
    const auto later = recordsByZone(delegateB.events);
    QStringList brought;
    for (const auto& [zone, names] : later) {
        for (const QString& name : names)
            brought << zone.zoneName + QLatin1Char('/') + name;
    }
    // Only the new athletes_1 records come: the tokens from the first round keep athletes_0 from
    // being sent again. The map sorts by zone, which puts 007 before 200.
    EXPECT_EQ(brought, (QStringList{QStringLiteral("Zone 007/athletes_1"), QStringLiteral("Zone 200/athletes_1")}));
}

// A zone deleted between the zone list and the fetch of several: that zone
// alone is told gone (its token forgotten), the others' records come, and
// the round ends well.
TEST_F(ZoneSyncEngineTest, AZoneGoneBeforeAFetchOfSeveralIsToldAloneAndTheOthersCome)
{
    fillZones(dir.path(), 3, 2);
    CountedFetches counted(*folderB);
    // Runs once the engine has its zone list and before the folder answers the fetch, just between
    // the two steps that have to disagree.
    counted.beforeSeveral = [this] {
        const FolderCloudStore peer(dir.path(), QStringLiteral("Production"));
        peer.modifyZones({}, {zoneNumbered(1)});
    };
    ZoneSyncEngine b(counted, std::nullopt, delegateB, scheduler);
    runTask(scheduler, b.fetchChanges());
    const auto byZone = recordsByZone(delegateB.events);
    // A zone without an entry counts as 0 here, so it fails the check and does not make at()
    // throw.
    EXPECT_EQ(byZone.count(zoneNumbered(0)) ? byZone.at(zoneNumbered(0)).size() : 0, 2);
    EXPECT_EQ(byZone.count(zoneNumbered(2)) ? byZone.at(zoneNumbered(2)).size() : 0, 2);
    std::optional<CloudError> goneError;
    for (const ZoneSyncEvent& e : delegateB.eventsOf(Kind::didFetchRecordZoneChanges)) {
        // The gone zone's error is kept for the checks below, and every other zone must have none.
        if (e.zone == zoneNumbered(1))
            goneError = e.error;
        else
            EXPECT_FALSE(e.error) << e.zone.zoneName.toStdString();
    }
    ASSERT_TRUE(goneError);
    EXPECT_EQ(goneError->code(), CloudErrorCode::zoneNotFound);
    // Without its token the engine holds nothing more for the zone, while the token of zone 2 from
    // the same fetch is kept.
    EXPECT_FALSE(b.state().zoneTokens.count(zoneNumbered(1)));
    EXPECT_TRUE(b.state().zoneTokens.count(zoneNumbered(2)));
    // The missing zone is reported in its own event and does not make the whole round a failure.
    EXPECT_FALSE(delegateB.eventsOf(Kind::didFetchChanges).back().error);
}

// Three zones of 300 records: a fetch of several stops at about 400
// records, the zone it cut goes on page by page, and the zones past it are
// asked for again: every record comes, each page within the limit.
TEST_F(ZoneSyncEngineTest, ZonesPastAFetchsLimitAreAskedForAgain)
{
    // 900 records against a limit of about 400, so one call cannot bring them all.
    fillZones(dir.path(), 3, 300);
    CountedFetches counted(*folderB);
    ZoneSyncEngine b(counted, std::nullopt, delegateB, scheduler);
    runTask(scheduler, b.fetchChanges());
    const auto byZone = recordsByZone(delegateB.events);
    for (int z = 0; z < 3; ++z) {
        QStringList names = byZone.count(zoneNumbered(z)) ? byZone.at(zoneNumbered(z)) : QStringList();
        names.sort();
        // Sorted first because removing repeats is followed by a plain count. What is checked is
        // that no record is missing: 300 different names in each zone.
        names.removeDuplicates();
        EXPECT_EQ(names.size(), 300) << z;
    }
    ASSERT_FALSE(counted.asked.isEmpty());
    // The first call asks for all four zones, the three filled ones and the fixture's own; how
    // many come back is the folder's decision.
    EXPECT_EQ(counted.asked.front(), 4);
    // At least one, since the number of further pages depends on where the zone was cut.
    EXPECT_GE(counted.single, 1) << "the zone cut short went on on its own";
    EXPECT_FALSE(delegateB.eventsOf(Kind::didFetchChanges).back().error);
}

// An engine told which zones are its own fetches only those: 300 zones of
// another program (or made up by a peer) beside it are never fetched nor
// reported, their tokens not kept, while its own zone's records come and a
// deletion of another zone is still told with the database changes.
TEST_F(ZoneSyncEngineTest, AnEngineToldItsZonesFetchesNoOther)
{
    fillZones(dir.path(), 300, 1);
    delegateA.payloads[QStringLiteral("k")] = "v";
    ZoneSyncEngine a(*folderA, std::nullopt, delegateA, scheduler);
    a.addPendingRecordZoneChanges({saveOf(QStringLiteral("k"))});
    runTask(scheduler, a.sendChanges());

    CountedFetches counted(*folderB);
    ZoneSyncEngine b(counted, std::nullopt, delegateB, scheduler);
    // Set before the first fetch, so no other zone ever gets a token.
    b.setFetchedZones(std::set<CloudZoneID>{zone});
    runTask(scheduler, b.fetchChanges());
    const auto byZone = recordsByZone(delegateB.events);
    ASSERT_EQ(byZone.size(), 1);
    EXPECT_EQ(byZone.begin()->first, zone);
    EXPECT_EQ(byZone.begin()->second, QStringList{QStringLiteral("k")});
    // With one zone left to fetch, the engine uses the call for a single zone and not the one for
    // several.
    EXPECT_TRUE(counted.asked.isEmpty());
    EXPECT_EQ(counted.single, 1);
    ASSERT_EQ(b.state().zoneTokens.size(), 1u);
    EXPECT_EQ(b.state().zoneTokens.begin()->first, zone);

    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                                dir.path() + QStringLiteral("/peer-state"));
    peer.modifyZones({}, {zoneNumbered(5)});
    // Cleared so that only the events after the deletion are read below.
    delegateB.events.clear();
    runTask(scheduler, b.fetchChanges());
    QList<CloudZoneID> deleted;
    for (const ZoneSyncEvent& e : delegateB.eventsOf(Kind::fetchedDatabaseChanges)) {
        for (const CloudZoneDeletion& deletion : e.zoneDeletions)
            deleted << deletion.zone;
    }
    // The deletion is told although this engine never fetched that zone and holds no token for it.
    EXPECT_EQ(deleted, QList<CloudZoneID>{zoneNumbered(5)});
    // Also holds when nothing was fetched at all; what it rules out is a fetch of another zone.
    for (const ZoneSyncEvent& e : delegateB.eventsOf(Kind::willFetchRecordZoneChanges))
        EXPECT_EQ(e.zone, zone);
}

// A folder told the zone of interest looks at that zone's files alone: a
// peer's write in another zone is announced by a folder told nothing (so
// it shows), never by this one, while a write in its zone is.
TEST_F(ZoneSyncEngineTest, AFolderToldItsZoneAnnouncesWritesThereAndNoneElsewhere)
{
    fillZones(dir.path(), 3, 1);
    const FolderCloudStore peer(dir.path(), QStringLiteral("Production"), QStringLiteral("0123456789abcdef0123456789abcdef"),
                                dir.path() + QStringLiteral("/peer-state"));
    // Each a new record: the peer holds no tag to save over.
    const auto write = [&peer](const CloudZoneID& in, const QByteArray& payload) {
        // The name is built from the payload, so the three writes, "first", "elsewhere" and
        // "here", make three different records.
        CloudRecord record({in, QStringLiteral("athletes_") + QString::fromLatin1(payload)}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), payload);
        const CloudModifyResult result = peer.modifyRecords({record}, {}, QDateTime::currentDateTimeUtc());
        // Inside a lambda this leaves only the lambda: the failure is recorded and the test goes
        // on.
        ASSERT_EQ(result.saves.size(), 1);
        ASSERT_FALSE(result.saves[0].error);
    };
    // The peer's first write also joins the account in its database log.
    write(zone, "first");

    // Given the set with the one zone it should look at; the second database below gets no such
    // set and serves as the comparison.
    FolderCloudDatabase told(dir.path(), QStringLiteral("Production"), scheduler, nullptr,
                             QStringLiteral("11111111111111111111111111111111"), std::set<CloudZoneID>{zone});
    FolderCloudDatabase all(dir.path(), QStringLiteral("Production"), scheduler, nullptr,
                            QStringLiteral("22222222222222222222222222222222"));
    int toldNews = 0;
    int allNews = 0;
    QObject::connect(&told, &CloudDatabase::changesAvailable, [&toldNews] { ++toldNews; });
    QObject::connect(&all, &CloudDatabase::changesAvailable, [&allNews] { ++allNews; });
    // Both fetch the zone list and the zone once, so each has a starting point and only what comes
    // after it is news.
    for (FolderCloudDatabase* database : {&told, &all}) {
        runTask(scheduler, database->fetchDatabaseChanges({}));
        runTask(scheduler, database->fetchZoneChanges(zone, {}, 400));
    }
    // Lets the announcements for the writes made so far arrive and run out, in real time and on
    // the scheduler's clock, before the counters go back to zero.
    qvl::test::settle(scheduler, 50);
    scheduler.advance(1000ms);
    qvl::test::settle(scheduler, 50);
    toldNews = 0;
    allNews = 0;

    write(zoneNumbered(1), "elsewhere");
    // Each try moves the clock on by 250 ms, because the watcher notices the file at an unknown
    // real moment and its timer counts from there.
    ASSERT_TRUE(pumpUntil(scheduler, [&] {
        scheduler.advance(250ms);
        return allNews > 0;
    })) << "the write shows to a folder told nothing";
    // Gives the other folder one more second after the first has announced the write, so a late
    // announcement would still be counted.
    scheduler.advance(1000ms);
    qvl::test::settle(scheduler, 50);
    EXPECT_EQ(toldNews, 0);

    // The counterpart to the check above: silence about the other zone would mean little if this
    // folder never announced anything.
    write(zone, "here");
    EXPECT_TRUE(pumpUntil(scheduler, [&] {
        scheduler.advance(250ms);
        return toldNews > 0;
    }));
}

} // namespace zone_sync_engine_test
