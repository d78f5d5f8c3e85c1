/*
 * Keeps a register of chosen folders and opens what lies below them part by part, refusing links
 * and other devices on the way. confineBelow has to name a folder first: for a path below none,
 * openParentNoFollow opens the parent by its name, and nothing is logged for that path. The
 * openers, the stat helpers and StagedFiles take the parent's descriptor from there and act on the
 * last name relative to it. Writes go to a temporary beside the target, which publish renames into
 * place. The register and the logs serve the whole process, behind mutexes; the folders kept open
 * belong to one thread, for as long as its outermost FoldersOfOperation lives.
 */
#include "platform/cloud/folder/confined_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace qvl::folder_cloud_store {

CloudError linkFailure(const QString& path)
{
    return failure(CloudErrorCode::internalError,
                   QStringLiteral("The sync folder holds a link where a folder or file belongs: %1").arg(path));
}

namespace confined_files {
namespace {

// While set, lstatOf reports the modification time as the change time, and keepsChangeTimes
// answers false for any device.
std::atomic<bool> changeTimesMirrored = false;

// Devices on which lstatOf has met an entry whose change time differs from its modification time,
// which shows that the file system keeps the two apart.
struct ChangeTimeDevices {
    std::mutex mutex;
    std::set<dev_t> keeping;
};

ChangeTimeDevices& changeTimeDevices()
{
    static ChangeTimeDevices devices;
    return devices;
}

} // namespace
} // namespace confined_files

// Looks at the entry itself, so a link is reported as a link. As a side effect it teaches
// keepsChangeTimes about the entry's device. A failure of any kind, not just a missing entry,
// gives nullopt.
std::optional<struct stat> lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    // Has to come before the comparison below: with the times made equal, a mirrored look teaches
    // nothing about the device.
    if (confined_files::changeTimesMirrored.load(std::memory_order_relaxed))
        st.st_ctim = st.st_mtim;
    if (st.st_ctim.tv_sec != st.st_mtim.tv_sec || st.st_ctim.tv_nsec != st.st_mtim.tv_nsec) {
        auto& devices = confined_files::changeTimeDevices();
        const std::lock_guard lock(devices.mutex);
        // A few devices at most: the shared folder's, and the folders a
        // test or a move of the folder put it on.
        if (devices.keeping.size() < 64)
            devices.keeping.insert(st.st_dev);
    }
    return st;
}

// False may just mean that no telling entry was met yet: the answer for a device turns true once
// lstatOf has seen one there. A device met after 64 others are kept is not added and stays false.
bool keepsChangeTimes(dev_t device)
{
    if (confined_files::changeTimesMirrored.load(std::memory_order_relaxed))
        return false;
    auto& devices = confined_files::changeTimeDevices();
    const std::lock_guard lock(devices.mutex);
    return devices.keeping.count(device) > 0;
}

// The devices learnt so far are kept, so their answers come back when mirroring is turned off.
void setChangeTimesMirrored(bool mirrored)
{
    confined_files::changeTimesMirrored = mirrored;
}

// Expects a stat that did not follow links, as lstatOf gives; otherwise a link would pass for the
// file it points to. A second hard link makes the count 2 and the answer false.
bool isOwnPlainFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

