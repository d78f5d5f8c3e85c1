#pragma once

// What the logs of one environment folder say, merged: each zone's and each
// record's latest change by the changes' own order, read on from where each
// log was read and kept between calls.

#include "platform/cloud/cloud_record.h"
#include "platform/cloud/folder/folder_layout.h"
#include "platform/cloud/folder/folder_log.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace qvl::folder_cloud_store {

// A peer may name any number of zones; past this many, new names are
// skipped like unreadable lines rather than held in memory.
inline constexpr std::size_t maxZones = 10'000;
// Zones each writer of this layout may still bring in once `maxZones` is
// reached: no writer's made-up names crowd out another's zone. The program
// itself keeps one zone.
inline constexpr std::size_t maxZonesPerWriter = 32;
// What the index of one folder may hold of records and their saves, in
// bytes as estimated from their names and tags: a peer's log of millions
// of made-up names must not take this computer's memory. Past it, each
// writer still has room for a share of its own, so that one writer's
// names cannot crowd out another's records.
inline constexpr qint64 maxIndexBytes = qint64(160) * 1024 * 1024;
inline constexpr qint64 indexBytesPerWriter = qint64(512) * 1024;
// Record files waited for at once.
inline constexpr std::size_t maxHeldFiles = 1000;
// How long a save over a version whose file has not arrived waits for it
// before it is made over what is here, the missing one then overlooked
// (and kept by its writer as an edit this save replaced).
inline constexpr qint64 missingVersionWaitSeconds = 120;


// The order of two changes: the change counter, then the writer; lines of
// the earlier layout's shared log all come before the others, in the order
// of the log.
struct ChangeOrder {
    qint64 counter = -1;
    QString writer;
    qint64 position = 0;
};

bool isBefore(const ChangeOrder& a, const ChangeOrder& b);

// The order of a log line, or none for a line that does not belong in that
// log (a line of this layout without its counter).
std::optional<ChangeOrder> orderOf(const FolderLogEntry& entry, const QString& writer, qint64 start);

// How much of a log was read, and how to tell it is still the log read:
// logs only grow at their end, so one that still begins and ends (at the
// point read) with the same bytes is read on from there. A service may put
// a new file in its place; only its bytes count.
struct LogRead {
    qint64 end = 0;
    // Past `end`, junk (a line too long to be one, a run of zero bytes) was
    // looked through up to here (0: none): the next look goes on from
    // there. `junkTail`: the bytes just before it, to tell it is still the
    // file looked through.
    qint64 junkUntil = 0;
    QByteArray head;
    QByteArray tail;
    QByteArray junkTail;
    // A line of it read: it is a writer's log, not a file named like one.
    bool proven = false;
    // Where this program's own last write to it ended: a log found shorter
    // lost lines this computer wrote, though it may begin as read.
    qint64 written = 0;
    // How the file looked just before its last look (taken at `stampMs`,
    // wall clock), and whether that look went through to its end: a log
    // that still looks so holds what was read of it, and is not opened
    // again (see `readOn`).
    std::optional<FileStamp> stamp;
    qint64 stampMs = 0;
    bool whole = false;
    // How many times a refresh opened it: what a round costs is told by
    // these, not by the number of calls.
    qint64 opened = 0;
    // Digests of what was read, a block at a time from its start (the last
    // block in part): a log written over in its middle, its size and times
    // put back, differs from what was read only there, where its first and
    // last bytes and its stamp tell nothing. Checked whenever the log is
    // opened other than grown in place; taken on as it is read further.
    std::vector<quint64> blocks;
    // How the file looked when a refresh last opened it: a log that has
    // only grown since (same file, larger) is read on from its end.
    std::optional<FileStamp> lastOpen;
};

struct RecordState {
    ChangeOrder order;
    bool deleted = false;
    QString tag;
    QString log;      // the log file it came from
    qint64 start = 0; // where its line begins there; -1 while only written, not read back
    // Kept from a log that went back since: no log of the folder holds its
    // line now.
    bool carried = false;
};

// A record whose latest change a writer's log no longer holds (the log
// went back): the change read before and what the folder says now.
struct WentBack {
    RecordState was;
    std::optional<RecordState> now;
};

