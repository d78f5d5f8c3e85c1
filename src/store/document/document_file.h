#pragma once

// The file of the open database as this store knows it: what it last read
// or wrote there, the lock it holds on it, why it is not written (a newer
// version's document, a file another program holds), the file read ahead of
// its open, and the paths the store leaves alone until the user says.
// Main thread only; the stamp is shared with the writes on the queue.

#include "store/files/backup_file_io.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <memory>
#include <optional>

namespace qvl {

// A file read and decoded on the writes queue before anything asked to open
// it; defined with the store's opening.
struct FileReadAhead;

class DocumentFile {
public:
    DocumentFile() = default;
    DocumentFile(const DocumentFile&) = delete;
    DocumentFile& operator=(const DocumentFile&) = delete;
    ~DocumentFile();

    // Whether `path` is the file this store holds the lock of.
    bool isLockedHere(const QString& path) const;
    // Lets the read-ahead go; its records are freed on the writes queue.
    void releaseReadAhead();
    // The read-ahead, taken out of the file's keeping.
    [[nodiscard]] std::shared_ptr<FileReadAhead> takeReadAhead();

    // The file as this store last read or wrote it. Before writing over it
    // the store checks that nobody else has; until the user answers, autosave
    // leaves such a file alone (`conflict`).
    std::shared_ptr<SharedFileStamp> stamp = std::make_shared<SharedFileStamp>();
    bool conflict = false;
    std::unique_ptr<DocumentLock> lock;
    // The sentence saying why the open file is not written; empty when it is.
    QString readOnlyReason;
    // The database was read from a newer version's document: what this
    // version did not know of it is not in memory.
    bool holdsNewerVersionsData = false;
    // The damaged file a backup is being restored over; empty otherwise.
    QString restoreOverDamagedPath;
    // The file autosave does not write over until the user saves explicitly
    // (its unreadable records could not be copied aside).
    QString autosaveHeldPath;
    // The file read ahead of its open; none when none is.
    std::shared_ptr<FileReadAhead> readAhead;
};

// The sentence of a file another program holds: who holds it, and that it
// opens read-only here.
QString heldFileReadOnlyReason(const QString& fileName, const QString& holder);
// The answers to the open of a file another program holds: "Open
// Read-Only", "Open Anyway" where the holder left only a note (a program on
// another computer that may have ended without a word), "Cancel".
QStringList heldFileButtons(bool noteOnly);
enum class HeldFileAnswer { openReadOnly, takeOver, cancel };
// What the button at `choice` of `heldFileButtons(noteOnly)` means.
HeldFileAnswer heldFileAnswer(int choice, bool noteOnly);
// The one-line note that the open file's folder takes no lock (see
// `DocumentLock::isNoteOnly`), told with the open.
QString noLockNote(const QString& path);

// The file a restored backup goes on in: the damaged file it is restored
// over, when it is; else the open file, for a backup of the open database
// (the same database ID) not restored `detached`; else none, as never-saved
// work. A backup of another database never becomes the open file's content:
// the next save would replace that database with this one.
QString restoredBackupTarget(const QString& overDamaged, bool detached, const std::optional<QUuid>& backupID,
                             const std::optional<QUuid>& openID, const QString& openPath);

// Why a document of `writtenVersion` holding `unknownNames` (names this
// version would drop) must not be saved over: the read-only sentence; empty
// when this version can write it.
QString newerVersionReason(const QString& fileName, qint64 writtenVersion, const QStringList& unknownNames);

} // namespace qvl
