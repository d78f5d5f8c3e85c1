#include "platform/cloud/folder/folder_record_batch.h"

#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_own_changes.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QDir>
#include <QFile>
#include <QUuid>

#include <unistd.h>

#include <algorithm>

namespace qvl::folder_cloud_store {
namespace {

// How soon a save that waits for the file of the version it was made over
// is tried again.
constexpr qint64 missingVersionRetrySeconds = 10;

// How old a temporary of this computer's must be to count as left behind
// (by a program killed mid-batch) rather than one a batch is writing, and
// how often a zone's records are looked through for them.
constexpr qint64 temporaryAgeSeconds = 5 * 60;
constexpr qint64 sweepEveryMs = 5 * 60 * 1000;

// Whether the save `tag` of record `name` was made on `on`, following the
// versions each save was made on as the zone's logs told them (a few steps:
// the saves kept are the latest few).
bool lostSaveMadeOn(const ZoneIndex& zone, const QString& name, const QString& tag, const QString& on)
{
    const auto saves = zone.saves.find(name);
    if (saves == zone.saves.end())
        return false;
    QString at = tag;
    for (std::size_t step = 0; step <= saves->second.size(); ++step) {
        const auto line = std::find_if(saves->second.begin(), saves->second.end(),
                                       [&at](const SaveLine& save) { return sameVersion(save.tag, at); });
        if (line == saves->second.end() || !line->base || line->base->isEmpty())
            return false;
        if (sameVersion(*line->base, on))
            return true;
        at = *line->base;
    }
    return false;
}

// Removes the temporaries of this computer's own record files that a batch
// left behind, which a service would otherwise copy to every computer. The
// first batch of the zone in this program looks, then one each few
// minutes; others' temporaries are theirs to remove.
void sweepOwnTemporaries(FolderIndex& index, const QString& zoneFolder, const QString& writer)
{
    QElapsedTimer& last = index.lastSweep[zoneFolder];
    if (last.isValid() && last.elapsed() < sweepEveryMs)
        return;
    last.start();
    const QString records = zoneFolder + QStringLiteral("/records");
    const QString pattern = QStringLiteral("*-") + writer + QStringLiteral("-*.rec.tmp-*");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& name : QDir(records).entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden)) {
        const QString path = records + QLatin1Char('/') + name;
        const auto st = lstatOf(path);
        if (st && isOwnPlainFile(*st) && now - qint64(st->st_mtime) > temporaryAgeSeconds)
            ::unlink(QFile::encodeName(path).constData());
    }
}

// How soon a change of a record that a peer numbered at the top of the
// counters is tried again.
constexpr qint64 counterAtTopRetrySeconds = 15 * 60;

// The counter of a change of the record `id`: past what the change
// replaces. A record a peer numbered at the top of the counters leaves no
// counter past it. The change then takes the top counter itself where that
// puts it after what it replaces (of two changes with one counter, the
// writer's ID orders them), and else waits, saying which record and why:
// it is never refused as too large, nor dropped.
qint64 counterOfRecordChange(FolderIndex& index, const QString& writer, const CloudRecordID& id)
{
    const qint64 floor = recordFloor(index, id.zone.zoneName, id.recordName);
    if (floor < maxChangeCounter)
        return nextCounter(index, writer, floor);
    const ChangeOrder top{maxChangeCounter, writer, 0};
    bool after = true;
    if (const auto it = index.zones.find(id.zone.zoneName); it != index.zones.end())
        after = after && isBefore(it->second.order, top);
    if (const auto it = index.zoneDeletions.find(id.zone.zoneName); it != index.zoneDeletions.end())
        after = after && isBefore(it->second, top);
    if (const auto zone = index.zoneIndexes.find(id.zone.zoneName); zone != index.zoneIndexes.end()) {
        if (const auto it = zone->second.records.find(id.recordName); it != zone->second.records.end())
            after = after && isBefore(it->second.order, top);
    }
    if (after) {
        ++index.numbered;
        return maxChangeCounter;
    }
    CloudError error = failure(
        CloudErrorCode::zoneBusy,
        QStringLiteral("The change of \u201c%1\u201d waits: another computer numbered that record's latest version as "
                       "far as the sync folder's change counters go, so no change can be placed after it.")
            .arg(id.recordName));
    error.setRetryAfter(double(counterAtTopRetrySeconds));
    throw error;
}

