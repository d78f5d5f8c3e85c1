#include "platform/cloud/folder/folder_cloud_store.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_account.h"
#include "platform/cloud/folder/folder_identity.h"
#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_own_changes.h"
#include "platform/cloud/folder/folder_record_batch.h"
#include "platform/cloud/folder/folder_record_file.h"
#include "platform/cloud/folder/folder_store_dump.h"
#include "platform/cloud/folder/folder_waiting.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace qvl {

namespace folder_cloud_store {
namespace {

qint64 sizeOf(const QString& path)
{
    const auto st = lstatOf(path);
    return st ? qint64(st->st_size) : -1;
}

// Whether a fetch at `positions` has read the line at `start` of `log`.
bool readPast(const std::map<QString, qint64>& positions, const QString& log, qint64 start)
{
    if (start < 0)
        return true;
    const auto it = positions.find(log);
    return it != positions.end() && start < it->second;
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
    if (waiting == zones.end() || waiting->second.missing.empty())
        return;
    const QString records = folder + QStringLiteral("/records");
    const FileLook look = lookAt(records);
    sizes[records] = look.exists ? look.modified : -1;
    for (const auto& [record, missing] : waiting->second.missing) {
        if (missing.look.exists && partial++ < maxWatchedPartialFiles)
            sizes[missing.path] = sizeOf(missing.path);
    }
}

// How one zone's files look now: its change logs, its records folder and
// the record files it waits for that were seen in part. Any change of them
// (a peer's line, a file come or gone, a log set back to another copy) is
// news for a round whose last fetch of the zone saw them otherwise.
std::map<QString, FileLook> zoneLooksOf(const FolderCloudStore& store, const FolderIndex& index, const QString& name,
                                        const ZoneWaiting& waiting)
{
    std::map<QString, FileLook> looks;
    const QString folder = store.zoneFolder(name);
    const auto read = index.zoneIndexes.find(name);
    for (const QString& log : followedLogs(folder, legacyChangesLog, changesLogPrefix,
                                           read == index.zoneIndexes.end() ? nullptr : &read->second.logs))
        looks[log] = lookAtLog(folder + QLatin1Char('/') + log);
    looks[QStringLiteral("records")] = lookAt(folder + QStringLiteral("/records"));
    std::size_t partial = 0;
    for (const auto& [record, missing] : waiting.missing) {
        if (missing.look.exists && partial++ < maxWatchedPartialFiles)
            looks[missing.path] = lookAt(missing.path);
    }
    return looks;
}

// The sizes of the logs now (each writer's database log and zone change
// logs) and of the record files still waited for. A watcher compares them
// to tell a peer's writes from ours. `onlyZones`: the environment folder and
// those zones' files alone.
// `databaseOnly`: the environment folder and the database logs alone.
std::map<QString, qint64> logSizesOf(const FolderCloudStore& store, const std::vector<QString>* onlyZones = nullptr,
                                     bool databaseOnly = false)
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
            zoneSizesOf(store, *index, zone, sizes, partial);
        }
        return sizes;
    }
    // The zone list as the operation read it, or a moment ago: the writers'
    // database logs are read once per round, not again for their sizes
    // (which show a line come since all the same, and a zone new since
    // shows as news after the operation).
    refreshZonesUnlessFresh(*index, root);
    for (const QString& name : followedLogs(root, legacyDatabaseLog, databaseLogPrefix, &index->logs))
        sizes[root + QLatin1Char('/') + name] = sizeOf(root + QLatin1Char('/') + name);
    if (databaseOnly)
        return sizes;
    for (const auto& [name, state] : index->zones) {
        if (state.deleted || !store.looksAt(name))
            continue;
        const QString folder = store.zoneFolder(name);
        const auto read = index->zoneIndexes.find(name);
        for (const QString& log : followedLogs(folder, legacyChangesLog, changesLogPrefix,
                                               read == index->zoneIndexes.end() ? nullptr : &read->second.logs))
            sizes[folder + QLatin1Char('/') + log] = sizeOf(folder + QLatin1Char('/') + log);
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
                sizes[missing.path] = sizeOf(missing.path);
        }
    }
    return sizes;
}

} // namespace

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

namespace {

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

} // namespace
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
        return true;
    }
    return false;
}

