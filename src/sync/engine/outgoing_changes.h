#pragma once

// What goes out, from an edit here until its records are handed to the
// record-zone engine: the datasets an edit touched (the dirty set), the
// local diff that looks at them one at a time in dataset order, and its
// schedule (the deferred diff a second or so after the last edit, nothing
// before the first merge).
//
// It calls the context and the saved state only. The per-dataset diff, the
// save of the file before sending and the status are the engine's, reached
// through the hooks it sets; the steps tests stand in for (`runLocalDiff`,
// `diffDataset`, `noteLocalChange`) stay virtual on the engine and are
// reached the same way.

#include "platform/async/task.h"
#include "sync/wire/sync_dataset.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>
#include <set>

namespace qvl {

class EngineContext;
class SavedState;

class OutgoingChanges {
public:
    struct Hooks {
        // The engine's local diff (a test may stand in for it).
        std::function<Task<void>()> runLocalDiff;
        // One dataset's diff; the number of record saves it queued.
        std::function<Task<qint64>(SyncDataset, bool firstMerge)> diffDataset;
        // True when the file holds the open database (a dirty one is saved
        // quietly first).
        std::function<bool()> saveFileBeforeSending;
        std::function<void()> updateStatus;
        // Sync is on and runs for the open database.
        std::function<bool()> runsForOpenDatabase;
    };

    OutgoingChanges(EngineContext& context, SavedState& saved);
    OutgoingChanges(const OutgoingChanges&) = delete;
    OutgoingChanges& operator=(const OutgoingChanges&) = delete;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The datasets the next diff looks at.
    std::set<SyncDataset>& dirty() { return m_dirty; }
    const std::set<SyncDataset>& dirty() const { return m_dirty; }
    bool diffScheduled() const { return m_diffScheduled; }
    bool diffRunning() const { return m_diffRunning; }
    void setDiffRunning(bool running) { m_diffRunning = running; }

    // An edit of the open database touched these datasets: their touch
    // times, and a diff soon. The engine's own writes are no edits.
    void noteLocalChange(const std::set<SyncDataset>& datasets);
    // Starts the deferred local diff `seconds` from now, in place of one
    // already waiting (nothing before the first merge).
    void scheduleDiff(double seconds);
    // The waiting diff no longer runs.
    void cancelDiff();
    // The dirty datasets, in dataset order from the start each time, each
    // in the exclusive section; one run at a time.
    Task<void> runLocalDiff();
    Task<qint64> diffExclusively(SyncDataset dataset, bool firstMerge);
    // Puts a taken touch time back unless a newer edit recorded one.
    void restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset);

private:
    Task<void> deferredDiff(std::chrono::milliseconds delay);

    EngineContext& m_context;
    SavedState& m_saved;
    Hooks m_hooks;
    std::set<SyncDataset> m_dirty;
    TaskHandle m_diffTask;
    bool m_diffScheduled = false;
    bool m_diffRunning = false;
};

} // namespace qvl