// A save of this computer's own that the folder lost together with its
// record file: only the sync engine still holds that version. The version
// the folder holds now (`nowTag`) is handed to it as one made without the
// own save (`ownTag`), so that it sends its version again on top.
struct LostOwnSave {
    QString ownTag;
    QString nowTag;
    // The own save the folder's version is, when it is one.
    std::optional<QString> madeOn;
};

// A save of this computer's own that the folder lost together with its
// record file, with no other version of the record left there (a new
// record, or one deleted before): only the sync engine holds it, and is
// asked at each fetch to send it again, on the lost save's own tag (the
// folder takes that as a new version of the record). `nowTag`: the
// change the folder holds of it now (a deletion), if any.
struct LostNewSave {
    QString ownTag;
    std::optional<QString> nowTag;
};

// Files of this computer's own that a later change of one record
// replaced. They go only once that change is read back from the folder
// (and its file is readable there): until then a log that goes back may
// name them again.
struct ReplacedFiles {
    QString record;
    ChangeOrder by;
    QStringList files;
};

struct ZoneEntryState {
    ChangeOrder order;
    bool deleted = false;
    QString epoch;
    CloudZoneDeletionReason reason = CloudZoneDeletionReason::deleted;
};

// A save of a record as its log line tells it, for telling whether one
// version was made on another.
struct SaveLine {
    ChangeOrder order;
    QString tag;
    std::optional<QString> base;
};

// A record line whose counter ran too far ahead of every counter read when
// it was read: taken once the lines it follows are read (another writer's
// log read after it), never before.
struct DeferredLine {
    FolderLogEntry entry;
    QString log;
    QString writer;
    qint64 start = 0;
};

struct ZoneIndex {
    std::map<QString, LogRead> logs;
    std::map<QString, RecordState> records;
    std::map<QString, std::vector<SaveLine>> saves;
    // What went back since it was read; the store sends its own again.
    std::map<QString, WentBack> wentBack;
    // Own saves lost with their files, by record: fetched (with the
    // folder's version) until a newer change of the record is read.
    std::map<QString, LostOwnSave> lostOwnSaves;
    // Own saves lost with their files and every version of their records,
    // by record: told to every fetch until a newer change is read.
    std::map<QString, LostNewSave> lostNewSaves;
    std::vector<ReplacedFiles> replaced;
    // This computer's own record files were looked through since the
    // zone's index was (re)built.
    bool ownFilesChecked = false;
    // The own lines kept on this computer were looked through since.
    bool ownLinesChecked = false;
    // How the records folder looked when this computer last looked there
    // for the files of its own latest changes (a service that loses or sets
    // back the folder takes them): looked for again once it looks
    // different. `recordsLooked`: looked at all in this index.
    bool recordsLooked = false;
    quint64 recordsInode = 0;
    qint64 recordsModified = 0;
    // The logs of IDs this computer gave up that were left alone long
    // enough to be no computer's any more, as that look found them: their
    // writers' files are looked for as this computer's own.
    std::set<QString> retiredLogsLooked;
    // The last log looked at of those not proven yet: the next refresh
    // looks on from there.
    QString lookCursor;
    // Whether every log the zone's folder names was looked at since the
    // names last changed: past `maxLooksPerRefresh` unproven ones that takes
    // several refreshes, and until then the zone's answer says more is
    // coming, so that a writer's log among thousands of made-up ones is read
    // within one fetch. `looksThisRound`: looks at unproven logs since the
    // round began; `roundListing`: a digest of the names it began with.
    bool everyLogLooked = false;
    // Writers' logs found not to begin as read since the last fetch took
    // them (rewritten in place, or another copy put there): the next fetch
    // reads them again from their starts, whatever its token says, since
    // what they hold now may stand before the positions it names.
    std::set<QString> rewrittenLogs;
    // The tokens of pages handed out since, each read from those starts and
    // stopped short by its bound: a fetch going on from one of them stands
    // within what the logs hold now and goes on from there, or every page
    // would begin them again and repeat the first.
    std::set<QByteArray> tokensWithinRewrite;
    // The logs of the zone that gave a read error at the last refresh, set
    // aside as they were read before: the zone is news for every round, and
    // the status tells them, until they read.
    std::set<QString> unreadableLogs;
    qint64 looksThisRound = 0;
    quint64 roundListing = 0;
    // What the refreshes of its logs have looked at, in all (bytes, and one
    // for each log opened): while a fetch says more is coming (a log stopped
    // short, through a run of junk, say, whose lines end nowhere yet), each
    // page's token counts it, so that a page that read no line further is
    // still another page. Kept when the zone's view is built anew.
    qint64 progress = 0;
    // The log after which the next refresh starts taking shares, and
    // whether the last one stopped a writer's log short of its end (what
    // is fetched then is not all the logs hold yet).
    QString readCursor;
    bool behind = false;
    qint64 skipped = 0;
    std::vector<DeferredLine> deferred;
    // What its records and saves take, by estimate, and what of its
    // records each writer brought in: a view built anew gives its writers'
    // shares back.
    qint64 bytes = 0;
    std::map<QString, qint64> bytesByWriter;
    // The zone's records folder, opened (confined, part by part) once per
    // refresh of its logs: each record file of that operation is then
    // opened in it by its own name alone. None while it is not there.
    std::shared_ptr<Descriptor> recordsFolder;
    dev_t recordsDevice = 0;
};