namespace {

std::mutex& confinedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// To be touched with confinedMutex held. Folders are added and never taken out, so a folder stays
// confined until the process ends.
std::set<QString>& confinedFolders()
{
    static std::set<QString> folders;
    return folders;
}

// The longest chosen folder `path` lies below, if any.
std::optional<QString> confiningFolder(const QString& path)
{
    const std::lock_guard lock(confinedMutex());
    std::optional<QString> best;
    for (const QString& folder : confinedFolders()) {
        // The added slash keeps neighbours apart: "/s" confines "/s/a", but neither "/s2/a" nor
        // "/s" itself. With "/s" and "/s/t" both chosen, "/s/t/a" belongs to "/s/t". The
        // comparison is by text alone, so the path has to be spelled as the folder was registered.
        if (path.startsWith(folder + QLatin1Char('/')) && (!best || folder.size() > best->size()))
            best = folder;
    }
    return best;
}

// What was passed over, by chosen folder.
constexpr qsizetype maxPassedOverKept = 64;

// For each chosen folder, the first paths passed over and a count that goes on rising once the
// list is full. After 65 different paths the list holds 64 and the count is 65.
struct PassedOverLog {
    std::mutex mutex;
    std::map<QString, std::pair<QStringList, qsizetype>> byFolder;
};

PassedOverLog& passedOverLog()
{
    static PassedOverLog log;
    return log;
}

// Paths outside the chosen folders are not logged. A path already in the list is not counted
// again, so a file met on each round of reading shows up once.
void notePassedOver(const QString& path)
{
    const auto folder = confiningFolder(path);
    if (!folder)
        return;
    PassedOverLog& log = passedOverLog();
    const std::lock_guard lock(log.mutex);
    auto& [paths, count] = log.byFolder[*folder];
    if (paths.contains(path))
        return;
    ++count;
    if (paths.size() < maxPassedOverKept)
        paths << path;
}

// Lets a refusal made here look like a failed system call, so callers read errno in one way for
// both.
int failWith(int error)
{
    errno = error;
    return -1;
}

} // namespace

// Stored cleaned, because confiningFolder compares text: "/s/" would otherwise be looked for as
// "/s//" and match nothing. An empty path and the root are ignored, which leaves paths unconfined.
void confineBelow(const QString& folder)
{
    QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || clean == QLatin1String("/"))
        return;
    const std::lock_guard lock(confinedMutex());
    confinedFolders().insert(clean);
}

namespace {

// The folders one operation's no-follow chains opened, the latest last:
// each reached part by part from a chosen folder, none through a link or
// onto another device.
struct OpenFolder {
    QString path;
    Descriptor fd;
    // The device of the chosen folder the chain began at. A walk resumed from here compares the
    // parts further down with it.
    dev_t device = 0;
};
constexpr std::size_t maxOpenFoldersKept = 8;
// Null outside a FoldersOfOperation; then nothing is kept and a walk starts at the chosen folder.
// Being one per thread, it needs no lock.
thread_local std::vector<OpenFolder>* openFolders = nullptr;

// The deepest folder kept that `parent` is or lies below, within `top`,
// made the latest; null when none is.
OpenFolder* keptFolderFor(const QString& top, const QString& parent)
{
    if (!openFolders)
        return nullptr;
    auto best = openFolders->end();
    for (auto it = openFolders->begin(); it != openFolders->end(); ++it) {
        const QString& kept = it->path;
        // Skips folders that are not `top` or below it. With "/s" and "/s/t" both chosen, a walk
        // under "/s/t" must not resume from a kept "/s", since "t" would then be opened as a part
        // that may not be a link.
        if (kept.size() < top.size() || !kept.startsWith(top) || (kept.size() > top.size() && kept.at(top.size()) != QLatin1Char('/')))
            continue;
        // For the parent "/s/a/b", the kept "/s" and "/s/a" both cover it and the longer one wins.
        // For "/s/ab", "/s/a" does not, as the next character is "b" and not a slash.
        const bool covers = parent == kept || (parent.startsWith(kept) && parent.at(kept.size()) == QLatin1Char('/'));
        if (covers && (best == openFolders->end() || kept.size() > best->path.size()))
            best = it;
    }
    if (best == openFolders->end())
        return nullptr;
    // Moves the one found to the end and keeps the order of the rest: with b found, a b c becomes
    // a c b. keepFolder drops from the front, so what goes is the folder unused for longest.
    std::rotate(best, best + 1, openFolders->end());
    return &openFolders->back();
}

// Keeps a copy of `fd`, the folder at `path`; the oldest kept goes when
// there are too many.
void keepFolder(const QString& path, int fd, dev_t device)
{
    if (!openFolders)
        return;
    // A copy of its own, because the walk closes or hands out the descriptor it came with. If no
    // copy can be had, the folder is just not kept and the walk goes on.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return;
    if (openFolders->size() >= maxOpenFoldersKept)
        openFolders->erase(openFolders->begin());
    openFolders->push_back(OpenFolder{path, Descriptor(copy), device});
}

} // namespace

