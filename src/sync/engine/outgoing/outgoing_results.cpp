// What a send's results change here, step by step: confirmed saves and
// deletions into their ledgers, refusals sorted into what is sent again,
// merged, left to the record-zone engine or reported, the server's newer
// versions merged, and what the results mean for the engine told to
// SendOutcomes. The rules each step keeps are in outgoing_rules.h.

#include "sync/engine/outgoing/outgoing_changes.h"

#include "platform/cloud/cloud_error.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_scheduler.h"
#include "sync/adapter/adapter_support.h"
#include "sync/adapter/cloud_sync_adapter.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/outgoing/outgoing_rules.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/coach_item_record.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/state/sync_state_files.h"
#include "sync/wire/payload_packing.h"

#include <utility>

namespace qvl {

namespace outgoing_rules {
namespace {

// Seconds of the shortest wait that makes a refused change one held back.
constexpr double heldBackRetrySeconds = 60;

// A refusal with one of these codes is neither queued again nor reported here. noteLeftToEngine
// takes from it only what it says about waiting, and a refused save with such a code may also
// change what is known about the account.
bool isLeftToEngine(int code)
{
    switch (code) {
    case 6: case 7: case 9: case 20: case 23: case 34: case 36:
        return true;
    default:
        return false;
    }
}

// Both classifiers ask this first, so a lost connection is told as such before the other codes are
// looked at.
bool isOffline(int code)
{
    return code == int(CloudErrorCode::networkUnavailable) || code == int(CloudErrorCode::networkFailure);
}

// The ledger forgets every trace of a key except a parked record of it.
void forgetKey(SyncLedger& ledger, const QString& key)
{
    // The remembered deletions in ledger.deleted are left alone as well; forgetDeletedKey relies
    // on this when it records one straight after the key is forgotten.
    ledger.entries.erase(key);
    ledger.deleting.erase(key);
    ledger.uploadedAt.erase(key);
    ledger.pendingSince.erase(key);
    ledger.pendingCopies.erase(key);
    ledger.savedOn.erase(key);
    ledger.ownSaves.erase(key);
}

// Drops the parked record only if it was parked as unreadable. One parked for another reason
// stays, so it can still hold the item back in requeueWhatStillGoes.
void dropSetAside(SyncLedger& ledger, const QString& key)
{
    if (const auto parked = ledger.parked.find(key); parked != ledger.parked.end() && parked->second.unreadable)
        ledger.parked.erase(parked);
}

} // namespace

// Sorts by code, and the first match wins. The schema question comes last, so an error with code
// 11 is serverCopyGone whatever isProductionSchemaError would say of it.
SaveRefusal saveRefusalOf(const CloudError& error)
{
    const int code = error.codeNumber();
    if (isOffline(code))
        return SaveRefusal::offline;
    if (isLeftToEngine(code))
        return SaveRefusal::leftToEngine;
    switch (code) {
    case 11:
        return SaveRefusal::serverCopyGone;
    case 14:
        return SaveRefusal::conflict;
    case 22:
        return SaveRefusal::tryAgain;
    case 26:
        return SaveRefusal::zoneGone;
    default:
        return isProductionSchemaError(error) ? SaveRefusal::serverSetup : SaveRefusal::reported;
    }
}

DeleteRefusal deleteRefusalOf(const CloudError& error)
{
    const int code = error.codeNumber();
    if (isOffline(code))
        return DeleteRefusal::offline;
    if (isLeftToEngine(code))
        return DeleteRefusal::leftToEngine;
    // A save tells these two codes apart because it must be made again in different ways. For a
    // deletion both mean there is nothing left to remove, so they count as done.
    if (code == 11 || code == 26)
        return DeleteRefusal::alreadyGone;
    if (code == 22)
        return DeleteRefusal::tryAgain;
    return DeleteRefusal::reported;
}

bool isServerWait(const CloudError& error)
{
    return error.code() == CloudErrorCode::serviceUnavailable || error.code() == CloudErrorCode::requestRateLimited;
}

// Needs a wait named by the error: 60 seconds is held back, 59 is not, and a busy zone that names
// no wait is not. A true answer therefore also promises that retryAfter() holds a value, which
// noteHeldBack dereferences without asking again.
bool isHeldBack(const CloudError& error)
{
    return error.code() == CloudErrorCode::zoneBusy && error.retryAfter()
        && *error.retryAfter() >= heldBackRetrySeconds;
}

// Makes the saved version the ledger's base for the key. What the old entry says is moved into the
// history first, because the assignment further down overwrites it.
void confirmSave(SyncLedger& ledger, const QString& key, SyncLedgerEntry entry, const QDateTime& now,
                 bool newerWaits)
{
    if (const auto previous = ledger.entries.find(key); previous != ledger.entries.end()) {
        // Take a ledger that holds A and no savedOn. Saving B puts A in savedOn. Saving C then
        // leaves savedOn at A and adds B, with B's change tag, to ownSaves. An old entry whose
        // system fields are absent or cannot be decoded adds nothing, since there would be no tag
        // to know it by.
        if (!ledger.savedOn.contains(key)) {
            ledger.savedOn[key] = previous->second.compressedPayload;
        } else if (const std::optional<CloudRecord> earlier =
                       previous->second.systemFields ? decodeCloudSystemFields(*previous->second.systemFields)
                                                     : std::nullopt) {
            // The own save this one replaces: a sibling made on it started
            // from it.
            std::vector<SyncOwnSave>& own = ledger.ownSaves[key];
            // Makes room by dropping the oldest own save, so the newest ones are kept up to
            // maxOwnSavesKept.
            if (own.size() >= maxOwnSavesKept)
                own.erase(own.begin());
            own.push_back({earlier->changeTag(), previous->second.compressedPayload});
        }
    }
    ledger.entries[key] = std::move(entry);
    // This computer's version now stands over one set aside as unreadable:
    // nothing of that one is left to hold.
    dropSetAside(ledger, key);
    // A key that has just been saved exists again, so neither a deletion under way nor a
    // remembered one may stand beside its entry.
    ledger.deleting.erase(key);
    ledger.deleted.erase(key);
    ledger.uploadedAt[key] = now;
    // When a newer edit waits, its pending marks must outlive this save, or the ledger would show
    // the item as fully sent.
    if (!newerWaits) {
        ledger.pendingSince.erase(key);
        ledger.pendingCopies.erase(key);
    }
}

void forgetDeletedKey(SyncLedger& ledger, const QString& key, const QDateTime& now)
{
    // The time of the deletion is copied out before forgetKey, which erases the deleting entry it
    // comes from. Without such an entry the key is forgotten and no deletion is remembered.
    std::optional<QDateTime> madeAt;
    if (const auto deleting = ledger.deleting.find(key); deleting != ledger.deleting.end())
        madeAt = deleting->second;
    forgetKey(ledger, key);
    if (madeAt)
        ledger.rememberDeletion(key, *madeAt, now);
}

// Goes one step further than an already-gone answer, which calls forgetDeletedKey alone: a
// deletion that went through also drops a record set aside as unreadable.
void confirmDeletion(SyncLedger& ledger, const QString& key, const QDateTime& now)
{
    forgetDeletedKey(ledger, key, now);
    dropSetAside(ledger, key);
}

} // namespace outgoing_rules

namespace outgoing_results {
namespace {

CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(syncZoneName)};
}

PendingRecordZoneChange saveOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::save, id};
}