std::optional<CloudError> recordError(CloudErrorCode code, const QString& text)
{
    return std::optional(failure(code, text));
}

// Not the folder out of reach: another computer's change is on its way, and
// the save is tried again in a while, or made once waited long enough.
std::optional<CloudError> notThereYet()
{
    auto error = recordError(CloudErrorCode::zoneBusy,
                             QStringLiteral("The record's newest version has not reached this folder yet."));
    error->setRetryAfter(double(missingVersionRetrySeconds));
    return error;
}

// How soon a save whose record file's name another writer took first is
// made again, under the next counter.
constexpr qint64 nameTakenRetrySeconds = 2;

// A record file is named by its record, its writer's ID and the change's
// counter. One of that name already there was written by another writer
// under this computer's ID (a copy of this program's data writing in the
// same folder at the same moment), or is a file of this computer's own
// whose line the folder lost: either way it is not replaced, and the save
// goes again under a counter no one used.
CloudError nameTaken()
{
    CloudError error = failure(
        CloudErrorCode::zoneBusy,
        QStringLiteral("Another save under this computer's ID took the name of this change's file in the sync "
                       "folder first; the change is saved again in a moment."));
    error.setRetryAfter(double(nameTakenRetrySeconds));
    return error;
}

// The same for a deletion, whose mark takes the name its change's file
// would have: a save and a deletion of one record under one ID at the same
// moment never both stand under one counter, which every computer would
// then order as it read them.
CloudError deletionNameTaken()
{
    CloudError error = failure(
        CloudErrorCode::zoneBusy,
        QStringLiteral("Another change under this computer's ID took the name of this deletion in the sync folder "
                       "first; the record is deleted again in a moment."));
    error.setRetryAfter(double(nameTakenRetrySeconds));
    return error;
}

} // namespace

RecordBatch::RecordBatch(const FolderPlace& place, const SharedAccess& access, FolderIndex& index, QString writer,
                         const std::set<QString>& former, QDateTime now, WaitFor waitFor)
    : m_place(place), m_access(access), m_index(index), m_writer(std::move(writer)),
      m_ownLog(ownLog(changesLogPrefix, m_writer)), m_former(former), m_now(std::move(now)), m_staged(access),
      m_waitFor(std::move(waitFor))
{
}

CloudModifyResult RecordBatch::run(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes)
{
    CloudModifyResult result;
    for (const CloudRecord& record : saves)
        result.saves.push_back(save(record, result.saves.size()));
    const QStringList namesTaken = m_staged.publish();
    lineUpSaves(result, namesTaken);
    writeLogs();
    applyWritten();
    for (const CloudRecordID& id : deletes)
        result.deletes.push_back(remove(id, result.deletes.size()));
    // A mark holds nothing a power cut could tear: what counts is that its
    // name is taken before its line is written.
    QStringList deletionsTaken;
    std::optional<CloudError> deletionsFailed;
    try {
        deletionsTaken = m_staged.publish(false);
    } catch (const CloudError& error) {
        // The saves' lines are written: the deletions alone are refused.
        deletionsFailed = error;
    }
    lineUpDeletes(result, deletionsTaken, deletionsFailed);
    writeLogs();
    applyWritten();
    finish();
    return result;
}

bool RecordBatch::zoneReady(const CloudZoneID& zone)
{
    if (zone.ownerName != QLatin1String(cloudDefaultOwnerName) || !zoneExists(m_index, zone.zoneName))
        return false;
    if (m_refreshed.insert(zone.zoneName).second) {
        const QString folder = m_place.zoneFolder(zone.zoneName);
        requireZoneFolders(m_place, folder);
        // A zone another computer made may have reached this copy of the
        // folder only through its logs so far.
        makeConfinedFolder(m_place.folder, folder + QStringLiteral("/records"), m_access);
        makeConfinedFolder(m_place.folder, folder + QStringLiteral("/assets"), m_access);
        refreshOwnZone(m_index, zone.zoneName, folder, m_writer, m_access, m_former);
    }
    return true;
}

