#pragma once

#include "platform/cloud/cloud_database.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <map>

#include <optional>

namespace qvl {

// Bounds on what a peer may have written into the shared folder.
inline constexpr qint64 folderRecordMaxBytes = 2 * 1024 * 1024;
inline constexpr qint64 folderAssetMaxBytes = 64 * 1024 * 1024;
inline constexpr int folderLogLineMaxBytes = 4096;
inline constexpr qint64 folderLogMaxBytes = 256 * 1024 * 1024;

// One line of a change log: a zone's "changes-<computer>.log" or the
// folder's "database-<computer>.log" (or the earlier layout's shared
// "changes.log" and "database.log").
struct FolderLogEntry {
    enum class Op { saveRecord, deleteRecord, saveZone, deleteZone };
    Op op = Op::saveRecord;
    QString name;  // record name, or zone name
    QString tag;   // change tag of a saved record
    QString epoch; // zone epoch of a zone line
    CloudZoneDeletionReason reason = CloudZoneDeletionReason::deleted;
    // The change's place in the order of every writer's changes (in the
    // logs each computer writes alone); -1 in the earlier layout's shared
    // logs, whose order is their lines'.
    qint64 counter = -1;
    // The change tag of the version a save was made on (empty for a record
    // made new); none in lines written before saves told it.
    std::optional<QString> base;
    friend bool operator==(const FolderLogEntry&, const FolderLogEntry&) = default;
};

QByteArray encodeFolderLogLine(const FolderLogEntry& entry); // without the newline
std::optional<FolderLogEntry> parseFolderLogLine(QByteArrayView line);

// The complete lines of a log (each a parsed entry or none when unreadable),
// and where the torn last line, if any, begins.
struct FolderLog {
    QList<std::optional<FolderLogEntry>> lines;
    qsizetype completeBytes = 0;
};
FolderLog parseFolderLog(const QByteArray& bytes);

// A log as the store reads it from disk, in one pass with bounded memory:
// the entries of the lines that read, how many complete lines there are and
// how many of them were blank, unreadable or too long, and where the last
// complete line ends.
struct FolderLogScan {
    QList<FolderLogEntry> entries;
    qint64 lines = 0;
    qint64 skipped = 0;
    qint64 completeBytes = 0;
};
FolderLogScan scanFolderLog(QByteArrayView bytes);

// A record file. Asset fields name files by UUID in `assetsFolder`; a reference
// that is no plain UUID, or a file that is missing, a link or too large, reads
// as an absent field.
QByteArray encodeFolderRecord(const CloudRecord& record, const QList<QString>& assetNames);
std::optional<CloudRecord> parseFolderRecord(const QByteArray& bytes, const QString& assetsFolder);

// The sizes of the logs (database log and zone change logs, by path; -1 for
// one not there) just before and just after one operation, both taken
// under its lock: a watcher tells a peer's writes from the operation's own.
struct FolderLogSizes {
    std::map<QString, qint64> before;
    std::map<QString, qint64> after;
};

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
    FolderCloudStore(QString folder, QString environment, QString computerID = {});

    QString computerID() const;

    const QString& folder() const { return m_folder; }
    // "<folder>/QuorvelCloud/<environment>".
    const QString& root() const { return m_root; }
    QString zoneFolder(const QString& zoneName) const;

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
    CloudZoneChanges zoneChanges(const CloudZoneID& zone, const QByteArray& token, int limit,
                                 FolderLogSizes* sizes = nullptr) const;
    CloudModifyResult modifyRecords(const QList<CloudRecord>& saves, const QList<CloudRecordID>& deletes,
                                    const QDateTime& now, FolderLogSizes* sizes = nullptr) const;

    // A plain-text account of the environment folder for people: the
    // account, each zone with its records (name, type, tag, field kinds and
    // sizes) and the last `tailLines` lines of its change log, and the
    // database log's tail. Unreadable files are named, never fatal.
    QString dump(int tailLines = 10) const;

    // What a watcher follows for changes: the environment folder (or the
    // chosen folder while there is none), "database.log", and the folders
    // and change logs of the zones that exist now. Neither this nor
    // `logSizes` takes the lock; both read files, so neither belongs on the
    // interface thread.
    QStringList watchedFiles() const;
    std::map<QString, qint64> logSizes() const;

    // Told (on the thread of the call) when a call starts waiting for a
    // lock that someone else holds, and when that wait ends. Copies share it.
    using LockWaitObserver = std::function<void(bool waiting)>;
    void setLockWaitObserver(LockWaitObserver observer) { m_lockWait = std::move(observer); }
    const LockWaitObserver& lockWaitObserver() const { return m_lockWait; }

private:
    QString m_folder;
    QString m_root;
    QString m_computerID;
    LockWaitObserver m_lockWait;
};

} // namespace qvl
