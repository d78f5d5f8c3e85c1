// Manual and automatic backups of the open database, their folder and
// names, and the offer of a backup when a damaged file is opened.

#include "store/backups/database_store_backups.h"
#include "store/database_store_roles.h"

#include "model/localization.h"
#include "store/files/file_utils.h"
#include "model/json_coding.h"
#include "store/files/store_file_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <new>
#include <utility>

namespace qvl {

namespace database_store_backups {
namespace {

constexpr qint64 manualBackupsKept = 10;

QString errorText(const Error& e)
{
    return e.detail().isEmpty() ? e.title() : e.detail();
}

QString outOfMemoryText()
{
    return localized(QStringLiteral("There is not enough memory to write the backup."));
}

} // namespace
} // namespace database_store_backups

DatabaseStore::Backups::Backups(Roles& roles, quint64 revision)
    : m_roles(roles), m_store(roles.store), m_schedule(*this, revision)
{
}

// ----- the backups folder and names ----------------------------------------------------------

QString DatabaseStore::Backups::fileTitle()
{
    if (!m_store.m_db.databaseID) {
        // The ID names the backups from now on; once a backup is written
        // under it, it is saved with the database (`keepID`), or a later
        // session would not know its backups.
        m_store.ensureDatabaseID();
        m_idUnsaved = true;
    }
    return backupFileTitle(m_store.displayTitle(), m_store.m_db.databaseID);
}

void DatabaseStore::Backups::keepID()
{
    if (!m_idUnsaved)
        return;
    m_idUnsaved = false;
    ++m_store.m_revision;
    m_store.setDirty(true);
    m_store.scheduleAutosave();
}

QString DatabaseStore::Backups::folder()
{
    const QString configured = m_store.m_db.preferences.backupDirectory;
    // The folder the user chose is used as it is, never changed: one that
    // others could write to (or a link) is not used at all, and the warning
    // says why.
    QString problem;
    if (!configured.isEmpty()) {
        const QFileInfo info(configured);
        if (!info.isAbsolute())
            problem = localized(QStringLiteral("It is not a full path to a folder."));
        else
            problem = folderWriteProblem(configured);
        if (problem.isEmpty()) {
            const QString folder = QDir::cleanPath(info.absoluteFilePath());
            rememberBackupsFolder(folder);
            return folder;
        }
    }
    const QString folder = defaultBackupsFolder();
    makePrivateFolder(folder); // a failure surfaces when something is written
    if (!configured.isEmpty() && m_folderWarnedFor != configured) {
        // Once per setting: automatic backups ask for the folder every minute.
        m_folderWarnedFor = configured;
        m_store.showError(
            QStringLiteral("Backups folder not available"),
            localized(QStringLiteral("The backups folder set in Preferences is not an existing folder that "
                                     "Quorvel can write to:"))
                + QLatin1Char(' ') + QDir::toNativeSeparators(configured) + QStringLiteral("\n\n") + problem
                + QStringLiteral("\n\n") + localized(QStringLiteral("Backups are kept in this folder instead:"))
                + QLatin1Char(' ') + QDir::toNativeSeparators(folder));
    }
    return folder;
}

QString DatabaseStore::Backups::autoFolder()
{
    const QString folder = this->folder() + QStringLiteral("/Auto");
    makePrivateFolder(folder); // a failure surfaces when the backup is written
    return folder;
}

// ----- manual backups -------------------------------------------------------------------------

std::optional<QString> DatabaseStore::Backups::backUpNow()
{
    // Asked while a database is being opened, the backup is of the database
    // that is then open.
    if (m_store.deferUntilDocumentWorkDone([this] { backUpNow(); }))
        return std::nullopt;
    const QString folder = this->folder();
    const QString title = m_store.displayTitle();
    const QString fileTitle = this->fileTitle();
    const QDateTime now = QDateTime::currentDateTime();
    const QString readme = QStringLiteral("Quorvel backup of ") + title + QLatin1Char('\n') + QStringLiteral("Created ")
        + utcDescription(now) + QLatin1Char('\n') + m_store.summaryLine() + QLatin1Char('\n')
        + QStringLiteral("Restore with File > Restore from Backup\u2026\n");
    // The database as it is now; an edit made while the backup is written
    // is kept in the database, not in this backup.
    const TeamDatabase snapshot = m_store.m_db;
    std::optional<QString> written;
    std::optional<QString> error;
    m_store.runDocumentWork(DocumentWork::backingUp, title, [&, folder, fileTitle, now, readme] {
        try {
            written = writeStampedBackup(folder, fileTitle, snapshot, readme, now);
        } catch (const Error& e) {
            error = database_store_backups::errorText(e);
        } catch (const std::bad_alloc&) {
            error = database_store_backups::outOfMemoryText();
        }
    });
    if (error) {
        m_store.showError(QStringLiteral("Backup failed"), *error);
        return std::nullopt;
    }
    const QString path = *written;
    // A change without an undo step: the database counts as changed, so the
    // autosave writes the stamp and the reminder stays away after a relaunch.
    const QDateTime stamp = nowWholeSeconds();
    // Never refused: opening or restoring another database waits for the backup.
    (void)m_store.mutateWithoutUndo([&stamp](TeamDatabase& d) { d.preferences.lastBackup = stamp; });
    m_idUnsaved = false; // saved with the stamp
    pruneBackups(folder);
    m_store.postMessage(QStringLiteral("Backup saved"), QFileInfo(path).fileName());
    return path;
}

void DatabaseStore::Backups::backUpToFile()
{
    StorePresenter* presenter = m_store.presenter();
    if (!presenter)
        return;
    const QString suggested = folder() + QLatin1Char('/') + fileTitle() + QLatin1Char('-')
        + backupTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(".qvlbak");
    const std::optional<QString> path = presenter->chooseSaveFile(QString(), suggested, QStringLiteral("qvlbak"));
    if (path && !path->isEmpty())
        writeBackupFile(*path);
}

void DatabaseStore::Backups::writeBackupFile(const QString& path)
{
    if (m_store.deferUntilDocumentWorkDone([this, path] { writeBackupFile(path); }))
        return;
    const TeamDatabase snapshot = m_store.m_db;
    std::optional<QString> error;
    m_store.runDocumentWork(DocumentWork::backingUp, m_store.displayTitle(), [&error, &snapshot, path] {
        try {
            writeBackupArchive(path, snapshot);
        } catch (const Error& e) {
            error = database_store_backups::errorText(e);
        } catch (const std::bad_alloc&) {
            error = database_store_backups::outOfMemoryText();
        }
    });
    if (error) {
        m_store.showError(QStringLiteral("Backup failed"), *error);
        return;
    }
    keepID();
    m_store.postMessage(QStringLiteral("Backup saved"), QFileInfo(path).fileName());
}

void DatabaseStore::Backups::pruneBackups(const QString& folder)
{
    pruneStampedBackups(folder, fileTitle(), database_store_backups::manualBackupsKept);
}

// ----- automatic backups ----------------------------------------------------------------------

void DatabaseStore::Backups::resetAutoBackupBaseline()
{
    m_schedule.reset(m_store.m_revision, QDateTime::currentDateTimeUtc());
}

void DatabaseStore::Backups::startSafetyTimer()
{
    m_schedule.startSafetyTimer(m_roles.autosave.timings().safetyMs);
}

void DatabaseStore::Backups::scheduleImportSnapshot()
{
    m_schedule.scheduleImportSnapshot(m_roles.autosave.timings().importSnapshotMs);
}

void DatabaseStore::Backups::fileAsAutoBackup(const QString& copy, const QString& name,
                                              const std::optional<QUuid>& databaseID)
{
    fileUnsavedWorkAsAutoBackup(copy, backupFileTitle(name, databaseID), autoFolder());
}

std::optional<QUuid> DatabaseStore::Backups::firstImportLogID(const TeamDatabase& db)
{
    if (db.importLog.isEmpty())
        return std::nullopt;
    return db.importLog.first().id;
}

void DatabaseStore::Backups::scheduleImportSnapshotIfImported(const std::optional<QUuid>& firstImportBefore)
{
    if (firstImportBefore != firstImportLogID(m_store.db()))
        scheduleImportSnapshot();
}

QString DatabaseStore::Backups::autoBackupReadme() const
{
    const QString& path = m_store.currentPath();
    const QString file = path.isEmpty() ? QStringLiteral("This database had not been saved to a file yet.")
                                        : QStringLiteral("Database file: ") + QDir::toNativeSeparators(path);
    return QStringLiteral("Quorvel automatic backup of ") + m_store.displayTitle() + QLatin1Char('\n')
        + QStringLiteral("Created ") + utcDescription(QDateTime::currentDateTimeUtc()) + QLatin1Char('\n')
        + m_store.summaryLine() + QLatin1Char('\n') + file + QLatin1Char('\n')
        + QStringLiteral("Restore with File > Restore From Backup\u2026\n");
}

void DatabaseStore::Backups::runAutoBackup(bool force)
{
    if (!AutoBackupPreferences::enabled() || !m_store.hasContent()
        || !m_schedule.isDue(force, m_store.m_revision, QDateTime::currentDateTimeUtc(),
                             force ? 0 : AutoBackupPreferences::intervalMinutes()))
        return;
    m_schedule.begin();
    // Named first: naming may give the database its ID, which the backup
    // then holds.
    const QString fileTitle = this->fileTitle();
    const quint64 stamp = m_store.m_revision;
    AutoBackupJob job;
    job.db = m_store.m_db;
    job.title = fileTitle;
    job.label = force ? QStringLiteral("after import") : QStringLiteral("auto");
    job.readme = autoBackupReadme();
    job.keep = AutoBackupPreferences::keep();
    job.folder = autoFolder();

    QPointer<DatabaseStore> self(&m_store);
    writesQueue().async([self, job = std::move(job), stamp] {
        std::optional<QString> error;
        QString cause;
        try {
            job.write();
        } catch (const AutoBackupError& e) {
            error = database_store_backups::errorText(e);
            cause = e.cause();
        } catch (const Error& e) {
            error = database_store_backups::errorText(e);
            cause = QStringLiteral("error#") + e.title();
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, error, cause, stamp] {
                if (self)
                    self->m_roles->backups.autoBackupFinished(error, cause, stamp);
            },
            Qt::QueuedConnection);
    });
}

