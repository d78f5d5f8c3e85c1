/*
 * Supplies the texts, rows and actions of a page about the open database. Texts and rows are read
 * from the store on each call, so nothing here can go stale; of the values shown, the model keeps
 * only the purge date itself. The store's signals are passed on as `changed`, which gives a view
 * one signal to redraw from. File and backup actions go to `DatabaseCommands`, while ageing up and
 * purging edit the database through the store's `mutate`.
 */
#include "views/database/database_page_model.h"

#include "ui/database_commands.h"
#include "model/pluralized_count.h"
#include "io/database_merge.h"
#include "io/meet_purge.h"
#include "model/dates.h"
#include "model/localization.h"
#include "store/database_store.h"
#include "store/document/recent_databases.h"
#include "store/backups/backup_files.h"
#include "store/edits/store_edits.h"
#include "store/files/file_utils.h"
#include "store/repairs/load_time_checks.h"
#include "ui/alerts.h"
#include "ui/url_opener.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace qvl {

namespace {

// The most log entries the page lists. `importLogSubtitle` counts the whole log, so a log of 40
// says 40 imports above 25 rows.
constexpr qsizetype kListedLogEntries = 25;

} // namespace

DatabasePageModel::DatabasePageModel(DatabaseStore& store, std::optional<QDateTime> purgeBefore, QObject* parent)
    : QObject(parent),
      m_store(store),
      m_purgeBefore(purgeBefore.value_or(defaultPurgeDate())),
      m_confirm([](const QString& message, const QString& informative, const QString& confirmTitle) {
          return runConfirmAlert(message, informative, confirmTitle);
      })
{
    // A new path alone also changes the card's subtitle and the unsaved warning, so it is passed
    // on like a change of the data.
    connect(&store, &DatabaseStore::databaseChanged, this, &DatabasePageModel::changed);
    connect(&store, &DatabaseStore::databaseSwitched, this, &DatabasePageModel::changed);
    connect(&store, &DatabaseStore::currentPathChanged, this, &DatabasePageModel::changed);
}

QDateTime DatabasePageModel::defaultPurgeDate(const QDateTime& now)
{
    // Counted in local calendar years: 15 May 2026 gives 15 May 2024, and 29 February 2024 gives
    // 28 February 2022, since that year has no 29th.
    const QDateTime earlier = now.toLocalTime().addYears(-2);
    return earlier.isValid() ? earlier : now;
}

// ----- the open database -----------------------------------------------------------------------------

QString DatabasePageModel::cardTitle() const
{
    return m_store.db().name;
}

QString DatabasePageModel::cardSubtitle() const
{
    return m_store.currentPath().isEmpty() ? localized(QStringLiteral("Not saved yet"))
                                           : QDir::toNativeSeparators(m_store.currentPath());
}

QString DatabasePageModel::summaryLine() const
{
    return m_store.summaryLine();
}

bool DatabasePageModel::showsUnsavedWarning() const
{
    // An empty database without a file has nothing to lose and gets no warning.
    return m_store.currentPath().isEmpty() && m_store.hasContent();
}

QString DatabasePageModel::unsavedWarningText()
{
    return localized(QStringLiteral("Not saved to a file yet. It's kept safe on this computer until you save it, but "
                                    "save it to keep it for good."));
}

// The page's file and backup buttons are the window's database commands:
// the field being edited (in the active window) is taken with them first.
void DatabasePageModel::saveDatabase()
{
    DatabaseCommands(m_store, nullptr).save();
}

void DatabasePageModel::saveDatabaseAs()
{
    DatabaseCommands(m_store, nullptr).saveAs();
}

void DatabasePageModel::openDatabase()
{
    DatabaseCommands(m_store, nullptr).openWithPanel();
}

void DatabasePageModel::newDatabase()
{
    DatabaseCommands(m_store, nullptr).newDatabase();
}

QList<DatabasePageModel::RecentRow> DatabasePageModel::recentRows() const
{
    QList<RecentRow> rows;
    for (const QString& path : RecentDatabases::existing())
        rows.append({QFileInfo(path).completeBaseName(), path});
    return rows;
}

void DatabasePageModel::openRecent(const QString& path)
{
    DatabaseCommands(m_store, nullptr).open(path);
}

