/*
 * Runs operations on the shared folder, going through an in-memory index of what the logs say. A
 * zone or record operation takes the folder's lock, then the index's mutex, refreshes the zones
 * from the logs and only then answers or writes; the session from the lock carries the access that
 * the file writes need. Zone changes become lines in this computer's own log and are applied to
 * the index in the same call, while record changes go through a batch that works on the same
 * index. Fetches turn log positions into a token and back. Where a CloudError is not caught here,
 * it reaches the caller.
 */
#include "platform/cloud/folder/folder_cloud_store.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_account.h"
#include "platform/cloud/folder/folder_cloud_store_watch.h"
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

// With an empty folder the root stays empty and neither identity nor index is made, which is why
// computerID() and writerChange() test the identity before using it.
FolderCloudStore::FolderCloudStore(QString folder, QString environment, QString computerID, QString stateFolder)
    : m_computerID(std::move(computerID))
{
    // Every name but "Development" becomes "Production", so the caller's text never turns into a
    // path of its own: the folder "/srv/share" with the environment "test" gives
    // "/srv/share/QuorvelCloud/Production".
    if (environment != QLatin1String("Development"))
        environment = QStringLiteral("Production");
    if (!folder.isEmpty()) {
        m_place.folder = QDir(folder).absolutePath();
        m_place.root = m_place.folder + QStringLiteral("/QuorvelCloud/") + environment;
        // Watchers read the logs before any operation: the folder's files
        // are opened confined from the start.
        folder_cloud_store::confineBelow(m_place.folder);
    }
    // The ID becomes part of log names, so one that isWriterID refuses is dropped and counts as
    // none given. This has to come before the identity is made, which is handed the ID.
    if (!folder_cloud_store::isWriterID(m_computerID))
        m_computerID.clear();
    if (!m_place.root.isEmpty()) {
        m_identity = folder_cloud_store::WriterIdentity::of(m_place.root, m_computerID, stateFolder);
        m_index = folder_cloud_store::indexOf(m_place.root);
    }
}

// The identity comes first because the ID can change while the store lives; the one given to the
// constructor is just the fallback without a folder. Ask again in each operation instead of
// keeping the answer.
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

// A CloudError on the way gives a default-constructed account instead of an exception, so callers
// need no handler for it.
CloudAccount FolderCloudStore::account() const
{
    try {
        auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
        const auto index = folder_cloud_store::indexOf(m_place.root);
        // The folder's lock comes first and the index's mutex second, here as in the other
        // operations. Keep that order: two calls taking them the opposite way round could wait for
        // each other forever.
        const std::lock_guard lock(index->mutex);
        folder_cloud_store::refreshZones(*index, m_place.root);
        return folder_cloud_store::readAccount(m_place, *index);
    } catch (const CloudError&) {
        return {};
    }
}

// Writes just what is missing, so calling it again on a folder that has both files leaves them as
// they are.
CloudAccount FolderCloudStore::createAccount() const
{
    try {
        auto session = folder_cloud_store::lockStore(m_place, m_lockWait, true);
        if (!folder_cloud_store::hasAccountFile(m_place))
            folder_cloud_store::makeAccount(m_place, computerID(), QDateTime::currentDateTimeUtc(), session.access);
        // Tested apart from the account file, so a folder with an account but no layout still gets
        // one. A layout already there is kept, whatever its number.
        if (!folder_cloud_store::layoutOf(m_place))
            folder_cloud_store::writeFile(m_place.inRoot(folder_cloud_store::layoutFileName),
                                          QByteArray::number(folder_cloud_store::folderLayoutVersion) + '\n',
                                          session.access);
    } catch (const CloudError&) {
        return {};
    }
    // The session ended with the try block, so account() can take the lock itself; called inside
    // the block, it would ask for a lock this call still holds.
    return account();
}

