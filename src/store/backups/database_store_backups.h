#pragma once

// The backups of the open database: Back Up Now and Back Up To…, the
// backups folder and the names in it, the automatic backups (when they are
// due, what the last one covered, one at a time, a failure alerted once per
// cause), the pruning of both kinds, and the backup offered when a damaged
// file is opened. The files themselves are `backup_files.h`'s.
//
// A role of the store (see database_store_roles.h): it reads the open
// database and posts its messages through its store. Main thread only; the
// archives are written on the store's writes queue.

#include "store/backups/auto_backup_schedule.h"
#include "store/backups/backup_files.h"
#include "store/database_store.h"
#include "store/writes/unsaved_work.h"

#include <QString>

#include <optional>

namespace qvl {

class DatabaseStore::Backups final : AutoBackupSchedule::Target, public UnsavedWork::AutoBackups {
public:
    // `revision`: the revision the store starts at, counted as backed up.
    Backups(Roles& roles, quint64 revision);
    Backups(const Backups&) = delete;
    Backups& operator=(const Backups&) = delete;

    // ----- names and folders -----

    // What the open database's backups are named by (`backupFileTitle`). A
    // database without an ID is given one first, saved with the database
    // once a backup is written under it.
    QString fileTitle();
    // The preferences' folder when it is an absolute path to an existing
    // folder that others cannot write to; otherwise "Quorvel Backups" in the
    // Documents folder (owner-only, created when missing), with a warning
    // once per unusable setting.
    QString folder();
    // "Auto" in the backups folder, owner-only, created when missing.
    QString autoFolder();

    // ----- manual backups -----

    // Back Up Now: the path of the backup written, none on failure (told).
    // Stamps the database as backed up and keeps its 10 newest backups.
    std::optional<QString> backUpNow();
    // Back Up To…: a save panel, then `writeBackupFile`.
    void backUpToFile();
    void writeBackupFile(const QString& path);
    // Keeps the 10 newest backups of the open database in `folder`.
    void pruneBackups(const QString& folder);

    // ----- automatic backups -----

    // Starts the minute's check unless it runs.
    void startSafetyTimer();
    // The backup after an import, the store's import-snapshot wait from now.
    void scheduleImportSnapshot();
    // The same when an edit put another import at the head of the log
    // (`firstImportBefore`: the head's ID before the edit).
    void scheduleImportSnapshotIfImported(const std::optional<QUuid>& firstImportBefore);
    // The ID of the newest import of the log, none when it is empty.
    static std::optional<QUuid> firstImportLogID(const TeamDatabase& db);
    // Writes an automatic backup when one is due (always when forced and the
    // database changed since the last one), on the writes queue.
    void runAutoBackup(bool force);
    // Makes the database just put in place count as backed up.
    void resetAutoBackupBaseline() override;
    // A copy of unsaved work given up: moved among the automatic backups of
    // `name`.
    void fileAsAutoBackup(const QString& copy, const QString& name,
                          const std::optional<QUuid>& databaseID) override;
    // Another database replaced the open one: an ID given to name the old
    // one's backups is no longer waiting to be saved.
    void databaseReplaced() { m_idUnsaved = false; }
    const AutoBackupSchedule& schedule() const { return m_schedule; }

    // ----- a damaged file -----

    // Names the newest readable backup of the damaged file's database with
    // its time and offers to restore it over the file. False when there is
    // none (or no one to ask): the plain alert is then shown.
    bool offerBackupOfDamagedFile(const QString& path, const QString& detail, const QString& technicalDetails);

private:
    void autoBackupDue(bool force) override { runAutoBackup(force); }
    // After a backup was written under the ID given for its name: the
    // database counts as changed, so that the ID reaches its file.
    void keepID();
    QString autoBackupReadme() const;
    void autoBackupFinished(const std::optional<QString>& error, const QString& cause, quint64 revision);
    void autoBackupFailed(const QString& description, const QString& cause);

    Roles& m_roles;
    DatabaseStore& m_store;
    AutoBackupSchedule m_schedule;
    // The unusable preferences' folder last warned about.
    QString m_folderWarnedFor;
    // The database was given its ID to name backups, and no save has been
    // asked for since.
    bool m_idUnsaved = false;
};

} // namespace qvl