void DatabaseStore::Backups::autoBackupFinished(const std::optional<QString>& error, const QString& cause,
                                                quint64 revision)
{
    m_schedule.ended();
    if (error) {
        autoBackupFailed(*error, cause);
        return;
    }
    // The revision the backup was taken at: edits made while it was written
    // still count as changes for the next one. The ID given for its name is
    // in the backup already: keeping it is no change the next backup has to
    // cover.
    const bool covered = revision == m_store.m_revision;
    keepID();
    m_schedule.written(revision, m_store.m_revision, covered, QDateTime::currentDateTimeUtc());
}

void DatabaseStore::Backups::autoBackupFailed(const QString& description, const QString& cause)
{
    m_store.postMessage(QStringLiteral("Automatic backup failed"), description, true);
    // A cause whose alert could not be shown (another alert is up) is not
    // counted as alerted, so its next failure alerts.
    if (!m_schedule.failed(cause, !m_store.m_alertShowing))
        return;
    m_store.showError(QStringLiteral("Could not write an automatic backup"),
                      description
                          + localized(QStringLiteral(
                              "\n\nQuorvel keeps trying every minute. Check the backups folder in "
                              "Preferences \u25b8 Folders & Fees, or save the database now to be safe.")));
}

// ----- a damaged file -------------------------------------------------------------------------

