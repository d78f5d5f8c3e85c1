// The status and notices of the engine, its error handling, held
// deletions, and what it tells about itself and its backend.

#include "sync/engine/status/engine_reports.h"

#include "sync/engine/engine_context.h"
#include "sync/engine/engine_timers.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/mac_cloud_sync.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_published.h"

#include "model/json_coding.h"
#include "platform/build_info.h"
#include "platform/cloud/cloud_error.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/lzfse.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/status/sync_error_texts.h"

#include <QCoreApplication>

namespace qvl {

// ----- status -------------------------------------------------------------------

// The time of the last sync, published and kept in the meta.
void EngineReports::recordSyncTimeHere()
{
    // One reading of the clock serves both the published time and the saved one, so the pane shows
    // the same time now and after a restart.
    const QDateTime now = m_context.scheduler().currentDateTime();
    m_published.publish(m_published.m_lastSyncedAt, OptionalDate(now), &SyncPublished::lastSyncedAtChanged);
    m_saved.changeMeta([&now](SyncMeta& meta) { meta.lastSyncedAt = now; });
    m_saved.scheduleStateSave();
}

// Gathers what the engine, the published values and the binding say into one SyncStatusInputs and
// lets EngineStatus::decide choose. Nothing calls this by itself when an input changes: whoever
// changes one, as setWaitingForSignIn does, must call it afterwards, or the old status stays up.
void EngineReports::updateStatus()
{
    qint64 total = 0;
    SyncDatasetCounts counts;
    if (m_context.engine()) {
        for (const PendingRecordZoneChange& change : m_context.engine()->pendingRecordZoneChanges()) {
            // A change counts towards the total even if its record name can't be parsed, but only
            // parsed names reach a dataset's count. With 5 pending and 1 unparsable name, the
            // total is 5 and the dataset counts add up to 4. Without an engine both stay empty.
            ++total;
            if (const auto name = parseSyncRecordName(change.id.recordName))
                ++counts[name->dataset];
        }
    }
    m_published.publish(m_published.m_pendingByDataset, counts, &SyncPublished::pendingByDatasetChanged);

    // A change held back for a long while is told of until it is sent or
    // no longer pending.
    if (!m_outgoing.heldBack().empty()) {
        // Without an engine nothing is pending, so the set handed over is empty. This runs before
        // the held-back line and count are read below, so that the status is built from the
        // trimmed list.
        std::set<QString> pendingNames;
        if (m_context.engine()) {
            for (const PendingRecordZoneChange& change : m_context.engine()->pendingRecordZoneChanges())
                pendingNames.insert(change.id.recordName);
        }
        m_outgoing.keepHeldBackPending(pendingNames);
    }
    SyncStatusInputs inputs;
    inputs.enabled = m_published.m_isEnabled;
    inputs.working = m_published.m_isWorking;
    inputs.setupProblem = m_published.m_setupProblem;
    inputs.activeForOpenDatabase = m_published.m_isActiveForOpenDatabase;
    // Passed as a function because decide needs the reason only when sync is on, set up and not
    // active for the open database.
    inputs.pauseReason = [this] { return m_binding.pauseReasonForOpenDatabase(); };
    inputs.waitingForSignIn = m_reach.waitingForSignIn;
    inputs.accountMissing = m_reach.accountMissing;
    inputs.offline = m_published.m_isOffline;
    // Borrowed, not copied, like the raw backend pointer captured below. Both hold only because
    // decide uses them before this method returns; the inputs must not be kept for later.
    inputs.problems = &m_reach.problems;
    // Until the first merge is done, or while there is no engine, decide answers "starting" unless
    // an earlier case such as offline or a problem applies.
    inputs.joined = m_context.engine() && m_saved.meta().firstMergeDone;
    inputs.fetching = m_outgoing.fetching() > 0;
    inputs.sending = m_outgoing.sending() > 0;
    inputs.pending = total;
    if (CloudDatabase* backend = m_attachment.backend())
        inputs.backendWaiting = [backend] { return backend->waitingText(); };
    if (ZoneSyncEngine* engine = m_context.engine(); engine && m_outgoing.serverAskedToWait()) {
        if (const auto due = engine->nextRetryAt()) {
            inputs.now = m_context.scheduler().currentDateTime();
            // The retry is due on the scheduler's elapsed clock, which can't be shown, so the time
            // left is added to the current date. Due at 95000 with 90000 elapsed gives now plus 5
            // seconds; due at 80000 is already past and gives now, not a time gone by.
            inputs.serverWaitUntil = inputs.now.addMSecs(std::max<qint64>(0, (*due - m_context.scheduler().elapsed()).count()));
            inputs.serverNamedWait = m_outgoing.serverNamedTheWait();
        }
    }
    // Both waits can be set at once, from the same retry time. decide then words the server's
    // wait, as the text for passed-over changes is used only while the status text is still empty.
    if (ZoneSyncEngine* engine = m_context.engine(); engine && engine->passedOverCount() > 0) {
        if (const auto due = engine->nextRetryAt()) {
            inputs.now = m_context.scheduler().currentDateTime();
            inputs.notSentUntil = inputs.now.addMSecs(std::max<qint64>(0, (*due - m_context.scheduler().elapsed()).count()));
            inputs.notSentPlace = placeName();
            inputs.notSentThroughFolder = syncsThroughFolder();
        }
    }
    inputs.heldBackText = m_outgoing.heldBack().firstLine();
    // Counts the change named in the first line too: with 3 held back, decide shows that line and
    // adds "2 more changes wait the same way."
    inputs.heldBackCount = m_outgoing.heldBack().size();
    inputs.awaitingCount = m_incoming.awaitingCount();
    inputs.setAside = m_reach.setAside;
    // Read from the settings only when records from elsewhere, or the
    // server's wait, are told of.
    inputs.throughFolder = (m_incoming.awaitingCount() > 0 || !m_reach.setAside.empty() || inputs.serverWaitUntil)
        && syncsThroughFolder();
    if (m_published.m_status.setStatus(EngineStatus::decide(inputs)))
        Q_EMIT m_published.statusChanged();
}

// ----- notices -------------------------------------------------------------------

void EngineReports::setNotice(const OptionalSyncNotice& notice)
{
    // Filled by showNotice only when the notice really changes. noticeDidChange needs it to tell a
    // new notice from the same one reworded, which has the same id and is not recorded again. An
    // empty notice takes down the shown one and leaves the history alone.
    OptionalSyncNotice previous;
    if (!m_published.m_status.showNotice(notice, previous))
        return;
    Q_EMIT m_published.noticeChanged();
    noticeDidChange(previous);
}

// Empties the history only; a notice on show stays.
void EngineReports::clearRecentNotices()
{
    if (m_published.m_status.clearHistory())
        Q_EMIT m_published.recentNoticesChanged();
}

void EngineReports::noticeDidChange(const OptionalSyncNotice& previous)
{
    if (m_published.m_status.noticeDidChange(previous))
        Q_EMIT m_published.recentNoticesChanged();
}

// Puts a notice straight into the history without showing it. Past the maximum the oldest entries
// drop out.
void EngineReports::recordNotice(const SyncNotice& notice)
{
    m_published.m_status.record(notice);
    Q_EMIT m_published.recentNoticesChanged();
}

void EngineReports::refreshUnreadableDatasets()
{
    SyncDatasetList list;
    // The meta can still name suspect datasets while sync is off or another database is open; the
    // pane then gets an empty list.
    if (m_published.m_isEnabled && m_published.m_isActiveForOpenDatabase) {
        for (SyncDataset dataset : allCases<SyncDataset>()) {
            if (m_saved.meta().suspect.contains(dataset))
                list << dataset;
        }
    }
    m_published.publish(m_published.m_unreadableDatasets, list, &SyncPublished::unreadableDatasetsChanged);
}

void EngineReports::markSuspect(SyncDataset dataset)
{
    if (!m_published.m_isEnabled || m_saved.meta().suspect.contains(dataset))
        return;
    // With an engine the mark goes into the meta and is saved at once, not on the delayed save.
    // Without one it is held until sync attaches.
    if (m_context.engine()) {
        m_saved.changeMeta([dataset](SyncMeta& meta) { meta.suspect.insert(dataset); });
        m_saved.saveState();
    } else {
        m_saved.holdSuspectUntilAttached(dataset);
    }
    refreshUnreadableDatasets();
}

void EngineReports::reportUnreadableIDMap(SyncDataset dataset)
{
    if (!m_published.m_isEnabled)
        return;
    markSuspect(dataset);
    if (m_published.m_unlinkedDatasets.contains(dataset))
        return;
    // Must be read before the dataset is appended. Only the first unlinked dataset raises a
    // notice; a second joins the list and signals, but the notice already covers it with "anything
    // else affected".
    const bool first = m_published.m_unlinkedDatasets.isEmpty();
    m_published.m_unlinkedDatasets << dataset;
    Q_EMIT m_published.unlinkedDatasetsChanged();
    if (!first)
        return;
    SyncNotice notice;
    notice.title = QStringLiteral("Sync Is Holding Back Some Data");
    const QString& owner = serviceWords().placeOwner;
    notice.message = QStringLiteral("This computer's record of which of its items are which of ") + owner
        + QStringLiteral(" couldn't be read, so ") + pluralNoun(dataset)
        + QStringLiteral(" and anything else affected are neither sent, received nor deleted until you decide in ")
        + serviceName() + QStringLiteral(". Nothing has been removed.");
    notice.date = m_context.scheduler().currentDateTime();
    setNotice(notice);
}

// ----- about this copy and its backend ---------------------------------------

CloudBackendSettings EngineReports::backendSettings() const
{
    CloudBackendSettings settings;
    // No setting (or an empty one) is the folder's, spelt out so that the
    // settings compare as the same backend either way.
    settings.backend = m_defaults.stringValue(QString::fromLatin1(MacCloudSync::backendKey), folderServiceWords().backend);
    if (settings.backend.isEmpty())
        settings.backend = folderServiceWords().backend;
    settings.folderPath = m_defaults.stringValue(QString::fromLatin1(MacCloudSync::folderPathKey));
    settings.containerIdentifier = m_defaults.stringValue(QString::fromLatin1(MacCloudSync::containerIdentifierKey));
    // Looked up with the container identifier, so that has to be read first.
    const CloudKitWebSettings web = cloudKitWebSettings(m_defaults, settings.containerIdentifier);
    settings.environment = web.environment;
    settings.apiToken = web.apiToken;
    settings.signInPort = web.signInPort;
    return settings;
}

// Which service the backend setting means, and how the engine names it.
const SyncServiceWords& EngineReports::serviceWords() const { return syncServiceWords(backendSettings().backend); }

// This and the short getters below read the settings anew on each call through serviceWords, so a
// changed backend setting shows at the next call.
QString EngineReports::serviceName() const { return serviceWords().pageTitle; }

QString EngineReports::placeName() const { return serviceWords().place; }

bool EngineReports::syncsThroughFolder() const { return serviceWords().throughFolder; }

QString EngineReports::safetyBackupNamePrefix() const { return serviceWords().safetyBackupPrefix; }

// An empty result means the setup is fine. recheckSetup goes on to check the account only then.
Task<std::optional<QString>> EngineReports::entitlementProblem()
{
    // The shared pointer keeps the backend alive across the co_await, even if the attachment
    // changes backends meanwhile.
    const std::shared_ptr<CloudDatabase> backend = m_attachment.currentBackend();
    if (!backend)
        co_return serviceWords().notSetUpText(std::nullopt, backendSettings().containerIdentifier);
    try {
        co_return co_await backend->configurationProblem();
    } catch (const std::exception& e) {
        // A check that fails counts as a setup problem, with the error as its text.
        co_return errorDescription(e);
    }
}

std::optional<QString> EngineReports::safetyBackupPath(const std::optional<QString>& fileName) const
{
    if (!m_context.documentStore())
        return std::nullopt;
    // The namespace is needed: inside the class the plain name finds this method and hides the
    // free function.
    return qvl::safetyBackupPath(m_context.documentStore()->backupsFolder(), fileName);
}

} // namespace qvl
