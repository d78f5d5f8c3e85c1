/*
 * Brings the open database from merely bound to syncing: attach loads its state files,
 * beginSession reconciles them with the marks in memory and makes the safety backup, makeEngine
 * builds the engine, and firstFetch either joins for the first time or catches up. These steps are
 * coroutines, so the world may change at each wait. Up to the engine's making, the number taken
 * from m_startCount tells whether a step is still current; from firstFetch on, the engine's serial
 * does. m_isStarting spans the first stretch and m_inFirstMerge the join, and an exit that leaves
 * its flag set would block the next attempt.
 */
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
#include "sync/engine/sync_display_texts.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_service_words.h"
#include "sync/engine/writing_scope.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qvl {

// Everything but the backend factory is kept by reference and must outlive this object and the
// tasks it launches.
SyncAttachment::SyncAttachment(EngineContext& context, SavedState& saved, IncomingChanges& incoming,
                               OutgoingChanges& outgoing, SyncStateFiles& files, SyncBinding& binding,
                               ZoneSyncDelegate& delegate, AttachmentHost& host, CloudBackendFactory backends)
    : m_context(context), m_saved(saved), m_incoming(incoming), m_outgoing(outgoing), m_files(files),
      m_binding(binding), m_delegate(delegate), m_backendFactory(std::move(backends)), m_host(host)
{
}

// Shared by beginSession and join, the two places that stop when no backup was written.
QString SyncAttachment::safetyBackupProblemText() const
{
    return m_context.host().serviceWords().safetyBackupProblemStart + SafetyBackupError::descriptionText()
        + QStringLiteral("). Nothing was changed. Check the backups folder under Database, then choose Sync Now to "
                         "try again.");
}

void SyncAttachment::forget()
{
    // Makes suspended work stale: an attach that took number 5 finds 6 here and ends in
    // beginSession. Stale work leaves m_isStarting alone, so the flag has to be cleared here or
    // the next attach would be refused.
    ++m_startCount;
    m_isStarting = false;
    m_inFirstMerge = false;
}

void SyncAttachment::attach()
{
    // An engine that exists or is being started makes a second call harmless: it publishes the
    // status and leaves the first attempt running.
    if (!m_context.host().syncIsOn() || m_context.engine() || m_isStarting || !m_context.documentStore()
        || m_host.hasSetupProblem()) {
        m_context.host().updateStatus();
        return;
    }
    // The database ID and the file must both match. A copy of the synced file carries the same ID
    // under another path, so it stops here.
    if (!m_binding.openDatabaseIsBound()) {
        m_context.host().updateStatus();
        return;
    }
    // Set before the calls below, so that an attach reached from within them returns at the first
    // check. The number goes along with the task, which compares it after its waits.
    m_isStarting = true;
    const qint64 generation = ++m_startCount;
    m_context.host().buildAdapters();
    m_context.host().updateStatus();
    m_context.launch(loadStateAndStart(generation));
}

Task<void> SyncAttachment::loadStateAndStart(qint64 generation)
{
    const QString folder = m_files.currentFolder();
    // The slot is shared with the callback, so the loaded state has somewhere to go whatever has
    // become of this coroutine's frame by then.
    auto loaded = std::make_shared<std::optional<LoadedSyncState>>();
    m_files.load(folder, [loaded](LoadedSyncState state) { *loaded = std::move(state); });
    // Resumes after the load, which was queued before.
    co_await idle(m_files.filesQueue());
    if (!*loaded)
        co_return;
    co_await beginSession(std::move(**loaded), generation);
}

