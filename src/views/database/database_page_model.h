#pragma once

// The Database page without widgets: the open database and its file, the
// recent files, backups, merging another database, age-up, purging old
// meets and the import log. Texts are read afresh from the store; every
// change goes through the store's edits. Main thread only.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qvl {

class DatabaseStore;

class DatabasePageModel : public QObject {
    Q_OBJECT
public:
    // Asks before a purge: message, informative text, confirm button; true
    // to go on. The shared warning alert unless replaced.
    using Confirm = std::function<bool(const QString& message, const QString& informativeText,
                                       const QString& confirmTitle)>;

    // Without a purge date the page starts two years before now.
    explicit DatabasePageModel(DatabaseStore& store, std::optional<QDateTime> purgeBefore = std::nullopt,
                               QObject* parent = nullptr);

    DatabaseStore& store() const { return m_store; }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    // Two years before `now` in the shared calendar, at the same time of
    // day; `now` itself when that date cannot be formed.
    static QDateTime defaultPurgeDate(const QDateTime& now = QDateTime::currentDateTime());

    // ----- the open database -----
    QString cardTitle() const;
    // The file's full path, or "Not saved yet".
    QString cardSubtitle() const;
    QString summaryLine() const;
    // No file, and something in the database worth keeping.
    bool showsUnsavedWarning() const;
    static QString unsavedWarningText();
    // Writes to the file at once, or asks for one when there is none.
    void saveDatabase();
    void saveDatabaseAs();
    void openDatabase();
    void newDatabase();

    struct RecentRow {
        QString label; // the file name without its extension
        QString path;
        bool operator==(const RecentRow&) const = default;
    };
    QList<RecentRow> recentRows() const;
    void openRecent(const QString& path);

    // ----- backups -----
    // "Last backup: " and the medium date, or "never".
    QString lastBackupText() const;
    bool lastBackupOverdue() const;
    // "Quick backups go to <folder> and keep the last 10."
    QString quickBackupSentence() const;
    // The stored folder when the store can use it, else the folder it falls
    // back to, with the home folder written "~". Creates nothing.
    QString backupsFolderText() const;
    QString autoBackupSentence() const;
    void backUpNow();
    void backUpToFile();
    void restoreBackup();
    // Shows the "Auto" folder (made when missing) in the file manager.
    void showAutomaticBackups();

    // ----- merge -----
    void chooseDatabaseToMerge();
    void mergeChosenDatabase(const QStringList& paths);

    // ----- age-up -----
    QDateTime ageUpDate() const;
    // Kept in the database without an undo step.
    void setAgeUpDate(const QDateTime& date);
    void ageUpAllAthletes();

    // ----- purge -----
    QDateTime purgeBefore() const { return m_purgeBefore; }
    void setPurgeBefore(const QDateTime& date);
    void purgeOldMeets();

    // ----- import log -----
    // "<count> imports recorded".
    QString importLogSubtitle() const;
    struct LogRow {
        QString heading;    // "<medium date> — <kind>"
        QString detail;     // "<file> · <summary>"
        QString exceptions; // "" when there are none
        bool operator==(const LogRow&) const = default;
    };
    // The 25 newest entries.
    QList<LogRow> logRows() const;
    void clearImportLog();

Q_SIGNALS:
    void changed();

private:
    DatabaseStore& m_store;
    QDateTime m_purgeBefore;
    Confirm m_confirm;
};

} // namespace qvl
