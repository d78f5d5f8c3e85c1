#pragma once

// What arrives from the cloud, from the moment it is read until it is in the
// open database or parked: the ledgers and their edits, one dataset's batch
// at a time (what is plainly no change is settled in the ledger, the rest
// goes through the dataset's adapter), the join buffer before the first
// merge, parked records and those that wait for another record, the swims'
// removals held to the end of a fetch, and the counts the first merge
// reports; what a fetched page brings (incoming_fetches.cpp): its records
// read a group at a time on a worker and taken in (into the join buffer, up
// to its budget, before the first merge), the join's fetch, and this
// computer's own saves the folder lost sent again.
//
// It calls the context (and through it the engine's reports: the status,
// the published values), the saved state and the join buffer; what it needs
// of the outgoing side (its own edits diffed first, a replaced change tag)
// and of the kept data (a losing version kept, a meet read whole before it
// goes) goes through their interfaces. It owns the dataset generations: a
// write of the engine into a dataset is told with `noteWrittenHere`. The
// steps tests stand in for (`apply`, `retryParkedRecords`, `refreshParkedCount`)
// are its own, with a stand-in set on it.

#include "platform/async/task.h"
#include "platform/cloud/cloud_record.h"
#include "sync/engine/engine_links.h"
#include "sync/engine/incoming/fetched_page.h"
#include "sync/engine/incoming/join_buffer.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/state/sync_ledger.h"
#include "sync/wire/incoming_record.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

class CloudSyncAdapter;
class EngineContext;
class SavedState;
class ZoneSyncEngine;
struct ApplyOutcome;
struct SyncApplyOptions;
namespace incoming_apply {
struct LostSave;
}

class IncomingChanges final : public IncomingForOutgoing {
public:
    // The steps a test may stand in for; unless one does, the part's own
    // (`applyArrivingHere`, `retryParkedRecordsHere`, `refreshParkedCountHere`).
    class Steps {
    public:
        virtual Task<void> applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                                 std::map<QString, ParkedRecord> parked, SyncDataset dataset) = 0;
        virtual Task<void> retryParkedRecords() = 0;
        virtual void refreshParkedCount() = 0;

