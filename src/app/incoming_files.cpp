/*
 * Filters paths by their text first and by the file system second, returning cleaned paths and
 * reporting nothing itself. The two list functions share one test of the text but do not depend on
 * each other. A path that exists yet is refused, such as a directory, appears in neither result.
 */
#include "app/incoming_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qvl {

bool isInTrashFolder(const QString& path)
{
    // Cleaning resolves ".." before folder names are compared, so "/a/.Trash/../b" counts as
    // "/a/b", outside the trash.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString homeTrash =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
    // The added slash keeps a sibling such as "Trash2" from matching.
    if (clean.startsWith(homeTrash + QLatin1Char('/')))
        return true;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".Trash") || part.startsWith(QLatin1String(".Trash-")))
            return true;
    }
    return false;
}

namespace {

bool isUsablePath(const QString& path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) && !path.contains(QChar(0));
}

} // namespace

QStringList missingIncomingFiles(const QStringList& paths)
{
    QStringList missing;
    for (const QString& path : paths) {
        // A dangling link counts as missing too: there is no file to open.
        if (isUsablePath(path) && !QFileInfo::exists(path))
            missing.append(QDir::cleanPath(path));
    }
    return missing;
}

QStringList acceptedIncomingFiles(const QStringList& paths)
{
    QStringList accepted;
    for (const QString& path : paths) {
        if (!isUsablePath(path))
            continue;
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable() || isInTrashFolder(path))
            continue;
        accepted.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    return accepted;
}

} // namespace qvl
