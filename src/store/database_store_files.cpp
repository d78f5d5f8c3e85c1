// Reading another database, saving under a new name, the File menu's
// flows, restoring backups, switching databases and the recent-databases
// list.

#include "store/database_store.h"
#include "store/database_store_roles.h"
#include "store/document_reading.h"

#include "model/json_coding.h"
#include "model/localization.h"
#include "platform/user_defaults.h"
#include "store/attendance_migration.h"
#include "store/backup_file_io.h"
#include "store/document_coding.h"
#include "store/file_utils.h"
#include "store/load_time_checks.h"
#include "store/schema_repair.h"
#include "store/zip_archive_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <string_view>

namespace qvl {

namespace database_store_files {
namespace {

const QString recentDatabasesKey = QStringLiteral("qvl.recentDatabases");
constexpr qsizetype maxRecentDatabases = 10;

QString errorText(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

// Trash folders: the desktop's trash in the data folder, and the per-volume
// ".Trash" and ".Trash-<uid>" folders.
bool isInTrash(const QString& path)
{
    const QString clean = standardizedFilePath(path);
    const QString homeTrash =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
    if (clean.startsWith(homeTrash + QLatin1Char('/')))
        return true;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".Trash") || part.startsWith(QLatin1String(".Trash-")))
            return true;
    }
    return false;
}

} // namespace
} // namespace database_store_files

// ----- reading another database ------------------------------------------------------------------