PendingRecordZoneChange deleteOf(const CloudRecordID& id)
{
    return PendingRecordZoneChange{PendingRecordZoneChange::Kind::deleteRecord, id};
}

} // namespace
} // namespace outgoing_results

// What the results ask of the engine once every record is looked at.
struct OutgoingChanges::SendTally {
    // Filled by the refusals, by saves with a newer edit waiting and by the merge, and handed to
    // the engine in one go after all of them.
    QList<PendingRecordZoneChange> requeue;
    // The server's records taken from conflict errors, kept only when they can be merged or
    // parked.
    QList<CloudRecord> conflicts;
    // Datasets where a conflict's server record could be neither read nor recognised as a newer
    // format, so they are fetched anew.
    std::set<SyncDataset> refetch;
    bool networkTrouble = false;
    // Set for reported refusals and schema problems. It keeps tellSendOutcome from calling the
    // send a success even if other records went through.
    bool sendFailure = false;
    bool schemaProblem = false;
    bool zoneMissing = false;
    // The keys whose saves went through, by dataset.
    std::map<SyncDataset, std::vector<QString>> saved;
};

// Returns true only when a save was refused for a missing zone that the meta still calls ready.
// The conflicts, the requeue list and the outcome are then not acted on here. False covers
// everything else: no engine, an engine replaced during the merge, or results handled to the end.
Task<bool> OutgoingChanges::handleSentChanges(ZoneSyncEvent event, ConflictReader readConflicts)
{
    if (!m_context.engine())
        co_return false;
    ZoneSyncEngine* engine = m_context.engine();
    // Taken before the first wait. The merge compares it after each of its waits, and the engine
    // pointer above is used again only if it still matches.
    const quint64 serial = m_context.engineSerial();
    const QDateTime now = m_context.scheduler().currentDateTime();
    SendTally tally;

    for (const CloudRecord& record : event.savedRecords)
        takeConfirmedSave(record, now, tally);
    // Runs once every confirmed save is in the ledger, so an adapter gets a dataset's keys
    // together with a ledger that already holds them all.
    keepSavedVersions(tally.saved);
    for (const auto& [record, error] : event.failedRecordSaves)
        sortRefusedSave(record, error, tally);
    // The argument is true when no save of this send was accepted, which sets a wholly refused
    // send apart from a partly refused one.
    if (tally.schemaProblem)
        m_outcomes.pauseSendsForServerSetup(event.savedRecords.isEmpty());
    for (const CloudRecordID& id : event.deletedRecordIDs)
        takeConfirmedDeletion(id, now);
    for (const auto& [id, error] : event.failedRecordDeletes)
        sortRefusedDeletion(id, error, now, tally);

    if (tally.zoneMissing) {
        if (std::as_const(m_saved).meta().zoneReady)
            co_return true;
        // The zone goes into the queue before requeueWhatStillGoes adds the records that are to
        // live in it.
        engine->addPendingZoneSaves({outgoing_results::ourZone()});
    }
    if (!tally.conflicts.isEmpty()) {
        const bool current = co_await mergeServerVersions(readConflicts(tally.conflicts), serial, tally.requeue);
        if (!current)
            co_return false;
    }
    // Has to follow the merge, which adds the local changes that still wait to the same list.
    requeueWhatStillGoes(*engine, std::move(tally.requeue));
    // Launched rather than awaited, so the outcome below is told without waiting for the fetch.
    if (!tally.refetch.empty())
        m_context.launch(fetchThenRediff(serial, tally.refetch));
    tellSendOutcome(tally, !event.savedRecords.isEmpty() || !event.deletedRecordIDs.isEmpty());
    co_return false;
}