    protected:
        ~Steps() = default;
    };

    IncomingChanges(EngineContext& context, SavedState& saved, PartLink<OutgoingForIncoming> outgoing,
                    PartLink<KeptForIncoming> kept);
    IncomingChanges(const IncomingChanges&) = delete;
    IncomingChanges& operator=(const IncomingChanges&) = delete;
    void standIn(Steps& steps) { m_standIn = &steps; }

    // ----- ledgers ------------------------------------------------------------
    // A copy of the dataset's ledger (an empty one when there is none; never
    // adds an entry).
    SyncLedger ledger(SyncDataset dataset) const override;
    // Stores the ledger only while `engineSerial` is the current engine's.
    // The ledger it replaces is freed on a worker.
    bool commitLedger(SyncLedger&& ledger, SyncDataset dataset, quint64 engineSerial);
    // The dataset changed here now: its date is kept and published.
    void noteDatasetChanged(SyncDataset dataset) override;
    // Forgets what the server said of one record of the dataset.
    void forgetSystemFields(SyncDataset dataset, const QString& key) override;
    // How often the engine wrote into each dataset (its ledger replaced, its
    // items written back); a diff started before a change of its dataset's
    // count ends without effect.
    qint64 generation(SyncDataset dataset) const override;
    void noteWrittenHere(SyncDataset dataset) override;
    const std::map<SyncDataset, qint64>& generations() const { return m_generations; }

    // ----- arrivals -------------------------------------------------------------
    // One dataset's batch applied (by a stand-in when a test set one).
    Task<void> applyArriving(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                     std::map<QString, ParkedRecord> parked, SyncDataset dataset) override;
    // The engine's own way of applying one dataset's batch.
    Task<void> applyArrivingHere(std::vector<IncomingRecord> records, std::vector<QString> deletions,
                         std::map<QString, ParkedRecord> parked, SyncDataset dataset);
    // Each dataset's batch, in dataset order, while the engine is current.
    Task<void> applyArrivingBatches(std::map<SyncDataset, ArrivingBatch> batches, quint64 engineSerial);
    // Takes the swims' removals out of a page of the fetch, parked meanwhile
    // (so that a restart applies them), to be applied once the fetch ends.
    void holdSwimRemovals(std::map<SyncDataset, ArrivingBatch>& batches);
    Task<void> applyHeldSwimRemovals(quint64 engineSerial);
    bool holdsSwimRemovals() const { return !m_swimRemovalsOfFetch.empty(); }
    // A swim kept with a whole meet: its own removal keeps no second copy.
    void keptWithMeet(const QString& swimKey) { m_swimsKeptWithMeets.insert(swimKey); }

    // ----- a fetched page (incoming_fetches.cpp) ---------------------------------
    // This computer's own saves the folder lost with nothing left of their
    // records, as a fetch tells them once the first merge is done: each goes
    // again, as the ledger holds it, on the lost save's tag.
    void resendLostOwnSaves(const QList<CloudRecord>& lostOwnSaves, ZoneSyncEngine& engine);
    // A fetched page's records and deletions, read a group at a time on a
    // worker (see fetched_page.h) and taken in: after the first merge each
    // group applied, before it kept for the join (`keepForJoin`). Ends
    // without effect once another engine is current.
    Task<void> takeFetchedPage(QList<CloudRecord> records, QList<CloudRecordID> deletions, quint64 engineSerial);

    // ----- parked and awaited records ------------------------------------------
    // The parked records of every dataset tried again, each dataset's in the
    // exclusive section.
    Task<void> retryParkedRecords();
    Task<void> retryParkedRecordsHere();
    // Counts the parked records, those that wait for another record and
    // those set aside as unreadable; the status is told when either of the
    // latter changed.
    void refreshParkedCount();
    void refreshParkedCountHere();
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
    // Keeps a fetched batch for the join: merged into the dataset's
    // buffered batch, the newest word about a key winning.
    void bufferForJoin(SyncDataset dataset, const ArrivingBatch& batch) { m_joinBuffer.add(dataset, batch); }
    // The join buffer, past its budget but not to be applied yet, lets go
    // of its records' read trees (see JoinBuffer::dropReadTrees).
    void lightenJoinBuffer() { m_joinBuffer.dropReadTrees(); }
    // Applies what the join buffer holds, batch by batch, in the exclusive
    // section.
    Task<void> flushJoinBuffer(quint64 engineSerial);
    // The payload bytes the join buffer holds before it is applied, counted
    // as a group's are: two groups' budgets, so that a page of large
    // payloads goes in a few times while the fetch goes on, each key once,
    // and with the group read next the buffer never holds much more than
    // three groups.
    static constexpr qint64 joinBufferBudget = 2 * fetched_page::groupHeldBudget;
    // One group of a fetch before the first merge kept for the join, counted
    // as fetched. Past the budget the buffer goes in at once while the join's
    // own fetch runs (its safety backup is made), else it lets go of its
    // read trees: nothing is written before the backup. False once another
    // engine is current.
    Task<bool> keepForJoin(const std::map<SyncDataset, ArrivingBatch>& batches, qint64 fetched, quint64 engineSerial);
    // The join's fetch with `engine`, the current one: while it runs, what
    // it buffers past the budget may be applied. Rethrows what the fetch
    // throws.
    Task<void> fetchForJoin(ZoneSyncEngine& engine, quint64 engineSerial);
    // What the join fetched, and what its merge added and replaced here.
    qint64 joinFetched() const { return m_joinFetched; }
    void addJoinFetched(qint64 count) { m_joinFetched += count; }
    qint64 firstMergeAdded() const { return m_firstMergeAdded; }
    qint64 firstMergeReplaced() const { return m_firstMergeReplaced; }
    // Forgets the join's buffer and counts (sync stopped or was reset).
    void forgetJoin();

