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
#include "store/file_state.h"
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

class DocumentLock;
struct MergeSummary;
struct StoreMergePlan;

// Where the bytes of a file with unreadable records are kept: a copy made
// now, or one of the same bytes made before (`alreadyKept`).
struct UnreadableOriginalCopy {
    QString path;
    bool alreadyKept = false;
};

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

struct DatabaseStoreTestAccess;

class DatabaseStore : public StoreFace {
    Q_OBJECT
    // What only tests and benchmarks look at or change: timer lengths, whether
    // a wait or a write is under way.
    friend struct DatabaseStoreTestAccess;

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
    // Decodes a document leniently. Throws JsonReadError for bytes that are
    // not JSON or a root that is not an object.
    static TeamDatabase decodeDatabase(const QByteArray& bytes);
    // Writes bytes atomically: the file is replaced as a whole or not at all.
    // Throws Error on failure.
    static void writeFileAtomically(const QString& path, const QByteArray& bytes);

    // The serial queue on which database files are written.
    static SerialQueue& writesQueue();

    // Called by the autosave timer; writes in the background when dirty.
    void autosave();
    // While held, no autosave starts a write (the quit question holds it, so
    // that the answer decides what reaches the file); an autosave that came
    // due meanwhile runs when the hold ends.
    void setAutosaveHeld(bool held);
    bool isAutosaveHeld() const;
    void scheduleAutosave();
    void scheduleImportSnapshot();
    // The recovery copy of a never-saved database, when there is one.
    const QString& recoveryPath() const;
    void discardRecoveryFile();
    // "Unsaved Work" in the application data folder (`applicationDataFolder`),
    // created when missing (owner-only).
    static QString unsavedWorkFolder();
    // Whether the open file was changed by someone else and the user has not
    // yet said what to do; autosave does not write meanwhile.
    bool hasDiskConflict() const override;
    // The open file is not written: a newer version wrote it, or another
    // program holds it. The sentence says why; Save As writes a new file.
    bool isReadOnly() const override;
    const QString& readOnlyReason() const override;
    // A save of the open database failed and none has succeeded since: the
    // window shows "Not saved", and the store tries again by itself.
    bool isNotSaved() const override;
    const QString& notSavedReason() const override;
    // The copy in "Unsaved Work" of the edits the open file could not take
    // (moved or deleted, changed elsewhere, a failed save), kept from the
    // moment it is not saved and brought up to date by each autosave; empty
    // when there is none. Offered back at the next start; removed once a
    // save succeeds.
    const QString& unsavedEditsCopyPath() const;
    // For the quit question: what "Quit Without Saving" keeps of a file whose
    // edits could not be saved; empty when it keeps nothing.
    QString quitWithoutSavingNote() const;
    // The one-line note that the open file's folder takes no lock (see
    // `DocumentLock::isNoteOnly`), told with the open.
    static QString noLockNote(const QString& path);
    // The lock this store holds on its open file; null when none.
    const DocumentLock* documentLock() const;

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
    // Writes an automatic backup when one is due (always when forced and the
    // database changed since the last one).
    void runAutoBackup(bool force);

    // ===== database files: opening, saving under a new name, restoring, =====
    // ===== switching, recent databases (database_store_files.cpp)       =====

    // A file the user opens from anywhere: importable files become
    // `pendingImportPath`; anything else is opened after unsaved changes are
    // protected.
    void open(const QString& path);
    // Asks whether unsaved changes are to be saved before `before` ("opening
    // another database"). True when the caller may go on.
    bool confirmDiscardChanges(const QString& before);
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
    // Run before another database replaces the open one: stops the autosave
    // and files never-saved work with a recovery copy into the automatic
    // backups.
    void prepareForSwitch();
    // The load-time checks and repairs of an opened database; a database they
    // change becomes dirty and is autosaved.
    void upgradeSchemaIfNeeded();
    // Those checks and repairs, but the season's class-year advance (which
    // keeps its date in the user defaults), on a database of one's own, on
    // any thread: true when they changed it. `updatedAt` is left to the
    // caller.
    static bool applyLoadTimeRepairs(TeamDatabase& database);
    // The warning about records left out while reading. `copy`: where the
    // original bytes are kept; none when no copy could be made, in which case
    // the warning says that the file is not saved over automatically.
    void reportUnreadableRecords(const std::map<QString, qint64>& counts,
                                 const std::optional<UnreadableOriginalCopy>& copy);
    // Copies the bytes of a file with unreadable records, unchanged, into the
    // backups folder (else beside `sourcePath` when one is given, else the
    // application data folder). When one of those folders already holds a
    // copy of the same bytes, that copy is the answer and nothing is written.
    // None when the bytes could be kept nowhere.
    std::optional<UnreadableOriginalCopy> copyUnreadableOriginal(const QByteArray& bytes, const QString& baseName,
                                                                 const QString& sourcePath);
    // At launch: opens the most recent database unless a file or unsaved
    // work is already open.
    void reopenLastDatabase();
    // The recent databases ("qvl.recentDatabases", file URLs, newest first,
    // at most 10).
    void recordRecentDatabase(const QString& path);
    // The recent databases whose files exist, as paths, newest first.
    static QStringList recentDatabases();
    // The path autosave does not write over until the user saves explicitly
    // (a file whose unreadable records could not be copied aside); empty when
    // none.
    const QString& autosaveHeldPath() const;