// Hands over what was sent under this name and forgets it, so a second call for the same send
// finds nothing. The asset file written for the upload is removed too, whether the save was
// confirmed or refused; a repeated save cannot count on it.
std::optional<SentPayload> OutgoingChanges::takeSent(const QString& recordName)
{
    std::optional<SentPayload> sent;
    const auto it = m_sentPayloads.find(recordName);
    if (it != m_sentPayloads.end()) {
        sent = std::move(it->second);
        m_sentPayloads.erase(it);
    }
    if (sent && sent->assetPath)
        m_files.removeItemAsync(*sent->assetPath);
    return sent;
}

// Call only after isHeldBack said yes, since the wait is read from the error unchecked. If no
// payload is known or the ledger's copy cannot be unpacked, the text is made without a title.
void OutgoingChanges::noteHeldBack(const QString& recordName, const SyncRecordName& name, const CloudError& error,
                                   const std::optional<QByteArray>& payload)
{
    // Told by the item's title: the payload sent, else what the ledger
    // holds of the item (a deletion sends none).
    std::optional<QString> title;
    if (const auto adapter = m_context.adapters().find(name.dataset); adapter != m_context.adapters().end()) {
        std::optional<QByteArray> known = payload;
        if (!known) {
            if (const SyncLedger* ledger = m_saved.ledger(name.dataset)) {
                if (const auto entry = ledger->entries.find(name.key); entry != ledger->entries.end())
                    known = unpackSyncPayload(entry->second.compressedPayload);
            }
        }
        if (known)
            title = adapter->second->title(*known);
    }
    m_heldBack.hold(recordName, heldBackChangeText(title, *error.retryAfter(), m_context.host().syncsThroughFolder()));
}

