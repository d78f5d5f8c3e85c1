#include "../adapter/adapter_test_support.h"

#include "sync/state/sync_shadow_store.h"

#include "common/qstring_printer.h"

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace qvl {
namespace shadow_load_test {

using namespace qvl::test;

const QDateTime T0 = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);

// Holds the files queue: a task of it waits here until the test opens the
// gate. Should the interface thread itself wait for the queue (the fault
// this guards against) the test could never open it; a watchdog then opens
// it after a long while, so that the fault shows as a failed check rather
// than a test that never ends.
class QueueGate {
public:
    explicit QueueGate(SerialQueue& queue)
    {
        queue.async([this] {
            std::unique_lock lock(m_mutex);
            m_held = true;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
        });
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return m_held; });
        }
        m_watchdog = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_open; })) {
                m_openedByWatchdog = true;
                m_open = true;
                m_changed.notify_all();
            }
        });
    }
    ~QueueGate()
    {
        open();
        m_watchdog.join();
    }
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    bool isOpen()
    {
        std::lock_guard lock(m_mutex);
        return m_open;
    }
    bool openedByWatchdog()
    {
        std::lock_guard lock(m_mutex);
        return m_openedByWatchdog;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
    bool m_openedByWatchdog = false;
    std::thread m_watchdog;
};

// A computer whose facilities went up and came back as they are: the
// shadows (with a member only the phone app knows) and the ledger saved,
// then F1 renamed here. `fresh()` makes the store anew over the same state
// folder, as a start of the program does, so the shadows are read again.
struct SyncedFacilities {
    SyncedFacilities()
    {
        side.verifyAll();
        auto adapter = side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
        for (const auto& [id, name] : {std::pair(F1, QStringLiteral("Aquatic Center")), std::pair(F2, QStringLiteral("Annex"))})
            side.shadows->setShadow(facilityPayload(id, name, QString(), QStringLiteral("blue")), uuidText(id),
                                    SyncDataset::facilities);
        for (const QUuid& id : {F1, F2}) {
            const auto payload = runTask(scheduler, adapter->currentPayload(uuidText(id)));
            EXPECT_TRUE(payload && payload->contains("blue"));
            side.shadows->setShadow(*payload, uuidText(id), SyncDataset::facilities);
            ledger.entries[uuidText(id)] = ledgerEntry(*payload, T0);
        }
        side.shadows->save();
        side.queue.waitUntilIdle();
        TeamDatabase db = side.store.db();
        db.facilities[0].name = QStringLiteral("Renamed");
        side.store.put(db);
    }
    std::shared_ptr<MacMappedSyncAdapter<FacilitiesSyncMapping>> fresh()
    {
        side.shadows = std::make_shared<SyncShadowStore>(side.folder.filePath(uuidText(side.boundID)), side.queue);
        return side.adapter(SyncDataset::facilities, FacilitiesSyncMapping());
    }

    ManualScheduler scheduler;
    SyncSide side{databaseWithFacilities({facility(F1, QStringLiteral("Aquatic Center")), facility(F2, QStringLiteral("Annex"))})};
    SyncLedger ledger;
};

} // namespace shadow_load_test

using namespace shadow_load_test;

// The first diff, batch or payload request after a start reads the shadow
// file on the files queue: while that read waits (the queue held), the
// interface thread goes on serving its events, and once it is in, the step
// ends with the shadows read (what only they hold is carried).
TEST(ShadowLoadTest, TheInterfaceThreadServesItsEventsWhileTheShadowsLoad)
{
    struct Step {
        const char* name;
        // Starts the step; `check` checks what it ended with.
        std::function<Task<void>(CloudSyncAdapter&, SyncedFacilities&)> start;
    };
    const Step steps[] = {
        {"diff",
         [](CloudSyncAdapter& adapter, SyncedFacilities& f) -> Task<void> {
             const std::optional<LocalDiff> diff = co_await adapter.localDiff(f.ledger.entries);
             EXPECT_TRUE(diff.has_value());
             if (!diff)
                 co_return;
             EXPECT_EQ(diff->changed.size(), 1u);
             const auto changed = diff->changed.find(uuidText(F1));
             EXPECT_TRUE(changed != diff->changed.end() && changed->second.contains("Renamed")
                         && changed->second.contains("blue"));
         }},
        {"payload request",
         [](CloudSyncAdapter& adapter, SyncedFacilities&) -> Task<void> {
             const std::optional<QByteArray> payload = co_await adapter.currentPayload(uuidText(F1));
             EXPECT_TRUE(payload && payload->contains("Renamed") && payload->contains("blue"));
         }},
        {"batch",
         [](CloudSyncAdapter& adapter, SyncedFacilities& f) -> Task<void> {
             const QByteArray incoming = facilityPayload(F2, QStringLiteral("Annex Pool"), QString(), QStringLiteral("blue"));
             std::vector<IncomingRecord> records{incomingRecord(uuidText(F2), incoming, T0.addDays(1))};
             const ApplyOutcome outcome = co_await adapter.apply(std::move(records), {}, f.ledger, SyncApplyOptions());
             EXPECT_TRUE(outcome.unapplied.empty());
             EXPECT_EQ(f.side.store.db().facilities[1].name, QStringLiteral("Annex Pool"));
             // The shadow read from the file stays beside the one stored.
             EXPECT_TRUE(f.side.shadows->shadowData(uuidText(F1), SyncDataset::facilities).has_value());
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SyncedFacilities f;
        const auto adapter = f.fresh();
        auto out = std::make_shared<TaskOutcome<void>>();
        QObject owner;
        bool served = false;
        bool loadWasHeld = false;
        {
            QueueGate gate(f.side.queue);
            (void)spawn(&owner, captureOutcome(step.start(*adapter, f), out), f.scheduler);
            QTimer::singleShot(0, &owner, [&] {
                served = true;
                loadWasHeld = !gate.isOpen();
            });
            ASSERT_TRUE(pumpUntil(f.scheduler, [&] { return served; }));
            EXPECT_TRUE(loadWasHeld) << "the event was served only once the queue was let go";
            EXPECT_FALSE(gate.openedByWatchdog());
            EXPECT_FALSE(out->done);
            EXPECT_TRUE(f.side.shadows->loadPending(SyncDataset::facilities));
            gate.open();
            ASSERT_TRUE(pumpUntil(f.scheduler, [&] { return out->done; }));
        }
        if (out->error)
            std::rethrow_exception(out->error);
        EXPECT_FALSE(f.side.shadows->loadPending(SyncDataset::facilities));
    }
}

} // namespace qvl
