#pragma once

// Writers a peer made up in a shared folder, each with a zone of its own: a
// database log naming the zone and a change log in the zone's folder (a
// deletion of a record no one saved). Nothing in them is real data; a
// computer must still look at every one.

#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace qvl::bench {

inline QString madeUpWriter(int n)
{
    return QStringLiteral("%1").arg(n, 32, 16, QLatin1Char('0'));
}

// `count` made-up writers in `store`'s folder; `oneLog`: every zone named by
// the first writer's database log instead of each by its own.
inline void plantMadeUpWriters(const FolderCloudStore& store, int count, bool oneLog = false)
{
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(bytes);
    };
    for (int i = 1; i <= count; ++i) {
        const QString writer = madeUpWriter(i);
        const QString name = QStringLiteral("made up %1").arg(i);
        FolderLogEntry zoneLine;
        zoneLine.op = FolderLogEntry::Op::saveZone;
        zoneLine.name = name;
        zoneLine.epoch = QUuid::createUuid().toString(QUuid::WithoutBraces);
        zoneLine.counter = 1;
        QFile log(store.root() + QStringLiteral("/database-") + (oneLog ? madeUpWriter(1) : writer)
                  + QStringLiteral(".log"));
        if (log.open(QIODevice::Append))
            log.write(encodeFolderLogLine(zoneLine) + '\n');
        FolderLogEntry recordLine;
        recordLine.op = FolderLogEntry::Op::deleteRecord;
        recordLine.name = QStringLiteral("teams_1");
        recordLine.counter = 2;
        writeFile(store.zoneFolder(name) + QStringLiteral("/changes-") + writer + QStringLiteral(".log"),
                  encodeFolderLogLine(recordLine) + '\n');
    }
}

} // namespace qvl::bench
