#pragma once

// What the pages, the views, the app and sync see of the one open database:
// the database they read, the edits they post, the messages they publish,
// the save they ask for, the state the window shows, and the signals.
//
// `DatabaseStore` (database_store.h) is the one implementation; it adds the
// File menu's commands, the backups and the opening of files. This header
// stays small on purpose: it names none of the store's roles, queues or
// files, so that a change behind the store recompiles the store and its
// tests, not every page. Include database_store.h only where the File menu,
// the backups or the opening of files are called.
//
// The database and its revision are read inline: a page reads `db()` per
// row it draws.

#include "model/database_index.h"
#include "model/ncaa_division.h"
#include "model/team_database.h"
#include "store/store_message.h"
#include "store/history/undo_entry.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qvl {

class StorePresenter;

// What whole-document work is under way.
enum class DocumentWork {
    none,
    opening,
    saving,
    backingUp,
    restoring,
    // Reading another database that is not put in place (merging one in).
    reading
};

class StoreFace : public QObject {
    Q_OBJECT

public:
    ~StoreFace() override;

    // ----- state -------------------------------------------------------------

    const TeamDatabase& db() const { return m_db; }
    // Goes up with every change of `db`; never repeats within a run.
    quint64 revision() const { return m_revision; }
    // The database file, empty for a database never saved to a file.
    const QString& currentPath() const { return m_currentPath; }
    bool isDirty() const { return m_isDirty; }
    const std::optional<StoreMessage>& lastMessage() const { return m_lastMessage; }
    virtual const QList<UndoEntry>& undoStack() const = 0;
    virtual const QList<UndoEntry>& redoStack() const = 0;
    // What the last open left out, by kind of record; empty when nothing.
    const std::map<QString, qint64>& lastOpenDroppedItems() const { return m_lastOpenDroppedItems; }
    const QString& pendingImportPath() const { return m_pendingImportPath; }
    void setPendingImportPath(const QString& path);
    bool isApplyingSyncChange() const { return m_isApplyingSyncChange; }
    // Where alerts, questions and panels go; null in a headless program.
    StorePresenter* presenter() const { return m_presenter; }

    // The database a new store and a new database start with: an empty
    // database holding the ten starter codes.
    static TeamDatabase newDatabase();

    // ----- whole-document work ---------------------------------------------------

    // The work under way (the innermost when one waits inside another), none
    // when idle.
    virtual DocumentWork documentWork() const = 0;
    // The title of the database or file it concerns.
    virtual QString documentWorkSubject() const = 0;
    virtual bool isDocumentWorkInFlight() const = 0;
    // "Opening “name”…", "Saving “name”…" and the like; empty when idle.
    virtual QString documentWorkDescription() const = 0;

    // ----- edits ---------------------------------------------------------------

    using Change = std::function<void(TeamDatabase&)>;

    // The named, undoable edit. An edit that changes nothing still records a
    // step and marks the database dirty. False when the edit was refused
    // because another database is being put in place: `change` did not run,
    // the store has posted why, and the caller must not report success.
    //
    // `typingRun` names the field a keystroke edits (a field of one record):
    // edits that follow one another under the same name and the same
    // non-empty run make one step, so that Undo takes back the whole run of
    // typing. Any other edit, an undo or a redo ends the run.
    [[nodiscard]] virtual bool mutate(const QString& actionName, const Change& change,
                                      const QString& typingRun = {}) = 0;
    // Ends the run of typing under way, as leaving its field does: the next
    // keystroke, in the same field or not, starts a step of its own.
    virtual void endTypingRun() = 0;
    enum class EditOutcome { refused, unchanged, applied };
    // The named edit for an import that may find everything already stored:
    // when the database comes out of `change` as it went in, no step is
    // recorded and nothing is marked dirty. The comparison costs what the
    // edit wrote (record lists it left shared with the database compare
    // at once), not an encoding of the database.
    [[nodiscard]] virtual EditOutcome mutateIfChanged(const QString& actionName, const Change& change) = 0;
    // The named edit whose result was built elsewhere (on a worker, from the
    // database as it was at `revision()` then, with `index` made of that
    // result): put in place in one step, with its index, so that neither the
    // edit nor the pages' next look at the index costs the window a pass over
    // the records. The caller makes sure the database has not changed since
    // it was read, and that `changed` differs from it (`sameDocument`, on the
    // worker): the step is recorded as given. `index` may be null.
    [[nodiscard]] virtual EditOutcome commitBuiltEdit(const QString& actionName, TeamDatabase changed,
                                                      std::unique_ptr<DatabaseIndex> index) = 0;
    // Whether two database values hold the same document, record by record
    // (record lists one shares with the other compare at once). Any thread.
    static bool sameDocument(const TeamDatabase& a, const TeamDatabase& b);
    // The same without an undo step, for what is not the team's data
    // (settings, the sidebar layout, the import log, the database's name).
    // What it changes of those is made in every undo and redo step too, so
    // that no undo or redo takes it back; a change of records made this way
    // (a test loading a database) is not carried into the history. False
    // when refused, as above.
    [[nodiscard]] virtual bool mutateWithoutUndo(const Change& change) = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual std::optional<QString> undoActionName() const = 0;
    virtual std::optional<QString> redoActionName() const = 0;
    // 60 steps; 20 once entries and results together exceed 40,000.
    virtual int undoDepth() const = 0;
    // "Delete Entry", "Delete Entries".
    static QString deleteActionName(const QString& noun, qint64 count);

