// Two computers syncing through the fake iCloud server while a peer or the
// server misbehaves: a team saved again in another shape, and a server that
// asks for a day's wait.

#include "sync/engine/two_computers_support.h"
#include "store/document/document_files.h"

#include "support/fake_cloudkit_server.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "model/json_coding.h"
#include "sync/wire/payload_packing.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace engine_server_faults_test {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

using two_computers_support::Computer;
using Fault = FakeCloudKitServer::Fault;

// Runs whole sync engines against one in-process fake of the iCloud web service and checks what
// each computer stores, reports and sends again when a record or an answer is bad. The settings
// written in SetUp make the engines ask makeBackend for a database, and each database it hands out
// is a web client of its own that talks to the shared fake server. Tests bring faults in by two
// ways: a separate peer client that saves a spoiled record, or a Fault queued on the server. They
// then move the scheduler on in small steps and compare ledgers, status text and stores.
class ServerFaultsTest : public two_computers_support::TwoComputers {
protected:
    void SetUp() override
    {
        // The base has to run first, since it makes the computers A and B whose settings are
        // filled in below.
        TwoComputers::SetUp();
        // The server must be up before a client is built, because webDatabase points each client
        // at server.baseAddress().
        ASSERT_TRUE(server.start());
        server.acceptWebAuthToken(webToken);
        for (Computer* c : {a.get(), b.get()})
            useICloud(*c);
    }

    void TearDown() override
    {
        // C exists only in a test that made it. Its engine goes first, then the file queue is
        // drained, and only then the rest of C, so queued file work ends while C and the base's
        // own things still exist.
        if (c)
            c->sync.reset();
        syncFilesQueue().waitUntilIdle();
        c.reset();
        TwoComputers::TearDown();
    }

    // Must be called before the computer's engine is started, as joinBoth and startEngine lead to
    // makeBackend, which goes by the backend name written here.
    void useICloud(Computer& computer)
    {
        computer.defaults->setValue(QString::fromLatin1(MacCloudSync::backendKey), QString::fromLatin1(cloudKitWebBackendName));
        computer.defaults->setValue(QString::fromLatin1(MacCloudSync::containerIdentifierKey), container);
        computer.defaults->setValue(QStringLiteral("cloudSync.apiToken"), apiToken);
    }

    // Gives a database only for the web backend's name and null for another one. The container and
    // tokens come from the fixture's constants, not from the settings passed in.
    std::unique_ptr<CloudDatabase> makeBackend(const CloudBackendSettings& settings) override
    {
        if (settings.backend != QLatin1String(cloudKitWebBackendName))
            return nullptr;
        return webDatabase();
    }

    // Used for the engines and for the test's own peer alike. The counter goes up before use, so
    // the first client gets "cache1", the next "cache2", and no two share cached state.
    std::unique_ptr<CloudKitWebDatabase> webDatabase()
    {
        CloudKitWebSettings web{container, QStringLiteral("Production"), apiToken};
        auto made = std::make_unique<CloudKitWebDatabase>(web, std::make_unique<MemoryTokenStore>(true, webToken),
                                                          pathIn(QStringLiteral("cache%1").arg(++backends)));
        // Has to happen before the client's first request, so that its traffic goes to the fake
        // server.
        EXPECT_TRUE(made->client().setBaseAddress(server.baseAddress()));
        return made;
    }

