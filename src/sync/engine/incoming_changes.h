#pragma once

// What arrives from the cloud, from the moment it is read until it is in the
// open database or parked: the ledgers and their edits, one dataset's batch
// at a time (what is plainly no change is settled in the ledger, the rest
// goes through the dataset's adapter), the join buffer before the first
// merge, parked records and those that wait for another record, the swims'
// removals held to the end of a fetch, and the counts the first merge
// reports.
//
// It calls the context, the saved state and the join buffer only. What it
// needs of the engine above (its own edits diffed first, a losing version
// kept, a meet read whole before it goes, a value published) goes through
// the hooks the coordinator sets; the steps tests stand in for
// (`applyArriving`, `refreshParkedCount`, ...) are reached that way too, so a
// test's step runs wherever the engine's would.

#include "platform/async/task.h"
#include "sync/engine/join_buffer.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

class EngineContext;
class SavedState;

// A meet an arriving deletion is about to take from here, as it is here:
// its payload and its synced swims' (key, payload), and the meet as stored
// here (empty when it is not found).
struct MeetAboutToGo {
    QString key;
    QByteArray meet;
    std::vector<std::pair<QString, QByteArray>> swims;
    QByteArray here;
};

// A team an arriving deletion is about to take from here: its key and its
// payload as it is here.
struct TeamAboutToGo {
    QString key;
    QByteArray team;
};

class IncomingChanges {
public:
    struct Hooks {
        // One dataset's arrived records, deletions and parked records.
        std::function<Task<void>(std::vector<IncomingRecord>, std::vector<QString>, std::map<QString, ParkedRecord>,
                                 SyncDataset)>
            applyArriving;
        std::function<void()> refreshParkedCount;
        std::function<void()> refreshSyncedFileDate;
        // A state save soon.
        std::function<void()> saveSoon;
        std::function<void()> updateStatus;
        // This computer's own edits of the dataset into its ledger, before an
        // arriving batch is compared with it.
        std::function<Task<void>(SyncDataset)> diffOwnEdits;
        // Of the meets' arriving deletions, the meets held here, read whole;
        // then kept as copies once the deletion went through.
        std::function<Task<std::vector<MeetAboutToGo>>(std::vector<QString>)> meetsAboutToGo;
        std::function<void(const std::vector<MeetAboutToGo>&)> keepRemovedMeets;
        // The same of the teams: read before their deletion goes through,
        // kept and told once it did.
        std::function<Task<std::vector<TeamAboutToGo>>(std::vector<QString>)> teamsAboutToGo;
        std::function<void(const std::vector<TeamAboutToGo>&)> keepRemovedTeams;
        // Meets arrived: what stays here of one removed here is given back.
        std::function<void()> meetsArrived;
        // A losing version kept (see MacCloudSync::saveConflictCopy).
        std::function<void(SyncDataset, const QString& key, const QByteArray& payload, bool fromOtherDevice,
                           bool justInCase, const std::optional<QByteArray>& base,
                           const std::optional<QByteArray>& lostTo)>
            saveConflictCopy;
        // The change tag this computer's next save of a record names as
        // replaced; none: no longer any.
        std::function<void(const QString& recordName, const std::optional<QString>& tag)> replacedTag;
        // What is published changed.
        std::function<void(SyncDataset, const QDateTime&)> datasetChanged;
        std::function<void(qint64)> parkedCountChanged;
        // The records set aside as unreadable, counted by dataset.
        std::function<void(const std::map<SyncDataset, qint64>&)> setAsideChanged;
        // The backend still waits for changes a log names.
        std::function<bool()> backendAwaitsChanges;
    };

