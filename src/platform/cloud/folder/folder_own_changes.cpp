#include "platform/cloud/folder/folder_own_changes.h"

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace qvl::folder_cloud_store {

// Replaced files waited on per zone; past this many the oldest are left in
// the folder rather than removed unconfirmed.
constexpr std::size_t maxReplacedKept = 100'000;
// Own saves lost with their files handed to the engine at once per zone;
// past this many the rest wait for their files.
constexpr std::size_t maxLostOwnSaves = 1000;

void noteReplaced(ZoneIndex& zone, ReplacedFiles replaced)
{
    if (zone.replaced.size() >= maxReplacedKept)
        zone.replaced.erase(zone.replaced.begin());
    zone.replaced.push_back(std::move(replaced));
}

namespace {

// Removes this computer's own files that later changes replaced, once the
// change that replaced them is read back from the folder (and its file is
// readable there): until then a log that goes back may name them again.
void removeConfirmedReplacements(FolderIndex& index, const QString& zoneName, const QString& folder)
{
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    std::erase_if(zone.replaced, [&](const ReplacedFiles& replaced) {
        const auto it = zone.records.find(replaced.record);
        if (it == zone.records.end())
            return false;
        const RecordState& state = it->second;
        if (isBefore(state.order, replaced.by) || state.start < 0 || state.carried)
            return false;
        if (!state.deleted) {
            try {
                if (!readRecord(zone, folder, CloudRecordID{CloudZoneID{zoneName}, replaced.record}, state))
                    return false;
            } catch (const CloudError&) {
                return false;
            }
        }
        for (const QString& file : replaced.files)
            ::unlink(QFile::encodeName(file).constData());
        return true;
    });
}

// The base a save's own line gave, when its line was read.
std::optional<QString> baseOfSave(const ZoneIndex& zone, const QString& name, const QString& tag)
{
    const auto saves = zone.saves.find(name);
    if (saves == zone.saves.end())
        return std::nullopt;
    for (const SaveLine& line : saves->second) {
        if (line.tag == tag)
            return line.base;
    }
    return std::nullopt;
}

// Sends again this computer's own changes that the folder lost (a service
// kept an older copy of its log, or the log went): each line is written
// again as it was, with its own counter and tag, naming the record file
// that is still there. A new counter would put the change after edits
// other computers made on top of it since, which this computer may not
// have read yet, and undo them everywhere; at its own place in the order
// it stands only where nothing newer was made. A save whose file is not
// readable waits for it to come back. Others' lost changes are theirs to
// send again. A change made under an ID this computer gave up (another
// computer writes under it too, a copy of its data) has no place of its
// own in that ID's order any more: it goes out as a new version under the
// ID this computer writes with now.
void resendLostOwnChanges(FolderIndex& index, const QString& zoneName, const QString& folder, const QString& writer,
                          const SharedAccess& access, const std::set<QString>& formerWriters)
{
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    // A lost save handed to the engine is settled once a newer change of
    // its record is read (the engine's save on top, or anyone's).
    std::erase_if(zone.lostOwnSaves, [&zone](const auto& lost) {
        const auto current = zone.records.find(lost.first);
        return current == zone.records.end() || current->second.tag != lost.second.nowTag;
    });
    // One lost with every version of its record is settled once any
    // change of the record is read that the folder did not hold then (the
    // engine's save, anyone's, or the lost line back).
    std::erase_if(zone.lostNewSaves, [&zone](const auto& lost) {
        const auto current = zone.records.find(lost.first);
        return current != zone.records.end() && current->second.tag != lost.second.nowTag;
    });
    if (zone.wentBack.empty())
        return;
    const QString log = ownLog(changesLogPrefix, writer);
    std::unique_ptr<LogAppender> appender;
    std::vector<FolderLogEntry> written;
    std::vector<FolderLogEntry> renewed;
    for (auto it = zone.wentBack.begin(); it != zone.wentBack.end();) {
        const QString& name = it->first;
        const WentBack& lost = it->second;
        const auto current = zone.records.find(name);
        const bool stillLost = current != zone.records.end() && current->second.carried
                               && current->second.tag == lost.was.tag
                               && current->second.deleted == lost.was.deleted;
        const bool ours = lost.was.order.writer == writer || formerWriters.count(lost.was.order.writer);
        if (!ours || !stillLost) {
            it = zone.wentBack.erase(it);
            continue;
        }
        const bool underFormerID = lost.was.order.writer != writer;
        FolderLogEntry entry;
        entry.name = name;
        entry.counter = underFormerID ? nextCounter(index, writer, recordFloor(index, zoneName, name))
                                      : lost.was.order.counter;
        if (lost.was.deleted) {
            entry.op = FolderLogEntry::Op::deleteRecord;
        } else {
            std::optional<CloudRecord> record;
            try {
                record = readRecord(zone, folder, CloudRecordID{CloudZoneID{zoneName}, name}, lost.was);
            } catch (const CloudError&) {
            }
            if (!record) {
                // Lost with its file: only the sync engine still holds
                // this version. The folder's version is handed to it as
                // one made without it (see `LostOwnSave`), and it sends
                // its own again on top; the record stands as the folder
                // holds it meanwhile.
                if (lost.now && !lost.now->deleted && zone.lostOwnSaves.size() < maxLostOwnSaves) {
                    const bool nowOurs =
                        lost.now->order.writer == writer || formerWriters.count(lost.now->order.writer);
                    zone.lostOwnSaves[name] =
                        LostOwnSave{lost.was.tag, lost.now->tag, nowOurs ? std::optional(lost.now->tag) : std::nullopt};
                    zone.records[name] = *lost.now;
                    it = zone.wentBack.erase(it);
                    continue;
                }
                // No version of it left here at all (a new record, or one
                // deleted before): nothing is waited for, and the engine is
                // asked at each fetch to send its version again on the lost
                // save's tag; the record stands as the folder holds it.
                if ((!lost.now || lost.now->deleted) && zone.lostNewSaves.size() < maxLostOwnSaves) {
                    zone.lostNewSaves[name] =
                        LostNewSave{lost.was.tag, lost.now ? std::optional(lost.now->tag) : std::nullopt};
                    if (lost.now)
                        zone.records[name] = *lost.now;
                    else
                        forgetRecord(index, zone, name);
                    it = zone.wentBack.erase(it);
                    continue;
                }
                ++it;
                continue;
            }
            entry.op = FolderLogEntry::Op::saveRecord;
            if (underFormerID) {
                entry.tag = QString::number(entry.counter) + QLatin1Char('.') + writer;
                entry.base = lost.now && !lost.now->deleted ? lost.now->tag : QString();
                // Lost to another version of the same change (another
                // computer under the former ID): made on what that change
                // was made on, not on the other version, which it must not
                // replace unseen.
                if (lost.now && !isBefore(lost.now->order, lost.was.order)
                    && !isBefore(lost.was.order, lost.now->order))
                    entry.base = baseOfSave(zone, name, lost.was.tag);
                CloudRecord stored = *record;
                stored.setSystemFields(entry.tag, record->creationDate(), record->modificationDate());
                QStringList assetNames;
                for (const QString& file : assetFilesOf(*record))
                    assetNames << QFileInfo(file).fileName();
                RecordState mine;
                mine.order = {entry.counter, writer, 0};
                writeFile(recordPath(folder, name, mine), encodeFolderRecord(stored, assetNames), access);
                // The lost version's file goes like any replaced one; its
                // assets are the new version's too.
                noteReplaced(zone, ReplacedFiles{name, mine.order, {recordPath(folder, name, lost.was)}});
            } else {
                entry.tag = lost.was.tag;
                entry.base = baseOfSave(zone, name, lost.was.tag);
            }
        }
        if (underFormerID)
            renewed.push_back(entry);
        if (!appender)
            appender = std::make_unique<LogAppender>(folder + QLatin1Char('/') + log, access);
        appender->add(encodeFolderLogLine(entry));
        written.push_back(entry);
        it = zone.wentBack.erase(it);
    }
    if (appender) {
        appender->write();
        zone.logs[log].written = appender->size();
        index.ownLogsWritten.insert(zoneName);
        if (index.keepOwnLines)
            index.keepOwnLines(zoneName, appender->takeAdded());
    }
    // In the folder again, not yet read back from it.
    for (const FolderLogEntry& entry : renewed)
        applyRecordEntry(index, zone, entry, log, writer, -1);
    for (const FolderLogEntry& entry : written) {
        if (std::any_of(renewed.begin(), renewed.end(),
                        [&](const FolderLogEntry& made) { return made.name == entry.name; }))
            continue;
        RecordState& state = zone.records.at(entry.name);
        state.carried = false;
        state.start = -1;
        state.log = log;
    }
}

// Once per index of a zone, this computer's own record files are looked
// through: one newer than every change the logs hold of its record is a
// save whose line the folder lost while this program was not running (it
// goes out again like any lost change); one older than a change that is
// read back and readable was replaced and goes.
void checkOwnRecordFiles(FolderIndex& index, const QString& zoneName, const QString& folder, const QString& writer)
{
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    if (std::exchange(zone.ownFilesChecked, true))
        return;
    const QString records = folder + QStringLiteral("/records");
    const QString infix = QLatin1Char('-') + writer + QLatin1Char('-');
    const QStringList files =
        QDir(records).entryList({QStringLiteral("*") + infix + QStringLiteral("*.rec")}, QDir::Files | QDir::Hidden);
    if (files.isEmpty())
        return;
    const QString log = ownLog(changesLogPrefix, writer);
    // A file under this ID that no line names is a save the folder lost
    // only when this computer's own log lost lines: it ends before where
    // its last write ended. A log that ends there lost nothing, and such a
    // file is another computer's that writes under the same ID (a copy of
    // this program's data), which sends its saves itself. With no write
    // remembered there is nothing to tell by, and the file counts as lost.
    const auto lastWrite = index.ownWriteEnd
                               ? index.ownWriteEnd(QStringLiteral("zones/") + sha256Hex(zoneName) + QLatin1Char('/') + log)
                               : std::nullopt;
    const auto read = zone.logs.find(log);
    const bool ownLinesLost = !lastWrite || read == zone.logs.end() || read->second.end < *lastWrite;
    std::map<QString, QString> nameOfHash;
    for (const auto& [name, state] : zone.records)
        nameOfHash.emplace(sha256Hex(name), name);
    struct OwnFile {
        QString name;
        ChangeOrder order;
        QString path;
    };
    std::vector<OwnFile> ownFiles;
    for (const QString& file : files) {
        const qsizetype at = file.indexOf(infix);
        bool ok = false;
        const qint64 counter = file.mid(at + infix.size(), file.size() - 4 - at - infix.size()).toLongLong(&ok);
        if (at != 64 || !ok || counter < 1 || counter > maxChangeCounter)
            continue;
        RecordState mine;
        mine.order = {counter, writer, 0};
        // What an earlier zone of this name left went with its deletion.
        const auto deletion = index.zoneDeletions.find(zoneName);
        if (deletion != index.zoneDeletions.end() && !isBefore(deletion->second, mine.order))
            continue;
        mine.tag = QString::number(counter) + QLatin1Char('.') + writer;
        mine.log = log;
        mine.start = -1;
        const auto named = nameOfHash.find(file.left(64));
        const RecordState* state = nullptr;
        QString name;
        if (named != nameOfHash.end()) {
            name = named->second;
            state = &zone.records.at(name);
        } else {
            // A record no line names any more: its name is in its file.
            const auto bytes = readBounded(records + QLatin1Char('/') + file, folderRecordMaxBytes);
            const auto record = bytes ? parseFolderRecord(*bytes, folder + QStringLiteral("/assets")) : std::nullopt;
            if (!record || record->recordID().zone.zoneName != zoneName
                || sha256Hex(record->recordID().recordName) != file.left(64))
                continue;
            name = record->recordID().recordName;
        }
        ownFiles.push_back({name, mine.order, records + QLatin1Char('/') + file});
        if (!ownLinesLost || (state && !isBefore(state->order, mine.order)))
            continue;
        try {
            if (!readRecord(zone, folder, CloudRecordID{CloudZoneID{zoneName}, name}, mine))
                continue;
        } catch (const CloudError&) {
            continue;
        }
        WentBack& note = zone.wentBack[name];
        note.now = state ? std::optional(*state) : std::nullopt;
        note.was = mine;
        note.was.carried = true;
        zone.records[name] = note.was;
    }
    // Files older than their record's latest change go once that change is
    // read back; which is the latest is known only once every file is seen.
    for (const OwnFile& own : ownFiles) {
        const auto it = zone.records.find(own.name);
        if (it != zone.records.end() && isBefore(own.order, it->second.order))
            noteReplaced(zone, ReplacedFiles{own.name, it->second.order, {own.path}});
    }
}

// The folder holds a change of a record at or after this computer's own
// latest save of it, whose line the folder lost: that change may have been
// made on the lost save (its writer read it before it went) or without it
// (made on the version before, as another computer closed meanwhile
// would). The lost line is noted among the record's saves, as it was
// before it went, so that the versions each change was made on tell which:
// one made without it hands the engine this computer's save as overlooked,
// and the engine merges its version into the newer one instead of taking
// the newer one over its edit.
void noteLostOwnSaveLine(FolderIndex& index, ZoneIndex& zone, const RecordState& now, const FolderLogEntry& lost,
                         const QString& writer)
{
    if (lost.op != FolderLogEntry::Op::saveRecord || now.tag == lost.tag)
        return;
    noteSaveLine(index, zone, lost, writer);
}

// Once per index of a zone, the own lines this computer kept of the zone
// are looked through: the latest change of a record that the folder holds
// nothing as new as is a change the folder lost, its record file too
// perhaps (a service set the whole folder back while this program was not
// running). It goes out again like any lost change: with its file when the
// file is still there, else through the sync engine, which alone holds the
// version then. Looked at only when this computer's own log lost lines.
void checkOwnKeptLines(FolderIndex& index, const QString& zoneName, const QString& writer)
{
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    if (!index.ownLinesKept || std::exchange(zone.ownLinesChecked, true))
        return;
    const QString log = ownLog(changesLogPrefix, writer);
    const auto lastWrite = index.ownWriteEnd
                               ? index.ownWriteEnd(QStringLiteral("zones/") + sha256Hex(zoneName) + QLatin1Char('/') + log)
                               : std::nullopt;
    const auto read = zone.logs.find(log);
    if (!lastWrite || (read != zone.logs.end() && read->second.end >= *lastWrite))
        return;
    const QByteArray kept = index.ownLinesKept(zoneName);
    std::map<QString, RecordState> latest;
    std::map<QString, FolderLogEntry> latestLines;
    for (const QByteArray& line : kept.split('\n')) {
        const auto entry = parseFolderLogLine(line);
        if (!entry || entry->counter < 1 || entry->counter > maxChangeCounter
            || (entry->op != FolderLogEntry::Op::saveRecord && entry->op != FolderLogEntry::Op::deleteRecord))
            continue;
        RecordState mine;
        mine.order = {entry->counter, writer, 0};
        mine.deleted = entry->op == FolderLogEntry::Op::deleteRecord;
        mine.tag = entry->tag;
        mine.log = log;
        mine.start = -1;
        mine.carried = true;
        auto& held = latest[entry->name];
        if (held.order.writer.isEmpty() || !isBefore(mine.order, held.order)) {
            held = mine;
            latestLines[entry->name] = *entry;
        }
    }
    const auto deletion = index.zoneDeletions.find(zoneName);
    for (const auto& [name, mine] : latest) {
        // What an earlier zone of this name held went with its deletion.
        if (deletion != index.zoneDeletions.end() && !isBefore(deletion->second, mine.order))
            continue;
        const auto state = zone.records.find(name);
        if (state != zone.records.end() && !isBefore(state->second.order, mine.order)) {
            noteLostOwnSaveLine(index, zone, state->second, latestLines.at(name), writer);
            continue;
        }
        // An older own save whose file is still there was noted already:
        // what the folder holds now is what that note found.
        const auto noted = zone.wentBack.find(name);
        if (noted != zone.wentBack.end() && !isBefore(noted->second.was.order, mine.order))
            continue;
        std::optional<RecordState> now;
        if (noted != zone.wentBack.end())
            now = noted->second.now;
        else if (state != zone.records.end())
            now = state->second;
        WentBack& note = zone.wentBack[name];
        note.now = std::move(now);
        note.was = mine;
        zone.records[name] = mine;
    }
}

// This computer's own latest saves whose record files went from the folder
// while their lines stayed (a service lost or set back the records folder,
// while this program ran or not): only the sync engine still holds those
// versions. Each is told to every fetch as lost, to be sent again, until a
// newer change of its record is read; it is not waited for as a file still
// to come, since no other computer brings this one's files. Looked for
// whenever the records folder looks different from the last look, in one
// listing of this computer's own files there: a look at each of tens of
// thousands of saves would cost a start as many calls into the folder.
void findOwnFilesGone(FolderIndex& index, const QString& zoneName, const QString& folder, const QString& writer,
                      const std::set<QString>& formerWriters)
{
    ZoneIndex& zone = index.zoneIndexes[zoneName];
    const QString log = ownLog(changesLogPrefix, writer);
    // A zone whose latest changes are all other computers' (and no ID this
    // computer gave up to look for): no file of this computer's can have
    // gone, and the folder is neither looked at nor listed, so that a zone
    // fetched by a computer that never wrote there costs no more than
    // before. The last look is left as it was: once a save of this
    // computer's is the latest there, its file is looked for.
    const bool othersGivenUp =
        std::any_of(formerWriters.begin(), formerWriters.end(), [&writer](const QString& former) { return former != writer; });
    if (!othersGivenUp && std::none_of(zone.records.begin(), zone.records.end(), [&](const auto& each) {
            const RecordState& state = each.second;
            return !state.deleted && !state.carried && state.log == log;
        }))
        return;
    const QString records = folder + QStringLiteral("/records");
    const auto st = lstatOf(records);
    const quint64 inode = st ? quint64(st->st_ino) : 0;
    const qint64 modified =
        st ? qint64(st->st_mtim.tv_sec) * 1'000'000'000 + qint64(st->st_mtim.tv_nsec) : -1;
    // The logs of IDs this computer gave up that nobody has written to for
    // a while: no computer uses those IDs any more (its data was moved here
    // from where it was kept before), so nobody else sends again what went
    // of their changes. One still written to is a computer's that goes on
    // under it (the copy this computer's data came from), which sends its
    // own.
    std::set<QString> retired;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QString& former : formerWriters) {
        if (former == writer)
            continue;
        const auto log = lstatOf(folder + QLatin1Char('/') + ownLog(changesLogPrefix, former));
        if (log && S_ISREG(log->st_mode) && now - qint64(log->st_mtime) >= formerLogQuietSeconds)
            retired.insert(ownLog(changesLogPrefix, former));
    }
    if (zone.recordsLooked && zone.recordsInode == inode && zone.recordsModified == modified
        && zone.retiredLogsLooked == retired)
        return;
    zone.recordsLooked = true;
    zone.recordsInode = inode;
    zone.recordsModified = modified;
    zone.retiredLogsLooked = retired;
    // Whatever stands under a file's name counts as there, as a look at
    // the name would find it: what is not a plain record file is the
    // read's to pass over.
    QStringList patterns{QStringLiteral("*-") + writer + QStringLiteral("-*.rec")};
    for (const QString& former : formerWriters) {
        if (retired.count(ownLog(changesLogPrefix, former)))
            patterns << QStringLiteral("*-") + former + QStringLiteral("-*.rec");
    }
    const QStringList listed =
        st ? QDir(records).entryList(patterns, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
           : QStringList();
    const std::set<QString> there(listed.begin(), listed.end());
    for (const auto& [name, state] : zone.records) {
        if (zone.lostNewSaves.size() >= maxLostOwnSaves)
            break;
        if (state.deleted || state.carried || (state.log != log && !retired.count(state.log))
            || zone.lostNewSaves.count(name) || zone.lostOwnSaves.count(name) || zone.wentBack.count(name))
            continue;
        const QString path = recordPath(folder, name, state);
        if (there.count(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)))
            continue;
        zone.lostNewSaves[name] = LostNewSave{state.tag, state.tag};
    }
}

} // namespace

