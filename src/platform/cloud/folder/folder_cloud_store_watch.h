#pragma once

// What the store measures of the folder for its watcher: the sizes of the
// logs and of the record files waited for, taken before and after an
// operation, and how many files a zone waits for.

#include "platform/cloud/folder/folder_cloud_store.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_waiting.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

namespace qvl::folder_cloud_store {

// The sizes of the logs now (each writer's database log and zone change
// logs) and of the record files still waited for. A watcher compares them
// to tell a peer's writes from ours. `onlyZones`: the environment folder and
// those zones' files alone.
// `databaseOnly`: the environment folder and the database logs alone.
std::map<QString, qint64> logSizesOf(const FolderCloudStore& store, const std::vector<QString>* onlyZones = nullptr,
                                     bool databaseOnly = false);

// By zone, how many records the logs name whose files have not arrived;
// under the index's mutex.
qsizetype waitingCountIn(const QString& root, const FolderIndex& index, const QString& zoneName);

// Takes the sizes before and after one operation, both under its lock.
class SizesTaken {
public:
    // `zones`: the zones a fetch reads, when the caller asked for their
    // sizes alone.
    SizesTaken(const FolderCloudStore& store, FolderLogSizes* sizes, const std::vector<QString>* zones = nullptr)
        : m_store(store), m_sizes(sizes), m_zones(sizes && sizes->zoneOnly ? zones : nullptr)
    {
        if (m_sizes)
            m_sizes->before = logSizesOf(m_store, m_zones, m_sizes->databaseOnly);
    }
    ~SizesTaken()
    {
        if (m_sizes) {
            try {
                m_sizes->after = logSizesOf(m_store, m_zones, m_sizes->databaseOnly);
                m_sizes->othersWrote = othersWroteBetween(*m_sizes, m_store.computerID());
                // A file found missing or in part that changed since it was
                // read is news, though the sizes after already show it.
                for (const auto& [path, look] : m_waitedFor)
                    m_sizes->othersWrote = m_sizes->othersWrote || !(lookAt(path) == look);
            } catch (const CloudError&) {
                m_sizes->after.clear();
            }
        }
    }
    // A record file the operation found not there whole, as it found it.
    void waitFor(const QString& path, const FileLook& look)
    {
        if (m_sizes)
            m_waitedFor.emplace_back(path, look);
    }
    SizesTaken(const SizesTaken&) = delete;
    SizesTaken& operator=(const SizesTaken&) = delete;

private:
    const FolderCloudStore& m_store;
    FolderLogSizes* m_sizes;
    const std::vector<QString>* m_zones;
    std::vector<std::pair<QString, FileLook>> m_waitedFor;
};

} // namespace qvl::folder_cloud_store