private:
    friend struct EnginePartsTestAccess;

    // ----- the steps of one batch's apply (incoming_apply_steps.cpp) ----------
    struct BeforeApply;
    // The dataset's adapter after a wait; none once another engine is
    // current or the adapter is gone.
    std::shared_ptr<CloudSyncAdapter> adapterAfterWait(SyncDataset dataset, quint64 engineSerial) const;
    // This computer's own edits of the dataset are diffed before a batch is
    // compared with its ledger.
    bool ownEditsGoFirst(SyncDataset dataset) const;
    // The batch's parked records kept and what is plainly no change settled
    // in the ledger; the records left to apply.
    std::vector<IncomingRecord> settleArrivals(SyncDataset dataset, std::vector<IncomingRecord> records,
                                               const std::vector<QString>& deletions,
                                               const std::map<QString, ParkedRecord>& parked);
    // The own saves the arriving versions replaced or overlooked, the ledger
    // set back to their common versions where known, and the confirmed
    // deletions among them.
    BeforeApply prepareOwnSaves(SyncDataset dataset, const std::vector<IncomingRecord>& toApply);
    SyncApplyOptions applyOptions(SyncDataset dataset, quint64 engineSerial, bool firstMergeWasDone);
    void renameReplacedTags(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                            const ApplyOutcome& outcome);
    void settleSwimsKeptWithMeets(SyncDataset dataset, const std::vector<QString>& deletions, ApplyOutcome& outcome);
    void forgetBasesOfTaken(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                            const std::vector<QString>& deletions, const ApplyOutcome& outcome);
    // What the adapter left unapplied is parked (set aside as unreadable
    // unless the adapter threw), and what waits for another record too.
    void parkUnapplied(SyncDataset dataset, const std::vector<IncomingRecord>& toApply,
                       const std::vector<QString>& deletions, const ApplyOutcome& outcome, bool adapterThrew);
    void parkAwaiting(SyncDataset dataset, const std::vector<IncomingRecord>& toApply, const ApplyOutcome& outcome);
    void correctPending(ZoneSyncEngine& engine, SyncDataset dataset, const ApplyOutcome& outcome,
                        const std::set<QString>& confirmedDeleted);
    void keepLosingVersions(SyncDataset dataset, const std::vector<IncomingRecord>& toApply, const ApplyOutcome& outcome,
                            const std::map<QString, incoming_apply::LostSave>& lostHere,
                            const std::vector<MeetAboutToGo>& meetsLeaving,
                            const std::vector<TeamAboutToGo>& teamsLeaving, bool recordsCame);
    // The first merge's counts, the dataset's date, the parked count and
    // the status.
    void countAndTell(SyncDataset dataset, const ApplyOutcome& outcome, bool firstMergeWasDone);
    // The record names that came (applied, not waiting) and went.
    static std::pair<std::set<QString>, std::set<QString>> cameAndWent(SyncDataset dataset,
                                                                       const std::vector<IncomingRecord>& toApply,
                                                                       const std::vector<QString>& deletions,
                                                                       const ApplyOutcome& outcome);

    Task<void> applyTaken(const std::map<SyncDataset, ArrivingBatch>& taken, quint64 engineSerial);
    Task<void> applyHeld(std::vector<IncomingRecord> records, SyncDataset dataset, bool holdAwaited);

    EngineContext& m_context;
    SavedState& m_saved;
    PartLink<OutgoingForIncoming> m_outgoing;
    PartLink<KeptForIncoming> m_kept;
    Steps* m_standIn = nullptr;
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
    // The serial of the engine whose join fetches with its safety backup
    // made (set only by `fetchForJoin`): what that fetch buffers may be
    // applied before the fetch ends.
    quint64 m_joinFetchApplies = 0;
    // Ends with this object: what the adapters call back after it is gone
    // does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qvl
