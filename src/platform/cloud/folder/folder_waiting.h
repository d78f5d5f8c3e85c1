#pragma once

#include "platform/cloud/cloud_database.h"

#include <QString>
#include <QUuid>

#include <cstddef>
#include <map>

// What the fetches of this program wait for: records a log names whose
// files have not come whole yet, and those that came since, by zone. Kept in
// memory, never in the folder or the tokens.
namespace qvl::folder_cloud_store {

struct FolderIndex;
struct RecordState;

// How a file looked when it was last found not there whole, or a zone's
// file when its last fetch began: looked at again only once that changes.
// The change time is part of it, since a rewrite whose modification time was
// put back still moves it; `contentDigest`, a digest of the whole file, is
// taken for a log on a file system that keeps no change time of its own.
struct FileLook {
    bool exists = false;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 changed = 0;
    quint64 inode = 0;
    QByteArray contentDigest;
    bool operator==(const FileLook&) const = default;
};

FileLook lookAt(const QString& path);
// The same for a log: where the file system's change times cannot tell a
// rewrite in place, a digest of what it holds is part of the look.
FileLook lookAtLog(const QString& path);

// A record a log names whose file was not there whole when a fetch (or a
// save over it) read its line.
struct MissingRecord {
    QString tag;
    QString log;
    qint64 start = 0;
    QString path;
    QString file;
    FileLook look;
    // When this program first found the file of this version missing
    // (seconds since the epoch).
    qint64 since = 0;
};

// A record waited for that is news again: its file came, or its latest
// change is another now. Every fetch that read past its line looks at it
// again.
struct Arrival {
    QString name;
    QString log;
    qint64 start = 0;
};

// Arrivals kept for fetches that have not looked at them yet; a token that
// saw fewer reads its logs again from where its waited-for records stand.
constexpr std::size_t maxArrivalsKept = 100'000;
// Record files a watcher follows the size of, beyond the folders they are
// in (a file a service writes in place, in parts).
constexpr std::size_t maxWatchedPartialFiles = 4096;
// Records waited for that are each looked at by name on every fetch; past
// this many, only those whose file the records folder holds (listed once
// it changed) are, so that a peer naming a million records that never come
// does not make every page of a fetch look a million files up.
constexpr std::size_t maxMissingLookedAt = 4096;

struct ZoneWaiting {
    QString epoch;
    // The records folder as last listed.
    FileLook records;
    std::map<QString, MissingRecord> missing;
    std::map<qint64, Arrival> arrivals;
    std::map<QString, qint64> arrivalOf;
    qint64 seq = 0;
    qint64 forgottenUpTo = 0;
    // What the last fetch of the zone in this run ended on, when it had
    // nothing more to bring: its token, how the zone's files looked as it
    // began, and the arrivals then. A round whose token is that one finds
    // news only in a file that looks different since, or an arrival.
    // Empty: the next round fetches the zone.
    QByteArray lastToken;
    std::map<QString, FileLook> lastLooks;
    qint64 lastSeq = 0;
    // When those looks were taken (ms since the epoch), and under which
    // writer ID: a look taken moments after a file's last change may hide
    // a rewrite within one tick of a coarse clock, and a new ID makes
    // other logs this computer's own.
    qint64 lastLooksMs = 0;
    QString lastWriter;
};

// What the fetches of this program wait for in one environment folder, by
// zone: kept here, not in the tokens, so that any number of files still to
// come costs a token nothing. Guarded by the folder index's mutex.
struct FolderWaiting {
    QString run = QUuid::createUuid().toString(QUuid::Id128).left(16);
    std::map<QString, ZoneWaiting> zones;
};


// The waiting of the environment folder at `root`, made on first use.
FolderWaiting& waitingOf(const QString& root);
// The waiting of `zone`, emptied when the zone was made again since.
ZoneWaiting& zoneWaitingOf(FolderWaiting& waiting, const QString& zone, const QString& epoch);
// `name` is news again for the fetches that read past its line.
void noteArrival(ZoneWaiting& w, const QString& name, const QString& log, qint64 start);
// How long this program waits for a record file whose writer has written
// nothing to the folder meanwhile before it tells the coach that the
// change will not come unless that computer syncs again.
qint64 neverComingAfterSeconds();
// For tests: the wait above, in seconds (a negative value: the default).
void setNeverComingAfterForTests(qint64 seconds);

// `name`'s file, at `path`, is not there whole: waited for.
const MissingRecord& noteMissing(ZoneWaiting& w, const QString& name, const RecordState& state, const QString& path);
// Looks at each record waited for: one whose file is there whole now, or
// whose latest change is another, is news again for the fetches that read
// past it. A file is read again only once it looks different.
void lookAtMissing(ZoneWaiting& w, const FolderIndex& index, const CloudZoneID& zone, const QString& folder);

} // namespace qvl::folder_cloud_store