// ----- backups -------------------------------------------------------------------------------------------

QString DatabasePageModel::lastBackupText() const
{
    // No date means that no backup is recorded, and the line then says "never".
    const std::optional<QDateTime>& last = m_store.db().preferences.lastBackup;
    return localized(QStringLiteral("Last backup: "))
        + (last ? screenDateText(*last) : localized(QStringLiteral("never")));
}

bool DatabasePageModel::lastBackupOverdue() const
{
    return m_store.isBackupOverdue();
}

QString DatabasePageModel::backupsFolderText() const
{
    // The same choice the store makes when it writes a backup, made here
    // without creating the folder or warning about the setting.
    const QString configured = m_store.db().preferences.backupDirectory;
    // A folder that is relative or has a write problem is passed over, so the text can name the
    // Documents folder although a preference is set.
    if (!configured.isEmpty() && QFileInfo(configured).isAbsolute() && folderWriteProblem(configured).isEmpty())
        return configured;
    const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                           + QStringLiteral("/Quorvel Backups"));
    const QString home = QDir::cleanPath(QDir::homePath());
    // With the home folder /home/me, /home/me/Documents/X is shown as ~/Documents/X. The slash
    // added to the home path keeps /home/meet from counting as a folder inside /home/me.
    if (!home.isEmpty() && home != QStringLiteral("/") && folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + folder.mid(home.size());
    return folder;
}

QString DatabasePageModel::quickBackupSentence() const
{
    // The 10 is fixed in this text, unlike the numbers in `autoBackupSentence`, so it has to be
    // changed together with the number of quick backups kept.
    return localized(QStringLiteral("Quick backups go to ")) + backupsFolderText()
        + localized(QStringLiteral(" and keep the last 10."));
}

QString DatabasePageModel::autoBackupSentence() const
{
    if (!AutoBackupPreferences::enabled())
        return localized(QStringLiteral("Automatic backups are off (Preferences \u25B8 General \u25B8 Backups)."));
    // The numbers go in after translation, so a translated text must keep both markers. An
    // interval of 15 and a limit of 20 read "every 15 min" and "newest 20 kept".
    return localized(QStringLiteral("Automatic backups: on, every %1 min while you work and after every import, "
                                    "newest %2 kept, in the Auto folder there."))
        .arg(AutoBackupPreferences::intervalMinutes())
        .arg(AutoBackupPreferences::keep());
}

void DatabasePageModel::backUpNow()
{
    DatabaseCommands(m_store, nullptr).backUpNow();
}

void DatabasePageModel::backUpToFile()
{
    DatabaseCommands(m_store, nullptr).backUpTo();
}

void DatabasePageModel::restoreBackup()
{
    DatabaseCommands(m_store, nullptr).restoreFromBackup();
}

void DatabasePageModel::showAutomaticBackups()
{
    // `fromLocalFile` makes a proper file URL of the path, also when it holds spaces or a drive
    // letter.
    openUrl(QUrl::fromLocalFile(m_store.autoBackupFolder()));
}

// ----- merge -------------------------------------------------------------------------------------------

void DatabasePageModel::chooseDatabaseToMerge()
{
    StorePresenter* presenter = m_store.presenter();
    // Without a presenter there is nothing to show the panel, and the request ends here.
    if (!presenter)
        return;
    // The panel may answer after this model has been destroyed; the guarded pointer is then null
    // and the answer is dropped.
    QPointer<DatabasePageModel> self(this);
    presenter->presentOpenPanel({QStringLiteral("rurozu"), QStringLiteral("json")}, false,
                                [self](const QStringList& paths) {
                                    if (self)
                                        self->mergeChosenDatabase(paths);
                                });
}

void DatabasePageModel::mergeChosenDatabase(const QStringList& paths)
{
    // An empty list means that no file was chosen. Of several paths only the first is merged.
    if (paths.isEmpty())
        return;
    mergeDatabaseFile(m_store, paths.front());
}

// ----- age-up ------------------------------------------------------------------------------------------

QDateTime DatabasePageModel::ageUpDate() const
{
    return m_store.db().preferences.systemAgeUpDate;
}