Task<void> SyncAttachment::beginSession(LoadedSyncState loaded, qint64 generation)
{
    // A newer attach may own m_isStarting by now, so a stale one returns without touching it.
    if (m_startCount != generation)
        co_return;
    // Here the generation is still this one, so the flag is this attach's own to clear.
    if (!m_context.host().syncIsOn() || m_context.engine()) {
        m_isStarting = false;
        co_return;
    }
    // Marks made while the files loaded belong to this database too.
    const std::set<SyncDataset> keptSuspect = m_saved.meta().suspect;
    // Copied like the suspect marks above, not referenced, because takeStored puts the loaded meta
    // in place of the one they are read from.
    const std::map<SyncDataset, HeldDeletionReason> keptHoldOnce = m_saved.meta().holdOnce;
    m_saved.takeStored(std::move(loaded.meta), std::move(loaded.ledgers));
    // Merges the kept marks and answers whether anything differed. With A stored and A and B kept,
    // B is added and the answer is true; with only A kept, it is false.
    m_saved.changeMetaIf([&keptSuspect, &keptHoldOnce](SyncMeta& meta) {
        bool changed = false;
        if (!std::includes(meta.suspect.begin(), meta.suspect.end(), keptSuspect.begin(), keptSuspect.end())) {
            meta.suspect.insert(keptSuspect.begin(), keptSuspect.end());
            changed = true;
        }
        // Where both sides hold the same dataset for different reasons, the reason marked during
        // the load replaces the stored one.
        for (const auto& [dataset, reason] : keptHoldOnce) {
            const auto it = meta.holdOnce.find(dataset);
            if (it != meta.holdOnce.end() && it->second == reason)
                continue;
            meta.holdOnce[dataset] = reason;
            changed = true;
        }
        return changed;
    });
    // Before the first join has finished the engine always starts empty.
    m_saved.setEngineState(m_saved.meta().firstMergeDone ? std::move(loaded.engineState) : std::nullopt);
    // Needs the loaded meta, so it comes after takeStored, and it must come before makeEngine so
    // that the iCloudWins marks stand before anything is exchanged.
    checkFileOlderThanICloud(m_fileDateAtOpen);
    m_host.metaLoaded();

    const QString version = m_context.host().versionText();
    // Another version's engine state is not trusted.
    if (m_saved.meta().lastAppVersion && *m_saved.meta().lastAppVersion != version)
        m_saved.setEngineState(std::nullopt);
    // Recorded after the comparison above; the other way round, the versions would always agree
    // and the old engine state would be kept. A meta without a version keeps its engine state.
    m_saved.changeMetaIf([&version](SyncMeta& meta) {
        if (meta.lastAppVersion == version)
            return false;
        meta.lastAppVersion = version;
        return true;
    });

    // The recorded name keeps a join that was interrupted and started again from making another
    // backup, which would hold data already partly merged.
    if (!m_saved.meta().firstMergeDone && !m_saved.meta().preSyncBackupName) {
        std::optional<QString> backup;
        if (m_context.documentStore()) {
            WritingScope writing(m_context.writingDepth());
            backup = co_await makeSafetyBackup(*m_context.documentStore(), m_context.host().serviceWords().safetyBackupPrefix);
        }
        // Also reached when there is no document store. The flag is cleared so that a later attach
        // can try again, but only while this attach is the current one.
        if (!backup) {
            if (m_startCount == generation) {
                m_isStarting = false;
                m_context.host().setProblem(SyncProblemSource::other, safetyBackupProblemText());
                m_context.host().updateStatus();
            }
            co_return;
        }
        // The backup just written stays on disk without its name being recorded. An attach within
        // the next minute gets that same file back from makeSafetyBackup.
        if (m_startCount != generation)
            co_return;
        const QString name = QFileInfo(*backup).fileName();
        // The bare name is stored, without its folder, which is the form safetyBackupPath accepts.
        m_saved.changeMeta([&name](SyncMeta& meta) { meta.preSyncBackupName = name; });
        m_host.backupMade(name);
        m_context.host().setProblem(SyncProblemSource::other, std::nullopt);
        m_saved.saveState();
        // Asked a second time because sync may have been turned off, or an engine made, while the
        // backup ran.
        if (!m_context.host().syncIsOn() || m_context.engine()) {
            m_isStarting = false;
            co_return;
        }
    }

    // Cleared before makeEngine, which can return without an engine when the setup has a problem
    // or no backend is found; a later attach must still be possible then.
    m_isStarting = false;
    m_incoming.refreshParkedCount();
    m_context.host().refreshUnreadableDatasets();
    // Asset files of earlier sends are not needed any more; gone before the
    // engine can write new ones.
    const QString outgoing = QDir(m_files.currentFolder()).filePath(QStringLiteral("Outgoing"));
    m_files.filesQueue().sync([outgoing] { SyncStateFiles::removeItemIgnoringErrors(outgoing); });
    makeEngine();
}

