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
// becomes of the results (confirmed saves and deletions update the ledger;
// failures are left to the record-zone engine, queued again, merged with
// the server's newer version or reported), and the count of fetch and send
// rounds under way.
//
// It calls the context, the saved state and the state files (the payloads'
// asset files) only. The status, the sends' problem, the
// held deletions and kept copies, the generations and ledgers of what
// arrives, the record-zone engines by serial, the version written into
// records, a conflict's newer version merged and the reactions to a send's
// outcome (offline, the account, the server's setup) are the engine's,
// reached through the hooks it sets; a zone found gone is handed back to
// the caller. The steps tests stand in for (`runLocalDiff`, `diffDataset`,
// `noteLocalChange`, `refreshSyncedFileDate`) stay virtual on the engine
// and are reached the same way, so a test's step runs wherever the
// engine's would.

#include "platform/async/task.h"
#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloud_record.h"
#include "platform/cloud/zone_sync_engine.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/held_back_changes.h"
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

namespace qvl {

class EngineContext;
class SavedState;
class SyncStateFiles;

class OutgoingChanges {
public:
    struct Hooks {
        // The engine's local diff (a test may stand in for it).
        std::function<Task<void>()> runLocalDiff;
        // One dataset's diff; the number of record saves it queued.
        std::function<Task<qint64>(SyncDataset, bool firstMerge)> diffDataset;
        // True when the file holds the open database (a dirty one is saved
        // quietly first): the engine's call, whose body is
        // `saveFileBeforeSending` here; a test of the part stands in for it.
        std::function<bool()> saveFileBeforeSending;
        std::function<void()> updateStatus;
        // Sync is on and runs for the open database.
        std::function<bool()> runsForOpenDatabase;
        // The record-zone engine with this serial, current or not; none once
        // it is gone.
        std::function<ZoneSyncEngine*(quint64 serial)> engineWithSerial;
        // The version written into records.
        std::function<QString()> versionText;

        // What a send's results ask of the engine, each at the point the
        // results are read.
        std::function<void()> saveSoon;
        std::function<void(SyncDataset)> noteDatasetChanged;
        std::function<void(SyncDataset, const QString& key)> forgetServerCopy;
        std::function<SyncLedger(SyncDataset)> ledgerOf;
        std::function<void()> accountMissing;
        std::function<void(bool)> setWaitingForSignIn;
        std::function<void(bool)> pauseSendsForServerSetup;
        std::function<QString()> placeName;
        std::function<bool()> syncsThroughFolder;
        std::function<Task<void>(std::vector<IncomingRecord>, std::vector<QString>, std::map<QString, ParkedRecord>,
                                 SyncDataset)>
            applyArriving;
        // Starts a fetch of these datasets, then their diff.
        std::function<void(quint64 engineSerial, std::set<SyncDataset>)> fetchThenRediff;
        // The backend could not be reached.
        std::function<void()> cloudUnreachable;
        // Something went through and nothing failed.
        std::function<void()> sendsWentThrough;
        // Sends wait until the server is set up; no batch meanwhile.
        std::function<bool()> sendsPaused;

        // What one dataset's diff asks of the engine.
        // The dataset's generation, which moves on with every write of the
        // engine into it; a diff computed across such a write is redone.
        std::function<qint64(SyncDataset)> generationOf;
        std::function<void(SyncDataset)> advanceGeneration;
        // This computer's version of an item, replaced by the cloud's, kept
        // under Replaced Edits.
        std::function<void(SyncDataset, const QString& key, const QByteArray& payload)> keepReplacedEdit;
        // Of the meets' new deletions, those whose swims the cloud still
        // holds are taken out to wait for the swims' diff.
        std::function<void(std::set<QString>& meetDeletions)> deferMeetsWithSwims;
        // The meets waiting for these swims' removals.
        std::function<std::set<QString>(const std::set<QString>& swimDeletions)> waitingMeetsAmong;
        // The waiting meets settled by the swims' diff: those held with the
        // swims go on waiting, the others' removals are queued.
        std::function<void(const std::set<QString>& heldWithSwims)> queueWaitingMeets;
        // Holds these deletions back and asks the coach about them; the
        // titles come from the entries (the meets' from their ledger).
        std::function<void(const std::set<QString>& keys, SyncDataset, const SyncLedgerEntries& entries,
                           HeldDeletionReason, const std::set<QString>& meetKeys)>
            holdDeletions;
        // The dataset's diff holds nothing back: its question goes.
        std::function<void(SyncDataset)> withdrawHeldDeletion;
        std::function<void()> refreshUnreadableDatasets;
        // The engine's refresh of the synced file's date (a test may stand
        // in for it); its default is `refreshSyncedFileDate` here.
        std::function<void()> refreshSyncedFileDate;