FolderCloudStore::FolderCloudStore(QString folder, QString environment, QString computerID, QString stateFolder)
    : m_computerID(std::move(computerID))
{
    if (environment != QLatin1String("Development"))
        environment = QStringLiteral("Production");
    if (!folder.isEmpty()) {
        m_place.folder = QDir(folder).absolutePath();
        m_place.root = m_place.folder + QStringLiteral("/QuorvelCloud/") + environment;
        // Watchers read the logs before any operation: the folder's files
        // are opened confined from the start.
        folder_cloud_store::confineBelow(m_place.folder);
    }
    if (!folder_cloud_store::isWriterID(m_computerID))
        m_computerID.clear();
    if (!m_place.root.isEmpty()) {
        m_identity = folder_cloud_store::WriterIdentity::of(m_place.root, m_computerID, stateFolder);
        m_index = folder_cloud_store::indexOf(m_place.root);
    }
}

QString FolderCloudStore::computerID() const
{
    if (m_identity)
        return m_identity->current();
    return m_computerID.isEmpty() ? folder_cloud_store::thisComputerID() : m_computerID;
}

std::optional<FolderWriterChange> FolderCloudStore::writerChange() const
{
    return m_identity ? m_identity->lastChange() : std::nullopt;
}

CloudAccount FolderCloudStore::account() const
{
    try {
        auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
        const auto index = folder_cloud_store::indexOf(m_place.root);
        const std::lock_guard lock(index->mutex);
        folder_cloud_store::refreshZones(*index, m_place.root);
        return folder_cloud_store::readAccount(m_place, *index);
    } catch (const CloudError&) {
        return {};
    }
}

CloudAccount FolderCloudStore::createAccount() const
{
    try {
        auto session = folder_cloud_store::lockStore(m_place, m_lockWait, true);
        if (!folder_cloud_store::hasAccountFile(m_place))
            folder_cloud_store::makeAccount(m_place, computerID(), QDateTime::currentDateTimeUtc(), session.access);
        if (!folder_cloud_store::layoutOf(m_place))
            folder_cloud_store::writeFile(m_place.inRoot(folder_cloud_store::layoutFileName),
                                          QByteArray::number(folder_cloud_store::folderLayoutVersion) + '\n',
                                          session.access);
    } catch (const CloudError&) {
        return {};
    }
    return account();
}

std::optional<QString> FolderCloudStore::layoutProblem() const
{
    if (m_place.root.isEmpty())
        return std::nullopt;
    try {
        folder_cloud_store::requireNoLinksBelow(m_place.folder, m_place.root + QStringLiteral("/zones"));
        const auto layout = folder_cloud_store::layoutOf(m_place);
        if (layout && *layout > folder_cloud_store::folderLayoutVersion)
            return folder_cloud_store::newerLayout(m_place, *layout).description();
    } catch (const CloudError&) {
    }
    return std::nullopt;
}

