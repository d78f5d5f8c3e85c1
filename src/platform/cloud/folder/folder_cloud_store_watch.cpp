#include "platform/cloud/folder/folder_cloud_store.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_cloud_store_watch.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_waiting.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace qvl {

namespace folder_cloud_store_watch {
namespace {

using namespace folder_cloud_store;

qint64 sizeOf(const QString& path)
{
    const auto st = lstatOf(path);
    return st ? qint64(st->st_size) : -1;
}

// Whether the zone holds record files of this computer's own (or of an ID
// it gave up): nobody else writes those again when a service loses them,
// so their folder is followed even while no file is waited for there.
bool holdsOwnFiles(const FolderCloudStore& store, const FolderIndex& index, const QString& name)
{
    const auto read = index.zoneIndexes.find(name);
    if (read == index.zoneIndexes.end())
        return false;
    const auto& logs = read->second.logs;
    if (logs.count(ownLog(changesLogPrefix, store.computerID())))
        return true;
    return std::any_of(index.formerWriters.begin(), index.formerWriters.end(),
                       [&logs](const QString& former) { return logs.count(ownLog(changesLogPrefix, former)) > 0; });
}

// The sizes of one zone's change logs and of the record files it still
// waits for (see `logSizesOf`), into `sizes`; under the index's mutex.
void zoneSizesOf(const FolderCloudStore& store, const FolderIndex& index, const QString& name,
                 std::map<QString, qint64>& sizes, std::size_t& partial)
{
    const QString folder = store.zoneFolder(name);
    const auto read = index.zoneIndexes.find(name);
    for (const QString& log : followedLogs(folder, legacyChangesLog, changesLogPrefix,
                                           read == index.zoneIndexes.end() ? nullptr : &read->second.logs))
        sizes[folder + QLatin1Char('/') + log] = sizeOf(folder + QLatin1Char('/') + log);
    const auto& zones = waitingOf(store.root()).zones;
    const auto waiting = zones.find(name);
    const bool waits = waiting != zones.end() && !waiting->second.missing.empty();
    if (!waits && !holdsOwnFiles(store, index, name))
        return;
    const QString records = folder + QStringLiteral("/records");
    const FileLook look = lookAt(records);
    sizes[records] = look.exists ? look.modified : -1;
    if (!waits)
        return;
    for (const auto& [record, missing] : waiting->second.missing) {
        if (missing.look.exists && partial++ < maxWatchedPartialFiles)
            sizes[missing.path] = sizeOf(missing.path);
    }
}

} // namespace
} // namespace folder_cloud_store_watch

namespace folder_cloud_store {

// The sizes of the logs now (each writer's database log and zone change
// logs) and of the record files still waited for. A watcher compares them
// to tell a peer's writes from ours. `onlyZones`: the environment folder and
// those zones' files alone.
// `databaseOnly`: the environment folder and the database logs alone.
std::map<QString, qint64> logSizesOf(const FolderCloudStore& store, const std::vector<QString>* onlyZones,
                                     bool databaseOnly)
{
    std::map<QString, qint64> sizes;
    const QString root = store.root();
    sizes[root] = QFileInfo(root).isDir() ? 0 : -1;
    if (sizes[root] < 0)
        return sizes;
    const auto index = indexOf(root);
    const std::lock_guard lock(index->mutex);
    if (onlyZones) {
        for (const QString& zone : *onlyZones) {
            std::size_t partial = 0;
            folder_cloud_store_watch::zoneSizesOf(store, *index, zone, sizes, partial);
        }
        return sizes;
    }
    // The zone list as the operation read it, or a moment ago: the writers'
    // database logs are read once per round, not again for their sizes
    // (which show a line come since all the same, and a zone new since
    // shows as news after the operation).
    refreshZonesUnlessFresh(*index, root);
    for (const QString& name : followedLogs(root, legacyDatabaseLog, databaseLogPrefix, &index->logs))
        sizes[root + QLatin1Char('/') + name] = folder_cloud_store_watch::sizeOf(root + QLatin1Char('/') + name);
    if (databaseOnly)
        return sizes;
    for (const auto& [name, state] : index->zones) {
        if (state.deleted || !store.looksAt(name))
            continue;
        const QString folder = store.zoneFolder(name);
        const auto read = index->zoneIndexes.find(name);
        for (const QString& log : followedLogs(folder, legacyChangesLog, changesLogPrefix,
                                               read == index->zoneIndexes.end() ? nullptr : &read->second.logs))
            sizes[folder + QLatin1Char('/') + log] = folder_cloud_store_watch::sizeOf(folder + QLatin1Char('/') + log);
        if (folder_cloud_store_watch::holdsOwnFiles(store, *index, name)) {
            const FileLook records = lookAt(folder + QStringLiteral("/records"));
            sizes[folder + QStringLiteral("/records")] = records.exists ? records.modified : -1;
        }
    }
    // A record file that arrives shows in its folder; one written in place
    // (a service bringing it in parts) only in its own size.
    std::size_t partial = 0;
    for (const auto& [zone, waiting] : waitingOf(root).zones) {
        if (waiting.missing.empty() || !store.looksAt(zone))
            continue;
        const QString records = store.zoneFolder(zone) + QStringLiteral("/records");
        const FileLook folder = lookAt(records);
        sizes[records] = folder.exists ? folder.modified : -1;
        for (const auto& [name, missing] : waiting.missing) {
            if (missing.look.exists && partial++ < maxWatchedPartialFiles)
                sizes[missing.path] = folder_cloud_store_watch::sizeOf(missing.path);
        }
    }
    return sizes;
}

// By zone, how many records the logs name whose files have not arrived;
// under the index's mutex.
qsizetype waitingCountIn(const QString& root, const FolderIndex& index, const QString& zoneName)
{
    const auto& zones = waitingOf(root).zones;
    const auto waiting = zones.find(zoneName);
    const auto state = index.zones.find(zoneName);
    if (waiting == zones.end() || waiting->second.missing.empty() || state == index.zones.end()
        || state->second.deleted || state->second.epoch != waiting->second.epoch)
        return 0;
    return qsizetype(waiting->second.missing.size());
}

} // namespace folder_cloud_store

