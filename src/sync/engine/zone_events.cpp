#include "sync/engine/zone_events.h"

#include "sync/engine/attachment/sync_attachment.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/incoming/fetched_page.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/engine_reports.h"
#include "sync/engine/status/sync_published.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/state/sync_meta.h"

#include <functional>
#include <utility>

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace zone_events {

// Events may name other zones too; the handlers here compare with this one and pass over the rest.
CloudZoneID ourZone()
{
    return CloudZoneID{QString::fromLatin1(syncZoneName)};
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

// Without an earlier rejoin the answer is false. The bound itself is no longer too soon: after a
// rejoin at minute 3, a reset at minute 12 is refused (9 < 10) and one at minute 13 is followed.
// Both times must come from the scheduler's elapsed().
bool resetTooSoon(const std::optional<std::chrono::milliseconds>& lastRejoin, std::chrono::milliseconds now)
{
    return lastRejoin && now - *lastRejoin < resetRejoinInterval;
}

} // namespace zone_events

ZoneEvents::ZoneEvents(EngineContext& context, SavedState& saved, IncomingChanges& incoming, OutgoingChanges& outgoing,
                       SyncAttachment& attachment, SyncPublished& published, EngineReports& reports)
    : m_context(context), m_saved(saved), m_incoming(incoming), m_outgoing(outgoing), m_attachment(attachment),
      m_published(published), m_reports(reports)
{
}

Task<std::optional<ZoneSyncBatch>> ZoneEvents::nextRecordZoneChangeBatch(QList<PendingRecordZoneChange> pending,
                                                                         ZoneSyncEngine& engine)
{
    if (m_standIn)
        return m_standIn->nextRecordZoneChangeBatch(std::move(pending), engine);
    return m_outgoing.nextBatch(std::move(pending), engine);
}

Task<void> ZoneEvents::handleEvent(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    if (m_standIn)
        return m_standIn->handleEvent(std::move(event), engine);
    return handleEventHere(std::move(event), engine);
}

Task<void> ZoneEvents::handleEventHere(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    // There may be no engine any more, or a newer one. Either way a late event must not change
    // state that now belongs to something else.
    if (!m_context.engine() || engine.serial() != m_context.engineSerial())
        co_return;
    // Copied before anything waits, so that later steps can compare it with the current serial
    // without asking the engine object.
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
        // Runs before the first wait, while the test above still guarantees that `engine` is the
        // current one.
        m_incoming.resendLostOwnSaves(event.lostOwnSaves, engine);
        co_await m_incoming.takeFetchedPage(std::move(event.modifications), std::move(event.deletions), serial);
        break;
    case ZoneSyncEvent::Kind::sentDatabaseChanges:
        zonesSaved(event);
        break;
    case ZoneSyncEvent::Kind::sentRecordZoneChanges:
        // The exclusive section may have to be waited for, so handleSentIfCurrent compares the
        // serial again inside it. The event is moved into the callable and must not be used here
        // afterwards.
        co_await m_context.exclusively(std::bind_front(&ZoneEvents::handleSentIfCurrent, this, std::move(event), serial));
        break;
    case ZoneSyncEvent::Kind::willFetchChanges:
        m_outgoing.fetchStarted();
        m_reports.updateStatus();
        break;
    case ZoneSyncEvent::Kind::willFetchRecordZoneChanges:
        // Needs no action: the start of fetching is noted at willFetchChanges.
        break;
    case ZoneSyncEvent::Kind::didFetchRecordZoneChanges:
        co_await zoneFetchEnded(std::move(event), engine);
        break;
    case ZoneSyncEvent::Kind::didFetchChanges:
        fetchRoundEnded(event, serial);
        break;
    case ZoneSyncEvent::Kind::willSendChanges:
        m_outgoing.sendStarted();
        m_reports.updateStatus();
        break;
    case ZoneSyncEvent::Kind::didSendChanges:
        m_outgoing.sendEnded();
        m_reports.updateStatus();
        break;
    }
}

void ZoneEvents::engineStateUpdated(std::optional<QByteArray> state)
{
    m_saved.setEngineState(std::move(state));
    // Before the first merge the state is kept in memory only: a join
    // that does not finish starts again from the beginning.
    if (m_saved.meta().firstMergeDone) {
        m_saved.setEngineStateUnsaved(true);
        m_saved.scheduleStateSave();
    }
}

void ZoneEvents::zonesDeleted(const QList<CloudZoneDeletion>& deletions)
{
    for (const CloudZoneDeletion& deletion : deletions) {
        if (deletion.zone == zone_events::ourZone()) {
            // One match is enough. zoneDeleted turns sync off and may start a rejoin, so it must
            // run only once for an event.
            zoneDeleted(deletion.reason);
            break;
        }
    }
}