void RecordBatch::lineUpSaves(CloudModifyResult& result, const QStringList& namesTaken)
{
    // Later saves of a record in the batch were made on the refused one:
    // they go again with it.
    std::set<std::pair<QString, QString>> refused;
    for (StagedSave& staged : m_stagedSaves) {
        const bool taken = namesTaken.contains(staged.file);
        if (taken || refused.count({staged.zone, staged.record})) {
            refused.insert({staged.zone, staged.record});
            // What went in of it is named by no line, and must not look
            // like a save the folder lost.
            if (!taken)
                ::unlink(QFile::encodeName(staged.file).constData());
            for (const QString& asset : staged.assets)
                ::unlink(QFile::encodeName(asset).constData());
            CloudRecordSaveResult& out = result.saves[staged.result];
            out.saved.reset();
            out.error = nameTaken();
            continue;
        }
        logOf(staged.zone).add(encodeFolderLogLine(staged.entry));
        m_written.push_back({staged.zone, staged.entry});
        if (staged.replaced)
            noteReplaced(m_index.zoneIndexes[staged.zone], std::move(*staged.replaced));
    }
    m_stagedSaves.clear();
}

void RecordBatch::lineUpDeletes(CloudModifyResult& result, const QStringList& namesTaken,
                                const std::optional<CloudError>& failed)
{
    for (StagedDelete& staged : m_stagedDeletes) {
        if (failed || namesTaken.contains(staged.file)) {
            result.deletes[staged.result].error = failed ? *failed : deletionNameTaken();
            continue;
        }
        if (staged.replaced)
            noteReplaced(m_index.zoneIndexes[staged.zone], std::move(*staged.replaced));
        logOf(staged.zone).add(encodeFolderLogLine(staged.entry));
        m_written.push_back({staged.zone, staged.entry});
    }
    m_stagedDeletes.clear();
}

