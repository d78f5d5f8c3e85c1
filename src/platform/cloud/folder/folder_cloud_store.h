#pragma once

#include "platform/cloud/cloud_database.h"
#include "platform/cloud/folder/folder_log.h"
#include "platform/cloud/folder/folder_place.h"
#include "platform/cloud/folder/folder_record_file.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace qvl {

namespace folder_cloud_store {
class WriterIdentity;
struct FolderIndex;
struct Session;
class OwnWritesNoted;
class SizesTaken;
}

// One zone's answer in a fetch of several, and how many of its records wait
// for their files then.
struct FolderZoneAnswer : CloudZoneFetchAnswer {
    qsizetype waiting = 0;
};

// Changes a zone waits for that will not come unless their writers sync
// again: each one's file has been missing from the folder for a while, and
// its writer has written nothing there for as long (a computer closed for
// good, or an ID nobody uses any more).
struct FolderNeverComing {
    qsizetype count = 0;
    // The first few of those records, and of their writers' IDs.
    QStringList records;
    QStringList writers;
    // When the latest of those writers last wrote to the folder (seconds
    // since the epoch; 0 when none of their logs is there).
    qint64 lastWritten = 0;
};

// The sizes of the logs (database log and zone change logs, by path; -1 for
// one not there) just before and just after one operation, both taken
// under its lock: a watcher tells a peer's writes from the operation's own.
struct FolderLogSizes {
    std::map<QString, qint64> before;
    std::map<QString, qint64> after;
    // Something changed between the two that this operation did not write
    // (a peer's append carried in meanwhile): news at once.
    bool othersWrote = false;
    // Set by the caller of a fetch of one zone: only that zone's files and
    // the environment folder are looked at, so that fetching each of many
    // zones costs what each holds, not what the whole folder does.
    bool zoneOnly = false;
    // Set by the caller of a fetch of the zone list: only the environment
    // folder and the database logs are looked at. Each zone's files are
    // looked at by its own fetch and by the watcher's looks, so that the
    // list costs what the writers' logs hold, not every zone's files.
    bool databaseOnly = false;
};

// Whether `before` and `after` differ by more than `writer`'s own logs
// growing: an operation only appends to its own logs, so any other log
// that changed, or an own one that shrank or went, was written by someone
// else. A record file first waited for during the operation is no news.
bool othersWroteBetween(const FolderLogSizes& sizes, const QString& writer);

// The synchronous work of the folder backend, on any thread: every call takes
// the environment folder's lock (a lock file between processes, a mutex within
// this one). The lock only keeps the programs of one computer apart: a
// file-sync service does not carry it, so each computer writes only files of
// its own (its logs, named by its computer ID, and record files named by that
// ID and the change's counter), reads everyone's, and orders changes by their
// counters, never by where a line stands. Files a service puts beside them,
// and lines or records not there whole yet, are passed over until they are.
// The earlier layout's shared logs are still read, never written. Nothing is read, written or removed through a link or outside
// the chosen folder. Failures throw `CloudError`.
class FolderCloudStore {
public:
    // `folder` is the chosen folder; `environment` "Development" or
    // "Production" (anything else counts as "Production"); `computerID`
    // names this computer's own files in the folder (32 lowercase hex
    // digits; otherwise the ID this computer keeps for itself).
    // `stateFolder` is where this computer keeps its ID and what it wrote
    // (empty: the program's own data folder).
    FolderCloudStore(QString folder, QString environment, QString computerID = {}, QString stateFolder = {});

    // The ID this computer writes under now: another computer found
    // writing under it makes this one take a new one.
    QString computerID() const;
    // The last time this computer took a new ID in this folder, if it did
    // in this run of the program.
    std::optional<FolderWriterChange> writerChange() const;

    const QString& folder() const { return m_place.folder; }
    // "<folder>/QuorvelCloud/<environment>".
    const QString& root() const { return m_place.root; }
    QString zoneFolder(const QString& zoneName) const { return m_place.zoneFolder(zoneName); }