// The outermost object on a thread makes the list and is marked by m_spans; ones nested inside it
// find the list there and share it.
FoldersOfOperation::FoldersOfOperation()
{
    if (openFolders)
        return;
    openFolders = new std::vector<OpenFolder>;
    m_spans = true;
}

// Only the object that made the list frees it, which closes the folders kept. It has to end on the
// thread it began on, as the pointer belongs to the thread.
FoldersOfOperation::~FoldersOfOperation()
{
    if (!m_spans)
        return;
    delete openFolders;
    openFolders = nullptr;
}

// Gives a descriptor of the folder that holds `path`, which the caller owns, and the last name in
// `leaf`. With "/s" chosen, "/s/a/b/f" opens "a" within "/s", then "b" within "a", and leaves "f".
// The last part is not looked at, so callers have to refuse a link there themselves. On failure it
// is -1 with errno set: ELOOP for a link, EXDEV for another device, EINVAL for a path that cannot
// be walked.
int openParentNoFollow(const QString& path, QByteArray* leaf)
{
    const auto folder = confiningFolder(path);
    if (!folder) {
        // Not in a shared folder: the parent is opened by its name, only
        // the last part is kept from being a link.
        const QFileInfo info(path);
        *leaf = QFile::encodeName(info.fileName());
        return ::open(QFile::encodeName(info.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    QList<QByteArray> parts = QFile::encodeName(path.mid(folder->size() + 1)).split('/');
    // Doubled and trailing slashes leave empty parts, which would fail as names. For "/s/" nothing
    // remains, and without a last name there is nothing to open.
    parts.removeAll(QByteArray());
    if (parts.isEmpty())
        return failWith(EINVAL);
    // "." and ".." are no links, so O_NOFOLLOW would let them through, and ".." could climb out of
    // the chosen folder. The last part is checked too, as it is still in the list here.
    for (const QByteArray& part : parts) {
        if (part == "." || part == "..")
            return failWith(EINVAL);
    }
    *leaf = parts.takeLast();
    // The parent's path as the parts make it, to find and keep folders by.
    QString reached = *folder;
    QStringList names;
    for (const QByteArray& part : std::as_const(parts))
        names << QFile::decodeName(part);
    const QString parent = names.isEmpty() ? reached : reached + QLatin1Char('/') + names.join(QLatin1Char('/'));
    Descriptor current;
    dev_t device = 0;
    qsizetype from = 0;
    if (const OpenFolder* kept = keptFolderFor(*folder, parent)) {
        // A copy, since the caller closes what it is given while the kept folder has to stay open
        // for the next walk.
        current = Descriptor(::fcntl(kept->fd.get(), F_DUPFD_CLOEXEC, 0));
        if (!current.valid())
            return -1;
        // Everything needed is taken from `kept` before the loop below: keepFolder may move or
        // drop entries of the list and leave the pointer dangling.
        device = kept->device;
        reached = kept->path;
        // The number of parts already behind us. With "/s" chosen and "/s/a/b" kept, "a/b" has one
        // slash, so from is 2 and the walk goes on at the third part; the chosen folder itself
        // gives 0.
        from = kept->path.size() == folder->size()
                   ? 0
                   : qsizetype(kept->path.mid(folder->size() + 1).count(QLatin1Char('/'))) + 1;
    } else {
        // The chosen folder may itself be reached through a link, as there is no O_NOFOLLOW here;
        // the rule starts with the parts below it.
        current = Descriptor(::open(QFile::encodeName(*folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat top {};
        if (!current.valid() || ::fstat(current.get(), &top) != 0)
            return -1;
        device = top.st_dev;
        keepFolder(reached, current.get(), device);
    }
    for (qsizetype i = from; i < parts.size(); ++i) {
        const QByteArray& part = parts.at(i);
        const int next = ::openat(current.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // A link to a folder is refused as a link, whatever the system
            // calls it.
            struct stat st {};
            if (errno == ENOTDIR && ::fstatat(current.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(st.st_mode))
                return failWith(ELOOP);
            return -1;
        }
        Descriptor opened(next);
        struct stat st {};
        if (::fstat(opened.get(), &st) != 0)
            return -1;
        // Something mounted below the chosen folder is refused, even though no link leads there.
        if (st.st_dev != device)
            return failWith(EXDEV);
        reached += QLatin1Char('/') + names.at(i);
        keepFolder(reached, opened.get(), device);
        // The folder just opened becomes the one to go on from, and the one before it is closed
        // when `opened` ends with this round.
        std::swap(current, opened);
    }
    return current.release();
}

// Opens the last part under the same rules as its parents: no link and no other device. `mode`
// matters only when `flags` creates the file. The caller owns the descriptor; -1 leaves the reason
// in errno.
int openNoFollow(const QString& path, int flags, mode_t mode)
{
    QByteArray leaf;
    Descriptor parent(openParentNoFollow(path, &leaf));
    if (!parent.valid())
        return -1;
    Descriptor fd(::openat(parent.get(), leaf.constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.valid())
        return -1;
    struct stat st {};
    struct stat folder {};
    if (::fstat(fd.get(), &st) != 0 || ::fstat(parent.get(), &folder) != 0)
        return -1;
    if (st.st_dev != folder.st_dev)
        return failWith(EXDEV);
    return fd.release();
}

// All or nothing: a file that ends before `size` bytes gives false, though `data` may be partly
// filled by then. Short reads are carried on from where they stopped, and the descriptor's own
// position is neither used nor moved.
bool readFully(int fd, char* data, qint64 size, qint64 offset)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, std::size_t(size), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

bool writeFully(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as failed, as the loop might otherwise never end.
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Derives the access of new entries from the chosen folder, leaving others out and always giving
// the owner access. Mode 0755 gives 0750 for folders and 0640 for files; 02775 gives 02770,
// keeping the set-group-ID bit, and 0660. If the folder cannot be looked at, the defaults of
// SharedAccess stand.
SharedAccess sharedAccess(const QString& chosenFolder)
{
    SharedAccess access;
    struct stat st {};
    if (::stat(QFile::encodeName(chosenFolder).constData(), &st) != 0)
        return access;
    access.folderMode = (st.st_mode & 07770) | 0700;
    access.fileMode = (st.st_mode & 0660) | 0600;
    if (st.st_gid != ::getegid())
        access.group = st.st_gid;
    return access;
}

// The group goes first, because a change of group may clear set-ID bits that the mode then sets
// again. Neither failure is reported.
void applyAccess(int fd, mode_t mode, const SharedAccess& access)
{
    // Past the umask: the folder's own access decides. A group the user is
    // not in cannot be given, and the file stays the user's then.
    if (access.group)
        (void)::fchown(fd, uid_t(-1), *access.group);
    (void)::fchmod(fd, mode);
}

// Throws for a path that is not below `base` by its text or that has a link on the way; `base`
// itself is not looked at.
void requireNoLinksBelow(const QString& base, const QString& path)
{
    if (!path.startsWith(base + QLatin1Char('/')))
        throw failure(CloudErrorCode::internalError, QStringLiteral("%1 is outside the sync folder.").arg(path));
    QString current = base;
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String("."))
            throw failure(CloudErrorCode::internalError, QStringLiteral("%1 is outside the sync folder.").arg(path));
        current += QLatin1Char('/') + part;
        const auto st = lstatOf(current);
        // Below a part that is not there nothing can be a link, so a path yet to be made passes.
        if (!st)
            return;
        if (S_ISLNK(st->st_mode))
            throw linkFailure(current);
    }
}

// Makes the missing folders from the top down: for "/s/a/b" below "/s", first "/s/a", then
// "/s/a/b". Folders already there keep their access.
void makeConfinedFolder(const QString& base, const QString& path, const SharedAccess& access)
{
    requireNoLinksBelow(base, path);
    QString current = base;
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        QByteArray leaf;
        Descriptor parent(openParentNoFollow(current, &leaf));
        if (!parent.valid() && errno == ELOOP)
            throw linkFailure(current);
        if (parent.valid() && ::mkdirat(parent.get(), leaf.constData(), access.folderMode) == 0) {
            // mkdirat applies the umask to the mode, so the new folder is opened once more to give
            // it the full access. If that open fails, the folder stays as it was made.
            Descriptor fd(openNoFollow(current, O_RDONLY | O_DIRECTORY));
            if (fd.valid())
                applyAccess(fd.get(), access.folderMode, access);
            continue;
        }
        // Another thread or program may make it in the meantime (two first
        // account checks at once): a folder that is there is what was asked.
        const auto st = lstatOf(current);
        if (st && S_ISLNK(st->st_mode))
            throw linkFailure(current);
        if (!st || !S_ISDIR(st->st_mode))
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not make %1.").arg(current));
    }
}

// Looks at any kind of entry without opening it, so a pipe or device is not touched. The times are
// those of the file system, even while change times are mirrored for lstatOf.
std::optional<struct stat> entryStatOf(const QString& path)
{
    QByteArray leaf;
    Descriptor parent(openParentNoFollow(path, &leaf));
    struct stat st {};
    if (!parent.valid() || ::fstatat(parent.get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return st;
}

// Takes away a link, pipe or other entry that is not a folder; a link goes, not what it points to.
// False for a folder and for a missing entry. The path is logged before the removal, so it counts
// as passed over even if the entry cannot be removed.
bool removeForeignEntry(const QString& path)
{
    QByteArray leaf;
    Descriptor parent(openParentNoFollow(path, &leaf));
    struct stat st {};
    if (!parent.valid() || ::fstatat(parent.get(), leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return false;
    notePassedOver(path);
    return ::unlinkat(parent.get(), leaf.constData(), 0) == 0;
}

bool removeTree(const QString& path)
{
    // A folder kept open may be one removed here.
    if (openFolders)
        openFolders->clear();
    // An entry that cannot be looked at counts as gone. A link to a folder is no folder to lstat,
    // so it is unlinked below and its target's contents are left alone.
    const auto st = lstatOf(path);
    if (!st)
        return true;
    const QByteArray native = QFile::encodeName(path);
    if (!S_ISDIR(st->st_mode))
        return ::unlink(native.constData()) == 0;
    const QStringList children =
        QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    bool ok = true;
    // The call stands before `&& ok` so that the remaining children are still removed after one
    // has failed.
    for (const QString& child : children)
        ok = removeTree(path + QLatin1Char('/') + child) && ok;
    return ::rmdir(native.constData()) == 0 && ok;
}

// Opens a regular file for reading and tells in `why`, which may be null, what stood against it.
// The caller owns the descriptor.
int openPlainFile(const QString& path, ReadRefusal* why)
{
    ReadRefusal unused;
    ReadRefusal& refusal = why ? *why : unused;
    refusal = ReadRefusal::none;
    const auto refuse = [&refusal](ReadRefusal reason) {
        refusal = reason;
        return -1;
    };
    // Links, other devices and a file where a folder belongs all mean that the path is not plain;
    // a missing file is told apart, and the rest counts as a failed read.
    const auto fromErrno = [&refuse](int error) {
        return refuse(error == ENOENT ? ReadRefusal::missing
                      : error == ELOOP || error == EXDEV || error == ENOTDIR ? ReadRefusal::notPlain
                                                                             : ReadRefusal::failed);
    };
    QByteArray leaf;
    Descriptor parent(openParentNoFollow(path, &leaf));
    if (!parent.valid())
        return fromErrno(errno);
    // Looked at before opening, because opening a pipe or a device can already have an effect on
    // it.
    struct stat seen {};
    if (::fstatat(parent.get(), leaf.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return fromErrno(errno);
    if (!S_ISREG(seen.st_mode)) {
        notePassedOver(path);
        return refuse(ReadRefusal::notPlain);
    }
    // Swapped for something else since the look: the open, which follows
    // nothing and waits for nothing, is checked again.
    Descriptor fd(::openat(parent.get(), leaf.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return fromErrno(errno);
    struct stat st {};
    struct stat folder {};
    if (::fstat(fd.get(), &st) != 0 || ::fstat(parent.get(), &folder) != 0)
        return refuse(ReadRefusal::failed);
    // In a shared folder a second name could be a peer's way to a file of
    // ours elsewhere; a file of this computer's own may have more names.
    if (!S_ISREG(st.st_mode) || st.st_dev != folder.st_dev || (st.st_nlink != 1 && confiningFolder(path))) {
        notePassedOver(path);
        return refuse(ReadRefusal::notPlain);
    }
    return fd.release();
}

namespace confined_files {
namespace {

// Per chosen folder, the first logs set aside with the count of all noted; `met` holds paths
// already told, so that one log is not counted on each read.
struct SetAsideRegistry {
    std::mutex mutex;
    std::map<QString, std::pair<std::vector<SetAsideLog>, qsizetype>> byFolder;
    std::set<QString> met;
};

SetAsideRegistry& setAsideRegistry()
{
    static SetAsideRegistry registry;
    return registry;
}

// Lets readFailsForTests answer without the lock as long as no test has set a function.
std::atomic<bool> readFailuresSet{false};

std::mutex& readFailureMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<bool(const QString&)>& readFailure()
{
    static std::function<bool(const QString&)> fails;
    return fails;
}

} // namespace
} // namespace confined_files

void noteLogSetAside(const QString& path, LogSetAside why)
{
    const auto folder = confiningFolder(path);
    if (!folder)
        return;
    confined_files::SetAsideRegistry& registry = confined_files::setAsideRegistry();
    const std::lock_guard lock(registry.mutex);
    // The met paths are bounded like the kept ones: past the bound a path
    // may be told again, never grow the memory.
    if (registry.met.size() >= 4096)
        registry.met.clear();
    if (!registry.met.insert(path).second)
        return;
    auto& [logs, count] = registry.byFolder[*folder];
    ++count;
    if (logs.size() < std::size_t(maxPassedOverKept))
        logs.push_back(SetAsideLog{path, why});
}

// `after` is how many logs the caller has already seen: with 5 kept, 2 gives the last 3, and a
// value past the end gives none. The count may exceed the logs kept, which stop at 64. `folder`
// has to be a chosen folder, not one below it.
SetAsideLogs setAsideLogsIn(const QString& folder, qsizetype after)
{
    confined_files::SetAsideRegistry& registry = confined_files::setAsideRegistry();
    const std::lock_guard lock(registry.mutex);
    const auto it = registry.byFolder.find(QDir::cleanPath(folder));
    if (it == registry.byFolder.end())
        return {};
    const auto& [logs, count] = it->second;
    SetAsideLogs out;
    out.count = count;
    out.logs.assign(logs.begin() + std::min<std::size_t>(std::size_t(std::max<qsizetype>(0, after)), logs.size()),
                    logs.end());
    return out;
}

void setReadFailureForTests(std::function<bool(const QString& path)> fails)
{
    const std::lock_guard lock(confined_files::readFailureMutex());
    confined_files::readFailuresSet.store(bool(fails));
    confined_files::readFailure() = std::move(fails);
}

// The function is looked at again under the lock, as it may have been cleared since the flag was
// read. It runs with the lock held, so it must not call this or setReadFailureForTests.
bool readFailsForTests(const QString& path)
{
    if (!confined_files::readFailuresSet.load())
        return false;
    const std::lock_guard lock(confined_files::readFailureMutex());
    return confined_files::readFailure() && confined_files::readFailure()(path);
}

// Pages like setAsideLogsIn: with 5 paths kept, `after` 3 gives the last two and the count 5.
PassedOver passedOverIn(const QString& folder, qsizetype after)
{
    PassedOverLog& log = passedOverLog();
    const std::lock_guard lock(log.mutex);
    const auto it = log.byFolder.find(QDir::cleanPath(folder));
    if (it == log.byFolder.end())
        return {};
    const auto& [paths, count] = it->second;
    return PassedOver{paths.mid(std::min(after, paths.size())), count};
}

// Gives the whole file or nothing; a file of exactly `limit` bytes is still read. The reason for a
// nullopt goes to `why`, if given.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit, ReadRefusal* why)
{
    ReadRefusal unused;
    ReadRefusal& refusal = why ? *why : unused;
    Descriptor fd(openPlainFile(path, &refusal));
    struct stat st {};
    if (!fd.valid())
        return std::nullopt;
    if (::fstat(fd.get(), &st) != 0) {
        refusal = ReadRefusal::failed;
        return std::nullopt;
    }
    if (st.st_size > limit) {
        refusal = ReadRefusal::tooLarge;
        return std::nullopt;
    }
    // The size it had, then on in small steps in case it grew meanwhile.
    QByteArray bytes;
    // One byte more than expected is asked for, so that growth shows. A file of 10 bytes asks for
    // 11, gets 10, and the one-byte read below confirms the end. The total stops at `limit` + 1,
    // enough to tell a full file from one too large.
    qint64 step = std::min<qint64>(st.st_size, limit) + 1;
    for (;;) {
        const qint64 want = std::min<qint64>(step, limit + 1 - bytes.size());
        if (want <= 0)
            break;
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const ssize_t n = ::read(fd.get(), bytes.data() + at, std::size_t(want));
        if (n < 0 && errno == EINTR) {
            // Takes back the room made for this read, which would otherwise stay in the result as
            // bytes the file never had.
            bytes.resize(at);
            continue;
        }
        if (n < 0) {
            refusal = ReadRefusal::failed;
            return std::nullopt;
        }
        bytes.resize(at + n);
        if (n == 0)
            break;
        if (n < want) {
            // Likely its end: looked for with one byte, so that a file read
            // whole takes no room past its size.
            char more = 0;
            const ssize_t extra = ::read(fd.get(), &more, 1);
            if (extra < 0 && errno != EINTR) {
                refusal = ReadRefusal::failed;
                return std::nullopt;
            }
            if (extra == 0)
                break;
            if (extra == 1)
                bytes.append(more);
        }
        step = readStep;
    }
    // Catches a file that was within the limit at the fstat and grew past it while being read.
    if (bytes.size() > limit) {
        refusal = ReadRefusal::tooLarge;
        return std::nullopt;
    }
    return bytes;
}

std::optional<struct stat> openedStatOf(const QString& path)
{
    Descriptor fd(openPlainFile(path, nullptr));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0)
        return std::nullopt;
    return st;
}

namespace confined_files {
namespace {

// `taken` is no error: something of that name is already there and is left as it is.
enum class Put { done, taken, failed };

// Renames `from` to `to` in the folder `at` only where nothing of that
// name is there: two writers that chose one name never replace each
// other's file unseen. Where the file system has no such rename, a second
// name made for the file does the same; where it has neither, a look just
// before the rename is the best there is.
Put putIfAbsent(int at, const char* from, const char* to)
{
    if (::renameat2(at, from, at, to, RENAME_NOREPLACE) == 0)
        return Put::done;
    if (errno == EEXIST)
        return Put::taken;
    // These three mean that this kind of rename is not supported here, so the other ways are
    // tried; any other error would not go away by them.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return Put::failed;
    if (::linkat(at, from, at, to, 0) == 0)
        return Put::done; // the temporary's name goes with the caller
    if (errno == EEXIST)
        return Put::taken;
    struct stat st {};
    if (::fstatat(at, to, &st, AT_SYMLINK_NOFOLLOW) == 0)
        return Put::taken;
    // Only a sure "not there" allows the plain rename, which would replace whatever has the name.
    if (errno != ENOENT)
        return Put::failed;
    return ::renameat(at, from, at, to) == 0 ? Put::done : Put::failed;
}

} // namespace
} // namespace confined_files

// Removes the temporaries of files staged but not published, for instance when a later stage
// threw. publish empties the list, so after it nothing is left to do here.
StagedFiles::~StagedFiles()
{
    for (const Staged& staged : m_staged)
        ::unlinkat(staged.folder->get(), staged.temporary.constData(), 0);
}

// Writes the bytes in full under a temporary name, so the target stays untouched until publish. On
// failure the temporary is removed and the files staged before remain staged.
void StagedFiles::stage(const QString& path, const QByteArray& bytes, bool onlyNew)
{
    // The temporary is made, and later renamed, in the folder opened once:
    // a folder swapped for a link meanwhile changes nothing of where it goes.
    QByteArray name;
    auto folder = std::make_shared<Descriptor>(openParentNoFollow(path, &name));
    if (!folder->valid()) {
        if (errno == ELOOP)
            throw linkFailure(path);
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(path));
    }
    // For "a.log" this is "a.log.tmp-" and 32 hex digits, so writers staging the same file do not
    // meet; O_EXCL below refuses a name that exists all the same. Being in the same folder, it can
    // be renamed into place in one step.
    const QByteArray temporary = name + ".tmp-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    Descriptor fd(::openat(folder->get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           m_access.fileMode));
    bool ok = fd.valid();
    if (ok) {
        applyAccess(fd.get(), m_access.fileMode, m_access);
        ok = writeFully(fd.get(), bytes.constData(), bytes.size());
    }
    if (!ok) {
        ::unlinkat(folder->get(), temporary.constData(), 0);
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(path));
    }
    m_staged.push_back({std::move(folder), temporary, name, path, onlyNew});
}

// Renames the staged files in the order they were staged and returns the paths of only-new ones
// whose name was taken. Files are put in place one by one: a failure does not stop the rest, and
// those already renamed stay when it throws.
QStringList StagedFiles::publish(bool flush)
{
    if (m_staged.empty())
        return {};
    // Before the renames, so that the new names do not reach the disk ahead of their bytes. It
    // covers the file system of the first staged folder, so files staged together have to share
    // it.
    if (flush)
        ::syncfs(m_staged.front().folder->get());
    std::optional<QString> failed;
    QStringList taken;
    for (const Staged& staged : m_staged) {
        const int at = staged.folder->get();
        const char* from = staged.temporary.constData();
        const char* to = staged.name.constData();
        if (staged.onlyNew) {
            const auto put = confined_files::putIfAbsent(at, from, to);
            if (put == confined_files::Put::failed)
                failed = staged.path;
            else if (put == confined_files::Put::taken)
                taken << staged.path;
            // Gone once renamed; the first name of a second one made.
            ::unlinkat(at, from, 0);
            continue;
        }
        if (::renameat(at, from, at, to) != 0) {
            ::unlinkat(at, from, 0);
            failed = staged.path;
        }
    }
    // Emptied before the throw, since the temporaries are dealt with and the destructor would
    // otherwise try them again.
    m_staged.clear();
    if (failed)
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(*failed));
    return taken;
}

// Readers of `path` see either the old file or the new one whole, as the bytes arrive by a rename.
// It throws if staging or renaming fails.
void writeFile(const QString& path, const QByteArray& bytes, const SharedAccess& access, bool flush)
{
    StagedFiles files(access);
    files.stage(path, bytes);
    files.publish(flush);
}

} // namespace qvl::folder_cloud_store