// Sets flags about the server's wait and may hold the item back, but queues nothing. A wait
// without a stated length sets only the first flag.
void OutgoingChanges::noteLeftToEngine(const QString& recordName, const SyncRecordName& name, const CloudError& error,
                                       const std::optional<QByteArray>& payload)
{
    if (outgoing_rules::isServerWait(error)) {
        m_serverAskedToWait = true;
        if (error.retryAfter())
            m_serverNamedWait = true;
    }
    if (outgoing_rules::isHeldBack(error))
        noteHeldBack(recordName, name, error, payload);
}

void OutgoingChanges::takeConfirmedSave(const CloudRecord& record, const QDateTime& now, SendTally& tally)
{
    // Any answer about a record ends an earlier held-back note. The refusals do the same, and set
    // it again only if the new answer still asks for a long wait.
    m_heldBack.release(record.recordID().recordName);
    const std::optional<SentPayload> sent = takeSent(record.recordID().recordName);
    // The version this save replaced is named once: a later save of the
    // item replaces nobody's.
    if (sent)
        m_replacedTags.erase(record.recordID().recordName);
    const auto name = parseSyncRecordName(record.recordID().recordName);
    if (!name)
        return;
    m_resending.erase({name->dataset, name->key});
    const auto adapterIt = m_context.adapters().find(name->dataset);
    if (adapterIt == m_context.adapters().end())
        return;
    CloudSyncAdapter& adapter = *adapterIt->second;
    QByteArray payload;
    // What was sent is preferred, as it is exactly what this computer uploaded. Otherwise the
    // payload is read from the returned record, and if that fails too the ledger is left as it
    // was.
    if (sent) {
        payload = sent->payload;
    } else if (auto incoming = incomingRecord(record, name->key)) {
        payload = std::move(incoming->payload);
    } else {
        return;
    }
    SyncLedgerEntry entry;
    // Packing comes before any ledger change, so a failure here leaves the old entry whole.
    try {
        entry.compressedPayload = packSyncPayload(payload);
    } catch (const std::exception&) {
        return;
    }
    // Taken over the unpacked payload, the same form mergeServerVersions hashes when it compares
    // an arriving record with this entry.
    entry.payloadHash = sha256Of(payload);
    // These carry the change tag of the version just saved. The next save is made on it, and
    // confirmSave reads it back when that save replaces this one.
    entry.systemFields = record.encodeSystemFields();
    if (sent)
        entry.modifiedAt = sent->modifiedAt;
    else
        entry.modifiedAt = recordDateValue(record, QStringLiteral("modifiedAt")).value_or(now);
    if (record.modificationDate().isValid())
        entry.serverModifiedAt = record.modificationDate().toUTC();
    // A deliberate reset of the attendance codes is over once their pristine state has been saved;
    // a save with other content leaves the mark in place.
    if (name->dataset == SyncDataset::attendanceCodes && m_saved.deliberateResets().contains(SyncDataset::attendanceCodes)
        && adapter.isPristine(payload)) {
        m_saved.clearDeliberateReset(SyncDataset::attendanceCodes);
        m_saved.persistDeliberateResets();
    }
    // A newer version of the item, edited while this one was on its way,
    // goes up again.
    bool newerWaits = false;
    if (const SyncLedger* known = m_saved.ledger(name->dataset)) {
        // Suppose version 2 was sent and version 3 was typed meanwhile: the waiting copy differs,
        // so newerWaits is true and version 3 keeps its pending marks. If the copy is version 2
        // itself, or differs only in bytes the adapter treats as the same, nothing waits.
        if (const auto copy = known->pendingCopies.find(name->key); copy != known->pendingCopies.end()) {
            const std::optional<QByteArray> waiting = unpackSyncPayload(copy->second);
            newerWaits = waiting && *waiting != payload && !adapter.samePayload(*waiting, payload);
        }
    }
    // Changed in place: a copy of the whole ledger per saved record would
    // make a large batch quadratic.
    m_saved.changeLedger(name->dataset, [&](SyncLedger& ledger) {
        // The entry is moved into the ledger here and must not be used afterwards.
        outgoing_rules::confirmSave(ledger, name->key, std::move(entry), now, newerWaits);
    });
    m_saved.scheduleStateSave();
    tally.saved[name->dataset].push_back(name->key);
    // The save is queued at once, and the dataset is also marked dirty so that tellSendOutcome
    // schedules a diff.
    if (newerWaits) {
        tally.requeue.append(outgoing_results::saveOf(record.recordID()));
        m_dirty.insert(name->dataset);
    }
    m_incoming.noteDatasetChanged(name->dataset);
}

