// What the record-zone engine reports: state updates, account changes, the
// zone's deletion, fetched and sent changes and the rounds' starts and ends.
// Events of an engine that is no longer current change nothing.

#include "sync/engine/mac_cloud_sync.h"

#include "platform/async/background.h"
#include "sync/engine/coach_item_record.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace mac_cloud_sync_events {

CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(MacCloudSync::zoneName)};
}

SyncNotice turnedOffNotice(const QString& service, const QString& message, const QDateTime& now)
{
    SyncNotice notice;
    notice.title = service + QStringLiteral(" Turned Off");
    notice.message = message;
    notice.date = now;
    return notice;
}

// A second reset soon after joining again is no reset to follow: a peer that
// keeps resetting (or a reset read again and again) would otherwise make
// this computer leave and join, with a backup each time, without end.
constexpr std::chrono::minutes resetRejoinInterval{10};

bool resetTooSoon(const std::optional<std::chrono::milliseconds>& lastRejoin, std::chrono::milliseconds now)
{
    return lastRejoin && now - *lastRejoin < resetRejoinInterval;
}

// What a page's records may unpack to at once: one record's whole limit.
// Records are read and applied a group at a time, so a page of records that
// each unpack to the limit never holds more than one of them unpacked.
constexpr qsizetype groupUnpackedBudget = lzfseDefaultMaxOutput;

// What a group may hold of what it read (texts, packed forms and read
// trees, as the join buffer counts them): a read tree takes many times its
// text, so a group of small texts can hold gigabytes read. A group takes
// its first record whatever it holds; one record holds at most its unpacked
// limit of text and its parsed limit read. While a group is applied, what
// it read is held several times over (the records' texts, the trees, the
// items made of them and what the apply keeps), so the budget is what
// keeps a page of many middling records within the bound of what sync may
// take; now that a tree's count is what it takes, not twice that, it is
// half what it was, so that a group holds what it held before.
constexpr qint64 groupHeldBudget = 32LL * 1024 * 1024;

// The payload bytes the join buffer holds before it is applied, counted as
// the group's are: two groups' budgets, so that a page of large payloads
// goes in a few times while the fetch goes on, each key once, and with the
// group read next the buffer never holds much more than three groups.
constexpr qint64 joinBufferBudget = 2 * groupHeldBudget;

// Reads one record into the batches of its dataset: applied, parked, or set
// aside with its reason. Answers what it holds (as the join buffer counts).
// One that would hold more than `room` read is left unread and out of the
// batches, with `pastRoom` set.
qint64 addArriving(const CloudRecord& record, std::map<SyncDataset, ArrivingBatch>& batches, QStringList* setAside,
                   qint64 room = std::numeric_limits<qint64>::max(), bool* pastRoom = nullptr)
{
    if (!(record.recordID().zone == ourZone()))
        return 0;
    const auto name = parseSyncRecordName(record.recordID().recordName);
    if (!name)
        return 0;
    QString reason;
    bool past = false;
    std::optional<IncomingRecord> incoming = incomingRecord(record, name->key, &reason, room, &past);
    if (past) {
        if (pastRoom)
            *pastRoom = true;
        return 0;
    }
    ArrivingBatch& batch = batches[name->dataset];
    if (incoming) {
        const qint64 held = ArrivingBatch::payloadBytes(*incoming);
        batch.records.push_back(std::move(*incoming));
        return held;
    }
    ParkedRecord parked = parkedRecord(record);
    // A record of this version's own format that does not read is set
    // aside with its reason; one of a newer format waits for a newer version.
    if (parked.format < 2)
        parked.unreadable = reason.isEmpty() ? QStringLiteral("its payload could not be read") : reason;
    // What it keeps counts as what the group and the join buffer hold.
    const qint64 held = ArrivingBatch::payloadBytes(parked);
    batch.parked[name->key] = std::move(parked);
    if (setAside && !reason.isEmpty())
        *setAside << QStringLiteral("An item from iCloud (%1) was set aside: %2.").arg(name->key, reason);
    return held;
}

