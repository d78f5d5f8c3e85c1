// Manual and automatic backups, their names, folders and pruning, and the
// offer of a backup when a damaged file is opened.

#include "store/database_store.h"
#include "store/database_store_roles.h"

#include "model/localization.h"
#include "model/pluralized_count.h"
#include "platform/user_defaults.h"
#include "store/backup_file_io.h"
#include "store/file_utils.h"
#include "store/zip_archive_reader.h"
#include "store/zip_writer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace qvl {

namespace database_store_backups {
namespace {

const QString autoBackupEnabledKey = QStringLiteral("qvl.autoBackup.enabled");
const QString autoBackupIntervalKey = QStringLiteral("qvl.autoBackup.intervalMin");
const QString autoBackupKeepKey = QStringLiteral("qvl.autoBackup.keep");
constexpr qsizetype manualBackupsKept = 10;

QString errorText(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

QDateTime distantPast()
{
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
}

struct DatedFile {
    QString path;
    QDateTime modified;
};

// Newest first; stable, so equal dates keep the listing order.
void sortNewestFirst(std::vector<DatedFile>& files)
{
    std::stable_sort(files.begin(), files.end(),
                     [](const DatedFile& a, const DatedFile& b) { return a.modified > b.modified; });
}

QDateTime modificationDate(const QFileInfo& info)
{
    if (!info.exists())
        return distantPast();
    const QDateTime modified = info.lastModified();
    return modified.isValid() ? modified : distantPast();
}

// Regular files of a folder whose whole name matches, with their dates, in
// listing order. Symbolic links are never counted, so neither pruning nor
// anything else reaches through them. Empty when the folder cannot be
// listed.
std::vector<DatedFile> matchingFiles(const QString& folder, const QRegularExpression& pattern, bool includeHidden)
{
    std::vector<DatedFile> files;
    QDir::Filters filters = QDir::Files | QDir::NoSymLinks;
    if (includeHidden)
        filters |= QDir::Hidden;
    const QFileInfoList items = QDir(folder).entryInfoList(filters, QDir::NoSort);
    for (const QFileInfo& item : items) {
        if (pattern.match(item.fileName()).hasMatch() && isPlainFile(item.absoluteFilePath()))
            files.push_back(DatedFile{item.absoluteFilePath(), modificationDate(item)});
    }
    return files;
}

void deleteAllButNewest(std::vector<DatedFile> files, qint64 keep)
{
    sortNewestFirst(files);
    for (size_t i = size_t(std::max<qint64>(keep, 0)); i < files.size(); ++i)
        QFile::remove(files[i].path); // a file that cannot be removed stays
}

const QString stampPattern = QStringLiteral("[0-9]{8}-[0-9]{6}");

// The backups folders that databases' preferences named on this computer,
// newest first: a damaged file's backups are looked for there even when its
// bytes no longer say where they are.
const QString backupFoldersKey = QStringLiteral("qvl.backupFolders");
constexpr qsizetype backupFoldersKept = 10;

void rememberBackupsFolder(const QString& folder)
{
    QStringList folders = UserDefaults::standard().stringListValue(backupFoldersKey);
    if (!folders.isEmpty() && folders.first() == folder)
        return;
    folders.removeAll(folder);
    folders.prepend(folder);
    if (folders.size() > backupFoldersKept)
        folders.resize(backupFoldersKept);
    UserDefaults::standard().setValue(backupFoldersKey, folders);
}

// Which file the edits in a copy of Unsaved Work could not be saved to, by
// the copy's name ("name\tpath"), so that the next start says so rather than
// calling them never-saved work.

QString defaultBackupsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quorvel Backups");
}

// The cause of a failed write: its kind and the system's reason, without the
// path (which differs between backups).
QString writeCause(const QString& path, const Error& e)
{
    QString reason = e.detail();
    const QString prefix = QDir::toNativeSeparators(path) + QStringLiteral(": ");
    if (reason.startsWith(prefix))
        reason = reason.mid(prefix.size());
    return QStringLiteral("write#") + reason;
}

} // namespace
} // namespace database_store_backups

