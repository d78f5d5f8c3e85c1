/*
 * Carries this computer's edits to the cloud and records in each dataset's ledger what became of
 * them. An edit marks its dataset dirty and arms a timer; the diff that follows first saves the
 * database file, then works through the dirty datasets one at a time. When a batch is built, each
 * record to save is made from the item's current payload and the server fields the ledger holds.
 * The results come back as one event, which updates the ledgers, queues some changes again and may
 * mark datasets for another diff. Several steps that wait compare the engine's serial afterwards,
 * so work begun for one engine is not finished on another.
 */
#include "sync/engine/outgoing_changes.h"

#include "platform/cloud/cloud_error.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_scheduler.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/sync_error_texts.h"
#include "sync/state/sync_diagnostics.h"
#include "sync/state/sync_state_files.h"
#include "store/database_store.h"
#include "sync/wire/payload_packing.h"

#include <QDir>
#include <QFileInfo>

namespace qvl {

namespace outgoing_changes {
namespace {

CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(syncZoneName)};
}

// The name carries both dataset and key, and the result handling gets them back from it with
// parseSyncRecordName.
CloudRecordID recordID(SyncDataset dataset, const QString& key)
{
    return CloudRecordID{ourZone(), syncRecordName(dataset, key)};
}

PendingRecordZoneChange saveOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::save, id};
}

PendingRecordZoneChange deleteOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::deleteRecord, id};
}

// The ledger forgets every trace of a key except a parked record of it.
void forgetKey(SyncLedger& ledger, const QString& key)
{
    // `parked` and `deleted` are left alone. A further map kept by key in the ledger would need
    // its own line here, or a later item under the same key would inherit its old state.
    ledger.entries.erase(key);
    ledger.deleting.erase(key);
    ledger.uploadedAt.erase(key);
    ledger.pendingSince.erase(key);
    ledger.pendingCopies.erase(key);
    ledger.savedOn.erase(key);
    ledger.ownSaves.erase(key);
}

// The same for a key whose deletion by this computer the cloud confirmed,
// except that the deletion is remembered.
void forgetDeletedKey(SyncLedger& ledger, const QString& key, const QDateTime& now)
{
    // The time the deletion was made sits in `deleting`, which forgetKey erases, so it is copied
    // out first. A key without an entry there is forgotten with no deletion remembered.
    std::optional<QDateTime> madeAt;
    if (const auto deleting = ledger.deleting.find(key); deleting != ledger.deleting.end())
        madeAt = deleting->second;
    forgetKey(ledger, key);
    if (madeAt)
        ledger.rememberDeletion(key, *madeAt, now);
}

// A save or deletion refused with one of these codes is not queued again by handleSentChanges. The
// codes are tested before most of the other branches there, so adding one that has a later branch
// of its own would keep that branch from running.
bool isLeftToEngine(int code)
{
    switch (code) {
    case 6: case 7: case 9: case 20: case 23: case 34: case 36:
        return true;
    default:
        return false;
    }
}

// The server is busy or takes too many requests: a wait it names is about
// the server, not about the change.
bool isServerWait(int code)
{
    return code == int(CloudErrorCode::serviceUnavailable) || code == int(CloudErrorCode::requestRateLimited);
}

// A refusal the backend asks to try again only after this long is a change
// held back, told by name; shorter ones (a save waiting for a file still on
// its way) are told as waiting by the backend itself.
constexpr double heldBackRetrySeconds = 60;

// A wait of exactly 60 seconds counts as held back, one of 59 does not, and an error that names no
// wait never does.
bool isHeldBack(const CloudError& error)
{
    return error.code() == CloudErrorCode::zoneBusy && error.retryAfter()
        && *error.retryAfter() >= heldBackRetrySeconds;
}

// The text is compared as well as shown: saveFileBeforeSendingHere recognises its own problem by
// it, so the wording has to come from this one place.
QString saveFailureText(const QString& place)
{
    return QStringLiteral("Changes made on this computer couldn't be saved to its file, so they weren't sent to ")
        + place + QStringLiteral(" yet: the file must always hold what ") + place
        + QStringLiteral(" got from this computer. Check that the disk isn't full and the file can be written, then "
                         "choose Sync Now.");
}

} // namespace
} // namespace outgoing_changes

OutgoingChanges::OutgoingChanges(EngineContext& context, SavedState& saved, SyncStateFiles& files,
                                 IncomingForOutgoing& incoming, PartLink<KeptForOutgoing> kept, SendOutcomes& outcomes)
    : m_context(context), m_saved(saved), m_files(files), m_incoming(incoming), m_kept(kept), m_outcomes(outcomes)
{
}

// ----- the steps a test may stand in for -----------------------------------------

