// What binding sync to one database file means for the engine: the path it
// publishes, opening the bound file, the adapters and kept copies of the
// state folder that follows the open database, detaching, resetting and
// removing state. Which file is bound, and how it is known, is the binding's.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <QDir>
#include <QTimer>

namespace qvl {

// ----- the binding's settings ------------------------------------------------------

void MacCloudSync::bind(const QString& path, const QUuid& databaseID)
{
    publish(m_syncedDatabasePath, OptionalText(m_binding.bind(path, databaseID)),
            &MacCloudSync::syncedDatabasePathChanged);
}

void MacCloudSync::clearBinding()
{
    m_binding.clearBinding();
    publish(m_syncedDatabasePath, OptionalText(), &MacCloudSync::syncedDatabasePathChanged);
}

void MacCloudSync::openSyncedDatabase()
{
    DatabaseStore* store = m_context.documentStore();
    if (!store)
        return;
    if (const auto path = m_binding.resolveBoundFile()) {
        // Opening asks about unsaved changes and reads the file while the
        // main thread serves events.
        ResumeHold hold;
        store->open(*path);
        return;
    }
    SyncNotice notice;
    notice.title = QStringLiteral("Synced Database Not Found");
    notice.message = serviceWords().syncedDatabaseNotFoundStart + m_syncedDatabasePath.value_or(QStringLiteral("unknown"))
        + QStringLiteral(") couldn't be found. If you moved or renamed it, open it with File \u25b8 Open, then choose "
                         "Sync This Database in ")
        + serviceName() + QLatin1Char('.');
    notice.date = m_context.scheduler().currentDateTime();
    setNotice(notice);
}

// ----- the adapters of the bound folder ----------------------------------------------

void MacCloudSync::buildAdapters()
{
    if (!m_context.adapters().empty() || !m_context.documentStore() || !m_binding.folder() || !m_adapterFactory)
        return;
    // A folder that cannot be made is no reason to go without adapters.
    (void)QDir().mkpath(*m_binding.folder());
    Adapters made = m_adapterFactory(*m_context.documentStore(), *m_binding.folder(), *this);
    for (auto& adapter : made) {
        if (!adapter)
            continue;
        const SyncDataset dataset = adapter->dataset();
        m_context.adapters()[dataset] = std::move(adapter);
    }
}

// ----- the kept copies of the state folder -------------------------------------------

Task<void> MacCloudSync::loadConflictsFor(QString folder)
{
    auto loaded = std::make_shared<std::optional<QList<ConflictCopy>>>();
    m_kept.loadCopies([loaded](QList<ConflictCopy> copies) { *loaded = std::move(copies); });
    co_await idle(m_files.filesQueue());
    // A load that returns after the folder changed again belongs to no
    // folder shown any more.
    if (!*loaded || m_binding.folder() != folder)
        co_return;
    if (m_kept.showCopies(**loaded))
        Q_EMIT conflictCopiesChanged();
}

// ----- removing state -------------------------------------------------------------------

void MacCloudSync::removeThisComputersSyncState()
{
    if (!m_context.documentStore() || !m_context.documentStore()->db().databaseID)
        return;
    // The state of the database that is syncing is never removed this way.
    if (m_isEnabled && m_isActiveForOpenDatabase)
        return;
    const QUuid id = *m_context.documentStore()->db().databaseID;
    const QString folder = m_files.folder(id);
    if (m_binding.folder() && *m_binding.folder() == folder) {
        m_context.adapters().clear();
        if (m_kept.showCopies({}))
            Q_EMIT conflictCopiesChanged();
    }
    m_files.removeFolder(id);
    publish(m_openDatabaseHasSyncState, false, &MacCloudSync::openDatabaseHasSyncStateChanged);
}

void MacCloudSync::noteSyncedDatabaseReopened()
{
    refreshUnreadableDatasets();
    if (!m_isEnabled || !m_isActiveForOpenDatabase)
        return;
    const QDateTime now = m_context.scheduler().currentDateTime();
    std::map<SyncDataset, HeldDeletionReason> holdOnce = m_saved.meta().holdOnce;
    for (SyncDataset dataset : allCases<SyncDataset>()) {
        m_saved.touch(dataset, now);
        holdOnce[dataset] = HeldDeletionReason::restore;
        m_incoming.noteWrittenHere(dataset);
    }
    m_saved.setHoldOnce(holdOnce);
    m_saved.persistTouchedAt();
    m_outgoing.markAllDirty();
    m_outgoing.scheduleDiff(1.5);
}

} // namespace qvl
