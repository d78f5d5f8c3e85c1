/*
 * Connects the sync page to the sync engine and the user's settings. Reads go straight to the
 * engine's published values or to its reporting, switching and keeping parts, and actions are
 * passed to those same parts, so no sync value is stored here. Signals from the engine and from
 * the settings the page shows meet in `noteChange`, which joins those of one turn into a single
 * `changed`. Outcomes of actions come back the same way, not as return values. The base class's
 * defaults for the scheduler and the summaries are here too.
 */
#include "views/sync/cloud_sync_source.h"

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"
#include "platform/task_scheduler.h"
#include "platform/user_defaults.h"
#include "sync/engine/mac_cloud_sync.h"
#include "sync/engine/mac_cloud_sync_roles.h"
#include "sync/mappings/sync_counts.h"

#include <QTimer>

namespace qvl {

MacCloudSyncSource::MacCloudSyncSource(MacCloudSync& sync, UserDefaults& defaults, TaskScheduler& scheduler,
                                       QObject* parent)
    : CloudSyncSource(parent), m_sync(sync), m_defaults(defaults), m_scheduler(scheduler)
{
    // Generic because the signals are of different types; the slot takes no arguments, so any of
    // them fits. The page reads the new values itself when `changed` arrives.
    const auto follow = [this](auto signal) {
        connect(&m_sync.published(), signal, this, &MacCloudSyncSource::noteChange);
    };
    // A published value that the page reads needs its signal in this list; without it the page
    // would keep the old value until something else happened to change.
    follow(&SyncPublished::isEnabledChanged);
    follow(&SyncPublished::statusChanged);
    follow(&SyncPublished::lastSyncedAtChanged);
    follow(&SyncPublished::isWorkingChanged);
    follow(&SyncPublished::heldDeletionChanged);
    follow(&SyncPublished::noticeChanged);
    follow(&SyncPublished::recentNoticesChanged);
    follow(&SyncPublished::conflictCopiesChanged);
    follow(&SyncPublished::parkedCountChanged);
    follow(&SyncPublished::unreadableDatasetsChanged);
    follow(&SyncPublished::unlinkedDatasetsChanged);
    follow(&SyncPublished::preSyncBackupNameChanged);
    follow(&SyncPublished::accountDescriptionChanged);
    follow(&SyncPublished::pendingByDatasetChanged);
    follow(&SyncPublished::datasetChangedAtChanged);
    follow(&SyncPublished::isOfflineChanged);
    follow(&SyncPublished::setupProblemChanged);
    follow(&SyncPublished::syncedDatabasePathChanged);
    follow(&SyncPublished::isActiveForOpenDatabaseChanged);
    follow(&SyncPublished::openDatabaseHasSyncStateChanged);
    // The settings signal with the key that changed, and only the six that make up the backend
    // settings matter here. A key read by `backendSettings` but missing from this list would
    // change without the page noticing.
    connect(&m_defaults, &UserDefaults::changed, this, [this](const QString& key) {
        for (const char* shown : {MacCloudSync::backendKey, MacCloudSync::folderPathKey,
                                  MacCloudSync::containerIdentifierKey, MacCloudSync::environmentKey,
                                  MacCloudSync::apiTokenKey, MacCloudSync::signInPortKey}) {
            if (key == QLatin1String(shown)) {
                noteChange();
                return;
            }
        }
    });
}

MacCloudSyncSource::~MacCloudSyncSource() = default;

TaskScheduler& CloudSyncSource::taskScheduler() const { return TaskScheduler::mainThread(); }

// This default counts at once, on the caller's thread, and the job only hands out the finished
// result. It therefore never touches the store later, but the caller pays for the counting when
// asking for the job.
std::function<SyncSummaries()> CloudSyncSource::summariesJob(const StoreFace& store) const
{
    return [summaries = SyncSummaries{syncItemCounts(store), computerOnlyDataSummary(store)}] { return summaries; };
}

void MacCloudSyncSource::noteChange()
{
    // A change is already on its way and will cover this one. If the status, the working flag and
    // the last sync time change in one turn, the first posts the timer, the other two return here,
    // and listeners get one `changed`.
    if (m_changePosted)
        return;
    m_changePosted = true;
    // A zero timer fires once control is back in the event loop, after the code that made the
    // changes has finished, so listeners do not read a half-updated set. It is tied to this object
    // and dropped with it.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the signal: a listener that changes something in turn must be able to
        // post the next one, or its change would be lost.
        m_changePosted = false;
        Q_EMIT changed();
    });
}