// What one writer's database log says of the accounts it synced in: the
// latest it joined, and the others it named before (a few).
struct AccountJoins {
    QString latest;
    ChangeOrder order;
    QStringList named;
};

// What the logs of one environment folder say, merged: each zone's and
// each record's latest change by the changes' own order. Kept between calls
// and read on from where each log was read.
struct FolderIndex {
    std::mutex mutex;
    std::map<QString, LogRead> logs;
    std::map<QString, ZoneEntryState> zones;
    // The latest deletion of each zone by a writer of this layout: records
    // older than it are gone with it.
    std::map<QString, ChangeOrder> zoneDeletions;
    std::map<QString, ZoneIndex> zoneIndexes;
    // The accounts each writer's database log joined, by writer: the
    // folder's account is the one its writers joined.
    std::map<QString, AccountJoins> accountJoins;
    // The database logs were read at least once.
    bool zonesRead = false;
    // Every database log the folder names has been looked at once since
    // the index was made (past `maxLooksPerRefresh` unproven ones, that
    // takes more than one refresh): until then the zone list is not whole.
    bool everyLogLooked = false;
    // Logs (database and change logs) a refresh opened to read, in all.
    qint64 logsOpened = 0;
    // As `ZoneIndex::progress`, for the database logs.
    qint64 progress = 0;
    // The account the last full read of it found, and when: a fetch of one
    // zone within moments of it uses it again (see `zonesFreshMs`).
    QString accountName;
    QElapsedTimer accountReadAt;
    // When they were last read to their ends (invalid: the last refresh
    // stopped one short), and how many refreshes read them.
    QElapsedTimer zonesReadAt;
    qint64 zoneRefreshes = 0;
    // IDs this computer wrote under before its current one (set by each
    // operation): their logs are no writers' once what they hold is
    // replaced.
    std::set<QString> formerWriters;
    QString lookCursor;
    // As for a zone's logs: where the next refresh of the database logs
    // starts taking shares, and whether the last one stopped one short.
    QString readCursor;
    bool behind = false;
    // This computer's ID now (set by each operation): its own logs are
    // read to their end at every refresh.
    QString ownWriter;
    // How many zones each writer brought in (its line was the first read
    // of them).
    std::map<QString, std::size_t> zonesByWriter;
    // Record files a log names that are not there (whole) yet.
    std::set<QString> held;
    // Since when (by the callers' clock) a save waits for the file of the
    // version it was made over, by that file's path.
    std::map<QString, QDateTime> savesWaitingSince;
    // When this program last looked for its own temporaries left behind in
    // a zone's folder.
    std::map<QString, QElapsedTimer> lastSweep;
    // The highest counter read: only for telling a line's counter
    // plausible, never for numbering this computer's changes.
    qint64 maxCounter = 0;
    // Each writer's highest counter, read or written: its changes number on
    // from there, so that they stand in the order it made them. Writers
    // past the bound (made-up ones) are not kept; their changes are still
    // ordered after what they replace.
    std::map<QString, qint64> counterByWriter;
    // Changes this program numbered: an operation that wrote lines.
    qint64 numbered = 0;
    qint64 skipped = 0;
    // What the records and saves of every zone take, by estimate, and what
    // each writer's records brought in.
    qint64 recordBytes = 0;
    std::map<QString, qint64> recordBytesByWriter;
    // The zones whose own change log this computer wrote since its writes
    // were last noted.
    std::set<QString> ownLogsWritten;
    // Where this computer's last write to an own log (by path below the
    // root) ended, as its identity remembers it (none: nothing to tell by).
    std::function<std::optional<qint64>(const QString&)> ownWriteEnd;
    // This computer's own lines of a zone's change log (by zone name) kept
    // on this computer as well: a service that sets the folder back while
    // this program is not running takes the lines and their record files,
    // and these tell what went. `keepOwnLines` is given what was just
    // written; `ownLinesKept` answers what is kept (none: nothing kept).
    std::function<void(const QString&, const QByteArray&)> keepOwnLines;
    std::function<QByteArray(const QString&)> ownLinesKept;
    // The zones whose records folders are held open, oldest first: a few,
    // never one per zone of a large folder.
    std::vector<QString> recordsFoldersOpen;
};

