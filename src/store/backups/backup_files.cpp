#include "store/backups/backup_files.h"

#include "model/json_coding.h"
#include "platform/user_defaults.h"
#include "store/files/backup_file_io.h"
#include "store/database_store.h"
#include "store/document/document_coding.h"
#include "store/files/file_utils.h"
#include "store/files/store_file_names.h"
#include "store/backups/zip_archive_reader.h"
#include "store/backups/zip_writer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <new>

namespace qvl {

namespace backup_files {
namespace {

const QString autoBackupEnabledKey = QStringLiteral("qvl.autoBackup.enabled");
const QString autoBackupIntervalKey = QStringLiteral("qvl.autoBackup.intervalMin");
const QString autoBackupKeepKey = QStringLiteral("qvl.autoBackup.keep");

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

const QString backupFoldersKey = QStringLiteral("qvl.backupFolders");
constexpr qsizetype backupFoldersKept = 10;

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
    for (QRegularExpressionMatchIterator it = folderPattern.globalMatch(text);
         it.hasNext() && hints.backupFolders.size() < 8;) {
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
// this computer before, the current and the default folder, and the "Auto"
// folder of each. Only folders the store would write to count: a folder
// others can change may hold files planted there.
QStringList backupSearchFolders(const QStringList& named, const QString& current)
{
    QStringList bases = named;
    bases << UserDefaults::standard().stringListValue(backupFoldersKey) << current << defaultBackupsFolder();
    QStringList folders;
    for (const QString& base : std::as_const(bases)) {
        for (const QString& folder : {QDir::cleanPath(base), QDir::cleanPath(base + QStringLiteral("/Auto"))}) {
            // Read only: a write-protected folder's backups are offered too.
            if (!folders.contains(folder) && folderReadProblem(folder).isEmpty())
                folders << folder;
        }
    }
    return folders;
}

} // namespace
} // namespace backup_files

// ----- names and folders --------------------------------------------------------------------

QString safeFileTitle(const QString& title)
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

QString backupFileTitle(const QString& title, const std::optional<QUuid>& databaseID)
{
    const QString safe = safeFileTitle(title);
    if (!databaseID)
        return safe;
    return safe + QStringLiteral(" [") + databaseID->toString(QUuid::WithoutBraces).toUpper().left(8)
        + QLatin1Char(']');
}

QString defaultBackupsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/Quorvel Backups");
}

void rememberBackupsFolder(const QString& folder)
{
    using namespace backup_files;
    QStringList folders = UserDefaults::standard().stringListValue(backupFoldersKey);
    if (!folders.isEmpty() && folders.first() == folder)
        return;
    folders.removeAll(folder);
    folders.prepend(folder);
    if (folders.size() > backupFoldersKept)
        folders.resize(backupFoldersKept);
    UserDefaults::standard().setValue(backupFoldersKey, folders);
}

QDateTime fileModificationDate(const QString& path)
{
    return backup_files::modificationDate(QFileInfo(path));
}

void sortNewestModifiedFirst(QStringList& paths)
{
    std::vector<backup_files::DatedFile> files;
    files.reserve(size_t(paths.size()));
    for (const QString& path : std::as_const(paths))
        files.push_back(backup_files::DatedFile{path, fileModificationDate(path)});
    backup_files::sortNewestFirst(files);
    for (qsizetype i = 0; i < paths.size(); ++i)
        paths[i] = files[size_t(i)].path;
}

// ----- manual backups -----------------------------------------------------------------------

QString writeStampedBackup(const QString& folder, const QString& fileTitle, const TeamDatabase& database,
                           const QString& readme, const QDateTime& now)
{
    // The name is taken where the file is written, so that a name taken
    // meanwhile is not written over.
    const QString path = distinctStampedPath(folder, fileTitle + QLatin1Char('-'), QStringLiteral(".qvlbak"), now);
    ZipWriter zip;
    // Zipped in the parts it was encoded in, which go as soon as they are
    // compressed: a large document is never held twice.
    zip.add(QStringLiteral("database.json"), encodeDatabaseInParts(database));
    zip.add(QStringLiteral("README.txt"), readme);
    writeIntoStoreFolder(path, zip.archiveData());
    return path;
}

void writeBackupArchive(const QString& path, const TeamDatabase& database)
{
    ZipWriter zip;
    zip.add(QStringLiteral("database.json"), encodeDatabaseInParts(database));
    writePrivateFileAtomically(path, zip.archiveData());
}

void pruneStampedBackups(const QString& folder, const QString& fileTitle, qint64 keep)
{
    using namespace backup_files;
    // The whole name must have the backup form, so that the backups of a
    // database whose title merely begins with this one are never counted.
    const QRegularExpression pattern(QLatin1Char('^') + QRegularExpression::escape(fileTitle) + QLatin1Char('-')
                                     + stampPattern + QStringLiteral("\\.qvlbak$"));
    deleteAllButNewest(matchingFiles(folder, pattern, true), keep);
}

// ----- automatic backups --------------------------------------------------------------------

bool AutoBackupPreferences::enabled()
{
    const QVariant v = UserDefaults::standard().value(backup_files::autoBackupEnabledKey);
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

qint64 AutoBackupPreferences::intervalMinutes()
{
    const qint64 minutes = UserDefaults::standard().integerValue(backup_files::autoBackupIntervalKey, 10);
    return minutes < 1 ? 10 : minutes;
}

qint64 AutoBackupPreferences::keep()
{
    const qint64 keep = UserDefaults::standard().integerValue(backup_files::autoBackupKeepKey, 20);
    return keep < 1 ? 20 : keep;
}

QString AutoBackupJob::write() const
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
    FileBytes json;
    try {
        json = encodeDatabaseInParts(db);
    } catch (const Error& e) {
        throw AutoBackupError(QStringLiteral("encode"), e.title(), e.detail());
    }
    QByteArray archive;
    try {
        ZipWriter zip;
        zip.add(QStringLiteral("database.json"), json);
        // The parts go once compressed, before the archive is laid out.
        json = FileBytes();
        zip.add(QStringLiteral("README.txt"), readme);
        archive = zip.archiveData();
    } catch (const ZipWriteError& e) {
        throw AutoBackupError(QStringLiteral("zip#%1").arg(int(e.kind())), e.title(), e.detail());
    }
    try {
        writeIntoStoreFolder(path, archive);
    } catch (const Error& e) {
        throw AutoBackupError(backup_files::writeCause(path, e), e.title(), e.detail());
    }
    pruneAutoBackups(folder, title, keep);
    return path;
}

void pruneAutoBackups(const QString& folder, const QString& title, qint64 keep)
{
    using namespace backup_files;
    const QString head = QLatin1Char('^') + QRegularExpression::escape(title) + QStringLiteral(" \\(");
    const QString tail = QLatin1Char(' ') + stampPattern + QStringLiteral("\\)\\.qvlbak$");
    // Backups of never-saved work form a group of their own: every never-saved
    // database is titled alike, and the timer's backups of one must not push
    // out the filed work of others.
    deleteAllButNewest(matchingFiles(folder, QRegularExpression(head + QStringLiteral("(auto|after import)") + tail),
                                     false),
                       keep);
    deleteAllButNewest(matchingFiles(folder, QRegularExpression(head + QStringLiteral("unsaved") + tail), false), keep);
}

bool fileUnsavedWorkAsAutoBackup(const QString& path, const QString& title, const QString& folder)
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

// ----- what a backup holds ------------------------------------------------------------------

BackupCheck checkBackup(const QString& path)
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

CheckedBackups findBackupsOfDamagedFile(const QString& path, const QString& currentFolder)
{
    using namespace backup_files;
    const QString title = safeFileTitle(QFileInfo(path).completeBaseName());
    const DamagedDocumentHints hints = damagedDocumentHints(path);
    const std::optional<QUuid> id = hints.id;
    const QStringList folders = backupSearchFolders(hints.backupFolders, currentFolder);
    const QString idMark =
        id ? QStringLiteral(" [") + id->toString(QUuid::WithoutBraces).toUpper().left(8) + QLatin1Char(']') : QString();
    QStringList candidates;
    for (const QString& folder : folders) {
        const QFileInfoList items = QDir(folder).entryInfoList({QStringLiteral("*.qvlbak")}, QDir::Files);
        for (const QFileInfo& item : items) {
            const QString name = item.fileName();
            const bool matches = id ? name.contains(idMark)
                                    : name.startsWith(title + QLatin1String(" ["))
                    || name.startsWith(title + QLatin1String(" (")) || name.startsWith(title + QLatin1Char('-'));
            if (matches && isPlainFile(item.absoluteFilePath()))
                candidates << item.absoluteFilePath();
        }
    }
    sortNewestModifiedFirst(candidates);
    CheckedBackups checked;
    for (const QString& candidate : std::as_const(candidates)) {
        BackupCheck check = checkBackup(candidate);
        // Another database that merely shares eight digits of the ID is not
        // this one's backup.
        if (check.readable && id && check.databaseID != id)
            continue;
        const bool found = check.readable;
        checked.emplace_back(candidate, std::move(check));
        if (found)
            break;
    }
    return checked;
}

} // namespace qvl
