/*
 * Takes in what the engine's parts report and turns it into published values. Lasting obstacles
 * such as an unreachable cloud, a missing account or a problem per source are kept in m_reach,
 * from which the offline flag is worked out here. Other values go straight to SyncPublished, each
 * handed over with the signal that belongs to it. Some methods only change m_reach and leave the
 * status as it was, so their callers have to ask for updateStatus when it should follow.
 */
#include "sync/engine/status/engine_reports.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "platform/cloud/cloud_error.h"
#include "platform/user_defaults.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/engine_timers.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/mac_cloud_sync.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/engine/status/sync_published.h"

namespace qvl {

// Parts holds references only, so everything named in it must outlive this object.
EngineReports::EngineReports(Parts parts, AdapterFactory adapters)
    : m_context(parts.context), m_saved(parts.saved), m_incoming(parts.incoming), m_outgoing(parts.outgoing),
      m_kept(parts.kept), m_binding(parts.binding), m_attachment(parts.attachment), m_files(parts.files),
      m_published(parts.published), m_timers(parts.timers), m_defaults(parts.defaults),
      m_adapterFactory(std::move(adapters))
{
}

// ----- what every part asks, read from the published values -------------------------

bool EngineReports::noticeShown() const { return m_published.notice().has_value(); }

QString EngineReports::versionText() const { return MacCloudSync::appVersionText(); }

bool EngineReports::syncIsOn() const { return m_published.isEnabled(); }

bool EngineReports::runsForOpenDatabase() const
{
    // Both are needed: sync can be turned on while the open database is not the one it is active
    // for.
    return m_published.isEnabled() && m_published.isActiveForOpenDatabase();
}

void EngineReports::noteCopiesChanged() { Q_EMIT m_published.conflictCopiesChanged(); }

void EngineReports::noteHeldQuestionChanged() { Q_EMIT m_published.heldDeletionChanged(); }

Task<bool> EngineReports::fetchWith(quint64 engineSerial) { return m_attachment.engineCall(engineSerial, false); }

bool EngineReports::hasSetupProblem() const { return m_published.setupProblem().has_value(); }

bool EngineReports::isWorking() const { return m_published.isWorking(); }

void EngineReports::noteNetwork(bool reachable)
{
    m_reach.networkReachable = reachable;
    // A returning network gives the cloud a fresh chance. Offline is then simply the opposite of
    // reachable: with no network it is true whatever cloudUnreachable says, and with one that flag
    // has just been cleared.
    if (reachable)
        m_reach.cloudUnreachable = false;
    m_published.publish(m_published.m_isOffline, !reachable, &SyncPublished::isOfflineChanged);
}


// ----- what every part asks ------------------------------------------------------

bool EngineReports::backendAwaitsChanges() const
{
    // Without a backend the answer is false.
    return m_attachment.backend() && m_attachment.backend()->awaitsChanges();
}

std::optional<QString> EngineReports::problem(SyncProblemSource source) const
{
    const auto it = m_reach.problems.find(source);
    return it == m_reach.problems.end() ? std::nullopt : std::optional<QString>(it->second);
}

void EngineReports::setProblem(SyncProblemSource source, const std::optional<QString>& text)
{
    // One text is kept per source, so a newer one replaces the older. The status is not worked out
    // again here.
    if (text)
        m_reach.problems[source] = *text;
    else
        m_reach.problems.erase(source);
}

void EngineReports::noteDatasetChangedAt(SyncDataset dataset, const QDateTime& at)
{
    // The whole map is copied, changed and published as a new value; the dates of the other
    // datasets carry over.
    SyncDatasetDates published = m_published.m_datasetChangedAt;
    published[dataset] = at;
    m_published.publish(m_published.m_datasetChangedAt, published, &SyncPublished::datasetChangedAtChanged);
}

void EngineReports::noteParkedCount(qint64 count)
{
    m_published.publish(m_published.m_parkedCount, count, &SyncPublished::parkedCountChanged);
}

void EngineReports::noteSetAside(const std::map<SyncDataset, qint64>& setAside)
{
    // The exchange stores the new counts and returns the old ones for the comparison. Going from
    // no entry to a count of 2 updates the status; reporting the same 2 again does not.
    if (std::exchange(m_reach.setAside, setAside) != setAside)
        updateStatus();
}

void EngineReports::noteKeptHere()
{
    m_published.publish(m_published.m_openDatabaseHasSyncState, true, &SyncPublished::openDatabaseHasSyncStateChanged);
}

// ----- what the sends' outcomes ask ----------------------------------------------

ZoneSyncEngine* EngineReports::engineWithSerial(quint64 serial) const
{
    return m_attachment.engineWithSerial(serial);
}

void EngineReports::noteCloudUnreachable()
{
    // The flag stays up until a send goes through, the network is reported reachable or
    // syncNowClears runs.
    m_reach.cloudUnreachable = true;
    refreshOffline();
}

void EngineReports::sendsWentThrough()
{
    // Only the send problem is settled by this; a fetch problem stays until something else clears
    // it.
    m_reach.problems.erase(SyncProblemSource::send);
    m_reach.sendsPausedForServerSetup = false;
    m_reach.cloudUnreachable = false;
    refreshOffline();
    recordSyncTime();
}

// ----- what attaching asks -----------------------------------------------------------

void EngineReports::publishSetupProblem(const std::optional<QString>& problem)
{
    m_published.publish(m_published.m_setupProblem, problem, &SyncPublished::setupProblemChanged);
}

void EngineReports::metaLoaded()
{
    // These values come from SavedState, so the loaded meta must have been put there with
    // takeStored before this is called.
    m_published.publish(m_published.m_lastSyncedAt, m_saved.meta().lastSyncedAt, &SyncPublished::lastSyncedAtChanged);
    m_published.publish(m_published.m_preSyncBackupName, m_saved.meta().preSyncBackupName, &SyncPublished::preSyncBackupNameChanged);
    m_published.publish(m_published.m_datasetChangedAt, SyncDatasetDates(m_saved.meta().datasetChangedAt),
            &SyncPublished::datasetChangedAtChanged);
}

void EngineReports::backupMade(const QString& name)
{
    // Only the published name changes; the meta is left to the caller.
    m_published.publish(m_published.m_preSyncBackupName, OptionalText(name), &SyncPublished::preSyncBackupNameChanged);
}

void EngineReports::publishWorking(bool working)
{
    m_published.publish(m_published.m_isWorking, working, &SyncPublished::isWorkingChanged);
}

void EngineReports::publishEnabled(bool enabled)
{
    // syncIsOn reads this value, and SavedState::saveState asks it: once false is published, a
    // save drops the marked changes. A last save therefore has to come before turning sync off.
    m_published.publish(m_published.m_isEnabled, enabled, &SyncPublished::isEnabledChanged);
    m_defaults.setValue(QString::fromLatin1(MacCloudSync::enabledKey), enabled);
}

void EngineReports::publishActiveForOpenDatabase(bool active)
{
    m_published.publish(m_published.m_isActiveForOpenDatabase, active, &SyncPublished::isActiveForOpenDatabaseChanged);
}

void EngineReports::publishHasSyncState(bool has)
{
    m_published.publish(m_published.m_openDatabaseHasSyncState, has, &SyncPublished::openDatabaseHasSyncStateChanged);
}

void EngineReports::folderShown(const std::optional<QString>& folder)
{
    // The copies shown for the previous folder go first, so they don't stand under the new one
    // while its own are being loaded. With no folder the list stays empty.
    if (m_kept.showCopies({}))
        Q_EMIT m_published.conflictCopiesChanged();
    // The task takes the path by value, so it does not depend on the caller's optional while it
    // waits.
    if (folder)
        m_context.launch(loadConflictsFor(*folder));
}

void EngineReports::fetchingNow()
{
    m_timers.noteForegroundFetch();
}

void EngineReports::syncNowClears()
{
    m_reach.problems.erase(SyncProblemSource::fetch);
    m_reach.problems.erase(SyncProblemSource::send);
    m_reach.problems.erase(SyncProblemSource::other);
    m_reach.sendsPausedForServerSetup = false;
    m_reach.cloudUnreachable = false;
    // With cloudUnreachable just cleared, only the network decides. The status is not updated
    // here.
    m_published.publish(m_published.m_isOffline, !m_reach.networkReachable, &SyncPublished::isOfflineChanged);
}

void EngineReports::engineStateCleared(bool reset)
{
    // The held question and the obstacles belong to the engine state being cleared. What is known
    // of the network and the cloud's reachability is kept, as it does not depend on the database.
    m_kept.withdrawHeldQuestion();
    m_reach.problems.clear();
    m_reach.sendsPausedForServerSetup = false;
    m_reach.accountMissing = false;
    m_reach.waitingForSignIn = false;
    // Without a reset, the last sync time, the backup name and the dataset dates stay published.
    if (reset) {
        m_published.publish(m_published.m_lastSyncedAt, OptionalDate(), &SyncPublished::lastSyncedAtChanged);
        m_published.publish(m_published.m_preSyncBackupName, OptionalText(), &SyncPublished::preSyncBackupNameChanged);
        m_published.publish(m_published.m_datasetChangedAt, SyncDatasetDates(), &SyncPublished::datasetChangedAtChanged);
    }
    // These counts and lists go in both cases, with or without a reset.
    m_published.publish(m_published.m_parkedCount, qint64(0), &SyncPublished::parkedCountChanged);
    m_reach.setAside.clear();
    m_published.publish(m_published.m_pendingByDataset, SyncDatasetCounts(), &SyncPublished::pendingByDatasetChanged);
    m_published.publish(m_published.m_unlinkedDatasets, SyncDatasetList(), &SyncPublished::unlinkedDatasetsChanged);
}

void EngineReports::refreshOffline()
{
    // Either cause is enough: with the network up but the cloud not answering, this still
    // publishes offline.
    m_published.publish(m_published.m_isOffline, !m_reach.networkReachable || m_reach.cloudUnreachable, &SyncPublished::isOfflineChanged);
}

// ----- errors ----------------------------------------------------------------------
// A failure touches the setup, the network, the account, the sends and the
// status alike: the reports sort it out.

void EngineReports::handleSyncError(const std::exception& error, const QString& operation, SyncProblemSource source)
{
    // This comes first and returns, so the error is recorded under the send source whatever source
    // was passed in.
    if (isProductionSchemaError(error)) {
        pauseSendsForServerSetup(true);
        return;
    }
    // The branches below don't return: a code of 4 publishes offline here and then still goes on
    // to the problem text and the status update at the end.
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error); cloud && cloud->codeNumber() <= 24) {
        const int code = cloud->codeNumber();
        if (code == 5 || code == 8 || code == 24) {
            m_published.publish(m_published.m_setupProblem,
                    OptionalText(serviceWords().notSetUpText(code, backendSettings().containerIdentifier)),
                    &SyncPublished::setupProblemChanged);
        } else if (code == 3 || code == 4) {
            m_reach.cloudUnreachable = true;
            m_published.publish(m_published.m_isOffline, true, &SyncPublished::isOfflineChanged);
        } else if (code == 9) {
            m_reach.accountMissing = true;
        }
    }
    // Waiting for sign-in is a state of its own, so no problem text is recorded for it.
    if (const auto* cloud = dynamic_cast<const CloudError*>(&error);
        cloud && cloud->code() == CloudErrorCode::accountTemporarilyUnavailable) {
        setWaitingForSignIn(true);
        return;
    }
    // When there is no text for the error, an earlier problem of the same source stays, and the
    // status is still updated.
    if (const auto text = syncErrorText(error, operation, backendSettings().containerIdentifier, syncsThroughFolder()))
        m_reach.problems[source] = *text;
    updateStatus();
}