std::shared_ptr<FolderIndex> indexOf(const QString& root);
// The indexes of the environment folders in `folder` (or of `folder`
// itself) forgotten, as a program started again has none: the next use
// reads the logs anew. A store still using one keeps its own.
void forgetIndexesUnder(const QString& folder);

void applyZoneEntry(FolderIndex& index, const FolderLogEntry& entry, const QString& writer, qint64 start);
void applyRecordEntry(FolderIndex& index, ZoneIndex& zone, const FolderLogEntry& entry, const QString& log,
                      const QString& writer, qint64 start);
// Notes `writer`'s save line among its record's latest saves, as reading
// it from a log does: for one of this computer's own lines that the folder
// lost, kept on this computer.
void noteSaveLine(FolderIndex& index, ZoneIndex& zone, const FolderLogEntry& entry, const QString& writer);
// A record no log of the zone holds any change of, taken out of its view
// (what it took of the bounds given back).
void forgetRecord(FolderIndex& index, ZoneIndex& zone, const QString& name);


// `writer`'s own latest save of a record that the record's latest change,
// another writer's, was made without: two saves made on one version, both
// accepted because no shared check is possible through a service that
// copies files late.
struct OverlookedSave {
    QString tag;
    // The latest own save the latest change was made on, when its versions
    // lead back to one: what both saves then started from.
    std::optional<QString> madeOn;
};

// Followed back through the versions each save was made on; a version not
// known any more counts as not made on the own save, so that the own one
// is kept rather than lost.
std::optional<OverlookedSave> overlookedOwnSave(const ZoneIndex& zone, const QString& name,
                                                const RecordState& latest, const QString& writer);

// Reads the database logs on. The shared log of the earlier layout, when
// it no longer begins as read, is read again from scratch with the others.
// A writer's log that no longer begins as read (shorter, other bytes, gone)
// is read again from its start into a fresh view of the zone: a change
// the folder no longer holds is kept (`carried`) and noted in `wentBack`,
// so that no record turns back to an older version on its account.
void refreshZones(FolderIndex& index, const QString& root);
// How long a refresh of the database logs stands for a fetch of one of the
// zones they name: a fetch round reads the zone list and then every zone,
// and each of thousands of zones must not read every writer's database log
// again. A change a peer makes meanwhile is the next round's, as it would
// be had it come a moment later.
inline constexpr qint64 zonesFreshMs = 2000;
// How long a log read moments after its last change is taken as unchanged
// on its looks alone. A rewrite that leaves its size and times as they
// were (within one tick of a coarse clock, right after the read) shows in
// no look: the log is read once more past this, and holds no stamp that
// hides anything from then on.
inline constexpr qint64 unsettledTrustMs = 5 * 60 * 1000;
// Refreshes the database logs unless a refresh read them to their ends
// within `zonesFreshMs` and they name `zoneName` as there.
void refreshZonesForZone(FolderIndex& index, const QString& root, const QString& zoneName);
// The same for a look at every zone a round knows.
void refreshZonesUnlessFresh(FolderIndex& index, const QString& root);
void refreshRecords(FolderIndex& index, const QString& zoneName, const QString& folder);