void DatabasePageModel::setAgeUpDate(const QDateTime& date)
{
    // An unchanged date returns before the store is touched, so a date control that hands back the
    // value it was given causes no edit. The date belongs to the database's preferences and is
    // stored without an undo step.
    if (!date.isValid() || date == ageUpDate())
        return;
    (void)m_store.mutateWithoutUndo([&](TeamDatabase& db) { db.preferences.systemAgeUpDate = date; });
}

void DatabasePageModel::ageUpAllAthletes()
{
    // Taken once, so that the edit and the message name the same date.
    const QDateTime asOf = ageUpDate();
    // The message follows only when `mutate` reports success.
    if (!m_store.mutate(QStringLiteral("Age Up"), [&](TeamDatabase& db) { ageUpAthletes(db, std::nullopt, asOf); }))
        return;
    m_store.postMessage(QStringLiteral("Ages updated"),
                        localized(QStringLiteral("As of ")) + screenDateText(asOf));
}

// ----- purge -------------------------------------------------------------------------------------------

void DatabasePageModel::setPurgeBefore(const QDateTime& date)
{
    if (!date.isValid() || date == m_purgeBefore)
        return;
    m_purgeBefore = date;
    // The purge date is not part of the database, so no store signal would announce it and the
    // model has to do so itself.
    Q_EMIT changed();
}

void DatabasePageModel::purgeOldMeets()
{
    // One copy of the date serves the count, the question and the deletion, even if
    // `m_purgeBefore` changes while the question is open.
    const QDateTime cutoff = m_purgeBefore;
    const QString day = screenDateText(cutoff);
    const qsizetype old = meetsEndingBefore(m_store.db(), cutoff).size();
    // With no meet to delete, the user gets a message and is not asked to confirm anything.
    if (old == 0) {
        m_store.postMessage(QStringLiteral("Nothing to purge"),
                            localized(QStringLiteral("No meets end before ")) + day + QStringLiteral("."));
        return;
    }
    // Counted only for the question; the purge itself works from the cutoff and not from these
    // numbers.
    const qint64 results = resultsOfMeetsEndingBefore(m_store.db(), cutoff);
    const QString message = QStringLiteral("Purge ") + QString::number(old) + QStringLiteral(" meets?");
    const QString informative = QStringLiteral("This deletes ") + QString::number(results)
        + QStringLiteral(" results and all entries for meets before ") + day + QStringLiteral(". Back up first.");
    // A refusal leaves the database untouched. After consent the whole purge is one named edit.
    if (!m_confirm(message, informative, QStringLiteral("Delete")))
        return;
    (void)m_store.mutate(QStringLiteral("Purge Old Meets"), [&](TeamDatabase& db) { purgeMeets(cutoff, db); });
}

// ----- import log ----------------------------------------------------------------------------------------

QString DatabasePageModel::importLogSubtitle() const
{
    return QString::number(m_store.db().importLog.size()) + localized(QStringLiteral(" imports recorded"));
}

QList<DatabasePageModel::LogRow> DatabasePageModel::logRows() const
{
    QList<LogRow> rows;
    const QList<ImportLogEntry>& log = m_store.db().importLog;
    // Rows follow the stored order from the front of the log: 3 entries give 3 rows, 40 give the
    // first 25.
    for (qsizetype i = 0; i < log.size() && i < kListedLogEntries; ++i) {
        const ImportLogEntry& entry = log[i];
        LogRow row;
        row.heading = screenDateText(entry.date) + QStringLiteral(" \u2014 ") + entry.kind;
        row.detail = entry.fileName + QStringLiteral(" \u00B7 ") + entry.summary;
        // `exceptions` stays empty for an import without any, so a view can tell whether the extra
        // line is needed.
        if (!entry.exceptions.isEmpty())
            row.exceptions = pluralizedCount(entry.exceptions.size(), localized(QStringLiteral("exception")))
                + localized(QStringLiteral(" \u2014 see the Import/Export Log report"));
        rows.append(row);
    }
    return rows;
}

// The model emits nothing here itself; `changed` comes only by way of the store's signals.
void DatabasePageModel::clearImportLog()
{
    (void)edits::clearImportLog(m_store);
}

} // namespace qvl