// These getters ask the engine on each call, so a value read between a change and its posted
// signal is already the new one.
bool MacCloudSyncSource::isEnabled() const { return m_sync.published().isEnabled(); }
SyncStatus MacCloudSyncSource::status() const { return m_sync.published().status(); }
bool MacCloudSyncSource::isWorking() const { return m_sync.published().isWorking(); }
bool MacCloudSyncSource::isActiveForOpenDatabase() const { return m_sync.published().isActiveForOpenDatabase(); }
bool MacCloudSyncSource::openDatabaseHasSyncState() const { return m_sync.published().openDatabaseHasSyncState(); }
OptionalText MacCloudSyncSource::syncedDatabasePath() const { return m_sync.published().syncedDatabasePath(); }
QString MacCloudSyncSource::accountDescription() const { return m_sync.published().accountDescription(); }
OptionalHeldDeletion MacCloudSyncSource::heldDeletion() const { return m_sync.published().heldDeletion(); }
SyncDatasetList MacCloudSyncSource::unlinkedDatasets() const { return m_sync.published().unlinkedDatasets(); }
SyncDatasetList MacCloudSyncSource::unreadableDatasets() const { return m_sync.published().unreadableDatasets(); }
qint64 MacCloudSyncSource::parkedCount() const { return m_sync.published().parkedCount(); }
OptionalSyncNotice MacCloudSyncSource::notice() const { return m_sync.published().notice(); }
SyncNoticeList MacCloudSyncSource::recentNotices() const { return m_sync.published().recentNotices(); }
ConflictCopyList MacCloudSyncSource::conflictCopies() const { return m_sync.published().conflictCopies(); }
SyncDatasetCounts MacCloudSyncSource::pendingByDataset() const { return m_sync.published().pendingByDataset(); }
SyncDatasetDates MacCloudSyncSource::datasetChangedAt() const { return m_sync.published().datasetChangedAt(); }
OptionalText MacCloudSyncSource::preSyncBackupName() const { return m_sync.published().preSyncBackupName(); }

// These texts and the symbol are worked out by the engine's reporting part, not published, so they
// have no signals of their own here; they are read again on `changed`.
QString MacCloudSyncSource::statusSymbolName() const { return m_sync.reporting().statusSymbolName(); }
bool MacCloudSyncSource::needsAttention() const { return m_sync.reporting().needsAttention(); }
QString MacCloudSyncSource::statusText() const { return m_sync.reporting().statusText(); }
std::optional<QString> MacCloudSyncSource::statusDetail() const { return m_sync.reporting().statusDetail(); }
std::optional<QString> MacCloudSyncSource::lastSyncedText() const { return m_sync.reporting().lastSyncedText(); }
// The qualifier is needed: inside the class the plain name finds this method, which would call
// itself without end. The same holds for the two summaries further down.
QString MacCloudSyncSource::cloudKitEnvironment() const { return qvl::cloudKitEnvironment(); }
// Taken from the scheduler and not from the system clock, so that times on the page follow the
// same clock as the scheduler it was given.
QDateTime MacCloudSyncSource::now() const { return m_scheduler.currentDateTime(); }

CloudBackendSettings MacCloudSyncSource::backendSettings() const { return m_sync.switching().backendSettings(); }

void MacCloudSyncSource::setBackendSettings(const CloudBackendSettings& settings)
{
    // Only what differs is written; each write signals through the settings,
    // which ends in one change on the next turn.
    const CloudBackendSettings current = m_sync.switching().backendSettings();
    // Going from Production to Development with all else equal writes the environment key alone.
    // Saving unchanged settings writes nothing, so no `changed` follows.
    const auto write = [this](const char* key, const QString& now, const QString& was) {
        if (now != was)
            m_defaults.setValue(QString::fromLatin1(key), now);
    };
    // The keys are written one after another, so code that listens to the settings directly can
    // meet a mix of old and new values. Listeners of this source cannot, as their signal waits for
    // the next turn.
    write(MacCloudSync::backendKey, settings.backend, current.backend);
    write(MacCloudSync::folderPathKey, settings.folderPath, current.folderPath);
    write(MacCloudSync::containerIdentifierKey, settings.containerIdentifier, current.containerIdentifier);
    write(MacCloudSync::environmentKey, settings.environment, current.environment);
    write(MacCloudSync::apiTokenKey, settings.apiToken, current.apiToken);
    // The port is a number, so it is compared here and not by the text helper above.
    if (settings.signInPort != current.signInPort)
        m_defaults.setValue(QString::fromLatin1(MacCloudSync::signInPortKey), settings.signInPort);
}