QDateTime fileModificationDate(const QString& path)
{
    return database_store_backups::modificationDate(QFileInfo(path));
}

void sortNewestModifiedFirst(QStringList& paths)
{
    std::vector<database_store_backups::DatedFile> files;
    files.reserve(size_t(paths.size()));
    for (const QString& path : std::as_const(paths))
        files.push_back(database_store_backups::DatedFile{path, fileModificationDate(path)});
    database_store_backups::sortNewestFirst(files);
    for (qsizetype i = 0; i < paths.size(); ++i)
        paths[i] = files[size_t(i)].path;
}

// ----- the backups folder and names ----------------------------------------------------------

QString DatabaseStore::safeFileTitle(const QString& title)
{
    QString safe = title;
    for (QChar& c : safe) {
        if (c == QLatin1Char('/') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    // Bounded here rather than where each name is made, so that the names
    // written and the patterns that prune them share one title.
    if (safe.toUtf8().size() <= maxFileTitleBytes)
        return safe;
    // A cut title ends with a short hash of the whole title: two databases
    // whose long titles share their first bytes would otherwise name their
    // backups alike, and each one's pruning would delete the other's.
    const QString mark = QLatin1Char('~')
        + QString::fromLatin1(QCryptographicHash::hash(title.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return cutToUtf8Bytes(safe, maxFileTitleBytes - mark.size()) + mark;
}

QString DatabaseStore::backupFileTitle(const QString& title, const std::optional<QUuid>& databaseID)
{
    const QString safe = safeFileTitle(title);
    if (!databaseID)
        return safe;
    return safe + QStringLiteral(" [") + databaseID->toString(QUuid::WithoutBraces).toUpper().left(8)
        + QLatin1Char(']');
}

QString DatabaseStore::backupFileTitle()
{
    if (!m_db.databaseID) {
        // The ID names the backups from now on; once a backup is written
        // under it, it is saved with the database (`keepBackupID`), or a
        // later session would not know its backups.
        ensureDatabaseID();
        m_backupIDUnsaved = true;
    }
    return backupFileTitle(displayTitle(), m_db.databaseID);
}

void DatabaseStore::keepBackupID()
{
    if (!m_backupIDUnsaved)
        return;
    m_backupIDUnsaved = false;
    ++m_revision;
    setDirty(true);
    scheduleAutosave();
}

QString DatabaseStore::backupsFolder()
{
    const QString configured = m_db.preferences.backupDirectory;
    // The folder the user chose is used as it is, never changed: one that
    // others could write to (or a link) is not used at all, and the warning
    // says why.
    QString problem;
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (!info.isAbsolute())
            problem = localized(QStringLiteral("It is not a full path to a folder."));
        else
            problem = folderWriteProblem(configured);
        if (problem.isEmpty()) {
            const QString folder = QDir::cleanPath(info.absoluteFilePath());
            database_store_backups::rememberBackupsFolder(folder);
            return folder;
        }
    }
    const QString folder = database_store_backups::defaultBackupsFolder();
    makePrivateFolder(folder); // a failure surfaces when something is written
    if (!configured.isEmpty() && m_backupsFolderWarnedFor != configured) {
        // Once per setting: automatic backups ask for the folder every minute.
        m_backupsFolderWarnedFor = configured;
        showError(QStringLiteral("Backups folder not available"),
                  localized(QStringLiteral("The backups folder set in Preferences is not an existing folder that "
                                           "Quorvel can write to:"))
                      + QLatin1Char(' ') + QDir::toNativeSeparators(configured) + QStringLiteral("\n\n") + problem
                      + QStringLiteral("\n\n") + localized(QStringLiteral("Backups are kept in this folder instead:"))
                      + QLatin1Char(' ') + QDir::toNativeSeparators(folder));
    }
    return folder;
}

// ----- manual backups -------------------------------------------------------------------------

std::optional<QString> DatabaseStore::backUpNow()
{
    std::optional<QString> written;
    // Asked while a database is being opened, the backup is of the database
    // that is then open.
    if (deferUntilDocumentWorkDone([this] { backUpNow(); }))
        return written;
    const QString folder = backupsFolder();
    const QString title = displayTitle();
    const QString fileTitle = backupFileTitle();
    const QDateTime now = QDateTime::currentDateTime();
    const QString readme = QStringLiteral("Quorvel backup of ") + title + QLatin1Char('\n') + QStringLiteral("Created ")
        + utcDescription(now) + QLatin1Char('\n') + summaryLine() + QLatin1Char('\n')
        + QStringLiteral("Restore with File > Restore from Backup\u2026\n");
    // The database as it is now; an edit made while the backup is written
    // is kept in the database, not in this backup.
    const TeamDatabase snapshot = m_db;
    std::optional<QString> error;
    runDocumentWork(DocumentWork::backingUp, title, [&written, &error, &snapshot, folder, fileTitle, now, readme] {
        try {
            // The name is taken where the file is written, so that a name
            // taken meanwhile is not written over.
            const QString path =
                distinctStampedPath(folder, fileTitle + QLatin1Char('-'), QStringLiteral(".qvlbak"), now);
            ZipWriter zip;
            zip.add(QStringLiteral("database.json"), encodeDatabase(snapshot));
            zip.add(QStringLiteral("README.txt"), readme);
            writeIntoStoreFolder(path, zip.archiveData());
            written = path;
        } catch (const Error& e) {
            error = database_store_backups::errorText(e);
        } catch (const std::bad_alloc&) {
            error = localized(QStringLiteral("There is not enough memory to write the backup."));
        }
    });
    if (error) {
        showError(QStringLiteral("Backup failed"), *error);
        return std::nullopt;
    }
    const QString path = *written;
    // A change without an undo step: the database counts as changed, so the
    // autosave writes the stamp and the reminder stays away after a relaunch.
    const QDateTime stamp = nowWholeSeconds();
    // Never refused: opening or restoring another database waits for the backup.
    (void)mutateWithoutUndo([&stamp](TeamDatabase& d) { d.preferences.lastBackup = stamp; });
    m_backupIDUnsaved = false; // saved with the stamp
    pruneBackups(folder);
    postMessage(QStringLiteral("Backup saved"), QFileInfo(path).fileName());
    return path;
}

void DatabaseStore::backUpToFile()
{
    if (!m_presenter)
        return;
    const QString suggested = backupsFolder() + QLatin1Char('/') + backupFileTitle() + QLatin1Char('-')
        + backupTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".qvlbak");
    const std::optional<QString> path = m_presenter->chooseSaveFile(QString(), suggested, QStringLiteral("qvlbak"));
    if (path && !path->isEmpty())
        writeBackupFile(*path);
}

void DatabaseStore::writeBackupFile(const QString& path)
{
    if (deferUntilDocumentWorkDone([this, path] { writeBackupFile(path); }))
        return;
    const TeamDatabase snapshot = m_db;
    std::optional<QString> error;
    runDocumentWork(DocumentWork::backingUp, displayTitle(), [&error, &snapshot, path] {
        try {
            ZipWriter zip;
            zip.add(QStringLiteral("database.json"), encodeDatabase(snapshot));
            writePrivateFileAtomically(path, zip.archiveData());
        } catch (const Error& e) {
            error = database_store_backups::errorText(e);
        } catch (const std::bad_alloc&) {
            error = localized(QStringLiteral("There is not enough memory to write the backup."));
        }
    });
    if (error) {
        showError(QStringLiteral("Backup failed"), *error);
        return;
    }
    keepBackupID();
    postMessage(QStringLiteral("Backup saved"), QFileInfo(path).fileName());
}

void DatabaseStore::pruneBackups(const QString& folder)
{
    // The whole name must have the backup form, so that the backups of a
    // database whose title merely begins with this one are never counted.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(backupFileTitle()) +
                                     QLatin1Char('-') + database_store_backups::stampPattern +
                                     QStringLiteral("\\.qvlbak$"));
    database_store_backups::deleteAllButNewest(database_store_backups::matchingFiles(folder, pattern, true),
                                               database_store_backups::manualBackupsKept);
}

bool DatabaseStore::backupFileIsNewer(const QString& a, const QString& b)
{
    return fileModificationDate(a) > fileModificationDate(b);
}

// ----- automatic backups ----------------------------------------------------------------------

void DatabaseStore::resetAutoBackupBaseline()
{
    m_roles->backups.reset(m_revision, QDateTime::currentDateTimeUtc());
}

QString DatabaseStore::autoBackupFolder()
{
    const QString folder = backupsFolder() + QStringLiteral("/Auto");
    makePrivateFolder(folder); // a failure surfaces when the backup is written
    return folder;
}

QString DatabaseStore::autoBackupReadme() const
{
    const QString file = m_currentPath.isEmpty()
        ? QStringLiteral("This database had not been saved to a file yet.")
        : QStringLiteral("Database file: ") + QDir::toNativeSeparators(m_currentPath);
    return QStringLiteral("Quorvel automatic backup of ") + displayTitle() + QLatin1Char('\n')
        + QStringLiteral("Created ") + utcDescription(QDateTime::currentDateTimeUtc()) + QLatin1Char('\n')
        + summaryLine() + QLatin1Char('\n') + file + QLatin1Char('\n')
        + QStringLiteral("Restore with File > Restore From Backup\u2026\n");
}

bool DatabaseStore::autoBackupEnabled()
{
    const QVariant v = UserDefaults::standard().value(database_store_backups::autoBackupEnabledKey);
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // The settings file keeps no types: "true" and "false" are the stored
    // Booleans; any other value is not a Boolean and leaves backups on.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text == QLatin1String("false"))
            return false;
    }
    return true;
}

