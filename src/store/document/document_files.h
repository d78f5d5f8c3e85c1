#pragma once

// The commands of the document file, for the store that joins them: opening
// a file (its read, the lock, the version check, putting it in place and
// telling what the user must know of it), reading another database to merge
// it in, Save As, the File menu's New, Open and Restore flows, restoring a
// backup, switching away from the open database and reopening the last one
// at launch. What it keeps of the open file is the store's `DocumentFile`.
//
// It acts for the store, on the store's state (the database, its path, its
// history), and runs the store's whole-document work; main thread only.

#include "model/team_database.h"
#include "store/document/document_file_commands.h"
#include "store/document/document_lock.h"
#include "store/document/document_reading.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace qvl {

class DatabaseIndex;
class DatabaseStore;
struct UnreadableOriginalCopy;

class DocumentFiles final : public DocumentFileCommands {
public:
    explicit DocumentFiles(DatabaseStore& store) : m_store(store) {}
    DocumentFiles(const DocumentFiles&) = delete;
    DocumentFiles& operator=(const DocumentFiles&) = delete;

    // ----- opening (document_opening.cpp) -----

    void open(const QString& path);
    // True when the caller may go on: no unsaved changes, or the user saved
    // them or chose to drop them before `before`.
    bool confirmDiscardChanges(const QString& before);
    void openDatabase(const QString& path) override;
    void readAhead(const QString& path);
    TeamDatabase readOtherDatabase(const QString& path);
    // "Could not open “name”": the alert alone (the toast when there is no
    // presenter), with technical details kept apart.
    void showOpenError(const QString& path, const QString& detail, const QString& technicalDetails);
    // Tells that a newer version's document is open read-only, offering
    // Save As.
    void tellNewerVersionReadOnly(const QString& fileName, const QString& reason);
    // Copies the bytes of a file with unreadable records, unchanged, into the
    // backups folder (else beside `sourcePath` when one is given, else the
    // application data folder). When one of those folders already holds a
    // copy of the same bytes, that copy is the answer and nothing is written.
    // None when the bytes could be kept nowhere.
    std::optional<UnreadableOriginalCopy> copyUnreadableOriginal(const QByteArray& bytes, const QString& baseName,
                                                                 const QString& sourcePath);
    // The warning about records left out while reading. `copy`: where the
    // original bytes are kept; none when no copy could be made, in which case
    // the warning says that the file is not saved over automatically.
    void reportUnreadableRecords(const std::map<QString, qint64>& counts,
                                 const std::optional<UnreadableOriginalCopy>& copy) override;

    // ----- saving under a new name, restoring, switching (document_files.cpp) -----

    bool saveAs() override;
    void openAnotherDatabase();
    void createNewDatabase();
    void restoreFromBackup();
    void restoreBackup(const QString& path, bool detached);
    // Run before another database replaces the open one: stops the autosave
    // and files never-saved work with a recovery copy into the automatic
    // backups.
    void prepareForSwitch();
    // Puts a decoded database in place (open, restore, recovery, New): the
    // steps every switch shares. `prebuiltIndex`, an index made off the main
    // thread from these very records, saves the pages' first request from
    // building one; tables of lists changed since it was made are rebuilt on
    // that request.
    void installDatabase(TeamDatabase database, const QString& path, bool dirty,
                         std::unique_ptr<DatabaseIndex> prebuiltIndex = {});
    void setLastOpenDroppedItems(std::map<QString, qint64> items);
    void reopenMostRecentDatabase();
    // Why the open file is not written (empty: it is); tells the window
    // when that changes.
    void setReadOnlyReason(const QString& reason);
    bool isReadOnly() const override;

    // A copy of unsaved work recovered: its unreadable bytes kept aside (not
    // beside the copy: the unsaved-work folder would offer them back as work
    // of their own), the database put in place without a file, Save As
    // offered after the current turn of the event loop.
    std::optional<UnreadableOriginalCopy> keepUnreadableOriginal(const QByteArray& bytes,
                                                                 const QString& baseName) override;
    void putRecoveredInPlace(TeamDatabase database, std::map<QString, qint64> dropped) override;
    void offerSaveAsSoon() override;

private:
    // How the lock on the file to open came out.
    struct OpenLock {
        // The store holds the lock of this very file already.
        bool lockedHere = false;
        DocumentLock::Attempt attempt;
        // Why the file opens read-only; empty when it does not.
        QString readOnlyReason;
    };

    // The steps of `openDatabase`, in their order.
    bool handOnOtherKinds(const QString& path);
    OpenedFile readForOpen(const QString& path, QDateTime& now);
    void reportFailedRead(const QString& path, const OpenedFile& opened);
    std::optional<OpenLock> lockForOpen(const QString& path);
    bool checkVersion(const QString& path, const OpenedFile& opened, OpenLock& lock);
    void stampOpening(OpenedFile& opened, const QDateTime& now);
    std::optional<UnreadableOriginalCopy> keepOriginalAside(const QString& path, OpenedFile& opened,
                                                            const std::map<QString, qint64>& dropped);
    void putInPlace(const QString& path, OpenedFile& opened, OpenLock& lock, const std::map<QString, qint64>& dropped,
                    bool originalKept);
    // The copies an earlier version's interrupted saves left beside the
    // file, moved into the backups folder (none for a file open read-only);
    // where they went.
    QStringList fileAwayEarlierSaveCopies(const QString& path, const QString& readOnlyReason);
    void tellOpened(const QString& path, const std::map<QString, qint64>& dropped,
                    const std::optional<UnreadableOriginalCopy>& copy, const QString& readOnlyReason, bool newer,
                    const QStringList& filedAway);

    // Save As to `path`: the lock on the chosen file (null for the open file
    // or a new one); none when the user would not replace a file another
    // program holds.
    std::optional<std::unique_ptr<DocumentLock>> lockChosenFile(const QString& path, bool isOpenFile);
    bool refuseUnrestorable(const QString& path, const RestoredBackup& restored);
    // After the database was saved to `path` by Save As (or restored over
    // it): the file is this store's, written freely and locked.
    void adoptSavedFile(const QString& path);

    DatabaseStore& m_store;
};

} // namespace qvl
