// What the record-zone engine reports: state updates, account changes, the
// zone's deletion, fetched and sent changes and the rounds' starts and ends.
// Events of an engine that is no longer current change nothing.

#include "sync/engine/mac_cloud_sync.h"

#include "sync/engine/incoming/fetched_page.h"

#include <functional>
#include <utility>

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

} // namespace mac_cloud_sync_events

Task<void> MacCloudSync::handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    if (!m_context.engine() || engine.serial() != m_context.engineSerial())
        co_return;
    const quint64 serial = engine.serial();
    switch (event.kind) {
    case ZoneSyncEvent::Kind::stateUpdate:
        engineStateUpdated(std::move(event.stateSerialization));
        break;
    case ZoneSyncEvent::Kind::accountChange:
        accountChanged(event.accountChange, event.currentUser, event.mergedUsers);
        break;
    case ZoneSyncEvent::Kind::fetchedDatabaseChanges:
        zonesDeleted(event.zoneDeletions);
        break;
    case ZoneSyncEvent::Kind::fetchedRecordZoneChanges:
        m_incoming.resendLostOwnSaves(event.lostOwnSaves, engine);
        co_await m_incoming.takeFetchedPage(std::move(event.modifications), std::move(event.deletions), serial);
        break;
    case ZoneSyncEvent::Kind::sentDatabaseChanges:
        zonesSaved(event);
        break;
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
        co_await zoneFetchEnded(std::move(event), engine);
        break;
    case ZoneSyncEvent::Kind::didFetchChanges:
        fetchRoundEnded(event, serial);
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

void MacCloudSync::engineStateUpdated(std::optional<QByteArray> state)
{
    m_saved.setEngineState(std::move(state));
    // Before the first merge the state is kept in memory only: a join
    // that does not finish starts again from the beginning.
    if (m_saved.meta().firstMergeDone) {
        m_saved.setEngineStateUnsaved(true);
        m_saved.saveSoon();
    }
}

void MacCloudSync::zonesDeleted(const QList<CloudZoneDeletion>& deletions)
{
    for (const CloudZoneDeletion& deletion : deletions) {
        if (deletion.zone == mac_cloud_sync_events::ourZone()) {
            zoneDeleted(deletion.reason);
            break;
        }
    }
}

void MacCloudSync::zonesSaved(const ZoneSyncEvent& event)
{
    using mac_cloud_sync_events::ourZone;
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
}

Task<void> MacCloudSync::zoneFetchEnded(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    if (!(event.zone == mac_cloud_sync_events::ourZone()))
        co_return;
    const quint64 serial = engine.serial();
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
        co_return;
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
}

void MacCloudSync::fetchRoundEnded(const ZoneSyncEvent& event, quint64 serial)
{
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
    return fetched_page::readBatches(records, deletions, setAside);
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