TeamDatabase DatabaseStore::readOtherDatabase(const QString& path)
{
    TeamDatabase decoded;
    bool outOfMemory = false;
    runDocumentWork(DocumentWork::reading, QFileInfo(path).completeBaseName(), [&decoded, &outOfMemory, path] {
        // Errors of reading and decoding are thrown again on the main thread.
        try {
            decoded = decodeDatabase(readFileBounded(path, maxDatabaseFileBytes));
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    });
    if (outOfMemory)
        throw Error(localized(QStringLiteral("Could not read the file.")),
                    localized(QStringLiteral("There is not enough memory to read the file.")));
    return decoded;
}

// ----- saving under a new name --------------------------------------------------------------------

bool DatabaseStore::saveAs()
{
    if (!m_presenter)
        return false;
    const QString base = m_db.name.isEmpty() ? QStringLiteral("Team Database") : safeFileTitle(m_db.name);
    const std::optional<QString> chosen =
        m_presenter->chooseSaveFile(QString(), base + QStringLiteral(".rurozu"), QStringLiteral("rurozu"));
    if (!chosen || chosen->isEmpty())
        return false;
    const QString path = *chosen;

    const bool isOpenFile = !m_currentPath.isEmpty() && standardizedFilePath(path) ==
                                                            standardizedFilePath(m_currentPath);
    // A file another program has open would be written over under its feet:
    // asked first. The lock taken here is the new file's from now on.
    std::unique_ptr<DocumentLock> chosenLock;
    if (!isOpenFile && QFileInfo::exists(path)) {
        DocumentLock::Attempt attempt = DocumentLock::take(path);
        if (attempt.heldBy) {
            const int choice = m_presenter->ask(
                localized(QStringLiteral("\u201c%1\u201d is open somewhere else")).arg(QFileInfo(path).fileName()),
                localized(QStringLiteral("\u201c%1\u201d is open in Quorvel by %2. Replacing it now would replace "
                                         "what is open there, and that program's next save would replace this."))
                    .arg(QFileInfo(path).fileName(), attempt.heldBy->description()),
                {localized(QStringLiteral("Replace")), localized(QStringLiteral("Cancel"))});
            if (choice != 0)
                return false;
        }
        chosenLock = std::move(attempt.lock);
    }
    // This version writes its own format: a database read from a newer
    // version's file keeps that version's number in memory, and a copy
    // saved with it would open read-only again everywhere.
    const qint64 currentVersion = TeamDatabase().schemaVersion;
    const qint64 readVersion = m_db.schemaVersion;
    const bool fromNewer = m_roles->file.holdsNewerVersionsData || readVersion > currentVersion;
    const QString originalName = QFileInfo(m_currentPath).fileName();
    if (readVersion > currentVersion)
        m_db.schemaVersion = currentVersion; // not an edit, as the ID below
    auto restoreVersion = qScopeGuard([&] {
        if (m_db.schemaVersion == currentVersion && readVersion > currentVersion)
            m_db.schemaVersion = readVersion;
    });
    bool needsNewID = false;
    if (m_db.databaseID && !isOpenFile) {
        // Reading the chosen file's ID means reading the whole file.
        std::optional<QUuid> chosenID;
        runDocumentWork(DocumentWork::saving, QFileInfo(path).completeBaseName(),
                        [&chosenID, path] { chosenID = databaseID(path); });
        needsNewID = chosenID != m_db.databaseID;
    }
    if (needsNewID) {
        const std::optional<QUuid> oldID = m_db.databaseID;
        const QUuid newID = QUuid::createUuid();
        // Not an edit: neither the stamp nor the dirty flag changes.
        m_db.databaseID = newID;
        Q_EMIT databaseChanged();
        if (!save(path, false)) {
            m_db.databaseID = oldID;
            Q_EMIT databaseChanged();
            return false;
        }
        carryClassAdvanceCheck(oldID, newID);
        m_roles->history.changeEveryStep([&](TeamDatabase& step) { step.databaseID = newID; });
        Q_EMIT undoStacksChanged();
    } else if (!save(path, false)) {
        return false;
    }
    restoreVersion.dismiss();
    if (readVersion > currentVersion) {
        m_roles->history.changeEveryStep([&](TeamDatabase& step) { step.schemaVersion = currentVersion; });
    }
    setCurrentPath(path);
    if (chosenLock)
        m_roles->file.lock = std::move(chosenLock);
    adoptSavedFile(path);
    recordRecentDatabase(path);
    discardRecoveryFile();
    if (fromNewer) {
        m_roles->file.holdsNewerVersionsData = false;
        postMessage(QStringLiteral("Saved"),
                    localized(QStringLiteral("\u201c%1\u201d is saved in this version's format. What this version "
                                             "does not know of \u201c%2\u201d stays only in the original, which is "
                                             "unchanged."))
                        .arg(QFileInfo(path).fileName(),
                             originalName.isEmpty() ? localized(QStringLiteral("the backup")) : originalName));
    }
    return true;
}

void DatabaseStore::adoptSavedFile(const QString& path)
{
    const bool lockedHere = m_roles->file.lock
        && standardizedFilePath(m_roles->file.lock->documentPath())
            == standardizedFilePath(path);
    if (!lockedHere) {
        DocumentLock::Attempt lock = DocumentLock::take(path);
        m_roles->file.lock = std::move(lock.lock);
    }
    m_roles->file.holdsNewerVersionsData = false;
    setReadOnlyReason({});
    // The edits are in a file now: the failure of the old one is over.
    leaveNotSaved();
}

// ----- the File menu's flows ----------------------------------------------------------------------

void DatabaseStore::openAnotherDatabase()
{
    if (deferUntilDocumentWorkDone([this] { openAnotherDatabase(); }))
        return;
    if (!confirmDiscardChanges(QStringLiteral("opening another database")) || !m_presenter)
        return;
    const std::optional<QString> path =
        m_presenter->chooseOpenFile(QString(), {QStringLiteral("rurozu"), QStringLiteral("qvlbak")}, QString());
    if (path && !path->isEmpty())
        openDatabase(*path);
}

void DatabaseStore::createNewDatabase()
{
    if (deferUntilDocumentWorkDone([this] { createNewDatabase(); }))
        return;
    if (!confirmDiscardChanges(QStringLiteral("creating a new database")))
        return;
    prepareForSwitch();
    setLastOpenDroppedItems({});
    installDatabase(newDatabase(), QString(), false);
    resetAutoBackupBaseline();
    Q_EMIT databaseSwitched();
}

void DatabaseStore::restoreFromBackup()
{
    if (deferUntilDocumentWorkDone([this] { restoreFromBackup(); }))
        return;
    if (!confirmDiscardChanges(QStringLiteral("restoring a backup")) || !m_presenter)
        return;
    const std::optional<QString> path = m_presenter->chooseOpenFile(
        QString(), {QStringLiteral("qvlbak"), QStringLiteral("zip"), QStringLiteral("rurozu")}, backupsFolder());
    if (path && !path->isEmpty())
        restoreBackup(*path, false);
}

// ----- restoring ------------------------------------------------------------------------------------

void DatabaseStore::restoreBackup(const QString& path, bool detached)
{
    if (deferUntilDocumentWorkDone([this, path, detached] { restoreBackup(path, detached); }))
        return;
    // A backup restored from the alert of its damaged file takes that file's
    // place, under the backup's own database ID: the same database to sync
    // and to the backups' names.
    const QString overDamaged = m_roles->file.restoreOverDamagedPath;
    // Reading, unpacking and decoding run off the main thread; what fails is
    // reported here.
    struct Restored {
        bool damagedArchive = false;
        bool hasDocument = false;
        TeamDatabase decoded;
        QStringList unknownNames;
        std::optional<QString> error;
        std::unique_ptr<DatabaseIndex> index;
        // The damaged file's bytes, kept aside before anything saves over it.
        QByteArray damagedBytes;
    } restored;
    runDocumentWork(DocumentWork::restoring, QFileInfo(path).completeBaseName(), [&restored, path, overDamaged] {
        if (!overDamaged.isEmpty()) {
            try {
                restored.damagedBytes = readFileBounded(overDamaged, maxDatabaseFileBytes);
            } catch (const Error&) {
                // Nothing readable to keep: a file gone or unreadable.
            } catch (const std::bad_alloc&) {
                restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
                return;
            }
        }
        // A backup is untrusted input: the archive is read within the zip
        // reader's ceilings, and a file larger than they allow is not read.
        QByteArray archive;
        try {
            archive = readFileBounded(path, ZipArchiveReader::maxTotalBytes);
        } catch (const Error&) {
            // Treated as an archive without members.
        } catch (const std::bad_alloc&) {
            // The same.
        }
        std::optional<QByteArray> document;
        bool listed = false;
        bool documentMember = false;
        try {
            // Only the document is inflated; the other members of a backup
            // are never unpacked.
            for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(archive)) {
                listed = true;
                if (member.name.endsWith(QLatin1String("database.json"))) {
                    documentMember = true;
                    document = ZipArchiveReader::read(archive, member, ZipArchiveReader::maxTotalBytes);
                    if (document)
                        break;
                }
            }
        } catch (const std::bad_alloc&) {
            restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
            return;
        }
        // A zip archive whose members cannot be listed, or whose document
        // cannot be unpacked, is a damaged backup rather than another file.
        restored.damagedArchive = archive.startsWith("PK") && (!listed || documentMember);
        archive.clear();
        if (!document)
            return;
        restored.hasDocument = true;
        try {
            restored.decoded = decodeDatabase(*document);
            restored.unknownNames = takeUnknownNames(restored.decoded);
        } catch (const Error& e) {
            restored.error = database_store_files::errorText(e);
            return;
        } catch (const std::bad_alloc&) {
            restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
            return;
        }
        restored.index = indexOfDecoded(restored.decoded);
    });
    if (restored.error) {
        showError(QStringLiteral("Could not restore"), *restored.error);
        return;
    }
    if (!restored.hasDocument) {
        if (database_store_files::lowerSuffix(path) == QLatin1String("rurozu")) {
            openDatabase(path);
            return;
        }
        // A zip archive whose document cannot be read is a damaged backup;
        // calling it another kind of file sends the coach looking for one.
        if (restored.damagedArchive)
            showError(QStringLiteral("The backup is damaged"),
                      localized(QStringLiteral("\u201c%1\u201d is a Quorvel backup that can no longer be read: its "
                                               "database could not be unpacked. Try an older backup."))
                          .arg(QFileInfo(path).fileName()));
        else
            showError(QStringLiteral("Not a Quorvel backup"), QStringLiteral("The file doesn't contain database.json."));
        return;
    }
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
    if (!overDamaged.isEmpty() && !restored.damagedBytes.isEmpty())
        damagedCopy = copyUnreadableOriginal(restored.damagedBytes, QFileInfo(overDamaged).completeBaseName(),
                                             overDamaged);
    const bool damagedKeptNowhere = !overDamaged.isEmpty() && !restored.damagedBytes.isEmpty() && !damagedCopy;
    restored.damagedBytes.clear();

    prepareForSwitch();
    // A backup of another database must not become the content of the open
    // file: the next save would replace that database with this one.
    const bool keepFile = !detached && decoded.databaseID == m_db.databaseID;
    const QString target = !overDamaged.isEmpty() ? overDamaged : keepFile ? m_currentPath : QString();
    installDatabase(std::move(decoded), target, true, std::move(restored.index));
    if (!overDamaged.isEmpty())
        adoptSavedFile(overDamaged);
    if (damagedKeptNowhere)
        m_roles->file.autosaveHeldPath = overDamaged;
    if (!newerReason.isEmpty())
        setReadOnlyReason(newerReason);
    resetAutoBackupBaseline();
    QString restoredDetail = QFileInfo(path).fileName() + QStringLiteral(" \u2014 save to keep it.");
    if (damagedCopy)
        restoredDetail += QLatin1Char(' ')
            + localized(QStringLiteral("The damaged file's bytes are kept, unchanged, in %1."))
                  .arg(QDir::toNativeSeparators(damagedCopy->path));
    else if (damagedKeptNowhere)
        restoredDetail += QLatin1Char(' ')
            + localized(QStringLiteral("The damaged file's bytes could not be copied aside, so Quorvel will not save "
                                       "over it automatically until you save it yourself (File \u25b8 Save)."));
    postMessage(QStringLiteral("Restored"), restoredDetail);
    Q_EMIT databaseSwitched();
    if (!newerReason.isEmpty())
        tellNewerVersionReadOnly(QFileInfo(path).fileName(), newerReason);
    if (!dropped.empty()) {
        TeamDatabase summary;
        summary.droppedOnDecode = dropped;
        showError(QStringLiteral("Some records couldn't be read"),
                  summary.droppedItemsSummary()
                      + QStringLiteral(" could not be read (possibly written by a newer version) and were left out; "
                                       "everything else opened normally. Saving will remove them from this file."));
    }
}