void OutgoingChanges::noteLocalChange(const std::set<SyncDataset>& datasets)
{
    if (m_standIn)
        m_standIn->noteLocalChange(datasets);
    else
        noteLocalChangeHere(datasets);
}

Task<void> OutgoingChanges::runLocalDiff()
{
    return m_standIn ? m_standIn->runLocalDiff() : runLocalDiffHere();
}

Task<qint64> OutgoingChanges::diffDataset(SyncDataset dataset, bool firstMerge)
{
    return m_standIn ? m_standIn->diffDataset(dataset, firstMerge) : diffDatasetHere(dataset, firstMerge);
}

void OutgoingChanges::refreshSyncedFileDate()
{
    if (m_standIn)
        m_standIn->refreshSyncedFileDate();
    else
        refreshSyncedFileDateHere();
}

bool OutgoingChanges::saveFileBeforeSending()
{
    return m_standIn ? m_standIn->saveFileBeforeSending() : saveFileBeforeSendingHere();
}

// ----- the dirty set ---------------------------------------------------------------

void OutgoingChanges::markDirty(const std::set<SyncDataset>& datasets)
{
    // Marking alone starts nothing; a diff has to be scheduled as well, as fetchThenRediff does.
    m_dirty.insert(datasets.begin(), datasets.end());
}

// The set is taken by value because this coroutine outlives the call that launches it:
// handleSentChanges passes a local set, and a reference to it would dangle once that method has
// finished.
Task<void> OutgoingChanges::fetchThenRediff(quint64 serial, std::set<SyncDataset> datasets)
{
    // A failed fetch is not reported here; the datasets are diffed again all
    // the same.
    (void)co_await m_outcomes.fetchWith(serial);
    // The fetch may outlast its engine. Under another serial nothing is marked or scheduled, since
    // the request belonged to the engine that was there before.
    if (m_context.engineSerial() != serial)
        co_return;
    markDirty(datasets);
    scheduleDiff(0.5);
}

void OutgoingChanges::markAllDirty()
{
    for (SyncDataset dataset : allCases<SyncDataset>())
        m_dirty.insert(dataset);
}

Task<void> OutgoingChanges::diffOwnEdits(SyncDataset dataset)
{
    // Unmarked before the diff, not after it: an edit made while the diff waits then marks the
    // dataset again, and that new mark is not wiped out with the old one.
    m_dirty.erase(dataset);
    (void)co_await diffDataset(dataset, false);
}

// The tag is kept under the record's name through failed attempts, and pack puts it into each new
// one, until a save whose payload is remembered here is confirmed. Calling this without a tag
// forgets an earlier one.
void OutgoingChanges::noteReplacedTag(const QString& recordName, const std::optional<QString>& tag)
{
    if (tag)
        m_replacedTags[recordName] = *tag;
    else
        m_replacedTags.erase(recordName);
}

void OutgoingChanges::noteLocalChangeHere(const std::set<SyncDataset>& datasets)
{
    // The engine's own writes are no edits.
    if (m_context.writingDepth() > 0 || datasets.empty())
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    if (!m_context.host().runsForOpenDatabase())
        return;
    for (SyncDataset dataset : datasets) {
        m_saved.touch(dataset, now);
        m_dirty.insert(dataset);
    }
    m_saved.persistTouchedAt();
    // Each further edit restarts the wait, so a run of edits is diffed once. Edits at 0, 1 and 2
    // seconds lead to one diff at 3.5 seconds.
    scheduleDiff(1.5);
}

void OutgoingChanges::keepLocalData(SyncDataset dataset)
{
    m_kept->clearUnreadableHold(dataset);
    if (m_context.host().syncIsOn()) {
        // The next deletions of this dataset wait once for the user's OK.
        std::map<SyncDataset, HeldDeletionReason> holdOnce = m_saved.meta().holdOnce;
        // The copy starts from the holds already there, so other datasets keep theirs, while a
        // reason this dataset already had is replaced.
        holdOnce[dataset] = HeldDeletionReason::unreadable;
        m_saved.setHoldOnce(holdOnce);
        m_incoming.noteWrittenHere(dataset);
    }
    // Noted last, so the hold is in place before a diff can be scheduled for the change. This runs
    // with sync switched off as well.
    noteLocalChange({dataset});
}

void OutgoingChanges::scheduleDiff(double seconds)
{
    if (m_standIn)
        m_standIn->scheduleDiff(seconds);
    else
        scheduleDiffHere(seconds);
}