void OutgoingChanges::keepSavedVersions(const std::map<SyncDataset, std::vector<QString>>& saved)
{
    for (const auto& [dataset, keys] : saved) {
        const auto adapter = m_context.adapters().find(dataset);
        const SyncLedger* ledger = m_saved.ledger(dataset);
        if (adapter == m_context.adapters().end() || !ledger)
            continue;
        // Adapters without these extras are passed over.
        if (auto* extras = dynamic_cast<MacSyncAdapterExtras*>(adapter->second.get()))
            extras->keepSavedVersions(keys, *ledger);
    }
}

void OutgoingChanges::sortRefusedSave(const CloudRecord& record, const CloudError& error, SendTally& tally)
{
    using outgoing_rules::SaveRefusal;
    // Done before the name is parsed, so the payload and its asset file are cleared even for a
    // record name this code cannot read.
    const std::optional<SentPayload> sent = takeSent(record.recordID().recordName);
    m_heldBack.release(record.recordID().recordName);
    const auto name = parseSyncRecordName(record.recordID().recordName);
    if (!name)
        return;
    switch (outgoing_rules::saveRefusalOf(error)) {
    case SaveRefusal::offline:
        tally.networkTrouble = true;
        break;
    case SaveRefusal::leftToEngine:
        noteLeftToEngine(record.recordID().recordName, *name, error,
                         sent ? std::optional<QByteArray>(sent->payload) : std::nullopt);
        // Only these two account errors change the sign-in state; the other codes left to the
        // engine say nothing about it.
        if (error.code() == CloudErrorCode::notAuthenticated)
            m_outcomes.noteAccountGone();
        else if (error.code() == CloudErrorCode::accountTemporarilyUnavailable)
            m_outcomes.setWaitingForSignIn(true);
        break;
    case SaveRefusal::serverCopyGone:
        // The kept system fields describe a server copy that no longer exists. They are dropped
        // before the save is queued again, so that it goes up as a new record instead of a change
        // to the missing one.
        m_incoming.forgetSystemFields(name->dataset, name->key);
        tally.requeue.append(outgoing_results::saveOf(record.recordID()));
        break;
    case SaveRefusal::conflict:
        // Three cases: with no server record attached there is nothing to merge, so the save
        // simply goes again. A record with a readable payload, or of format 2 or later, goes to
        // the merge. Anything else has its dataset fetched before it is compared again.
        if (const std::optional<CloudRecord>& server = error.serverRecord(); !server)
            tally.requeue.append(outgoing_results::saveOf(record.recordID()));
        else if (serverPayload(*server) || parkedRecord(*server).format >= 2)
            tally.conflicts.append(*server);
        else
            tally.refetch.insert(name->dataset);
        break;
    case SaveRefusal::tryAgain:
        tally.requeue.append(outgoing_results::saveOf(record.recordID()));
        break;
    case SaveRefusal::zoneGone:
        // As with a missing server copy, but the flag also makes handleSentChanges deal with the
        // zone before anything is sent again.
        m_incoming.forgetSystemFields(name->dataset, name->key);
        tally.requeue.append(outgoing_results::saveOf(record.recordID()));
        tally.zoneMissing = true;
        break;
    case SaveRefusal::serverSetup:
        // Not queued again here, since a repeat would meet the same server setup;
        // handleSentChanges pauses sends instead.
        tally.schemaProblem = true;
        tally.sendFailure = true;
        break;
    case SaveRefusal::reported: {
        // The general wording stands unless both the sent payload and an adapter that finds a
        // title in it are at hand.
        QString operation = QStringLiteral("uploading a change");
        const auto adapterIt = m_context.adapters().find(name->dataset);
        if (sent && adapterIt != m_context.adapters().end()) {
            if (const auto title = adapterIt->second->title(sent->payload))
                operation = QStringLiteral("uploading \u201c") + *title + QStringLiteral("\u201d");
        }
        m_context.reportError(error, operation, SyncProblemSource::send);
        tally.sendFailure = true;
        break;
    }
    }
}

