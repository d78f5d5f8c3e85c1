#pragma once

// The backup files on disk: what they are named, what an automatic backup
// writes, which of them pruning keeps, what a backup file holds, and which
// backup a damaged file is offered. No store state: any thread, unless said.

#include "model/team_database.h"
#include "platform/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <utility>
#include <vector>

namespace qvl {

// A failed automatic backup. `cause` tells failures of one kind apart from
// others (the same kind of failure gives the same cause), so that a failure
// repeated every minute is alerted once.
class AutoBackupError : public Error {
public:
    AutoBackupError(QString cause, QString title, QString detail)
        : Error(std::move(title), std::move(detail)), m_cause(std::move(cause))
    {
    }
    const QString& cause() const noexcept { return m_cause; }

private:
    QString m_cause;
};

// The title made safe for a file name: "/", ":" and control characters
// become "-", and a title over `maxFileTitleBytes` of UTF-8 is cut at a
// whole character and ends with "~" and 8 hexadecimal digits of the whole
// title's SHA-256, so that every name made from it fits and two long titles
// alike in their first bytes still differ.
QString safeFileTitle(const QString& title);
// What the backups of one database are named by: `safeFileTitle` of the
// title, then the first 8 characters of the database ID in brackets
// ("Team [1A2B3C4D]"), so that two databases of one title (a "Team.rurozu"
// at home and one on a stick, titles that differ only by "/" and ":") never
// share, prune or restore each other's backups. The title alone without an
// ID.
QString backupFileTitle(const QString& title, const std::optional<QUuid>& databaseID);

// "Quorvel Backups" in the Documents folder: where backups go when the
// preferences name no usable folder.
QString defaultBackupsFolder();
// Remembers a backups folder the preferences named on this computer (the
// newest 10), where a damaged file's backups are looked for even when its
// bytes no longer say where they are. Main thread.
void rememberBackupsFolder(const QString& folder);

// The content modification date of a file; the distant past when it cannot
// be read.
QDateTime fileModificationDate(const QString& path);
// Orders files newest first by modification date; stable, so files with equal
// dates keep their order.
void sortNewestModifiedFirst(QStringList& paths);

// Writes a manual backup of `database` into `folder`: `fileTitle`, "-", the
// stamp of `now`, ".qvlbak" (a second later while that name is taken), the
// document and `readme` in an owner-only archive. The path written. Throws
// Error; std::bad_alloc when memory runs out.
QString writeStampedBackup(const QString& folder, const QString& fileTitle, const TeamDatabase& database,
                           const QString& readme, const QDateTime& now);
// Writes a backup holding the document alone to `path`, owner-only. Throws
// as above.
void writeBackupArchive(const QString& path, const TeamDatabase& database);
// Keeps the `keep` newest backups of the database named by `fileTitle` in
// the folder: files named exactly `fileTitle`, "-", 8 digits, "-", 6 digits,
// ".qvlbak". Backups named by the title alone (written before the ID was
// part of the name) may be another database's: they are kept. Symbolic links
// are never counted; a file that cannot be removed stays.
void pruneStampedBackups(const QString& folder, const QString& fileTitle, qint64 keep);

// The settings of the automatic backups, as this computer keeps them (not
// the database's own `AutoBackupSettings`, kept unchanged for its file).
// Main thread.
struct AutoBackupPreferences {
    // "qvl.autoBackup.enabled" (on unless stored as false).
    static bool enabled();
    // "qvl.autoBackup.intervalMin" (10 when absent or below 1) and
    // "qvl.autoBackup.keep" (20 when absent or below 1).
    static qint64 intervalMinutes();
    static qint64 keep();
};

// Everything one automatic backup needs, so that it can be written on the
// writes queue.
struct AutoBackupJob {
    TeamDatabase db;
    QString folder;
    QString title; // already safe for a file name
    QString label; // "auto" or "after import"
    QString readme;
    qint64 keep = 20;

    // Writes and prunes; the path written. Throws AutoBackupError.
    QString write() const;
};

// Keeps the `keep` newest automatic backups of the title: the timer-driven
// and after-import backups together, the backups of never-saved work among
// themselves. Other files are never touched.
void pruneAutoBackups(const QString& folder, const QString& title, qint64 keep);
// Moves a never-saved database file into an "unsaved" automatic backup (the
// file's bytes unchanged); the source is deleted once the archive is on
// disk. False when the file could not be read or the backup written.
bool fileUnsavedWorkAsAutoBackup(const QString& path, const QString& title, const QString& folder);

// What a backup file holds, as far as it can be read.
struct BackupCheck {
    bool isArchive = false;
    bool hasDocumentMember = false;
    bool readable = false;
    // A backup whose archive or document cannot be read.
    bool damaged = false;
    std::optional<QUuid> databaseID;
};
// Reads and decodes a backup.
BackupCheck checkBackup(const QString& path);

// The backups looked at for a damaged file, newest first, up to and
// including the newest readable one (the last, when there is one).
using CheckedBackups = std::vector<std::pair<QString, BackupCheck>>;
// The backups of the damaged database file at `path`: by the database ID
// where its bytes still show one (a backup of another database that shares
// the ID's first 8 digits is passed over), otherwise by the file's name;
// in the folder its preferences name, the folders named on this computer
// before, `currentFolder`, the default folder, and the "Auto" folder of
// each. Folders that others can change are not searched (they may hold
// files planted there).
CheckedBackups findBackupsOfDamagedFile(const QString& path, const QString& currentFolder);

} // namespace qvl
