/*
 * Creates folders and narrows file permissions to the owner through Qt.
 */
#include "store/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvl {

bool makePrivateFolder(const QString& path)
{
    QDir dir(path);
    const bool existed = dir.exists();
    if (!existed && !QDir().mkpath(path))
        return false;
    if (!existed) {
        // On a folder, the execute permission is what lets its owner reach the files inside.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QFileInfo(path).isDir();
}

void makePrivateFile(const QString& path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace qvl