void addDeletions(const QList<CloudRecordID>& deletions, std::map<SyncDataset, ArrivingBatch>& batches)
{
    for (const CloudRecordID& id : deletions) {
        if (!(id.zone == ourZone()))
            continue;
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        batches[name->dataset].deletions.push_back(name->key);
    }
}

struct ReadGroup {
    std::map<SyncDataset, ArrivingBatch> batches;
    QStringList setAside;
    qsizetype end = 0;
};

// One group of the page's records read on a worker, with the lines of those
// set aside; the deletions go with the last group. Records are read one at
// a time: the group takes the first whatever its size, then those after it
// while what they would unpack to stays within the unpacked budget and what
// the group holds read within its own, both judged before the record's tree
// is made (its values counted in its text first). However many records a
// page brings, what is held of them read is what their trees take.
// `spent`, the group applied before, is let go first: never two groups held
// at once.
using SpentBatches = std::shared_ptr<std::map<SyncDataset, ArrivingBatch>>;
Task<ReadGroup> readGroup(QList<CloudRecord> records, qsizetype from, QList<CloudRecordID> deletions,
                          SpentBatches spent = {})
{
    auto job = [records = std::move(records), from, deletions = std::move(deletions), spent = std::move(spent)]() mutable {
        spent.reset();
        ReadGroup group;
        qsizetype end = from;
        qsizetype unpacked = 0;
        qint64 held = 0;
        while (end < records.size()) {
            const qsizetype estimate = coachItemUnpackedEstimate(records[end]);
            if (end > from && (estimate > groupUnpackedBudget - unpacked || held >= groupHeldBudget))
                break;
            bool pastRoom = false;
            const qint64 room = end > from ? groupHeldBudget - held : std::numeric_limits<qint64>::max();
            const qint64 added = addArriving(records[end], group.batches, &group.setAside, room, &pastRoom);
            // Read first in the next group instead.
            if (pastRoom)
                break;
            unpacked += std::min(estimate, groupUnpackedBudget);
            held += added;
            ++end;
        }
        group.end = end;
        if (end >= records.size())
            addDeletions(deletions, group.batches);
        return group;
    };
    co_return co_await runInBackground(std::move(job));
}

} // namespace mac_cloud_sync_events

