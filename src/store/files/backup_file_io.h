#pragma once

// File helpers shared by the store's opening, backup and unsaved-work code.

#include "store/document/document_lock.h"
#include "store/files/file_bytes.h"
#include "store/files/file_state.h"
#include "store/files/store_file_names.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace qvl {

// Reads a whole file of at most `maxBytes`. Throws Error (with the system's
// description) when it cannot be opened or read, or is larger. Memory is
// taken for the bytes the file holds, never for the limit.
QByteArray readFileBounded(const QString& path, qint64 maxBytes);

// How a file written atomically gets its permissions. Either way they are
// set on the temporary file, before it takes the final name, so the data is
// never readable by others, not even for a moment.
enum class FileAccess {
    // A new file is readable by its owner only; a file that is replaced
    // keeps its permissions (the user may have shared it on purpose).
    keepExisting,
    // Readable by its owner only, always; a symbolic link in the file's place
    // is refused rather than written through.
    ownerOnly,
};

// Writes atomically: the file is replaced as a whole or not at all, and is
// done only once it is on the disk: the new copy is written beside the old
// one, synced, and renamed over it, and the folder is synced after the
// rename. `beforeReplace`, when given, runs just before the rename and may
// throw to give the write up (the old file then stays as it was). A disk
// without room for the new copy beside the old one, a write cut short (a
// full disk, a file-size limit) and a failed sync each throw Error saying
// so; the temporary copy is removed. Where the file system allows, the new
// copy has no name until it is complete and on the disk, so that a program
// killed while writing leaves nothing; elsewhere its name marks it as this
// program's, and the next write of the file removes it (see
// `removeLeftoverTemporaries`). The file-size signal is ignored by the
// process from the first write on, so that such a limit is a failed save
// and not the end of the program.
void writeFileAtomically(const QString& path, const FileBytes& bytes, FileAccess access = FileAccess::keepExisting,
                         const std::function<void()>& beforeReplace = {});

// Removes what writes of this program left in `folder` when they ended in
// the middle (killed, or the computer switched off): temporaries of the file
// named `fileName`, or of any file when it is empty. Temporaries of a write
// that may still be under way (this process's, one of this computer whose
// process runs, one of another computer written to within the hour) stay.
// The number removed. Writes call it for their own file; the store for its
// folders and for a document it opens.
int removeLeftoverTemporaries(const QString& folder, const QString& fileName);

// What a save of this program's earlier versions left beside the document
// when it ended in the middle (killed, or the computer switched off): a copy
// named after the file with a dot and six letters of both cases
// ("Team.rurozu.aBcDeF"), older than the document. Their paths.
QStringList earlierSaveTemporaries(const QString& documentPath);
// Those of `copies` that hold a document of the same database (its ID
// `databaseID`, upper-case text; for a document without one, no ID and the
// name `databaseName`), or a document cut short that names no other
// database, moved into `folder` under "<file's name> - left by an
// interrupted save - <stamp>.rurozu"; the paths they got. Every other file
// stays where it is (a user's copy of a like name among them: never removed
// unseen). Nothing is moved when `folder` is not usable.
QStringList fileAwayEarlierSaveTemporaries(const QStringList& copies, const QString& documentPath,
                                           const QString& databaseID, const QString& databaseName,
                                           const QString& folder);

// Tests of file systems that cannot exchange two files in one step (some
// network and user-space ones) turn the exchange off: it then fails as it
// does there (EINVAL).
void setFileExchangeForTests(bool available);

// Tests of the named temporaries, which file systems without unnamed ones
// get, turn the unnamed ones off.
void setUnnamedTemporariesForTests(bool enabled);

// Stands in for the system's file sync (`fdatasync`, `fsync` of a folder)
// in tests that need one to fail; none gives the system's back.
using FileSyncFunction = int (*)(int descriptor);
void setFileSyncForTests(FileSyncFunction sync);

// Writes atomically, readable by its owner only (backups, copies, unsaved
// work). Throws Error.
void writePrivateFileAtomically(const QString& path, const FileBytes& bytes);

// What a file was when this program last read or wrote it: enough to tell
// that someone else (another copy of the program, another account, a
// computer sharing the folder) has written it since.
struct FileStamp {
    QString path;
    qint64 size = -1;
    // Modification and status-change times, in nanoseconds since 1970, as the
    // file system keeps them.
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    // The file's identity on its file system: another program's atomic save
    // puts a new file in the old one's place.
    quint64 device = 0;
    quint64 inode = 0;
    std::size_t hash = 0; // of the bytes read or written
    // The stamp was taken within the file system's timestamp resolution of
    // the file's modification time (or that resolution is not known): a
    // write by someone else in the same tick would leave size and times as
    // they are, so only the bytes can tell.
    bool timesMayHideAWrite = true;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of the file a store has open, shared between the main thread and
// the serial queue that writes the file. Each write reads it when it runs, not
// when it is queued, so a save queued behind this copy's own autosave checks
// the file against what that autosave wrote rather than taking it for someone
// else's change.
class SharedFileStamp {
public:
    // The stamp, when it is of `path`.
    std::optional<FileStamp> get(const QString& path) const;
    void set(std::optional<FileStamp> stamp);
    // Takes a stamp written to `stamp.path` unless the store has since moved
    // on to another file (a write of the old file finishing late).
    void setWritten(const FileStamp& stamp);

private:
    mutable std::mutex m_mutex;
    std::optional<FileStamp> m_stamp;
};

// The hash of a file's content that its stamp keeps: the same for the same
// bytes, whether in one block or in parts.
size_t contentHash(const QByteArray& bytes);
size_t contentHash(const FileBytes& bytes);
// The stamp of the file at `path` whose content is `bytes` (just read from it
// or just written to it).
FileStamp stampOfFile(const QString& path, const FileBytes& bytes);
// Whether the file at the stamp's path holds other bytes than the stamp
// recorded. The file is read and hashed when its size, times or identity
// differ from the stamp's, or when the stamp's times may hide a write; so a
// copy that rewrote the same bytes is no change, and a same-size write
// within one tick of the clock is one. Otherwise nothing is read: no change.
// A file that is gone or cannot be read is no change either: writing it
// loses nothing of anyone's.
bool fileChangedSince(const FileStamp& stamp, qint64 maxBytes);

FileState fileStateSince(const FileStamp& stamp, qint64 maxBytes);

// Replaces the file at `path` with `bytes` as `writeFileAtomically` does,
// but only while it is still the file `known` describes: the check and the
// replace are one step that another writer cannot slip between (the new copy
// and the file trade places, and the file taken out is looked at; one that
// is not the known file goes back; where the file system cannot exchange,
// the file is taken out by a rename, looked at, and the copy put in only
// while the place is still empty). `asKnown` when written; `changed` or
// `gone` when the file was left as someone else made it (or is no longer
// there), nothing written. Throws Error when the write itself fails.
FileState replaceFileIfAsKnown(const QString& path, const FileBytes& bytes, FileAccess access, const FileStamp& known);

// The same into a folder of the store's (backups, unsaved work, copies of
// originals): refused, with the reason, when the folder is a symbolic link
// or can be changed by other users. Throws Error.
void writeIntoStoreFolder(const QString& path, const FileBytes& bytes);

// The largest database document read (a guard against reading a huge file
// into memory).
constexpr qint64 maxDatabaseFileBytes = qint64(1024) * 1024 * 1024;

} // namespace qvl
