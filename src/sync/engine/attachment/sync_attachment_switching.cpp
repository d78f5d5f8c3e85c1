// The user's levers over the binding: turning sync on (setup, account, the
// file saved, the safety backup, a fresh state, the binding) and off (the
// engine, the binding and the bound database's state dropped), Sync Now, and
// the state folder that follows the open database, detaching and resetting.

#include "sync/engine/attachment/sync_attachment.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/zone_sync_engine.h"
#include "platform/task_scheduler.h"
#include "store/database_store.h"
#include "sync/engine/attachment/binding.h"
#include "sync/engine/engine_context.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/outgoing/outgoing_changes.h"
#include "sync/engine/attachment/safety_backup.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_error_texts.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/engine/writing_scope.h"

#include <QFileInfo>

namespace qvl {

namespace sync_attachment_switching {
namespace {

SyncNotice noticeOf(const QString& title, const QString& message, const QDateTime& date)
{
    SyncNotice notice;
    notice.title = title;
    notice.message = message;
    notice.date = date;
    return notice;
}

// Used after each wait in turnOnSteps to tell whether the open database is still the one asked
// about. Both path and ID must match, and a missing store never does. An `id` of none matches only
// a database without an ID, so the value passed has to change once an ID has been ensured.
bool sameDatabase(const DatabaseStore* store, const QString& path, const std::optional<QUuid>& id)
{
    return store && store->currentPath() == path && store->db().databaseID == id;
}

} // namespace
} // namespace sync_attachment_switching

// ----- turning on -------------------------------------------------------------------

Task<void> SyncAttachment::turnOn()
{
    // Working is published only further down, so two calls can both be waiting in the setup check.
    // The one that resumes second finds the first one's work running, or sync already on, and
    // leaves at the repeated test.
    if (m_context.host().syncIsOn() || m_host.isWorking() || !m_context.documentStore())
        co_return;
    const std::optional<QString> problem = co_await m_host.entitlementProblem();
    // Asked again: the setup check let other work run.
    if (m_context.host().syncIsOn() || m_host.isWorking() || !m_context.documentStore())
        co_return;
    const SyncServiceWords& words = m_context.host().serviceWords();
    if (problem) {
        m_host.publishSetupProblem(problem);
        SyncNotice notice;
        // A folder not set up is the folder's doing (none chosen, or one a
        // newer version wrote), not this copy's.
        notice.title = words.setupProblemTitle;
        notice.message = *problem;
        notice.date = m_context.scheduler().currentDateTime();
        m_context.host().showNotice(notice);
        m_context.host().updateStatus();
        co_return;
    }
    if (m_context.documentStore()->currentPath().isEmpty()) {
        SyncNotice notice;
        notice.title = QStringLiteral("Save This Database First");
        notice.message =
            words.saveFirstStart + QStringLiteral("Choose File \u25b8 Save As\u2026 to save it, then turn sync on.");
        notice.date = m_context.scheduler().currentDateTime();
        m_context.host().showNotice(notice);
        co_return;
    }
    // The database asked about: another one opened while the account is
    // checked must not be bound in its place.
    const QString path = m_context.documentStore()->currentPath();
    const std::optional<QUuid> databaseID = m_context.documentStore()->db().databaseID;
    // Set around the whole of turnOnSteps, whose many early returns all come back here, so the
    // flag is cleared in one place.
    m_host.publishWorking(true);
    m_context.host().updateStatus();
    co_await turnOnSteps(path, databaseID);
    m_host.publishWorking(false);
    m_context.host().updateStatus();
}

// The path and ID are taken by value because the coroutine outlives several waits. The steps that
// can fail (account, save, backup) come before the binding is written and sync is published as on,
// so an early return leaves sync off. After each wait the open database is compared again, and a
// mismatch ends the call without a notice.
Task<void> SyncAttachment::turnOnSteps(QString path, std::optional<QUuid> databaseID)
{
    using sync_attachment_switching::noticeOf;
    using sync_attachment_switching::sameDatabase;
    // The lease is held until this coroutine ends, so a change of settings during the account
    // check can't free the backend under the call.
    const std::shared_ptr<CloudDatabase> backend = currentBackend();
    if (!backend) {
        const SyncServiceWords& words = m_context.host().serviceWords();
        m_context.host().showNotice(noticeOf(words.setupProblemTitle,
                                   words.notSetUpText(std::nullopt, m_host.backendSettings().containerIdentifier),
                                   m_context.scheduler().currentDateTime()));
        co_return;
    }
    CloudAccount account;
    try {
        account = co_await backend->accountForTurningOn();
    } catch (const std::exception& e) {
        const SyncServiceWords& words = m_context.host().serviceWords();
        m_context.host().showNotice(noticeOf(words.turnOnFailed.title,
                                   words.turnOnFailed.message
                                       + accountErrorText(e, m_host.backendSettings().containerIdentifier,
                                                          words.throughFolder),
                                   m_context.scheduler().currentDateTime()));
        co_return;
    }
    // Passed on before the status is judged, so an account that can't be used is described too.
    m_host.setAccountDescription(account.status);
    if (account.status != CloudAccountStatus::available) {
        m_context.host().showNotice(m_host.accountNotice(account.status));
        co_return;
    }
    if (m_context.host().syncIsOn() || !sameDatabase(m_context.documentStore(), path, databaseID))
        co_return;

    // From here on `id` is compared, not `databaseID`: for a database that had none, the old value
    // would no longer match the open store.
    const QUuid id = m_context.documentStore()->ensureDatabaseID();
    bool saved = false;
    {
        // The store serves events while it writes.
        ResumeHold hold;
        saved = m_context.documentStore()->save(path, true);
    }
    // Events ran during the save, so the store is read afresh. A failed save, a missing store or
    // an empty path gives the notice; another database opened meanwhile is caught by the next test
    // and ends quietly.
    if (!saved || !m_context.documentStore() || m_context.documentStore()->currentPath().isEmpty()) {
        m_context.host().showNotice(
            noticeOf(m_context.host().serviceWords().pageTitle + QStringLiteral(" Not Turned On"),
                     QStringLiteral("This database couldn't be saved, so sync was left off. Nothing was changed."),
                     m_context.scheduler().currentDateTime()));
        co_return;
    }
    if (!sameDatabase(m_context.documentStore(), path, id))
        co_return;

    // Detaching saves the state of the engine that was attached, so it must come before the state
    // folder is switched; otherwise that state would go with the new folder.
    detach();
    const QString folder = m_files.folder(id);
    bindStateFolder(folder);
    std::optional<QString> backup;
    {
        WritingScope writing(m_context.writingDepth());
        backup = co_await makeSafetyBackup(*m_context.documentStore(), m_context.host().serviceWords().safetyBackupPrefix);
    }
    if (!backup) {
        m_context.host().showNotice(noticeOf(m_context.host().serviceWords().pageTitle + QStringLiteral(" Not Turned On"),
                                   QStringLiteral("The safety backup couldn't be made, so sync was left off. ")
                                       + SafetyBackupError::descriptionText(),
                                   m_context.scheduler().currentDateTime()));
        co_return;
    }
    // Only the name is kept, without its folder: "/data/backups/a.db" becomes "a.db".
    const QString backupName = QFileInfo(*backup).fileName();
    // The backup waited for the store's other work; a database opened
    // meanwhile is not the one asked about.
    if (m_context.host().syncIsOn() || !sameDatabase(m_context.documentStore(), path, id))
        co_return;

    // The reset comes before the metadata is filled in, as it forgets the saved state in memory.
    // Its file removal is also queued ahead of the saveState() below, so the new state survives
    // it.
    resetSyncState(folder);
    m_saved.changeMeta([&](SyncMeta& meta) {
        meta.preSyncBackupName = backupName;
        meta.turnedOnAt = m_context.scheduler().currentDateTime();
        meta.lastAppVersion = m_context.host().versionText();
    });
    m_host.backupMade(backupName);
    // The binding is written before sync is published as on, so code that reacts to the flag finds
    // the new file and ID. attach() comes last, when folder, metadata and binding all agree.
    m_host.bind(path, id);
    m_host.publishEnabled(true);
    m_saved.saveState();
    m_host.publishActiveForOpenDatabase(true);
    m_host.publishHasSyncState(true);
    attach();
}

// ----- turning off -----------------------------------------------------------------

void SyncAttachment::turnOff(const std::optional<SyncNotice>& notice)
{
    // The engine is taken out of the context first, so the steps below already see none;
    // `previous` is kept to be stopped at the end. The folder has to be worked out before
    // clearBinding() drops the ID it comes from.
    ZoneSyncEngine* previous = m_context.engine();
    m_context.setEngine(nullptr);
    std::optional<QString> folder;
    if (const auto id = m_binding.boundDatabaseID())
        folder = m_files.folder(*id);
    m_host.publishEnabled(false);
    // The bound database need not be the open one. With A bound and B open, A's folder is removed
    // and B's is left alone; the folder currently shown is used only when no ID is bound.
    resetSyncState(folder ? folder : m_binding.folder());
    m_context.adapters().clear();
    m_host.clearBinding();
    m_host.publishActiveForOpenDatabase(false);
    if (previous) {
        // Kept alive with the engine; it only stops working.
        previous->setAutomaticallySync(false);
        previous->cancelOperations();
    }
    if (notice)
        m_context.host().showNotice(*notice);
    // Asked for the open database, which may have a state folder of its own even though the bound
    // one's was just removed.
    if (m_context.documentStore() && m_context.documentStore()->db().databaseID)
        m_host.publishHasSyncState(QFileInfo::exists(m_files.folder(*m_context.documentStore()->db().databaseID)));
    m_context.host().updateStatus();
}

Task<void> SyncAttachment::syncThisDatabase()
{
    // turnOn() returns at once while sync is on, so moving the binding to this database means
    // turning off first, which also removes the state of the one bound before.
    if (m_context.host().syncIsOn())
        turnOff(std::nullopt);
    co_await turnOn();
}

// ----- Sync Now --------------------------------------------------------------------

Task<void> SyncAttachment::syncNow()
{
    // With sync on but no engine, the call only tries to attach one through evaluateOpenDatabase()
    // and ends; it doesn't go on to fetch or send.
    if (!m_context.host().syncIsOn() || !m_context.engine() || m_host.isWorking()) {
        if (m_context.host().syncIsOn() && !m_context.engine())
            evaluateOpenDatabase();
        co_return;
    }
    m_host.publishWorking(true);
    co_await syncNowSteps(m_context.engineSerial());
    m_host.publishWorking(false);
    m_context.host().updateStatus();
}

// `serial` names the engine this run began with, and is compared again after waits because another
// may have taken its place. Until the first merge is done, join() takes the place of the ordinary
// round of local diff, fetch and send.
Task<void> SyncAttachment::syncNowSteps(quint64 serial)
{
    m_host.syncNowClears();
    co_await checkAccount();
    if (m_context.engineSerial() != serial)
        co_return;
    if (!m_saved.meta().firstMergeDone) {
        co_await join(serial);
        co_return;
    }
    m_outgoing.markAllDirty();
    co_await m_outgoing.runLocalDiff();
    // A failed fetch sends nothing.
    const bool fetchFailed = co_await syncNowCall(serial, false);
    if (fetchFailed)
        co_return;
    const bool sendFailed = co_await syncNowCall(serial, true);
    if (sendFailed)
        co_return;
    // Reached only when both fetch and send succeeded; the time is recorded only if the same
    // engine is still current.
    if (m_context.engineSerial() == serial)
        m_host.recordSyncTime();
}

// Returns true on failure, and an engine that is gone counts as one. Looking it up by serial
// avoids keeping a pointer across the caller's waits. Unlike engineCall(), it reports failed sends
// and cancellations as well as failed fetches.
Task<bool> SyncAttachment::syncNowCall(quint64 serial, bool send)
{
    ZoneSyncEngine* engine = engineWithSerial(serial);
    if (!engine)
        co_return true;
    try {
        if (send)
            co_await engine->sendChanges();
        else
            co_await engine->fetchChanges();
    } catch (const std::exception& e) {
        // What belongs to a replaced engine is dropped.
        if (m_context.engineSerial() == serial)
            m_context.reportError(e, QStringLiteral("syncing"), SyncProblemSource::other);
        co_return true;
    }
    co_return false;
}

// ----- the open database, the state folder, detaching and resetting -----------------

void SyncAttachment::evaluateOpenDatabase()
{
    // Can be called repeatedly: an engine that is present or starting is left as it is, and only
    // the published values are refreshed. Before the setup check is over it does nothing.
    DatabaseStore* store = m_context.documentStore();
    if (!store || !m_setupChecked)
        return;
    const std::optional<QUuid> id = store->db().databaseID;
    const std::optional<QString> folder = id ? std::optional<QString>(m_files.folder(*id)) : std::nullopt;
    const bool runs = m_context.host().syncIsOn() && !m_host.hasSetupProblem() && m_binding.openDatabaseIsBound();
    if (runs) {
        // m_isStarting covers the time when attaching has begun but no engine is set yet; without
        // it a second call would attach twice.
        if (!m_context.engine() && !m_isStarting) {
            m_fileDateAtOpen = SyncBinding::fileDate(store->currentPath());
            bindStateFolder(folder);
            if (!store->currentPath().isEmpty() && id)
                m_host.bind(store->currentPath(), *id);
            m_host.publishActiveForOpenDatabase(true);
            attach();
        } else {
            m_host.publishActiveForOpenDatabase(true);
        }
    } else {
        // Detached before the folder changes, so the state it saves stays with the database it
        // belongs to. The open database's folder is then bound even though sync doesn't run for
        // it.
        if (m_context.engine() || m_isStarting)
            detach();
        m_host.publishActiveForOpenDatabase(false);
        bindStateFolder(folder);
    }
    m_host.publishHasSyncState(folder.has_value() && QFileInfo::exists(*folder));
    m_context.host().refreshUnreadableDatasets();
    m_context.host().updateStatus();
}

void SyncAttachment::bindStateFolder(const std::optional<QString>& folder)
{
    if (!m_binding.setFolder(folder))
        return;
    // Adapters are made for one state folder, so they can't be carried over to another. With no
    // folder, the files go to the unbound folder, so there is always a current one.
    m_context.adapters().clear();
    m_files.setCurrentFolder(folder ? *folder : m_files.unboundFolder());
    m_host.folderShown(folder);
}

// `reset` is true when the state itself is being discarded and false when the engine is only
// detached. Only the detaching case clears the adapters here; turnOff() clears them itself after
// its reset.
void SyncAttachment::clearEngineState(bool reset)
{
    forget();
    m_outgoing.cancelDiff();
    m_saved.forget(reset);
    for (SyncDataset dataset : allCases<SyncDataset>())
        m_incoming.noteWrittenHere(dataset);
    m_outgoing.forgetSends();
    m_host.engineStateCleared(reset);
    if (!reset)
        m_context.adapters().clear();
    m_incoming.forgetJoin();
}

// The order matters: the state is saved while it is still in memory, since clearEngineState()
// forgets it.
void SyncAttachment::detach()
{
    m_saved.saveState();
    dropEngine();
    clearEngineState(false);
}

// Without a folder only the state in memory is cleared. removeAll() works on the current folder,
// so that is switched for the call and put back: with B current and A to remove, it goes A,
// remove, B. Nothing waits in between, so no other task on this thread sees A as current.
void SyncAttachment::resetSyncState(const std::optional<QString>& removingFilesIn)
{
    clearEngineState(true);
    if (!removingFilesIn)
        return;
    // The removal takes the folder when it is queued; state saved later
    // goes after it on the same queue and is never removed by it.
    const QString previous = m_files.currentFolder();
    m_files.setCurrentFolder(*removingFilesIn);
    m_files.removeAll();
    m_files.setCurrentFolder(previous);
}

} // namespace qvl