void SyncAttachment::checkFileOlderThanICloud(const std::optional<QDateTime>& fileDate)
{
    if (!m_saved.meta().firstMergeDone || !fileDate || !m_saved.meta().syncedFileDate)
        return;
    // With 12:00:10.000 recorded, a file dated 12:00:09.000 still passes and one dated
    // 12:00:08.999 counts as older.
    const QDateTime previous = *m_saved.meta().syncedFileDate;
    // A file up to a second older than recorded is the same file.
    if (*fileDate >= previous.addMSecs(-1000))
        return;
    m_saved.changeMeta([&fileDate](SyncMeta& meta) {
        for (SyncDataset dataset : allCases<SyncDataset>())
            meta.iCloudWins.insert(dataset);
        // The older date becomes the recorded one, so opening the same file again does not raise
        // the notice a second time. The iCloudWins marks stay.
        meta.syncedFileDate = *fileDate;
    });
    m_saved.saveState();
    const QDateTime now = m_context.scheduler().currentDateTime();
    // Through a shared folder the newer data is the folder's, not iCloud's.
    const SyncServiceWords& words = m_context.host().serviceWords();
    const QString& place = words.place;
    const QString& placeCopy = words.placeOwner;
    SyncNotice notice;
    notice.title = QStringLiteral("This Database's File Is Older Than ") + words.placeInTitle;
    notice.message = QStringLiteral("The file was replaced by an older copy since this computer last synced (")
        + syncTimestampText(*fileDate, now) + QStringLiteral(" instead of ") + syncTimestampText(previous, now)
        + QStringLiteral("). So nothing older goes up over newer data: where this file and ") + place
        + QStringLiteral(" differ, ") + placeCopy
        + QStringLiteral(" copy is kept, and this file's version is saved under Replaced Edits in ") + words.pageTitle
        + QStringLiteral(", where you can put it back. Anything only this file has still goes up.");
    notice.date = now;
    m_context.host().showNotice(notice);
}

void SyncAttachment::makeEngine()
{
    freeRetiredEngines();
    if (m_host.hasSetupProblem()) {
        m_context.host().updateStatus();
        return;
    }
    // Held as a lease in a local, so the backend cannot be freed between here and the engine
    // taking its own share.
    const std::shared_ptr<CloudDatabase> backend = currentBackend();
    if (!backend) {
        m_context.host().updateStatus();
        return;
    }
    auto made = std::make_unique<ZoneSyncEngine>(*backend, m_saved.engineState(), m_delegate, m_context.scheduler());
    // The engine holds its backend's lease for as long as it lives, retired
    // or not: the connection, and the lease it holds, go with the engine.
    QObject::connect(made.get(), &QObject::destroyed, [backend] { Q_UNUSED(backend); });
    // Only the zone this program keeps its data in is fetched: zones
    // another copy or a peer put beside it hold nothing of the team's.
    made->setFetchedZones(std::set<CloudZoneID>{CloudZoneID{QString::fromLatin1(syncZoneName)}});
    made->setAutomaticallySync(true);
    // The context gets a plain pointer while m_engines owns the engine. The move below empties
    // `made`, so later lines reach the engine through the context.
    m_context.setEngine(made.get());
    m_engines.push_back(std::move(made));
    // The zone's creation is queued again for each new engine until the meta says the zone is
    // ready.
    if (!m_saved.meta().zoneReady)
        m_context.engine()->addPendingZoneSaves({CloudZoneID{QString::fromLatin1(syncZoneName)}});
    m_context.host().updateStatus();
    m_context.launch(firstFetch(m_context.engine()->serial()));
}

Task<void> SyncAttachment::firstFetch(quint64 serial)
{
    // The outcome does not decide what follows: with a failed check or no account the fetch still
    // goes ahead, and only a changed engine stops it.
    co_await checkAccount();
    if (m_context.engineSerial() != serial)
        co_return;
    co_await m_incoming.retryParkedRecords();
    if (m_context.engineSerial() != serial)
        co_return;
    // Swims an earlier version filed in holder meets while their meet was
    // on its way go into it.
    if (m_saved.meta().firstMergeDone)
        m_incoming.placeKeptApart();
    if (!m_saved.meta().firstMergeDone) {
        co_await join(serial);
    } else {
        // What came while this program was not running is fetched now,
        // whatever the window does: the folder may also have lost a save,
        // which the fetch finds and sends again.
        m_host.fetchingNow();
        // Started without waiting for it, so the comparison of local data below does not depend on
        // the network.
        startBackgroundFetch();
        m_outgoing.markAllDirty();
        co_await m_outgoing.runLocalDiff();
    }
}

