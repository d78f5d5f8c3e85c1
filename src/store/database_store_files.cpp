// Opening database files, saving under a new name, restoring backups,
// switching databases and the recent-databases list.

#include "store/database_store.h"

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

// The lookup index of freshly decoded records, made on the worker so that
// the main thread does not build it when the pages first ask. Without
// memory for it the pages build it later, as they would anyway.
std::unique_ptr<DatabaseIndex> prebuiltIndex(const TeamDatabase& database)
{
    try {
        return std::make_unique<DatabaseIndex>(database);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

struct ReadDocument {
    QByteArray bytes; // empty once decoded, unless the original is still needed
    FileStamp stamp;
    TeamDatabase decoded;
    // The places of the document holding what this version cannot keep (a
    // member it does not know, at any depth, or a value of a known member it
    // cannot read), as the decoder found them; a write would lose them.
    QStringList unknownNames;
};

// What the decoder found that this version cannot keep, taken out of the
// database: it describes the file, not the records that go on from it.
QStringList takeUnknownNames(TeamDatabase& decoded)
{
    return std::exchange(decoded.unknownOnDecode, {});
}

// The file read and decoded. Each part of the bytes is given back as soon as
// its records are read, so that the whole file does not sit beside the new
// records until the end. Where the bytes are needed after all (a document
// left to the one-thread reader, or an original with unreadable records to
// copy aside), the file is read again; if it no longer holds the same bytes,
// the whole open starts again from the file as it is now, this time keeping
// every byte, so that the records, the stamp and any copy all come from one
// content.
ReadDocument readDocument(const QString& path)
{
    ReadDocument read;
    read.bytes = readFileBounded(path, maxDatabaseFileBytes);
    read.stamp = stampOfFile(path, read.bytes);
    const qsizetype size = read.bytes.size();
    std::optional<TeamDatabase> decoded = decodeDocumentInParallelReleasing(read.bytes);
    const bool bytesNeeded = !decoded || !decoded->droppedOnDecode.empty();
    if (bytesNeeded && read.bytes.size() != size) {
        std::optional<QByteArray> again;
        try {
            again = readFileBounded(path, maxDatabaseFileBytes);
        } catch (const Error&) {
        }
        if (!again || again->size() != size || contentHash(*again) != read.stamp.hash) {
            read.bytes = readFileBounded(path, maxDatabaseFileBytes);
            read.stamp = stampOfFile(path, read.bytes);
            read.decoded = DatabaseStore::decodeDatabase(read.bytes);
            read.unknownNames = takeUnknownNames(read.decoded);
            return read;
        }
        read.bytes = std::move(*again);
    }
    read.decoded = decoded ? std::move(*decoded) : decodeDocumentSequentially(read.bytes);
    read.unknownNames = takeUnknownNames(read.decoded);
    return read;
}

QString standardizedPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Trash folders: the desktop's trash in the data folder, and the per-volume
// ".Trash" and ".Trash-<uid>" folders.
bool isInTrash(const QString& path)
{
    const QString clean = standardizedPath(path);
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

// What the writes queue makes of a database file to open: the records
// decoded, repaired and indexed, or why they could not be read.
struct OpenedFile {
    QByteArray bytes;
    TeamDatabase decoded;
    bool repaired = false;
    std::optional<QString> detail;
    QString technicalDetails;
    std::unique_ptr<DatabaseIndex> index;
    std::optional<FileStamp> stamp;
    QStringList unknownNames;
    qint64 writtenVersion = 0;
    bool damaged = false;
};

namespace {

// Reads, decodes and repairs the file at `path` as of `now`, off the main
// thread; failures are left in `opened.detail`.
void readForOpen(const QString& path, const QDateTime& now, OpenedFile& opened)
{
    // A save of this file that a crash cut short may have left its
    // temporary beside it (where the folder takes no unnamed ones).
    removeLeftoverTemporaries(QFileInfo(path).absolutePath(), QFileInfo(path).fileName());
    try {
        database_store_files::ReadDocument read = database_store_files::readDocument(path);
        opened.bytes = std::move(read.bytes);
        opened.stamp = std::move(read.stamp);
        opened.decoded = std::move(read.decoded);
        opened.unknownNames = std::move(read.unknownNames);
        opened.writtenVersion = opened.decoded.schemaVersion;
    } catch (const JsonReadError& e) {
        opened.damaged = true;
        // The parser's words and the byte offset help someone mending the
        // file, not the coach: they go to the alert's details.
        opened.detail = localized(QStringLiteral("The file is damaged or is not a Quorvel database."));
        opened.technicalDetails = database_store_files::errorText(e);
        return;
    } catch (const Error& e) {
        opened.detail = database_store_files::errorText(e);
        return;
    } catch (const std::bad_alloc&) {
        opened.detail = localized(QStringLiteral("There is not enough memory to open the file."));
        return;
    }
    // The bytes are kept only to copy a file with unreadable records
    // aside; freeing them here spares the main thread.
    if (opened.decoded.droppedOnDecode.empty())
        opened.bytes = QByteArray();
    // The repairs see the database without its report of left-out
    // records, which is taken off below.
    std::map<QString, qint64> dropped;
    std::swap(dropped, opened.decoded.droppedOnDecode);
    try {
        if (opened.decoded.preferences.autoAgeUpToToday && ageUpAthletes(opened.decoded, std::nullopt, now) > 0)
            opened.repaired = true;
        opened.repaired = DatabaseStore::applyLoadTimeRepairs(opened.decoded) || opened.repaired;
        // The season's class-year advance changes athletes, so it runs
        // before the index is made: applied after, it would have the main
        // thread index every athlete again. The check is recorded on the
        // main thread once the open has succeeded.
        if (advanceClassYearsSince(opened.decoded, lastClassAdvanceCheck(opened.decoded), now) > 0)
            opened.repaired = true;
    } catch (const std::bad_alloc&) {
        opened.decoded = TeamDatabase();
        opened.detail = localized(QStringLiteral("There is not enough memory to open the file."));
        return;
    }
    std::swap(dropped, opened.decoded.droppedOnDecode);
    opened.index = database_store_files::prebuiltIndex(opened.decoded);
}

} // namespace
} // namespace database_store_files

// A file read ahead of its open, on the writes queue.
struct DatabaseStore::ReadAhead {
    QString path; // standardized
    QDateTime now;
    database_store_files::OpenedFile opened;
    // What the reading threw beyond the failures it reports: the open reads
    // the file itself, as if there had been no read-ahead.
    std::exception_ptr thrown;
};

void DatabaseStore::releaseOnWritesQueue(std::shared_ptr<ReadAhead> ahead)
{
    // The last share may hold a whole database, whose freeing would hold
    // up the main thread.
    if (ahead)
        writesQueue().async([ahead = std::move(ahead)]() mutable { ahead = nullptr; });
}

void DatabaseStore::readAhead(const QString& path)
{
    const QString suffix = database_store_files::lowerSuffix(path);
    if (importFileExtensions().contains(suffix) || suffix == QLatin1String("qvlbak"))
        return;
    const QString standardized = database_store_files::standardizedPath(path);
    if (m_readAhead && m_readAhead->path == standardized)
        return;
    releaseOnWritesQueue(std::exchange(m_readAhead, nullptr));
    auto ahead = std::make_shared<ReadAhead>();
    ahead->path = standardized;
    ahead->now = nowWholeSeconds();
    m_readAhead = ahead;
    writesQueue().async([ahead, path] {
        try {
            database_store_files::readForOpen(path, ahead->now, ahead->opened);
        } catch (...) {
            ahead->thrown = std::current_exception();
        }
    });
}

// ----- opening -------------------------------------------------------------------------------

void DatabaseStore::open(const QString& path)
{
    if (deferUntilDocumentWorkDone([this, path] { open(path); }))
        return;
    if (importFileExtensions().contains(database_store_files::lowerSuffix(path))) {
        setPendingImportPath(path);
        return;
    }
    if (confirmDiscardChanges(QStringLiteral("opening another database")))
        openDatabase(path);
}

bool DatabaseStore::confirmDiscardChanges(const QString& before)
{
    if (!m_isDirty)
        return true;
    // Without a presenter the question counts as cancelled.
    if (!m_presenter)
        return false;
    const int choice = m_presenter->ask(
        localized(QStringLiteral("Save changes to this database?")),
        localized(QStringLiteral("Your changes will be lost if you don't save them before ")) + localized(before)
            + QLatin1Char('.'),
        {localized(QStringLiteral("Save")), localized(QStringLiteral("Don't Save")),
         localized(QStringLiteral("Cancel"))});
    switch (choice) {
    case 0:
        if (!m_currentPath.isEmpty())
            return save(m_currentPath, false);
        return saveAs();
    case 1:
        return true;
    default:
        return false;
    }
}

void DatabaseStore::openDatabase(const QString& path)
{
    if (deferUntilDocumentWorkDone([this, path] { openDatabase(path); }))
        return;
    const QString suffix = database_store_files::lowerSuffix(path);
    if (importFileExtensions().contains(suffix)) {
        setPendingImportPath(path);
        return;
    }
    if (suffix == QLatin1String("qvlbak")) {
        restoreBackup(path, true);
        return;
    }

    // Reading, decoding and the load-time repairs run off the main thread;
    // what fails is reported here, as it was found. A read-ahead of this very
    // file (start-up's) has done that work already, on the same queue.
    std::shared_ptr<ReadAhead> ahead = std::exchange(m_readAhead, nullptr);
    if (ahead && ahead->path != database_store_files::standardizedPath(path)) {
        releaseOnWritesQueue(std::move(ahead));
        ahead = nullptr;
    }
    const QDateTime now = ahead ? ahead->now : nowWholeSeconds();
    database_store_files::OpenedFile opened;
    runDocumentWork(DocumentWork::opening, QFileInfo(path).completeBaseName(), [&opened, &ahead, path, now] {
        if (!ahead) {
            database_store_files::readForOpen(path, now, opened);
            return;
        }
        // The queue ran the read-ahead before this task: it is done. What
        // is left of it goes here, off the main thread. A file written since
        // (or one the read-ahead could not read) is read again, as it is now.
        const std::shared_ptr<ReadAhead> done = std::exchange(ahead, nullptr);
        if (done->thrown || !done->opened.stamp
            || fileStateSince(*done->opened.stamp, maxDatabaseFileBytes) != FileState::asKnown) {
            database_store_files::readForOpen(path, now, opened);
            return;
        }
        opened = std::move(done->opened);
    });
    if (opened.detail) {
        if (opened.damaged && offerBackupOfDamagedFile(path, *opened.detail, opened.technicalDetails))
            return;
        showOpenError(path, *opened.detail, opened.technicalDetails);
        return;
    }
    // One program writes a file at a time: a file another one holds opens
    // read-only here, if the user wants it at all. This store's own lock on
    // the file it has open already is its own.
    const bool lockedHere = m_documentLock
        && database_store_files::standardizedPath(m_documentLock->documentPath())
            == database_store_files::standardizedPath(path);
    DocumentLock::Attempt lock;
    if (!lockedHere)
        lock = DocumentLock::take(path);
    QString readOnlyReason;
    if (lock.heldBy) {
        readOnlyReason =
            localized(QStringLiteral("\u201c%1\u201d is open in Quorvel by %2. So that neither of you loses changes, "
                                     "only one program can save it at a time: here it is open read-only, and nothing "
                                     "will be saved over it. Save As keeps your changes in a new file."))
                .arg(QFileInfo(path).fileName(), lock.heldBy->description());
        const QString title =
            localized(QStringLiteral("\u201c%1\u201d is open somewhere else")).arg(QFileInfo(path).fileName());
        QStringList buttons{localized(QStringLiteral("Open Read-Only"))};
        QString detail = readOnlyReason;
        if (lock.heldByNoteOnly) {
            // A program on another computer that ended without a word (the
            // computer switched off) leaves its note behind for good.
            buttons << localized(QStringLiteral("Open Anyway"));
            detail += QLatin1Char(' ')
                + localized(QStringLiteral("If Quorvel is no longer running there with this file open, Open Anyway "
                                           "takes it over."));
        }
        buttons << localized(QStringLiteral("Cancel"));
        const int choice = m_presenter ? m_presenter->ask(title, detail, buttons) : 0;
        if (!m_presenter)
            postMessage(title, readOnlyReason, true);
        if (choice == buttons.size() - 1)
            return;
        if (lock.heldByNoteOnly && choice == 1) {
            lock = DocumentLock::take(path, true);
            if (!lock.heldBy)
                readOnlyReason.clear();
        }
    }
    const QString newerReason = newerVersionReason(QFileInfo(path).fileName(), opened.writtenVersion, opened.unknownNames);
    const bool newer = !newerReason.isEmpty();
    if (newer)
        readOnlyReason = newerReason;
    QByteArray& bytes = opened.bytes;
    TeamDatabase& decoded = opened.decoded;
    // Stored whether or not a boundary passed, so that each boundary
    // advances a database at most once.
    recordClassAdvanceCheck(decoded, now);
    if (opened.repaired)
        decoded.updatedAt = now;

    std::map<QString, qint64> dropped;
    std::swap(dropped, decoded.droppedOnDecode);
    // The original is copied aside before anything can write over the file:
    // saving drops the unreadable records for good.
    std::optional<UnreadableOriginalCopy> copyPath;
    if (!dropped.empty())
        copyPath = copyUnreadableOriginal(bytes, QFileInfo(path).completeBaseName(), path);
    setLastOpenDroppedItems(dropped);

    bytes.clear();

    prepareForSwitch();
    m_autosaveHeldPath.clear();
    installDatabase(std::move(decoded), path, false, std::move(opened.index));
    if (!lockedHere)
        m_documentLock = std::move(lock.lock);
    setReadOnlyReason(readOnlyReason);
    m_diskStamp->set(opened.stamp);
    if (!dropped.empty() && !copyPath)
        m_autosaveHeldPath = path;
    recordRecentDatabase(path);
    // The athletes' ages and the load-time repairs were applied with the
    // decoding; a database they changed is saved by the autosave (a file
    // open read-only is not written, and its repairs are no edit of the
    // user's to ask about).
    if (opened.repaired && readOnlyReason.isEmpty()) {
        setDirty(true);
        scheduleAutosave();
    }
    resetAutoBackupBaseline();
    QString openedDetail = summaryLine();
    if (m_documentLock && m_documentLock->isNoteOnly())
        openedDetail += QLatin1Char('\n') + noLockNote(path);
    postMessage(QStringLiteral("Opened ") + QFileInfo(path).fileName(), openedDetail);
    Q_EMIT databaseSwitched();
    if (!dropped.empty() && readOnlyReason.isEmpty())
        reportUnreadableRecords(dropped, copyPath);
    if (newer)
        tellNewerVersionReadOnly(QFileInfo(path).fileName(), readOnlyReason);
}

QString DatabaseStore::noLockNote(const QString& path)
{
    return localized(QStringLiteral("This folder takes no file locks: another computer that opens \u201c%1\u201d from "
                                    "it while it is open here is not detected."))
        .arg(QFileInfo(path).fileName());
}

QString DatabaseStore::newerVersionReason(const QString& fileName, qint64 writtenVersion,
                                          const QStringList& unknownNames)
{
    const qint64 currentVersion = TeamDatabase().schemaVersion;
    if (writtenVersion <= currentVersion && unknownNames.isEmpty())
        return {};
    // Saved here, the file would lose what the newer version keeps in it,
    // with no copy anywhere.
    return (writtenVersion > currentVersion
                ? localized(QStringLiteral("\u201c%1\u201d was written by a newer version of Quorvel (its format "
                                           "version is %2; this version writes version %3)."))
                      .arg(fileName)
                      .arg(writtenVersion)
                      .arg(currentVersion)
                : localized(QStringLiteral("\u201c%1\u201d was written by a newer version of Quorvel: it holds data "
                                           "this version does not know (%2)."))
                      .arg(fileName, unknownNames.mid(0, 5).join(QStringLiteral(", "))))
        + QLatin1Char(' ')
        + localized(QStringLiteral("So that none of it is lost, it is open read-only: nothing will be saved over "
                                   "it. To keep changes you make here, save them to a new file with Save As."));
}

void DatabaseStore::tellNewerVersionReadOnly(const QString& fileName, const QString& reason)
{
    m_holdsNewerVersionsData = true;
    const QString title = localized(QStringLiteral("\u201c%1\u201d is open read-only")).arg(fileName);
    if (!m_presenter || m_alertShowing) {
        postMessage(title, reason, true);
        return;
    }
    m_alertShowing = true;
    const int choice =
        m_presenter->ask(title, reason, {localized(QStringLiteral("OK")), localized(QStringLiteral("Save As\u2026"))});
    m_alertShowing = false;
    if (choice == 1)
        (void)saveAs();
}

void DatabaseStore::showOpenError(const QString& path, const QString& detail, const QString& technicalDetails)
{
    const QString title =
        localized(QStringLiteral("Could not open \u201c%1\u201d")).arg(QFileInfo(path).fileName());
    // One report, the alert; the toast would only repeat it. Without a
    // presenter the message is all there is.
    if (!m_presenter || m_alertShowing) {
        postMessage(title, technicalDetails.isEmpty() ? detail : detail + QStringLiteral("\n\n") + technicalDetails,
                    true);
        return;
    }
    m_alertShowing = true;
    m_presenter->showDetailedWarning(title, detail, technicalDetails);
    m_alertShowing = false;
}

void DatabaseStore::setLastOpenDroppedItems(std::map<QString, qint64> items)
{
    if (m_lastOpenDroppedItems == items)
        return;
    m_lastOpenDroppedItems = std::move(items);
    Q_EMIT lastOpenDroppedItemsChanged();
}

void DatabaseStore::installDatabase(TeamDatabase database, const QString& path, bool dirty,
                                    std::unique_ptr<DatabaseIndex> prebuiltIndex)
{
    // A file read ahead is not opened over the database put in place.
    releaseOnWritesQueue(std::exchange(m_readAhead, nullptr));
    if (path != m_autosaveHeldPath)
        m_autosaveHeldPath.clear();
    // What is known of a file on disk belongs to the database read from it;
    // an open sets it again after installing.
    m_diskStamp->set(std::nullopt);
    m_diskConflict = false;
    if (path != m_currentPath || path.isEmpty()) {
        m_documentLock.reset();
        setReadOnlyReason({});
    }
    m_saveRetryTimer.stop();
    // A copy of unsaved edits still named here stays in Unsaved Work, for
    // the next start to offer; it is no longer this database's.
    m_unsavedEditsCopy.clear();
    m_unsavedEditsCopyRevision = 0;
    m_holdsNewerVersionsData = false;
    if (std::exchange(m_saveFailureCause, std::nullopt)) {
        m_saveFailureText.clear();
        Q_EMIT saveStateChanged();
    }
    TeamDatabase old = std::exchange(m_db, TeamDatabase());
    // The index of the old records goes with them, before the pages, told of
    // the new database, ask for one.
    std::shared_ptr<DatabaseIndex> oldIndex(std::move(m_indexCache));
    // The prebuilt index stands as the index of the state before this one, so
    // that the first request keeps every table whose list is unchanged.
    m_indexCache = std::move(prebuiltIndex);
    m_indexRevision = m_revision;
    setDatabase(std::move(database));
    setCurrentPath(path);
    setDirty(dirty);
    QList<UndoEntry> undo = std::exchange(m_undoStack, {});
    QList<UndoEntry> redo = std::exchange(m_redoStack, {});
    setUndoStacks({}, {});
    discardInBackground(std::move(old), std::move(undo), std::move(redo));
    if (oldIndex)
        writesQueue().async([oldIndex]() mutable { oldIndex.reset(); });
}

namespace database_store_files {
namespace {

const QString unreadableCopyMark = QStringLiteral(" - original with unreadable items - ");

QByteArray sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result();
}

// A copy of these very bytes already kept in the folder under a copy's name
// (whatever the base name: the file may have been renamed since).
std::optional<QString> keptCopyOf(const QString& folder, const QByteArray& bytes, const QByteArray& digest)
{
    static const QRegularExpression copyName(QRegularExpression::escape(unreadableCopyMark)
                                             + QStringLiteral("[0-9]{8}-[0-9]{6}\\.rurozu$"));
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo& item : items) {
        if (item.size() != bytes.size() || !copyName.match(item.fileName()).hasMatch()
            || !isPlainFile(item.absoluteFilePath()))
            continue;
        if (sha256OfFile(item.absoluteFilePath()) == digest)
            return item.absoluteFilePath();
    }
    return std::nullopt;
}

} // namespace
} // namespace database_store_files