    // The account of the folder's data. A folder that is empty, missing or
    // unreachable has none yet and answers `couldNotDetermine`: it may be a
    // share not mounted or a sync service still downloading, never another
    // account.
    CloudAccount account() const;
    // The account, made first when the folder has none (when sync is
    // turned on with this folder).
    CloudAccount createAccount() const;
    // Why this copy of the program cannot use the folder as it is (one
    // written in a newer layout), or none. Reads the folder.
    std::optional<QString> layoutProblem() const;
    // The operations below fail with code 4 while the folder holds no
    // account, and make nothing in it.
    void modifyZones(const QList<CloudZoneID>& saves, const QList<CloudZoneID>& deletes,
                     FolderLogSizes* sizes = nullptr) const;
    CloudDatabaseChanges databaseChanges(const QByteArray& token, FolderLogSizes* sizes = nullptr) const;
    // `waiting`, when given, is told how many records of the zone the logs
    // name whose files have not arrived yet. Any number of them is waited
    // for here (the token only tells where the fetch stands): a fetch with
    // the returned token gets each once its file is there whole, and pages
    // move on meanwhile.
    CloudZoneChanges zoneChanges(const CloudZoneID& zone, const QByteArray& token, int limit,
                                 FolderLogSizes* sizes = nullptr, qsizetype* waiting = nullptr) const;
    // The first page of each of `zones`, in their order, under one lock and
    // one look at the folder, as `zoneChanges` would give each: at most
    // about `limit` records in all, the zones past them left out (the
    // first is always answered), and a zone asked twice answered once.
    // An error of one zone (not there, a link in its folders) is its
    // answer; one of the whole folder throws. `sizes`, with `zoneOnly`:
    // those zones' files alone.
    std::vector<FolderZoneAnswer> zonesChanges(const std::vector<CloudZoneFetch>& zones, int limit,
                                               FolderLogSizes* sizes = nullptr) const;
    // Of `tokens` (zone names, each with the token its last fetch ended
    // on), the zones a fetch may bring something for: one whose files
    // changed since that fetch, that waits for something, that holds lost
    // changes of this computer's to hand over, or that no fetch of this run
    // of the program ended on that token. Reads the database logs only when
    // their last refresh is more than moments old, and each zone's files
    // only as far as to look at them.
    std::set<QString> zonesWithNews(const std::map<QString, QByteArray>& tokens) const;
    CloudModifyResult modifyRecords(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes,
                                    const QDateTime& now, FolderLogSizes* sizes = nullptr) const;

    // A plain-text account of the environment folder for people: the
    // account, each zone with its records (name, type, tag, field kinds and
    // sizes) and the last `tailLines` lines of its change log, and the
    // database log's tail. Unreadable files are named, never fatal.
    QString dump(int tailLines = 10) const;

    // The zones whose files the looks for changes take (`logSizes`,
    // `watchedFiles` and the sizes around an operation), besides the zone
    // list: a program that keeps its data in one zone need not look at the
    // files of thousands of others a peer made. None: every zone. Copies
    // made after this call keep it.
    void setLookedAtZones(std::optional<std::set<QString>> zones);
    // Whether the looks take `zoneName`'s files.
    bool looksAt(const QString& zoneName) const { return !m_lookedAtZones || m_lookedAtZones->count(zoneName); }
    // What a watcher follows for changes: the environment folder (or the
    // chosen folder while there is none), "database.log", and the folders
    // and change logs of the zones that exist now. Neither this nor
    // `logSizes` takes the lock; both read files, so neither belongs on the
    // interface thread.
    QStringList watchedFiles() const;
    // Of those, the ones of one zone: its folder, its change logs and the
    // record files it waits for. Reads no other zone's files.
    QStringList watchedFilesOfZone(const QString& zoneName) const;
    // By zone, how many records the logs name (read by a fetch, or the
    // version a save was made over) whose files have not arrived yet.
    // Zones with none are left out. Reads no file.
    std::map<QString, qsizetype> waitingCounts() const;
    // The same for one zone (0 when it waits for nothing).
    qsizetype waitingCountOf(const QString& zoneName) const;
    // Of those, by zone, the ones that will not come unless their writers
    // sync again (see `FolderNeverComing`); `zones`: these zones alone.
    // Looks at the logs of such records' writers, nothing else.
    std::map<QString, FolderNeverComing> neverComing(const std::vector<QString>* zones = nullptr) const;
    // The paths of the peers' logs the last refreshes set aside for a read
    // error (the first few) and how many there are. Reads no file.
    std::pair<QStringList, qsizetype> unreadableLogs() const;
    std::map<QString, qint64> logSizes() const;

    // Told (on the thread of the call) when a call starts waiting for a
    // lock that someone else holds, and when that wait ends. Copies share it.
    using LockWaitObserver = folder_cloud_store::LockWaitObserver;
    void setLockWaitObserver(LockWaitObserver observer) { m_lockWait = std::move(observer); }
    const LockWaitObserver& lockWaitObserver() const { return m_lockWait; }

private:
    // One zone's page of a fetch, under the lock and the index's mutex
    // held by the caller.
    CloudZoneChanges zoneChangesLocked(folder_cloud_store::Session& session, folder_cloud_store::FolderIndex& held,
                                       const folder_cloud_store::OwnWritesNoted& own,
                                       folder_cloud_store::SizesTaken& taken, const CloudZoneID& zone,
                                       const QByteArray& token, int limit) const;

    // Handed to the parts, which are given where to work rather than the
    // store itself.
    folder_cloud_store::FolderPlace m_place;
    QString m_computerID;
    std::shared_ptr<folder_cloud_store::WriterIdentity> m_identity;
    // Held while the store lives: what the index knows of this computer's
    // own writes (where its logs ended, its lost and replaced saves) must
    // not go with the index when other folders come into use.
    std::shared_ptr<folder_cloud_store::FolderIndex> m_index;
    LockWaitObserver m_lockWait;
    std::shared_ptr<const std::set<QString>> m_lookedAtZones;
};

} // namespace qvl