void FolderCloudStore::modifyZones(const QList<CloudZoneID>& saves, const QList<CloudZoneID>& deletes,
                                   FolderLogSizes* sizes) const
{
    for (const auto& zone : saves + deletes) {
        if (!folder_cloud_store::shortText(zone.zoneName) || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
            throw folder_cloud_store::failure(CloudErrorCode::invalidArguments, QStringLiteral("Invalid zone."));
    }
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::readAccount(m_place, *index).userRecordName);
    folder_cloud_store::refreshZones(*index, m_place.root);
    const QString writer = computerID();
    folder_cloud_store::resendLostOwnZones(*index, m_place.root, writer, session.access);
    folder_cloud_store::joinAccount(m_place, *index, writer, session.access);
    const QString logName = folder_cloud_store::ownLog(folder_cloud_store::databaseLogPrefix, writer);
    const QString logPath = m_place.root + QLatin1Char('/') + logName;
    folder_cloud_store::LogAppender log(logPath, session.access);
    for (const auto& zone : saves) {
        if (folder_cloud_store::zoneExists(*index, zone.zoneName))
            continue;
        // What an earlier zone of that name left is older than its deletion
        // and is not part of the new one; others' files are never removed.
        const QString folder = zoneFolder(zone.zoneName);
        folder_cloud_store::requireZoneFolders(m_place, folder);
        folder_cloud_store::makeConfinedFolder(m_place.folder, folder + QStringLiteral("/records"), session.access);
        folder_cloud_store::makeConfinedFolder(m_place.folder, folder + QStringLiteral("/assets"), session.access);
        const FolderLogEntry entry =
            folder_cloud_store::logEntry(FolderLogEntry::Op::saveZone, zone.zoneName, {},
                                         QUuid::createUuid().toString(QUuid::WithoutBraces),
                                         folder_cloud_store::nextCounter(
                                             *index, writer, folder_cloud_store::zoneFloor(*index, zone.zoneName, false)));
        log.add(encodeFolderLogLine(entry));
        folder_cloud_store::applyZoneEntry(*index, entry, writer, 0);
    }
    for (const auto& zone : deletes) {
        if (!folder_cloud_store::zoneExists(*index, zone.zoneName))
            continue;
        const QString folder = zoneFolder(zone.zoneName);
        folder_cloud_store::requireZoneFolders(m_place, folder);
        folder_cloud_store::refreshRecords(*index, zone.zoneName, folder);
        FolderLogEntry entry = folder_cloud_store::logEntry(FolderLogEntry::Op::deleteZone, zone.zoneName, {},
                                                            index->zones.at(zone.zoneName).epoch,
                                                            folder_cloud_store::nextCounter(
                                                                *index, writer,
                                                                folder_cloud_store::zoneFloor(*index, zone.zoneName, true)));
        log.add(encodeFolderLogLine(entry));
        log.write();
        folder_cloud_store::applyZoneEntry(*index, entry, writer, 0);
        // This computer's own record files of the zone go with it.
        const QString own = folder_cloud_store::ownLog(folder_cloud_store::changesLogPrefix, writer);
        for (const auto& [name, state] : index->zoneIndexes[zone.zoneName].records) {
            if (state.log != own || state.deleted)
                continue;
            const QString path = folder_cloud_store::recordPath(folder, name, state);
            if (const auto record = folder_cloud_store::readRecord(folder, {zone, name}, state)) {
                for (const QString& file : folder_cloud_store::assetFilesOf(*record))
                    ::unlink(QFile::encodeName(file).constData());
            }
            ::unlink(QFile::encodeName(path).constData());
        }
    }
    log.write();
    index->logs[logName].written = log.size();
}

CloudDatabaseChanges FolderCloudStore::databaseChanges(const QByteArray& token, FolderLogSizes* sizes) const
{
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::readAccount(m_place, *index).userRecordName);
    folder_cloud_store::refreshZones(*index, m_place.root);
    folder_cloud_store::resendLostOwnZones(*index, m_place.root, computerID(), session.access);
    folder_cloud_store::joinAccount(m_place, *index, computerID(), session.access);
    const auto parsed = folder_cloud_store::parsePositions(token, folder_cloud_store::legacyDatabaseLog,
                                                           folder_cloud_store::databaseLogPrefix);
    const bool fromStart = !parsed;
    // Each zone a line since the token names, as the logs stand now, in
    // the order of their latest changes. From the beginning, a zone deleted
    // before is no news: only the zones there now are reported, so that a
    // reset acted on once is not met again after joining anew.
    std::set<QString> named;
    // Zones another computer deleted since the token, by the reason of the
    // latest such deletion: one made again since is still a deletion first.
    std::map<QString, CloudZoneDeletionReason> deletedByOthers;
    const QString ownDatabaseLog = folder_cloud_store::ownLog(folder_cloud_store::databaseLogPrefix, computerID());
    folder_cloud_store::LogPositions positions;
    bool databaseCut = false;
    positions.ends = folder_cloud_store::readSince(
        m_place.root, index->logs, parsed ? parsed->ends : std::map<QString, qint64>{},
        [&](const QString& log, const FolderLogEntry& entry) {
            if (entry.op == FolderLogEntry::Op::saveZone || entry.op == FolderLogEntry::Op::deleteZone) {
                // Only zones the index took: a writer's made-up names past
                // its share do not crowd out the others'.
                if (index->zones.count(entry.name))
                    named.insert(entry.name);
                if (entry.op == FolderLogEntry::Op::deleteZone && log != ownDatabaseLog && named.count(entry.name))
                    deletedByOthers[entry.name] = entry.reason;
            }
            return true;
        },
        &databaseCut);
    std::vector<std::pair<folder_cloud_store::ChangeOrder, QString>> ordered;
    for (const QString& name : named) {
        const auto it = index->zones.find(name);
        if (it != index->zones.end())
            ordered.emplace_back(it->second.order, name);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return folder_cloud_store::isBefore(a.first, b.first); });
    CloudDatabaseChanges changes;
    for (const auto& [order, name] : ordered) {
        const auto& state = index->zones.at(name);
        if (!state.deleted) {
            // Deleted and made again between two fetches: the deletion is
            // news too, and comes first, so that what this computer holds
            // of the old zone is never taken as deleted one record at a
            // time.
            const auto deleted = deletedByOthers.find(name);
            if (!fromStart && deleted != deletedByOthers.end())
                changes.deletions.push_back({CloudZoneID{name}, deleted->second});
            changes.changedZones.push_back(CloudZoneID{name});
        } else if (!fromStart) {
            changes.deletions.push_back({CloudZoneID{name}, state.reason});
        }
    }
    changes.token = folder_cloud_store::encodePositions(positions);
    // A refresh that stopped a writer's log short, or that has not yet
    // looked at every log the folder names (thousands of made-up ones
    // take a few refreshes): the rest comes with the next page.
    changes.moreComing = databaseCut || index->behind || !index->everyLogLooked;
    return changes;
}