// A zone's logs read on, then what the reading found done: this computer's
// lost changes sent again and its replaced files that are safe to go
// removed.
void refreshOwnZone(FolderIndex& index, const QString& zoneName, const QString& folder, const QString& writer,
                    const SharedAccess& access, const std::set<QString>& formerWriters)
{
    refreshRecords(index, zoneName, folder);
    checkOwnRecordFiles(index, zoneName, folder, writer);
    checkOwnKeptLines(index, zoneName, writer);
    resendLostOwnChanges(index, zoneName, folder, writer, access, formerWriters);
    findOwnFilesGone(index, zoneName, folder, writer, formerWriters);
    removeConfirmedReplacements(index, zoneName, folder);
}

// This computer's zone changes that its database log lost (a service set
// the log back, or it went) go out again: the index, read on top, still
// holds each zone's latest change, and those of this computer's own are
// written again with new counters, each zone keeping its epoch.
void resendLostOwnZones(FolderIndex& index, const QString& root, const QString& writer, const SharedAccess& access)
{
    const QString name = ownLog(databaseLogPrefix, writer);
    const auto read = index.logs.find(name);
    if (read == index.logs.end() || read->second.written == 0)
        return;
    const QString path = root + QLatin1Char('/') + name;
    if (lstatOf(path) && read->second.end >= read->second.written)
        return;
    LogAppender log(path, access);
    std::vector<FolderLogEntry> entries;
    for (const auto& [zoneName, state] : index.zones) {
        if (state.order.writer != writer)
            continue;
        FolderLogEntry entry;
        entry.op = state.deleted ? FolderLogEntry::Op::deleteZone : FolderLogEntry::Op::saveZone;
        entry.name = zoneName;
        entry.epoch = state.epoch;
        entry.counter = nextCounter(index, writer, zoneFloor(index, zoneName, false));
        entry.reason = state.reason;
        log.add(encodeFolderLogLine(entry));
        entries.push_back(entry);
    }
    log.write();
    read->second.written = log.size();
    for (const FolderLogEntry& entry : entries)
        applyZoneEntry(index, entry, writer, 0);
}

} // namespace qvl::folder_cloud_store