bool othersWroteBetween(const FolderLogSizes& sizes, const QString& writer)
{
    const QString ownChanges = folder_cloud_store::ownLog(folder_cloud_store::changesLogPrefix, writer);
    const QString ownDatabase = folder_cloud_store::ownLog(folder_cloud_store::databaseLogPrefix, writer);
    const auto isOwn = [&](const QString& path) {
        const QString name = QFileInfo(path).fileName();
        return name == ownChanges || name == ownDatabase;
    };
    const auto sizeIn = [](const std::map<QString, qint64>& sizes, const QString& path) {
        const auto it = sizes.find(path);
        return it == sizes.end() ? std::optional<qint64>() : std::optional(it->second);
    };
    std::set<QString> paths;
    for (const auto& [path, size] : sizes.before)
        paths.insert(path);
    for (const auto& [path, size] : sizes.after)
        paths.insert(path);
    for (const QString& path : paths) {
        const auto before = sizeIn(sizes.before, path);
        const auto after = sizeIn(sizes.after, path);
        if (!before && (path.endsWith(QLatin1String(".rec")) || path.endsWith(QLatin1String("/records"))))
            continue;
        const qint64 was = before.value_or(-1);
        const qint64 now = after.value_or(-1);
        if (was == now)
            continue;
        if (isOwn(path) && now > was)
            continue;
        // A records folder changed by the operation's own saves (its zone's
        // own log grew with them) is no peer's doing; one changed otherwise
        // may be a service taking files away, which this computer writes
        // again.
        if (path.endsWith(QLatin1String("/records"))) {
            const QString ownLog = path.chopped(int(qstrlen("records"))) + ownChanges;
            const auto logBefore = sizeIn(sizes.before, ownLog);
            const auto logAfter = sizeIn(sizes.after, ownLog);
            if (logAfter && logAfter.value_or(-1) > logBefore.value_or(-1))
                continue;
        }
        return true;
    }
    return false;
}