bool DatabaseStore::Backups::offerBackupOfDamagedFile(const QString& path, const QString& detail,
                                                      const QString& technicalDetails)
{
    StorePresenter* presenter = m_store.presenter();
    if (!presenter || m_store.m_alertShowing)
        return false;
    const QString current = folder();
    CheckedBackups checked;
    m_store.runDocumentWork(DocumentWork::reading, QFileInfo(path).completeBaseName(),
                            [&checked, &path, &current] { checked = findBackupsOfDamagedFile(path, current); });
    if (checked.empty() || !checked.back().second.readable)
        return false;
    const QString backup = checked.back().first;
    QStringList damaged;
    for (const auto& [candidate, check] : checked) {
        if (!check.readable)
            damaged << QStringLiteral("\u201c") + QFileInfo(candidate).fileName() + QStringLiteral("\u201d");
    }
    const QDateTime when = fileModificationDate(backup);
    QString text = detail + QStringLiteral("\n\n")
        + localized(QStringLiteral("The newest readable backup of this database is \u201c%1\u201d, from %2. Restore "
                                   "it? The damaged file is replaced only when the restored database is saved."))
              .arg(QFileInfo(backup).fileName(), QLocale().toString(when.toLocalTime(), QLocale::ShortFormat));
    if (!damaged.isEmpty())
        text += QLatin1Char(' ')
            + localized(QStringLiteral("Newer backups are damaged too: %1.")).arg(damaged.join(QStringLiteral(", ")));
    if (!technicalDetails.isEmpty())
        text += QStringLiteral("\n\n") + technicalDetails;
    m_store.m_alertShowing = true;
    const int choice =
        presenter->ask(localized(QStringLiteral("Could not open \u201c%1\u201d")).arg(QFileInfo(path).fileName()), text,
                       {localized(QStringLiteral("Restore Backup")), localized(QStringLiteral("Cancel"))});
    m_store.m_alertShowing = false;
    if (choice == 0) {
        m_roles.file.restoreOverDamagedPath = path;
        m_roles.files.restoreBackup(backup, false);
        m_roles.file.restoreOverDamagedPath.clear();
    }
    return true;
}

// ----- the store's names for what the backups do ----------------------------------------------

DatabaseStore::Backups& DatabaseStore::backups()
{
    return m_roles->backups;
}

QString DatabaseStore::backupsFolder()
{
    return m_roles->backups.folder();
}

std::optional<QString> DatabaseStore::backUpNow()
{
    return m_roles->backups.backUpNow();
}

QString DatabaseStore::autoBackupFolder()
{
    return m_roles->backups.autoFolder();
}

} // namespace qvl