bool zoneExists(const FolderIndex& index, const QString& name);

// A record's latest change, when it is newer than the latest deletion of
// its zone.
const RecordState* visibleRecord(const FolderIndex& index, const QString& zoneName, const QString& name);

// The next counter of `writer`'s changes: one past its own last one and
// past `after`, the highest counter of what the change replaces or is made
// on (see `recordFloor` and `zoneFloor`). That is all a change's place
// needs: it comes after what it was made on, and a writer's changes come in
// the order it made them. Other writers' counters elsewhere in the folder
// never raise it, so that no counter a peer writes, however high, uses up
// the counters of records and zones it never touched.
qint64 nextCounter(FolderIndex& index, const QString& writer, qint64 after);
// Raises `writer`'s own count to the counters it is known to have written
// (`written`, in any order) that the folder may no longer hold, as its own
// lines read would: one numbered far past the count before it (a change
// made on a record a peer ran far ahead) is that record's alone.
void noteOwnCounters(FolderIndex& index, const QString& writer, std::vector<qint64> written);

// What a change of a record replaces: its latest change (even one its
// zone's deletion hides) and its zone's latest line and deletion.
qint64 recordFloor(const FolderIndex& index, const QString& zoneName, const QString& name);
// What a line of a zone replaces: the zone's latest line and deletion, and
// for a deletion every change of its records read (they go with it).
qint64 zoneFloor(const FolderIndex& index, const QString& zoneName, bool withRecords);

// Logs of a folder not yet proven to be writers' logs (never read, or
// read and holding no line yet) looked at in one refresh, taking turns
// from where the last refresh stopped: however many files a peer names
// like logs, and whatever their names, a writer's log is reached within a
// bounded number of refreshes and read from then on. Proven logs are all
// read on, each refresh, within their shares of `maxRefreshBytes`.
inline constexpr std::size_t maxLooksPerRefresh = 4096;

// Bytes of logs one refresh of a folder's index reads, across all its
// writers' logs (each its share, at least a line): however many logs a
// folder holds and however large, a refresh is a bounded step, and what is
// past it is read by the next ones.
inline constexpr qint64 maxRefreshBytes = 32 * 1024 * 1024;

// How long a log of an ID this computer gave up must have been left as it
// is before it is removed: a computer that still writes under that ID (the
// copy of this one's data it was left to) is never cut short.
inline constexpr qint64 formerLogQuietSeconds = 10 * 60;

// The logs of `folder` a watcher follows: those read that proved to be
// writers' logs (this computer's own first) and then those not read yet,
// up to the bound on writers' logs; `logs` is what the index read there
// (none: nothing yet).
QStringList followedLogs(const QString& folder, const char* legacyName, const char* prefix,
                         const std::map<QString, LogRead>* logs);

// The record file a record's change names.
QString recordPath(const QString& zoneFolder, const QString& name, const RecordState& state);


// The stored record of `id` as `state` names it, when its file is there
// whole and truly is that record (for a writer of this layout, with the
// tag its log gave). A record file that is a link, or anything but a plain
// file of one name, reads as one not there.
std::optional<CloudRecord> readRecord(const QString& zoneFolder, const CloudRecordID& id, const RecordState& state);
// The same, the file opened in the records folder `zone`'s last refresh
// opened (by its path when there is none).
std::optional<CloudRecord> readRecord(const ZoneIndex& zone, const QString& zoneFolder, const CloudRecordID& id,
                                      const RecordState& state);


// Changes (and bytes, blank or unreadable lines included) one log hands
// over in a turn of `readSince`, and in all by one call: a writer whose log
// holds many lines waits its turn like the others, and what is past the
// bound is read by the next call.
inline constexpr qint64 linesPerTurn = 256;
inline constexpr qint64 bytesPerTurn = 1024 * 1024;
inline constexpr qint64 maxLinesPerRead = 100'000;
inline constexpr qint64 maxBytesPerRead = 64 * 1024 * 1024;

