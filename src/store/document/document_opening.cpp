// Opening a database file: reading it (ahead of time, or on the writes
// queue while the window goes on), its lock and version, putting it in
// place, and keeping aside the original of a file with unreadable records;
// and reading another database without putting it in place.

#include "store/document/document_coding.h"
#include "store/document/document_files.h"

#include "model/localization.h"
#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/database_store_roles.h"
#include "store/document/recent_databases.h"
#include "store/document/document_reading.h"
#include "store/files/file_utils.h"
#include "store/repairs/load_time_checks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <exception>
#include <new>
#include <utility>

namespace qvl {

namespace document_opening {
namespace {

QString lowerSuffix(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

} // namespace
} // namespace document_opening

void DocumentFiles::readAhead(const QString& path)
{
    const QString suffix = document_opening::lowerSuffix(path);
    if (DatabaseStore::importFileExtensions().contains(suffix) || suffix == QLatin1String("qvlbak"))
        return;
    const QString standardized = standardizedFilePath(path);
    DocumentFile& file = m_store.m_roles->file;
    if (file.readAhead && file.readAhead->path == standardized)
        return;
    file.releaseReadAhead();
    auto ahead = std::make_shared<FileReadAhead>();
    ahead->path = standardized;
    ahead->now = nowWholeSeconds();
    file.readAhead = ahead;
    DatabaseStore::writesQueue().async([ahead, path] {
        // Read ahead for start-up, whose window waits for it once drawn.
        const ReadingForWaitingWindow everyCore;
        try {
            readFileForOpen(path, ahead->now, ahead->opened);
        } catch (...) {
            ahead->thrown = std::current_exception();
        }
    });
}

// ----- opening -------------------------------------------------------------------------------

void DocumentFiles::open(const QString& path)
{
    if (m_store.deferUntilDocumentWorkDone([this, path] { open(path); }))
        return;
    if (DatabaseStore::importFileExtensions().contains(document_opening::lowerSuffix(path))) {
        m_store.setPendingImportPath(path);
        return;
    }
    if (confirmDiscardChanges(QStringLiteral("opening another database")))
        openDatabase(path);
}

bool DocumentFiles::confirmDiscardChanges(const QString& before)
{
    if (!m_store.m_isDirty)
        return true;
    // Without a presenter the question counts as cancelled.
    StorePresenter* presenter = m_store.m_presenter;
    if (!presenter)
        return false;
    const int choice = presenter->ask(
        localized(QStringLiteral("Save changes to this database?")),
        localized(QStringLiteral("Your changes will be lost if you don't save them before ")) + localized(before)
            + QLatin1Char('.'),
        {localized(QStringLiteral("Save")), localized(QStringLiteral("Don't Save")),
         localized(QStringLiteral("Cancel"))});
    switch (choice) {
    case 0:
        if (!m_store.m_currentPath.isEmpty())
            return m_store.m_roles->writes.save(m_store.m_currentPath, false);
        return saveAs();
    case 1:
        return true;
    default:
        return false;
    }
}

// Importable files and backups open their own way: true when `path` is one
// of those and was handed on.
bool DocumentFiles::handOnOtherKinds(const QString& path)
{
    const QString suffix = document_opening::lowerSuffix(path);
    if (DatabaseStore::importFileExtensions().contains(suffix)) {
        m_store.setPendingImportPath(path);
        return true;
    }
    if (suffix == QLatin1String("qvlbak")) {
        restoreBackup(path, true);
        return true;
    }
    return false;
}

// Reading, decoding and the load-time repairs run off the main thread. A
// read-ahead of this very file (start-up's) has done that work already, on
// the same queue; `now` is the moment the reading counts as.
OpenedFile DocumentFiles::readForOpen(const QString& path, QDateTime& now)
{
    DocumentFile& file = m_store.m_roles->file;
    std::shared_ptr<FileReadAhead> ahead =
        file.readAhead && file.readAhead->path == standardizedFilePath(path) ? file.takeReadAhead() : nullptr;
    file.releaseReadAhead();
    now = ahead ? ahead->now : nowWholeSeconds();
    OpenedFile opened;
    m_store.runDocumentWork(DocumentWork::opening, QFileInfo(path).completeBaseName(), [&opened, &ahead, path, now] {
        if (!ahead) {
            readFileForOpen(path, now, opened);
            return;
        }
        // The queue ran the read-ahead before this task: it is done. What is
        // left of it goes here, off the main thread. A file written since
        // (or one the read-ahead could not read) is read again, as it is
        // now.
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

// What failed is reported as it was found: a damaged file with the offer of
// its newest backup, anything else with the plain alert.
void DocumentFiles::reportFailedRead(const QString& path, const OpenedFile& opened)
{
    if (opened.damaged
        && m_store.m_roles->backups.offerBackupOfDamagedFile(path, *opened.detail, opened.technicalDetails))
        return;
    showOpenError(path, *opened.detail, opened.technicalDetails);
}

// One program writes a file at a time: a file another one holds opens
// read-only here, if the user wants it at all; none when the user
// cancelled. This store's own lock on the file it has open already is its
// own.
std::optional<DocumentFiles::OpenLock> DocumentFiles::lockForOpen(const QString& path)
{
    OpenLock lock;
    lock.lockedHere = m_store.m_roles->file.isLockedHere(path);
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
    StorePresenter* presenter = m_store.m_presenter;
    const int choice = presenter ? presenter->ask(title, detail, heldFileButtons(noteOnly)) : 0;
    if (!presenter)
        m_store.postMessage(title, lock.readOnlyReason, true);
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

// A document a newer version wrote, holding what this one would drop, opens
// read-only: true when so.
bool DocumentFiles::checkVersion(const QString& path, const OpenedFile& opened, OpenLock& lock)
{
    const QString reason = newerVersionReason(QFileInfo(path).fileName(), opened.writtenVersion, opened.unknownNames);
    if (reason.isEmpty())
        return false;
    lock.readOnlyReason = reason;
    return true;
}

// The dates the opening stands for: the season's class-year check, stored
// whether or not a boundary passed (so that each boundary advances a
// database at most once), and the moment of the load-time repairs.
void DocumentFiles::stampOpening(OpenedFile& opened, const QDateTime& now)
{
    recordClassAdvanceCheck(opened.decoded, now);
    if (opened.repaired)
        opened.decoded.updatedAt = now;
}

// The original of a file with records left out is copied aside before
// anything can write over the file: saving drops the unreadable records for
// good. None when nothing was left out or no copy could be made; the bytes
// are let go either way.
std::optional<UnreadableOriginalCopy> DocumentFiles::keepOriginalAside(const QString& path, OpenedFile& opened,
                                                                       const std::map<QString, qint64>& dropped)
{
    std::optional<UnreadableOriginalCopy> copy;
    if (!dropped.empty())
        copy = copyUnreadableOriginal(opened.bytes, QFileInfo(path).completeBaseName(), path);
    opened.bytes.clear();
    return copy;
}

// The decoded database in place of the open one, with what was left out of
// it, the file's lock, its stamp and its place in the recent list.
void DocumentFiles::putInPlace(const QString& path, OpenedFile& opened, OpenLock& lock,
                               const std::map<QString, qint64>& dropped, bool originalKept)
{
    DocumentFile& file = m_store.m_roles->file;
    setLastOpenDroppedItems(dropped);
    prepareForSwitch();
    file.autosaveHeldPath.clear();
    installDatabase(std::move(opened.decoded), path, false, std::move(opened.index));
    if (!lock.lockedHere)
        file.lock = std::move(lock.attempt.lock);
    setReadOnlyReason(lock.readOnlyReason);
    file.stamp->set(opened.stamp);
    if (!dropped.empty() && !originalKept)
        file.autosaveHeldPath = path;
    RecentDatabases::record(path);
    // The load-time repairs (an older schema's upgrade, the ages brought up
    // to today, older attendance rows moved) are made in memory only, made
    // again at every open, and saved with the coach's first edit: written at
    // the open, the file would be rewritten with no edit of anyone's, and an
    // older program sharing the folder would find it a newer version's. The
    // class-year advance is saved at once: this computer records it as done.
    if (opened.repairNeedsSaving && lock.readOnlyReason.isEmpty()) {
        m_store.setDirty(true);
        m_store.scheduleAutosave();
    }
    m_store.m_roles->backups.resetAutoBackupBaseline();
}

// "Opened …", and what the user must know of the file: records left out, a
// newer version's document.
void DocumentFiles::tellOpened(const QString& path, const std::map<QString, qint64>& dropped,
                               const std::optional<UnreadableOriginalCopy>& copy, const QString& readOnlyReason,
                               bool newer, const QStringList& filedAway)
{
    QString openedDetail = m_store.summaryLine();
    const DocumentLock* held = m_store.m_roles->file.lock.get();
    if (held && held->isNoteOnly())
        openedDetail += QLatin1Char('\n') + noLockNote(path);
    if (!filedAway.isEmpty()) {
        openedDetail += QLatin1Char('\n')
            + (filedAway.size() == 1
                   ? localized(QStringLiteral("A copy that an interrupted save of an earlier version left beside "
                                              "the file was moved to the backups folder: %1."))
                         .arg(QDir::toNativeSeparators(filedAway.first()))
                   : localized(QStringLiteral("%1 copies that interrupted saves of an earlier version left beside "
                                              "the file were moved to the backups folder, %2."))
                         .arg(filedAway.size())
                         .arg(QDir::toNativeSeparators(QFileInfo(filedAway.first()).absolutePath())));
    }
    m_store.postMessage(QStringLiteral("Opened ") + QFileInfo(path).fileName(), openedDetail);
    Q_EMIT m_store.databaseSwitched();
    if (!dropped.empty() && readOnlyReason.isEmpty())
        reportUnreadableRecords(dropped, copy);
    if (newer)
        tellNewerVersionReadOnly(QFileInfo(path).fileName(), readOnlyReason);
}

void DocumentFiles::openDatabase(const QString& path)
{
    if (m_store.deferUntilDocumentWorkDone([this, path] { openDatabase(path); }))
        return;
    if (handOnOtherKinds(path))
        return;
    QDateTime now;
    OpenedFile opened = readForOpen(path, now);
    if (opened.detail) {
        reportFailedRead(path, opened);
        return;
    }
    std::optional<OpenLock> lock = lockForOpen(path);
    if (!lock)
        return;
    const bool newer = checkVersion(path, opened, *lock);
    stampOpening(opened, now);
    const std::map<QString, qint64> dropped = std::exchange(opened.decoded.droppedOnDecode, {});
    const std::optional<UnreadableOriginalCopy> copy = keepOriginalAside(path, opened, dropped);
    putInPlace(path, opened, *lock, dropped, copy.has_value());
    const QStringList filedAway = fileAwayEarlierSaveCopies(path, lock->readOnlyReason);
    tellOpened(path, dropped, copy, lock->readOnlyReason, newer, filedAway);
}

QStringList DocumentFiles::fileAwayEarlierSaveCopies(const QString& path, const QString& readOnlyReason)
{
    // A file another program has open may be in the middle of its save.
    if (!readOnlyReason.isEmpty())
        return {};
    const QString subject = QFileInfo(path).completeBaseName();
    QStringList found;
    m_store.runDocumentWork(DocumentWork::opening, subject, [&found, path] { found = earlierSaveTemporaries(path); });
    if (found.isEmpty())
        return {};
    const TeamDatabase& db = m_store.m_db;
    const QString id = db.databaseID ? uuidText(*db.databaseID) : QString();
    const QString name = db.name;
    const QString folder = m_store.m_roles->backups.folder();
    QStringList filed;
    m_store.runDocumentWork(DocumentWork::opening, subject, [&filed, found, path, id, name, folder] {
        filed = fileAwayEarlierSaveTemporaries(found, path, id, name, folder);
    });
    return filed;
}

void DocumentFiles::tellNewerVersionReadOnly(const QString& fileName, const QString& reason)
{
    m_store.m_roles->file.holdsNewerVersionsData = true;
    const QString title = localized(QStringLiteral("\u201c%1\u201d is open read-only")).arg(fileName);
    StorePresenter* presenter = m_store.m_presenter;
    if (!presenter || m_store.m_alertShowing) {
        m_store.postMessage(title, reason, true);
        return;
    }
    m_store.m_alertShowing = true;
    const int choice =
        presenter->ask(title, reason, {localized(QStringLiteral("OK")), localized(QStringLiteral("Save As\u2026"))});
    m_store.m_alertShowing = false;
    if (choice == 1)
        (void)saveAs();
}

void DocumentFiles::showOpenError(const QString& path, const QString& detail, const QString& technicalDetails)
{
    const QString title =
        localized(QStringLiteral("Could not open \u201c%1\u201d")).arg(QFileInfo(path).fileName());
    // One report, the alert; the toast would only repeat it. Without a
    // presenter the message is all there is.
    StorePresenter* presenter = m_store.m_presenter;
    if (!presenter || m_store.m_alertShowing) {
        m_store.postMessage(
            title, technicalDetails.isEmpty() ? detail : detail + QStringLiteral("\n\n") + technicalDetails, true);
        return;
    }
    m_store.m_alertShowing = true;
    presenter->showDetailedWarning(title, detail, technicalDetails);
    m_store.m_alertShowing = false;
}

// ----- reading another database --------------------------------------------------------------

TeamDatabase DocumentFiles::readOtherDatabase(const QString& path)
{
    TeamDatabase decoded;
    bool outOfMemory = false;
    m_store.runDocumentWork(DocumentWork::reading, QFileInfo(path).completeBaseName(), [&decoded, &outOfMemory, path] {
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

// ----- the original of a file with unreadable records ----------------------------------------

namespace document_opening {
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
} // namespace document_opening

std::optional<UnreadableOriginalCopy> DocumentFiles::copyUnreadableOriginal(const QByteArray& bytes,
                                                                            const QString& baseName,
                                                                            const QString& sourcePath)
{
    QStringList folders{m_store.m_roles->backups.folder()};
    if (!sourcePath.isEmpty())
        folders << QFileInfo(sourcePath).absolutePath();
    const QString appData = applicationDataFolder();
    if (!appData.isEmpty())
        folders << appData;

    std::optional<UnreadableOriginalCopy> result;
    const QDateTime now = QDateTime::currentDateTime();
    m_store.runDocumentWork(DocumentWork::opening, baseName, [&result, &bytes, &folders, baseName, appData, now] {
        // A file reopened at every launch is copied once: the copy of the
        // same bytes made before is where the original stays.
        const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
        for (const QString& folder : std::as_const(folders)) {
            if (folderWriteProblem(folder).isEmpty()) {
                if (const std::optional<QString> kept = document_opening::keptCopyOf(folder, bytes, digest)) {
                    result = UnreadableOriginalCopy{*kept, true};
                    return;
                }
            }
        }

        const QString prefix = cutToUtf8Bytes(baseName, maxFileTitleBytes) + document_opening::unreadableCopyMark;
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

void DocumentFiles::reportUnreadableRecords(const std::map<QString, qint64>& counts,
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
    m_store.showError(QStringLiteral("Some records couldn't be read"), detail);
}

} // namespace qvl