std::optional<UnreadableOriginalCopy> DatabaseStore::copyUnreadableOriginal(const QByteArray& bytes,
                                                                            const QString& baseName,
                                                                            const QString& sourcePath)
{
    QStringList folders{backupsFolder()};
    if (!sourcePath.isEmpty())
        folders << QFileInfo(sourcePath).absolutePath();
    const QString appData = applicationDataFolder();
    if (!appData.isEmpty())
        folders << appData;

    std::optional<UnreadableOriginalCopy> result;
    const QDateTime now = QDateTime::currentDateTime();
    runDocumentWork(DocumentWork::opening, baseName, [&result, &bytes, &folders, baseName, appData, now] {
        // A file reopened at every launch is copied once: the copy of the
        // same bytes made before is where the original stays.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        for (const QString& folder : std::as_const(folders)) {
            if (folderWriteProblem(folder).isEmpty()) {
                if (const std::optional<QString> kept = database_store_files::keptCopyOf(folder, bytes, digest)) {
                    result = UnreadableOriginalCopy{*kept, true};
                    return;
                }
            }
        }

        const QString prefix = cutToUtf8Bytes(baseName, maxFileTitleBytes) + database_store_files::unreadableCopyMark;
        for (const QString& folder : std::as_const(folders)) {
            try {
                if (folder == appData)
                    preparePrivateFolder(folder);
                const QString copy = distinctStampedPath(folder, prefix, QStringLiteral(".rurozu"), now);
                writeIntoStoreFolder(copy, bytes);
                result = UnreadableOriginalCopy{copy, false};
                return;
            } catch (const Error&) {
                // The next place is tried.
            }
        }
    });
    return result;
}