qint64 DatabaseStore::autoBackupIntervalMinutes()
{
    const qint64 minutes = UserDefaults::standard().integerValue(database_store_backups::autoBackupIntervalKey, 10);
    return minutes < 1 ? 10 : minutes;
}

qint64 DatabaseStore::autoBackupKeep()
{
    const qint64 keep = UserDefaults::standard().integerValue(database_store_backups::autoBackupKeepKey, 20);
    return keep < 1 ? 20 : keep;
}

void DatabaseStore::startSafetyTimer()
{
    m_roles->backups.startSafetyTimer(m_roles->autosave.timings().safetyMs);
}

void DatabaseStore::runAutoBackup(bool force)
{
    if (!autoBackupEnabled() || !hasContent()
        || !m_roles->backups.isDue(force, m_revision, QDateTime::currentDateTimeUtc(),
                                   force ? 0 : autoBackupIntervalMinutes()))
        return;
    m_roles->backups.begin();
    // Named first: naming may give the database its ID, which the backup
    // then holds.
    const QString fileTitle = backupFileTitle();
    const quint64 stamp = m_revision;
    AutoBackupJob job;
    job.db = m_db;
    job.title = fileTitle;
    job.label = force ? QStringLiteral("after import") : QStringLiteral("auto");
    job.readme = autoBackupReadme();
    job.keep = autoBackupKeep();
    job.folder = autoBackupFolder();

    QPointer<DatabaseStore> self(this);
    writesQueue().async([self, job = std::move(job), stamp] {
        std::optional<QString> error;
        QString cause;
        try {
            job.write();
        } catch (const AutoBackupError& e) {
            error = database_store_backups::errorText(e);
            cause = e.cause();
        } catch (const Error& e) {
            error = database_store_backups::errorText(e);
            cause = QStringLiteral("error#") + e.title();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, error, cause, stamp] {
                if (self)
                    self->writeAutoBackupFinished(error, cause, stamp);
            },
            Qt::QueuedConnection);
    });
}

