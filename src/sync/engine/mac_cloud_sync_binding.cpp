// The one database file sync is bound to: the binding's settings, knowing
// the bound file (and its copies) among the files opened, the state folder
// that follows the open database, detaching, resetting and removing state.

#include "sync/engine/mac_cloud_sync.h"

#include "model/json_coding.h"
#include "platform/async/files_queue.h"
#include "platform/user_defaults.h"
#include "store/database_store.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTimer>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qvl {

namespace mac_cloud_sync_binding {
namespace {

// The file a bookmark stands for: its path when made, and the file's
// identity on its file system, which a rename keeps. The inode number alone
// is no identity: saving replaces the file, and the file system hands the
// freed number to the next file made, a copy next to it included. The time
// the inode was born tells such a newcomer apart, where the file system
// keeps one.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    std::optional<QString> born; // seconds.nanoseconds

    // A bookmark without a birth time (the file system keeps none, or it
    // was written before they were recorded) matches on the number alone.
    bool matches(const FileIdentity& wanted) const
    {
        return device == wanted.device && inode == wanted.inode && (!wanted.born || born == wanted.born);
    }
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx info {};
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0
        || !(info.stx_mask & STATX_TYPE) || !S_ISREG(info.stx_mode))
        return std::nullopt;
    FileIdentity identity{quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino), {}};
    if (info.stx_mask & STATX_BTIME)
        identity.born = QString::number(qint64(info.stx_btime.tv_sec)) + QLatin1Char('.')
            + QString::number(quint32(info.stx_btime.tv_nsec)).rightJustified(9, QLatin1Char('0'));
    return identity;
}

bool sameFile(const QString& path, const FileIdentity& wanted)
{
    const std::optional<FileIdentity> identity = identityOf(path);
    return identity && identity->matches(wanted);
}

QString standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

std::set<SyncDataset> everyDataset()
{
    const std::vector<SyncDataset> all = allCases<SyncDataset>();
    return std::set<SyncDataset>(all.begin(), all.end());
}

} // namespace
} // namespace mac_cloud_sync_binding

// ----- the binding's settings ------------------------------------------------------

void MacCloudSync::bind(const QString& path, const QUuid& databaseID)
{
    using namespace mac_cloud_sync_binding;
    m_defaults.setValue(QString::fromLatin1(databaseIDKey), databaseID.toString(QUuid::WithoutBraces).toUpper());
    const QString standardized = standardizedPath(path);
    m_defaults.setValue(QString::fromLatin1(databasePathKey), standardized);
    recordBookmark(standardized);
    publish(m_syncedDatabasePath, OptionalText(standardized), &MacCloudSync::syncedDatabasePathChanged);
}

void MacCloudSync::recordBookmark(const QString& standardized)
{
    using namespace mac_cloud_sync_binding;
    // The stand-in for a bookmark: the file's identity, by which a rename in
    // its folder is followed. Without one, the path alone finds the file.
    const auto identity = identityOf(standardized);
    if (!identity)
        return;
    QVariantMap bookmark;
    bookmark.insert(QStringLiteral("path"), standardized);
    bookmark.insert(QStringLiteral("device"), QString::number(identity->device));
    bookmark.insert(QStringLiteral("inode"), QString::number(identity->inode));
    if (identity->born)
        bookmark.insert(QStringLiteral("born"), *identity->born);
    const QString key = QString::fromLatin1(databaseBookmarkKey);
    if (m_defaults.value(key).toMap() != bookmark)
        m_defaults.setValue(key, bookmark);
}

void MacCloudSync::refreshBookmarkAfterSave()
{
    using namespace mac_cloud_sync_binding;
    // Saving replaces the file, so the identity recorded when sync attached
    // names a file that is gone; without a fresh one a later rename of the
    // synced file in its folder would not be followed.
    if (!m_isEnabled || !m_isActiveForOpenDatabase || !m_context.store() || m_context.store()->isDirty())
        return;
    const QString current = standardizedPath(m_context.store()->currentPath());
    const QVariant stored = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (current.isEmpty() || stored.typeId() != QMetaType::QString || standardizedPath(stored.toString()) != current)
        return;
    recordBookmark(current);
}

void MacCloudSync::clearBinding()
{
    m_defaults.remove(QString::fromLatin1(databaseIDKey));
    m_defaults.remove(QString::fromLatin1(databasePathKey));
    m_defaults.remove(QString::fromLatin1(databaseBookmarkKey));
    publish(m_syncedDatabasePath, OptionalText(), &MacCloudSync::syncedDatabasePathChanged);
}