void DatabaseStore::reportUnreadableRecords(const std::map<QString, qint64>& counts,
                                            const std::optional<UnreadableOriginalCopy>& copy)
{
    TeamDatabase summary;
    summary.droppedOnDecode = counts;
    QString detail = summary.droppedItemsSummary()
        + QStringLiteral(" could not be read (possibly written by a newer version) and were left out; everything "
                         "else opened normally. Saving will remove them from this file.");
    if (copy && copy->alreadyKept) {
        detail += QStringLiteral("\n\nAn unchanged copy of the original file is already kept at ")
            + QDir::toNativeSeparators(copy->path) + QLatin1Char('.');
    } else if (copy) {
        detail += QStringLiteral("\n\nThe original file was copied, unchanged, to ") + QDir::toNativeSeparators(copy->path)
            + QLatin1Char('.');
    } else {
        detail += QStringLiteral("\n\nThe original file could not be copied, so Quorvel will not save over it "
                                 "automatically until you save it yourself (File \u25b8 Save).");
    }
    showError(QStringLiteral("Some records couldn't be read"), detail);
}

void DatabaseStore::upgradeSchemaIfNeeded()
{
    TeamDatabase d = m_db;
    const QDateTime now = nowWholeSeconds();
    bool changed = advanceClassYearsIfDue(d, now) > 0;
    changed = applyLoadTimeRepairs(d) || changed;
    if (!changed)
        return;
    d.updatedAt = now;
    setDatabase(std::move(d));
    setDirty(true);
    scheduleAutosave();
}

