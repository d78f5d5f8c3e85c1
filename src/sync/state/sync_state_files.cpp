#include "sync/state/sync_state_files.h"

#include "platform/cloud/cloud_database.h"
#include "platform/error.h"
#include "platform/memory/freed_memory.h"
#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"
#include "sync/state/sync_diagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace qvl {

namespace {

const QString metaName = QStringLiteral("meta.json");
const QString engineStateName = QStringLiteral("engine-state.json");

// An empty folder (no application data folder) gives a relative path, which
// nothing here reads, writes or removes.
QString fileIn(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

} // namespace

namespace sync_state_files {
namespace {

// The size of a ledger's file past which what its encoding freed is handed
// back once it is written: a trim walks every arena, and a small ledger
// leaves little behind.
constexpr qsizetype largeLedgerBytes = 8 * 1024 * 1024;

} // namespace
} // namespace sync_state_files

SyncStateFiles::SyncStateFiles(SerialQueue& filesQueue, QString rootFolder)
    : m_queue(filesQueue)
    , m_root(rootFolder.isEmpty() ? QString() : QDir::cleanPath(rootFolder))
    , m_current(unboundFolder())
{
}

QString SyncStateFiles::defaultRootFolder()
{
    const QString data = applicationDataFolder();
    if (data.isEmpty())
        return {};
    return data + QStringLiteral("/CloudSync");
}

QString SyncStateFiles::unboundFolder() const
{
    return m_root.isEmpty() ? QString() : m_root + QStringLiteral("/unbound");
}

QString SyncStateFiles::folder(const QUuid& databaseID) const
{
    if (m_root.isEmpty())
        return {};
    QString name = uuidText(databaseID);
    if (cloudKitEnvironment() == u"Development")
        name += QStringLiteral("-Development");
    return m_root + QLatin1Char('/') + name;
}

QString SyncStateFiles::currentFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_current;
}

void SyncStateFiles::setCurrentFolder(const QString& folder)
{
    std::lock_guard lock(m_mutex);
    m_current = folder;
}

QString SyncStateFiles::ledgerFileName(SyncDataset dataset)
{
    return QStringLiteral("ledger-") + rawValue(dataset) + QStringLiteral(".plist");
}

namespace {

void prepareFoldersFor(const QString& root, const QString& file)
{
    const QString parent = QFileInfo(file).path();
    // Every folder from the root down is ours and made private; above the
    // root only what is missing is created (owner-only).
    if (!root.isEmpty() && parent.startsWith(root + QLatin1Char('/'))) {
        preparePrivateFolder(root);
        QString at = root;
        const QStringList steps = parent.mid(root.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            at += QLatin1Char('/') + step;
            preparePrivateFolder(at);
        }
        return;
    }
    preparePrivateFolder(parent);
}

} // namespace

void SyncStateFiles::writeStateFile(const QString& root, const std::optional<QByteArray>& bytes, const QString& path)
{
    if (!bytes)
        return;
    const QString name = QFileInfo(path).fileName();
    try {
        if (!QDir::isAbsolutePath(path))
            throw Error(QStringLiteral("Could not write the file."),
                        QStringLiteral("there is no application data folder."));
        prepareFoldersFor(root, path);
        writeSyncStateFile(path, *bytes);
    } catch (const Error& error) {
        cloudSyncDiagnostic(QStringLiteral("could not save %1: %2").arg(name, error.detail()));
    }
}

void SyncStateFiles::saveMeta(const SyncMeta& meta)
{
    const QString path = fileIn(currentFolder(), metaName);
    m_queue.async([root = m_root, path, meta] { writeStateFile(root, meta.toJSON(), path); });
}

// Work that may read or remove a ledger file, or that waits for the writes
// before it.
void SyncStateFiles::queue(std::function<void()> work)
{
    {
        const std::lock_guard lock(m_ledgerWrites->mutex);
        ++m_ledgerWrites->others;
    }
    m_queue.async(std::move(work));
}