Task<void> MacCloudSync::handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    using mac_cloud_sync_events::ourZone;
    if (!m_context.engine() || engine.serial() != m_context.engineSerial())
        co_return;
    const quint64 serial = engine.serial();
    switch (event.kind) {
    case ZoneSyncEvent::Kind::stateUpdate:
        m_saved.setEngineState(event.stateSerialization);
        // Before the first merge the state is kept in memory only: a join
        // that does not finish starts again from the beginning.
        if (m_saved.meta().firstMergeDone) {
            m_saved.setEngineStateUnsaved(true);
            m_saved.saveSoon();
        }
        break;
    case ZoneSyncEvent::Kind::accountChange:
        accountChanged(event.accountChange, event.currentUser, event.mergedUsers);
        break;
    case ZoneSyncEvent::Kind::fetchedDatabaseChanges:
        for (const CloudZoneDeletion& deletion : event.zoneDeletions) {
            if (deletion.zone == ourZone()) {
                zoneDeleted(deletion.reason);
                break;
            }
        }
        break;
    case ZoneSyncEvent::Kind::fetchedRecordZoneChanges: {
        // This computer's own saves the folder lost with nothing left of
        // their records: only this computer holds them, and its version goes
        // again, pending from when it was edited, on the lost save's tag.
        // Only while the ledger still holds that save as the cloud's
        // version, and the ledger goes on holding it until the save is in
        // again: the folder cannot always tell its own lost save from
        // another computer's (one writing under the same ID removes the
        // file both versions were named by), and a version that arrives
        // meanwhile made without this save is then the conflict it is,
        // both kept, not news to take over the edit.
        if (m_saved.meta().firstMergeDone && !event.lostOwnSaves.isEmpty()) {
            QList<PendingRecordZoneChange> resend;
            for (const CloudRecord& lost : event.lostOwnSaves) {
                const auto name = parseSyncRecordName(lost.recordID().recordName);
                const SyncLedger* known = name ? m_saved.ledger(name->dataset) : nullptr;
                if (!known || lost.changeTag().isEmpty())
                    continue;
                const auto entry = known->entries.find(name->key);
                if (entry == known->entries.end() || !entry->second.systemFields)
                    continue;
                const std::optional<CloudRecord> sent = decodeCloudSystemFields(*entry->second.systemFields);
                if (!sent || sent->changeTag() != lost.changeTag())
                    continue;
                m_outgoing.keepResending(name->dataset, name->key);
                if (!known->pendingSince.contains(name->key)) {
                    const QDateTime editedAt = entry->second.modifiedAt;
                    m_saved.changeLedger(name->dataset, [&key = name->key, editedAt](SyncLedger& held) {
                        held.pendingSince[key] = editedAt;
                    });
                }
                // A change of it already waiting goes as it is: a save on the
                // lost version, a deletion as asked.
                const QList<PendingRecordZoneChange>& pending = engine.pendingRecordZoneChanges();
                if (std::none_of(pending.begin(), pending.end(), [&lost](const PendingRecordZoneChange& change) {
                        return change.id == lost.recordID();
                    }))
                    resend.append({PendingRecordZoneChange::Kind::save, lost.recordID()});
            }
            if (!resend.isEmpty())
                engine.addPendingRecordZoneChanges(resend);
            m_saved.saveSoon();
        }
        // Unpacking and reading payloads can take long (a large item, or one
        // made to blow up): not on the interface thread. A group is applied
        // (or buffered) and its unpacked bytes dropped before the next is
        // read.
        QList<CloudRecord> records = std::move(event.modifications);
        const QList<CloudRecordID> deletions = std::move(event.deletions);
        if (records.isEmpty() && deletions.isEmpty())
            break;
        qsizetype from = 0;
        mac_cloud_sync_events::SpentBatches spent;
        do {
            Task<mac_cloud_sync_events::ReadGroup> reading =
                mac_cloud_sync_events::readGroup(records, from, deletions, std::move(spent));
            spent.reset();
            mac_cloud_sync_events::ReadGroup group = co_await std::move(reading);
            if (!m_context.engine() || m_context.engineSerial() != serial)
                co_return;
            // What the group read is not needed again: the page's packed
            // payloads go as they are read, not when the whole page is.
            for (qsizetype i = from; i < group.end; ++i)
                records[i] = CloudRecord();
            for (const QString& line : group.setAside)
                reportDiagnostic(line);
            if (!m_saved.meta().firstMergeDone) {
                m_incoming.addJoinFetched(group.end - from);
                for (const auto& [dataset, batch] : group.batches)
                    m_incoming.bufferForJoin(dataset, batch);
                // A join's fetch of a large account would otherwise hold all
                // of it at once. Past the bound the buffer is applied as the
                // join applies it after the fetch (the safety backup is made),
                // and the fetch goes on. A fetch before the join's own keeps
                // buffering: nothing is written before the backup.
                if (m_incoming.joinBuffer().bytes() > mac_cloud_sync_events::joinBufferBudget) {
                    if (m_attachment.inFirstMerge() && m_incoming.joinFetchApplies() == serial) {
                        co_await m_incoming.flushJoinBuffer(serial);
                        if (!m_context.engine() || m_context.engineSerial() != serial)
                            co_return;
                    } else {
                        // Held until the join's backup: their texts stay,
                        // what they took read goes and is read again then.
                        m_incoming.lightenJoinBuffer();
                    }
                }
            } else {
                m_incoming.holdSwimRemovals(group.batches);
                co_await m_context.exclusively(
                    std::bind_front(&IncomingChanges::applyBatches, &m_incoming, std::cref(group.batches), serial));
                // Freed on a worker: a group holds up to a whole record's
                // unpacked limit, and giving that back to the system held
                // the window for tens of milliseconds. The next group's
                // reading frees it before it reads, so that the two are
                // never held at once.
                spent = std::make_shared<std::map<SyncDataset, ArrivingBatch>>(std::move(group.batches));
                if (!m_context.engine() || m_context.engineSerial() != serial) {
                    async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
                    co_return;
                }
            }
            from = group.end;
        } while (from < records.size());
        if (spent)
            async_detail::startInPool([spent = std::move(spent)]() mutable { spent.reset(); });
        break;
    }
    case ZoneSyncEvent::Kind::sentDatabaseChanges: {
        if (event.savedZones.contains(ourZone())) {
            m_saved.changeMeta([](SyncMeta& meta) { meta.zoneReady = true; });
            m_saved.saveSoon();
        }
        for (const auto& [zone, error] : event.failedZoneSaves) {
            if (zone == ourZone()) {
                m_context.reportError(error, QStringLiteral("setting up ") + placeName(), ProblemSource::send);
                break;
            }
        }
        break;
    }
    case ZoneSyncEvent::Kind::sentRecordZoneChanges:
        co_await m_context.exclusively(std::bind_front(&MacCloudSync::handleSentIfCurrent, this, std::move(event), serial));
        break;
    case ZoneSyncEvent::Kind::willFetchChanges:
        m_outgoing.fetchStarted();
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::willFetchRecordZoneChanges:
        break;
    case ZoneSyncEvent::Kind::didFetchRecordZoneChanges:
        if (!(event.zone == ourZone()))
            break;
        // The swims' removals the fetch held back go now, whether or not it
        // ended well: the tokens of the pages that brought them are kept.
        if (m_incoming.holdsSwimRemovals()) {
            co_await m_context.exclusively(std::bind_front(&IncomingChanges::applyHeldSwimRemovals, &m_incoming, serial));
            if (!m_context.engine() || m_context.engineSerial() != serial)
                co_return;
        }
        if (event.error) {
            const int code = event.error->codeNumber();
            if (code == int(CloudErrorCode::userDeletedZone))
                zoneDeleted(CloudZoneDeletionReason::purged);
            else if (code != int(CloudErrorCode::zoneNotFound))
                m_context.reportError(*event.error, QStringLiteral("getting changes from ") + placeName(),
                                ProblemSource::fetch);
            break;
        }
        m_problems.erase(ProblemSource::fetch);
        // A fetch that went through was signed in.
        m_waitingForSignIn = false;
        if (std::exchange(m_cloudUnreachable, false))
            backendIsBack();
        // The server answers again: a change it had told to wait (however
        // long it asked) goes now, not at the end of that wait.
        else if (m_outgoing.takeServerWait())
            engine.retryWaitingNow();
        publish(m_isOffline, !m_networkReachable, &MacCloudSync::isOfflineChanged);
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::didFetchChanges:
        m_outgoing.fetchEnded();
        // A round that failed synced nothing: no new "last synced" time.
        if (m_saved.meta().firstMergeDone) {
            if (!event.error) {
                recordSyncTime();
                launch(m_incoming.releaseAwaited(serial));
            }
        } else if (!m_attachment.inFirstMerge())
            launch(m_attachment.join(serial));
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::willSendChanges:
        m_outgoing.sendStarted();
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::didSendChanges:
        m_outgoing.sendEnded();
        updateStatus();
        break;
    }
}