void ZoneEvents::zonesSaved(const ZoneSyncEvent& event)
{
    using zone_events::ourZone;
    if (event.savedZones.contains(ourZone())) {
        m_saved.changeMeta([](SyncMeta& meta) { meta.zoneReady = true; });
        m_saved.scheduleStateSave();
    }
    for (const auto& [zone, error] : event.failedZoneSaves) {
        if (zone == ourZone()) {
            // A failed setup leaves zoneReady as it was and is reported as a send problem;
            // failures of other zones are passed over.
            m_context.reportError(error, QStringLiteral("setting up ") + m_reports.placeName(), SyncProblemSource::send);
            break;
        }
    }
}

Task<void> ZoneEvents::zoneFetchEnded(ZoneSyncEvent event, ZoneSyncEngine& engine)
{
    if (!(event.zone == zone_events::ourZone()))
        co_return;
    const quint64 serial = engine.serial();
    // The swims' removals the fetch held back go now, whether or not it
    // ended well: the tokens of the pages that brought them are kept.
    if (m_incoming.holdsSwimRemovals()) {
        co_await m_context.exclusively(std::bind_front(&IncomingChanges::applyHeldSwimRemovals, &m_incoming, serial));
        // Applying the removals had to wait, and sync may have been turned off or restarted by
        // now. The rest clears problems and retries on `engine`, so it goes on only for the same
        // engine.
        if (!m_context.engine() || m_context.engineSerial() != serial)
            co_return;
    }
    if (event.error) {
        // A zone the user deleted is treated like a purge, a zone not found ends quietly, and any
        // other code is reported. All three return before the lines below, so a failed fetch does
        // not clear an earlier fetch problem or the unreachable flag.
        const int code = event.error->codeNumber();
        if (code == int(CloudErrorCode::userDeletedZone))
            zoneDeleted(CloudZoneDeletionReason::purged);
        else if (code != int(CloudErrorCode::zoneNotFound))
            m_context.reportError(*event.error, QStringLiteral("getting changes from ") + m_reports.placeName(),
                            SyncProblemSource::fetch);
        co_return;
    }
    m_reports.reach().problems.erase(SyncProblemSource::fetch);
    // A fetch that went through was signed in.
    m_reports.reach().waitingForSignIn = false;
    // std::exchange reads and clears the flag in one step, so the backend's return is acted on
    // once. The other branch is not needed then, as backendIsBack asks for the retry itself.
    if (std::exchange(m_reports.reach().cloudUnreachable, false))
        backendIsBack();
    // The server answers again: a change it had told to wait (however
    // long it asked) goes now, not at the end of that wait.
    else if (m_outgoing.takeServerWait())
        engine.retryWaitingNow();
    // Offline follows the network flag alone; a fetch that went through does not by itself make it
    // false.
    m_published.publish(m_published.m_isOffline, !m_reports.reach().networkReachable, &SyncPublished::isOfflineChanged);
    m_reports.updateStatus();
}

void ZoneEvents::backendIsBack()
{
    // Before the first merge there is no diff to schedule: the end of a fetch round leads to the
    // join instead.
    if (!m_published.isEnabled() || !m_context.engine() || !m_saved.meta().firstMergeDone)
        return;
    m_context.engine()->retryWaitingNow();
    // The retry covers changes that are already waiting in the engine. Marking everything dirty
    // lets the diff also find what was never queued.
    m_outgoing.markAllDirty();
    m_outgoing.scheduleDiff(1.0);
}

void ZoneEvents::fetchRoundEnded(const ZoneSyncEvent& event, quint64 serial)
{
    // Comes before the branches and also runs for a failed round, so that it answers the
    // fetchStarted() of willFetchChanges.
    m_outgoing.fetchEnded();
    // A round that failed synced nothing: no new "last synced" time.
    if (m_saved.meta().firstMergeDone) {
        if (!event.error) {
            m_reports.recordSyncTime();
            m_context.launch(m_incoming.releaseAwaited(serial));
        }
    } else if (!m_attachment.inFirstMerge())
        m_context.launch(m_attachment.join(serial));
    m_reports.updateStatus();
}