    // A peer saves the item again as the server holds it now, with its
    // payload changed by `spoil`.
    void peerSavesAgain(SyncDataset dataset, const QString& key, const std::function<void(QJsonObject&)>& spoil)
    {
        // Starts from what A last recorded for the item, so A must have caught up with the server
        // before this is called. An unsynced edit on A would not be in the payload.
        const SyncLedger ledger = a->sync->keeping().ledger(dataset);
        const auto entry = ledger.entries.find(key);
        ASSERT_NE(entry, ledger.entries.end());
        const std::optional<QByteArray> payload = unpackSyncPayload(entry->second.compressedPayload);
        ASSERT_TRUE(payload);
        QJsonObject object = QJsonDocument::fromJson(*payload).object();
        spoil(object);
        const CloudRecordID id{CloudZoneID{QString::fromLatin1(syncZoneName)}, syncRecordName(dataset, key)};
        // Rebuilding the record from its stored system fields keeps its change tag, so the server
        // takes the save as an update of the current record and not as a conflict.
        std::optional<CloudRecord> record = recordFromSystemFields(entry->second.systemFields, id, QStringLiteral("CoachItem"));
        ASSERT_TRUE(record);
        record->setField(QStringLiteral("payload"), packSyncPayload(QJsonDocument(object).toJson(QJsonDocument::Compact)));
        record->setField(QStringLiteral("modifiedAt"), scheduler.currentDateTime());
        record->setField(QStringLiteral("format"), qint64(1));
        record->setField(QStringLiteral("writtenBy"), QStringLiteral("9.9 (1) Mac"));
        // The peer is a third client with its own cache, so A and B learn of the save only through
        // their own sync.
        auto peer = webDatabase();
        runTask(scheduler, peer->acceptWebAuthToken(webToken));
        const CloudModifyResult saved = runTask(scheduler, peer->modifyRecords({*record}, {}));
        // A save can fail for one record while the request as a whole succeeds, so the record's
        // own result is checked too.
        ASSERT_EQ(saved.saves.size(), 1);
        ASSERT_FALSE(saved.saves[0].error) << saved.saves[0].error->description().toStdString();
    }

    // Looks a team up by its ledger key, which is the text form of its ID, and gives null when
    // there is none. The pointer leads into the store's own list, so look it up again after a sync
    // or an edit instead of keeping it.
    static const Team* teamOf(const DatabaseStore& store, const QString& key)
    {
        for (const Team& team : store.db().teams) {
            if (uuidText(team.id) == key)
                return &team;
        }
        return nullptr;
    }

    // The container and the token stand before the server because members are built in the order
    // they are declared, and the server is built from these two.
    const QString container = QStringLiteral("iCloud.app.example.harnel");
    const QString apiToken = QStringLiteral("api-0f1e2d3c4b5a");
    const QString webToken = QStringLiteral("web-token+1");
    FakeCloudKitServer server{container, apiToken};
    int backends = 0;
    std::unique_ptr<Computer> c;
};

