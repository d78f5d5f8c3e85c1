#pragma once

// File helpers shared by the store's opening, backup and unsaved-work code.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstddef>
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

// Writes atomically: the file is replaced as a whole or not at all. Throws
// Error.
void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access);

// Writes atomically, readable by its owner only (backups, copies, unsaved
// work). Throws Error.
void writePrivateFileAtomically(const QString& path, const QByteArray& bytes);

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

// The hash of a file's content that its stamp keeps.
size_t contentHash(const QByteArray& bytes);
// The stamp of the file at `path` whose content is `bytes` (just read from it
// or just written to it).
FileStamp stampOfFile(const QString& path, const QByteArray& bytes);
// Whether the file at the stamp's path holds other bytes than the stamp
// recorded. The file is read and hashed when its size, times or identity
// differ from the stamp's, or when the stamp's times may hide a write; so a
// copy that rewrote the same bytes is no change, and a same-size write
// within one tick of the clock is one. Otherwise nothing is read: no change.
// A file that is gone or cannot be read is no change either: writing it
// loses nothing of anyone's.
bool fileChangedSince(const FileStamp& stamp, qint64 maxBytes);

// The same into a folder of the store's (backups, unsaved work, copies of
// originals): refused, with the reason, when the folder is a symbolic link
// or can be changed by other users. Throws Error.
void writeIntoStoreFolder(const QString& path, const QByteArray& bytes);

// "yyyyMMdd-HHmmss" in local time.
QString backupTimeStamp(const QDateTime& moment);
// "2024-05-01 09:30:05 +0000": the moment in UTC.
QString utcDescription(const QDateTime& moment);

// The longest file name, in bytes, that Linux file systems take.
constexpr qsizetype maxFileNameBytes = 255;
// The most bytes a title may take in a name the store makes: the longest
// ending the store puts after one (" - original with unreadable items - ",
// a stamp and ".rurozu", 60 bytes) still fits.
constexpr qsizetype maxFileTitleBytes = maxFileNameBytes - 64;

// `text` cut to at most `maxBytes` bytes of UTF-8, at the end of a whole
// character: a character of several bytes, or a surrogate pair, is kept
// whole or left out whole.
QString cutToUtf8Bytes(const QString& text, qsizetype maxBytes);

// A path in `folder` for `prefix` + time stamp + `suffix` that names no
// existing directory entry (a dangling symbolic link counts as taken): the stamp of `moment`, moved on by a second at a time while
// the name is taken, so that two files written within one second never
// replace each other and every name keeps the stamp's form. A name over
// `maxFileNameBytes` has its prefix cut to fit (callers bound their titles
// first, so that the prefix's own ending stays).
QString distinctStampedPath(const QString& folder, const QString& prefix, const QString& suffix,
                            const QDateTime& moment);

// The largest database document read (a guard against reading a huge file
// into memory).
constexpr qint64 maxDatabaseFileBytes = qint64(1024) * 1024 * 1024;

} // namespace qvl