Task<void> SyncAttachment::join(quint64 serial)
{
    // Until firstMergeDone is set at the end, any exit leaves the join to be done again from the
    // start, and beginSession then gives the engine an empty state.
    if (!m_context.engine() || m_context.engineSerial() != serial || m_saved.meta().firstMergeDone || m_inFirstMerge)
        co_return;
    ZoneSyncEngine* engine = m_context.engine();
    m_inFirstMerge = true;
    m_context.host().updateStatus();
    // Usually skipped, since beginSession records a name before it makes the engine.
    if (!m_saved.meta().preSyncBackupName && m_context.documentStore()) {
        std::optional<QString> backup;
        {
            WritingScope writing(m_context.writingDepth());
            backup = co_await makeSafetyBackup(*m_context.documentStore(), m_context.host().serviceWords().safetyBackupPrefix);
        }
        if (!backup) {
            m_inFirstMerge = false;
            if (m_context.engineSerial() == serial) {
                m_context.host().setProblem(SyncProblemSource::other, safetyBackupProblemText());
                m_context.host().updateStatus();
            }
            co_return;
        }
        const QString name = QFileInfo(*backup).fileName();
        m_saved.changeMeta([&name](SyncMeta& meta) { meta.preSyncBackupName = name; });
        m_host.backupMade(name);
    }
    // The engine pointer taken above is used again only past this check, because the backup may
    // have outlasted that engine.
    if (m_context.engineSerial() != serial) {
        m_inFirstMerge = false;
        co_return;
    }
    try {
        co_await m_incoming.fetchForJoin(*engine, serial);
    } catch (const std::exception& e) {
        // Without this a failed fetch would leave the flag set, and each later join would return
        // at its first check.
        m_inFirstMerge = false;
        if (m_context.engineSerial() == serial)
            m_context.reportError(e, QStringLiteral("getting your data from ") + m_context.host().serviceWords().place,
                                  SyncProblemSource::fetch);
        co_return;
    }
    // Fetched records go in before the comparison below, so that local data is measured against
    // what the cloud already holds.
    co_await m_incoming.flushJoinBuffer(serial);
    if (m_context.engineSerial() != serial) {
        m_inFirstMerge = false;
        co_return;
    }
    qint64 outgoing = 0;
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        // The counts add up for the closing notice: 3, 0 and 5 give 8. Each call can suspend,
        // hence the serial check in every round.
        outgoing += co_await m_outgoing.diffExclusively(dataset, true);
        if (m_context.engineSerial() != serial) {
            m_inFirstMerge = false;
            co_return;
        }
    }
    // More records may have been buffered while the comparisons were suspended; they go in before
    // the join is declared done.
    co_await m_incoming.flushJoinBuffer(serial);
    if (m_context.engineSerial() != serial) {
        m_inFirstMerge = false;
        co_return;
    }
    // The point where the join becomes final. The flag, the engine state and the file date are all
    // set before saveState, so that one save carries them together.
    m_saved.changeMeta([](SyncMeta& meta) { meta.firstMergeDone = true; });
    m_saved.setEngineStateUnsaved(m_saved.engineState().has_value());
    m_outgoing.refreshSyncedFileDate();
    m_saved.saveState();
    m_inFirstMerge = false;
    m_host.recordSyncTime();
    // The join's fetch has ended: what still waits for a record that
    // did not come goes where it can.
    co_await m_incoming.releaseAwaited(serial);
    if (m_context.engineSerial() != serial)
        co_return;
    SyncNotice notice;
    notice.title = m_context.host().serviceWords().pageTitle + QStringLiteral(" Is On");
    notice.message =
        m_host.firstSyncSummary(m_incoming.firstMergeAdded(), m_incoming.firstMergeReplaced(), outgoing);
    notice.date = m_context.scheduler().currentDateTime();
    notice.isGoodNews = true;
    m_context.host().showNotice(notice);
    // Looks once more for local edits, which may have been made while the join was waiting.
    co_await m_outgoing.runLocalDiff();
    m_context.host().updateStatus();
}

Task<void> SyncAttachment::checkAccount()
{
    if (m_host.hasSetupProblem())
        co_return;
    // The lease lives in the coroutine's frame across the wait below, so a backend replaced
    // meanwhile stays intact until its answer is in.
    const std::shared_ptr<CloudDatabase> backend = currentBackend();
    if (!backend)
        co_return;
    CloudAccount account;
    try {
        account = co_await backend->accountStatus();
    } catch (...) {
        // An account question that fails changes nothing.
        co_return;
    }
    m_host.setAccountDescription(account.status);
    m_host.noteAccountMissing(account.status == CloudAccountStatus::noAccount);
    // Returns early, leaving an account problem shown earlier as it is.
    if (account.status == CloudAccountStatus::temporarilyUnavailable) {
        m_host.setWaitingForSignIn(true);
        co_return;
    }
    // Only an answer that says who is signed in (or that nobody is) ends
    // the wait; "couldn't check" says nothing either way.
    if (account.status != CloudAccountStatus::couldNotDetermine)
        m_host.setWaitingForSignIn(false);
    // A restricted account ends the wait and shows a problem; noAccount ends the wait and clears
    // the problem; couldNotDetermine leaves the wait alone but clears the problem too.
    if (account.status == CloudAccountStatus::restricted) {
        m_context.host().setProblem(SyncProblemSource::account, m_context.host().serviceWords().restrictedProblem);
    } else {
        m_context.host().setProblem(SyncProblemSource::account, std::nullopt);
    }
    m_context.host().updateStatus();
}

} // namespace qvl
