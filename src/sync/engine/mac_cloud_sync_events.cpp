// What the record-zone engine reports: state updates, account changes, the
// zone's deletion, fetched and sent changes and the rounds' starts and ends.
// Events of an engine that is no longer current change nothing.

#include "sync/engine/mac_cloud_sync.h"

#include "platform/async/background.h"
#include "sync/engine/coach_item_record.h"

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace mac_cloud_sync_events {

CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(MacCloudSync::zoneName)};
}

// Handles sent changes only while the engine that sent them is current when
// the exclusive section is entered.
Task<void> handleSentIfCurrent(MacCloudSync* sync, ZoneSyncEvent event, quint64 serial)
{
    if (sync->engineSerial() != serial)
        co_return;
    co_await sync->handleSentChanges(std::move(event));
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

using ReadArrivals = std::pair<std::map<SyncDataset, ArrivingBatch>, QStringList>;

// The page's records read on a worker, with the lines of those set aside.
Task<ReadArrivals> readArrivals(QList<CloudRecord> records, QList<CloudRecordID> deletions)
{
    auto job = [records = std::move(records), deletions = std::move(deletions)] {
        QStringList setAside;
        auto batches = MacCloudSync::arrivingBatches(records, deletions, &setAside);
        return ReadArrivals(std::move(batches), setAside);
    };
    co_return co_await runInBackground(std::move(job));
}

} // namespace mac_cloud_sync_events

Task<void> MacCloudSync::handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    using mac_cloud_sync_events::ourZone;
    if (!m_engine || engine.serial() != engineSerial())
        co_return;
    const quint64 serial = engine.serial();
    switch (event.kind) {
    case ZoneSyncEvent::Kind::stateUpdate:
        m_engineState = event.stateSerialization;
        // Before the first merge the state is kept in memory only: a join
        // that does not finish starts again from the beginning.
        if (m_meta.firstMergeDone) {
            m_engineStateUnsaved = true;
            scheduleStateSave();
        }
        break;
    case ZoneSyncEvent::Kind::accountChange:
        accountChanged(event.accountChange, event.currentUser);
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
        // Unpacking and reading a page of payloads can take long (a large
        // item, or one made to blow up): not on the interface thread.
        Task<mac_cloud_sync_events::ReadArrivals> reading =
            mac_cloud_sync_events::readArrivals(event.modifications, event.deletions);
        mac_cloud_sync_events::ReadArrivals read = co_await std::move(reading);
        if (!m_engine || engineSerial() != serial)
            co_return;
        for (const QString& line : read.second)
            reportDiagnostic(line);
        std::map<SyncDataset, ArrivingBatch> batches = std::move(read.first);
        if (!m_meta.firstMergeDone) {
            m_joinFetched += event.modifications.size();
            for (const auto& [dataset, batch] : batches)
                bufferArriving(dataset, batch);
            break;
        }
        co_await exclusively(
            std::bind_front(&MacCloudSync::applyArrivingBatches, this, std::move(batches), serial));
        break;
    }
    case ZoneSyncEvent::Kind::sentDatabaseChanges: {
        if (event.savedZones.contains(ourZone())) {
            m_meta.zoneReady = true;
            m_metaUnsaved = true;
            scheduleStateSave();
        }
        for (const auto& [zone, error] : event.failedZoneSaves) {
            if (zone == ourZone()) {
                handleSyncError(error, QStringLiteral("setting up iCloud"), ProblemSource::send);
                break;
            }
        }
        break;
    }
    case ZoneSyncEvent::Kind::sentRecordZoneChanges:
        co_await exclusively(std::bind_front(&mac_cloud_sync_events::handleSentIfCurrent, this, std::move(event), serial));
        break;
    case ZoneSyncEvent::Kind::willFetchChanges:
        ++m_fetching;
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::willFetchRecordZoneChanges:
        break;
    case ZoneSyncEvent::Kind::didFetchRecordZoneChanges:
        if (!(event.zone == ourZone()))
            break;
        if (event.error) {
            const int code = event.error->codeNumber();
            if (code == int(CloudErrorCode::userDeletedZone))
                zoneDeleted(CloudZoneDeletionReason::purged);
            else if (code != int(CloudErrorCode::zoneNotFound))
                handleSyncError(*event.error, QStringLiteral("getting changes from iCloud"), ProblemSource::fetch);
            break;
        }
        m_problems.erase(ProblemSource::fetch);
        // A fetch that went through was signed in.
        m_waitingForSignIn = false;
        m_cloudUnreachable = false;
        publish(m_isOffline, !m_networkReachable, &MacCloudSync::isOfflineChanged);
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::didFetchChanges:
        m_fetching = std::max<qint64>(0, m_fetching - 1);
        // A round that failed synced nothing: no new "last synced" time.
        if (m_meta.firstMergeDone) {
            if (!event.error)
                recordSyncTime();
        } else if (!m_inFirstMerge)
            launch(join(serial));
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::willSendChanges:
        ++m_sending;
        updateStatus();
        break;
    case ZoneSyncEvent::Kind::didSendChanges:
        m_sending = std::max<qint64>(0, m_sending - 1);
        updateStatus();
        break;
    }
}

