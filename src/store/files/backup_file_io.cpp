// The temporaries of earlier saves that were never put in place, and the
// files the store writes into its own folders.

#include "store/files/backup_file_io.h"

#include "platform/error.h"
#include "platform/first_frame_hold.h"
#include "store/files/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QStringList>
#include <QSysInfo>

#include <QThread>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <pwd.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace qvl {

namespace backup_file_io {
namespace {

// Whether the bytes of an earlier version's temporary hold a document of
// the database named: parsed whole and compared, or, cut short by the end
// of the save, a document's start that names no other database.
bool holdsThisDatabase(const QByteArray& bytes, const QString& databaseID, const QString& databaseName)
{
    if (!bytes.startsWith("{\""))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError) {
        const QJsonObject root = document.object();
        if (!document.isObject() || !root.contains(QLatin1String("schemaVersion")))
            return false;
        const QString id = root.value(QLatin1String("databaseID")).toString().toUpper();
        if (!databaseID.isEmpty())
            return id == databaseID;
        return id.isEmpty() && root.value(QLatin1String("name")).toString() == databaseName;
    }
    static const QRegularExpression idMember(QStringLiteral("\"databaseID\":\"([0-9A-Fa-f-]{36})\""));
    const QRegularExpressionMatch named = idMember.match(QString::fromLatin1(bytes));
    return !named.hasMatch() || named.captured(1).toUpper() == databaseID;
}

} // namespace
} // namespace backup_file_io

QStringList earlierSaveTemporaries(const QString& documentPath)
{
    QStringList found;
    const QFileInfo document(documentPath);
    const QDateTime documentModified = document.lastModified();
    if (!documentModified.isValid())
        return found;
    // The six letters of the older writer's names are drawn at random from
    // both cases: a name of one case only is a word, a user's.
    static const QRegularExpression random(QStringLiteral("^[A-Za-z]{6}$"));
    const QString prefix = document.fileName() + QLatin1Char('.');
    const QFileInfoList items = QDir(document.absolutePath()).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& item : items) {
        const QString tail = item.fileName().mid(prefix.size());
        if (!item.fileName().startsWith(prefix) || !random.match(tail).hasMatch() || tail == tail.toLower()
            || tail == tail.toUpper() || !isPlainFile(item.absoluteFilePath()))
            continue;
        const QDateTime modified = item.lastModified();
        if (modified.isValid() && modified <= documentModified)
            found << item.absoluteFilePath();
    }
    return found;
}

QStringList fileAwayEarlierSaveTemporaries(const QStringList& copies, const QString& documentPath,
                                           const QString& databaseID, const QString& databaseName,
                                           const QString& folder)
{
    QStringList filed;
    if (!folderWriteProblem(folder).isEmpty())
        return filed;
    const QString baseName = QFileInfo(documentPath).completeBaseName();
    for (const QString& copy : copies) {
        try {
            const QByteArray bytes = readFileBounded(copy, maxDatabaseFileBytes);
            if (!backup_file_io::holdsThisDatabase(bytes, databaseID, databaseName))
                continue;
            const QString kept = distinctStampedPath(
                folder, cutToUtf8Bytes(baseName, maxFileTitleBytes) + QStringLiteral(" - left by an interrupted save - "),
                QStringLiteral(".rurozu"), QFileInfo(copy).lastModified());
            writeIntoStoreFolder(kept, bytes);
            if (::unlink(QFile::encodeName(copy).constData()) == 0)
                filed << kept;
            else
                ::unlink(QFile::encodeName(kept).constData());
        } catch (const Error&) {
            // Left where it is; the next open tries again.
        }
    }
    return filed;
}

void writeIntoStoreFolder(const QString& path, const FileBytes& bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    requireUsableFolder(folder);
    // Every file written here is named anew (stamped backups, copies), so a
    // temporary left by an earlier write is not one of this file's: the
    // folder's own are all looked at.
    removeLeftoverTemporaries(folder, QString());
    writePrivateFileAtomically(path, bytes);
}

} // namespace qvl
