#pragma once

// What goes out, from an edit here until its records are handed to the
// record-zone engine: the datasets an edit touched (the dirty set), the
// local diff that looks at them one at a time in dataset order, and its
// schedule (the deferred diff a second or so after the last edit, nothing
// before the first merge); one dataset's diff (outgoing_diff.cpp): the
// saves and deletions it queues or cancels, the deletions it holds back;
// the file sent from (saved before anything of it goes, its date kept);
// and what the sends keep: the payloads handed to the record-zone engine,
// the change tags a save names as replaced, and the changes the backend
// holds back, the batches and the record built for each pending save, what
// becomes of the results (outgoing_results.cpp; the rules both files keep
// are in outgoing_rules.h): confirmed saves and deletions update the ledger;
// failures are left to the record-zone engine, queued again, merged with
// the server's newer version or reported; and the count of fetch and send
// rounds under way.
//
// It calls the context (and through it the engine's reports), the saved
// state and the state files (the payloads' asset files); the ledgers and
// generations of what arrives, and the held deletions and kept copies, go
// through those parts' interfaces, and a send's outcome (offline, the
// account, the server's setup) goes to the reports as SendOutcomes; a
// zone found gone is handed back to the caller. The steps tests stand in
// for (`noteLocalChange`, `runLocalDiff`, `diffDataset`,
// `refreshSyncedFileDate`, `saveFileBeforeSending`) are its own, with a
// stand-in set on it.

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloud_record.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/engine_host.h"
#include "sync/engine/engine_links.h"
#include "sync/engine/outgoing/held_back_changes.h"
#include "sync/engine/sync_engine_types.h"
#include "sync/wire/sync_dataset.h"

#include <QDateTime>
#include <QString>

#include <algorithm>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace qvl {

class CloudError;
class EngineContext;
class SavedState;
class SyncStateFiles;

class OutgoingChanges final : public OutgoingForIncoming, public OutgoingForKept {
public:
    // The steps a test may stand in for; unless one does, the part's own
    // (the same names ending in `Here`).
    class Steps {
    public:
        virtual void noteLocalChange(const std::set<SyncDataset>& datasets) = 0;
        virtual Task<void> runLocalDiff() = 0;
        virtual Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge) = 0;
        virtual void refreshSyncedFileDate() = 0;
        virtual bool saveFileBeforeSending() = 0;
        virtual void scheduleDiff(double seconds) = 0;

