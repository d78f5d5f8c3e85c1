/*
 * Adapts the sync engine to the plain callbacks of SyncEngineHooks and passes application events
 * on to it. The hooks share a guarded pointer: once the engine is destroyed, the queries answer
 * false, the commands do nothing and a newly requested drain reports at once.
 */
#include "app/sync_engine_binding.h"

#include "platform/async/task.h"
#include "sync/engine/mac_cloud_sync_roles.h"

#include <QGuiApplication>
#include <QPointer>

namespace qvl {

namespace sync_engine_binding {
namespace {

// The parameters are taken by value so that they live in the coroutine's frame across the wait,
// after the hook that started it has returned.
Task<void> drainThenReport(MacCloudSync* sync, double seconds, std::function<void()> finished)
{
    co_await sync->drainPendingSends(seconds);
    if (finished)
        finished();
}

} // namespace
} // namespace sync_engine_binding

SyncEngineHooks syncEngineHooks(MacCloudSync& sync)
{
    QPointer<MacCloudSync> engine(&sync);
    SyncEngineHooks hooks;
    hooks.start = [engine](DatabaseStore& store) {
        if (engine)
            engine->start(store);
    };
    hooks.isActiveForOpenDatabase = [engine] { return engine && engine->published().isActiveForOpenDatabase(); };
    hooks.syncsThroughFolder = [engine] { return engine && engine->reporting().syncsThroughFolder(); };
    hooks.setQuittingWithoutSaving = [engine](bool quitting) {
        if (engine)
            engine->setQuittingWithoutSaving(quitting);
    };
    hooks.hasUnsentChanges = [engine] { return engine && engine->hasUnsentChanges(); };
    hooks.saveStateNow = [engine] {
        if (engine)
            engine->saveStateAndWait();
    };
    hooks.drainPendingSends = [engine](std::chrono::milliseconds timeout, std::function<void()> finished) {
        if (!engine) {
            // Without an engine there is nothing to wait for, but the caller still needs its one
            // report to go on.
            if (finished)
                finished();
            return;
        }
        // Dividing as double keeps fractions of a second: 1500 ms becomes 1.5.
        const double seconds = double(timeout.count()) / 1000.0;
        (void)spawn(engine->taskOwner(), sync_engine_binding::drainThenReport(engine.data(), seconds, std::move(finished)),
                    engine->scheduler());
    };
    return hooks;
}

void forwardApplicationEvents(QGuiApplication& application, MacCloudSync& sync)
{
    // The engine is the connection's context object, so Qt drops the connection when it is
    // destroyed and the raw pointer captured here is not used afterwards.
    QObject::connect(&application, &QGuiApplication::applicationStateChanged, &sync,
                     [engine = &sync](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             engine->appDidBecomeActive();
                     });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &sync,
                     [engine = &sync] { engine->appWillTerminate(); });
}

} // namespace qvl