bool DatabaseStore::applyLoadTimeRepairs(TeamDatabase& d)
{
    bool changed = false;
    if (d.attendanceSessions.isEmpty() && !d.attendance.isEmpty())
        changed = migrateLegacyAttendanceRecords(d) > 0 || changed;
    if (removeBlankUnusedEvents(d) > 0)
        changed = true;
    if (d.schemaVersion <= 2) {
        convertRelayEventSwimsToLegs(d);
        repairRelayLegs(d, std::nullopt, true);
    }
    if (d.schemaVersion <= 3) {
        fixMedleyLegStrokes(d);
        d.schemaVersion = 4;
        changed = true;
    }
    return changed;
}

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

    const bool isOpenFile = !m_currentPath.isEmpty() && database_store_files::standardizedPath(path) ==
                                                            database_store_files::standardizedPath(m_currentPath);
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
    const bool fromNewer = m_holdsNewerVersionsData || readVersion > currentVersion;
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
        for (UndoEntry& entry : m_undoStack)
            entry.database.databaseID = newID;
        for (UndoEntry& entry : m_redoStack)
            entry.database.databaseID = newID;
        Q_EMIT undoStacksChanged();
    } else if (!save(path, false)) {
        return false;
    }
    restoreVersion.dismiss();
    if (readVersion > currentVersion) {
        for (UndoEntry& entry : m_undoStack)
            entry.database.schemaVersion = currentVersion;
        for (UndoEntry& entry : m_redoStack)
            entry.database.schemaVersion = currentVersion;
    }
    setCurrentPath(path);
    if (chosenLock)
        m_documentLock = std::move(chosenLock);
    adoptSavedFile(path);
    recordRecentDatabase(path);
    discardRecoveryFile();
    if (fromNewer) {
        m_holdsNewerVersionsData = false;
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
    const bool lockedHere = m_documentLock
        && database_store_files::standardizedPath(m_documentLock->documentPath())
            == database_store_files::standardizedPath(path);
    if (!lockedHere) {
        DocumentLock::Attempt lock = DocumentLock::take(path);
        m_documentLock = std::move(lock.lock);
    }
    m_holdsNewerVersionsData = false;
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
    const QString overDamaged = m_restoreOverDamagedPath;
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
            restored.unknownNames = database_store_files::takeUnknownNames(restored.decoded);
        } catch (const Error& e) {
            restored.error = database_store_files::errorText(e);
            return;
        } catch (const std::bad_alloc&) {
            restored.error = localized(QStringLiteral("There is not enough memory to open the file."));
            return;
        }
        restored.index = database_store_files::prebuiltIndex(restored.decoded);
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
        m_autosaveHeldPath = overDamaged;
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
    m_autosaveTimer.stop();
    if (!m_unsavedEditsCopy.isEmpty()) {
        // The edits a file could not take were given up for another
        // database: kept among the automatic backups, where they can still
        // be restored, rather than offered back at every start.
        const QString copy = std::exchange(m_unsavedEditsCopy, QString());
        m_unsavedEditsCopyRevision = 0;
        noteUnsavedEditsOrigin(copy, {});
        const QString title = backupFileTitle(displayTitle(), m_db.databaseID);
        const QString folder = autoBackupFolder();
        runDocumentWork(DocumentWork::backingUp, displayTitle(),
                        [copy, title, folder] { fileUnsavedWorkAsAutoBackup(copy, title, folder); });
    }
    if (m_recoveryPath.isEmpty())
        return;
    if (m_currentPath.isEmpty() && m_isDirty && hasContent())
        keepUnsavedCopy();
    // A background write of the copy may still be queued; the copy is filed
    // after it (on the same queue), so the write cannot bring the file back
    // afterwards.
    const QString recovery = m_recoveryPath;
    // The database is on its way out: named by the ID it has, if any.
    const QString title = backupFileTitle(displayTitle(), m_db.databaseID);
    const QString folder = autoBackupFolder();
    runDocumentWork(DocumentWork::backingUp, displayTitle(),
                    [recovery, title, folder] { fileUnsavedWorkAsAutoBackup(recovery, title, folder); });
    m_recoveryPath.clear();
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
