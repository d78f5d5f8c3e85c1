#include "store/backup_file_io.h"

#include "platform/error.h"
#include "store/database_store.h"
#include "store/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qvl {

QByteArray readFileBounded(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Could not read the file."),
                    QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.size() > maxBytes)
        throw Error(QStringLiteral("Could not read the file."),
                    QStringLiteral("%1: the file is too large (%2 bytes).")
                        .arg(QDir::toNativeSeparators(path))
                        .arg(file.size()));
    // Read at most one byte past the limit, so a file that grows while it is
    // read is still refused rather than read without bound.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Could not read the file."),
                    QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (bytes.size() > maxBytes)
        throw Error(QStringLiteral("Could not read the file."),
                    QStringLiteral("%1: the file is too large.").arg(QDir::toNativeSeparators(path)));
    return bytes;
}

void writePrivateFileAtomically(const QString& path, const QByteArray& bytes)
{
    DatabaseStore::writeFileAtomically(path, bytes);
    makePrivateFile(path);
}

QString backupTimeStamp(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString utcDescription(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString distinctStampedPath(const QString& folder, const QString& prefix, const QString& suffix,
                            const QDateTime& moment)
{
    QDateTime when = moment;
    // Bounded: a folder holding an hour of names for one second is not worth
    // waiting on; the last candidate is then used as it is.
    for (int i = 0; i < 3600; ++i) {
        const QString path = folder + QLatin1Char('/') + prefix + backupTimeStamp(when) + suffix;
        if (!QFileInfo::exists(path))
            return path;
        when = when.addSecs(1);
    }
    return folder + QLatin1Char('/') + prefix + backupTimeStamp(when) + suffix;
}

} // namespace qvl
