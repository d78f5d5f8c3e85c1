#pragma once

// The safety backup made before this computer first joins the cloud data,
// the times sync shows, and the order of item titles in a held deletion.

#include "platform/async/task.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace qvl {

class DatabaseStore;

// The prefix of a safety backup's name, by the backend it was made for.
// Backups made through a shared folder before it had its own prefix carry
// the iCloud one; the sync state keeps each backup's whole file name, so
// they are found whatever their prefix.
inline constexpr char safetyBackupPrefix[] = "Before iCloud sync - ";
inline constexpr char folderSafetyBackupPrefix[] = "Before folder sync - ";

// Waits until the store runs no whole-document work (a file being opened,
// saved or backed up would make it defer the backup and answer nothing),
// backs up, and renames the backup to `prefix` and its own name, with "-2",
// "-3", … before the extension while that name is taken.
// The path of the backup (under the store's name when the rename failed),
// none when no backup was written. Resumptions wait while the store writes.
// A backup of the same database made less than a minute ago is answered
// instead of a new one.
Task<std::optional<QString>> makeSafetyBackup(DatabaseStore& store,
                                              QString prefix = QString::fromLatin1(safetyBackupPrefix));

// The free name for a backup called `backupName` in `folder`.
QString safetyBackupPathFor(const QString& folder, const QString& backupName,
                            const QString& prefix = QString::fromLatin1(safetyBackupPrefix));

// The safety backup `fileName` in the backups folder: only a bare file name
// (no folder part, not "." or "..") of a file that exists there; none
// otherwise. The name comes from the state files, which are outside input.
std::optional<QString> safetyBackupPath(const QString& backupsFolder, const std::optional<QString>& fileName);

// A sync date for the user: the locale's short time on `now`'s day (both in
// local time); on another day the screen's date style ("3/5/2024"), a
// space, then that time.
QString syncTimestampText(const QDateTime& date, const QDateTime& now);

// Sorts in Unicode code-point order (not UTF-16 unit order, not the locale's).
void sortByCodePoint(QStringList& texts);

} // namespace qvl