// A team saved again with "athletes" an object, then with "id" a number:
// each time it is set aside on both computers and the status line says so,
// the coach's rename on A still goes up over it and reaches B, and a
// computer joining afterwards gets the team and everything else.
TEST_F(ServerFaultsTest, ATeamOfAnotherShapeIsSetAsideAndTheCoachsEditGoesOverIt)
{
    joinBoth();
    const SyncLedger teams = a->sync->keeping().ledger(SyncDataset::teams);
    ASSERT_FALSE(teams.entries.empty());
    // Ledger keys for teams are the IDs as text, so the same key serves the ledger, the record
    // name and teamOf.
    const QString key = teams.entries.begin()->first;
    ASSERT_TRUE(teamOf(a->store, key));
    // Counted before anything is spoiled: a team whose "athletes" cannot be read must not cost
    // either computer an athlete.
    const qsizetype athletes = a->store.db().athletes.size();
    ASSERT_GT(athletes, 0);

    // Each row leaves valid JSON behind and gives one field the wrong type, so the failure comes
    // from reading the team and not from parsing the text.
    struct Row {
        const char* name;
        std::function<void(QJsonObject&)> spoil;
    };
    const Row rows[] = {
        {"athletes an object",
         [](QJsonObject& team) { team.insert(QStringLiteral("athletes"), QJsonObject{{QStringLiteral("x"), 1}}); }},
        {"id a number", [](QJsonObject& team) { team.insert(QStringLiteral("id"), 12345); }},
    };
    // Gives each round another name, "Renamed 1" and then "Renamed 2", so the second rename is a
    // real change and cannot pass on the first one's result.
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The second round can spoil the same team again because the first ended with the rename
        // synced, which left A's ledger holding a readable payload.
        peerSavesAgain(SyncDataset::teams, key, row.spoil);
        syncBoth();
        for (Computer* computer : {a.get(), b.get()}) {
            SCOPED_TRACE(computer->name.toStdString());
            const SyncLedger now = computer->sync->keeping().ledger(SyncDataset::teams);
            // An ASSERT, because the next line reads the entry with at(), which throws when the
            // key is missing.
            ASSERT_TRUE(now.parked.contains(key));
            EXPECT_TRUE(now.parked.at(key).unreadable);
            EXPECT_EQ(computer->sync->reporting().statusText(), QStringLiteral("1 team from iCloud could not be read; kept aside"));
            // The ledger does hold a parked entry here, yet the count is 0: unreadable records are
            // left out of parkedCount.
            EXPECT_EQ(computer->sync->parkedCount(), 0) << "not told as from a newer version";
            ASSERT_TRUE(teamOf(computer->store, key)) << "the team stays as it was";
            EXPECT_EQ(computer->store.db().athletes.size(), athletes);
        }

        const QString renamed = QStringLiteral("Renamed %1").arg(++round);
        ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&](TeamDatabase& db) {
            for (Team& team : db.teams) {
                if (uuidText(team.id) == key)
                    team.name = renamed;
            }
        }));
        // Takes the rename up from A and down to B. The good record replaces the spoiled one, so
        // the parked entry must go on both computers, not only on the one that made the edit.
        syncBoth();
        for (Computer* computer : {a.get(), b.get()}) {
            SCOPED_TRACE(computer->name.toStdString());
            EXPECT_FALSE(computer->sync->keeping().ledger(SyncDataset::teams).parked.contains(key));
            EXPECT_FALSE(computer->sync->reporting().statusText().contains(QLatin1String("could not be read")))
                << computer->sync->reporting().statusText().toStdString();
            ASSERT_TRUE(teamOf(computer->store, key));
            EXPECT_EQ(teamOf(computer->store, key)->name, renamed);
            EXPECT_EQ(computer->store.db().athletes.size(), athletes);
        }
        EXPECT_EQ(differences(), "");
    }

    c = makeComputer(QStringLiteral("C"));
    // Goes before startEngine for the same reason as in SetUp: C's engine picks its backend by
    // these settings.
    useICloud(*c);
    c->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("C.rurozu")));
    startEngine(*c);
    turnOn(*c);
    run(5s);
    // C began with a new database, so whatever it holds in common with A came through the server.
    EXPECT_EQ(joinedLines(databaseDifferences(a->store.db(), holdersOf(*a), c->store.db(), holdersOf(*c),
                                              ComparedFields::all)),
              "")
        << "the joining computer gets the team, its athletes and every other record";
    // By now the server holds the coach's version of the team, so C never meets a spoiled record.
    EXPECT_TRUE(c->sync->keeping().ledger(SyncDataset::teams).parked.empty());
}

// A day's Retry-After for A's edit: the edit goes up once a fetch of A's
// goes through, not a day later, and reaches B.
TEST_F(ServerFaultsTest, AnEditHeldByALongRetryAfterGoesWithTheNextSuccessfulFetch)
{
    joinBoth();
    const QString key = a->sync->keeping().ledger(SyncDataset::teams).entries.begin()->first;
    // The fault names only the modify operation, so fetches still work, which the second half of
    // the test needs. 100000 seconds is about 27.8 hours. Nothing takes the fault away later, and
    // the next send still goes through: it is spent on one answer.
    Fault busy;
    busy.operation = QStringLiteral("records/modify");
    busy.status = 429;
    busy.serverErrorCode = QStringLiteral("THROTTLED");
    busy.retryAfter = 100000;
    server.addFault(busy);
    const QString renamed = QStringLiteral("Renamed during the storm");
    ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&](TeamDatabase& db) {
        for (Team& team : db.teams) {
            if (uuidText(team.id) == key)
                team.name = renamed;
        }
    }));
    // Looks at what the server answered, not at the engine, so the test knows the refusal was
    // really sent. The operation is matched by its end because the logged text may have more in
    // front.
    const auto refused = [this] {
        for (const auto& [operation, body] : server.answers()) {
            if (operation.endsWith(QLatin1String("records/modify")) && body.contains("THROTTLED"))
                return true;
        }
        return false;
    };
    // Waits at most 80 times 250 ms, which is 20 seconds on the scheduler, and stops at the
    // refusal.
    for (int i = 0; i < 80 && !refused(); ++i)
        run(250ms);
    ASSERT_TRUE(refused());
    // Leaves time for the engine to take in the refusal, and for a resend that came too early to
    // show itself.
    run(5s);
    ASSERT_FALSE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "the edit waits";
    // Told as the server's wait, with its (capped) end: not as no network.
    EXPECT_FALSE(a->sync->isOffline());
    // Only the start of the text is compared, since the time that follows depends on the clock.
    EXPECT_TRUE(a->sync->reporting().statusText().startsWith(
        QLatin1String("1 change waiting to upload; iCloud asked to wait until ")))
        << a->sync->reporting().statusText().toStdString();
    ASSERT_TRUE(a->sync->reporting().statusDetail());
    EXPECT_FALSE(a->sync->reporting().statusDetail()->contains(QLatin1String("can be reached")))
        << a->sync->reporting().statusDetail()->toStdString();

    (void)spawn(nullptr, a->sync->engine()->fetchChanges(), scheduler);
    // At most 20 more seconds pass here, far less than the wait the server asked for, so an empty
    // list means the fetch released the edit and not that the wait ran out.
    for (int i = 0; i < 80 && !a->sync->engine()->pendingRecordZoneChanges().isEmpty(); ++i)
        run(250ms);
    EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "sent with the fetch that went through";
    syncBoth();
    ASSERT_TRUE(teamOf(b->store, key));
    EXPECT_EQ(teamOf(b->store, key)->name, renamed);
}

