#pragma once

// What tests of the shared-folder backend look for in its folder.

#include <QCryptographicHash>
#include <QDir>
#include <QString>

namespace qvl::test {

// The newest file `computerID` wrote for the record `name` in a zone
// folder ("records/<hash>-<computer>-<counter>.rec"); a path that is not
// there when it wrote none.
inline QString newestRecordFile(const QString& zoneFolder, const QString& name, const QString& computerID)
{
    const QString records = zoneFolder + QStringLiteral("/records/");
    const QString prefix =
        QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex())
        + QLatin1Char('-') + computerID + QLatin1Char('-');
    QString newest = prefix + QStringLiteral("0.rec");
    qint64 newestCounter = -1;
    const QStringList files =
        QDir(records).entryList({prefix + QStringLiteral("*.rec")}, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& file : files) {
        bool ok = false;
        const qint64 counter = file.mid(prefix.size(), file.size() - prefix.size() - 4).toLongLong(&ok);
        if (ok && counter > newestCounter) {
            newestCounter = counter;
            newest = file;
        }
    }
    return records + newest;
}

} // namespace qvl::test