void ZoneEvents::accountChanged(ZoneSyncEvent::AccountChange change, const QString& userRecordName,
                                  const QStringList& mergedUsers)
{
    using zone_events::turnedOffNotice;
    const QDateTime now = m_context.scheduler().currentDateTime();
    const SyncServiceWords& words = m_reports.serviceWords();
    switch (change) {
    case ZoneSyncEvent::AccountChange::signIn: {
        m_reports.reach().accountMissing = false;
        m_published.publish(m_published.m_accountDescription, QStringLiteral("Signed in"), &SyncPublished::accountDescriptionChanged);
        // Data of one account must not run into another's. If A is stored and B signs in, sync
        // goes on when mergedUsers contains A, and B is stored below; otherwise sync is turned
        // off. With nothing stored yet, any user is accepted.
        if (m_saved.meta().userRecordName && *m_saved.meta().userRecordName != userRecordName
            && !mergedUsers.contains(*m_saved.meta().userRecordName)) {
            m_attachment.turnOff(turnedOffNotice(m_reports.serviceName(), words.otherAccountSignedIn, now));
            return;
        }
        // The lambda's result says whether anything changed, so a repeated sign-in of the same
        // user schedules no save.
        if (m_saved.changeMetaIf([&userRecordName](SyncMeta& meta) {
                if (meta.userRecordName == userRecordName)
                    return false;
                meta.userRecordName = userRecordName;
                return true;
            }))
            m_saved.scheduleStateSave();
        // After a sign-in every dataset is looked at for something to send, whether or not it was
        // edited lately.
        for (SyncDataset dataset : allCases<SyncDataset>())
            m_outgoing.markDirty({dataset});
        m_outgoing.scheduleDiff(1.0);
        m_reports.updateStatus();
        return;
    }
    case ZoneSyncEvent::AccountChange::signOut:
        m_published.publish(m_published.m_accountDescription, QStringLiteral("Not signed in"), &SyncPublished::accountDescriptionChanged);
        m_attachment.turnOff(turnedOffNotice(m_reports.serviceName(), words.accountGone, now));
        return;
    case ZoneSyncEvent::AccountChange::merged:
        // Two computers made an account each over one folder at once; both
        // now name the same one, and the data was always the same.
        m_saved.changeMeta([&userRecordName](SyncMeta& meta) { meta.userRecordName = userRecordName; });
        m_saved.scheduleStateSave();
        return;
    case ZoneSyncEvent::AccountChange::switchAccounts:
        m_attachment.turnOff(turnedOffNotice(m_reports.serviceName(), words.accountSwitched, now));
        return;
    }
}

void ZoneEvents::zoneDeleted(CloudZoneDeletionReason reason)
{
    // Only a reset of the encrypted data leads to joining again; any other reason ends with sync
    // off and the notice that the data was removed.
    if (reason == CloudZoneDeletionReason::encryptedDataReset) {
        if (zone_events::resetTooSoon(m_lastResetRejoin, m_context.scheduler().elapsed())) {
            m_attachment.turnOff(zone_events::turnedOffNotice(m_reports.serviceName(), m_reports.serviceWords().resetTooSoon,
                                                                        m_context.scheduler().currentDateTime()));
            return;
        }
        // Set before the rejoin starts, so the interval counts from the reset that was followed,
        // however the rejoin ends.
        m_lastResetRejoin = m_context.scheduler().elapsed();
        // No notice here: the rejoin sets its own once sync is on. It is launched because this
        // method is no coroutine and cannot wait for turnOn().
        m_attachment.turnOff(std::nullopt);
        m_context.launch(rejoinAfterEncryptedDataReset());
        return;
    }
    m_attachment.turnOff(m_reports.dataRemovedNotice());
}

Task<void> ZoneEvents::rejoinAfterEncryptedDataReset()
{
    co_await m_attachment.turnOn();
    // turnOn() can end with sync still off, and then a notice of a restart would be untrue.
    if (!m_published.m_isEnabled)
        co_return;
    SyncNotice notice;
    notice.title = m_reports.serviceName() + QStringLiteral(" Restarted");
    notice.message = m_reports.serviceWords().rejoinedAfterReset;
    notice.date = m_context.scheduler().currentDateTime();
    m_reports.setNotice(notice);
}

std::map<SyncDataset, ArrivingBatch> ZoneEvents::arrivingBatches(const QList<CloudRecord>& records,
                                                                   const QList<CloudRecordID>& deletions,
                                                                   QStringList* setAside)
{
    return fetched_page::readBatches(records, deletions, setAside);
}

// What a send's results change is the outgoing part's; a zone found gone is
// handled here with the other zone events.
// Handles sent changes only while the engine that sent them is current when
// the exclusive section is entered.
Task<void> ZoneEvents::handleSentIfCurrent(ZoneSyncEvent event, quint64 serial)
{
    if (m_context.engineSerial() != serial)
        co_return;
    co_await handleSentChanges(std::move(event));
}

Task<void> ZoneEvents::handleSentChanges(ZoneSyncEvent event)
{
    // Gives the outgoing part a way to read the server's versions of refused saves just as a
    // fetched page is read. There are no deletions to read here, hence the empty list.
    const auto readConflicts = [](const QList<CloudRecord>& records) { return arrivingBatches(records, {}); };
    // A true result means the send found our zone gone, which is then treated as a purge.
    if (co_await m_outgoing.handleSentChanges(std::move(event), readConflicts))
        zoneDeleted(CloudZoneDeletionReason::purged);
}

} // namespace qvl