void MacCloudSync::accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName)
{
    using mac_cloud_sync_events::turnedOffNotice;
    const QDateTime now = m_scheduler.currentDateTime();
    switch (change) {
    case ZoneSyncEvent::AccountChange::signIn: {
        m_accountMissing = false;
        publish(m_accountDescription, QStringLiteral("Signed in"), &MacCloudSync::accountDescriptionChanged);
        if (m_meta.userRecordName && *m_meta.userRecordName != userRecordName) {
            turnOff(turnedOffNotice(serviceName(),
                QStringLiteral("This computer is signed in to a different iCloud account than the one it was syncing "
                               "with, so sync is off. Everything on this computer is unchanged. Turn sync on again "
                               "to sync with this account."),
                now));
            return;
        }
        if (!m_meta.userRecordName) {
            m_meta.userRecordName = userRecordName;
            m_metaUnsaved = true;
            scheduleStateSave();
        }
        for (SyncDataset dataset : allCases<SyncDataset>())
            m_dirty.insert(dataset);
        scheduleDiff(1.0);
        updateStatus();
        return;
    }
    case ZoneSyncEvent::AccountChange::signOut:
        publish(m_accountDescription, QStringLiteral("Not signed in"), &MacCloudSync::accountDescriptionChanged);
        turnOff(turnedOffNotice(serviceName(),
            QStringLiteral("iCloud isn't available to this app any more (signed out of iCloud), so sync is off on "
                           "this computer. Everything on this computer is unchanged. Turn sync on again once iCloud "
                           "is back."),
            now));
        return;
    case ZoneSyncEvent::AccountChange::switchAccounts:
        turnOff(turnedOffNotice(serviceName(),
            QStringLiteral("This computer is now signed in to a different iCloud account, so sync is off. Everything "
                           "on this computer is unchanged. Turn sync on again to sync with this account."),
            now));
        return;
    }
}

void MacCloudSync::zoneDeleted(CloudZoneDeletionReason reason)
{
    if (reason == CloudZoneDeletionReason::encryptedDataReset) {
        if (mac_cloud_sync_events::resetTooSoon(m_lastResetRejoin, m_scheduler.elapsed())) {
            turnOff(mac_cloud_sync_events::turnedOffNotice(serviceName(),
                QStringLiteral("The app's data in iCloud was reset again soon after this computer joined anew, so "
                               "sync is off rather than joining once more. Everything on this computer is unchanged. "
                               "Turn sync on again when the other devices have settled."),
                m_scheduler.currentDateTime()));
            return;
        }
        m_lastResetRejoin = m_scheduler.elapsed();
        turnOff(std::nullopt);
        launch(rejoinAfterEncryptedDataReset());
        return;
    }
    SyncNotice notice;
    notice.title = QStringLiteral("iCloud Data Removed");
    notice.message = QStringLiteral("The app's data in iCloud was deleted \u2014 from iCloud settings, or on another "
                                    "device \u2014 so sync is off on this computer. Everything on this computer is "
                                    "unchanged. Turn sync on again to upload it.");
    notice.date = m_scheduler.currentDateTime();
    turnOff(notice);
}

std::map<SyncDataset, ArrivingBatch> MacCloudSync::arrivingBatches(const QList<CloudRecord>& records,
                                                                   const QList<CloudRecordID>& deletions,
                                                                   QStringList* setAside)
{
    using mac_cloud_sync_events::ourZone;
    std::map<SyncDataset, ArrivingBatch> batches;
    for (const CloudRecord& record : records) {
        if (!(record.recordID().zone == ourZone()))
            continue;
        const auto name = parseSyncRecordName(record.recordID().recordName);
        if (!name)
            continue;
        ArrivingBatch& batch = batches[name->dataset];
        QString reason;
        if (std::optional<IncomingRecord> incoming = incomingRecord(record, name->key, &reason)) {
            batch.records.push_back(std::move(*incoming));
            continue;
        }
        batch.parked[name->key] = parkedRecord(record);
        if (setAside && !reason.isEmpty())
            *setAside << QStringLiteral("An item from iCloud (%1) was set aside: %2.").arg(name->key, reason);
    }
    for (const CloudRecordID& id : deletions) {
        if (!(id.zone == ourZone()))
            continue;
        const auto name = parseSyncRecordName(id.recordName);
        if (!name)
            continue;
        batches[name->dataset].deletions.push_back(name->key);
    }
    return batches;
}

Task<void> MacCloudSync::applyArrivingBatches(std::map<SyncDataset, ArrivingBatch> batches, quint64 serial)
{
    if (!m_engine || engineSerial() != serial)
        co_return;
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        const auto it = batches.find(dataset);
        if (it == batches.end())
            continue;
        co_await applyArriving(it->second.records, it->second.deletions, it->second.parked, dataset);
    }
}

} // namespace qvl