    // ===== backups and unsaved work (database_store_backups.cpp) =====

    // The title made safe for a file name: "/", ":" and control characters
    // become "-", and a title over `maxFileTitleBytes` of UTF-8 is cut at a
    // whole character and ends with "~" and 8 hexadecimal digits of the whole
    // title's SHA-256, so that every name made from it fits and two long
    // titles alike in their first bytes still differ.
    static QString safeFileTitle(const QString& title);
    // What the backups of one database are named by: `safeFileTitle` of the
    // title, then the first 8 characters of the database ID in brackets
    // ("Team [1A2B3C4D]"), so that two databases of one title (a
    // "Team.rurozu" at home and one on a stick, titles that differ only by
    // "/" and ":") never share, prune or restore each other's backups. The
    // title alone without an ID.
    static QString backupFileTitle(const QString& title, const std::optional<QUuid>& databaseID);
    // The open database's: a database without an ID is given one first,
    // saved with the database once a backup is written under it.
    QString backupFileTitle();
    // The backups folder: the preferences' folder when it is an absolute path
    // to an existing, writable folder; otherwise "Quorvel Backups" in the
    // Documents folder (owner-only, created when missing), with a warning
    // once per unusable setting.
    QString backupsFolder();
    // Back Up Now: the path of the backup written, none on failure.
    std::optional<QString> backUpNow();
    // Back Up To…: a save panel, then `writeBackupFile`.
    void backUpToFile();
    void writeBackupFile(const QString& path);
    // Keeps the 10 newest backups of the open database in the folder: files
    // named exactly `backupFileTitle()`, "-", 8 digits, "-", 6 digits,
    // ".qvlbak". Backups named by the title alone (written before the ID was
    // part of the name) may be another database's: they are kept, and found
    // in the folder as before.
    void pruneBackups(const QString& folder);
    // True when the first file's modification date is later than the second's.
    static bool backupFileIsNewer(const QString& a, const QString& b);

    // Makes the database just put in place count as backed up automatically.
    void resetAutoBackupBaseline();
    // "Auto" in the backups folder, owner-only, created when missing.
    QString autoBackupFolder();
    QString autoBackupReadme() const;
    // "qvl.autoBackup.enabled" (on unless stored as false).
    static bool autoBackupEnabled();
    // "qvl.autoBackup.intervalMin" (10 when absent or below 1) and
    // "qvl.autoBackup.keep" (20 when absent or below 1).
    static qint64 autoBackupIntervalMinutes();
    static qint64 autoBackupKeep();
    // Moves a never-saved database file into an "unsaved" automatic backup
    // (the file's bytes unchanged); the source is deleted once the archive is
    // on disk. False when the file could not be read or the backup written.
    static bool fileUnsavedWorkAsAutoBackup(const QString& path, const QString& title, const QString& folder);
    // Keeps the `keep` newest automatic backups of the title: the timer-driven
    // and after-import backups together, the backups of never-saved work
    // among themselves. Other files are never touched.
    static void pruneAutoBackups(const QString& folder, const QString& title, qint64 keep);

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

