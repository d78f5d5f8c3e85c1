#pragma once

// Files of the shared folder read and written without ever going through a
// link or outside the chosen folder: every path is checked part by part,
// every file opened without following a link and checked on what was opened.

#include "platform/cloud/cloud_error.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <memory>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace qvl::folder_cloud_store {

// How much a reader takes from a file at a time.
inline constexpr qint64 readStep = 64 * 1024;

inline CloudError failure(CloudErrorCode code, const QString& text)
{
    return CloudError(code, text);
}

CloudError linkFailure(const QString& path);

std::optional<struct stat> lstatOf(const QString& path);

// Whether the file system of `device` keeps a change time of its own: a
// file there was seen whose change time is not its modification time (a
// rename or a change of times sets it apart). Some mounts report the
// modification time as the change time; there a rewrite whose times were
// put back shows in neither, and only what the file holds tells it.
bool keepsChangeTimes(dev_t device);
// For tests: every look at a file reports its modification time as its
// change time, as a mount that keeps no change time does.
void setChangeTimesMirrored(bool mirrored);

// A file of ours is a plain file with one name: a link, or a second name
// of a file elsewhere (a hard link), could make us read or write that file.
bool isOwnPlainFile(const struct stat& st);

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        if (this != &other) {
            if (m_fd >= 0)
                ::close(m_fd);
            m_fd = other.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A folder the user chose to sync through: what lies below it is the
// peers' to write, so every open below it walks from the folder one part at
// a time and never through a link, and what is opened must lie on the
// folder's own device. The folder itself, and the path above it, are the
// user's and are followed as they stand.
void confineBelow(const QString& folder);

// Opens the folder that holds `path` (walked as above when `path` lies
// below a chosen folder) and gives the last part's name; -1 with errno
// ELOOP when a part is a link, EXDEV when a part is on another device.
int openParentNoFollow(const QString& path, QByteArray* leaf);

// While one lives on a thread, the folders the no-follow chain opened there
// stay open (the last few of them), and a path below one of them is opened
// from it: one operation opens the many files of one folder, and every file
// of every zone lies below the same few folders, which are otherwise opened
// again part by part for each file. For operations that remove no folder;
// the first made on a thread spans the operation.
class FoldersOfOperation {
public:
    FoldersOfOperation();
    ~FoldersOfOperation();
    FoldersOfOperation(const FoldersOfOperation&) = delete;
    FoldersOfOperation& operator=(const FoldersOfOperation&) = delete;

private:
    bool m_spans = false;
};

// Opens `path` without following a link in any part below its chosen
// folder, nor in its last part; the same errors as above.
int openNoFollow(const QString& path, int flags, mode_t mode = 0);
bool readFully(int fd, char* data, qint64 size, qint64 offset);
bool writeFully(int fd, const char* data, qint64 size);

// What files and folders in the shared folder are made with: the access of
// the folder the user chose, so that everyone it is shared with can read
// and write them, and never less than the owner's own.
struct SharedAccess {
    mode_t folderMode = 0700;
    mode_t fileMode = 0600;
    std::optional<gid_t> group;
};

SharedAccess sharedAccess(const QString& chosenFolder);
void applyAccess(int fd, mode_t mode, const SharedAccess& access);

// Refuses `path` when any part of it below `base` is a link. Parts that do
// not exist yet end the check.
void requireNoLinksBelow(const QString& base, const QString& path);

// Makes `path` and the folders above it up to `base`, each checked to be a
// real folder; never through a link.
void makeConfinedFolder(const QString& base, const QString& path, const SharedAccess& access);

// What the entry at `path` is, not following it, looked at from its folder
// opened part by part as above; none when it is not there or cannot be
// reached so.
std::optional<struct stat> entryStatOf(const QString& path);

// Removes the entry at `path` when it is anything but a folder (a link
// itself, never what it points at; one name of a file); false when it is a
// folder or cannot be removed. Never through a link above it.
bool removeForeignEntry(const QString& path);

// Removes a file or a folder with all it holds. A link is removed itself;
// what it points at is never looked into.
bool removeTree(const QString& path);

// Why a file was not read.
enum class ReadRefusal { none, missing, notPlain, tooLarge, failed };

// Opens `path` for reading when it is a plain file (in a shared folder: of
// one name only), never through a link; -1 otherwise, with the reason in
// `why`. What is not a plain file (a link, a folder, a FIFO, a socket, a
// device) is looked at without being opened: opening a FIFO or a device can
// wait or act on its own. Whatever is there, nothing blocks.
int openPlainFile(const QString& path, ReadRefusal* why);

// Reads at most `limit` bytes of what was opened, and checked once open;
// none when the file is missing, not a plain file of ours (in a shared
// folder: one name only), unreadable or larger.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit, ReadRefusal* why = nullptr);

// What was passed over below a chosen folder because it is not a plain
// file where one belongs (a link, a folder, a FIFO, a socket, a device, a
// second name of another file): each path once, in the order met, the
// first few kept. `count` is how many were met in all; `paths` are those
// met after the first `after`.
struct PassedOver {
    QStringList paths;
    qsizetype count = 0;
};
PassedOver passedOverIn(const QString& folder, qsizetype after);

// A peer's log set aside below a chosen folder: one that could not be read
// (a read error: the disk, a network share or a file-sync service's view of
// it failing), or a file-sync service's conflicted copy of a log, which is
// nobody's log. Each path once, in the order met, the first few kept;
// `count` is how many were met in all, `logs` those met after the first
// `after`.
enum class LogSetAside { unreadable, conflictedCopy };
struct SetAsideLog {
    QString path;
    LogSetAside why = LogSetAside::unreadable;
};
struct SetAsideLogs {
    std::vector<SetAsideLog> logs;
    qsizetype count = 0;
};
void noteLogSetAside(const QString& path, LogSetAside why);
SetAsideLogs setAsideLogsIn(const QString& folder, qsizetype after);

// For tests: reads of the files `fails` picks fail as a failing disk's do
// (EIO); none: reads as they are.
void setReadFailureForTests(std::function<bool(const QString& path)> fails);
// Whether a read of `path` is to fail so (false unless a test said).
bool readFailsForTests(const QString& path);

// What the file at `path` is, seen on the file opened without following a
// link; none when it cannot be opened so, or is not a plain file.
std::optional<struct stat> openedStatOf(const QString& path);

// Files are written to a temporary beside their place and renamed over it,
// so that a reader never sees half of one. The temporaries of one batch are
// flushed to disk together, once, before any of them is renamed into place:
// after a power cut a file is then either the old one or the whole new one.
class StagedFiles {
public:
    explicit StagedFiles(SharedAccess access) : m_access(std::move(access)) {}
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // `onlyNew`: the file is put in place only where none of its name is
    // there (a name another writer took first is never replaced).
    void stage(const QString& path, const QByteArray& bytes, bool onlyNew = false);
    // The one flush of the batch (unless asked not to), then the renames.
    // Answers the paths staged `onlyNew` that found a file of their name
    // there: those were not written.
    QStringList publish(bool flush = true);

private:
    SharedAccess m_access;
    struct Staged {
        std::shared_ptr<Descriptor> folder;
        QByteArray temporary;
        QByteArray name;
        QString path;
        bool onlyNew = false;
    };
    std::vector<Staged> m_staged;
};

void writeFile(const QString& path, const QByteArray& bytes, const SharedAccess& access, bool flush = true);

} // namespace qvl::folder_cloud_store