// One answer the server breaks to A's upload of an edit (its error, an
// empty body, one that does not read): the edit waits, told as the
// server's fault and not as one for the coach, and goes up by itself after
// a short pause, reaching B with nobody acting.
TEST_F(ServerFaultsTest, AnEditWhoseSendTheServerBrokeGoesUpByItself)
{
    joinBoth();
    const QString key = a->sync->keeping().ledger(SyncDataset::teams).entries.begin()->first;
    // Each row sets one field on a Fault that already names its operation: an error status, a body
    // with nothing in it, or a body that is not JSON.
    struct Row {
        const char* name;
        std::function<void(Fault&)> fault;
    };
    const Row rows[] = {
        {"500", [](Fault& f) { f.status = 500; }},
        {"empty", [](Fault& f) { f.emptyBody = true; }},
        {"unreadable", [](Fault& f) { f.rawBody = "<html>Bad Gateway</html>"; }},
    };
    int round = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fault broken;
        broken.operation = QStringLiteral("records/modify");
        row.fault(broken);
        server.addFault(broken);
        // The log is emptied before the edit is made, so the requests found below belong to this
        // round alone.
        server.clearLog();
        const QString renamed = QStringLiteral("Broken answer %1").arg(++round);
        ASSERT_TRUE(a->store.mutate(QStringLiteral("Rename"), [&](TeamDatabase& db) {
            for (Team& team : db.teams) {
                if (uuidText(team.id) == key)
                    team.name = renamed;
            }
        }));
        // True once a modify request has reached the server. As the fault is already queued, that
        // first request is the one that gets the broken answer.
        const auto answered = [this] { return !server.requestLog().filter(QStringLiteral("records/modify")).isEmpty(); };
        for (int i = 0; i < 80 && !answered(); ++i)
            run(250ms);
        ASSERT_TRUE(answered());
        // The message shows only while the edit waits, so it is looked for at every step and
        // remembered. One look at the end would miss it.
        bool told = false;
        std::optional<QString> attention;
        // Up to 240 steps of 250 ms, so the engine has 60 seconds to send the edit again without
        // help.
        for (int i = 0; i < 240 && !a->sync->engine()->pendingRecordZoneChanges().isEmpty(); ++i) {
            run(250ms);
            told = told || a->sync->reporting().statusText().contains(QLatin1String("iCloud did not answer right"));
            // Keeps the status text of the moment it went wrong, so a failure can print it even if
            // the state has passed by then.
            if (a->sync->reporting().needsAttention() || !a->sync->reporting().problems().empty())
                attention = a->sync->reporting().statusText();
        }
        EXPECT_FALSE(attention) << "not the coach's to sort out: " << attention.value_or(QString()).toStdString();
        EXPECT_TRUE(told) << "the wait is told while it lasts";
        EXPECT_TRUE(a->sync->engine()->pendingRecordZoneChanges().isEmpty()) << "sent again by itself";
        // Two at the least: the request with the broken answer and the one that got through.
        EXPECT_GE(server.requestLog().filter(QStringLiteral("records/modify")).size(), 2);
        // The test starts B's fetches itself, one each second, so it need not wait for B's own
        // timer. Only A's resend has to happen unprompted.
        for (int i = 0; i < 40 && !(teamOf(b->store, key) && teamOf(b->store, key)->name == renamed); ++i) {
            (void)spawn(nullptr, b->sync->engine()->fetchChanges(), scheduler);
            run(1s);
        }
        ASSERT_TRUE(teamOf(b->store, key));
        EXPECT_EQ(teamOf(b->store, key)->name, renamed);
    }
}