// Takes neither the folder's lock nor the index, so it does not wait for another operation. No
// text means that no newer layout was found, not that the folder can be used: a CloudError ends
// the same way.
std::optional<QString> FolderCloudStore::layoutProblem() const
{
    if (m_place.root.isEmpty())
        return std::nullopt;
    try {
        folder_cloud_store::requireNoLinksBelow(m_place.folder, m_place.root + QStringLiteral("/zones"));
        const auto layout = folder_cloud_store::layoutOf(m_place);
        // Only a higher number is a problem: if this program's version were 2, a folder at 3 would
        // be reported, and one at 2 or 1 would not. The error is made for its description and not
        // thrown.
        if (layout && *layout > folder_cloud_store::folderLayoutVersion)
            return folder_cloud_store::newerLayout(m_place, *layout).description();
    } catch (const CloudError&) {
    }
    return std::nullopt;
}

// Saves are worked through before deletes, so a zone named in both lists ends up deleted.
void FolderCloudStore::modifyZones(const QList<CloudZoneID>& saves, const QList<CloudZoneID>& deletes,
                                   FolderLogSizes* sizes) const
{
    // All names are checked before the lock is taken and anything is written, so one invalid zone
    // refuses the whole call and leaves the folder as it was.
    for (const auto& zone : saves + deletes) {
        if (!folder_cloud_store::shortText(zone.zoneName) || zone.ownerName != QLatin1String(cloudDefaultOwnerName))
            throw folder_cloud_store::failure(CloudErrorCode::invalidArguments, QStringLiteral("Invalid zone."));
    }
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    // Declared between the session and the index's lock, so it is destroyed after the mutex is
    // released but while the folder's lock is still held. The sizes must include this call's own
    // lines, or the watcher would take them for a peer's change.
    const folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    // Declared after the lock on the index, which it is given, so that it is also destroyed under
    // that lock.
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::readAccount(m_place, *index).userRecordName);
    folder_cloud_store::refreshZones(*index, m_place.root);
    // Read once, so that the log's name, the counters and the entries of this call all carry the
    // same ID.
    const QString writer = computerID();
    folder_cloud_store::resendLostOwnZones(*index, m_place.root, writer, session.access);
    folder_cloud_store::joinAccount(m_place, *index, writer, session.access);
    const QString logName = folder_cloud_store::ownLog(folder_cloud_store::databaseLogPrefix, writer);
    const QString logPath = m_place.root + QLatin1Char('/') + logName;
    folder_cloud_store::LogAppender log(logPath, session.access);
    for (const auto& zone : saves) {
        // Saving a zone that exists changes nothing. It also covers a name given twice, since the
        // first save has been applied to the index by then.
        if (folder_cloud_store::zoneExists(*index, zone.zoneName))
            continue;
        // What an earlier zone of that name left is older than its deletion
        // and is not part of the new one; others' files are never removed.
        const QString folder = zoneFolder(zone.zoneName);
        folder_cloud_store::requireZoneFolders(m_place, folder);
        // The folders come before the log line: if making them fails, no line announces this zone.
        folder_cloud_store::makeConfinedFolder(m_place.folder, folder + QStringLiteral("/records"), session.access);
        folder_cloud_store::makeConfinedFolder(m_place.folder, folder + QStringLiteral("/assets"), session.access);
        // Each making of a zone gets a fresh epoch, which tells it from earlier zones of the same
        // name. Saved as epoch a, deleted, then saved again as b, the zone's old deletion still
        // names a.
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
        // Brings the zone's records up to date before the deletion takes its counter and before
        // the loop below walks them to find this computer's files.
        folder_cloud_store::refreshRecords(*index, zone.zoneName, folder);
        // Names the epoch of the zone as it stands now, so the deletion is tied to that one and
        // not to a later zone of the same name.
        FolderLogEntry entry = folder_cloud_store::logEntry(FolderLogEntry::Op::deleteZone, zone.zoneName, {},
                                                            index->zones.at(zone.zoneName).epoch,
                                                            folder_cloud_store::nextCounter(
                                                                *index, writer,
                                                                folder_cloud_store::zoneFloor(*index, zone.zoneName, true)));
        log.add(encodeFolderLogLine(entry));
        // The deletion goes out before any file is removed. If the program stops in between, files
        // of a deleted zone are left over; the other way round, a zone still listed would have
        // lost its records.
        log.write();
        folder_cloud_store::applyZoneEntry(*index, entry, writer, 0);
        // This computer's own record files of the zone go with it, and the
        // marks of its deletions there.
        const QString own = folder_cloud_store::ownLog(folder_cloud_store::changesLogPrefix, writer);
        // The state names the log that its record's change came from. If this computer's log holds
        // the state of A and a peer's log that of B, only A's files are removed here.
        for (const auto& [name, state] : index->zoneIndexes[zone.zoneName].records) {
            if (state.log != own)
                continue;
            const QString path = folder_cloud_store::recordPath(folder, name, state);
            // The asset files are named inside the record, so it must be read before its own file
            // is unlinked. A deleted record has just its mark to remove.
            if (const auto record = state.deleted ? std::nullopt
                                                  : folder_cloud_store::readRecord(folder, {zone, name}, state)) {
                for (const QString& file : folder_cloud_store::assetFilesOf(*record))
                    ::unlink(QFile::encodeName(file).constData());
            }
            ::unlink(QFile::encodeName(path).constData());
        }
    }
    // Writes the lines added since the last write, which are all the saves when no zone was
    // deleted. The size is noted afterwards so that it covers them.
    log.write();
    index->logs[logName].written = log.size();
}