QString DatabaseStore::AutoBackupJob::write() const
{
    try {
        // "Auto" is the store's own folder, even inside a folder the user
        // chose: made private when it is not, refused when it is a link.
        preparePrivateFolder(folder);
    } catch (const Error& e) {
        throw AutoBackupError(QStringLiteral("folder"), e.title(), e.detail());
    }
    const QString path = distinctStampedPath(folder, title + QStringLiteral(" (") + label + QLatin1Char(' '),
                                             QStringLiteral(").qvlbak"), QDateTime::currentDateTime());
    QByteArray json;
    try {
        json = encodeDatabase(db);
    } catch (const Error& e) {
        throw AutoBackupError(QStringLiteral("encode"), e.title(), e.detail());
    }
    QByteArray archive;
    try {
        ZipWriter zip;
        zip.add(QStringLiteral("database.json"), json);
        zip.add(QStringLiteral("README.txt"), readme);
        archive = zip.archiveData();
    } catch (const ZipWriteError& e) {
        throw AutoBackupError(QStringLiteral("zip#%1").arg(int(e.kind())), e.title(), e.detail());
    }
    try {
        writeIntoStoreFolder(path, archive);
    } catch (const Error& e) {
        throw AutoBackupError(database_store_backups::writeCause(path, e), e.title(), e.detail());
    }
    pruneAutoBackups(folder, title, keep);
    return path;
}