        // The file sent from, and keeping this computer's data.
        // The sends' problem on show, and setting or clearing it.
        std::function<std::optional<QString>()> sendProblem;
        std::function<void(const std::optional<QString>&)> setSendProblem;
        // Sync is on (whichever database is open).
        std::function<bool()> syncIsOn;
        std::function<void(SyncDataset)> clearUnreadableHold;
        // The engine's step for an edit (a test may stand in for it).
        std::function<void(const std::set<SyncDataset>&)> noteLocalChange;
    };

    OutgoingChanges(EngineContext& context, SavedState& saved, SyncStateFiles& files);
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
    // The coach keeps this computer's data of a dataset whose identifier map
    // did not read: its next deletions wait once for an OK, and it is
    // looked at again as an edit.
    void keepLocalData(SyncDataset dataset);
    // Starts the deferred local diff `seconds` from now, in place of one
    // already waiting (nothing before the first merge).
    void scheduleDiff(double seconds);
    // The waiting diff no longer runs.
    void cancelDiff();
    // The dirty datasets, in dataset order from the start each time, each
    // in the exclusive section; one run at a time.
    Task<void> runLocalDiff();
    Task<qint64> diffExclusively(SyncDataset dataset, bool firstMerge);
    // One dataset's diff against its ledger, committed as one step when the
    // engine it started with is still current and nothing wrote into the
    // dataset meanwhile; the number of record saves it queued.
    Task<qint64> diffDataset(SyncDataset dataset, bool firstMerge);
    // Puts a taken touch time back unless a newer edit recorded one.
    void restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset);

    // ----- the file sent from ---------------------------------------------------
    // True when the file holds the open database: a dirty one is saved
    // quietly first (not while quitting without saving); a failed save is
    // the sends' problem until a save goes through.
    bool saveFileBeforeSending();
    // The synced file's date, moved on to the file's when it is saved and newer.
    void refreshSyncedFileDate();
    void setQuittingWithoutSaving(bool quitting) { m_quittingWithoutSaving = quitting; }

    // ----- what the sends keep ------------------------------------------------
    // By record name: the payload handed over for the save under way.
    std::map<QString, SentPayload>& sentPayloads() { return m_sentPayloads; }
    const std::map<QString, SentPayload>& sentPayloads() const { return m_sentPayloads; }
    // By record name: the change tag of the other computer's version whose
    // edit this computer's next save of the item replaces, named in the
    // record so that the other computer can tell its coach. Until the save
    // is confirmed or a newer version arrives.
    std::map<QString, QString>& replacedTags() { return m_replacedTags; }
    // Changes the backend holds back for a long while, each with its line.
    HeldBackChanges& heldBack() { return m_heldBack; }
    const HeldBackChanges& heldBack() const { return m_heldBack; }
    // A change the server refused for now (busy, or too many requests) waits
    // for the time it named; once a later request of the server's goes
    // through, it need wait no longer. True once after such a refusal.
    bool takeServerWait() { return std::exchange(m_serverAskedToWait, false); }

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
    void setFetching(qint64 fetching) { m_fetching = fetching; }
    void setSending(qint64 sending) { m_sending = sending; }

private:
    Task<void> deferredDiff(std::chrono::milliseconds delay);
    // Fills the record from the payload; the asset file's path, if one was
    // written. Throws Error.
    std::optional<QString> pack(CloudRecord& record, const QByteArray& payload, const QDateTime& modifiedAt);

    EngineContext& m_context;
    SavedState& m_saved;
    SyncStateFiles& m_files;
    Hooks m_hooks;
    std::set<SyncDataset> m_dirty;
    TaskHandle m_diffTask;
    bool m_diffScheduled = false;
    bool m_diffRunning = false;
    std::map<QString, SentPayload> m_sentPayloads;
    std::map<QString, QString> m_replacedTags;
    HeldBackChanges m_heldBack;
    bool m_serverAskedToWait = false;
    qint64 m_fetching = 0;
    qint64 m_sending = 0;
    // The app quits without saving the open file: nothing of it is saved to send.
    bool m_quittingWithoutSaving = false;
};

} // namespace qvl