void MacCloudSync::accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName,
                                  const QStringList& mergedUsers)
{
    using mac_cloud_sync_events::turnedOffNotice;
    const QDateTime now = m_context.scheduler().currentDateTime();
    const SyncServiceWords& words = serviceWords();
    switch (change) {
    case ZoneSyncEvent::AccountChange::signIn: {
        m_accountMissing = false;
        publish(m_accountDescription, QStringLiteral("Signed in"), &MacCloudSync::accountDescriptionChanged);
        if (m_saved.meta().userRecordName && *m_saved.meta().userRecordName != userRecordName
            && !mergedUsers.contains(*m_saved.meta().userRecordName)) {
            m_attachment.turnOff(turnedOffNotice(serviceName(), words.otherAccountSignedIn, now));
            return;
        }
        if (m_saved.changeMetaIf([&userRecordName](SyncMeta& meta) {
                if (meta.userRecordName == userRecordName)
                    return false;
                meta.userRecordName = userRecordName;
                return true;
            }))
            m_saved.saveSoon();
        for (SyncDataset dataset : allCases<SyncDataset>())
            m_outgoing.markDirty({dataset});
        m_outgoing.scheduleDiff(1.0);
        updateStatus();
        return;
    }
    case ZoneSyncEvent::AccountChange::signOut:
        publish(m_accountDescription, QStringLiteral("Not signed in"), &MacCloudSync::accountDescriptionChanged);
        m_attachment.turnOff(turnedOffNotice(serviceName(), words.accountGone, now));
        return;
    case ZoneSyncEvent::AccountChange::merged:
        // Two computers made an account each over one folder at once; both
        // now name the same one, and the data was always the same.
        m_saved.changeMeta([&userRecordName](SyncMeta& meta) { meta.userRecordName = userRecordName; });
        m_saved.saveSoon();
        return;
    case ZoneSyncEvent::AccountChange::switchAccounts:
        m_attachment.turnOff(turnedOffNotice(serviceName(), words.accountSwitched, now));
        return;
    }
}

