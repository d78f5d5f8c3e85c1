// The user's levers: turning sync on and off, making the open database the
// synced one, and Sync Now.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "sync/engine/safety_backup.h"
#include "sync/engine/sync_error_texts.h"
#include "sync/engine/writing_scope.h"

#include <QFileInfo>

namespace qvl {

namespace mac_cloud_sync_switching {

namespace {

SyncNotice noticeOf(const QString& title, const QString& message, const QDateTime& date)
{
    SyncNotice notice;
    notice.title = title;
    notice.message = message;
    notice.date = date;
    return notice;
}

// Path and identifier must both match, so a Save As to another file and another database at the
// same path each count as different. Two absent identifiers compare equal, which lets a database
// that has none yet pass.
bool sameDatabase(const DatabaseStore* store, const QString& path, const std::optional<QUuid>& id)
{
    return store && store->currentPath() == path && store->db().databaseID == id;
}

std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

} // namespace
} // namespace mac_cloud_sync_switching

// ----- turning on -------------------------------------------------------------------

Task<void> MacCloudSync::turnOn()
{
    if (m_isEnabled || m_isWorking || !m_context.store())
        co_return;
    const std::optional<QString> problem = co_await entitlementProblem();
    // Asked again: the setup check let other work run.
    if (m_isEnabled || m_isWorking || !m_context.store())
        co_return;
    if (problem) {
        publish(m_setupProblem, problem, &MacCloudSync::setupProblemChanged);
        SyncNotice notice;
        // A folder not set up is the folder's doing (none chosen, or one a
        // newer version wrote), not this copy's.
        notice.title = syncsThroughFolder() ? QStringLiteral("The Sync Folder Can't Be Used")
                                            : QStringLiteral("This Copy Isn't Set Up for iCloud");
        notice.message = *problem;
        notice.date = m_context.scheduler().currentDateTime();
        setNotice(notice);
        updateStatus();
        co_return;
    }
    if (m_context.store()->currentPath().isEmpty()) {
        SyncNotice notice;
        notice.title = QStringLiteral("Save This Database First");
        notice.message = (syncsThroughFolder() ? QStringLiteral("Sync works with a database saved in a file. ")
                                               : QStringLiteral("iCloud sync works with a database saved in a file. "))
            + QStringLiteral("Choose File \u25b8 Save As\u2026 to save it, then turn sync on.");
        notice.date = m_context.scheduler().currentDateTime();
        setNotice(notice);
        co_return;
    }
    // The database asked about: another one opened while the account is
    // checked must not be bound in its place.
    const QString path = m_context.store()->currentPath();
    // May still be empty here; turnOnSteps gives the database an identifier once the account has
    // been accepted.
    const std::optional<QUuid> databaseID = m_context.store()->db().databaseID;
    // Raised before the steps first wait, so a second turnOn or a syncNow started meanwhile
    // returns at its guard. The steps are a coroutine of their own so that each early co_return in
    // them still comes back here to lower the flag.
    publish(m_isWorking, true, &MacCloudSync::isWorkingChanged);
    updateStatus();
    co_await turnOnSteps(path, databaseID);
    publish(m_isWorking, false, &MacCloudSync::isWorkingChanged);
    updateStatus();
}

// The order is account, identifier and save, safety backup, fresh state, binding, enabled flag,
// attach. Other work can run at each wait, so the database is compared with the one asked about
// before the next step touches it; a mismatch ends the steps without a notice.
Task<void> MacCloudSync::turnOnSteps(QString path, std::optional<QUuid> databaseID)
{
    using mac_cloud_sync_switching::noticeOf;
    using mac_cloud_sync_switching::sameDatabase;
    // Held as a shared pointer across the wait below, so the backend stays alive even if a change
    // of settings makes another one current.
    const std::shared_ptr<CloudDatabase> backend = currentBackend();
    if (!backend) {
        setNotice(noticeOf(QStringLiteral("This Copy Isn't Set Up for iCloud"),
               notSignedForICloudText(std::nullopt, backendSettings().containerIdentifier),
                           m_context.scheduler().currentDateTime()));
        co_return;
    }
    CloudAccount account;
    try {
        // Throwing means the account could not be asked at all. An answer other than available is
        // handled further down, with a notice chosen by status.
        account = co_await backend->accountForTurningOn();
    } catch (const std::exception& e) {
        const bool folder = syncsThroughFolder();
        setNotice(noticeOf(folder ? QStringLiteral("Couldn't Use the Sync Folder")
                                  : QStringLiteral("Couldn't Reach iCloud"),
                           (folder ? QStringLiteral("Sync wasn't turned on. ")
                                   : QStringLiteral("iCloud sync wasn't turned on. "))
                               + accountErrorText(e, backendSettings().containerIdentifier, folder),
                           m_context.scheduler().currentDateTime()));
        co_return;
    }
    // Set before the status is judged, so a refusal updates the description too.
    setAccountDescription(account.status);
    if (account.status != CloudAccountStatus::available) {
        setNotice(accountNotice(account.status));
        co_return;
    }
    if (m_isEnabled || !sameDatabase(m_context.store(), path, databaseID))
        co_return;

    // From here on the checks compare with this identifier and no longer with the one passed in,
    // which was empty for a database that had none. It is made before the save so that the file
    // can be written with it.
    const QUuid id = m_context.store()->ensureDatabaseID();
    bool saved = false;
    {
        // The store serves events while it writes.
        ResumeHold hold;
        saved = m_context.store()->save(path, true);
    }
    // The store is tested again because events served during the save may have closed it or
    // changed its path.
    if (!saved || !m_context.store() || m_context.store()->currentPath().isEmpty()) {
        setNotice(noticeOf(serviceName() + QStringLiteral(" Not Turned On"),
               QStringLiteral("This database couldn't be saved, so sync was left off. Nothing was changed."),
                           m_context.scheduler().currentDateTime()));
        co_return;
    }
    if (!sameDatabase(m_context.store(), path, id))
        co_return;

    detach();
    const QString folder = m_files.folder(id);
    setBoundFolder(folder);
    std::optional<QString> backup;
    {
        // The scope spans the wait, so the writing depth stays raised until the backup has
        // finished and falls at the closing brace, before the result is looked at.
        WritingScope writing(m_context.writingDepth());
        backup = co_await makeSafetyBackup(*m_context.store(), safetyBackupNamePrefix());
    }
    if (!backup) {
        setNotice(noticeOf(serviceName() + QStringLiteral(" Not Turned On"),
               QStringLiteral("The safety backup couldn't be made, so sync was left off. ")
                   + SafetyBackupError::descriptionText(),
                           m_context.scheduler().currentDateTime()));
        co_return;
    }
    // The bare name is kept, not the path: "/a/b/copy.x" is stored as "copy.x", the form
    // safetyBackupPath accepts.
    const QString backupName = QFileInfo(*backup).fileName();
    // The backup waited for the store's other work; a database opened
    // meanwhile is not the one asked about.
    if (m_isEnabled || !sameDatabase(m_context.store(), path, id))
        co_return;

    // The reset comes before the fields below are filled, so the backup's name, the date and the
    // version go into the fresh state and are not cleared with the old one.
    resetSyncState(folder);
    m_saved.meta().preSyncBackupName = backupName;
    m_saved.meta().turnedOnAt = m_context.scheduler().currentDateTime();
    m_saved.meta().lastAppVersion = appVersionText();
    publish(m_preSyncBackupName, OptionalText(backupName), &MacCloudSync::preSyncBackupNameChanged);
    m_saved.setMetaUnsaved(true);
    bind(path, id);
    // Attaching comes last, so it finds the binding, the enabled flag and the saved state already
    // in place.
    publish(m_isEnabled, true, &MacCloudSync::isEnabledChanged);
    m_defaults.setValue(QString::fromLatin1(enabledKey), true);
    saveState();
    publish(m_isActiveForOpenDatabase, true, &MacCloudSync::isActiveForOpenDatabaseChanged);
    publish(m_openDatabaseHasSyncState, true, &MacCloudSync::openDatabaseHasSyncStateChanged);
    attach();
}

// ----- turning off and switching --------------------------------------------------

void MacCloudSync::turnOff(const OptionalSyncNotice& notice)
{
    // The pointer is kept aside because the engine stops being the current one right away. Work
    // that compares serials after a wait then sees that its engine was replaced, while this
    // pointer still serves to stop it below.
    ZoneSyncEngine* previous = m_context.engine();
    m_context.setEngine(nullptr);
    // Worked out before clearBinding, while the bound identifier is still known. Without an
    // identifier, the folder recorded in the binding is used instead.
    std::optional<QString> folder;
    if (const auto id = boundDatabaseID())
        folder = m_files.folder(*id);
    publish(m_isEnabled, false, &MacCloudSync::isEnabledChanged);
    m_defaults.setValue(QString::fromLatin1(enabledKey), false);
    resetSyncState(folder ? folder : m_binding.folder());
    m_context.adapters().clear();
    clearBinding();
    publish(m_isActiveForOpenDatabase, false, &MacCloudSync::isActiveForOpenDatabaseChanged);
    if (previous) {
        // Kept alive with this object; it only stops working.
        previous->setAutomaticallySync(false);
        previous->cancelOperations();
    }
    if (notice)
        setNotice(notice);
    // The open database need not be the one that was bound, so whether it has sync state is asked
    // of the disk again after the reset.
    if (m_context.store() && m_context.store()->db().databaseID)
        publish(m_openDatabaseHasSyncState, QFileInfo::exists(m_files.folder(*m_context.store()->db().databaseID)),
                &MacCloudSync::openDatabaseHasSyncStateChanged);
    updateStatus();
}

Task<void> MacCloudSync::syncThisDatabase()
{
    // Off first, because turnOn returns at once while sync is enabled. If turning on is then
    // refused, sync stays off and does not go back to the earlier database.
    if (m_isEnabled)
        turnOff();
    co_await turnOn();
}

// ----- Sync Now --------------------------------------------------------------------

Task<void> MacCloudSync::syncNow()
{
    // Enabled without an engine means the open database is looked at again instead of synced; this
    // happens even while other work holds the working flag.
    if (!m_isEnabled || !m_context.engine() || m_isWorking) {
        if (m_isEnabled && !m_context.engine())
            evaluateOpenDatabase();
        co_return;
    }
    publish(m_isWorking, true, &MacCloudSync::isWorkingChanged);
    co_await syncNowSteps(engineSerial());
    publish(m_isWorking, false, &MacCloudSync::isWorkingChanged);
    updateStatus();
}

Task<void> MacCloudSync::syncNowSteps(quint64 serial)
{
    // Old problems and the server-setup pause are cleared so that this run makes a real attempt:
    // with the pause left on, nextRecordZoneChangeBatch hands out no batch and nothing would be
    // sent.
    m_problems.erase(ProblemSource::fetch);
    m_problems.erase(ProblemSource::send);
    m_problems.erase(ProblemSource::other);
    m_sendsPausedForServerSetup = false;
    m_cloudUnreachable = false;
    publish(m_isOffline, !m_networkReachable, &MacCloudSync::isOfflineChanged);

    co_await checkAccount();
    if (engineSerial() != serial)
        co_return;
    // Until the first merge is done, join takes the place of the diff, fetch and send below.
    if (!m_saved.meta().firstMergeDone) {
        co_await join(serial);
        co_return;
    }
    // Every dataset is marked, so the diff does not depend on a change having been noticed
    // earlier. It runs before the fetch and the send, so that local edits are queued by the time
    // the send starts.
    m_outgoing.dirty() = mac_cloud_sync_switching::everyDataset();
    co_await runLocalDiff();
    // A failed fetch sends nothing.
    const bool fetchFailed = co_await syncNowCall(serial, false);
    if (fetchFailed)
        co_return;
    const bool sendFailed = co_await syncNowCall(serial, true);
    if (sendFailed)
        co_return;
    // Reached only when fetch and send both succeeded; the time is not recorded if the engine was
    // replaced meanwhile.
    if (engineSerial() == serial)
        recordSyncTime();
}

// Returns true for failure, and an engine no longer in the list counts as one. Unlike engineCall,
// which reports failed fetches only, this reports a failed send as well, both under the "other"
// source that syncNowSteps clears at its start.
Task<bool> MacCloudSync::syncNowCall(quint64 serial, bool send)
{
    ZoneSyncEngine* engine = nullptr;
    for (const auto& candidate : m_engines) {
        if (candidate->serial() == serial)
            engine = candidate.get();
    }
    if (!engine)
        co_return true;
    try {
        if (send)
            co_await engine->sendChanges();
        else
            co_await engine->fetchChanges();
    } catch (const std::exception& e) {
        // What belongs to a replaced engine is dropped.
        if (engineSerial() == serial)
            m_context.reportError(e, QStringLiteral("syncing"), ProblemSource::other);
        // Still a failure when the engine was replaced and nothing was reported, so the caller
        // stops there.
        co_return true;
    }
    co_return false;
}

} // namespace qvl
