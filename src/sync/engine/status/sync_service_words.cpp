#include "sync/engine/status/sync_service_words.h"

#include "platform/cloud/cloudkit_web/cloudkit_web_backend.h"

namespace qvl {

const SyncServiceWords& folderServiceWords()
{
    static const SyncServiceWords words{
        true,
        QStringLiteral("folder"),
        QStringLiteral("Folder Sync"),
        QStringLiteral("the sync folder"),
        QStringLiteral("The sync folder"),
        QStringLiteral("the sync folder's"),
        QStringLiteral("the Sync Folder"),
        QStringLiteral("the folder's"),
        QString::fromLatin1(folderSafetyBackupPrefix),
    };
    return words;
}

const SyncServiceWords& iCloudServiceWords()
{
    static const SyncServiceWords words{
        false,
        QString::fromLatin1(cloudKitWebBackendName),
        QStringLiteral("iCloud Sync"),
        QStringLiteral("iCloud"),
        QStringLiteral("iCloud"),
        QStringLiteral("iCloud's"),
        QStringLiteral("iCloud"),
        QStringLiteral("iCloud's"),
        QString::fromLatin1(safetyBackupPrefix),
    };
    return words;
}

const SyncServiceWords& syncServiceWords(const QString& backend)
{
    if (backend.isEmpty() || backend == folderServiceWords().backend)
        return folderServiceWords();
    return iCloudServiceWords();
}

} // namespace qvl