CloudRecordSaveResult RecordBatch::save(const CloudRecord& save, qsizetype result)
{
    CloudRecordSaveResult out{save.recordID(), {}, {}};
    const CloudRecordID& id = save.recordID();
    if (!isValidCloudRecordName(id.recordName) || !shortText(save.recordType())) {
        out.error = recordError(CloudErrorCode::invalidArguments, QStringLiteral("The record name or type is not valid."));
        return out;
    }
    if (!zoneReady(id.zone)) {
        out.error = recordError(CloudErrorCode::zoneNotFound, QStringLiteral("The zone does not exist."));
        return out;
    }
    const QString folder = m_place.zoneFolder(id.zone.zoneName);
    const auto inBatch = m_savedInBatch.find({id.zone.zoneName, id.recordName});
    const RecordState* state = visibleRecord(m_index, id.zone.zoneName, id.recordName);
    Current current;
    if (inBatch != m_savedInBatch.end())
        current.record = inBatch->second;
    else if (state && !state->deleted)
        current = currentVersion(id, folder, state);
    // This computer's own save that the folder lost with every version of
    // its record, sent again on that save's tag (the engine keeps it as the
    // cloud's version until it is in again): a new record here, made on it.
    if (inBatch == m_savedInBatch.end() && !current.record && !current.unreadable && !save.changeTag().isEmpty()) {
        const ZoneIndex& zone = m_index.zoneIndexes[id.zone.zoneName];
        if (const auto lost = zone.lostNewSaves.find(id.recordName);
            lost != zone.lostNewSaves.end() && sameVersion(lost->second.ownTag, save.changeTag()))
            current.overMissing = true;
    }

    // A save on this computer's own lost save, over the folder's version
    // when that is an earlier save of this computer's own that the lost one
    // was made on (its log set back, or its zone's folder put back as it
    // was before): the lost save held all the folder's version holds and
    // more, so the engine's copy of it, or an edit made on it, goes on top
    // at once. Refused, it would come back refused at every try: the
    // engine holds no newer version to make it on. A version of another
    // computer under the same ID, made beside the lost one rather than
    // before it, is still met as the conflict it is.
    bool overOwnLost = false;
    if (inBatch == m_savedInBatch.end() && current.record) {
        const ZoneIndex& zone = m_index.zoneIndexes[id.zone.zoneName];
        if (const auto lost = zone.lostOwnSaves.find(id.recordName); lost != zone.lostOwnSaves.end())
            overOwnLost = sameVersion(lost->second.ownTag, save.changeTag()) && lost->second.madeOn
                          && sameVersion(*lost->second.madeOn, current.record->changeTag())
                          && sameVersion(lost->second.nowTag, current.record->changeTag())
                          && lostSaveMadeOn(zone, id.recordName, lost->second.ownTag, lost->second.nowTag);
    }

    if (current.unreadable && !current.overMissing) {
        out.error = notThereYet();
    } else if (current.record && !overOwnLost && !sameVersion(current.record->changeTag(), save.changeTag())) {
        out.error = recordError(CloudErrorCode::serverRecordChanged, QStringLiteral("The record changed on the server."));
        // A newer version that overlooked this computer's accepted save says
        // so here as in a fetch: the refused save was made on the
        // overlooked one, not on what both started from.
        if (inBatch == m_savedInBatch.end()) {
            if (const auto overlooked =
                    overlookedOwnSave(m_index.zoneIndexes[id.zone.zoneName], id.recordName, *state, m_writer)) {
                current.record->setOverlookedOwnTag(overlooked->tag);
                current.record->setOwnTagMadeOn(overlooked->madeOn);
            }
        }
        out.error->setServerRecord(*current.record);
    } else if (!current.record && !save.changeTag().isEmpty() && !current.overMissing) {
        out.error = recordError(CloudErrorCode::unknownItem, QStringLiteral("The record was deleted on the server."));
    } else {
        writeSave(save, folder, state, current, inBatch != m_savedInBatch.end(), result, out);
    }
    return out;
}

RecordBatch::Current RecordBatch::currentVersion(const CloudRecordID& id, const QString& folder,
                                                 const RecordState* state)
{
    Current current;
    current.record = readRecord(m_index.zoneIndexes[id.zone.zoneName], folder, id, *state);
    current.unreadable = !current.record;
    const QString path = recordPath(folder, id.recordName, *state);
    if (current.record) {
        m_index.savesWaitingSince.erase(path);
        return current;
    }
    // This computer's own version whose file the folder lost (or one of an
    // ID it gave up that nobody writes under any more, found lost as its
    // own are): no one else brings it, and the save that replaces it is the
    // engine's copy of it or an edit made on it.
    const ZoneIndex& zone = m_index.zoneIndexes[id.zone.zoneName];
    const auto lostNew = zone.lostNewSaves.find(id.recordName);
    const bool foundLost = lostNew != zone.lostNewSaves.end() && sameVersion(lostNew->second.ownTag, state->tag);
    if ((state->log == m_ownLog || foundLost) && !lstatOf(path)) {
        current.overMissing = true;
        return current;
    }
    // Waited for like a file a fetch found missing: the pane tells of it,
    // and its coming is news.
    ZoneWaiting& waiting = zoneWaitingOf(waitingOf(m_place.root), id.zone.zoneName,
                                         m_index.zones.at(id.zone.zoneName).epoch);
    m_waitFor(path, noteMissing(waiting, id.recordName, *state, path).look);
    if (m_index.savesWaitingSince.count(path) || m_index.savesWaitingSince.size() < maxHeldFiles) {
        // Waited for a while, never for ever: a file a service withholds
        // must not hold this computer's edit back.
        const QDateTime since = m_index.savesWaitingSince.emplace(path, m_now).first->second;
        current.overMissing = m_now >= since.addSecs(missingVersionWaitSeconds);
        if (current.overMissing)
            m_index.savesWaitingSince.erase(path);
    }
    return current;
}

