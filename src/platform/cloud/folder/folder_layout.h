#pragma once

// What the shared folder holds and how its files are named: the layout
// version, the account, each writer's logs, the positions a token keeps in
// them, and the check that the folder is there with a layout this program
// knows before an operation takes its lock.

#include "platform/cloud/folder/confined_files.h"
#include "platform/cloud/folder/folder_lock.h"
#include "platform/cloud/folder/folder_place.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <map>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <vector>

namespace qvl::folder_cloud_store {


// The layout this program writes, and the names in it. Each computer writes
// only files of its own: its logs carry its ID, its record files its ID and
// the change's counter. What a file-sync service adds beside them (conflicted
// copies, partial downloads under other names) matches none of these names.
inline constexpr int folderLayoutVersion = 2;
inline constexpr const char* layoutFileName = "layout";
inline constexpr const char* accountFileName = "account-v2.json";
// The earlier layout's: one account file and one log per kind, shared by
// every writer. Still read; never written.
inline constexpr const char* legacyAccountFileName = "account.json";
inline constexpr const char* legacyDatabaseLog = "database.log";
inline constexpr const char* legacyChangesLog = "changes.log";
inline constexpr const char* databaseLogPrefix = "database-";
inline constexpr const char* changesLogPrefix = "changes-";

// Writers' logs read per folder: those that hold a line that reads. Files
// named like logs that hold none (empty, or junk a peer wrote) are passed
// over without counting against the writers, up to the number of names
// looked at in one folder.
inline constexpr std::size_t maxLogsPerFolder = 256;
inline constexpr std::size_t maxLogCandidates = 4096;

QString sha256Hex(const QString& text);
bool isWriterID(QStringView text);

// The writer of a log by its file name: empty for the earlier layout's
// shared log, none for a name that is no log of ours.
std::optional<QString> writerOfLog(const QString& fileName, const char* legacyName, const char* prefix);
// The writer whose log a file-sync service's conflicted copy under
// `fileName` copies ("changes-<id> (… conflicted copy …).log", or another
// service's name for one that keeps the log's name at its start); none for
// any other name.
std::optional<QString> writerOfConflictedCopy(const QString& fileName, const char* prefix);

// How a file or folder looked: a change of it (an entry added, removed or
// renamed in a folder; a file written or replaced) changes one of these.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
std::optional<FileStamp> stampOf(const QString& path);

// Whether what was read of something that looked like `stamp` at `takenMs`
// (wall clock) may be used again now that it looks like `now`: the same
// stamp, read well after its last change (on a file system whose times are
// coarse, or set by another computer's clock, a second change within the
// same tick would not show), and read a few seconds ago at most.
bool stillAsRead(const FileStamp& stamp, qint64 takenMs, const std::optional<FileStamp>& now);
// Whether something that looked like `stamp` was read at `takenMs` (wall
// clock) well after its last change: any change after the read then shows
// in its stamp, even on a file system whose times are coarse.
bool readWellAfterChange(const FileStamp& stamp, qint64 takenMs);

// The entries of `folder` matching `patterns`, as `QDir::entryList` gives
// them (by name): listed again only when the folder is not as it was at its
// last listing (see `stillAsRead`), so that many calls in a row cost one
// listing, and a peer's file added or removed shows at once.
QStringList listFolder(const QString& folder, const QStringList& patterns, QDir::Filters filters);

// While one lives on a thread, a folder listed again by the operation it
// spans is given as its first listing there while the folder's stamp is
// unchanged, however recent the folder's last change: one fetch looks at a
// zone folder several times (its logs, their sizes, its watched files), and
// a file that comes between two of those looks is news for the next
// operation, as if it had come just after this one. The first made on a
// thread spans the operation; ones made inside it change nothing.
class ListingsOfOperation
{
public:
    ListingsOfOperation();
    ~ListingsOfOperation();
    ListingsOfOperation(const ListingsOfOperation&) = delete;
    ListingsOfOperation& operator=(const ListingsOfOperation&) = delete;

private:
    bool m_spans = false;
};

// The logs in `folder`: the shared log of the earlier layout when it is
// there, and each writer's own, at most `limit` of them in name order.
// Other files are passed over. `stamp`: how the folder looked as it was
// listed (none: not there).
QStringList logsIn(const QString& folder, const char* legacyName, const char* prefix,
                   std::size_t limit = maxLogsPerFolder, std::optional<FileStamp>* stamp = nullptr);

// The name of `writer`'s own log of a kind.
QString ownLog(const char* prefix, const QString& writer);

// Per-log positions: "2|<epoch>|<log>=<end>;…", then, in a zone's token
// that read past records whose files had not arrived, "|<run>.<seen>|<log>=
// <start>;…": which waiting list of this program's backend it saw (the run
// of the program, and how far into the list's arrivals), and in each log
// where the first of those records stands. The names themselves are kept
// by the backend, so the token stays small however many files are still to
// come; a token of another run (the program started again since) is read
// again from those starts instead. Earlier versions wrote "|<name>,…" (each
// name in base64url) there: those names are looked for again. Anything
// else, or a token naming more logs than are read, starts from the
// beginning.
struct LogPositions {
    struct Waiting {
        QString run;
        qint64 seen = 0;
        std::map<QString, qint64> starts;
    };
    QString epoch;
    std::map<QString, qint64> ends;
    std::optional<Waiting> waiting;
    std::vector<QString> waitingNames;
    // While a zone's logs are still being looked through (more is coming
    // though no log was read further): how many were looked at, so that
    // each page's token is another.
    std::optional<qint64> looked;
};

// The most bytes of names an earlier version's token held.
inline constexpr qsizetype maxWaitingTokenBytes = 32 * 1024;

QByteArray encodePositions(const LogPositions& positions);
std::optional<LogPositions> parsePositions(const QByteArray& token, const char* legacyName, const char* prefix);

// This computer's ID in shared folders: made once and kept with the
// program's own data on this computer.
QString thisComputerID();

// The error of a chosen folder that is empty, missing or out of reach.
CloudError waitingForFolder(const FolderPlace& place);
// Refuses a zone whose records or assets folder is reached through a link.
// `zonesChecked`: the caller has just refused a link down to the zones
// folder (as `lockStore` does), and only the zone's own parts are looked at.
void requireZoneFolders(const FolderPlace& place, const QString& zoneFolder, bool zonesChecked = false);

// The layout version the folder says it has: none while it says nothing
// (a folder of the earlier layout, or one not there), 0 while the file does
// not read as a number yet (a service still bringing it).
std::optional<int> layoutOf(const FolderPlace& place);
CloudError newerLayout(const FolderPlace& place, int version);

// The folder's lock, held for one operation, and the access its files get.
struct Session {
    SharedAccess access;
    std::unique_ptr<FolderLock> lock;
};

// Checks the chosen folder is there and holds this backend's data (or, for
// `makeAccount`, makes the environment folder), and takes its lock. A
// folder without an account is one not there yet (a share not mounted, a
// sync service still downloading): nothing is made in it. A folder of a
// newer layout is left alone.
// `lockWait` is told while another program of this computer holds the lock.
Session lockStore(const FolderPlace& place, const LockWaitObserver& lockWait, bool makeAccount = false);

} // namespace qvl::folder_cloud_store