    protected:
        ~Steps() = default;
    };

    OutgoingChanges(EngineContext& context, SavedState& saved, SyncStateFiles& files, IncomingForOutgoing& incoming,
                    PartLink<KeptForOutgoing> kept, SendOutcomes& outcomes);
    OutgoingChanges(const OutgoingChanges&) = delete;
    OutgoingChanges& operator=(const OutgoingChanges&) = delete;
    void standIn(Steps& steps) { m_standIn = &steps; }

    // The datasets the next diff looks at.
    const std::set<SyncDataset>& dirty() const { return m_dirty; }
    bool diffScheduled() const { return m_diffScheduled; }
    bool diffRunning() const override { return m_diffRunning; }

    // An edit of the open database touched these datasets: their touch
    // times, and a diff soon. The engine's own writes are no edits.
    void noteLocalChange(const std::set<SyncDataset>& datasets) override;
    void noteLocalChangeHere(const std::set<SyncDataset>& datasets);
    // The datasets are looked at by the next diff.
    void markDirty(const std::set<SyncDataset>& datasets) override;
    // Every dataset is looked at by the next diff.
    void markAllDirty();
    bool hasDirty() const { return !m_dirty.empty(); }
    // A fetch of every zone with the engine, then these datasets' diff
    // (their newer versions on the server, fetched, are compared again).
    Task<void> fetchThenRediff(quint64 engineSerial, std::set<SyncDataset> datasets);
    // Sync stopped or was reset: the payloads handed over, the dirty set and
    // the count of rounds under way are forgotten.
    void forgetSends()
    {
        m_sentPayloads.clear();
        m_dirty.clear();
        m_fetching = 0;
        m_sending = 0;
    }
    // This computer's own edits of the dataset into its ledger.
    Task<void> diffOwnEdits(SyncDataset dataset) override;
    void noteReplacedTag(const QString& recordName, const std::optional<QString>& tag) override;
    // The coach keeps this computer's data of a dataset whose identifier map
    // did not read: its next deletions wait once for an OK, and it is
    // looked at again as an edit.
    void keepLocalData(SyncDataset dataset);
    // Starts the deferred local diff `seconds` from now, in place of one
    // already waiting (nothing before the first merge).
    void scheduleDiff(double seconds) override;
    void scheduleDiffHere(double seconds);
    // The waiting diff no longer runs.
    void cancelDiff();
    // The dirty datasets, in dataset order from the start each time, each
    // in the exclusive section; one run at a time.
    Task<void> runLocalDiff();
    Task<void> runLocalDiffHere();
    Task<qint64> diffExclusively(SyncDataset dataset, bool firstMerge);
    // One dataset's diff against its ledger, committed as one step when the
    // engine it started with is still current and nothing wrote into the
    // dataset meanwhile; the number of record saves it queued.
    Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge);
    Task<qint64> diffDatasetHere(SyncDataset dataset, bool firstMerge);
    // Puts a taken touch time back unless a newer edit recorded one.
    void restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset);

    // ----- the file sent from ---------------------------------------------------
    // True when the file holds the open database: a dirty one is saved
    // quietly first (not while quitting without saving); a failed save is
    // the sends' problem until a save goes through.
    bool saveFileBeforeSending();
    bool saveFileBeforeSendingHere();
    // The synced file's date, moved on to the file's when it is saved and newer.
    void refreshSyncedFileDate() override;
    void refreshSyncedFileDateHere();
    void setQuittingWithoutSaving(bool quitting) { m_quittingWithoutSaving = quitting; }

    // ----- what the sends keep ------------------------------------------------
    // By record name: the change tag of the other computer's version whose
    // edit this computer's next save of the item replaces, named in the
    // record so that the other computer can tell its coach. Until the save
    // is confirmed or a newer version arrives.
    const std::map<QString, QString>& replacedTags() const { return m_replacedTags; }
    // Changes the backend holds back for a long while, each with its line.
    const HeldBackChanges& heldBack() const { return m_heldBack; }
    // The ledger's version of `key` that the folder lost, going up again as
    // it is: its pending save is no stale one for the diff to cancel, until
    // a save of it goes through. Kept in memory: the folder tells it again
    // at every fetch until a newer version is in.
    void keepResending(SyncDataset dataset, const QString& key) override { m_resending.emplace(dataset, key); }
    // Only the changes still pending keep their lines.
    void keepHeldBackPending(const std::set<QString>& pendingNames) { m_heldBack.keepPending(pendingNames); }
    // A change the server refused for now (busy, or too many requests) waits
    // for the time it named; once a later request of the server's goes
    // through, it need wait no longer. True once after such a refusal.
    bool takeServerWait()
    {
        m_serverNamedWait = false;
        return std::exchange(m_serverAskedToWait, false);
    }
    // Whether changes wait because the server asked them to or broke its
    // answer to them, and whether it named how long (a Retry-After).
    bool serverAskedToWait() const { return m_serverAskedToWait; }
    bool serverNamedTheWait() const { return m_serverNamedWait; }

    // The next batch for `engine`: its pending changes with their records,
    // none while the sends are paused.
    Task<std::optional<ZoneSyncBatch>> nextBatch(QList<PendingRecordZoneChange> pending, ZoneSyncEngine& engine);
    // The record of a pending save for the engine with `engineSerial`; none
    // leaves it out of the batch (and drops the save where it must not go).
    Task<std::optional<CloudRecord>> recordToSend(CloudRecordID id, quint64 engineSerial);
    // Reads the server's newer versions of refused saves, sorted by dataset.
    using ConflictReader = std::function<std::map<SyncDataset, ArrivingBatch>(const QList<CloudRecord>&)>;
    // The results of a send of the current engine. True when the zone turned
    // out to be gone once it was set up: nothing more of the results is read,
    // and the caller handles the zone as deleted.
    Task<bool> handleSentChanges(ZoneSyncEvent event, ConflictReader readConflicts);

    // ----- rounds under way ---------------------------------------------------
    // The record-zone engine tells of each fetch and send round as it starts
    // and ends; an end without its start (an engine replaced meanwhile)
    // leaves the count at zero, never below.
    void fetchStarted() { ++m_fetching; }
    void fetchEnded() { m_fetching = std::max<qint64>(0, m_fetching - 1); }
    void sendStarted() { ++m_sending; }
    void sendEnded() { m_sending = std::max<qint64>(0, m_sending - 1); }
    qint64 fetching() const { return m_fetching; }
    qint64 sending() const { return m_sending; }

