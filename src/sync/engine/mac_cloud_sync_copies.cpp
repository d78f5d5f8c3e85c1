// The user's answers about kept versions: putting a conflict copy back,
// deleting one or all of a kind, and restoring a dataset whose data here
// could not be read completely from what the ledger holds.

#include "sync/engine/mac_cloud_sync.h"

#include "platform/async/files_queue.h"
#include "sync/engine/adapter_calls.h"

#include <QDir>
#include <QFileInfo>

namespace qvl {

Task<void> MacCloudSync::putBack(ConflictCopy copy)
{
    buildAdapters();
    bool restored = false;
    const auto adapterIt = m_adapters.find(copy.dataset);
    if (adapterIt != m_adapters.end()) {
        std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
        const QDir conflicts(QDir(m_files.currentFolder()).filePath(QStringLiteral("Conflicts")));
        const QString path = conflicts.filePath(ConflictCopyStore::payloadFileName(copy.id));
        const QString basePath = conflicts.filePath(ConflictCopyStore::baseFileName(copy.id));
        // Read on the files queue, after every earlier write of a copy, while
        // the main thread goes on.
        auto payload = std::make_shared<std::optional<QByteArray>>();
        auto base = std::make_shared<std::optional<QByteArray>>();
        m_files.filesQueue().async([path, basePath, payload, base] {
            *payload = readLZFSEFile(path);
            if (QFileInfo::exists(basePath))
                *base = readLZFSEFile(basePath);
        });
        co_await idle(m_files.filesQueue());
        // A copy kept by a merge brings back only what it changed; any other
        // copy comes back whole.
        if (*payload)
            restored = *base ? adapter->restoreChanges(**payload, **base) : adapter->restore(**payload);
    }
    if (restored) {
        ++m_generations[copy.dataset];
        deleteConflictCopy(copy.id);
        noteLocalChange({copy.dataset});
        co_return;
    }
    SyncNotice notice;
    notice.title = QStringLiteral("Couldn't Put It Back");
    notice.message = QStringLiteral("This saved version couldn't be read.");
    notice.date = m_scheduler.currentDateTime();
    setNotice(notice);
}

void MacCloudSync::deleteConflictCopy(const QUuid& id)
{
    ConflictCopyList remaining = m_conflictCopies;
    remaining.removeIf([&id](const ConflictCopy& copy) { return copy.id == id; });
    publish(m_conflictCopies, remaining, &MacCloudSync::conflictCopiesChanged);
    m_conflictStore.remove(id, remaining);
}

void MacCloudSync::deleteAllConflictCopies(bool justInCase)
{
    QList<QUuid> ids;
    for (const ConflictCopy& copy : std::as_const(m_conflictCopies)) {
        if (copy.justInCase == justInCase)
            ids << copy.id;
    }
    if (ids.isEmpty())
        return;
    ConflictCopyList remaining = m_conflictCopies;
    remaining.removeIf([justInCase](const ConflictCopy& copy) { return copy.justInCase == justInCase; });
    publish(m_conflictCopies, remaining, &MacCloudSync::conflictCopiesChanged);
    m_conflictStore.remove(ids, remaining);
}

void MacCloudSync::restoreFromICloud(SyncDataset dataset)
{
    const auto adapterIt = m_adapters.find(dataset);
    if (adapterIt == m_adapters.end())
        return;
    std::shared_ptr<CloudSyncAdapter> adapter = adapterIt->second;
    ++m_generations[dataset];
    const SyncLedger known = ledger(dataset);
    std::set<QString> keys;
    for (const auto& [key, entry] : known.entries) {
        if (!known.deleting.contains(key))
            keys.insert(key);
    }
    const qint64 written = reapplyOrZero(*adapter, keys, known, false);
    clearUnreadableHold(dataset);
    noteLocalChange({dataset});
    SyncNotice notice;
    notice.title = QStringLiteral("Restored from iCloud");
    notice.message = QString::number(written) + QLatin1Char(' ') + noun(dataset, written)
        + QStringLiteral(" came back from iCloud.");
    notice.date = m_scheduler.currentDateTime();
    setNotice(notice);
}

} // namespace qvl