void OutgoingChanges::scheduleDiffHere(double seconds)
{
    // Returning here loses nothing: the marks in m_dirty stay and are taken up by a later diff.
    if (!m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    // The new delay replaces the old one whichever is longer: a call with 2.0 seconds pushes back
    // a diff due in 0.5, and a call with 0.5 brings forward one due in 2.0.
    m_diffTask.cancel();
    m_diffScheduled = true;
    m_diffTask = m_context.start(deferredDiff(delayFromSeconds(seconds)));
}

void OutgoingChanges::cancelDiff()
{
    m_diffTask.cancel();
    m_diffTask = TaskHandle();
    m_diffScheduled = false;
}

Task<void> OutgoingChanges::deferredDiff(std::chrono::milliseconds delay)
{
    // The task asks for its own handle because m_diffTask may name a newer timer by the time the
    // sleep ends, and that one would not show that this timer was cancelled.
    TaskHandle self = co_await currentTask();
    if (delay.count() > 0)
        (void)co_await sleep(delay);
    // A cancelled timer leaves m_diffScheduled alone. The flag belongs to whoever cancelled it:
    // scheduleDiffHere has set it for the newer timer, cancelDiff has cleared it.
    if (self.isCancelled())
        co_return;
    m_diffScheduled = false;
    co_await runLocalDiff();
}

Task<qint64> OutgoingChanges::diffExclusively(SyncDataset dataset, bool firstMerge)
{
    co_return co_await m_context.exclusively(std::bind_front(&OutgoingChanges::diffDataset, this, dataset, firstMerge));
}

// A call that finds another run under way returns at once. The running loop reads m_dirty afresh
// for every round, so it takes up the new marks itself.
Task<void> OutgoingChanges::runLocalDiffHere()
{
    // Before the first merge the join does the comparing.
    if (m_diffRunning || !m_context.engine() || !m_saved.meta().firstMergeDone)
        co_return;
    // The file is saved before anything is compared. If that fails the marks stay in place for the
    // next run, and with nothing dirty the file is not touched.
    if (!m_dirty.empty() && !saveFileBeforeSending()) {
        m_context.host().updateStatus();
        co_return;
    }
    m_diffRunning = true;
    // The engine can go away while a diff waits, so it is tested again each round. Datasets not
    // reached by then keep their marks.
    while (m_context.engine()) {
        // From the start of the order each time: a dataset made dirty
        // meanwhile is diffed in this run, an earlier one first.
        std::optional<SyncDataset> next;
        for (SyncDataset dataset : allCases<SyncDataset>()) {
            if (m_dirty.contains(dataset)) {
                next = dataset;
                break;
            }
        }
        if (!next)
            break;
        m_dirty.erase(*next);
        (void)co_await diffExclusively(*next, false);
    }
    m_context.host().updateStatus();
    m_diffRunning = false;
}

// A touch the dataset has by now wins over `taken`, so an edit made meanwhile keeps its own, later
// time.
void OutgoingChanges::restoreTouch(const std::optional<QDateTime>& taken, SyncDataset dataset)
{
    if (!taken || m_saved.touchedAt().contains(dataset))
        return;
    m_saved.touch(dataset, *taken);
    m_saved.persistTouchedAt();
}

// ----- the file sent from ---------------------------------------------------------

bool OutgoingChanges::saveFileBeforeSendingHere()
{
    // Answers false when nothing may be sent now: there is no store or no path, the store has
    // unsaved edits while quitting without saving, or the write failed. Only the failed write sets
    // a problem for the user to see.
    DatabaseStore* store = m_context.store();
    if (!store || store->currentPath().isEmpty())
        return false;
    const QString failure = outgoing_changes::saveFailureText(m_context.host().placeName());
    if (store->isDirty()) {
        // Only a store with unsaved edits is stopped here. One whose file already holds everything
        // still passes, because nothing would have to be written.
        if (m_quittingWithoutSaving)
            return false;
        bool saved = false;
        {
            // The store serves events while it writes; no task step runs
            // inside this one meanwhile.
            ResumeHold hold;
            saved = store->save(store->currentPath(), true);
        }
        if (!saved) {
            m_context.host().setProblem(SyncProblemSource::send, failure);
            m_context.host().updateStatus();
            return false;
        }
    }
    // Only this method's own failure is cleared. A send problem with another text, such as a
    // refused upload, stays until whatever set it is settled.
    if (m_context.host().problem(SyncProblemSource::send) == failure) {
        m_context.host().setProblem(SyncProblemSource::send, std::nullopt);
        m_context.host().updateStatus();
    }
    refreshSyncedFileDate();
    return true;
}

void OutgoingChanges::refreshSyncedFileDateHere()
{
    DatabaseStore* store = m_context.store();
    // With unsaved edits in the store, the file's date would not describe what the store holds, so
    // it is not taken.
    if (!store || store->isDirty() || store->currentPath().isEmpty())
        return;
    const QFileInfo info(store->currentPath());
    if (!info.exists())
        return;
    const QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid())
        return;
    // The date only moves forward: a file that turns up with an older modification time leaves the
    // later date standing. An equal date returns as well, which spares a needless save of the
    // meta.
    if (m_saved.meta().syncedFileDate && *m_saved.meta().syncedFileDate >= modified)
        return;
    m_saved.meta().syncedFileDate = modified;
    // The date was changed in place through meta(), so the unsaved mark has to be set by hand
    // before the save is asked for.
    m_saved.setMetaUnsaved(true);
    m_saved.saveSoon();
}

