#pragma once

// Who this computer is in a shared folder, and how it tells that another
// computer writes under the same ID: the program's data copied to a new
// computer while the old one keeps running makes two writers of one ID,
// whose changes carry the same tags for different versions. Each computer
// remembers where its own logs ended after its last write, the line that
// ended them and that line's change counter. A log of its ID that a service
// set back holds only lines of that write or earlier ones; a line of a later
// change, or another line of that same change, is another computer's. Then
// it takes a new ID, keeps its data, and sends again what the folder lost
// of its own.

#include "platform/cloud/folder/folder_index.h"
#include "platform/cloud/folder/folder_place.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace qvl::folder_cloud_store {

using IdentityChange = FolderWriterChange;

class WriterIdentity {
public:
    // The identity of a store of the environment folder `root`, shared by
    // every copy of that store in this program. `givenID` (a writer ID, or
    // empty for the one kept in `stateFolder`) is the ID to start from;
    // `stateFolder` (empty: this program's own data folder when no ID is
    // given, else nowhere) keeps the ID and the ends of its own logs, so
    // that a copy of that folder on another computer is caught at its
    // start.
    // The kept ID is bound to this computer and that folder: one kept for
    // another (the folder copied, or moved) is replaced by a new ID at once,
    // before anything is written, and `lastChange` tells of it.
    static std::shared_ptr<WriterIdentity> of(const QString& root, const QString& givenID, const QString& stateFolder);
    // Stands in for the system's machine ID from now on (none: the
    // system's again), as a test's second computer needs one of its own.
    static void useMachineIdentity(std::optional<QByteArray> identity);

    QString current() const;
    // IDs this computer wrote under before it took the current one.
    std::set<QString> former() const;
    std::optional<IdentityChange> lastChange() const;

    // Under the folder's lock, before the logs are read: whether another
    // computer wrote under the current ID; if so a new ID is taken (and
    // kept) and true is answered. What was written is remembered per
    // account of the folder's data (`account`), the same on every computer
    // whatever the folder's path there; none: nothing is told.
    // `zones`, when given, are the zones the operation reads or writes:
    // only their own logs and the database log are looked at then, and
    // every own log once a minute; a log is read again only when it
    // changed since it was last looked at.
    bool checkOwnLogs(const QString& account, const std::set<QString>* zones = nullptr);
    // Under the folder's lock, after an operation: where this computer's
    // own logs end now as `index` wrote them; `wrote`: the operation
    // wrote lines (else only logs whose ends moved are looked at).
    void noteOwnWrites(FolderIndex& index, const QString& account, bool wrote);
    // Where this computer's last write to an own log (by path below the
    // root) ended, as of the last check.
    std::optional<qint64> lastWriteEnd(const QString& relative) const;
    // The change counters this computer's kept marks say it wrote under
    // the current ID, in any log, as of the last check. A folder made anew
    // while the old one was away, or put back after, holds fewer of its
    // lines than it wrote: its next counter must still be past every one a
    // peer may have read.
    std::vector<qint64> ownCountersMarked() const;
    // This computer's own lines of a zone's change log under `writer`,
    // kept here as well as in the folder (see `FolderIndex::keepOwnLines`):
    // `lines` appended, or what is kept read back. Past a bound the kept
    // lines are cut to the latest of each record.
    void keepOwnLines(const QString& account, const QString& writer, const QString& zone, const QByteArray& lines);
    QByteArray ownLinesKept(const QString& account, const QString& writer, const QString& zone) const;

private:
    WriterIdentity(QString root, QString id, QString idFile, QString dataFolder, QString marksFolder,
                   QString marksKey);
    QString marksFile(const QString& account) const;
    QString ownLinesFile(const QString& account, const QString& writer, const QString& zone) const;

    // The end of one write to an own log, a digest of its last line, and
    // that line's change counter (the write's highest).
    struct Mark {
        qint64 end = 0;
        QByteArray digest;
        qint64 counter = 0;
    };
    // Own logs by path below the root.
    using Marks = std::map<QString, std::vector<Mark>>;

    // What a file was when last looked at: a write to it changes one of
    // these (its change time whatever else a writer sets).
    struct Stamp {
        ino_t inode = 0;
        off_t size = -1;
        qint64 changedNs = 0;
        friend bool operator==(const Stamp&, const Stamp&) = default;
    };
    static std::optional<Stamp> stampOf(const QString& path);
    static std::optional<Stamp> stampAt(int folder, const QByteArray& relative);

    void loadMarks(const QString& account);
    void saveMarks(const QString& account);
    bool othersWroteIn(const QString& relative, const std::vector<Mark>& marks) const;
    void takeNewID(const QString& account);
    // Whether the folder names, beside this computer's logs, a run of the
    // program under the current ID that is no program of this computer's:
    // another computer runs under it now. Else this run is named there.
    bool anotherRunUnderID();

    // Held through a check or a note, which read the own logs of every
    // zone.
    mutable std::mutex m_mutex;
    // Held while own lines are kept or read back.
    mutable std::mutex m_linesMutex;
    // By file of kept lines: its size after its last cut in this program.
    std::map<QString, qint64> m_linesCut;
    // The ID, the former IDs and the last change are also read by the
    // interface thread: they are changed under both mutexes and read under
    // this one alone, so that reading them never waits for the logs.
    mutable std::mutex m_namesMutex;
    const QString m_root;
    QString m_id;
    std::set<QString> m_former;
    const QString m_idFile;
    // Where the ID is kept, and the runs of this computer beside it.
    const QString m_dataFolder;
    const QString m_marksFolder;
    const QString m_marksKey;
    Marks m_marks;
    // Each log's part of the marks file as last written out.
    std::map<QString, QByteArray> m_markParts;
    // The account and the file the marks were read from, as they were:
    // read again only when another program of this computer wrote it.
    QString m_marksAccount;
    std::optional<Stamp> m_marksStamp;
    bool m_marksLoaded = false;
    // Each own log as the last check or note left it: only one that
    // changed since is read again.
    std::map<QString, Stamp> m_checked;
    QElapsedTimer m_sinceFullCheck;
    std::optional<IdentityChange> m_change;
    // The folder's file naming the run under the current ID, and how it
    // was when this run last wrote or judged it.
    std::optional<std::pair<QString, Stamp>> m_runLooked;
};

// For one operation under the folder's lock: the check of this computer's
// own logs before anything is read, and the note of where they end after.
class OwnWritesNoted {
public:
    // `account`: the folder's account now.
    // `zones`: the zones the operation reads or writes, when it knows.
    OwnWritesNoted(WriterIdentity* identity, FolderIndex& index, QString account,
                   const std::set<QString>* zones = nullptr);
    ~OwnWritesNoted()
    {
        // Every line this computer writes takes a new counter.
        if (m_identity)
            m_identity->noteOwnWrites(m_index, m_account, m_index.numbered != m_numberedAtStart);
    }
    OwnWritesNoted(const OwnWritesNoted&) = delete;
    OwnWritesNoted& operator=(const OwnWritesNoted&) = delete;

    // The IDs this computer wrote under before its current one: what the
    // folder lost of theirs is this computer's to send again.
    const std::set<QString>& former() const { return m_former; }

private:
    WriterIdentity* m_identity;
    FolderIndex& m_index;
    QString m_account;
    qint64 m_numberedAtStart = 0;
    std::set<QString> m_former;
};

} // namespace qvl::folder_cloud_store