QStringList RecordBatch::stageAssets(const CloudRecord& save, const QString& folder, std::optional<CloudError>& error)
{
    // Copied in first: a record file never names an asset that is not there.
    QStringList copied;
    for (const auto& f : save.fields()) {
        const auto* asset = std::get_if<CloudAsset>(&f.value);
        if (!asset)
            continue;
        // Read from what was opened, never through a link: a record of the
        // folder saved again names an asset a peer wrote.
        ReadRefusal why {};
        const auto bytes = readBounded(asset->filePath, folderAssetMaxBytes, &why);
        if (!bytes && why != ReadRefusal::failed) {
            error = failure(why == ReadRefusal::tooLarge ? CloudErrorCode::limitExceeded
                                                         : CloudErrorCode::invalidArguments,
                            QStringLiteral("An asset file cannot be stored."));
            break;
        }
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString target = folder + QStringLiteral("/assets/") + name;
        try {
            if (!bytes)
                throw failure(CloudErrorCode::networkFailure, {});
            m_staged.stage(target, *bytes);
        } catch (const CloudError&) {
            error = failure(CloudErrorCode::networkFailure, QStringLiteral("Could not copy an asset."));
            break;
        }
        copied << name;
    }
    return copied;
}

void RecordBatch::writeSave(const CloudRecord& save, const QString& folder, const RecordState* state,
                            const Current& current, bool inBatch, qsizetype result, CloudRecordSaveResult& out)
{
    const CloudRecordID& id = save.recordID();
    std::optional<CloudError> error;
    const QStringList copied = stageAssets(save, folder, error);
    qint64 counter = 0;
    try {
        counter = counterOfRecordChange(m_index, m_writer, id);
    } catch (const CloudError& refused) {
        // This record's alone: the rest of the batch is saved.
        if (!error)
            error = refused;
    }
    const QString plainTag = QString::number(counter) + QLatin1Char('.') + m_writer;
    CloudRecord stored = save;
    const QDateTime created = current.record                                         ? current.record->creationDate()
                              : current.overMissing && save.creationDate().isValid() ? save.creationDate()
                                                                                     : m_now;
    stored.setSystemFields(plainTag, created, m_now);
    const QByteArray bytes = encodeFolderRecord(stored, copied);
    // What the version holds goes with its tag: another computer under this
    // ID that saved the same change has another.
    const QString tag = versionTag(plainTag, recordFileDigest(bytes));
    stored.setSystemFields(tag, created, m_now);
    if (!error && bytes.size() > folderRecordMaxBytes)
        error = failure(CloudErrorCode::limitExceeded, QStringLiteral("The record is too large."));
    if (error) {
        // Staged copies of a refused save are published too and removed
        // after: simpler than unstaging, and nothing names them.
        for (const QString& name : copied)
            m_copiedAssets << folder + QStringLiteral("/assets/") + name;
        out.error = error;
        return;
    }
    RecordState mine;
    mine.order = {counter, m_writer, 0};
    mine.tag = tag;
    mine.log = m_ownLog;
    const QString file = recordPath(folder, id.recordName, mine);
    m_staged.stage(file, bytes, true);
    FolderLogEntry entry = logEntry(FolderLogEntry::Op::saveRecord, id.recordName, tag, {}, counter);
    // The version it was made over as the folder holds it: with its digest,
    // though the engine's tag came from an earlier build and tells none.
    entry.base = current.record ? current.record->changeTag() : save.changeTag();
    StagedSave staged{result, id.zone.zoneName, id.recordName, entry, file, {}, std::nullopt};
    for (const QString& name : copied)
        staged.assets << folder + QStringLiteral("/assets/") + name;
    if (!inBatch)
        staged.replaced = replacedOwn(folder, id, state, current.record, counter);
    m_stagedSaves.push_back(std::move(staged));
    // What a fetch would give: assets inside the folder.
    qsizetype next = 0;
    for (const auto& f : save.fields()) {
        if (std::holds_alternative<CloudAsset>(f.value))
            stored.setField(f.name, CloudAsset{folder + QStringLiteral("/assets/") + copied.value(next++)});
    }
    m_savedInBatch[{id.zone.zoneName, id.recordName}] = stored;
    out.saved = std::move(stored);
}

