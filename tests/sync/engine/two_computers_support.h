#pragma once

// Two computers syncing through one shared folder: each has its own
// settings, state folder, store and the real dataset adapters; both run on
// one manual clock.

#include "sync/engine/engine_test_support.h"
#include "store/document/document_files.h"

#include "common/test_support.h"

#include "platform/cloud/folder/folder_cloud_store.h"
#include "sync/engine/cloud_sync_services.h"
#include "sync/mappings/mapped_adapters.h"

#include "support/database_comparison.h"

#include <QElapsedTimer>
#include <QThreadPool>

namespace two_computers_support {

using namespace qvl;
using namespace qvl::test;
using namespace std::chrono_literals;

// One computer: its settings, state folder, store and engine.
struct Computer {
    QString name;
    std::unique_ptr<UserDefaults> defaults;
    QString stateRoot;
    ScriptedPresenter presenter;
    DatabaseStore store;
    std::unique_ptr<MacCloudSyncTestAccess> sync;
};

class TwoComputers : public StoreFilesTest {
protected:
    void SetUp() override
    {
        StoreFilesTest::SetUp();
        cloudFolder = placeOf(QStringLiteral("shared"));
        QDir().mkpath(cloudFolder);
        a = makeComputer(QStringLiteral("A"));
        b = makeComputer(QStringLiteral("B"));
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

    // Where the computers' settings, state and the shared folder live: the
    // test's folder, or `root` once useRoot set one (a test whose computer
    // runs in another process shares one with it).
    QString placeOf(const QString& name) const { return root.isEmpty() ? pathIn(name) : root + QLatin1Char('/') + name; }
    void useRoot(const QString& folder)
    {
        for (Computer* c : {a.get(), b.get()}) {
            if (c)
                c->sync.reset();
        }
        a.reset();
        b.reset();
        root = folder;
        cloudFolder = placeOf(QStringLiteral("shared"));
        QDir().mkpath(cloudFolder);
        a = makeComputer(QStringLiteral("A"));
        b = makeComputer(QStringLiteral("B"));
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

    std::unique_ptr<Computer> makeComputer(const QString& name)
    {
        auto c = std::make_unique<Computer>();
        c->name = name;
        c->defaults = std::make_unique<UserDefaults>(placeOf(name + QStringLiteral("-settings.ini")));
        c->defaults->setValue(QString::fromLatin1(MacCloudSync::folderPathKey), cloudFolder);
        c->stateRoot = placeOf(name + QStringLiteral("-state"));
        c->store.setPresenter(&c->presenter);
        return c;
    }

    // The backend the computers sync through: the shared folder.
    virtual std::unique_ptr<CloudDatabase> makeBackend(const CloudBackendSettings& settings)
    {
        if (settings.backend != QLatin1String("folder"))
            return nullptr;
        return std::make_unique<FolderCloudDatabase>(settings.folderPath, QStringLiteral("Production"), scheduler);
    }

    void startEngine(Computer& c)
    {
        MacCloudSync::Services services{
            *c.defaults,
            c.stateRoot,
            [this](const CloudBackendSettings& settings) { return makeBackend(settings); },
            scheduler,
            network,
            &makeEngineAdapters,
        };
        c.sync = std::make_unique<MacCloudSyncTestAccess>(std::move(services));
        c.sync->start(c.store);
        pump(50);
    }

    // The computer's engine saves its state, goes and starts again, as at
    // the next launch; the store stays open.
    void restartEngine(Computer& c)
    {
        c.sync->saveStateAndWait();
        c.sync.reset();
        syncFilesQueue().waitUntilIdle();
        startEngine(c);
        for (int i = 0; i < 40 && !(c.sync->engine() && c.sync->meta().firstMergeDone); ++i)
            run(250ms);
        ASSERT_TRUE(c.sync->engine()) << c.name.toStdString();
    }

    // Lets both computers work: the clock moves in steps so that sends,
    // fetches and diffs each get their turn.
    void run(std::chrono::milliseconds total)
    {
        for (auto done = 0ms; done < total; done += 250ms) {
            scheduler.advance(250ms);
            settle(scheduler, 20);
            // On a loaded machine the pool's work (a diff, a fetch from the
            // folder) can outlast the pump: the clock waits for it, so the
            // engines' timers never run ahead of work still in progress.
            QElapsedTimer busy;
            busy.start();
            while (QThreadPool::globalInstance()->activeThreadCount() > 0 && busy.elapsed() < 10'000)
                settle(scheduler, 5);
        }
    }
    void pump(int ms = 100) { settle(scheduler, ms); }

    void turnOn(Computer& c)
    {
        (void)spawn(nullptr, c.sync->switching().turnOn(), scheduler);
        ASSERT_TRUE(pumpUntil(scheduler, [&c] { return c.sync->isEnabled(); })) << c.name.toStdString();
        for (int i = 0; i < 80 && !(c.sync->engine() && c.sync->meta().firstMergeDone); ++i)
            run(250ms);
        ASSERT_TRUE(c.sync->engine() && c.sync->meta().firstMergeDone) << c.name.toStdString();
    }

    // Runs until nothing is pending on either computer, then fetches on both.
    void syncBoth()
    {
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 60; ++i) {
                run(500ms);
                const bool idle = [&] {
                    for (Computer* c : {a.get(), b.get()}) {
                        if (c->sync && c->sync->engine()
                            && (!c->sync->engine()->pendingRecordZoneChanges().isEmpty() || c->sync->diffScheduled()))
                            return false;
                    }
                    return true;
                }();
                if (idle)
                    break;
            }
            for (Computer* c : {a.get(), b.get()}) {
                if (c->sync && c->sync->engine())
                    (void)spawn(nullptr, c->sync->engine()->fetchChanges(), scheduler);
            }
            run(2000ms);
        }
    }

    // The payloads a computer's ledger holds, by dataset and key.
    static std::map<std::pair<SyncDataset, QString>, QByteArray> ledgerPayloads(const MacCloudSyncTestAccess& sync)
    {
        std::map<std::pair<SyncDataset, QString>, QByteArray> payloads;
        for (const auto& [dataset, ledger] : sync.ledgers()) {
            for (const auto& [key, entry] : ledger.entries)
                payloads[{dataset, key}] = entry.payloadHash;
        }
        return payloads;
    }

    // What a computer's database holds now, as payloads.
    std::map<std::pair<SyncDataset, QString>, QByteArray> currentPayloads(const MacCloudSyncTestAccess& sync)
    {
        std::map<std::pair<SyncDataset, QString>, QByteArray> payloads;
        for (const auto& [dataset, ledger] : sync.ledgers()) {
            const auto adapter = sync.adapters().at(dataset);
            for (const auto& [key, entry] : ledger.entries) {
                if (const auto payload = runTask(scheduler, adapter->currentPayload(key)))
                    payloads[{dataset, key}] = *payload;
            }
        }
        return payloads;
    }

    // A with the meet fixture and B with an empty saved database, both on
    // and in step.
    void joinBoth(int extraSwims = 0)
    {
        const QString fileA = pathIn(QStringLiteral("A.rurozu"));
        writeFile(fileA, readFixture(QStringLiteral("sync/meet.rurozu")));
        a->store.files().openDatabase(fileA);
        if (extraSwims > 0) {
            // More swims like the fixture's first one, each its own time.
            ASSERT_FALSE(a->store.db().results.isEmpty());
            ASSERT_TRUE(a->store.mutate(QStringLiteral("Swims"), [extraSwims](TeamDatabase& db) {
                const SwimResult model = db.results.first();
                for (int i = 0; i < extraSwims; ++i) {
                    SwimResult swim = model;
                    swim.id = QUuid::createUuid();
                    swim.time = model.time + 1.0 + i;
                    db.results.append(swim);
                }
            }));
            ASSERT_TRUE(a->store.save(fileA, true));
        }
        startEngine(*a);
        turnOn(*a);
        syncBoth();
        b->store.files().openDatabase(writeDatabase(DatabaseStore::newDatabase(), QStringLiteral("B.rurozu")));
        startEngine(*b);
        turnOn(*b);
        syncBoth();
        EXPECT_EQ(differences(), "") << "every swim and entry in the same meet and event on both";
    }

    // The holder meets a computer made, by its identifier map.
    static std::set<QString> holdersOf(const Computer& c)
    {
        std::set<QString> out;
        if (!c.sync)
            return out;
        const auto it = c.sync->adapters().find(SyncDataset::swimResults);
        if (it == c.sync->adapters().end())
            return out;
        if (const auto* swims = dynamic_cast<const SwimsSyncAdapter*>(it->second.get()))
            out.insert(swims->shadowStore().ids().containerMeets.begin(), swims->shadowStore().ids().containerMeets.end());
        return out;
    }
    // The two databases compared record by record; empty when equal.
    std::string differences(ComparedFields fields = ComparedFields::all) const
    {
        return joinedLines(databaseDifferences(a->store.db(), holdersOf(*a), b->store.db(), holdersOf(*b), fields));
    }

    static bool hasNotice(const MacCloudSyncTestAccess& sync, const QString& title)
    {
        for (const SyncNotice& notice : sync.recentNotices()) {
            if (notice.title == title)
                return true;
        }
        return false;
    }

    static QString firstNameOf(const DatabaseStore& store, const QUuid& athlete)
    {
        for (const Athlete& a : store.db().athletes) {
            if (a.id == athlete)
                return a.firstName;
        }
        return {};
    }

    ManualScheduler scheduler;
    NetworkMonitor network;
    QString root;
    QString cloudFolder;
    std::unique_ptr<Computer> a;
    std::unique_ptr<Computer> b;
};

} // namespace two_computers_support