QStringList FolderCloudStore::watchedFiles() const
{
    // The folders too: a log that is not there yet shows up as a change of
    // its folder, and a record file a log named shows up in its own. Read
    // without the lock: a line being written is not yet a line, and the
    // next change brings it.
    QStringList files;
    if (m_place.root.isEmpty())
        return files;
    if (!QFileInfo(m_place.root).isDir()) {
        // Not there yet: its making shows up in the chosen folder.
        if (QFileInfo(m_place.folder).isDir())
            files << m_place.folder;
        return files;
    }
    files << m_place.root;
    try {
        folder_cloud_store::requireNoLinksBelow(m_place.folder, m_place.root + QStringLiteral("/zones"));
        const auto index = folder_cloud_store::indexOf(m_place.root);
        const std::lock_guard lock(index->mutex);
        // The zones as the operation before read them, when that was a
        // moment ago.
        folder_cloud_store::refreshZonesUnlessFresh(*index, m_place.root);
        for (const QString& log : folder_cloud_store::followedLogs(m_place.root, folder_cloud_store::legacyDatabaseLog,
                                                                   folder_cloud_store::databaseLogPrefix, &index->logs))
            files << m_place.root + QLatin1Char('/') + log;
        bool zonesFolderToo = false;
        for (const auto& [name, state] : index->zones) {
            if (state.deleted || !looksAt(name))
                continue;
            const QString folder = zoneFolder(name);
            folder_cloud_store::requireZoneFolders(m_place, folder, true);
            if (!QFileInfo(folder).isDir()) {
                // Moved away (a service that puts it back later): its coming
                // back shows up in the zones folder alone.
                zonesFolderToo = true;
                continue;
            }
            files << folder;
            const auto read = index->zoneIndexes.find(name);
            for (const QString& log : folder_cloud_store::followedLogs(
                     folder, folder_cloud_store::legacyChangesLog, folder_cloud_store::changesLogPrefix,
                     read == index->zoneIndexes.end() ? nullptr : &read->second.logs))
                files << folder + QLatin1Char('/') + log;
            // Own record files a service takes away show in their folder
            // alone: no log changes with them.
            if (folder_cloud_store_watch::holdsOwnFiles(*this, *index, name)
                && QFileInfo(folder + QStringLiteral("/records")).isDir())
                files << folder + QStringLiteral("/records");
        }
        // The folders of record files waited for, where they arrive, and
        // those seen in part, which a service may write whole in place.
        std::size_t partial = 0;
        for (const auto& [zone, waiting] : folder_cloud_store::waitingOf(m_place.root).zones) {
            if (waiting.missing.empty() || !folder_cloud_store::zoneExists(*index, zone) || !looksAt(zone))
                continue;
            const QString records = zoneFolder(zone) + QStringLiteral("/records");
            if (QFileInfo(records).isDir())
                files << records;
            for (const auto& [name, missing] : waiting.missing) {
                if (missing.look.exists && partial++ < folder_cloud_store::maxWatchedPartialFiles)
                    files << missing.path;
            }
        }
        if (zonesFolderToo && QFileInfo(m_place.root + QStringLiteral("/zones")).isDir())
            files << m_place.root + QStringLiteral("/zones");
    } catch (const CloudError&) {
    }
    return files;
}

void FolderCloudStore::setLookedAtZones(std::optional<std::set<QString>> zones)
{
    m_lookedAtZones = zones ? std::make_shared<const std::set<QString>>(std::move(*zones)) : nullptr;
}

QStringList FolderCloudStore::watchedFilesOfZone(const QString& zoneName) const
{
    QStringList files;
    if (m_place.root.isEmpty())
        return files;
    try {
        folder_cloud_store::requireNoLinksBelow(m_place.folder, m_place.root + QStringLiteral("/zones"));
        const auto index = folder_cloud_store::indexOf(m_place.root);
        const std::lock_guard lock(index->mutex);
        if (!folder_cloud_store::zoneExists(*index, zoneName))
            return files;
        const QString folder = zoneFolder(zoneName);
        folder_cloud_store::requireZoneFolders(m_place, folder, true);
        if (!QFileInfo(folder).isDir()) {
            // Moved away: its coming back shows up in the zones folder.
            if (QFileInfo(m_place.root + QStringLiteral("/zones")).isDir())
                files << m_place.root + QStringLiteral("/zones");
            return files;
        }
        files << folder;
        const auto read = index->zoneIndexes.find(zoneName);
        for (const QString& log :
             folder_cloud_store::followedLogs(folder, folder_cloud_store::legacyChangesLog,
                                              folder_cloud_store::changesLogPrefix,
                                              read == index->zoneIndexes.end() ? nullptr : &read->second.logs))
            files << folder + QLatin1Char('/') + log;
        const auto& zones = folder_cloud_store::waitingOf(m_place.root).zones;
        const auto waiting = zones.find(zoneName);
        const bool waits = waiting != zones.end() && !waiting->second.missing.empty();
        const QString records = folder + QStringLiteral("/records");
        if ((waits || folder_cloud_store_watch::holdsOwnFiles(*this, *index, zoneName)) && QFileInfo(records).isDir())
            files << records;
        if (waits) {
            std::size_t partial = 0;
            for (const auto& [name, missing] : waiting->second.missing) {
                if (missing.look.exists && partial++ < folder_cloud_store::maxWatchedPartialFiles)
                    files << missing.path;
            }
        }
    } catch (const CloudError&) {
    }
    return files;
}