CloudZoneChanges FolderCloudStore::zoneChanges(const CloudZoneID& zone, const QByteArray& token, int limit,
                                               FolderLogSizes* sizes, qsizetype* waiting) const
{
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    const std::vector<QString> names{zone.zoneName};
    folder_cloud_store::SizesTaken taken(*this, sizes, &names);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    const std::set<QString> used{zone.zoneName};
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::accountNameForZone(m_place, *index), &used);
    CloudZoneChanges changes = zoneChangesLocked(session, *index, own, taken, zone, token, limit);
    if (waiting)
        *waiting = folder_cloud_store::waitingCountIn(m_place.root, *index, zone.zoneName);
    return changes;
}

std::vector<FolderZoneAnswer> FolderCloudStore::zonesChanges(const std::vector<CloudZoneFetch>& zones, int limit,
                                                             FolderLogSizes* sizes) const
{
    std::vector<FolderZoneAnswer> answers;
    if (zones.empty())
        return answers;
    // One lock, one look at the folder's layout and account, one check of
    // this computer's own logs and one take of the sizes for all of them:
    // what a fetch of each zone alone pays again for every zone.
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    std::vector<QString> names;
    std::set<QString> used;
    for (const CloudZoneFetch& fetch : zones) {
        if (used.insert(fetch.zone.zoneName).second)
            names.push_back(fetch.zone.zoneName);
    }
    folder_cloud_store::SizesTaken taken(*this, sizes, &names);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::accountNameForZone(m_place, *index), &used);
    limit = std::clamp(limit, 1, 10'000);
    qsizetype brought = 0;
    std::set<QString> answered;
    for (const CloudZoneFetch& fetch : zones) {
        // A zone asked twice is answered once: its second page needs the
        // first one's token.
        if (!answered.insert(fetch.zone.zoneName).second)
            break;
        FolderZoneAnswer answer;
        answer.zone = fetch.zone;
        try {
            answer.changes = zoneChangesLocked(session, *index, own, taken, fetch.zone, fetch.token,
                                               int(std::max<qsizetype>(1, limit - brought)));
            brought += answer.changes->records.size() + answer.changes->deletedIDs.size()
                       + answer.changes->lostOwnSaves.size();
        } catch (const CloudError& error) {
            answer.error = error;
        }
        answer.waiting = folder_cloud_store::waitingCountIn(m_place.root, *index, fetch.zone.zoneName);
        answers.push_back(std::move(answer));
        if (brought >= limit)
            break;
    }
    return answers;
}