void OutgoingChanges::takeConfirmedDeletion(const CloudRecordID& id, const QDateTime& now)
{
    m_heldBack.release(id.recordName);
    const auto name = parseSyncRecordName(id.recordName);
    if (!name)
        return;
    m_saved.changeLedger(name->dataset,
                         [&](SyncLedger& ledger) { outgoing_rules::confirmDeletion(ledger, name->key, now); });
    m_saved.scheduleStateSave();
    // Forgetting the key also dropped any pending marks it had. The diff that follows compares the
    // dataset afresh, so an item made again under this key while the deletion was on its way can
    // be noticed.
    m_dirty.insert(name->dataset);
    m_incoming.noteDatasetChanged(name->dataset);
}

void OutgoingChanges::sortRefusedDeletion(const CloudRecordID& id, const CloudError& error, const QDateTime& now,
                                          SendTally& tally)
{
    using outgoing_rules::DeleteRefusal;
    // There is no takeSent here, as a deletion carries no payload and no asset file.
    m_heldBack.release(id.recordName);
    const auto name = parseSyncRecordName(id.recordName);
    if (!name)
        return;
    switch (outgoing_rules::deleteRefusalOf(error)) {
    case DeleteRefusal::offline:
        tally.networkTrouble = true;
        break;
    case DeleteRefusal::leftToEngine:
        // Left to the engine; a delete says nothing about the account.
        noteLeftToEngine(id.recordName, *name, error, std::nullopt);
        break;
    case DeleteRefusal::alreadyGone:
        // Only the key's own traces go. A record set aside as unreadable stays parked, because
        // this answer does not confirm a deletion made by this send.
        m_saved.changeLedger(name->dataset,
                             [&](SyncLedger& ledger) { outgoing_rules::forgetDeletedKey(ledger, name->key, now); });
        m_saved.scheduleStateSave();
        break;
    case DeleteRefusal::tryAgain:
        tally.requeue.append(outgoing_results::deleteOf(id));
        break;
    case DeleteRefusal::reported:
        m_context.reportError(error, QStringLiteral("removing an item from ") + m_context.host().placeName(),
                              SyncProblemSource::send);
        tally.sendFailure = true;
        break;
    }
}