std::map<QString, qsizetype> FolderCloudStore::waitingCounts() const
{
    std::map<QString, qsizetype> counts;
    if (m_place.root.isEmpty())
        return counts;
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    for (const auto& [zone, waiting] : folder_cloud_store::waitingOf(m_place.root).zones) {
        if (waiting.missing.empty())
            continue;
        // A zone deleted (or made again) since waits for nothing.
        const auto state = index->zones.find(zone);
        if (state != index->zones.end() && !state->second.deleted && state->second.epoch == waiting.epoch)
            counts[zone] = qsizetype(waiting.missing.size());
    }
    return counts;
}

qsizetype FolderCloudStore::waitingCountOf(const QString& zoneName) const
{
    if (m_place.root.isEmpty())
        return 0;
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    return folder_cloud_store::waitingCountIn(m_place.root, *index, zoneName);
}

std::map<QString, FolderNeverComing> FolderCloudStore::neverComing(const std::vector<QString>* zones) const
{
    std::map<QString, FolderNeverComing> out;
    if (m_place.root.isEmpty())
        return out;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 waited = folder_cloud_store::neverComingAfterSeconds();
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    for (const auto& [zone, waiting] : folder_cloud_store::waitingOf(m_place.root).zones) {
        if (waiting.missing.empty() || (zones && std::find(zones->begin(), zones->end(), zone) == zones->end()))
            continue;
        const auto state = index->zones.find(zone);
        if (state == index->zones.end() || state->second.deleted || state->second.epoch != waiting.epoch)
            continue;
        const QString folder = zoneFolder(zone);
        // When each writer's log was last written: looked at once per log,
        // for a bounded number of logs.
        std::map<QString, std::optional<qint64>> lastWriteOf;
        FolderNeverComing never;
        for (const auto& [name, missing] : waiting.missing) {
            // A file seen in part is on its way.
            if (missing.look.exists || now - missing.since < waited)
                continue;
            auto it = lastWriteOf.find(missing.log);
            if (it == lastWriteOf.end()) {
                if (lastWriteOf.size() >= 64)
                    continue;
                const auto st = folder_cloud_store::lstatOf(folder + QLatin1Char('/') + missing.log);
                it = lastWriteOf.emplace(missing.log, st ? std::optional(qint64(st->st_mtime)) : std::nullopt).first;
            }
            if (it->second && now - *it->second < folder_cloud_store::formerLogQuietSeconds)
                continue;
            ++never.count;
            if (never.records.size() < 3)
                never.records << name.left(80);
            const QString writer = folder_cloud_store::writerOfLog(missing.log, folder_cloud_store::legacyChangesLog,
                                                                   folder_cloud_store::changesLogPrefix)
                                       .value_or(QString());
            if (!writer.isEmpty() && !never.writers.contains(writer) && never.writers.size() < 3)
                never.writers << writer;
            if (it->second)
                never.lastWritten = std::max(never.lastWritten, *it->second);
        }
        if (never.count > 0)
            out[zone] = std::move(never);
    }
    return out;
}

std::pair<QStringList, qsizetype> FolderCloudStore::unreadableLogs() const
{
    std::pair<QStringList, qsizetype> out;
    if (m_place.root.isEmpty())
        return out;
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    for (const auto& [zone, read] : index->zoneIndexes) {
        if (!looksAt(zone))
            continue;
        for (const QString& name : read.unreadableLogs) {
            ++out.second;
            if (out.first.size() < 3)
                out.first << zoneFolder(zone) + QLatin1Char('/') + name;
        }
    }
    return out;
}

std::map<QString, qint64> FolderCloudStore::logSizes() const
{
    try {
        if (m_place.root.isEmpty())
            return {};
        folder_cloud_store::requireNoLinksBelow(m_place.folder, m_place.root + QStringLiteral("/zones"));
        return folder_cloud_store::logSizesOf(*this);
    } catch (const CloudError&) {
        return {};
    }
}

} // namespace qvl