CloudZoneChanges FolderCloudStore::zoneChangesLocked(folder_cloud_store::Session& session,
                                                     folder_cloud_store::FolderIndex& held,
                                                     const folder_cloud_store::OwnWritesNoted& own,
                                                     folder_cloud_store::SizesTaken& taken, const CloudZoneID& zone,
                                                     const QByteArray& token, int limit) const
{
    // As the rest of the store names it: the folder's index, held.
    folder_cloud_store::FolderIndex* const index = &held;
    folder_cloud_store::refreshZonesForZone(*index, m_place.root, zone.zoneName);
    if (!folder_cloud_store::zoneExists(*index, zone.zoneName) || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
        throw folder_cloud_store::failure(CloudErrorCode::zoneNotFound,
                                          QStringLiteral("The zone %1 does not exist.").arg(zone.zoneName));
    const QString epoch = index->zones.at(zone.zoneName).epoch;
    const QString folder = zoneFolder(zone.zoneName);
    folder_cloud_store::requireZoneFolders(m_place, folder, true);
    folder_cloud_store::FolderWaiting& folderWaiting = folder_cloud_store::waitingOf(m_place.root);
    folder_cloud_store::ZoneWaiting& zoneWaiting = folder_cloud_store::zoneWaitingOf(folderWaiting, zone.zoneName, epoch);
    // How the zone's files look before any of them is read: what comes
    // while this fetch reads is news for the next round. Set as the zone's
    // last look only once this fetch has brought all there is.
    zoneWaiting.lastToken.clear();
    auto looks = folder_cloud_store::zoneLooksOf(*this, *index, zone.zoneName, zoneWaiting);
    folder_cloud_store::refreshOwnZone(*index, zone.zoneName, folder, computerID(), session.access, own.former());
    const folder_cloud_store::ZoneIndex& records = index->zoneIndexes[zone.zoneName];

    // A token of another epoch (the zone was made again), or one that does
    // not point at the start of a line, starts over.
    auto parsed = folder_cloud_store::parsePositions(token, folder_cloud_store::legacyChangesLog,
                                                     folder_cloud_store::changesLogPrefix);
    if (parsed && parsed->epoch != epoch)
        parsed.reset();
    limit = std::clamp(limit, 1, 10'000);

    // The records this program's fetches wait for whose files came since
    // (or whose latest change is another now) are news again.
    folder_cloud_store::lookAtMissing(zoneWaiting, *index, zone, folder);

    // Of those, the ones this fetch read past before are looked at again
    // first, however far the logs were read since. A token of another run
    // of the program (or one that saw fewer arrivals than are kept) reads
    // its logs again from where its waited-for records stand.
    std::map<QString, qint64> from = parsed ? parsed->ends : std::map<QString, qint64>{};
    for (const QString& log : records.rewrittenLogs) {
        if (const auto it = from.find(log); it != from.end())
            it->second = 0;
    }
    std::set<QString> seen;
    qint64 arrivalsSeen = zoneWaiting.seq;
    bool arrivalsCut = false;
    if (parsed && parsed->waiting) {
        const auto& was = *parsed->waiting;
        if (was.run == folderWaiting.run && was.seen >= zoneWaiting.forgottenUpTo && was.seen <= zoneWaiting.seq) {
            arrivalsSeen = was.seen;
            for (auto it = zoneWaiting.arrivals.upper_bound(was.seen); it != zoneWaiting.arrivals.end(); ++it) {
                if (qsizetype(seen.size()) >= limit) {
                    arrivalsCut = true;
                    break;
                }
                arrivalsSeen = it->first;
                if (folder_cloud_store::readPast(from, it->second.log, it->second.start))
                    seen.insert(it->second.name);
            }
            if (!arrivalsCut)
                arrivalsSeen = zoneWaiting.seq;
        } else {
            for (const auto& [log, start] : was.starts) {
                if (const auto it = from.find(log); it != from.end())
                    it->second = std::min(it->second, start);
            }
        }
    }
    if (parsed) {
        for (const QString& name : parsed->waitingNames)
            seen.insert(name);
    } else {
        // From the start, the changes kept from a log that went back are
        // part of what the zone holds, though no line names them now.
        for (const auto& [name, state] : records.records) {
            if (state.carried && qsizetype(seen.size()) < limit)
                seen.insert(name);
        }
    }
    // This computer's own saves the folder lost with their files: the
    // folder's version goes to the engine, marked as made without them,
    // however far the logs were read.
    for (const auto& [name, lost] : records.lostOwnSaves) {
        if (qsizetype(seen.size()) < limit)
            seen.insert(name);
    }
    const qsizetype waitedFor = qsizetype(seen.size());
    bool full = false;
    bool cut = false;
    folder_cloud_store::LogPositions positions;
    positions.epoch = epoch;
    positions.ends = folder_cloud_store::readSince(
        folder, records.logs, from,
        [&](const QString&, const FolderLogEntry& entry) {
            if ((entry.op != FolderLogEntry::Op::saveRecord && entry.op != FolderLogEntry::Op::deleteRecord)
                || seen.count(entry.name))
                return true;
            if (qsizetype(seen.size()) >= limit + waitedFor) {
                full = true;
                return false;
            }
            seen.insert(entry.name);
            return true;
        },
        &cut);
    std::vector<std::pair<folder_cloud_store::ChangeOrder, QString>> ordered;
    for (const QString& name : seen) {
        const auto it = records.records.find(name);
        if (it != records.records.end())
            ordered.emplace_back(it->second.order, name);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const auto& a, const auto& b) { return folder_cloud_store::isBefore(a.first, b.first); });
    CloudZoneChanges changes;
    for (const auto& [order, name] : ordered) {
        const CloudRecordID id{zone, name};
        const folder_cloud_store::RecordState* state = folder_cloud_store::visibleRecord(*index, zone.zoneName, name);
        // A record older than the zone's latest deletion went with the old
        // zone, which is reported deleted as a whole: it is no deletion of
        // the zone there now.
        if (!state && records.records.count(name))
            continue;
        if (!state || state->deleted) {
            zoneWaiting.missing.erase(name);
            changes.deletedIDs.push_back(id);
            continue;
        }
        const QString path = folder_cloud_store::recordPath(folder, name, *state);
        if (auto record = folder_cloud_store::readRecord(records, folder, id, *state)) {
            // Come since it was last looked at: news for the other fetches
            // that read past it too.
            if (zoneWaiting.missing.erase(name))
                folder_cloud_store::noteArrival(zoneWaiting, name, state->log, state->start);
            if (const auto overlooked = folder_cloud_store::overlookedOwnSave(records, name, *state, computerID())) {
                record->setOverlookedOwnTag(overlooked->tag);
                record->setOwnTagMadeOn(overlooked->madeOn);
            }
            changes.records.push_back(std::move(*record));
            continue;
        }
        // This computer's own save whose file the folder lost: asked of the
        // engine below, not waited for.
        if (records.lostNewSaves.count(name))
            continue;
        // A change no line of the folder names any more (its log replaced
        // or set back: the zone's folder made anew, or an older one put
        // back) whose file went too: nothing in the folder can bring it.
        // Its writer finds it lost and sends its version again under a new
        // counter, which is read as news; waited for, it would be for good.
        if (state->carried) {
            zoneWaiting.missing.erase(name);
            continue;
        }
        // Not there whole yet (a service brings a log before the files it
        // names, or withholds one): the fetch moves on, and the record is
        // waited for here, its file followed, until it is.
        taken.waitFor(path, folder_cloud_store::noteMissing(zoneWaiting, name, *state, path).look);
    }

    // This computer's own saves lost with every version of their records:
    // only the engine holds them, and it is asked for each at every fetch,
    // however far the logs were read, until a newer change is in.
    for (const auto& [name, lost] : records.lostNewSaves) {
        zoneWaiting.missing.erase(name);
        CloudRecord asked(CloudRecordID{zone, name}, QString());
        asked.setSystemFields(lost.ownTag, {}, {});
        changes.lostOwnSaves.push_back(std::move(asked));
    }

    // The arrivals noted by this fetch are records it has just brought.
    if (!arrivalsCut)
        arrivalsSeen = zoneWaiting.seq;
    // What this fetch read past and still waits for: the token tells where
    // it stands, for a later run of the program; the names stay here.
    folder_cloud_store::LogPositions::Waiting still{folderWaiting.run, arrivalsSeen, {}};
    bool waits = false;
    const auto waitFor = [&](const QString& log, qint64 start) {
        if (!folder_cloud_store::readPast(positions.ends, log, start))
            return;
        waits = true;
        if (start < 0)
            return;
        const auto [it, added] = still.starts.emplace(log, start);
        if (!added)
            it->second = std::min(it->second, start);
    };
    for (const auto& [name, missing] : zoneWaiting.missing)
        waitFor(missing.log, missing.start);
    for (auto it = zoneWaiting.arrivals.upper_bound(arrivalsSeen); it != zoneWaiting.arrivals.end(); ++it)
        waitFor(it->second.log, it->second.start);
    if (waits)
        positions.waiting = std::move(still);
    // Logs of the zone not looked at yet (past the looks of one refresh,
    // thousands of made-up names): more is coming, each page's token
    // counting the looks, until every log was looked at.
    if (!records.everyLogLooked)
        positions.looked = records.looksThisRound;
    changes.token = folder_cloud_store::encodePositions(positions);
    changes.moreComing = full || cut || arrivalsCut || records.behind || !records.everyLogLooked;
    // Read again from their starts through to where the index read them:
    // this token stands within what they hold now.
    if (!full && !cut)
        index->zoneIndexes[zone.zoneName].rewrittenLogs.clear();
    if (!changes.moreComing) {
        zoneWaiting.lastToken = changes.token;
        zoneWaiting.lastLooks = std::move(looks);
        zoneWaiting.lastSeq = zoneWaiting.seq;
    }
    return changes;
}

CloudModifyResult FolderCloudStore::modifyRecords(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes,
                                                  const QDateTime& now, FolderLogSizes* sizes) const
{
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    std::set<QString> used;
    for (const CloudRecord& save : saves)
        used.insert(save.recordID().zone.zoneName);
    for (const CloudRecordID& id : deletes)
        used.insert(id.zone.zoneName);
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::readAccount(m_place, *index).userRecordName, &used);
    folder_cloud_store::refreshZones(*index, m_place.root);
    folder_cloud_store::RecordBatch batch(m_place, session.access, *index, computerID(), own.former(), now,
                                          [&taken](const QString& path, const folder_cloud_store::FileLook& look) {
                                              taken.waitFor(path, look);
                                          });
    return batch.run(saves, deletes);
}

