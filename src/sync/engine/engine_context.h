#pragma once

// What every part of the sync engine shares: the scheduler its steps run on,
// the owner of its tasks, the store it syncs, the current record-zone engine,
// the adapters of the bound folder, the exclusive section, and the two ways a part asks the coordinator for
// something (a diff soon, a failure to sort out). A part holds a reference
// to the one context of its engine; the context calls no part.

#include "platform/async/task.h"
#include "platform/cloud/zone_sync_engine.h"
#include "store/store_face.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/engine_host.h"
#include "sync/engine/sync_engine_types.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>

namespace qvl {

class DatabaseStore;
class TaskScheduler;

class EngineContext {
public:
    // `life`: the object whose life bounds every reaction posted here;
    // `host`: what the coordinator gives every part.
    EngineContext(TaskScheduler& scheduler, QObject* life, EngineHost& host);
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    TaskScheduler& scheduler() const { return m_scheduler; }
    // The status, the notices, the service's words, the problems and the
    // published values, for every part.
    EngineHost& host() const { return m_host; }
    // The owner of every task of the engine; tasks of others that use the
    // engine take it too, so that they end with the engine's.
    QObject* taskOwner() const { return m_taskOwner.get(); }

    // Runs `reaction` as a step after the current work, while the engine lives.
    void react(std::function<void()> reaction);
    // Starts `task` bound to the engine's life.
    void launch(Task<void> task);
    // The same, with its handle (for work that is cancelled and started again).
    TaskHandle start(Task<void> task);
    // Ends every task, first of all the engine's teardown: a body freed
    // inside the exclusive section then hands the section to nobody.
    void endTasks();
    bool ending() const { return m_ending; }

    // The store synced, as the parts that read and edit it see it.
    StoreFace* store() const { return m_store.data(); }
    // The same store with its files and backups, for the coordinator and the
    // attachment alone: opening the synced file, the safety backup.
    DatabaseStore* documentStore() const { return m_store ? m_documentStore : nullptr; }
    void setStore(DatabaseStore* store);
    ZoneSyncEngine* engine() const { return m_engine; }
    void setEngine(ZoneSyncEngine* engine) { m_engine = engine; }
    // The current engine's serial; 0 when there is none.
    quint64 engineSerial() const { return m_engine ? m_engine->serial() : 0; }
    // One adapter per dataset for the bound folder; the binding makes and
    // drops them.
    using Adapters = std::map<SyncDataset, std::shared_ptr<CloudSyncAdapter>>;
    Adapters& adapters() { return m_adapters; }
    const Adapters& adapters() const { return m_adapters; }
    // Raised while the engine writes into the store itself (WritingScope),
    // so that the write is not taken for the coach's edit.
    int& writingDepth() { return m_writingDepth; }
    int writingDepth() const { return m_writingDepth; }

    // Runs `body` (a callable answering a Task) when no other body runs;
    // bodies run one at a time in the order they asked. A body must not
    // enter the section again.
    template <typename Body>
    auto exclusively(Body body) -> std::invoke_result_t<Body&>;

    // A part met a failure of the backend or the setup; the coordinator
    // sorts it out (setup problem, offline, account, status).
    void reportError(const std::exception& error, const QString& operation, SyncProblemSource source) const
    {
        m_host.handleError(error, operation, source);
    }

private:
    // The section's entry (suspends while another body runs) and exit.
    Task<void> enterExclusive();
    void leaveExclusive();
    // Releases the section when the body ends, however it ends.
    class ExclusiveRelease {
    public:
        explicit ExclusiveRelease(EngineContext& context) : m_context(context) {}
        ~ExclusiveRelease() { m_context.leaveExclusive(); }
        ExclusiveRelease(const ExclusiveRelease&) = delete;
        ExclusiveRelease& operator=(const ExclusiveRelease&) = delete;

    private:
        EngineContext& m_context;
    };

    TaskScheduler& m_scheduler;
    EngineHost& m_host;
    QPointer<QObject> m_life;
    QPointer<StoreFace> m_store;
    DatabaseStore* m_documentStore = nullptr;
    ZoneSyncEngine* m_engine = nullptr;
    Adapters m_adapters;
    int m_writingDepth = 0;
    bool m_ending = false;
    bool m_busy = false;
    std::deque<std::function<bool()>> m_waiters;
    std::unique_ptr<QObject> m_taskOwner = std::make_unique<QObject>();
};

template <typename Body>
auto EngineContext::exclusively(Body body) -> std::invoke_result_t<Body&>
{
    co_await enterExclusive();
    ExclusiveRelease release(*this);
    if constexpr (std::is_same_v<std::invoke_result_t<Body&>, Task<void>>) {
        co_await body();
    } else {
        co_return co_await body();
    }
}

} // namespace qvl