// The user takes the identifier map read as it is: the adapter accepts it
// and the records parked meanwhile are placed again.
void EngineReports::carryOnWithWhatsHere(SyncDataset dataset)
{
    // The adapters are asked for first, as the lookup below needs them. A dataset without an
    // adapter, or one whose adapter lacks the extras, skips accepting the map but goes through the
    // remaining steps.
    buildAdapters();
    if (const auto it = m_context.adapters().find(dataset); it != m_context.adapters().end()) {
        if (auto* extras = dynamic_cast<MacSyncAdapterExtras*>(it->second.get()))
            extras->acceptIDMap();
    }
    if (m_published.m_unlinkedDatasets.contains(dataset)) {
        SyncDatasetList remaining = m_published.m_unlinkedDatasets;
        remaining.removeAll(dataset);
        m_published.publish(m_published.m_unlinkedDatasets, remaining, &SyncPublished::unlinkedDatasetsChanged);
    }
    m_outgoing.keepLocalData(dataset);
    // Launched last, so that the retry finds the map already accepted and the local data marked to
    // be kept.
    m_context.launch(m_incoming.retryParkedRecords());
}


void EngineReports::pauseSendsForServerSetup(bool pause)
{
    m_reach.problems[SyncProblemSource::send] = serverSetupText(syncsThroughFolder());
    // The flag lets the notice through once per pause: further failed sends find it set and only
    // renew the problem text. It can appear again after a send went through, syncNowClears or
    // engineStateCleared has lowered the flag.
    if (pause && !m_reach.sendsPausedForServerSetup) {
        m_reach.sendsPausedForServerSetup = true;
        // A notice already on show is not replaced; the send problem recorded above still tells of
        // the pause.
        if (!m_published.m_status.notice()) {
            SyncNotice notice;
            notice.title = localized(serviceWords().serverNotSetUpTitle);
            notice.message = serverSetupText(syncsThroughFolder());
            notice.date = m_context.scheduler().currentDateTime();
            setNotice(notice);
        }
    }
    updateStatus();
}

} // namespace qvl