CloudRecordDeleteResult RecordBatch::remove(const CloudRecordID& id, qsizetype result)
{
    CloudRecordDeleteResult out{id, {}};
    if (!isValidCloudRecordName(id.recordName)) {
        out.error = recordError(CloudErrorCode::invalidArguments, QStringLiteral("The record name is not valid."));
        return out;
    }
    if (!zoneReady(id.zone)) {
        out.error = recordError(CloudErrorCode::zoneNotFound, QStringLiteral("The zone does not exist."));
        return out;
    }
    const QString folder = m_place.zoneFolder(id.zone.zoneName);
    const RecordState* state = visibleRecord(m_index, id.zone.zoneName, id.recordName);
    if (!state || state->deleted) {
        // A lost save of it is no longer to be sent again.
        m_index.zoneIndexes[id.zone.zoneName].lostNewSaves.erase(id.recordName);
        out.error = recordError(CloudErrorCode::unknownItem, QStringLiteral("The record does not exist."));
        return out;
    }
    const auto current = readRecord(folder, id, *state);
    std::optional<qint64> counter;
    try {
        counter = counterOfRecordChange(m_index, m_writer, id);
    } catch (const CloudError& error) {
        out.error = error;
    }
    if (counter) {
        const FolderLogEntry entry = logEntry(FolderLogEntry::Op::deleteRecord, id.recordName, {}, {}, *counter);
        RecordState mine;
        mine.order = {*counter, m_writer, 0};
        const QString file = recordPath(folder, id.recordName, mine);
        try {
            m_staged.stage(file, encodeFolderDeletionMark(id), true);
            m_stagedDeletes.push_back(
                {result, id.zone.zoneName, entry, file, replacedOwn(folder, id, state, current, entry.counter)});
        } catch (const CloudError& error) {
            out.error = error;
        }
    }
    return out;
}

LogAppender& RecordBatch::logOf(const QString& zoneName)
{
    auto& log = m_logs[zoneName];
    if (!log)
        log = std::make_unique<LogAppender>(m_place.zoneFolder(zoneName) + QLatin1Char('/') + m_ownLog, m_access);
    return *log;
}

void RecordBatch::writeLogs()
{
    for (auto& [zoneName, log] : m_logs) {
        log->write();
        m_index.zoneIndexes[zoneName].logs[m_ownLog].written = log->size();
        m_index.ownLogsWritten.insert(zoneName);
        if (m_index.keepOwnLines)
            m_index.keepOwnLines(zoneName, log->takeAdded());
    }
}

void RecordBatch::applyWritten()
{
    for (const Written& w : m_written)
        applyRecordEntry(m_index, m_index.zoneIndexes[w.zone], w.entry, m_ownLog, m_writer, -1);
    m_written.clear();
}

std::optional<ReplacedFiles> RecordBatch::replacedOwn(const QString& folder, const CloudRecordID& id,
                                                      const RecordState* state,
                                                      const std::optional<CloudRecord>& current, qint64 counter) const
{
    if (!state || state->log != m_ownLog)
        return std::nullopt;
    // A deletion's file is its mark, which a save of the record made anew
    // replaces like any file of this computer's own.
    ReplacedFiles replaced{id.recordName, {counter, m_writer, 0}, {}};
    replaced.files << recordPath(folder, id.recordName, *state);
    if (current && !state->deleted)
        replaced.files << assetFilesOf(*current);
    return replaced;
}

void RecordBatch::finish()
{
    for (const QString& file : m_copiedAssets)
        ::unlink(QFile::encodeName(file).constData());
    for (const QString& zoneName : m_refreshed)
        sweepOwnTemporaries(m_index, m_place.zoneFolder(zoneName), m_writer);
}

} // namespace qvl::folder_cloud_store