    // A change that arrived by sync: no undo step, the stacks emptied, saved
    // at once (quietly) when the database has a file. False only when that
    // save failed.
    virtual bool applySyncChange(const Change& change) = 0;
    // The same for a changed database built elsewhere (on a worker, from
    // the database as it is now): put in place in one step, so that nothing
    // ever sees part of the change. The caller makes sure the database has
    // not changed since it was read.
    virtual bool applySyncDatabase(TeamDatabase changed) = 0;
    virtual QUuid ensureDatabaseID() = 0;

    // ----- messages ----------------------------------------------------------------

    // Publishes a message for the toast (the texts are translated here).
    virtual void postMessage(const QString& title, const QString& detail, bool isError = false) = 0;
    // A message that reports nothing done (nothing found to update or
    // export): no success mark, no alert.
    virtual void postNotice(const QString& title, const QString& detail) = 0;
    // An error message and a modal warning alert with the same texts.
    virtual void showError(const QString& title, const QString& detail) = 0;
    // Takes the message off the toast (its close button, the end of its
    // wait). Emits `lastMessageChanged` only when a message was present.
    void clearLastMessage();

    // ----- status --------------------------------------------------------------------

    QString displayTitle() const;
    // Overdue when the last backup, or the making of a database never backed
    // up, is more than the reminder's days ago; the reminder says which.
    bool isBackupOverdue() const;
    QString backupReminderText() const;
    QString summaryLine() const;
    bool hasContent() const;
    // Lower-case extensions, without the dot, of files that are imported
    // rather than opened.
    static const QSet<QString>& importFileExtensions();

    // ----- saving ----------------------------------------------------------------------

    // Saves the database as it is now and returns once the file is written
    // (after any background write queued before). The work runs on the
    // writes queue while the main thread serves its events; an edit made
    // meanwhile keeps the database dirty, for the next save.
    virtual bool save(const QString& path, bool quietly) = 0;
    // The open file is not written: a newer version wrote it, or another
    // program holds it. Save As writes a new file.
    virtual bool isReadOnly() const = 0;
    // A save of the open database failed and none has succeeded since: the
    // window shows "Not saved", and the store tries again by itself.
    virtual bool isNotSaved() const = 0;
    // Whether the open file was changed by someone else and the user has not
    // yet said what to do; autosave does not write meanwhile.
    virtual bool hasDiskConflict() const = 0;

    // ----- reads -----------------------------------------------------------------------

    // The lookup index of the open database, brought up to date when it
    // changed: for an edit, by what the edit wrote (DatabaseIndex::update).
    virtual const DatabaseIndex& index() = 0;
    // The athletes' reference keys of the index, brought up to date, when
    // the pages keep the index; none otherwise (a store whose pages never
    // asked for the index is not made to build one for a delete).
    virtual const AthleteReferenceKeys* athleteReferenceKeys() = 0;
    // A copy of the index when it is up to date with the database (none
    // otherwise), for a worker to bring up to date with a changed copy of
    // the database. Costs no pass over the records.
    virtual std::unique_ptr<DatabaseIndex> currentIndexCopy() const = 0;
    // The codes of one table ordered by their code text (character codes, so
    // upper case before lower case; equal codes keep their stored order).
    QList<Code> codes(CodeType type) const;
    QStringList codeValues(CodeType type) const;
    // The first favourite filter marked as the default.
    std::optional<FavoriteFilter> defaultFavoriteFilter() const;

Q_SIGNALS:
    void databaseChanged();
    void currentPathChanged();
    void dirtyChanged(bool dirty);
    void lastMessageChanged();
    void undoStacksChanged();
    void lastOpenDroppedItemsChanged();
    void pendingImportPathChanged();
    // "QVLDatabaseLocalChange": an edit, undo or redo changed the database
    // (never while a sync change is applied).
    void localChange();
    // "QVLDatabaseSwitched": another database replaced the open one.
    void databaseSwitched();
    // Whole-document work began or ended (`isDocumentWorkInFlight`).
    void documentWorkChanged();
    // `isNotSaved` or `isReadOnly` changed.
    void saveStateChanged();

protected:
    StoreFace(TeamDatabase database, QObject* parent);

    // The open database and its revision, changed by the store alone.
    TeamDatabase m_db;
    quint64 m_revision = 1;
    // What the face reads inline of the store's own state, changed by the
    // store alone.
    QString m_currentPath;
    bool m_isDirty = false;
    std::optional<StoreMessage> m_lastMessage;
    std::map<QString, qint64> m_lastOpenDroppedItems;
    QString m_pendingImportPath;
    bool m_isApplyingSyncChange = false;
    StorePresenter* m_presenter = nullptr;
};

} // namespace qvl