void MacCloudSync::zoneDeleted(CloudZoneDeletionReason reason)
{
    if (reason == CloudZoneDeletionReason::encryptedDataReset) {
        if (mac_cloud_sync_events::resetTooSoon(m_lastResetRejoin, m_context.scheduler().elapsed())) {
            m_attachment.turnOff(mac_cloud_sync_events::turnedOffNotice(serviceName(), serviceWords().resetTooSoon,
                                                                        m_context.scheduler().currentDateTime()));
            return;
        }
        m_lastResetRejoin = m_context.scheduler().elapsed();
        m_attachment.turnOff(std::nullopt);
        launch(rejoinAfterEncryptedDataReset());
        return;
    }
    m_attachment.turnOff(dataRemovedNotice());
}

Task<void> MacCloudSync::rejoinAfterEncryptedDataReset()
{
    co_await m_attachment.turnOn();
    if (!m_isEnabled)
        co_return;
    SyncNotice notice;
    notice.title = serviceName() + QStringLiteral(" Restarted");
    notice.message = serviceWords().rejoinedAfterReset;
    notice.date = m_context.scheduler().currentDateTime();
    setNotice(notice);
}

std::map<SyncDataset, ArrivingBatch> MacCloudSync::arrivingBatches(const QList<CloudRecord>& records,
                                                                   const QList<CloudRecordID>& deletions,
                                                                   QStringList* setAside)
{
    std::map<SyncDataset, ArrivingBatch> batches;
    for (const CloudRecord& record : records)
        (void)mac_cloud_sync_events::addArriving(record, batches, setAside);
    mac_cloud_sync_events::addDeletions(deletions, batches);
    return batches;
}

// What a send's results change is the outgoing part's; a zone found gone is
// handled here with the other zone events.
// Handles sent changes only while the engine that sent them is current when
// the exclusive section is entered.
Task<void> MacCloudSync::handleSentIfCurrent(ZoneSyncEvent event, quint64 serial)
{
    if (m_context.engineSerial() != serial)
        co_return;
    co_await handleSentChanges(std::move(event));
}

Task<void> MacCloudSync::handleSentChanges(ZoneSyncEvent event)
{
    const auto readConflicts = [](const QList<CloudRecord>& records) { return arrivingBatches(records, {}); };
    if (co_await m_outgoing.handleSentChanges(std::move(event), readConflicts))
        zoneDeleted(CloudZoneDeletionReason::purged);
}

} // namespace qvl