// ----- the records sent ----------------------------------------------------------

Task<std::optional<ZoneSyncBatch>> OutgoingChanges::nextBatch(QList<PendingRecordZoneChange> pending,
                                                              ZoneSyncEngine& engine)
{
    // Answering without a batch removes nothing: `pending` is a copy, and the engine's own list of
    // pending changes is not touched here.
    if (m_outcomes.sendsPaused() || pending.isEmpty())
        co_return std::nullopt;
    // The provider captures the serial and not the engine, because it may be asked after the
    // engine was replaced. recordToSend looks the engine up by serial and copes with finding none.
    const quint64 serial = engine.serial();
    ZoneSyncRecordProvider provider = [this, serial](CloudRecordID id) { return recordToSend(std::move(id), serial); };
    co_return co_await makeZoneSyncBatch(std::move(pending), std::move(provider));
}

Task<std::optional<CloudRecord>> OutgoingChanges::recordToSend(CloudRecordID id, quint64 serial)
{
    ZoneSyncEngine* asking = m_outcomes.engineWithSerial(serial);
    // A save that must not go is dropped, so the engine does not ask again.
    const auto drop = [asking, &id] {
        if (asking)
            asking->removePendingRecordZoneChanges({outgoing_changes::saveOf(id)});
    };
    if (!m_context.engine() || m_context.engineSerial() != serial) {
        drop();
        co_return std::nullopt;
    }
    const auto name = parseSyncRecordName(id.recordName);
    const auto adapterIt = name ? m_context.adapters().find(name->dataset) : m_context.adapters().end();
    if (!name || adapterIt == m_context.adapters().end()) {
        drop();
        co_return std::nullopt;
    }
    const SyncDataset dataset = name->dataset;
    const QString key = name->key;
    std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
    // A dataset marked for iCloud to win is held back only after the first merge; before that the
    // mark does not stop a save. Unlike the other drops, this one keeps the dataset dirty and
    // schedules a diff, so the change is looked at again rather than left until the next edit.
    if ((m_saved.meta().firstMergeDone && m_saved.meta().iCloudWins.contains(dataset))
        || !saveFileBeforeSending()) {
        drop();
        m_dirty.insert(dataset);
        scheduleDiff(2.0);
        co_return std::nullopt;
    }
    // Only this key's part of the ledger is taken, by value: a copy of the
    // whole ledger for every record sent makes a dataset's first upload
    // quadratic in its size. It is taken before the payload is asked for,
    // which answers the item as it is now: the record then goes as of one
    // moment. A version of the item that comes in while the payload is
    // worked out (a parked or awaited record applied) leaves this record on
    // the change tag it was built on, so the save is refused as a conflict
    // and merged, never written over what came.
    std::optional<SyncLedgerEntry> entry;
    // This stands as the edit time when the ledger has no pendingSince for the key.
    QDateTime modifiedAt = syncEpoch();
    // Looks the ledger up anew at each call, because it is asked on both sides of the wait for the
    // payload, and a record of this item may be parked in between.
    const auto parkedNow = [this, dataset, &key] {
        const auto known = m_saved.ledgers().find(dataset);
        return known != m_saved.ledgers().end() && known->second.holdsBack(key);
    };
    if (const auto known = m_saved.ledgers().find(dataset); known != m_saved.ledgers().end()) {
        if (const auto it = known->second.entries.find(key); it != known->second.entries.end())
            entry = it->second;
        if (const auto it = known->second.pendingSince.find(key); it != known->second.pendingSince.end())
            modifiedAt = it->second;
    }
    // A newer-format record of this item waits here: nothing of it is sent.
    if (parkedNow()) {
        drop();
        co_return std::nullopt;
    }
    std::optional<QByteArray> payload = co_await adapter->currentPayload(key);
    if (!payload) {
        drop();
        co_return std::nullopt;
    }
    // `asking` was looked up before the wait, and its engine may be gone by now, so this path
    // returns without using the pointer.
    if (m_context.engineSerial() != serial)
        co_return std::nullopt;
    if (parkedNow()) {
        drop();
        co_return std::nullopt;
    }
    // The built-in attendance codes go up only after the user reset them.
    if (dataset == SyncDataset::attendanceCodes && !m_saved.deliberateResets().contains(SyncDataset::attendanceCodes)
        && adapter->isPristine(*payload)) {
        drop();
        co_return std::nullopt;
    }
    // The merge comes after the pristine test, which judges this computer's own payload, and
    // before packing, so the bytes sent, the bytes remembered as sent and the hash the ledger gets
    // later all agree. A stored payload that does not unpack is passed over.
    if (entry) {
        if (const auto stored = unpackSyncPayload(entry->compressedPayload))
            payload = adapter->mergeUnknownKeys(*payload, *stored);
    }
    std::optional<CloudRecord> rebuilt;
    // Over a version set aside as unreadable, the save is made on that
    // version's server fields: it replaces it rather than meeting it as a
    // conflict it could not read.
    std::optional<QByteArray> setAsideFields;
    if (const auto known = m_saved.ledgers().find(dataset); known != m_saved.ledgers().end()) {
        if (const auto it = known->second.parked.find(key); it != known->second.parked.end() && it->second.unreadable)
            setAsideFields = it->second.systemFields;
    }
    // Server fields are tried in order: those of the unreadable version set aside, then those of
    // the ledger's entry. Fields that give no record fall through to the next step, and with
    // neither usable the record goes up without any.
    if (setAsideFields)
        rebuilt = recordFromSystemFields(setAsideFields, id, QString::fromLatin1(coachItemRecordType));
    if (!rebuilt && entry)
        rebuilt = recordFromSystemFields(entry->systemFields, id, QString::fromLatin1(coachItemRecordType));
    CloudRecord record = rebuilt ? std::move(*rebuilt) : CloudRecord(id, QString::fromLatin1(coachItemRecordType));
    std::optional<QString> assetPath;
    try {
        assetPath = pack(record, *payload, modifiedAt);
    } catch (const std::exception& error) {
        // Only logged, not shown to the user. The entry an earlier attempt left in m_sentPayloads
        // is untouched, since it is replaced only once packing has succeeded.
        cloudSyncDiagnostic(QStringLiteral("could not pack ") + id.recordName + QStringLiteral(": ")
                            + errorDescription(error));
        drop();
        co_return std::nullopt;
    }
    // A record built again before a result came in replaces its earlier entry, and the asset file
    // of that attempt is removed. With the same path both times it must stay, as it is the file
    // just written.
    const auto earlier = m_sentPayloads.find(id.recordName);
    if (earlier != m_sentPayloads.end() && earlier->second.assetPath && earlier->second.assetPath != assetPath)
        m_files.removeItemAsync(*earlier->second.assetPath);
    // The item may be edited again before the result arrives. The ledger must then get the bytes
    // that were sent and not the item's current ones, so they are kept until takeSent collects
    // them.
    m_sentPayloads[id.recordName] = SentPayload{*payload, modifiedAt, assetPath};
    co_return record;
}