private:
    friend struct EnginePartsTestAccess;

    // ----- the steps of a send's results (outgoing_results.cpp) ---------------
    struct SendTally;
    // The payload handed over for a save, taken back (its asset file goes).
    std::optional<SentPayload> takeSent(const QString& recordName);
    // A change the backend holds back for a long while, told by the item's
    // title: the payload sent, else what the ledger holds of the item.
    void noteHeldBack(const QString& recordName, const SyncRecordName& name, const CloudError& error,
                      const std::optional<QByteArray>& payload);
    void noteLeftToEngine(const QString& recordName, const SyncRecordName& name, const CloudError& error,
                          const std::optional<QByteArray>& payload);
    void takeConfirmedSave(const CloudRecord& record, const QDateTime& now, SendTally& tally);
    // The adapters told which of their items the cloud took as saved.
    void keepSavedVersions(const std::map<SyncDataset, std::vector<QString>>& saved);
    void sortRefusedSave(const CloudRecord& record, const CloudError& error, SendTally& tally);
    void takeConfirmedDeletion(const CloudRecordID& id, const QDateTime& now);
    void sortRefusedDeletion(const CloudRecordID& id, const CloudError& error, const QDateTime& now,
                             SendTally& tally);
    // The server's newer versions of refused saves merged, dataset by
    // dataset; a change still pending after its merge is queued again.
    // False once another engine is current.
    Task<bool> mergeServerVersions(std::map<SyncDataset, ArrivingBatch> batches, quint64 engineSerial,
                                   QList<PendingRecordZoneChange>& requeue);
    // The saves and deletions to send again, but no save of an item whose
    // newer-format record waits here.
    void requeueWhatStillGoes(ZoneSyncEngine& engine, QList<PendingRecordZoneChange> requeue);
    void tellSendOutcome(const SendTally& tally, bool anythingWent);

    // ----- the steps of one dataset's diff (outgoing_diff.cpp) ----------------
    struct DiffModes;
    struct DiffWork;
    DiffModes diffModes(SyncDataset dataset, bool firstMerge) const;
    // Each changed item queued as a save (or settled: the built-in codes and
    // the cloud's version taken back, the same version already on its way).
    void queueChangedItems(DiffWork& work, const LocalDiff& diff, const DiffModes& modes, CloudSyncAdapter& adapter);
    // Earlier unsent edits that the cloud's version replaces are kept.
    void keepEditsTheCloudReplaces(const DiffWork& work, const LocalDiff& diff, SyncDataset dataset);
    // The cloud holds the reset content now: the dataset's reset is done.
    void settleDeliberateReset(const DiffWork& work, const LocalDiff& diff, SyncDataset dataset,
                               CloudSyncAdapter& adapter);
    // The deletions found queued, held for the coach or taken back; true
    // when they are held.
    bool sortDeletions(DiffWork& work, const LocalDiff& diff, const DiffModes& modes);
    // A diff with no new deletions lets go of the dataset's hold marks.
    void letGoOfHoldMarks(SyncDataset dataset);
    // The ledger, the engine's pending changes and the meta as one step; the
    // number of saves queued.
    qint64 commitDiff(DiffWork& work, const DiffModes& modes, CloudSyncAdapter& adapter, bool touchTaken);

    Task<void> deferredDiff(std::chrono::milliseconds delay);
    // Fills the record from the payload; the asset file's path, if one was
    // written. Throws Error.
    std::optional<QString> pack(CloudRecord& record, const QByteArray& payload, const QDateTime& modifiedAt);

    EngineContext& m_context;
    SavedState& m_saved;
    SyncStateFiles& m_files;
    IncomingForOutgoing& m_incoming;
    PartLink<KeptForOutgoing> m_kept;
    SendOutcomes& m_outcomes;
    Steps* m_standIn = nullptr;
    std::set<SyncDataset> m_dirty;
    TaskHandle m_diffTask;
    bool m_diffScheduled = false;
    bool m_diffRunning = false;
    std::map<QString, SentPayload> m_sentPayloads;
    std::map<QString, QString> m_replacedTags;
    HeldBackChanges m_heldBack;
    std::set<std::pair<SyncDataset, QString>> m_resending;
    bool m_serverAskedToWait = false;
    bool m_serverNamedWait = false;
    qint64 m_fetching = 0;
    qint64 m_sending = 0;
    // The app quits without saving the open file: nothing of it is saved to send.
    bool m_quittingWithoutSaving = false;
};

} // namespace qvl
