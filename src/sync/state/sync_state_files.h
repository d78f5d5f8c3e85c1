#pragma once

// The sync state folder of each database, and the one serial queue on which
// every read, write and removal of its files runs. Below the root
// ("CloudSync" in the application's data folder): "unbound" while no
// database is bound, and one folder per database, named by its ID (with
// "-Development" for the development environment), holding "meta.json",
// "ledger-<dataset>.plist", "engine-state.json", "Conflicts", "adapters"
// and "Outgoing".
//
// These folders hold athletes' names and results of minors: folders are
// created readable by their owner only, files likewise before they take
// their name, and a symbolic link standing in for either is refused.
//
// One object per engine, so two engines in one process keep apart; the queue
// is shared. Operations take a copy of their values and of the current
// folder when called, so later changes do not redirect work already queued.

#include "platform/async/files_queue.h"
#include "platform/serial_queue.h"
#include "sync/state/state_file_reading.h"
#include "sync/state/sync_ledger.h"
#include "sync/state/sync_meta.h"
#include "sync/wire/sync_dataset.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace qvl {

struct LoadedSyncState {
    SyncMeta meta; // the default meta when "meta.json" is missing or unreadable
    std::map<SyncDataset, SyncLedger> ledgers; // only those that could be read
    // The cloud backend's saved state, handed back as it was written.
    std::optional<QByteArray> engineState;
};

class SyncStateFiles {
public:
    // `rootFolder` empty: there is no application data folder; saves then
    // print their failure line and reads give defaults.
    explicit SyncStateFiles(SerialQueue& filesQueue, QString rootFolder = defaultRootFolder());
    // The application's: the one sync files queue, under the default root.
    SyncStateFiles() : SyncStateFiles(syncFilesQueue()) {}

    // "CloudSync" in the application's data folder; empty when there is none.
    static QString defaultRootFolder();

    const QString& rootFolder() const { return m_root; }
    QString unboundFolder() const;
    QString folder(const QUuid& databaseID) const;
    SerialQueue& filesQueue() const { return m_queue; }

    QString currentFolder() const;
    void setCurrentFolder(const QString& folder);

    void saveMeta(const SyncMeta& meta);
    void saveLedger(const SyncLedger& ledger, SyncDataset dataset);
    void saveEngineState(const QByteArray& state);

    // Reads the folder on the queue and hands the result to `completion`, on
    // the queue.
    void load(const QString& folder, std::function<void(LoadedSyncState)> completion);
    // The reading itself, on the calling thread.
    static LoadedSyncState readFolder(const QString& folder);

    // Removes the meta, the engine state, the ledgers and "Outgoing" of the
    // current folder; "Conflicts" and "adapters" stay.
    void removeAll();
    void removeFolder(const QUuid& databaseID);
    // `completion` runs on the queue after every operation queued before.
    void drainFileQueue(std::function<void()> completion);
    void removeItemAsync(const QString& path);
    // Removes a file or folder (a symbolic link itself, never what it leads
    // to); errors, a missing entry among them, are ignored.
    static void removeItemIgnoringErrors(const QString& path);

    // On the queue: creates the missing folders of the file and writes it
    // atomically; on failure one diagnostic line, "could not save <file
    // name>: <error>". No bytes: nothing is written or reported.
    void writeStateFile(const std::optional<QByteArray>& bytes, const QString& path) const
    {
        writeStateFile(m_root, bytes, path);
    }
    // The same for queued work, which keeps a copy of the root rather than a
    // reference to this object.
    static void writeStateFile(const QString& root, const std::optional<QByteArray>& bytes, const QString& path);

    static QString ledgerFileName(SyncDataset dataset);

private:
    // Ledger writes waiting on the queue. A write that a later one of the
    // same file makes moot, with no other work of this object queued between
    // the two, is skipped: a large ledger takes seconds to encode, and saves
    // asked for faster than that would otherwise pile up on the queue and
    // hold back every read behind them. The file ends the same.
    struct LedgerWrites {
        std::mutex mutex;
        quint64 serial = 0;
        // Other work queued by this object so far.
        quint64 others = 0;
        // The path to the serial of its latest write and the count of other
        // work when it was queued.
        std::map<QString, std::pair<quint64, quint64>> latest;
    };
    // Queues work other than a write of another file, counting it.
    void queue(std::function<void()> work);

    SerialQueue& m_queue;
    QString m_root;
    mutable std::mutex m_mutex;
    QString m_current;
    std::shared_ptr<LedgerWrites> m_ledgerWrites = std::make_shared<LedgerWrites>();
};

} // namespace qvl