    IncomingChanges(EngineContext& context, SavedState& saved);
    IncomingChanges(const IncomingChanges&) = delete;
    IncomingChanges& operator=(const IncomingChanges&) = delete;
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // ----- ledgers ------------------------------------------------------------
    // A copy of the dataset's ledger (an empty one when there is none; never
    // adds an entry).
    SyncLedger ledger(SyncDataset dataset) const;
    // Stores the ledger only while `engineSerial` is the current engine's.
    // The ledger it replaces is freed on a worker.
    bool commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 engineSerial);
    // The dataset changed here now: its date is kept and published.
    void noteDatasetChanged(SyncDataset dataset);
    // Forgets what the server said of one record of the dataset.
    void forgetServerCopy(SyncDataset dataset, const QString& key);
    // How often each dataset's ledger was replaced; a diff started before a
    // change of its dataset's count ends without effect.
    std::map<SyncDataset, qint64>& generations() { return m_generations; }
    const std::map<SyncDataset, qint64>& generations() const { return m_generations; }

    // ----- arrivals -------------------------------------------------------------
    // The engine's own way of applying one dataset's batch.
    Task<void> apply(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                     std::map<QString, ParkedRecord> parked, SyncDataset dataset);
    // Each dataset's batch, in dataset order, while the engine is current.
    Task<void> applyBatches(std::map<SyncDataset, ArrivingBatch> batches, quint64 engineSerial);
    // Takes the swims' removals out of a page of the fetch, parked meanwhile
    // (so that a restart applies them), to be applied once the fetch ends.
    void holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches);
    Task<void> applyHeldSwimRemovals(quint64 engineSerial);
    bool holdsSwimRemovals() const { return !m_swimRemovalsOfFetch.empty(); }
    // A swim kept with a whole meet: its own removal keeps no second copy.
    void keptWithMeet(const QString& swimKey) { m_swimsKeptWithMeets.insert(swimKey); }

    // ----- parked and awaited records ------------------------------------------
    // The parked records of every dataset tried again, each dataset's in the
    // exclusive section.
    Task<void> retryParked();
    // Counts the parked records, those that wait for another record and
    // those set aside as unreadable; the status is told when either of the
    // latter changed.
    void refreshParkedCount();
    qint64 awaitingCount() const { return m_awaitingCount; }
    // The records waiting for these records (by record name), which have
    // just arrived or gone, tried again; and swims filed apart while their
    // meet was on its way put into it.
    Task<void> retryAwaiting(std::set<QString> arrived, std::set<QString> gone);
    void placeKeptApart();
    // Records that wait for another record are placed as well as they can
    // be: the fetch ended and the backend waits for nothing more.
    Task<void> releaseAwaited(quint64 engineSerial);
    Task<void> placeAwaitedWithout(quint64 engineSerial);

    // ----- the join -------------------------------------------------------------
    JoinBuffer& joinBuffer() { return m_joinBuffer; }
    const JoinBuffer& joinBuffer() const { return m_joinBuffer; }
    // Applies what the join buffer holds, batch by batch, in the exclusive
    // section.
    Task<void> flushJoinBuffer(quint64 engineSerial);
    // What the join fetched, and what its merge added and replaced here.
    qint64 joinFetched() const { return m_joinFetched; }
    void addJoinFetched(qint64 count) { m_joinFetched += count; }
    void setJoinFetched(qint64 count) { m_joinFetched = count; }
    qint64 firstMergeAdded() const { return m_firstMergeAdded; }
    qint64 firstMergeReplaced() const { return m_firstMergeReplaced; }
    // The serial of the engine whose join fetches with its safety backup
    // made: what that fetch buffers may be applied before the fetch ends.
    quint64 joinFetchApplies() const { return m_joinFetchApplies; }
    void setJoinFetchApplies(quint64 engineSerial) { m_joinFetchApplies = engineSerial; }
    // Forgets the join's buffer and counts (sync stopped or was reset).
    void forgetJoin();

private:
    Task<void> applyTaken(const std::map<SyncDataset, ArrivingBatch>& taken, quint64 engineSerial);
    Task<void> applyHeld(std::vector<IncomingRecord> records, SyncDataset dataset, bool holdAwaited);

    EngineContext& m_context;
    SavedState& m_saved;
    Hooks m_hooks;
    std::map<SyncDataset, qint64> m_generations;
    JoinBuffer m_joinBuffer;
    // Parked records that wait for another record of the other computer's.
    qint64 m_awaitingCount = 0;
    // False while waiting records are placed without what they wait for.
    bool m_holdAwaited = true;
    // Swims kept with a whole meet that another computer removed: their own
    // removal, when it arrives, keeps no second copy.
    std::set<QString> m_swimsKeptWithMeets;
    // Swims' removals of the zone fetch under way, applied at its end.
    std::set<QString> m_swimRemovalsOfFetch;
    qint64 m_firstMergeAdded = 0;
    qint64 m_firstMergeReplaced = 0;
    qint64 m_joinFetched = 0;
    quint64 m_joinFetchApplies = 0;
    // Ends with this object: what the adapters call back after it is gone
    // does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qvl
