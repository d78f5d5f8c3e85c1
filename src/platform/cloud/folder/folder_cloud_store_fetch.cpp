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
#include "platform/cloud/folder/folder_waiting.h"

#include <QDateTime>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <set>

namespace qvl {

namespace folder_cloud_store_fetch {
namespace {

using namespace folder_cloud_store;

// Whether a fetch at `positions` has read the line at `start` of `log`.
bool readPast(const std::map<QString, qint64>& positions, const QString& log, qint64 start)
{
    if (start < 0)
        return true;
    const auto it = positions.find(log);
    return it != positions.end() && start < it->second;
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

// Whether a log of an ID this computer gave up has been left alone long
// enough since the zone's own files were last looked for to count as no
// computer's any more: its records lost from the folder are this
// computer's to write again, and time passing changes no file to tell.
bool formerLogRetiredSince(const FolderIndex& index, const ZoneIndex& zone, const QString& folder)
{
    if (index.formerWriters.empty() || !zone.recordsLooked)
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& former : index.formerWriters) {
        const QString log = ownLog(changesLogPrefix, former);
        if (!zone.logs.count(log) || zone.retiredLogsLooked.count(log))
            continue;
        const auto st = lstatOf(folder + QLatin1Char('/') + log);
        if (st && S_ISREG(st->st_mode) && now - qint64(st->st_mtime) >= formerLogQuietSeconds)
            return true;
    }
    return false;
}

// Whether a fetch of zone `name` on `token` may be answered from how the
// zone's files look alone, with nothing read and no folder opened: what
// the whole fetch would answer then is the same token and nothing in it.
// That holds only when the token is the one the last fetch of this run
// ended on, under the same writer ID; nothing was waited for or has come
// since; the index holds nothing a fetch hands over or writes again however
// far the logs were read; the zone holds no log of this computer's own
// (read at every fetch, since its next counters stand on it); no ID was
// given up (time passing may make its lost records this computer's); and
// every file looks as it did when that fetch began. A look taken moments
// after a file's last change is trusted only as long as the index trusts a
// log read so. The zone's logs are named from a listing of its folder,
// listed again whenever the folder looks different or the listing is more
// than moments old; on a file system without change times of its own a
// log's look holds a digest of all of it.
bool answeredByLooks(const FolderCloudStore& store, const FolderIndex& index, const QString& name,
                     const ZoneWaiting& waiting, const QByteArray& token, const QString& writer,
                     const std::set<QString>& former, const QString& zonesFolder)
{
    if (token.isEmpty() || waiting.lastToken != token || waiting.seq != waiting.lastSeq || !waiting.missing.empty()
        || waiting.lastWriter != writer || !index.formerWriters.empty() || !former.empty())
        return false;
    const auto read = index.zoneIndexes.find(name);
    if (read == index.zoneIndexes.end())
        return false;
    const ZoneIndex& zone = read->second;
    if (!zone.lostOwnSaves.empty() || !zone.lostNewSaves.empty() || !zone.wentBack.empty() || zone.behind
        || !zone.deferred.empty() || !zone.everyLogLooked || !zone.unreadableLogs.empty()
        || !zone.rewrittenLogs.empty())
        return false;
    const QString own = ownLog(changesLogPrefix, writer);
    for (const auto& [log, logRead] : zone.logs) {
        if (logRead.written > 0 || log == own)
            return false;
    }
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const bool withinTrust = nowMs >= waiting.lastLooksMs && nowMs - waiting.lastLooksMs < unsettledTrustMs;
    for (const auto& [path, look] : waiting.lastLooks) {
        const FileStamp stamp{0, 0, look.size, look.modified, look.changed};
        if (look.exists && !readWellAfterChange(stamp, waiting.lastLooksMs) && !withinTrust)
            return false;
    }
    // The zone's folder itself, as the whole fetch checks it on the way to
    // its records: a link put in its place is refused, not looked through.
    requireNoLinksBelow(zonesFolder, store.zoneFolder(name));
    return zoneLooksOf(store, index, name, waiting) == waiting.lastLooks;
}

} // namespace
} // namespace folder_cloud_store_fetch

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
    folder_cloud_store::FolderWaiting& folderWaiting = folder_cloud_store::waitingOf(m_place.root);
    folder_cloud_store::ZoneWaiting& zoneWaiting = folder_cloud_store::zoneWaitingOf(folderWaiting, zone.zoneName, epoch);
    // A zone left as it was since the fetch that handed out this token
    // costs the looks at its files: nothing new, the same token.
    if (folder_cloud_store_fetch::answeredByLooks(*this, *index, zone.zoneName, zoneWaiting, token, computerID(),
                                                  own.former(), m_place.root + QStringLiteral("/zones"))) {
        CloudZoneChanges unchanged;
        unchanged.token = token;
        return unchanged;
    }
    folder_cloud_store::requireZoneFolders(m_place, folder, true);
    // How the zone's files look before any of them is read: what comes
    // while this fetch reads is news for the next round. Set as the zone's
    // last look only once this fetch has brought all there is.
    zoneWaiting.lastToken.clear();
    const qint64 looksMs = QDateTime::currentMSecsSinceEpoch();
    auto looks = folder_cloud_store_fetch::zoneLooksOf(*this, *index, zone.zoneName, zoneWaiting);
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
    if (!records.tokensWithinRewrite.count(token)) {
        for (const QString& log : records.rewrittenLogs) {
            if (const auto it = from.find(log); it != from.end())
                it->second = 0;
        }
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
                if (folder_cloud_store_fetch::readPast(from, it->second.log, it->second.start))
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
    bool setAside = false;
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
        &cut, &setAside);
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
        if (!folder_cloud_store_fetch::readPast(positions.ends, log, start))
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
    // thousands of made-up names), or a log stopped short (within a run of
    // junk, whose lines read no further): more is coming, each page's token
    // counting what the refreshes looked at, until every log was looked at
    // through to its end.
    if (!records.everyLogLooked || records.behind)
        positions.looked = records.progress;
    changes.token = folder_cloud_store::encodePositions(positions);
    changes.moreComing = full || cut || arrivalsCut || records.behind || !records.everyLogLooked;
    // Read again from their starts through to where the index read them:
    // this token stands within what they hold now.
    folder_cloud_store::ZoneIndex& read = index->zoneIndexes[zone.zoneName];
    if (!full && !cut) {
        read.rewrittenLogs.clear();
        read.tokensWithinRewrite.clear();
    } else if (!read.rewrittenLogs.empty()) {
        // Bounded: a round of thousands of pages is past what one fetch
        // round may take anyway.
        if (read.tokensWithinRewrite.size() >= 4096)
            read.tokensWithinRewrite.clear();
        read.tokensWithinRewrite.insert(changes.token);
    }
    // A log set aside for a read error is no reason to say more is
    // coming (a page that reads no further would repeat the one before);
    // the zone is fetched again next round, which reads on where it can.
    if (!changes.moreComing && !setAside) {
        zoneWaiting.lastToken = changes.token;
        zoneWaiting.lastLooks = std::move(looks);
        zoneWaiting.lastSeq = zoneWaiting.seq;
        zoneWaiting.lastLooksMs = looksMs;
        zoneWaiting.lastWriter = computerID();
    }
    return changes;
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
                || !zone.deferred.empty() || !zone.everyLogLooked || !zone.unreadableLogs.empty()
                || folder_cloud_store_fetch::formerLogRetiredSince(*index, zone, zoneFolder(name))) {
                news.insert(name);
                continue;
            }
        }
        folder_cloud_store::lookAtMissing(waiting, *index, CloudZoneID{name}, zoneFolder(name));
        if (waiting.seq != waiting.lastSeq
            || folder_cloud_store_fetch::zoneLooksOf(*this, *index, name, waiting) != waiting.lastLooks)
            news.insert(name);
    }
    return news;
}

} // namespace qvl
