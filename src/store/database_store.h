#pragma once

// The one open database of the application.
//
// Every change goes through `mutate` (named, undoable) or `mutateWithoutUndo`:
// the change runs on a copy, the copy gets a new `updatedAt` and replaces the
// database, the database is marked dirty and the 3-second autosave restarts.
// Undo and redo exchange whole database snapshots; the root lists of a
// database are shared between snapshots until changed, so a step costs little
// more than what the edit touched. A change without undo (settings, the
// sidebar layout, the import log, the name) is made in every snapshot too, so
// that no undo or redo of an earlier or later step ever takes it back.
//
// Files are written on one serial background queue (`writesQueue()`), one at
// a time; a write asked for while another runs waits as pending. Whether the
// database changed while a write ran is decided by a revision counter that
// only goes up, never by comparing `updatedAt` stamps (two quick edits can
// share a stamp).
//
// Whole-document work (opening, File ▸ Save, Save As, backups, restoring,
// keeping never-saved work) reads, decodes, encodes and writes on the same
// queue, while the main thread goes on serving its events: the window
// repaints and timers run, and the user's input is held and delivered once
// the work is done. The store's state changes on the main thread only, when
// the work has finished. An edit that arrives meanwhile from elsewhere (a
// timer, sync) is made when the database stays, and refused with a message
// while another database is being put in its place.
//
// All methods run on the main thread. Alerts, questions and panels go through
// a `StorePresenter`; without one the store answers as a headless program
// would (warnings are only published as messages, questions are cancelled).
//
// The pages, the views and most of sync and the app see the store through
// `StoreFace` (store_face.h): the database, the edits, the messages, the save
// and the signals. This header adds what the File menu, the backups and the
// opening of files need. The history, the background writes, the open file
// and the backups are roles with their own state behind it (see README.md in
// this folder); their headers are the store's own. The record edits several
// pages share are in store_edits.h.

#include "model/database_index.h"
#include "model/ncaa_division.h"
#include "model/team_database.h"
#include "platform/error.h"
#include "platform/serial_queue.h"
#include "platform/task_scheduler.h"
#include "store/files/file_bytes.h"
#include "store/store_message.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "store/store_timings.h"
#include "store/history/undo_entry.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace qvl {

class DocumentFiles;
class UnsavedWork;

// Where the bytes of a file with unreadable records are kept: a copy made
// now, or one of the same bytes made before (`alreadyKept`).
struct UnreadableOriginalCopy {
    QString path;
    bool alreadyKept = false;
};

struct DatabaseStoreTestAccess;

class DatabaseStore : public StoreFace {
    Q_OBJECT
    // What only tests and benchmarks look at or change: timer lengths, whether
    // a wait or a write is under way.
    friend struct DatabaseStoreTestAccess;
    // The document file's commands, which act on the store's state.
    friend class DocumentFiles;

public:
    // The backups, manual and automatic (database_store_backups.h).
    class Backups;

    explicit DatabaseStore(QObject* parent = nullptr);
    ~DatabaseStore() override;

    // ----- the face (store_face.h) ------------------------------------------

    const QList<UndoEntry>& undoStack() const override;
    const QList<UndoEntry>& redoStack() const override;

    DocumentWork documentWork() const override;
    QString documentWorkSubject() const override;
    bool isDocumentWorkInFlight() const override { return !m_documentWork.isEmpty(); }
    QString documentWorkDescription() const override;

    [[nodiscard]] bool mutate(const QString& actionName, const Change& change,
                              const QString& typingRun = {}) override;
    void endTypingRun() override;
    [[nodiscard]] EditOutcome mutateIfChanged(const QString& actionName, const Change& change) override;
    [[nodiscard]] EditOutcome commitBuiltEdit(const QString& actionName, TeamDatabase changed,
                                              std::unique_ptr<DatabaseIndex> index) override;
    [[nodiscard]] bool mutateWithoutUndo(const Change& change) override;
    void undo() override;
    void redo() override;
    std::optional<QString> undoActionName() const override;
    std::optional<QString> redoActionName() const override;
    int undoDepth() const override;
    bool applySyncChange(const Change& change) override;
    bool applySyncDatabase(TeamDatabase changed) override;
    QUuid ensureDatabaseID() override;

    void postMessage(const QString& title, const QString& detail, bool isError = false) override;
    void postNotice(const QString& title, const QString& detail) override;
    void showError(const QString& title, const QString& detail) override;

    const DatabaseIndex& index() override;
    const AthleteReferenceKeys* athleteReferenceKeys() override;
    std::unique_ptr<DatabaseIndex> currentIndexCopy() const override;

    // Saves the database as it is now and returns once the file is written
    // (after any background write queued before). The work runs on the
    // writes queue while the main thread serves its events; an edit made
    // meanwhile keeps the database dirty, for the next save.
    bool save(const QString& path, bool quietly) override;
    // Whether the open file was changed by someone else and the user has not
    // yet said what to do; autosave does not write meanwhile.
    bool hasDiskConflict() const override;
    // The open file is not written: a newer version wrote it, or another
    // program holds it. The sentence says why; Save As writes a new file.
    bool isReadOnly() const override;
    // A save of the open database failed and none has succeeded since: the
    // window shows "Not saved", and the store tries again by itself.
    // Meanwhile the edits the file could not take are kept in "Unsaved
    // Work", brought up to date by each autosave and offered back at the next
    // start.
    bool isNotSaved() const override;

