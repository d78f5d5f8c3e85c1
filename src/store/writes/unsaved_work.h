#pragma once

// The edits that are in no file yet, and where they are kept meanwhile:
// the "Not saved" state of a file that did not take its edits, with their
// copy in "Unsaved Work" kept from its first moment and brought up to date
// by each autosave; the recovery copy of a database never saved to a file;
// what quitting keeps; and the offer of the copies at the next start, each
// with the file it belongs to. Main thread only; the copies are written on
// the writes queue.

#include "store/writes/autosave_schedule.h"
#include "store/database_store.h"
#include "store/document/document_file_commands.h"
#include "store/writes/save_state.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace qvl {

class UnsavedWork {
public:
    // What the unsaved work needs of the store it keeps the edits of.
    class Store {
    public:
        virtual const TeamDatabase& database() const = 0;
        virtual quint64 revision() const = 0;
        // The open file; empty for a database never saved to one.
        virtual const QString& currentPath() const = 0;
        virtual bool isDirty() const = 0;
        virtual bool hasContent() const = 0;
        virtual QString displayTitle() const = 0;
        virtual void postMessage(const QString& title, const QString& detail, bool isError) = 0;
        // Whether anyone can be asked at all (false headless).
        virtual bool canAsk() const = 0;
        // The button chosen; none when no one can be asked now.
        virtual std::optional<int> ask(const QString& title, const QString& detail, const QStringList& buttons) = 0;
        // Runs `work` on the writes queue and returns once it has run.
        virtual void runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work) = 0;
        // "Not saved" began or ended.
        virtual void saveStateChanged() = 0;
        // A recovered copy took the open database's place.
        virtual void databaseSwitched() = 0;

    protected:
        ~Store() = default;
    };

    // What the unsaved work needs of the automatic backups.
    class AutoBackups {
    public:
        // A copy given up: moved among the automatic backups of `name`.
        virtual void fileAsAutoBackup(const QString& copy, const QString& name,
                                      const std::optional<QUuid>& databaseID) = 0;
        // The database just put in place counts as backed up.
        virtual void resetAutoBackupBaseline() = 0;

    protected:
        ~AutoBackups() = default;
    };

    UnsavedWork(Store& store, SaveState& saves, AutosaveSchedule& autosave, DocumentFileCommands& files,
                AutoBackups& backups);
    UnsavedWork(const UnsavedWork&) = delete;
    UnsavedWork& operator=(const UnsavedWork&) = delete;

    // ----- the "Not saved" state -----

    // A save of the open file failed and none has succeeded since.
    bool isNotSaved() const { return m_saves.failureCause.has_value(); }
    const QString& notSavedReason() const { return m_saves.failureText; }
    // The failure's words without the figures that change from one try to
    // the next; none while saves succeed.
    const std::optional<QString>& notSavedCause() const { return m_saves.failureCause; }
    // The failure's cause (same cause, same words) and its sentence; the
    // copy of the edits is kept at once.
    void enterNotSaved(const QString& cause, const QString& text);
    // The same for the open file gone from its path, or changed elsewhere;
    // nothing when `path` is no longer the open file.
    void enterFileGoneNotSaved(const QString& path);
    void enterConflictNotSaved(const QString& path);
    // A save succeeded: the retry stops and the copy, no longer needed, goes.
    void leaveNotSaved();
    // What "Quit Without Saving" keeps of a file whose edits could not be
    // saved; empty when it keeps nothing.
    QString quitWithoutSavingNote() const;

    // ----- the copy of the edits the open file did not take -----

    // Its path; empty when there is none.
    const QString& unsavedEditsCopy() const { return m_saves.unsavedEditsCopy; }
    // Writes the copy on the writes queue unless it holds this revision.
    void keepUnsavedEditsInBackground();
    // An edit was made: in a window whose file is read-only, the edits go to
    // no file, and are kept from the first one (each autosave then brings
    // the copy up to date).
    void editMade();
    // The edits of the open file are kept in Unsaved Work (a save failed, or
    // the file is read-only) rather than in the file.
    bool keepsEditsInUnsavedWork() const;
    // At the end of a session whose file could not be saved: the copy
    // brought up to date now. False when it could not be written.
    bool keepUnsavedCopyOfUnsavableFile();

    // ----- never-saved work -----

    const QString& recoveryPath() const { return m_saves.recoveryPath; }
    // The recovery copy's path, named on first use.
    const QString& recoveryTarget();
    // A write of the recovery copy ended: a failure is told once per run of
    // failures.
    void recoveryWriteFinished(const std::optional<QString>& error);
    void discardRecoveryFile();
    // Writes the recovery copy now.
    void keepUnsavedCopy();
    // "Quit Without Saving": never-saved work and edits a file did not take
    // are kept for the next start.
    void prepareToQuitWithoutSaving();

    // ----- another database in place of this one -----

    // Before the switch: the copy of the edits a file did not take is given
    // up (no longer its file's, no longer brought up to date); its path,
    // empty when there was none. The caller files it away.
    QString giveUpUnsavedEditsCopy();
    // Before the switch, once the recovery copy is filed away: it is no
    // longer this store's.
    void forgetRecoveryCopy() { m_saves.recoveryPath.clear(); }
    // Another database was put in place: "Not saved" is over without a
    // save, and a copy of unsaved edits still named here stays in Unsaved
    // Work, for the next start to offer; it is no longer this database's.
    void databaseReplaced();

    // ----- the copies and the next start -----

    // "Unsaved Work" in the application data folder, created when missing
    // (owner-only).
    static QString unsavedWorkFolder();
    // The copies in it, newest first; none when the folder is not the
    // store's own (a link, or open to others).
    static QStringList unsavedWorkFiles();
    // Which file a copy holds the unsaved edits of, kept in this computer's
    // settings (the newest 20; an empty `file` forgets the copy). Empty for
    // never-saved work.
    static void noteUnsavedEditsOrigin(const QString& copy, const QString& file);
    static QString unsavedEditsOrigin(const QString& copy);
    // At launch: offers the copies back, newest first (once per store).
    void offerUnsavedWorkRecovery();

private:
    // The copy's path, named (and its file noted) on first use.
    QString unsavedEditsCopyTarget();

    Store& m_store;
    DocumentFileCommands& m_files;
    AutoBackups& m_backups;
    SaveState& m_saves;
    AutosaveSchedule& m_autosave;
    bool m_recoveryOffered = false;
    // Outcomes posted back from the writes queue find this gone with the
    // store.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace qvl