// May throw, and recordToSend then drops the save. When a path is answered, that file is the
// caller's to remove; its path is kept with the sent payload for this.
std::optional<QString> OutgoingChanges::pack(CloudRecord& record, const QByteArray& payload, const QDateTime& modifiedAt)
{
    std::optional<QString> replaced;
    if (const auto it = m_replacedTags.find(record.recordID().recordName); it != m_replacedTags.end())
        replaced = it->second;
    return packCoachItem(record, payload, modifiedAt, QDir(m_files.currentFolder()).filePath(QStringLiteral("Outgoing")),
                         coachItemWrittenBy(m_context.host().versionText(), replaced));
}

// ----- the results -----------------------------------------------------------------

Task<bool> OutgoingChanges::handleSentChanges(ZoneSyncEvent event, ConflictReader readConflicts)
{
    using namespace outgoing_changes;
    if (!m_context.engine())
        co_return false;
    // Taken together: the pointer is used again after the conflicts were merged, which involves
    // waiting, and only the comparison of serials there shows that it still names the current
    // engine.
    ZoneSyncEngine* engine = m_context.engine();
    const quint64 serial = m_context.engineSerial();
    const QDateTime now = m_context.scheduler().currentDateTime();
    QList<PendingRecordZoneChange> requeue;
    QList<CloudRecord> conflicts;
    std::set<SyncDataset> refetch;
    bool networkTrouble = false;
    bool sendFailure = false;
    bool schemaProblem = false;
    bool zoneMissing = false;

    // Takes the entry out, so an attempt is settled once, and removes its asset file. Both save
    // loops call it before any check that can skip the record; otherwise the entry and its file
    // would stay behind.
    const auto takeSent = [this](const QString& recordName) {
        std::optional<SentPayload> sent;
        const auto it = m_sentPayloads.find(recordName);
        if (it != m_sentPayloads.end()) {
            sent = std::move(it->second);
            m_sentPayloads.erase(it);
        }
        if (sent && sent->assetPath)
            m_files.removeItemAsync(*sent->assetPath);
        return sent;
    };
    const auto ledgerChanged = [this](SyncDataset dataset) {
        m_saved.markLedgerUnsaved(dataset);
        m_saved.saveSoon();
    };
    // Told by the item's title: the payload sent, else what the ledger
    // holds of the item (a deletion sends none).
    const auto noteHeldBack = [this](const QString& recordName, const SyncRecordName& name, const CloudError& error,
                                     const std::optional<QByteArray>& payload) {
        std::optional<QString> title;
        if (const auto adapter = m_context.adapters().find(name.dataset); adapter != m_context.adapters().end()) {
            std::optional<QByteArray> known = payload;
            if (!known) {
                if (const auto it = m_saved.ledgers().find(name.dataset); it != m_saved.ledgers().end()) {
                    if (const auto entry = it->second.entries.find(name.key); entry != it->second.entries.end())
                        known = unpackSyncPayload(entry->second.compressedPayload);
                }
            }
            if (known)
                title = adapter->second->title(*known);
        }
        // Call this only once isHeldBack has answered true, as the retry time is read unchecked.
        m_heldBack.hold(recordName, heldBackChangeText(title, *error.retryAfter(), m_context.host().syncsThroughFolder()));
    };

    for (const CloudRecord& record : event.savedRecords) {
        m_heldBack.release(record.recordID().recordName);
        const std::optional<SentPayload> sent = takeSent(record.recordID().recordName);
        // The version this save replaced is named once: a later save of the
        // item replaces nobody's.
        if (sent)
            m_replacedTags.erase(record.recordID().recordName);
        const auto name = parseSyncRecordName(record.recordID().recordName);
        if (!name)
            continue;
        const auto adapterIt = m_context.adapters().find(name->dataset);
        if (adapterIt == m_context.adapters().end())
            continue;
        CloudSyncAdapter& adapter = *adapterIt->second;
        QByteArray payload;
        // Without a remembered payload the confirmed record itself is read instead. If that gives
        // none either, the ledger stays as it was.
        if (sent) {
            payload = sent->payload;
        } else if (auto incoming = incomingRecord(record, name->key)) {
            payload = std::move(incoming->payload);
        } else {
            continue;
        }
        SyncLedgerEntry entry;
        try {
            entry.compressedPayload = packSyncPayload(payload);
        } catch (const std::exception&) {
            continue;
        }
        // The hash is taken over the plain payload, while the entry stores it packed, so the
        // stored bytes must be unpacked before they are compared with it.
        entry.payloadHash = sha256Of(payload);
        entry.systemFields = record.encodeSystemFields();
        if (sent)
            entry.modifiedAt = sent->modifiedAt;
        else
            entry.modifiedAt = recordDateValue(record, QStringLiteral("modifiedAt")).value_or(now);
        if (record.modificationDate().isValid())
            entry.serverModifiedAt = record.modificationDate().toUTC();
        // The mark must last until the pristine codes are confirmed, because recordToSend refuses
        // to send them without it. Other codes being confirmed leave it standing.
        if (name->dataset == SyncDataset::attendanceCodes
            && m_saved.deliberateResets().contains(SyncDataset::attendanceCodes)
            && adapter.isPristine(payload)) {
            m_saved.clearDeliberateReset(SyncDataset::attendanceCodes);
            m_saved.persistDeliberateResets();
        }
        // Changed in place: a copy of the whole ledger per saved record would
        // make a large batch quadratic.
        SyncLedger& updated = m_saved.ledgers()[name->dataset];
        // Must run before the entry is replaced below. Say the cloud held A and this computer
        // saves B, C and D in turn: confirming B puts A in savedOn, confirming C adds B to
        // ownSaves, and confirming D adds C, while savedOn still holds A. An own save whose server
        // fields are missing or do not decode is left out of the list, since its change tag is
        // unknown.
        if (const auto previous = updated.entries.find(name->key); previous != updated.entries.end()) {
            if (!updated.savedOn.contains(name->key)) {
                updated.savedOn[name->key] = previous->second.compressedPayload;
            } else if (const std::optional<CloudRecord> earlier =
                           previous->second.systemFields ? decodeCloudSystemFields(*previous->second.systemFields)
                                                         : std::nullopt) {
                // The own save this one replaces: a sibling made on it
                // started from it.
                std::vector<SyncOwnSave>& own = updated.ownSaves[name->key];
                // The oldest own save makes room, so the list stops growing once it holds
                // maxOwnSavesKept.
                if (own.size() >= maxOwnSavesKept)
                    own.erase(own.begin());
                own.push_back({earlier->changeTag(), previous->second.compressedPayload});
            }
        }
        updated.entries[name->key] = std::move(entry);
        // This computer's version now stands over one set aside as
        // unreadable: nothing of that one is left to hold.
        if (const auto parked = updated.parked.find(name->key);
            parked != updated.parked.end() && parked->second.unreadable)
            updated.parked.erase(parked);
        updated.deleting.erase(name->key);
        updated.deleted.erase(name->key);
        updated.uploadedAt[name->key] = now;
        bool newerWaits = false;
        if (const auto copy = updated.pendingCopies.find(name->key); copy != updated.pendingCopies.end()) {
            const std::optional<QByteArray> waiting = unpackSyncPayload(copy->second);
            // Tells whether an edit made after the sent payload was taken is still waiting.
            // Differing bytes are not enough: the adapter may still call both payloads the same.
            // If it does not, the save is queued again and pendingSince stays, so the next attempt
            // carries that edit's time. A copy that does not unpack counts as nothing newer and is
            // cleared.
            newerWaits = waiting && *waiting != payload && !adapter.samePayload(*waiting, payload);
        }
        if (newerWaits) {
            requeue.append(saveOf(record.recordID()));
            m_dirty.insert(name->dataset);
        } else {
            updated.pendingSince.erase(name->key);
            updated.pendingCopies.erase(name->key);
        }
        ledgerChanged(name->dataset);
        m_incoming.noteDatasetChanged(name->dataset);
    }

    for (const auto& [record, error] : event.failedRecordSaves) {
        const std::optional<SentPayload> sent = takeSent(record.recordID().recordName);
        // Released first and held again below if this refusal asks for a long wait too. A change
        // that now fails in another way is thus no longer told as held back.
        m_heldBack.release(record.recordID().recordName);
        const auto name = parseSyncRecordName(record.recordID().recordName);
        if (!name)
            continue;
        const int code = error.codeNumber();
        if (code == 3 || code == 4) {
            // Collected for the whole event and told once after the loops; this save is not queued
            // again here.
            networkTrouble = true;
        } else if (isLeftToEngine(code)) {
            if (isServerWait(code))
                m_serverAskedToWait = true;
            if (isHeldBack(error))
                noteHeldBack(record.recordID().recordName, *name, error,
                             sent ? std::optional<QByteArray>(sent->payload) : std::nullopt);
            if (code == 9)
                m_outcomes.noteAccountGone();
            else if (code == int(CloudErrorCode::accountTemporarilyUnavailable))
                m_outcomes.setWaitingForSignIn(true);
        } else if (code == 11) {
            // The server copy is forgotten before the save goes back in the queue, so that
            // recordToSend does not build it on the server fields that were just refused.
            m_incoming.forgetServerCopy(name->dataset, name->key);
            requeue.append(saveOf(record.recordID()));
        } else if (code == 14) {
            // Without a server record there is nothing to merge, so the save simply goes again. A
            // server record with a readable payload, or with a format of 2 or more, goes to the
            // merge below. For one with neither, the dataset is fetched and diffed again.
            const std::optional<CloudRecord>& server = error.serverRecord();
            if (!server)
                requeue.append(saveOf(record.recordID()));
            else if (serverPayload(*server) || parkedRecord(*server).format >= 2)
                conflicts.append(*server);
            else
                refetch.insert(name->dataset);
        } else if (code == 22) {
            requeue.append(saveOf(record.recordID()));
        } else if (code == 26) {
            m_incoming.forgetServerCopy(name->dataset, name->key);
            requeue.append(saveOf(record.recordID()));
            // Only noted here, so that many saves failing this way in one event ask for the zone
            // once.
            zoneMissing = true;
        } else if (isProductionSchemaError(error)) {
            schemaProblem = true;
            // Also counts as a send failure, so the event is not taken as a success even if other
            // saves in it were confirmed.
            sendFailure = true;
        } else {
            QString operation = QStringLiteral("uploading a change");
            const auto adapterIt = m_context.adapters().find(name->dataset);
            if (sent && adapterIt != m_context.adapters().end()) {
                if (const auto title = adapterIt->second->title(sent->payload))
                    operation = QStringLiteral("uploading \u201c") + *title + QStringLiteral("\u201d");
            }
            m_context.reportError(error, operation, SyncProblemSource::send);
            sendFailure = true;
        }
    }
    if (schemaProblem)
        m_outcomes.pauseSendsForServerSetup(event.savedRecords.isEmpty());

    for (const CloudRecordID& id : event.deletedRecordIDs) {
        m_heldBack.release(id.recordName);
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        SyncLedger& removed = m_saved.ledgers()[name->dataset];
        forgetDeletedKey(removed, name->key, now);
        // forgetDeletedKey leaves parked records alone. One set aside as unreadable goes with the
        // confirmed deletion, while a parked record that is not marked unreadable stays.
        if (const auto parked = removed.parked.find(name->key);
            parked != removed.parked.end() && parked->second.unreadable)
            removed.parked.erase(parked);
        ledgerChanged(name->dataset);
        // A diff looks at the dataset again, so an item that came back under this key while its
        // deletion was under way is noticed.
        m_dirty.insert(name->dataset);
        m_incoming.noteDatasetChanged(name->dataset);
    }

    for (const auto& [id, error] : event.failedRecordDeletes) {
        m_heldBack.release(id.recordName);
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        const int code = error.codeNumber();
        if (code == 3 || code == 4) {
            networkTrouble = true;
        } else if (isLeftToEngine(code)) {
            if (isServerWait(code))
                m_serverAskedToWait = true;
            // Left to the engine; a delete says nothing about the account.
            if (isHeldBack(error))
                noteHeldBack(id.recordName, *name, error, std::nullopt);
        } else if (code == 11 || code == 26) {
            // The record is gone already.
            forgetDeletedKey(m_saved.ledgers()[name->dataset], name->key, now);
            // The deletion is remembered as if confirmed, but a parked record stays whatever it
            // is, and the dataset is not marked for a diff.
            ledgerChanged(name->dataset);
        } else if (code == 22) {
            requeue.append(deleteOf(id));
        } else {
            m_context.reportError(error, QStringLiteral("removing an item from ") + m_context.host().placeName(), SyncProblemSource::send);
            sendFailure = true;
        }
    }

    if (zoneMissing) {
        // The one case answered with true: the meta still has the zone as ready although a save
        // just found it missing. The method ends here, before conflicts are merged and before
        // `requeue` reaches the engine. If the zone is not marked ready, it is queued to be made
        // and the method goes on.
        if (m_saved.meta().zoneReady) {
            co_return true;
        }
        engine->addPendingZoneSaves({ourZone()});
    }

    if (!conflicts.isEmpty()) {
        // Merged only now that every result of the event is in the ledgers, and one dataset at a
        // time, because applying a batch waits and the engine may change meanwhile.
        const std::map<SyncDataset, ArrivingBatch> batches = readConflicts(conflicts);
        for (SyncDataset dataset : allCases<SyncDataset>()) {
            const auto it = batches.find(dataset);
            if (it == batches.end())
                continue;
            co_await m_incoming.apply(it->second.records, it->second.deletions, it->second.parked, dataset);
            if (m_context.engineSerial() != serial)
                co_return false;
            // A local change that still waits after the merge goes again.
            const SyncLedger merged = m_incoming.ledger(dataset);
            for (const IncomingRecord& record : it->second.records) {
                if (merged.pendingSince.contains(record.key))
                    requeue.append(saveOf(recordID(dataset, record.key)));
            }
        }
    }

    // Nothing of an item whose newer-format record waits here is sent again.
    requeue.removeIf([this](const PendingRecordZoneChange& change) {
        // Deletions pass unfiltered. The filter has to come after the merge, which can itself park
        // a record whose save was queued earlier in this event.
        if (change.kind != PendingRecordZoneChange::Kind::save)
            return false;
        const auto name = parseSyncRecordName(change.id.recordName);
        if (!name)
            return false;
        const auto it = m_saved.ledgers().find(name->dataset);
        return it != m_saved.ledgers().end() && it->second.holdsBack(name->key);
    });
    if (!requeue.isEmpty())
        engine->addPendingRecordZoneChanges(requeue);
    // Launched and not awaited, so the results are finished without waiting for a fetch. The
    // serial goes along so that it can stop if the engine changes.
    if (!refetch.empty())
        m_context.launch(fetchThenRediff(serial, refetch));
    if (networkTrouble) {
        m_outcomes.noteCloudUnreachable();
    }
    // Three confirmed saves and one reported failure do not count as sends that went through.
    // Network trouble does not set sendFailure, so an event with both confirmed saves and network
    // trouble makes this call as well as the one above.
    if (!sendFailure && (!event.savedRecords.isEmpty() || !event.deletedRecordIDs.isEmpty())) {
        m_outcomes.sendsWentThrough();
    }
    // Takes up the marks set in the loops above, by confirmed deletions and by edits that still
    // wait, along with any that were there before.
    if (!m_dirty.empty())
        scheduleDiff(0.5);
    m_context.host().updateStatus();
    co_return false;
}

} // namespace qvl
