// Saving under a new name, the File menu's flows, restoring backups,
// putting a database in place and switching away from the open one.

#include "store/document/document_files.h"

#include "model/localization.h"
#include "store/files/backup_file_io.h"
#include "store/backups/backup_files.h"
#include "store/database_store.h"
#include "store/database_store_roles.h"
#include "store/document/document_reading.h"
#include "store/repairs/load_time_checks.h"
#include "store/document/recent_databases.h"

#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

#include <new>
#include <utility>

namespace qvl {

namespace document_files {
namespace {

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace
} // namespace document_files

// ----- saving under a new name --------------------------------------------------------------------

// A file another program has open would be written over under its feet: the
// user is asked first. The lock taken here is the new file's from now on.
std::optional<std::unique_ptr<DocumentLock>> DocumentFiles::lockChosenFile(const QString& path, bool isOpenFile)
{
    if (isOpenFile || !QFileInfo::exists(path))
        return std::unique_ptr<DocumentLock>();
    DocumentLock::Attempt attempt = DocumentLock::take(path);
    if (attempt.heldBy) {
        const int choice = m_store.m_presenter->ask(
            localized(QStringLiteral("\u201c%1\u201d is open somewhere else")).arg(QFileInfo(path).fileName()),
            localized(QStringLiteral("\u201c%1\u201d is open in Quorvel by %2. Replacing it now would replace "
                                     "what is open there, and that program's next save would replace this."))
                .arg(QFileInfo(path).fileName(), attempt.heldBy->description()),
            {localized(QStringLiteral("Replace")), localized(QStringLiteral("Cancel"))});
        if (choice != 0)
            return std::nullopt;
    }
    return std::move(attempt.lock);
}

bool DocumentFiles::saveAs()
{
    DatabaseStore& store = m_store;
    TeamDatabase& db = store.m_db;
    if (!store.m_presenter)
        return false;
    const QString base = db.name.isEmpty() ? QStringLiteral("Team Database") : safeFileTitle(db.name);
    const std::optional<QString> chosen =
        store.m_presenter->chooseSaveFile(QString(), base + QStringLiteral(".rurozu"), QStringLiteral("rurozu"));
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = *chosen;

    const bool isOpenFile =
        !store.m_currentPath.isEmpty() && standardizedFilePath(path) == standardizedFilePath(store.m_currentPath);
    std::optional<std::unique_ptr<DocumentLock>> chosenLock = lockChosenFile(path, isOpenFile);
    if (!chosenLock)
        return false;
    // This version writes its own format: a database read from a newer
    // version's file keeps that version's number in memory, and a copy
    // saved with it would open read-only again everywhere.
    const qint64 currentVersion = TeamDatabase().schemaVersion;
    const qint64 readVersion = db.schemaVersion;
    const bool fromNewer = store.m_roles->file.holdsNewerVersionsData || readVersion > currentVersion;
    const QString originalName = QFileInfo(store.m_currentPath).fileName();
    if (readVersion > currentVersion)
        db.schemaVersion = currentVersion; // not an edit, as the ID below
    auto restoreVersion = qScopeGuard([&] {
        if (db.schemaVersion == currentVersion && readVersion > currentVersion)
            db.schemaVersion = readVersion;
    });
    bool needsNewID = false;
    if (db.databaseID && !isOpenFile) {
        // Reading the chosen file's ID means reading the whole file.
        std::optional<QUuid> chosenID;
        store.runDocumentWork(DocumentWork::saving, QFileInfo(path).completeBaseName(),
                              [&chosenID, path] { chosenID = readDatabaseID(path); });
        needsNewID = chosenID != db.databaseID;
    }
    if (needsNewID) {
        const std::optional<QUuid> oldID = db.databaseID;
        const QUuid newID = QUuid::createUuid();
        // Not an edit: neither the stamp nor the dirty flag changes.
        db.databaseID = newID;
        Q_EMIT store.databaseChanged();
        if (!store.m_roles->writes.save(path, false)) {
            db.databaseID = oldID;
            Q_EMIT store.databaseChanged();
            return false;
        }
        carryClassAdvanceCheck(oldID, newID);
        store.m_roles->history.changeEveryStep([&](TeamDatabase& step) { step.databaseID = newID; });
        Q_EMIT store.undoStacksChanged();
    } else if (!store.m_roles->writes.save(path, false)) {
        return false;
    }
    restoreVersion.dismiss();
    if (readVersion > currentVersion)
        store.m_roles->history.changeEveryStep([&](TeamDatabase& step) { step.schemaVersion = currentVersion; });
    store.setCurrentPath(path);
    if (*chosenLock)
        store.m_roles->file.lock = std::move(*chosenLock);
    adoptSavedFile(path);
    RecentDatabases::record(path);
    store.m_roles->unsaved.discardRecoveryFile();
    if (fromNewer) {
        store.m_roles->file.holdsNewerVersionsData = false;
        store.postMessage(QStringLiteral("Saved"),
                          localized(QStringLiteral("\u201c%1\u201d is saved in this version's format. What this "
                                                   "version does not know of \u201c%2\u201d stays only in the "
                                                   "original, which is unchanged."))
                              .arg(QFileInfo(path).fileName(),
                                   originalName.isEmpty() ? localized(QStringLiteral("the backup")) : originalName));
    }
    return true;
}

void DocumentFiles::adoptSavedFile(const QString& path)
{
    DocumentFile& file = m_store.m_roles->file;
    if (!file.isLockedHere(path))
        file.lock = DocumentLock::take(path).lock;
    file.holdsNewerVersionsData = false;
    setReadOnlyReason({});
    // The edits are in a file now: the failure of the old one is over.
    m_store.m_roles->unsaved.leaveNotSaved();
}

// ----- the File menu's flows ----------------------------------------------------------------------

void DocumentFiles::openAnotherDatabase()
{
    if (m_store.deferUntilDocumentWorkDone([this] { openAnotherDatabase(); }))
        return;
    if (!confirmDiscardChanges(QStringLiteral("opening another database")) || !m_store.m_presenter)
        return;
    const std::optional<QString> path = m_store.m_presenter->chooseOpenFile(
        QString(), {QStringLiteral("rurozu"), QStringLiteral("qvlbak")}, QString());
    if (path && !path->isEmpty())
        openDatabase(*path);
}

void DocumentFiles::createNewDatabase()
{
    if (m_store.deferUntilDocumentWorkDone([this] { createNewDatabase(); }))
        return;
    if (!confirmDiscardChanges(QStringLiteral("creating a new database")))
        return;
    prepareForSwitch();
    setLastOpenDroppedItems({});
    installDatabase(DatabaseStore::newDatabase(), QString(), false);
    m_store.m_roles->backups.resetAutoBackupBaseline();
    Q_EMIT m_store.databaseSwitched();
}

void DocumentFiles::restoreFromBackup()
{
    if (m_store.deferUntilDocumentWorkDone([this] { restoreFromBackup(); }))
        return;
    if (!confirmDiscardChanges(QStringLiteral("restoring a backup")) || !m_store.m_presenter)
        return;
    const std::optional<QString> path =
        m_store.m_presenter->chooseOpenFile(QString(), {QStringLiteral("qvlbak"), QStringLiteral("zip"),
                                                        QStringLiteral("rurozu")},
                                            m_store.m_roles->backups.folder());
    if (path && !path->isEmpty())
        restoreBackup(*path, false);
}

// ----- restoring ------------------------------------------------------------------------------------

// A backup that cannot be restored is told as what it is: unreadable, a
// damaged backup, or no backup at all; a database document chosen in the
// restore panel is opened as itself. True when `path` was handled so.
bool DocumentFiles::refuseUnrestorable(const QString& path, const RestoredBackup& restored)
{
    if (restored.error) {
        m_store.showError(QStringLiteral("Could not restore"), *restored.error);
        return true;
    }
    if (restored.hasDocument)
        return false;
    if (document_files::lowerSuffix(path) == QLatin1String("rurozu")) {
        openDatabase(path);
        return true;
    }
    // A zip archive whose document cannot be read is a damaged backup;
    // calling it another kind of file sends the coach looking for one.
    if (restored.damagedArchive) {
        m_store.showError(QStringLiteral("The backup is damaged"),
                          localized(QStringLiteral("\u201c%1\u201d is a Quorvel backup that can no longer be read: "
                                                   "its database could not be unpacked. Try an older backup."))
                              .arg(QFileInfo(path).fileName()));
    } else {
        m_store.showError(QStringLiteral("Not a Quorvel backup"),
                          QStringLiteral("The file doesn't contain database.json."));
    }
    return true;
}

void DocumentFiles::restoreBackup(const QString& path, bool detached)
{
    DatabaseStore& store = m_store;
    if (store.deferUntilDocumentWorkDone([this, path, detached] { restoreBackup(path, detached); }))
        return;
    // A backup restored from the alert of its damaged file takes that file's
    // place, under the backup's own database ID: the same database to sync
    // and to the backups' names.
    const QString overDamaged = store.m_roles->file.restoreOverDamagedPath;
    // Reading, unpacking and decoding run off the main thread; what fails is
    // reported here.
    RestoredBackup restored;
    store.runDocumentWork(DocumentWork::restoring, QFileInfo(path).completeBaseName(),
                          [&restored, path, overDamaged] { readBackupToRestore(path, overDamaged, restored); });
    if (refuseUnrestorable(path, restored))
        return;
    TeamDatabase& decoded = restored.decoded;
    std::map<QString, qint64> dropped;
    std::swap(dropped, decoded.droppedOnDecode);
    setLastOpenDroppedItems(dropped);
    // A backup a newer version wrote is restored as such a file is opened:
    // read-only, so that the team file is not saved over with its newer data
    // dropped.
    const QString newerReason =
        newerVersionReason(QFileInfo(path).fileName(), decoded.schemaVersion, restored.unknownNames);

    // The damaged file may hold edits made since the backup: its bytes are
    // copied aside, beside the other copies the store keeps, before the
    // restored database can be saved over it. Where no copy can be made,
    // nothing is saved over it until the user saves.
    std::optional<UnreadableOriginalCopy> damagedCopy;
    const bool damagedBytes = !overDamaged.isEmpty() && !restored.damagedBytes.isEmpty();
    if (damagedBytes)
        damagedCopy =
            copyUnreadableOriginal(restored.damagedBytes, QFileInfo(overDamaged).completeBaseName(), overDamaged);
    const bool damagedKeptNowhere = damagedBytes && !damagedCopy;
    restored.damagedBytes.clear();

    prepareForSwitch();
    const QString target =
        restoredBackupTarget(overDamaged, detached, decoded.databaseID, store.m_db.databaseID, store.m_currentPath);
    installDatabase(std::move(decoded), target, true, std::move(restored.index));
    if (!overDamaged.isEmpty())
        adoptSavedFile(overDamaged);
    if (damagedKeptNowhere)
        store.m_roles->file.autosaveHeldPath = overDamaged;
    if (!newerReason.isEmpty())
        setReadOnlyReason(newerReason);
    store.m_roles->backups.resetAutoBackupBaseline();

    // A newer version's backup is restored read-only: saving it is what the
    // coach cannot do here.
    QString restoredDetail = QFileInfo(path).fileName()
        + (newerReason.isEmpty() ? QStringLiteral(" \u2014 save to keep it.")
                                 : QStringLiteral(" \u2014 read-only, as a newer version wrote it. Save As\u2026 keeps "
                                                  "it in a file of its own, in this version's format; the open file "
                                                  "stays as it is."));
    if (damagedCopy) {
        restoredDetail += QLatin1Char(' ')
            + localized(QStringLiteral("The damaged file's bytes are kept, unchanged, in %1."))
                  .arg(QDir::toNativeSeparators(damagedCopy->path));
    } else if (damagedKeptNowhere) {
        restoredDetail += QLatin1Char(' ')
            + localized(QStringLiteral("The damaged file's bytes could not be copied aside, so Quorvel will not save "
                                       "over it automatically until you save it yourself (File \u25b8 Save)."));
    }
    store.postMessage(QStringLiteral("Restored"), restoredDetail);
    Q_EMIT store.databaseSwitched();
    if (!newerReason.isEmpty())
        tellNewerVersionReadOnly(QFileInfo(path).fileName(), newerReason);
    if (!dropped.empty()) {
        TeamDatabase summary;
        summary.droppedOnDecode = dropped;
        store.showError(QStringLiteral("Some records couldn't be read"),
                        summary.droppedItemsSummary()
                            + QStringLiteral(" could not be read (possibly written by a newer version) and were left "
                                             "out; everything else opened normally. Saving will remove them from this "
                                             "file."));
    }
}

// ----- switching ------------------------------------------------------------------------------------

void DocumentFiles::prepareForSwitch()
{
    DatabaseStore& store = m_store;
    UnsavedWork& unsaved = store.m_roles->unsaved;
    store.m_roles->autosave.stop();
    // The edits a file could not take were given up for another database:
    // kept among the automatic backups, where they can still be restored,
    // rather than offered back at every start.
    if (const QString copy = unsaved.giveUpUnsavedEditsCopy(); !copy.isEmpty()) {
        const QString title = backupFileTitle(store.displayTitle(), store.m_db.databaseID);
        const QString folder = store.m_roles->backups.autoFolder();
        store.runDocumentWork(DocumentWork::backingUp, store.displayTitle(),
                              [copy, title, folder] { fileUnsavedWorkAsAutoBackup(copy, title, folder); });
    }
    if (unsaved.recoveryPath().isEmpty())
        return;
    if (store.m_currentPath.isEmpty() && store.m_isDirty && store.hasContent())
        unsaved.keepUnsavedCopy();
    // A background write of the copy may still be queued; the copy is filed
    // after it (on the same queue), so the write cannot bring the file back
    // afterwards.
    const QString recovery = unsaved.recoveryPath();
    // The database is on its way out: named by the ID it has, if any.
    const QString title = backupFileTitle(store.displayTitle(), store.m_db.databaseID);
    const QString folder = store.m_roles->backups.autoFolder();
    store.runDocumentWork(DocumentWork::backingUp, store.displayTitle(),
                          [recovery, title, folder] { fileUnsavedWorkAsAutoBackup(recovery, title, folder); });
    unsaved.forgetRecoveryCopy();
}

void DocumentFiles::setLastOpenDroppedItems(std::map<QString, qint64> items)
{
    if (m_store.m_lastOpenDroppedItems == items)
        return;
    m_store.m_lastOpenDroppedItems = std::move(items);
    Q_EMIT m_store.lastOpenDroppedItemsChanged();
}

void DocumentFiles::installDatabase(TeamDatabase database, const QString& path, bool dirty,
                                    std::unique_ptr<DatabaseIndex> prebuiltIndex)
{
    DatabaseStore& store = m_store;
    DocumentFile& file = store.m_roles->file;
    // A file read ahead is not opened over the database put in place.
    file.releaseReadAhead();
    if (path != file.autosaveHeldPath)
        file.autosaveHeldPath.clear();
    // What is known of a file on disk belongs to the database read from it;
    // an open sets it again after installing.
    file.stamp->set(std::nullopt);
    file.conflict = false;
    if (path != store.m_currentPath || path.isEmpty()) {
        file.lock.reset();
        setReadOnlyReason({});
    }
    file.holdsNewerVersionsData = false;
    store.m_roles->unsaved.databaseReplaced();
    TeamDatabase old = std::exchange(store.m_db, TeamDatabase());
    // The index of the old records goes with them, before the pages, told of
    // the new database, ask for one.
    std::shared_ptr<DatabaseIndex> oldIndex(std::move(store.m_indexCache));
    // The prebuilt index stands as the index of the state before this one, so
    // that the first request keeps every table whose list is unchanged.
    store.m_indexCache = std::move(prebuiltIndex);
    store.m_indexRevision = store.m_revision;
    store.setDatabase(std::move(database));
    store.setCurrentPath(path);
    store.setDirty(dirty);
    EditHistory::Steps steps = store.m_roles->history.takeAll();
    store.setUndoStacks({}, {});
    store.discardInBackground(std::move(old), std::move(steps.undo), std::move(steps.redo));
    if (oldIndex)
        DatabaseStore::writesQueue().async([oldIndex]() mutable { oldIndex.reset(); });
}

void DocumentFiles::reopenMostRecentDatabase()
{
    if (!m_store.m_currentPath.isEmpty() || m_store.m_isDirty)
        return;
    if (const std::optional<QString> path = RecentDatabases::toReopen())
        openDatabase(*path);
}

void DocumentFiles::setReadOnlyReason(const QString& reason)
{
    DocumentFile& file = m_store.m_roles->file;
    if (file.readOnlyReason == reason)
        return;
    file.readOnlyReason = reason;
    Q_EMIT m_store.saveStateChanged();
}

bool DocumentFiles::isReadOnly() const
{
    return !m_store.m_roles->file.readOnlyReason.isEmpty();
}

std::optional<UnreadableOriginalCopy> DocumentFiles::keepUnreadableOriginal(const QByteArray& bytes,
                                                                            const QString& baseName)
{
    return copyUnreadableOriginal(bytes, baseName, QString());
}

void DocumentFiles::putRecoveredInPlace(TeamDatabase database, std::map<QString, qint64> dropped)
{
    setLastOpenDroppedItems(std::move(dropped));
    installDatabase(std::move(database), QString(), true);
}

void DocumentFiles::offerSaveAsSoon()
{
    QTimer::singleShot(0, &m_store, [this] { saveAs(); });
}

} // namespace qvl
