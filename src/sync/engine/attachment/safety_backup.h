#pragma once

// The safety backup made before this computer first joins the cloud data.

#include "platform/async/task.h"
#include "sync/engine/status/sync_service_words.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace qvl {

class DatabaseStore;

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

} // namespace qvl