// Reads each log from the token's position for it up to where the index
// read it, handing the lines to `visit` until it returns false; the new
// positions are those reached (a log not reached keeps its position). The
// logs take turns, a few lines each, so that no writer's log, however long,
// keeps another's lines out of what one call reads. `cut` tells that the
// bound on lines read stopped the call before the logs' ends.
template <typename Visit>
std::map<QString, qint64> readSince(const QString& folder, const std::map<QString, LogRead>& logs,
                                    const std::map<QString, qint64>& from, Visit&& visit, bool* cut = nullptr,
                                    bool* setAside = nullptr)
{
    struct Cursor {
        QString name;
        std::shared_ptr<const LogFile> log;
        qint64 at = 0;
        qint64 until = 0;
        bool done = false;
    };
    std::vector<Cursor> cursors;
    for (const auto& [name, read] : logs) {
        if (!read.proven)
            continue;
        // Already read to where the index read it, which the refresh
        // before this call found whole: nothing to hand over, nothing to
        // open.
        if (const auto it = from.find(name); it != from.end() && it->second == read.end && read.whole) {
            cursors.push_back(Cursor{name, nullptr, read.end, read.end, true});
            continue;
        }
        // The file the refresh just read when it is still held whole to
        // where the index read it; opened again otherwise.
        const QString path = folder + QLatin1Char('/') + name;
        std::shared_ptr<const LogFile> log = takeKeptLog(path);
        if (!log || log->size() < read.end)
            log = std::make_shared<const LogFile>(path);
        Cursor cursor{name, std::move(log), 0, read.end, false};
        if (const auto it = from.find(name);
            it != from.end() && it->second <= read.end && cursor.log->isLineStart(it->second))
            cursor.at = it->second;
        cursor.done = !cursor.log->exists();
        cursors.push_back(std::move(cursor));
    }
    // The logs with the least left to hand over first, so that neither a
    // log's name nor how much it holds puts it ahead of a writer with a few
    // new lines; and turns short enough that one round of every log fits
    // in what one call reads, so that no number of logs keeps another out.
    std::stable_sort(cursors.begin(), cursors.end(), [](const Cursor& a, const Cursor& b) {
        return a.until - a.at < b.until - b.at;
    });
    const qint64 active = std::max<qint64>(
        1, std::count_if(cursors.begin(), cursors.end(), [](const Cursor& c) { return !c.done && c.at < c.until; }));
    const qint64 turnLines = std::clamp<qint64>(maxLinesPerRead / active, 1, linesPerTurn);
    const qint64 turnBytes = std::clamp<qint64>(maxBytesPerRead / active, folderLogLineMaxBytes + 1, bytesPerTurn);
    if (cut)
        *cut = false;
    qint64 linesRead = 0;
    qint64 bytesRead = 0;
    bool stopped = false;
    for (bool any = true; any && !stopped;) {
        any = false;
        for (Cursor& cursor : cursors) {
            if (cursor.done)
                continue;
            if (linesRead >= maxLinesPerRead || bytesRead >= maxBytesPerRead) {
                stopped = true;
                if (cut)
                    *cut = true;
                break;
            }
            qint64 taken = 0;
            bool more = true;
            bool turnOver = false;
            ScanCounts counts;
            try {
                counts = cursor.log->scan(
                    cursor.at,
                    [&](const ScannedLine& line) {
                        if (taken >= turnLines || line.start - cursor.at >= turnBytes) {
                            turnOver = true;
                            return false;
                        }
                        if (line.entry && !visit(cursor.name, *line.entry))
                            return more = false;
                        taken += line.entry ? 1 : 0;
                        return true;
                    },
                    cursor.until);
            } catch (const CloudError&) {
                if (!cursor.log->readFailed())
                    throw;
                // A read error: the log is set aside where it stands, told,
                // and read on from there by a later fetch; the other logs
                // go on.
                noteLogSetAside(folder + QLatin1Char('/') + cursor.name, LogSetAside::unreadable);
                if (setAside)
                    *setAside = true;
                cursor.done = true;
                continue;
            }
            bytesRead += counts.end - cursor.at;
            cursor.at = counts.end;
            linesRead += taken;
            cursor.done = !turnOver;
            any = any || turnOver;
            if (!more) {
                stopped = true;
                break;
            }
        }
    }
    std::map<QString, qint64> ends;
    for (const Cursor& cursor : cursors)
        ends[cursor.name] = cursor.at;
    return ends;
}

} // namespace qvl::folder_cloud_store