std::optional<QUuid> MacCloudSync::boundDatabaseID() const
{
    const QVariant value = m_defaults.value(QString::fromLatin1(databaseIDKey));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUuid id = QUuid::fromString(value.toString());
    if (id.isNull())
        return std::nullopt;
    return id;
}

std::optional<QString> MacCloudSync::resolveBoundFile() const
{
    using namespace mac_cloud_sync_binding;
    const QVariant bookmarkValue = m_defaults.value(QString::fromLatin1(databaseBookmarkKey));
    if (bookmarkValue.typeId() == QMetaType::QVariantMap) {
        const QVariantMap bookmark = bookmarkValue.toMap();
        const QString path = bookmark.value(QStringLiteral("path")).toString();
        bool deviceOK = false;
        bool inodeOK = false;
        FileIdentity wanted{bookmark.value(QStringLiteral("device")).toString().toULongLong(&deviceOK),
                            bookmark.value(QStringLiteral("inode")).toString().toULongLong(&inodeOK), {}};
        const QString born = bookmark.value(QStringLiteral("born")).toString();
        if (!born.isEmpty())
            wanted.born = born;
        if (!path.isEmpty() && deviceOK && inodeOK) {
            if (sameFile(path, wanted))
                return path;
            // Renamed in its folder: the file with the same identity there.
            QDirIterator entries(QFileInfo(path).absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            while (entries.hasNext()) {
                const QString candidate = entries.next();
                if (sameFile(candidate, wanted))
                    return standardizedPath(candidate);
            }
        }
    }
    const QVariant pathValue = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (pathValue.typeId() == QMetaType::QString) {
        const QString path = pathValue.toString();
        if (!path.isEmpty() && isFile(path))
            return path;
    }
    return std::nullopt;
}

bool MacCloudSync::isBoundFile(const QString& path) const
{
    using namespace mac_cloud_sync_binding;
    const QString given = standardizedPath(path);
    if (given.isEmpty())
        return false;
    const QVariant stored = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (stored.typeId() == QMetaType::QString && standardizedPath(stored.toString()) == given)
        return true;
    const auto resolved = resolveBoundFile();
    return resolved && standardizedPath(*resolved) == given;
}

bool MacCloudSync::openDatabaseIsBound() const
{
    if (!m_context.store() || !m_context.store()->db().databaseID || m_context.store()->currentPath().isEmpty())
        return false;
    const auto bound = boundDatabaseID();
    return bound && *bound == *m_context.store()->db().databaseID && isBoundFile(m_context.store()->currentPath());
}

MacCloudSync::PauseReason MacCloudSync::pauseReasonForOpenDatabase() const
{
    if (!m_context.store() || m_context.store()->currentPath().isEmpty())
        return PauseReason::notSaved;
    if (!m_context.store()->db().databaseID)
        return PauseReason::otherDatabase;
    const auto bound = boundDatabaseID();
    if (bound && *bound == *m_context.store()->db().databaseID)
        return PauseReason::copyOfSyncedDatabase;
    return PauseReason::otherDatabase;
}

void MacCloudSync::openSyncedDatabase()
{
    DatabaseStore* store = m_context.store();
    if (!store)
        return;
    if (const auto path = resolveBoundFile()) {
        // Opening asks about unsaved changes and reads the file while the
        // main thread serves events.
        ResumeHold hold;
        store->open(*path);
        return;
    }
    SyncNotice notice;
    notice.title = QStringLiteral("Synced Database Not Found");
    notice.message = (syncsThroughFolder() ? QStringLiteral("The database that syncs through the sync folder (")
                                           : QStringLiteral("The database that syncs with iCloud ("))
        + m_syncedDatabasePath.value_or(QStringLiteral("unknown"))
        + QStringLiteral(") couldn't be found. If you moved or renamed it, open it with File \u25b8 Open, then choose "
                         "Sync This Database in ")
        + serviceName() + QLatin1Char('.');
    notice.date = m_context.scheduler().currentDateTime();
    setNotice(notice);
}

// ----- the adapters of the bound folder ----------------------------------------------

void MacCloudSync::buildAdapters()
{
    if (!m_context.adapters().empty() || !m_context.store() || !m_boundFolder || !m_adapterFactory)
        return;
    // A folder that cannot be made is no reason to go without adapters.
    (void)QDir().mkpath(*m_boundFolder);
    Adapters made = m_adapterFactory(*m_context.store(), *m_boundFolder, *this);
    for (auto& adapter : made) {
        if (!adapter)
            continue;
        const SyncDataset dataset = adapter->dataset();
        m_context.adapters()[dataset] = std::move(adapter);
    }
}

// ----- the state folder --------------------------------------------------------------

void MacCloudSync::setBoundFolder(const std::optional<QString>& folder)
{
    if (folder == m_boundFolder)
        return;
    m_boundFolder = folder;
    m_context.adapters().clear();
    m_files.setCurrentFolder(folder ? *folder : m_files.unboundFolder());
    if (m_kept.copies().show({}))
        Q_EMIT conflictCopiesChanged();
    if (folder)
        launch(loadConflictsFor(*folder));
}

Task<void> MacCloudSync::loadConflictsFor(QString folder)
{
    auto loaded = std::make_shared<std::optional<QList<ConflictCopy>>>();
    m_kept.copies().load([loaded](QList<ConflictCopy> copies) { *loaded = std::move(copies); });
    co_await idle(m_files.filesQueue());
    // A load that returns after the folder changed again belongs to no
    // folder shown any more.
    if (!*loaded || m_boundFolder != folder)
        co_return;
    if (m_kept.copies().show(**loaded))
        Q_EMIT conflictCopiesChanged();
}

// ----- detaching and resetting --------------------------------------------------------

void MacCloudSync::clearEngineState(bool reset)
{
    ++m_startCount;
    m_isStarting = false;
    m_outgoing.cancelDiff();
    m_saved.forget(reset);
    for (SyncDataset dataset : allCases<SyncDataset>())
        ++m_incoming.generations()[dataset];
    m_outgoing.sentPayloads().clear();
    m_outgoing.dirty().clear();
    m_kept.heldDeletions().withdraw();
    m_outgoing.setFetching(0);
    m_outgoing.setSending(0);
    m_problems.clear();
    m_sendsPausedForServerSetup = false;
    m_accountMissing = false;
    m_waitingForSignIn = false;
    m_inFirstMerge = false;
    if (reset) {
        publish(m_lastSyncedAt, OptionalDate(), &MacCloudSync::lastSyncedAtChanged);
        publish(m_preSyncBackupName, OptionalText(), &MacCloudSync::preSyncBackupNameChanged);
        publish(m_datasetChangedAt, SyncDatasetDates(), &MacCloudSync::datasetChangedAtChanged);
    }
    publish(m_parkedCount, qint64(0), &MacCloudSync::parkedCountChanged);
    publish(m_pendingByDataset, SyncDatasetCounts(), &MacCloudSync::pendingByDatasetChanged);
    if (!reset)
        m_context.adapters().clear();
    m_incoming.forgetJoin();
    publish(m_unlinkedDatasets, SyncDatasetList(), &MacCloudSync::unlinkedDatasetsChanged);
}

void MacCloudSync::dropEngine()
{
    ZoneSyncEngine* engine = m_context.engine();
    m_context.setEngine(nullptr);
    if (!engine)
        return;
    // The engine object stays alive while work may still be inside it, but
    // it stops working: nothing it does is taken any more, and it no longer
    // asks about the account when the backend's changes. It is freed once
    // idle.
    engine->retire();
    QTimer::singleShot(0, m_context.taskOwner(), [this] { freeRetiredEngines(); });
}

void MacCloudSync::freeRetiredEngines()
{
    for (auto it = m_engines.begin(); it != m_engines.end();) {
        if (it->get() == m_context.engine() || !(*it)->isIdle()) {
            ++it;
            continue;
        }
        // Later, from the event loop: the call that retired it may still be
        // on the stack.
        it->release()->deleteLater();
        it = m_engines.erase(it);
    }
}

void MacCloudSync::detach()
{
    saveState();
    dropEngine();
    clearEngineState(false);
}

void MacCloudSync::resetSyncState(const std::optional<QString>& removingFilesIn)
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

void MacCloudSync::removeThisMacsSyncState()
{
    if (!m_context.store() || !m_context.store()->db().databaseID)
        return;
    // The state of the database that is syncing is never removed this way.
    if (m_isEnabled && m_isActiveForOpenDatabase)
        return;
    const QUuid id = *m_context.store()->db().databaseID;
    const QString folder = m_files.folder(id);
    if (m_boundFolder && *m_boundFolder == folder) {
        m_context.adapters().clear();
        if (m_kept.copies().show({}))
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
        m_saved.touchedAt()[dataset] = now;
        holdOnce[dataset] = HeldDeletionReason::restore;
        ++m_incoming.generations()[dataset];
    }
    setHoldOnce(holdOnce);
    persistTouchedAt();
    m_outgoing.dirty() = mac_cloud_sync_binding::everyDataset();
    m_context.wantDiff(1.5);
}

} // namespace qvl