// Works through one dataset at a time and stops with false as soon as the engine is no longer the
// one that sent. Datasets merged before that stay merged. The requeue list belongs to the caller,
// which must keep it alive until this task ends.
Task<bool> OutgoingChanges::mergeServerVersions(std::map<SyncDataset, ArrivingBatch> batches, quint64 serial,
                                                QList<PendingRecordZoneChange>& requeue)
{
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        const auto it = batches.find(dataset);
        if (it == batches.end())
            continue;
        co_await m_incoming.applyArriving(it->second.records, it->second.deletions, it->second.parked, dataset);
        // The engine may have been replaced during the wait above, so nothing more is written or
        // queued on behalf of the old one.
        if (m_context.engineSerial() != serial)
            co_return false;
        // A refused save's answer is the version the folder or server holds
        // now. Where that holds what the ledger holds under another tag (an
        // older copy of this computer's own version: a folder put back as it
        // was), the merge finds nothing new and leaves the ledger's tag, so
        // the change would be made on that tag and refused at every try. It
        // is made on the version there instead, which holds the same.
        m_saved.changeLedger(dataset, [&](SyncLedger& ledger) {
            for (const IncomingRecord& record : it->second.records) {
                // Suppose the ledger holds a payload under tag 5 and the server answers with the
                // same payload under tag 3: the hashes match and the fields differ, so the entry
                // takes the fields of tag 3. If the payloads differ, the entry is left as the
                // merge made it.
                const auto entry = ledger.entries.find(record.key);
                if (entry == ledger.entries.end() || !record.systemFields
                    || entry->second.systemFields == record.systemFields
                    || entry->second.payloadHash != sha256Of(record.payload))
                    continue;
                SyncLedgerEntry& base = ledger.entries[record.key];
                base.systemFields = record.systemFields;
                base.serverModifiedAt = record.serverModifiedAt;
            }
        });
        m_saved.scheduleStateSave();
        // A local change that still waits after the merge goes again.
        const SyncLedger merged = m_incoming.ledger(dataset);
        for (const IncomingRecord& record : it->second.records) {
            if (merged.pendingSince.contains(record.key))
                requeue.append(outgoing_results::saveOf(
                    CloudRecordID{outgoing_results::ourZone(), syncRecordName(dataset, record.key)}));
        }
    }
    co_return true;
}

void OutgoingChanges::requeueWhatStillGoes(ZoneSyncEngine& engine, QList<PendingRecordZoneChange> requeue)
{
    // Nothing of an item whose newer-format record waits here is sent again.
    requeue.removeIf([this](const PendingRecordZoneChange& change) {
        // Deletions pass through untouched, and so do saves whose record name cannot be parsed, as
        // there is no ledger key to look up for them.
        if (change.kind != PendingRecordZoneChange::Kind::save)
            return false;
        const auto name = parseSyncRecordName(change.id.recordName);
        if (!name)
            return false;
        const SyncLedger* ledger = m_saved.ledger(name->dataset);
        return ledger && ledger->holdsBack(name->key);
    });
    if (!requeue.isEmpty())
        engine.addPendingRecordZoneChanges(requeue);
}

// Trouble and success are told separately: if two saves went through and a third found no network,
// both are noted. If the third was reported as an error instead, the success is not.
void OutgoingChanges::tellSendOutcome(const SendTally& tally, bool anythingWent)
{
    if (tally.networkTrouble)
        m_outcomes.noteCloudUnreachable();
    if (!tally.sendFailure && anythingWent)
        m_outcomes.sendsWentThrough();
    // Covers every dataset still marked dirty, not just those this send touched.
    if (!m_dirty.empty())
        scheduleDiff(0.5);
    m_context.host().updateStatus();
}

} // namespace qvl
