#include "app/incoming_files.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qvl {

bool isInTrashFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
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

QStringList acceptedIncomingFiles(const QStringList& paths)
{
    QStringList accepted;
    for (const QString& path : paths) {
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
            continue;
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable() || isInTrashFolder(path))
            continue;
        accepted.append(QDir::cleanPath(info.absoluteFilePath()));
    }
    return accepted;
}

} // namespace qvl