void SyncStateFiles::saveLedger(const SyncLedger& ledger, SyncDataset dataset)
{
    const QString path = fileIn(currentFolder(), ledgerFileName(dataset));
    quint64 serial = 0;
    quint64 others = 0;
    {
        const std::lock_guard lock(m_ledgerWrites->mutex);
        serial = ++m_ledgerWrites->serial;
        others = m_ledgerWrites->others;
        m_ledgerWrites->latest[path] = {serial, others};
    }
    m_queue.async([root = m_root, path, held = ledger, writes = m_ledgerWrites, serial, others]() mutable {
        {
            const std::lock_guard lock(writes->mutex);
            const auto it = writes->latest.find(path);
            if (it != writes->latest.end()) {
                if (it->second.first != serial && it->second.second == others)
                    return;
                if (it->second.first == serial)
                    writes->latest.erase(it);
            }
        }
        // The copy goes with its file, before the memory is handed back: it
        // may hold the last of payloads the engine has let go of since.
        std::optional<QByteArray> bytes = std::exchange(held, SyncLedger()).toPropertyList();
        const qsizetype written = bytes ? bytes->size() : 0;
        writeStateFile(root, bytes, path);
        bytes.reset();
        // Encoding copies every payload the ledger holds (those it keeps
        // set aside too) and then the whole file, mostly in this thread's
        // arena, where the allocator keeps what was freed: after a page
        // that set payloads aside, the save that follows it would leave a
        // copy of them resident until something next handed memory back.
        if (written >= sync_state_files::largeLedgerBytes)
            returnFreedMemoryNow();
    });
}

void SyncStateFiles::saveEngineState(const QByteArray& state)
{
    const QString path = fileIn(currentFolder(), engineStateName);
    m_queue.async([root = m_root, path, state] { writeStateFile(root, state, path); });
}

LoadedSyncState SyncStateFiles::readFolder(const QString& folder)
{
    LoadedSyncState state;
    if (folder.isEmpty())
        return state;
    for (const SyncDataset dataset : allCases<SyncDataset>()) {
        auto bytes = readSyncStateFile(fileIn(folder, ledgerFileName(dataset)));
        if (!bytes)
            continue;
        if (auto ledger = SyncLedger::fromPropertyList(std::move(*bytes)))
            state.ledgers.emplace(dataset, std::move(*ledger));
    }
    if (const auto bytes = readSyncStateFile(fileIn(folder, metaName))) {
        if (auto meta = SyncMeta::fromJSON(*bytes))
            state.meta = std::move(*meta);
    }
    state.engineState = readSyncStateFile(fileIn(folder, engineStateName));
    return state;
}

void SyncStateFiles::load(const QString& folder, std::function<void(LoadedSyncState)> completion)
{
    queue([folder, completion = std::move(completion)] {
        completion(readFolder(folder));
        // Reading a ledger holds its file and the tree read from it, then
        // the tree and the ledger made of it, and frees all but the ledger
        // here: what is kept set aside can be tens of megabytes in each
        // dataset, and the launch goes on to try it again.
        returnFreedMemoryNow();
    });
}

void SyncStateFiles::removeAll()
{
    const QString folder = currentFolder();
    if (folder.isEmpty())
        return;
    queue([folder] {
        removeItemIgnoringErrors(fileIn(folder, metaName));
        removeItemIgnoringErrors(fileIn(folder, engineStateName));
        for (const SyncDataset dataset : allCases<SyncDataset>())
            removeItemIgnoringErrors(fileIn(folder, ledgerFileName(dataset)));
        removeItemIgnoringErrors(fileIn(folder, QStringLiteral("Outgoing")));
    });
}

void SyncStateFiles::removeFolder(const QUuid& databaseID)
{
    const QString path = folder(databaseID);
    if (path.isEmpty())
        return;
    queue([path] { removeItemIgnoringErrors(path); });
}

void SyncStateFiles::drainFileQueue(std::function<void()> completion)
{
    queue(std::move(completion));
}

void SyncStateFiles::removeItemAsync(const QString& path)
{
    queue([path] { removeItemIgnoringErrors(path); });
}

void SyncStateFiles::removeItemIgnoringErrors(const QString& path)
{
    if (!QDir::isAbsolutePath(path) || !entryExists(path))
        return;
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isDir()) {
        QFile::remove(path);
        return;
    }
    QDir(path).removeRecursively();
}

} // namespace qvl