void DatabaseStore::writeAutoBackupFinished(const std::optional<QString>& error, const QString& cause,
                                            quint64 revision)
{
    m_roles->backups.ended();
    if (error) {
        autoBackupFailed(*error, cause);
        return;
    }
    // The revision the backup was taken at: edits made while it was written
    // still count as changes for the next one.
    // The ID given for its name is in the backup already: keeping it is no
    // change the next backup has to cover.
    const bool covered = revision == m_revision;
    keepBackupID();
    m_roles->backups.written(revision, m_revision, covered, QDateTime::currentDateTimeUtc());
}

void DatabaseStore::autoBackupFailed(const QString& description, const QString& cause)
{
    postMessage(QStringLiteral("Automatic backup failed"), description, true);
    // A cause whose alert could not be shown (another alert is up) is not
    // counted as alerted, so its next failure alerts.
    if (!m_roles->backups.failed(cause, !m_alertShowing))
        return;
    showError(QStringLiteral("Could not write an automatic backup"),
              description
                  + localized(QStringLiteral("\n\nQuorvel keeps trying every minute. Check the backups folder in "
                                             "Preferences \u25b8 Folders & Fees, or save the database now to be safe.")));
}

bool DatabaseStore::fileUnsavedWorkAsAutoBackup(const QString& path, const QString& title, const QString& folder)
{
    try {
        const QByteArray bytes = readFileBounded(path, maxDatabaseFileBytes);
        const QDateTime now = QDateTime::currentDateTime();
        const QString target =
            distinctStampedPath(folder, title + QStringLiteral(" (unsaved "), QStringLiteral(").qvlbak"), now);
        ZipWriter zip;
        zip.add(QStringLiteral("database.json"), bytes);
        zip.add(QStringLiteral("README.txt"),
                QStringLiteral("Quorvel: a database that was never saved to a file, kept ") + utcDescription(now)
                    + QStringLiteral(".\nRestore with File > Restore From Backup\u2026\n"));
        preparePrivateFolder(folder);
        writeIntoStoreFolder(target, zip.archiveData());
    } catch (const Error&) {
        return false;
    }
    QFile::remove(path);
    return true;
}

void DatabaseStore::pruneAutoBackups(const QString& folder, const QString& title, qint64 keep)
{
    const QString head = QLatin1Char('^') + QRegularExpression::escape(title) + QStringLiteral(" \\(");
    const QString tail = QLatin1Char(' ') + database_store_backups::stampPattern + QStringLiteral("\\)\\.qvlbak$");
    // Backups of never-saved work form a group of their own: every never-saved
    // database is titled alike, and the timer's backups of one must not push
    // out the filed work of others.
    database_store_backups::deleteAllButNewest(
        database_store_backups::matchingFiles(
            folder, QRegularExpression(head + QStringLiteral("(auto|after import)") + tail), false),
        keep);
    database_store_backups::deleteAllButNewest(
        database_store_backups::matchingFiles(folder, QRegularExpression(head + QStringLiteral("unsaved") + tail),
                                              false),
        keep);
}