// The log lines since the token decide which zones are named, and the index decides what is said
// of them. A zone with several lines is therefore reported by its present state, not once per
// line.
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
    // When the token yields no positions, every log is read from its beginning and deletions are
    // left out of the answer.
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
                // This computer's own deletions are not collected: if it deleted a zone and made
                // it again, the answer has the zone as changed only. If a peer did the same, the
                // zone is in both lists.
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
    // The set yields names alphabetically, which says nothing of time. If "Alpha" changed after
    // "Beta", the sort puts Beta first.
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
            // A zone still deleted is reported whoever deleted it, with the reason the index
            // holds.
            changes.deletions.push_back({CloudZoneID{name}, state.reason});
        }
    }
    // Each page another while the refreshes go on through the logs, a
    // line read further or not (see `ZoneIndex::progress`).
    if (index->behind || !index->everyLogLooked)
        positions.looked = index->progress;
    changes.token = folder_cloud_store::encodePositions(positions);
    // A refresh that stopped a writer's log short, or that has not yet
    // looked at every log the folder names (thousands of made-up ones
    // take a few refreshes): the rest comes with the next page.
    changes.moreComing = databaseCut || index->behind || !index->everyLogLooked;
    return changes;
}

CloudModifyResult FolderCloudStore::modifyRecords(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes,
                                                  const QDateTime& now, FolderLogSizes* sizes) const
{
    auto session = folder_cloud_store::lockStore(m_place, m_lockWait);
    folder_cloud_store::SizesTaken taken(*this, sizes);
    const auto index = folder_cloud_store::indexOf(m_place.root);
    const std::lock_guard lock(index->mutex);
    // The zones this batch touches, each once however many records name it; they are gathered
    // first because the note of own writes below takes them.
    std::set<QString> used;
    for (const CloudRecord& save : saves)
        used.insert(save.recordID().zone.zoneName);
    for (const CloudRecordID& id : deletes)
        used.insert(id.zone.zoneName);
    const folder_cloud_store::OwnWritesNoted own(m_identity.get(), *index,
                                                 folder_cloud_store::readAccount(m_place, *index).userRecordName, &used);
    folder_cloud_store::refreshZones(*index, m_place.root);
    // The callback holds a reference to `taken`, which is why that one is not const here and must
    // be declared before the batch. The batch runs under both locks until it returns.
    folder_cloud_store::RecordBatch batch(m_place, session.access, *index, computerID(), own.former(), now,
                                          [&taken](const QString& path, const folder_cloud_store::FileLook& look) {
                                              taken.waitFor(path, look);
                                          });
    return batch.run(saves, deletes);
}

QString FolderCloudStore::dump(int tailLines) const
{
    return folder_cloud_store::dumpFolder(m_place, m_lockWait, tailLines);
}

} // namespace qvl
