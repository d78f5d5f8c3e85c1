// Opening a database file: reading it (ahead of time, or on the writes
// queue while the window goes on), its lock and version, putting it in
// place, and keeping aside the original of a file with unreadable records.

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

namespace database_store_opening {
namespace {

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace
} // namespace database_store_opening

// ----- the file of the open database ---------------------------------------------------------

bool DatabaseStore::hasDiskConflict() const
{
    return m_roles->file.conflict;
}

bool DatabaseStore::isReadOnly() const
{
    return !m_roles->file.readOnlyReason.isEmpty();
}

const QString& DatabaseStore::readOnlyReason() const
{
    return m_roles->file.readOnlyReason;
}

const DocumentLock* DatabaseStore::documentLock() const
{
    return m_roles->file.lock.get();
}

const QString& DatabaseStore::autosaveHeldPath() const
{
    return m_roles->file.autosaveHeldPath;
}

void DatabaseStore::readAhead(const QString& path)
{
    const QString suffix = database_store_opening::lowerSuffix(path);
    if (importFileExtensions().contains(suffix) || suffix == QLatin1String("qvlbak"))
        return;
    const QString standardized = standardizedFilePath(path);
    DocumentFile& file = m_roles->file;
    if (file.readAhead && file.readAhead->path == standardized)
        return;
    file.releaseReadAhead();
    auto ahead = std::make_shared<FileReadAhead>();
    ahead->path = standardized;
    ahead->now = nowWholeSeconds();
    file.readAhead = ahead;
    writesQueue().async([ahead, path] {
        try {
            readFileForOpen(path, ahead->now, ahead->opened);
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
    if (importFileExtensions().contains(database_store_opening::lowerSuffix(path))) {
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

// The steps of `openDatabase`, in their order. Each is the store's, with
// its private state; none is called from anywhere else.
struct DatabaseStore::OpenSteps {
    // How the lock on the file to open came out.
    struct Lock {
        // The store holds the lock of this very file already.
        bool lockedHere = false;
        DocumentLock::Attempt attempt;
        // Why the file opens read-only; empty when it does not.
        QString readOnlyReason;
    };

    // Importable files and backups open their own way: true when `path` is
    // one of those and was handed on.
    static bool handOnOtherKinds(DatabaseStore& store, const QString& path)
    {
        const QString suffix = database_store_opening::lowerSuffix(path);
        if (importFileExtensions().contains(suffix)) {
            store.setPendingImportPath(path);
            return true;
        }
        if (suffix == QLatin1String("qvlbak")) {
            store.restoreBackup(path, true);
            return true;
        }
        return false;
    }

    // Reading, decoding and the load-time repairs run off the main thread.
    // A read-ahead of this very file (start-up's) has done that work
    // already, on the same queue; `now` is the moment the reading counts as.
    static OpenedFile read(DatabaseStore& store, const QString& path, QDateTime& now)
    {
        DocumentFile& file = store.m_roles->file;
        std::shared_ptr<FileReadAhead> ahead =
            file.readAhead && file.readAhead->path == standardizedFilePath(path) ? file.takeReadAhead() : nullptr;
        file.releaseReadAhead();
        now = ahead ? ahead->now : nowWholeSeconds();
        OpenedFile opened;
        store.runDocumentWork(DocumentWork::opening, QFileInfo(path).completeBaseName(), [&opened, &ahead, path, now] {
            if (!ahead) {
                readFileForOpen(path, now, opened);
                return;
            }
            // The queue ran the read-ahead before this task: it is done. What
            // is left of it goes here, off the main thread. A file written
            // since (or one the read-ahead could not read) is read again, as
            // it is now.
            const std::shared_ptr<FileReadAhead> done = std::exchange(ahead, nullptr);
            if (done->thrown || !done->opened.stamp
                || fileStateSince(*done->opened.stamp, maxDatabaseFileBytes) != FileState::asKnown) {
                readFileForOpen(path, now, opened);
                return;
            }
            opened = std::move(done->opened);
        });
        return opened;
    }

    // What failed is reported as it was found: a damaged file with the offer
    // of its newest backup, anything else with the plain alert.
    static void reportFailedRead(DatabaseStore& store, const QString& path, const OpenedFile& opened)
    {
        if (opened.damaged && store.offerBackupOfDamagedFile(path, *opened.detail, opened.technicalDetails))
            return;
        store.showOpenError(path, *opened.detail, opened.technicalDetails);
    }

    // One program writes a file at a time: a file another one holds opens
    // read-only here, if the user wants it at all; none when the user
    // cancelled. This store's own lock on the file it has open already is
    // its own.
    static std::optional<Lock> lock(DatabaseStore& store, const QString& path)
    {
        Lock lock;
        lock.lockedHere = store.m_roles->file.isLockedHere(path);
        if (!lock.lockedHere)
            lock.attempt = DocumentLock::take(path);
        if (!lock.attempt.heldBy)
            return lock;
        const QString fileName = QFileInfo(path).fileName();
        lock.readOnlyReason = heldFileReadOnlyReason(fileName, lock.attempt.heldBy->description());
        const QString title = localized(QStringLiteral("\u201c%1\u201d is open somewhere else")).arg(fileName);
        const bool noteOnly = lock.attempt.heldByNoteOnly;
        QString detail = lock.readOnlyReason;
        if (noteOnly) {
            // A program on another computer that ended without a word (the
            // computer switched off) leaves its note behind for good.
            detail += QLatin1Char(' ')
                + localized(QStringLiteral("If Quorvel is no longer running there with this file open, Open Anyway "
                                           "takes it over."));
        }
        const int choice = store.m_presenter ? store.m_presenter->ask(title, detail, heldFileButtons(noteOnly)) : 0;
        if (!store.m_presenter)
            store.postMessage(title, lock.readOnlyReason, true);
        switch (heldFileAnswer(choice, noteOnly)) {
        case HeldFileAnswer::cancel:
            return std::nullopt;
        case HeldFileAnswer::takeOver:
            lock.attempt = DocumentLock::take(path, true);
            if (!lock.attempt.heldBy)
                lock.readOnlyReason.clear();
            break;
        case HeldFileAnswer::openReadOnly:
            break;
        }
        return lock;
    }

    // The decoded database in place of the open one, with the file's lock,
    // its stamp and its place in the recent list. A database the load-time
    // repairs changed is saved by the autosave (a file open read-only is not
    // written, and its repairs are no edit of the user's to ask about).
    static void putInPlace(DatabaseStore& store, const QString& path, OpenedFile& opened, Lock& lock,
                           const std::map<QString, qint64>& dropped, bool originalKept)
    {
        DocumentFile& file = store.m_roles->file;
        store.prepareForSwitch();
        file.autosaveHeldPath.clear();
        store.installDatabase(std::move(opened.decoded), path, false, std::move(opened.index));
        if (!lock.lockedHere)
            file.lock = std::move(lock.attempt.lock);
        store.setReadOnlyReason(lock.readOnlyReason);
        file.stamp->set(opened.stamp);
        if (!dropped.empty() && !originalKept)
            file.autosaveHeldPath = path;
        store.recordRecentDatabase(path);
        if (opened.repaired && lock.readOnlyReason.isEmpty()) {
            store.setDirty(true);
            store.scheduleAutosave();
        }
        store.resetAutoBackupBaseline();
    }

    // "Opened …", and what the user must know of the file: records left out,
    // a newer version's document.
    static void tellOpened(DatabaseStore& store, const QString& path, const std::map<QString, qint64>& dropped,
                           const std::optional<UnreadableOriginalCopy>& copy, const QString& readOnlyReason,
                           bool newer)
    {
        QString openedDetail = store.summaryLine();
        const DocumentLock* held = store.m_roles->file.lock.get();
        if (held && held->isNoteOnly())
            openedDetail += QLatin1Char('\n') + noLockNote(path);
        store.postMessage(QStringLiteral("Opened ") + QFileInfo(path).fileName(), openedDetail);
        Q_EMIT store.databaseSwitched();
        if (!dropped.empty() && readOnlyReason.isEmpty())
            store.reportUnreadableRecords(dropped, copy);
        if (newer)
            store.tellNewerVersionReadOnly(QFileInfo(path).fileName(), readOnlyReason);
    }
};

void DatabaseStore::openDatabase(const QString& path)
{
    if (deferUntilDocumentWorkDone([this, path] { openDatabase(path); }))
        return;
    if (OpenSteps::handOnOtherKinds(*this, path))
        return;
    QDateTime now;
    OpenedFile opened = OpenSteps::read(*this, path, now);
    if (opened.detail) {
        OpenSteps::reportFailedRead(*this, path, opened);
        return;
    }
    std::optional<OpenSteps::Lock> lock = OpenSteps::lock(*this, path);
    if (!lock)
        return;
    const QString newerReason = newerVersionReason(QFileInfo(path).fileName(), opened.writtenVersion, opened.unknownNames);
    const bool newer = !newerReason.isEmpty();
    if (newer)
        lock->readOnlyReason = newerReason;
    // Stored whether or not a boundary passed, so that each boundary
    // advances a database at most once.
    recordClassAdvanceCheck(opened.decoded, now);
    if (opened.repaired)
        opened.decoded.updatedAt = now;
    std::map<QString, qint64> dropped;
    std::swap(dropped, opened.decoded.droppedOnDecode);
    // The original is copied aside before anything can write over the file:
    // saving drops the unreadable records for good.
    std::optional<UnreadableOriginalCopy> copy;
    if (!dropped.empty())
        copy = copyUnreadableOriginal(opened.bytes, QFileInfo(path).completeBaseName(), path);
    setLastOpenDroppedItems(dropped);
    opened.bytes.clear();
    OpenSteps::putInPlace(*this, path, opened, *lock, dropped, copy.has_value());
    OpenSteps::tellOpened(*this, path, dropped, copy, lock->readOnlyReason, newer);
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
    m_roles->file.holdsNewerVersionsData = true;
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
    m_roles->file.releaseReadAhead();
    if (path != m_roles->file.autosaveHeldPath)
        m_roles->file.autosaveHeldPath.clear();
    // What is known of a file on disk belongs to the database read from it;
    // an open sets it again after installing.
    m_roles->file.stamp->set(std::nullopt);
    m_roles->file.conflict = false;
    if (path != m_currentPath || path.isEmpty()) {
        m_roles->file.lock.reset();
        setReadOnlyReason({});
    }
    m_roles->autosave.stopRetrying();
    // A copy of unsaved edits still named here stays in Unsaved Work, for
    // the next start to offer; it is no longer this database's.
    m_roles->saves.unsavedEditsCopy.clear();
    m_roles->saves.unsavedEditsCopyRevision = 0;
    m_roles->file.holdsNewerVersionsData = false;
    if (std::exchange(m_roles->saves.failureCause, std::nullopt)) {
        m_roles->saves.failureText.clear();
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
    EditHistory::Steps steps = m_roles->history.takeAll();
    setUndoStacks({}, {});
    discardInBackground(std::move(old), std::move(steps.undo), std::move(steps.redo));
    if (oldIndex)
        writesQueue().async([oldIndex]() mutable { oldIndex.reset(); });
}

namespace database_store_opening {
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
} // namespace database_store_opening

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
                if (const std::optional<QString> kept = database_store_opening::keptCopyOf(folder, bytes, digest)) {
                    result = UnreadableOriginalCopy{*kept, true};
                    return;
                }
            }
        }

        const QString prefix = cutToUtf8Bytes(baseName, maxFileTitleBytes) + database_store_opening::unreadableCopyMark;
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

} // namespace qvl