namespace database_store_backups {
namespace {

// What a damaged document still shows of itself: its database ID (keys are
// written sorted, so the root's ID comes before the large record lists and
// survives most truncations) and the backups folder its preferences name.
struct DamagedDocumentHints {
    std::optional<QUuid> id;
    QStringList backupFolders;
};

DamagedDocumentHints damagedDocumentHints(const QString& path)
{
    DamagedDocumentHints hints;
    QByteArray bytes;
    try {
        bytes = readFileBounded(path, maxDatabaseFileBytes);
    } catch (const Error&) {
        return hints;
    } catch (const std::bad_alloc&) {
        return hints;
    }
    const QString text = QString::fromLatin1(bytes);
    bytes.clear();
    static const QRegularExpression idPattern(QStringLiteral(
        "\"databaseID\"\\s*:\\s*\"([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\""));
    if (const QRegularExpressionMatch match = idPattern.match(text); match.hasMatch())
        hints.id = parseUuidText(match.captured(1));
    // The folder's text as JSON writes it: escapes read as JSON, the bytes
    // as UTF-8. Bounded, so that a damaged file cannot name folders without
    // end, nor names longer than a path.
    static const QRegularExpression folderPattern(
        QStringLiteral("\"backupDirectory\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)+)\""));
    for (QRegularExpressionMatchIterator it = folderPattern.globalMatch(text); it.hasNext() && hints.backupFolders.size() < 8;) {
        const QString captured = it.next().captured(1);
        if (captured.size() > 4096)
            continue;
        const QByteArray raw = captured.toLatin1();
        const QJsonDocument parsed = QJsonDocument::fromJson("[\"" + raw + "\"]");
        const QString folder = parsed.isArray() ? parsed.array().at(0).toString() : QString();
        if (!folder.isEmpty() && QFileInfo(folder).isAbsolute() && !hints.backupFolders.contains(folder))
            hints.backupFolders << folder;
    }
    return hints;
}

// Every folder the store may have written this database's backups to: the
// folder its preferences name (read from the damaged bytes), those named on
// this computer before, the default folder, and the "Auto" folder of each.
// Only folders the store would write to count: a folder others can change
// may hold files planted there.
QStringList backupSearchFolders(const QStringList& named, const QString& current)
{
    QStringList bases = named;
    bases << UserDefaults::standard().stringListValue(backupFoldersKey) << current << defaultBackupsFolder();
    QStringList folders;
    for (const QString& base : std::as_const(bases)) {
        for (const QString& folder : {QDir::cleanPath(base), QDir::cleanPath(base + QStringLiteral("/Auto"))}) {
            if (!folders.contains(folder) && folderWriteProblem(folder).isEmpty())
                folders << folder;
        }
    }
    return folders;
}

} // namespace
} // namespace database_store_backups

DatabaseStore::BackupCheck DatabaseStore::checkBackup(const QString& path)
{
    BackupCheck check;
    QByteArray archive;
    try {
        archive = readFileBounded(path, ZipArchiveReader::maxTotalBytes);
    } catch (const Error&) {
        check.damaged = true;
        return check;
    } catch (const std::bad_alloc&) {
        check.damaged = true;
        return check;
    }
    // A file that is not a zip archive at all is not a backup; one that is
    // but whose document cannot be read is a damaged backup.
    check.isArchive = archive.startsWith("PK");
    std::optional<QByteArray> document;
    bool listed = false;
    try {
        for (const ZipArchiveReader::Member& member : ZipArchiveReader::members(archive)) {
            listed = true;
            if (member.name.endsWith(QLatin1String("database.json"))) {
                check.hasDocumentMember = true;
                document = ZipArchiveReader::read(archive, member, ZipArchiveReader::maxTotalBytes);
                if (document)
                    break;
            }
        }
    } catch (const std::bad_alloc&) {
        check.damaged = true;
        return check;
    } catch (const Error&) {
        check.damaged = true;
        return check;
    }
    if (!document) {
        check.damaged = check.isArchive && (!listed || check.hasDocumentMember);
        return check;
    }
    try {
        const TeamDatabase decoded = decodeDatabase(*document);
        check.readable = true;
        check.databaseID = decoded.databaseID;
    } catch (const Error&) {
        check.damaged = true;
    } catch (const std::bad_alloc&) {
        check.damaged = true;
    }
    return check;
}