std::set<QString> FolderCloudStore::zonesWithNews(const std::map<QString, QByteArray>& tokens) const
{
    std::set<QString> news;
    if (tokens.empty())
        return news;
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    folder_cloud_store::refreshZonesUnlessFresh(*index, m_place.root);
    folder_cloud_store::FolderWaiting& folderWaiting = folder_cloud_store::waitingOf(m_place.root);
    for (const auto& [name, token] : tokens) {
        // A zone gone is fetched: the fetch tells it is not there.
        if (!folder_cloud_store::zoneExists(*index, name)) {
            news.insert(name);
            continue;
        }
        folder_cloud_store::ZoneWaiting& waiting =
            folder_cloud_store::zoneWaitingOf(folderWaiting, name, index->zones.at(name).epoch);
        if (token.isEmpty() || waiting.lastToken != token) {
            news.insert(name);
            continue;
        }
        // What the store hands over or writes again at a fetch however far
        // the logs were read.
        if (const auto read = index->zoneIndexes.find(name); read != index->zoneIndexes.end()) {
            const folder_cloud_store::ZoneIndex& zone = read->second;
            if (!zone.lostOwnSaves.empty() || !zone.lostNewSaves.empty() || !zone.wentBack.empty() || zone.behind
                || !zone.deferred.empty() || !zone.everyLogLooked) {
                news.insert(name);
                continue;
            }
        }
        folder_cloud_store::lookAtMissing(waiting, *index, CloudZoneID{name}, zoneFolder(name));
        if (waiting.seq != waiting.lastSeq
            || folder_cloud_store::zoneLooksOf(*this, *index, name, waiting) != waiting.lastLooks)
            news.insert(name);
    }
    return news;
}

QString FolderCloudStore::dump(int tailLines) const
{
    return folder_cloud_store::dumpFolder(m_place, m_lockWait, tailLines);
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
        if (waiting != zones.end() && !waiting->second.missing.empty()) {
            const QString records = folder + QStringLiteral("/records");
            if (QFileInfo(records).isDir())
                files << records;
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