    // ----- the store's own state ----------------------------------------------

    void setPresenter(StorePresenter* presenter) { m_presenter = presenter; }
    // The clock of the autosave and retry waits; none is the main thread's.
    void setScheduler(TaskScheduler* scheduler);

    // The serial queue on which database files are written.
    static SerialQueue& writesQueue();

    // While held, no autosave starts a write (the quit question holds it, so
    // that the answer decides what reaches the file); an autosave that came
    // due meanwhile runs when the hold ends.
    void setAutosaveHeld(bool held);
    bool isAutosaveHeld() const;

    // ----- the roles, for the File menu, the launch and the quit ----------------
    //
    // Each is called directly (`store.files().createNewDatabase()`); their
    // headers are document_files.h, database_store_backups.h and
    // unsaved_work.h.

    // Opening, Save As, New, Open…, Restore From Backup…, restoring a
    // backup, reading ahead, reading another database to merge, reopening
    // at launch.
    DocumentFiles& files();
    // Back Up Now, Back Up To…, the backups folders, the automatic backups.
    Backups& backups();
    // The edits in no file yet: the copies kept at quit and of a file that
    // could not be saved, the recovery copy, the offer at the next start.
    UnsavedWork& unsavedWork();

    // The few commands sync and the pages call beside the face, each
    // handed to its role.
    //
    // A file the user opens from anywhere: importable files become
    // `pendingImportPath`; anything else is opened after unsaved changes are
    // protected (`DocumentFiles::open`).
    void open(const QString& path);
    // Save As (`DocumentFiles::saveAs`): false when cancelled or failed.
    bool saveAs();
    // For the quit question: what "Quit Without Saving" keeps of a file whose
    // edits could not be saved; empty when it keeps nothing.
    QString quitWithoutSavingNote() const;
    // Back Up Now: the path of the backup written, none on failure.
    std::optional<QString> backUpNow();
    // The backups folder, and "Auto" in it (`Backups::folder`, `autoFolder`).
    QString backupsFolder();
    QString autoBackupFolder();

protected:
    // Replaces the whole database (open, restore, recovery, sync).
    void setDatabase(TeamDatabase database);
    void setCurrentPath(const QString& path);
    void setDirty(bool dirty);
    void setUndoStacks(QList<UndoEntry> undo, QList<UndoEntry> redo);

private:
    // Records `working` as the named step over the current database, or as
    // the continuation of the newest step when `typingRun` goes on with it.
    // `builtIndex`, when given, is the index of `working`, put in place of
    // the store's.
    void commitEdit(const QString& actionName, TeamDatabase working, const QString& typingRun = {},
                    std::unique_ptr<DatabaseIndex> builtIndex = nullptr);
    // An edit was made: the autosave's quiet wait starts again, and the
    // unsaved work learns of it.
    void scheduleAutosave();
    // Runs `work` on the writes queue (after the writes queued before it)
    // and returns once it has run; meanwhile the main thread serves its
    // events other than user input. `work` must not throw and must not touch
    // objects of the main thread.
    void runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work);
    // While document work runs, a command that would replace the database or
    // start more such work waits until it is done: true when `command` was
    // kept for then.
    bool deferUntilDocumentWorkDone(std::function<void()> command);
    // An edit that arrives while another database is being put in place is
    // refused (it would be lost with the database it changes): true when so.
    bool refuseEditWhileReplacing();
    // Another database is being opened or restored in this one's place.
    bool isBeingReplaced() const;
    // Drops the old database and history on the writes queue: freeing a
    // large database takes a while.
    static void discardInBackground(TeamDatabase database, QList<UndoEntry> undo, QList<UndoEntry> redo);
    void discardSteps(QList<UndoEntry> steps);
    void stepThroughHistory(bool forward);

    std::unique_ptr<DatabaseIndex> m_indexCache;
    // Undo and redo steps no longer reachable, waiting for `discardSteps`'
    // release after the current turn of the event loop.
    QList<UndoEntry> m_stepsToDiscard;
    quint64 m_indexRevision = 0;

    // Whole-document work under way, the outermost first.
    QList<std::pair<DocumentWork, QString>> m_documentWork;
    QList<std::function<void()>> m_afterDocumentWork;

    // A modal alert or question of the store is up: what fails meanwhile
    // (timers run under it) is published as a message, not asked over it.
    bool m_alertShowing = false;

    // The roles the store joins (the history, the background writes, the
    // document file, the backups), each with its own state; defined beside
    // the store's bodies, so that a change inside one recompiles the store,
    // not the pages.
    struct Roles;
    std::unique_ptr<Roles> m_roles;
};

} // namespace qvl
