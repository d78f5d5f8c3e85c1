#pragma once

// Writing the open database to its file: the autosave's write in the
// background (one at a time, a write asked for meanwhile pending), File ▸
// Save, and what a save that cannot reach its file does: a failure told
// once per cause and tried again, the file gone from its path (never made
// again there), changed elsewhere (asked about, never written over), or
// open read-only. The autosave schedule decides when; this decides what is
// written, and where. Main thread only; the bytes are encoded and written
// on the writes queue.

#include "store/writes/autosave_schedule.h"
#include "store/database_store.h"
#include "store/document/document_file.h"
#include "store/document/document_file_commands.h"
#include "store/files/file_state.h"
#include "store/writes/unsaved_work.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace qvl {

class DocumentWrites {
public:
    // What the writes need of the store whose database they write.
    class Store {
    public:
        virtual const TeamDatabase& database() const = 0;
        virtual quint64 revision() const = 0;
        virtual const QString& currentPath() const = 0;
        virtual bool isDirty() const = 0;
        virtual void setDirty(bool dirty) = 0;
        virtual bool hasContent() const = 0;
        virtual void postMessage(const QString& title, const QString& detail, bool isError) = 0;
        // The message and a modal alert with the same texts.
        virtual void showError(const QString& title, const QString& detail) = 0;
        // The button chosen; none when no one can be asked now (headless,
        // or an alert already up: timers run under it).
        virtual std::optional<int> ask(const QString& title, const QString& detail, const QStringList& buttons) = 0;
        // Runs `work` on the writes queue and returns once it has run.
        virtual void runDocumentWork(DocumentWork kind, const QString& subject, std::function<void()> work) = 0;

    protected:
        ~Store() = default;
    };

    DocumentWrites(Store& store, AutosaveSchedule& autosave, DocumentFile& file, UnsavedWork& unsaved,
                   DocumentFileCommands& files);
    DocumentWrites(const DocumentWrites&) = delete;
    DocumentWrites& operator=(const DocumentWrites&) = delete;

    // A wait of the schedule ended: the open file, or for a database never
    // saved to one its recovery copy, is written in the background when
    // dirty. A file autosave must leave alone (held, changed elsewhere,
    // read-only) is not written; the copy of its edits is brought up to
    // date while it is not saved.
    void autosave();
    // While held, no autosave starts a write; one that came due meanwhile
    // runs when the hold ends.
    void setAutosaveHeld(bool held);
    // Saves the database as it is now and returns once the file is written
    // (after any background write queued before). An edit made meanwhile
    // keeps the database dirty, for the next save. `quietly`: no alert for
    // a failure nor a "Saved" message. False when not saved.
    bool save(const QString& path, bool quietly);

private:
    void writeInBackground(const QString& path, bool isRecovery);
    void backgroundWriteFinished(const std::optional<QString>& error, bool isRecovery, const QString& path,
                                 quint64 revision, FileState found);
    // A save of the open file failed: alerted once per cause (or always),
    // then "Not saved" and a retry on the schedule.
    void saveFailed(const QString& error, bool alertAlways);
    void saveSucceeded(const QString& path);
    // The open file is no longer at its path: told, Save As offered, and the
    // old path is never written again. Whether the database was saved
    // (elsewhere).
    bool resolveFileGone(const QString& path);
    // Save to the read-only file: told why, Save As offered.
    bool refuseReadOnlySave(bool quietly);
    // Someone else wrote the open file since this store read or wrote it:
    // asks whether to save a copy, write over their changes or open theirs.
    bool resolveDiskConflict(const QString& path, bool quietly);

    Store& m_store;
    AutosaveSchedule& m_autosave;
    DocumentFile& m_file;
    UnsavedWork& m_unsaved;
    DocumentFileCommands& m_files;
    // Outcomes posted back from the writes queue find this gone with the
    // store.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace qvl
