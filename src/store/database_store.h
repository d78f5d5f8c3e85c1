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
#include "store/file_bytes.h"
#include "store/store_message.h"
#include "store/store_face.h"
#include "store/store_presenter.h"
#include "store/store_timings.h"
#include "store/undo_entry.h"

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

struct MergeSummary;
struct StoreMergePlan;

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
    explicit DatabaseStore(QObject* parent = nullptr);
    ~DatabaseStore() override;

    // ----- the face (store_face.h) ------------------------------------------

    const QString& currentPath() const override { return m_currentPath; }
    bool isDirty() const override { return m_isDirty; }
    const std::optional<StoreMessage>& lastMessage() const override { return m_lastMessage; }
    const QList<UndoEntry>& undoStack() const override;
    const QList<UndoEntry>& redoStack() const override;
    const std::map<QString, qint64>& lastOpenDroppedItems() const override { return m_lastOpenDroppedItems; }
    const QString& pendingImportPath() const override { return m_pendingImportPath; }
    void setPendingImportPath(const QString& path) override;
    bool isApplyingSyncChange() const override { return m_isApplyingSyncChange; }
    StorePresenter* presenter() const override { return m_presenter; }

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
    void clearLastMessage() override
    {
        if (!m_lastMessage)
            return;
        m_lastMessage.reset();
        Q_EMIT lastMessageChanged();
    }

    const DatabaseIndex& index() override;
    const AthleteReferenceKeys* athleteReferenceKeys() override;
    std::unique_ptr<DatabaseIndex> currentIndexCopy() const override;

    // ----- the store's own state ----------------------------------------------

    void setPresenter(StorePresenter* presenter) { m_presenter = presenter; }
    // The clock of the autosave and retry waits; none is the main thread's.
    void setScheduler(TaskScheduler* scheduler);
    const StoreTimings& timings() const;

    // ----- writing -------------------------------------------------------------------

    // Encodes a database document: sorted keys, ISO 8601 dates, no white
    // space. Throws JsonWriteError for a value the format cannot hold.
    static QByteArray encodeDatabase(const TeamDatabase& database);
    // The same bytes in the parts they were encoded in, for a save: written
    // part by part, a large document is never held twice.
    static FileBytes encodeDatabaseInParts(const TeamDatabase& database);
    // Decodes a document leniently. Throws JsonReadError for bytes that are
    // not JSON or a root that is not an object.
    static TeamDatabase decodeDatabase(const QByteArray& bytes);
    // Writes bytes atomically: the file is replaced as a whole or not at all.
    // Throws Error on failure.
    static void writeFileAtomically(const QString& path, const QByteArray& bytes);

    // The serial queue on which database files are written.
    static SerialQueue& writesQueue();

    // While held, no autosave starts a write (the quit question holds it, so
    // that the answer decides what reaches the file); an autosave that came
    // due meanwhile runs when the hold ends.
    void setAutosaveHeld(bool held);
    bool isAutosaveHeld() const;
    void scheduleAutosave();
    void scheduleImportSnapshot();
    // Removes the recovery copy of a never-saved database, when there is one.
    void discardRecoveryFile();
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
    // For the quit question: what "Quit Without Saving" keeps of a file whose
    // edits could not be saved; empty when it keeps nothing.
    QString quitWithoutSavingNote() const;

    // Saves the database as it is now and returns once the file is written
    // (after any background write queued before). The work runs on the
    // writes queue while the main thread serves its events; an edit made
    // meanwhile keeps the database dirty, for the next save.
    bool save(const QString& path, bool quietly) override;
    // The database ID stored in a file, read without decoding the database.
    static std::optional<QUuid> databaseID(const QString& path);

    // ----- automatic backups ------------------------------------------------------------

    // Starts the 60-second safety timer unless it runs.
    void startSafetyTimer();

    // ===== database files: opening, saving under a new name, restoring, =====
    // ===== switching, recent databases (database_store_files.cpp)       =====

    // A file the user opens from anywhere: importable files become
    // `pendingImportPath`; anything else is opened after unsaved changes are
    // protected.
    void open(const QString& path);
    // Opens a database document (or restores a ".qvlbak" file as never-saved
    // work) without asking; reports failures itself. Reading, decoding and
    // the load-time repairs run on the writes queue; the database is put in
    // place when they are done. Asked for while other document work runs,
    // it waits for that work (as do `open`, `restoreBackup`, the File menu's
    // flows and the backups).
    void openDatabase(const QString& path);
    // Starts reading and decoding the database document at `path` on the
    // writes queue, before anything asks to open it: start-up reads the file
    // handed to the program while the window is being made. The next
    // `openDatabase` of that file takes what was read and goes on as it
    // always does (the lock, the version, the install, every report);
    // another database put in place first lets it go. Importable files and
    // backups are not read ahead.
    void readAhead(const QString& path);
    // Reads and decodes another database document as `openDatabase` reads
    // one (bounded in size, on the writes queue while the main thread serves
    // its events), without putting it in place: for merging it into this
    // one. Throws JsonReadError for bytes that are not a database document
    // and Error when the file cannot be read or is too large.
    TeamDatabase readOtherDatabase(const QString& path);
    // Save As: the save panel, a new database ID when the database becomes a
    // separate file, the save, the recent list. False when cancelled or failed.
    bool saveAs();
    // The File menu's Open…, New Database and Restore From Backup… flows.
    void openAnotherDatabase();
    void createNewDatabase();
    void restoreFromBackup();
    // Installs the database held in a backup archive as unsaved changes.
    // `detached`: without a file. Otherwise the open file stays the save
    // target, unless the backup holds another database (another database
    // ID), which is then also installed without a file.
    void restoreBackup(const QString& path, bool detached);
    // The load-time checks and repairs of an opened database, but the
    // season's class-year advance (which keeps its date in the user
    // defaults), on a database of one's own, on any thread: true when they
    // changed it. `updatedAt` is left to the caller.
    static bool applyLoadTimeRepairs(TeamDatabase& database);
    // At launch: opens the most recent database unless a file or unsaved
    // work is already open.
    void reopenLastDatabase();
    // The recent databases ("qvl.recentDatabases", file URLs, newest first,
    // at most 10).
    void recordRecentDatabase(const QString& path);
    // The recent databases whose files exist, as paths, newest first.
    static QStringList recentDatabases();

    // ===== backups (database_store_backups.cpp), unsaved work (database_store_writes.cpp) =====

    // The backups folder: the preferences' folder when it is an absolute path
    // to an existing folder this program can write to and others cannot;
    // otherwise "Quorvel Backups" in the Documents folder (owner-only, created
    // when missing), with a warning once per unusable setting.
    QString backupsFolder();
    // Back Up Now: the path of the backup written, none on failure.
    std::optional<QString> backUpNow();
    // Back Up To…: a save panel, then `writeBackupFile`.
    void backUpToFile();
    void writeBackupFile(const QString& path);
    // "Auto" in the backups folder, owner-only, created when missing.
    QString autoBackupFolder();
    // "qvl.autoBackup.enabled" (on unless stored as false).
    static bool autoBackupEnabled();
    // "qvl.autoBackup.intervalMin" (10 when absent or below 1) and
    // "qvl.autoBackup.keep" (20 when absent or below 1).
    static qint64 autoBackupIntervalMinutes();
    static qint64 autoBackupKeep();

    // Writes the copy of never-saved work now (synchronously).
    void keepUnsavedCopy();
    // "Quit Without Saving": keeps never-saved changes for the next launch.
    void keepUnsavedCopyBeforeQuit();
    // At the end of a session whose file could not be saved: the unsaved
    // edits go into "Unsaved Work" and are offered at the next start. False
    // when even that copy could not be written.
    bool keepUnsavedCopyOfUnsavableFile();
    // At launch: offers never-saved work back, newest first (once per store).
    void offerUnsavedWorkRecovery();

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
    // Runs `work` on the writes queue (after the writes queued before it)
    // and returns once it has run; meanwhile the main thread serves its
    // events other than user input. `work` must not throw and must not touch
    // objects of the main thread.
    void runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work);
    // While document work runs, a command that would replace the database or
    // start more such work waits until it is done: true when `command` was
    // kept for then.
    bool deferUntilDocumentWorkDone(std::function<void()> command);
    void runCommandsDeferredByDocumentWork();
    // An edit that arrives while another database is being put in place is
    // refused (it would be lost with the database it changes): true when so.
    bool refuseEditWhileReplacing();
    // Another database is being opened or restored in this one's place.
    bool isBeingReplaced() const;
    // Drops the old database and history on the writes queue: freeing a
    // large database takes a while.
    void discardInBackground(TeamDatabase database, QList<UndoEntry> undo, QList<UndoEntry> redo);
    void discardSteps(QList<UndoEntry> steps);

    void applyImportSnapshotRule(const std::optional<QUuid>& before);
    void stepThroughHistory(bool forward);
    void setReadOnlyReason(const QString& reason);
    std::optional<MergeSummary> runMerge(const QString& actionName, const StoreMergePlan& plan,
                                         const QList<QUuid>& existingIDs);

    QString m_currentPath;
    bool m_isDirty = false;
    std::optional<StoreMessage> m_lastMessage;
    std::map<QString, qint64> m_lastOpenDroppedItems;
    QString m_pendingImportPath;


    std::unique_ptr<DatabaseIndex> m_indexCache;
    // Undo and redo steps no longer reachable, waiting for `discardSteps`'
    // release after the current turn of the event loop.
    QList<UndoEntry> m_stepsToDiscard;
    quint64 m_indexRevision = 0;

    bool m_isApplyingSyncChange = false;

    StorePresenter* m_presenter = nullptr;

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
    // The backups, manual and automatic (database_store_backups.h).
    class Backups;
};

} // namespace qvl