// ----- switching ------------------------------------------------------------------------------------

void DatabaseStore::prepareForSwitch()
{
    m_roles->autosave.stop();
    if (!m_roles->saves.unsavedEditsCopy.isEmpty()) {
        // The edits a file could not take were given up for another
        // database: kept among the automatic backups, where they can still
        // be restored, rather than offered back at every start.
        const QString copy = std::exchange(m_roles->saves.unsavedEditsCopy, QString());
        m_roles->saves.unsavedEditsCopyRevision = 0;
        noteUnsavedEditsOrigin(copy, {});
        const QString title = backupFileTitle(displayTitle(), m_db.databaseID);
        const QString folder = autoBackupFolder();
        runDocumentWork(DocumentWork::backingUp, displayTitle(),
                        [copy, title, folder] { fileUnsavedWorkAsAutoBackup(copy, title, folder); });
    }
    if (m_roles->saves.recoveryPath.isEmpty())
        return;
    if (m_currentPath.isEmpty() && m_isDirty && hasContent())
        keepUnsavedCopy();
    // A background write of the copy may still be queued; the copy is filed
    // after it (on the same queue), so the write cannot bring the file back
    // afterwards.
    const QString recovery = m_roles->saves.recoveryPath;
    // The database is on its way out: named by the ID it has, if any.
    const QString title = backupFileTitle(displayTitle(), m_db.databaseID);
    const QString folder = autoBackupFolder();
    runDocumentWork(DocumentWork::backingUp, displayTitle(),
                    [recovery, title, folder] { fileUnsavedWorkAsAutoBackup(recovery, title, folder); });
    m_roles->saves.recoveryPath.clear();
}

void DatabaseStore::reopenLastDatabase()
{
    if (!m_currentPath.isEmpty() || m_isDirty)
        return;
    for (const QString& path : recentDatabases()) {
        const QString suffix = database_store_files::lowerSuffix(path);
        if (suffix == QLatin1String("qvlbak") || database_store_files::isInTrash(path) ||
            importFileExtensions().contains(suffix))
            continue;
        openDatabase(path);
        return;
    }
}

// ----- recent databases ---------------------------------------------------------------------------

void DatabaseStore::recordRecentDatabase(const QString& path)
{
    const QString text = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QStringList list = UserDefaults::standard().stringListValue(database_store_files::recentDatabasesKey);
    list.removeAll(text);
    list.prepend(text);
    if (list.size() > database_store_files::maxRecentDatabases)
        list.resize(database_store_files::maxRecentDatabases);
    UserDefaults::standard().setValue(database_store_files::recentDatabasesKey, list);
}

QStringList DatabaseStore::recentDatabases()
{
    QStringList paths;
    for (const QString& text : UserDefaults::standard().stringListValue(database_store_files::recentDatabasesKey)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo::exists(path))
            paths << path;
    }
    return paths;
}

} // namespace qvl