    // Writes the copy of never-saved work now (synchronously).
    void keepUnsavedCopy();
    // "Quit Without Saving": keeps never-saved changes for the next launch.
    void keepUnsavedCopyBeforeQuit();
    // At the end of a session whose file could not be saved: the unsaved
    // edits go into "Unsaved Work" and are offered at the next start. False
    // when even that copy could not be written.
    bool keepUnsavedCopyOfUnsavableFile();
    // The copies in the unsaved-work folder, newest first.
    static QStringList unsavedWorkFiles();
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
    void writeInBackground(const QString& path, bool isRecovery);
    void backgroundWriteFinished(const std::optional<QString>& error, bool isRecovery, const QString& path,
                                 quint64 revision, FileState found = FileState::asKnown);
    // A save of the open file failed: alerted once per cause, then the
    // "Not saved" state and a retry on the timer.
    void saveFailed(const QString& error, bool alertAlways);
    void saveSucceeded(const QString& path);
    // The "Not Saved" state: its cause and sentence, and the copy of the
    // edits in Unsaved Work kept at once. Left when a save succeeds.
    void enterNotSaved(const QString& cause, const QString& text);
    void leaveNotSaved();
    void enterFileGoneNotSaved(const QString& path);
    void enterConflictNotSaved(const QString& path);
    // The copy's path, named on first use.
    QString unsavedEditsCopyTarget();
    // Writes the copy on the writes queue unless it holds this revision.
    void keepUnsavedEditsInBackground();
    // Which file a copy in Unsaved Work holds the unsaved edits of, kept in
    // this computer's settings (an empty `file` forgets it); empty for
    // never-saved work.
    static void noteUnsavedEditsOrigin(const QString& copy, const QString& file);
    static QString unsavedEditsOrigin(const QString& copy);
    // The open file is no longer at its path: told, Save As offered, and the
    // old path is never written again. Returns whether the database was
    // saved (elsewhere).
    bool resolveFileGone(const QString& path, bool quietly);
    // Save to the read-only file: told why, Save As offered.
    bool refuseReadOnlySave(bool quietly);
    void setReadOnlyReason(const QString& reason);
    // Why a document of `writtenVersion` holding `unknownNames` (names this
    // version would drop) must not be saved over: the read-only sentence;
    // empty when this version can write it.
    static QString newerVersionReason(const QString& fileName, qint64 writtenVersion, const QStringList& unknownNames);
    // Tells that a newer version's document is open read-only, offering
    // Save As.
    void tellNewerVersionReadOnly(const QString& fileName, const QString& reason);
    // After the database was saved to `path` by Save As: the file is this
    // store's, written freely and locked.
    void adoptSavedFile(const QString& path);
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

    // ===== database files, backups and unsaved work =====
    void setLastOpenDroppedItems(std::map<QString, qint64> items);
    // "Could not open “name”": the alert alone (the toast when there is no
    // presenter), with technical details kept apart.
    void showOpenError(const QString& path, const QString& detail, const QString& technicalDetails);
    // Installs a decoded database (open, restore, recovery): the steps every
    // switch shares. `prebuiltIndex`, an index made off the main thread from
    // these very records, saves the pages' first request from building one;
    // tables of lists changed since it was made are rebuilt on that request.
    void installDatabase(TeamDatabase database, const QString& path, bool dirty,
                         std::unique_ptr<DatabaseIndex> prebuiltIndex = {});
    // Someone else wrote the open file since this store read or wrote it:
    // asks whether to save a copy, write over their changes or open theirs.
    // Returns whether the database was saved.
    bool resolveDiskConflict(const QString& path, bool quietly);
    void writeAutoBackupFinished(const std::optional<QString>& error, const QString& cause, quint64 revision);
    void autoBackupFailed(const QString& description, const QString& cause);

    // What a backup file holds, as far as it can be read.
    struct BackupCheck {
        bool isArchive = false;
        bool hasDocumentMember = false;
        bool readable = false;
        // A backup whose archive or document cannot be read.
        bool damaged = false;
        std::optional<QUuid> databaseID;
    };
    // Reads and decodes a backup; any thread.
    static BackupCheck checkBackup(const QString& path);
    // The open of a damaged file: names the newest readable backup of the
    // same database with its time and offers to restore it over the file.
    // False when there is none (or no one to ask): the plain alert is then
    // shown.
    bool offerBackupOfDamagedFile(const QString& path, const QString& detail, const QString& technicalDetails);
    QString m_backupsFolderWarnedFor;
    // The database was given its ID to name backups, and no save has been
    // asked for since.
    bool m_backupIDUnsaved = false;
    // After a backup was written under that ID: the database counts as
    // changed, so that the ID reaches its file.
    void keepBackupID();
    bool m_recoveryOffered = false;
    bool m_alertShowing = false;

    // The roles the store joins (the history, the background writes, the
    // document file, the backups), each with its own state; defined beside
    // the store's bodies, so that a change inside one recompiles the store,
    // not the pages.
    struct Roles;
    std::unique_ptr<Roles> m_roles;
    // The named steps of `openDatabase`.
    struct OpenSteps;
};

// The content modification date of a file; the distant past when it cannot
// be read.
QDateTime fileModificationDate(const QString& path);
// Orders files newest first by modification date; stable, so files with equal
// dates keep their order.
void sortNewestModifiedFirst(QStringList& paths);

} // namespace qvl