CloudKitWebDatabase* MacCloudSyncSource::cloudKitWebDatabase()
{
    // The name is checked first, so with another service the engine is not asked for its backend
    // at all. The sign-in card relies on the null answer to let go of the backend it followed.
    if (m_sync.switching().backendSettings().backend != QLatin1String(cloudKitWebBackendName))
        return nullptr;
    // Null as well when the backend is of another type, so callers must test the result even with
    // iCloud chosen.
    return qobject_cast<CloudKitWebDatabase*>(m_sync.switching().backendForCurrentSettings());
}

std::map<SyncDataset, qint64> MacCloudSyncSource::syncItemCounts(const StoreFace& store) const
{
    return qvl::syncItemCounts(store, m_sync.keeping().stateFiles());
}

QStringList MacCloudSyncSource::computerOnlyDataSummary(const StoreFace& store) const
{
    return qvl::computerOnlyDataSummary(store, m_sync.keeping().stateFiles());
}

// Unlike the base version, this one leaves the counting to the job. The database value and the
// folder are fetched here, while the job is being made, so the job itself uses neither the store
// nor the engine and can run after both have moved on.
std::function<SyncSummaries()> MacCloudSyncSource::summariesJob(const StoreFace& store) const
{
    // A copy of the database value: edits made meanwhile replace the
    // store's, never this one.
    return [db = store.db(), folder = storedIDMapFolder(store, m_sync.keeping().stateFiles())] { return syncSummaries(db, folder); };
}

SyncLedger MacCloudSyncSource::ledger(SyncDataset dataset) const { return m_sync.keeping().ledger(dataset); }

std::optional<QString> MacCloudSyncSource::safetyBackupPath(const std::optional<QString>& fileName) const
{
    return m_sync.reporting().safetyBackupPath(fileName);
}

// What `turnOn` returns is handed to the engine's `run`, as for `syncThisDatabase`, `syncNow` and
// `putBack`; the remaining actions are plain calls. A new action that returns such work has to go
// through `run` too.
void MacCloudSyncSource::turnOn() { m_sync.run(m_sync.switching().turnOn()); }
void MacCloudSyncSource::turnOff(const OptionalSyncNotice& notice) { m_sync.switching().turnOff(notice); }
void MacCloudSyncSource::syncThisDatabase() { m_sync.run(m_sync.switching().syncThisDatabase()); }
void MacCloudSyncSource::syncNow() { m_sync.run(m_sync.switching().syncNow()); }
void MacCloudSyncSource::openSyncedDatabase() { m_sync.switching().openSyncedDatabase(); }
void MacCloudSyncSource::recheckSetup() { m_sync.switching().recheckSetup(); }
void MacCloudSyncSource::removeThisComputersSyncState() { m_sync.switching().removeThisComputersSyncState(); }
void MacCloudSyncSource::allowHeldDeletion() { m_sync.keeping().allowHeldDeletion(); }
// The engine calls this keeping the held deletion: what is kept is the data, not the deletion. It
// is the opposite answer to `allowHeldDeletion`, so the two must not be swapped.
void MacCloudSyncSource::putHeldDeletionBack() { m_sync.keeping().keepHeldDeletion(); }
void MacCloudSyncSource::carryOnWithLocalData(SyncDataset dataset) { m_sync.keeping().carryOnWithWhatsHere(dataset); }
void MacCloudSyncSource::keepLocalData(SyncDataset dataset) { m_sync.keeping().keepLocalData(dataset); }
void MacCloudSyncSource::restoreFromCloud(SyncDataset dataset) { m_sync.keeping().restoreFromICloud(dataset); }
void MacCloudSyncSource::putBack(const ConflictCopy& copy) { m_sync.run(m_sync.keeping().putBack(copy)); }
// Only the identifier is passed on, so a copy whose other fields are out of date still names the
// right entry; `putBack` hands over the whole copy.
void MacCloudSyncSource::deleteConflictCopy(const ConflictCopy& copy) { m_sync.keeping().deleteConflictCopy(copy.id); }
void MacCloudSyncSource::deleteAllConflictCopies(bool justInCase) { m_sync.keeping().deleteAllConflictCopies(justInCase); }
void MacCloudSyncSource::setNotice(const OptionalSyncNotice& notice) { m_sync.reporting().setNotice(notice); }
void MacCloudSyncSource::noticeDidChange(const OptionalSyncNotice& previous) { m_sync.reporting().noticeDidChange(previous); }
void MacCloudSyncSource::clearRecentNotices() { m_sync.reporting().clearRecentNotices(); }

} // namespace qvl
