// What binding sync to one database file means for the engine: the path it
// publishes, opening the bound file, the adapters and kept copies of the
// state folder that follows the open database, detaching, resetting and
// removing state. Which file is bound, and how it is known, is the binding's.

#include "sync/engine/status/engine_reports.h"

#include "sync/engine/engine_context.h"
#include "sync/engine/engine_timers.h"
#include "sync/engine/incoming/incoming_changes.h"
#include "sync/engine/kept/kept_data.h"
#include "sync/engine/mac_cloud_sync.h"
#include "sync/engine/saved_state.h"
#include "sync/engine/status/sync_published.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <QDir>
#include <QTimer>

namespace qvl {

// ----- the binding's settings ------------------------------------------------------

void EngineReports::bind(const QString& path, const QUuid& databaseID)
{
    m_published.publish(m_published.m_syncedDatabasePath, OptionalText(m_binding.bind(path, databaseID)),
            &SyncPublished::syncedDatabasePathChanged);
}

void EngineReports::clearBinding()
{
    m_binding.clearBinding();
    m_published.publish(m_published.m_syncedDatabasePath, OptionalText(), &SyncPublished::syncedDatabasePathChanged);
}

void EngineReports::openSyncedDatabase()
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
    notice.message = serviceWords().syncedDatabaseNotFoundStart + m_published.m_syncedDatabasePath.value_or(QStringLiteral("unknown"))
        + QStringLiteral(") couldn't be found. If you moved or renamed it, open it with File \u25b8 Open, then choose "
                         "Sync This Database in ")
        + serviceName() + QLatin1Char('.');
    notice.date = m_context.scheduler().currentDateTime();
    setNotice(notice);
}

// ----- the adapters of the bound folder ----------------------------------------------

void EngineReports::buildAdapters()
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

Task<void> EngineReports::loadConflictsFor(QString folder)
{
    auto loaded = std::make_shared<std::optional<QList<ConflictCopy>>>();
    m_kept.loadCopies([loaded](QList<ConflictCopy> copies) { *loaded = std::move(copies); });
    co_await idle(m_files.filesQueue());
    // A load that returns after the folder changed again belongs to no
    // folder shown any more.
    if (!*loaded || m_binding.folder() != folder)
        co_return;
    if (m_kept.showCopies(**loaded))
        Q_EMIT m_published.conflictCopiesChanged();
}

// ----- removing state -------------------------------------------------------------------

void EngineReports::removeThisComputersSyncState()
{
    if (!m_context.documentStore() || !m_context.documentStore()->db().databaseID)
        return;
    // The state of the database that is syncing is never removed this way.
    if (m_published.m_isEnabled && m_published.m_isActiveForOpenDatabase)
        return;
    const QUuid id = *m_context.documentStore()->db().databaseID;
    const QString folder = m_files.folder(id);
    if (m_binding.folder() && *m_binding.folder() == folder) {
        m_context.adapters().clear();
        if (m_kept.showCopies({}))
            Q_EMIT m_published.conflictCopiesChanged();
    }
    m_files.removeFolder(id);
    m_published.publish(m_published.m_openDatabaseHasSyncState, false, &SyncPublished::openDatabaseHasSyncStateChanged);
}

} // namespace qvl
