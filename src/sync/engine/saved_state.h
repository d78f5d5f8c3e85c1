#pragma once

// What the sync engine keeps on disk and in the settings for the bound
// database, and when it is written: the meta, the record-zone engine's
// state, the ledgers as stored, the touch times and the deliberate resets.
// The parts change these through this piece and mark what changed; a save
// writes only what is marked, queued on the files queue, never waited for
// on the interface thread (except at quit).

#include "platform/async/task.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_meta.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace qvl {

class EngineContext;
class SyncStateFiles;
class UserDefaults;

class SavedState {
public:
    // The settings the touch times and the deliberate resets are kept in.
    static constexpr char touchedAtKey[] = "cloudSync.touchedAt";
    static constexpr char deliberateResetsKey[] = "cloudSync.deliberateResets";

    SavedState(EngineContext& context, SyncStateFiles& files, UserDefaults& defaults);
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

    // The step a test may stand in for: a state save about a second from
    // now. Unless a test stands in, it is `startDebouncedSave`.
    class Steps {
    public:
        virtual void scheduleStateSave() = 0;

    protected:
        ~Steps() = default;
    };
    void standIn(Steps& steps) { m_standIn = &steps; }
    void scheduleStateSave()
    {
        if (m_standIn)
            m_standIn->scheduleStateSave();
        else
            startDebouncedSave();
    }
    // Reads the touch times and deliberate resets from the settings;
    // entries that name no dataset, or whose value is no date, are left out.
    void loadSettings();

    const SyncMeta& meta() const { return m_meta; }
    // Before attaching no meta is loaded, and a save then would write this
    // one over the stored one: a dataset found suspect meanwhile is held
    // unmarked, and attaching merges it into the meta it loads.
    void holdSuspectUntilAttached(SyncDataset dataset) { m_meta.suspect.insert(dataset); }
    // The meta changed by `change(SyncMeta&)` and marked for the next save,
    // so no change can be made without its mark (and nothing here takes a
    // mark away but a save or `forget`).
    template <class Change>
    void changeMeta(Change&& change)
    {
        std::forward<Change>(change)(m_meta);
        m_metaUnsaved = true;
    }
    // The same for a change that may find nothing to do: `change` says
    // whether it changed the meta, and only then is it marked. Returns that.
    template <class Change>
    bool changeMetaIf(Change&& change)
    {
        const bool changed = std::forward<Change>(change)(m_meta);
        if (changed)
            m_metaUnsaved = true;
        return changed;
    }
    // The meta and the ledgers as read from the state files, in place of
    // those here. Being what is stored, they are not marked for a save.
    void takeStored(SyncMeta meta, std::map<SyncDataset, SyncLedger> ledgers)
    {
        m_meta = std::move(meta);
        m_ledgers = std::move(ledgers);
    }
    // The dataset's ledger as stored; none when it has never been written.
    const SyncLedger* ledger(SyncDataset dataset) const
    {
        const auto it = m_ledgers.find(dataset);
        return it == m_ledgers.end() ? nullptr : &it->second;
    }
    // The dataset's ledger (empty when none yet) changed by
    // `change(SyncLedger&)` and marked for the next save; returns what
    // `change` returns. The ledger is not held past the call, so no wait
    // can come between the change and its mark.
    template <class Change>
    decltype(auto) changeLedger(SyncDataset dataset, Change&& change)
    {
        m_unsavedLedgers.insert(dataset);
        return std::forward<Change>(change)(m_ledgers[dataset]);
    }
    // The dataset's ledger replaced by `ledger`, marked; returns the one before.
    SyncLedger replaceLedger(SyncDataset dataset, SyncLedger ledger)
    {
        m_unsavedLedgers.insert(dataset);
        return std::exchange(m_ledgers[dataset], std::move(ledger));
    }
    const std::optional<QByteArray>& engineState() const { return m_engineState; }
    void setEngineState(std::optional<QByteArray> state) { m_engineState = std::move(state); }
    const std::map<SyncDataset, SyncLedger>& ledgers() const { return m_ledgers; }
    const std::map<SyncDataset, QDateTime>& touchedAt() const { return m_touchedAt; }
    // The dataset was touched here at `at` (persisted with persistTouchedAt).
    void touch(SyncDataset dataset, const QDateTime& at) { m_touchedAt[dataset] = at; }
    // The dataset's touch time taken away for a diff; none when untouched.
    std::optional<QDateTime> takeTouch(SyncDataset dataset)
    {
        const auto it = m_touchedAt.find(dataset);
        if (it == m_touchedAt.end())
            return std::nullopt;
        const QDateTime taken = it->second;
        m_touchedAt.erase(it);
        return taken;
    }
    const std::set<SyncDataset>& deliberateResets() const { return m_deliberateResets; }
    // The cloud holds the reset content now: the dataset's reset on purpose
    // here is done (persisted with persistDeliberateResets).
    void clearDeliberateReset(SyncDataset dataset) { m_deliberateResets.erase(dataset); }
    // When the dataset was last touched here; the sync epoch when never.
    QDateTime touchDate(SyncDataset dataset) const;

    // What the next save writes.
    void setEngineStateUnsaved(bool unsaved) { m_engineStateUnsaved = unsaved; }

    // Writes what is marked (queued, never waited for); a waiting debounced
    // save is cancelled.
    void saveState();
    // The same, then waits until every queued state write is on disk.
    void saveAndWait();
    // A save about a second from now, unless one already waits; it writes
    // only while the engine it was asked for is still current.
    void startDebouncedSave();
    // The datasets whose next deletions are held once; saved at once while
    // an engine runs.
    void setHoldOnce(const std::map<SyncDataset, HeldDeletionReason>& holdOnce);
    void persistTouchedAt();
    void persistDeliberateResets();
    // Drops the waiting save, the ledgers, the meta, the engine state and
    // every mark; `reset` also the touch times and deliberate resets, in the
    // settings as well.
    void forget(bool reset);

private:
    friend struct EnginePartsTestAccess;

    Task<void> debouncedSave(quint64 engineSerial);

    EngineContext& m_context;
    SyncStateFiles& m_files;
    UserDefaults& m_defaults;
    Steps* m_standIn = nullptr;
    std::map<SyncDataset, SyncLedger> m_ledgers;
    SyncMeta m_meta;
    std::optional<QByteArray> m_engineState;
    std::map<SyncDataset, QDateTime> m_touchedAt;
    std::set<SyncDataset> m_deliberateResets;
    std::set<SyncDataset> m_unsavedLedgers;
    bool m_metaUnsaved = false;
    bool m_engineStateUnsaved = false;
    TaskHandle m_saveTask;
};

} // namespace qvl