// A computer joins an account that holds nothing but teams of another shape
// (their athletes an object): each is kept aside, and the join's notice says
// so; none is counted as already there and matching this computer.
TEST_F(ServerFaultsTest, AJoinOfRecordsAllKeptAsideSaysTheyWereKeptAside)
{
    // Neither A nor B has been started yet, so the peer alone decides what the account holds.
    auto peer = webDatabase();
    runTask(scheduler, peer->acceptWebAuthToken(webToken));
    // A custom zone has to exist before records can be saved into it, and no engine has run here
    // that could have made it.
    const CloudZoneID zone{QString::fromLatin1(syncZoneName)};
    (void)runTask(scheduler, peer->modifyZones({zone}, {}));
    QList<CloudRecord> records;
    for (int i = 0; i < 3; ++i) {
        const QString key = uuidText(QUuid::createUuid());
        // The ID is a proper UUID and agrees with the record name, so "athletes" being an object
        // is the one thing wrong with the payload.
        const QByteArray payload = "{\"athletes\":{\"x\":1},\"id\":\"" + key.toUtf8() + "\",\"name\":\"Team " + QByteArray::number(i) + "\"}";
        CloudRecord record(CloudRecordID{zone, syncRecordName(SyncDataset::teams, key)}, QStringLiteral("CoachItem"));
        record.setField(QStringLiteral("payload"), packSyncPayload(payload));
        record.setField(QStringLiteral("modifiedAt"), scheduler.currentDateTime());
        record.setField(QStringLiteral("format"), qint64(1));
        record.setField(QStringLiteral("writtenBy"), QStringLiteral("9.9 (1) Mac"));
        records << record;
    }
    const CloudModifyResult saved = runTask(scheduler, peer->modifyRecords(records, {}));
    ASSERT_EQ(saved.saves.size(), records.size());
    for (const auto& save : saved.saves)
        ASSERT_FALSE(save.error) << save.error->description().toStdString();

    // B joins with a new database, so it has no teams of its own that could be said to match.
    b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
    startEngine(*b);
    turnOn(*b);
    // An ASSERT that fails inside a helper returns from that helper only. This check ends the test
    // too, instead of going on with an engine that never started.
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 40 && b->sync->keeping().ledger(SyncDataset::teams).parked.size() < 3; ++i)
        run(250ms);
    EXPECT_EQ(b->sync->keeping().ledger(SyncDataset::teams).parked.size(), 3u);
    EXPECT_TRUE(b->store.db().teams.isEmpty());
    // The loop does not stop at the first hit, so with several notices of this title the last one
    // in the list is kept.
    std::optional<SyncNotice> joined;
    for (const SyncNotice& notice : b->sync->recentNotices()) {
        if (notice.title == QStringLiteral("iCloud Sync Is On"))
            joined = notice;
    }
    ASSERT_TRUE(joined);
    // The notice speaks of "items", while the status line checked below names the dataset, "3
    // teams".
    EXPECT_TRUE(joined->message.contains(QStringLiteral("3 items from iCloud could not be read and were kept aside")))
        << joined->message.toStdString();
    EXPECT_FALSE(joined->message.contains(QStringLiteral("matched"))) << joined->message.toStdString();
    EXPECT_EQ(b->sync->reporting().statusText(), QStringLiteral("3 teams from iCloud could not be read; kept aside"));
}

} // namespace engine_server_faults_test