bool DatabaseStore::offerBackupOfDamagedFile(const QString& path, const QString& detail,
                                             const QString& technicalDetails)
{
    if (!m_presenter || m_alertShowing)
        return false;
    // The backups of this database: by its ID where the damaged file still
    // shows it, otherwise by the file's name.
    std::optional<QUuid> id;
    std::vector<std::pair<QString, BackupCheck>> checked;
    const QString title = safeFileTitle(QFileInfo(path).completeBaseName());
    const QString current = backupsFolder();
    runDocumentWork(DocumentWork::reading, QFileInfo(path).completeBaseName(), [&] {
        const database_store_backups::DamagedDocumentHints hints = database_store_backups::damagedDocumentHints(path);
        id = hints.id;
        const QStringList folders = database_store_backups::backupSearchFolders(hints.backupFolders, current);
        const QString idMark = id ? QStringLiteral(" [") + id->toString(QUuid::WithoutBraces).toUpper().left(8)
                + QLatin1Char(']')
                                  : QString();
        QStringList candidates;
        for (const QString& folder : folders) {
            const QFileInfoList items = QDir(folder).entryInfoList({QStringLiteral("*.qvlbak")}, QDir::Files);
            for (const QFileInfo& item : items) {
                const QString name = item.fileName();
                const bool matches = id ? name.contains(idMark)
                                        : name.startsWith(title + QLatin1String(" [")) || name.startsWith(title + QLatin1String(" ("))
                        || name.startsWith(title + QLatin1Char('-'));
                if (matches && isPlainFile(item.absoluteFilePath()))
                    candidates << item.absoluteFilePath();
            }
        }
        sortNewestModifiedFirst(candidates);
        for (const QString& candidate : std::as_const(candidates)) {
            BackupCheck check = checkBackup(candidate);
            // Another database that merely shares eight digits of the ID is
            // not this one's backup.
            if (check.readable && id && check.databaseID != id)
                continue;
            const bool found = check.readable;
            checked.emplace_back(candidate, std::move(check));
            if (found)
                break;
        }
    });
    if (checked.empty() || !checked.back().second.readable)
        return false;
    const QString backup = checked.back().first;
    QStringList damaged;
    for (const auto& [candidate, check] : checked) {
        if (!check.readable)
            damaged << QStringLiteral("\u201c") + QFileInfo(candidate).fileName() + QStringLiteral("\u201d");
    }
    const QDateTime when = fileModificationDate(backup);
    QString text = detail + QStringLiteral("\n\n")
        + localized(QStringLiteral("The newest readable backup of this database is \u201c%1\u201d, from %2. Restore "
                                   "it? The damaged file is replaced only when the restored database is saved."))
              .arg(QFileInfo(backup).fileName(), QLocale().toString(when.toLocalTime(), QLocale::ShortFormat));
    if (!damaged.isEmpty())
        text += QLatin1Char(' ')
            + localized(QStringLiteral("Newer backups are damaged too: %1.")).arg(damaged.join(QStringLiteral(", ")));
    if (!technicalDetails.isEmpty())
        text += QStringLiteral("\n\n") + technicalDetails;
    m_alertShowing = true;
    const int choice = m_presenter->ask(
        localized(QStringLiteral("Could not open \u201c%1\u201d")).arg(QFileInfo(path).fileName()), text,
        {localized(QStringLiteral("Restore Backup")), localized(QStringLiteral("Cancel"))});
    m_alertShowing = false;
    if (choice == 0) {
        m_roles->file.restoreOverDamagedPath = path;
        restoreBackup(backup, false);
        m_roles->file.restoreOverDamagedPath.clear();
    }
    return true;
}

} // namespace qvl
