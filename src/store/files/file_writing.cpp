// Writing files atomically: the new copy beside the old one, synced and
// renamed over it (or exchanged with it, to check that no one else wrote it
// meanwhile), and the temporaries a write cut short leaves behind.

#include "store/files/backup_file_io.h"

#include "platform/error.h"
#include "platform/first_frame_hold.h"
#include "store/files/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QScopeGuard>
#include <QStringList>
#include <QSysInfo>

#include <QThread>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <pwd.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace qvl {

namespace file_writing {
namespace {

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

} // namespace
} // namespace file_writing

namespace file_writing {
namespace {

std::atomic<FileSyncFunction> testSync{nullptr};

int syncData(int descriptor)
{
    if (FileSyncFunction sync = testSync.load())
        return sync(descriptor);
    return ::fdatasync(descriptor);
}

int syncFolder(int descriptor)
{
    if (FileSyncFunction sync = testSync.load())
        return sync(descriptor);
    return ::fsync(descriptor);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// "1.2 MB", "340 KB", "512 bytes".
QString byteCount(qint64 bytes)
{
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1000.0, 0, 'f', 0);
    if (bytes < qint64(1000) * 1000 * 1000)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / 1e9, 0, 'f', 1);
}

// The room the folder's disk has for this user; none when the file system
// does not say.
std::optional<qint64> freeBytes(const QString& folder)
{
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0 || fs.f_blocks == 0 || fs.f_frsize == 0)
        return std::nullopt;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

// The file a write lands in: a document opened through a link is written to
// the link's target, which is the file being replaced.
QString writeTarget(const QString& path)
{
    if (!isSymbolicLink(path))
        return path;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace
} // namespace file_writing

void setFileSyncForTests(FileSyncFunction sync)
{
    file_writing::testSync.store(sync);
}

namespace file_writing {
namespace {

std::atomic<bool> unnamedTemporaries{true};

// A short mark of this computer in the names of temporaries, so that a
// folder shared between computers tells whose a leftover is.
QString hostTag()
{
    static const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineHostName().toUtf8(), QCryptographicHash::Md5).toHex().left(8));
    return tag;
}

const QString temporaryMark = QStringLiteral(".qvltmp-");
// The name a file is given while a save that cannot exchange it with its
// new copy has it taken out of its place (see `replaceByTakingOut`).
const QString takenOutMark = QStringLiteral(".qvlout-");

// The start of every temporary name of `fileName`: hidden, the file's name
// (cut so that the whole name fits), and the mark. The rest is the
// computer's tag, the process's ID and six random characters.
QString temporaryPrefix(const QString& fileName, const QString& mark = temporaryMark)
{
    constexpr qsizetype tailBytes = 8 + 1 + 10 + 1 + 6;
    const qsizetype room = maxFileNameBytes - 1 - mark.size() - tailBytes;
    return QLatin1Char('.') + cutToUtf8Bytes(fileName, room) + mark;
}

QString randomTail()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString tail;
    for (int i = 0; i < 6; ++i)
        tail += QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)]);
    return tail;
}

QString temporaryName(const QString& fileName, const QString& mark = temporaryMark)
{
    return temporaryPrefix(fileName, mark) + hostTag() + QLatin1Char('-') + QString::number(::getpid()) + QLatin1Char('-')
        + randomTail();
}

bool exchangeUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

bool linkUnsupported(int error)
{
    return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EXDEV
        || error == EMLINK || error == EINVAL;
}

std::atomic<bool> exchangeAvailable{true};

int exchangeFiles(const QByteArray& first, const QByteArray& second)
{
    if (!exchangeAvailable.load()) {
        errno = EINVAL;
        return -1;
    }
    return ::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE);
}

// Moves the file `from` to the name `to` only while no file has that name:
// 0 when done, EEXIST when another file is there (left as it is), else the
// error. A hard link makes the name appear with the file whole, or fails
// when the name is taken, on every file system that has links; where there
// are none, a rename that does not replace; where neither is offered, the
// name is claimed by creating it exclusively (one writer only can) and the
// file then renamed onto the claim.
int putInEmptyPlace(const QByteArray& from, const QByteArray& to)
{
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno == EEXIST || !linkUnsupported(errno))
        return errno;
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST || !exchangeUnsupported(errno))
        return errno;
    const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (claim < 0)
        return errno;
    ::close(claim);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return error;
    }
    return 0;
}

// When the process with this ID started, in milliseconds since 1970; none
// when the system does not say.
std::optional<qint64> processStartMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile system(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !system.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The fields after the program's name (which may hold blanks and
    // parentheses): the start is the 22nd field of the line, the 20th after
    // the name.
    const QByteArray line = stat.read(4096);
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (fields.size() < 20 || ticksPerSecond <= 0)
        return std::nullopt;
    bool ticksRead = false;
    const qint64 ticks = fields.at(19).toLongLong(&ticksRead);
    qint64 bootSeconds = -1;
    for (const QByteArray& entry : system.readAll().split('\n')) {
        if (entry.startsWith("btime "))
            bootSeconds = entry.mid(6).trimmed().toLongLong();
    }
    if (!ticksRead || bootSeconds < 0)
        return std::nullopt;
    return bootSeconds * 1000 + ticks * 1000 / ticksPerSecond;
}

// Whether the process with this ID is the one that last wrote a file
// modified at `modified`, as far as can be told: it runs, and did not start
// after the file was last written (the ID of a process that has ended is
// given to others). A second of leeway for the clocks' steps.
bool writerMayStillRun(qint64 pid, const QDateTime& modified)
{
    if (!isProcessRunning(pid))
        return false;
    const std::optional<qint64> started = processStartMs(pid);
    return !started || !modified.isValid() || *started <= modified.toMSecsSinceEpoch() + 1000;
}

// Whether a temporary of this program may be removed: one of this computer
// whose process has ended (its ID held by no process, or by one that started
// after the temporary was last written), or one of another computer that
// nothing has written for an hour (a process there cannot be asked). This
// process's own may be a write under way on another thread and is left
// alone.
bool isLeftover(const QString& folder, const QString& name, qsizetype markEnd)
{
    static const QRegularExpression tail(QStringLiteral("^([0-9a-f]{8})-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch match = tail.match(name.mid(markEnd));
    if (!match.hasMatch())
        return false;
    const QString path = folder + QLatin1Char('/') + name;
    if (!isPlainFile(path))
        return false;
    const qint64 pid = match.captured(2).toLongLong();
    const QDateTime modified = QFileInfo(path).lastModified();
    if (match.captured(1) == hostTag())
        return pid != ::getpid() && !writerMayStillRun(pid, modified);
    return modified.isValid() && modified.secsTo(QDateTime::currentDateTime()) > 3600;
}

} // namespace
} // namespace file_writing

int removeLeftoverTemporaries(const QString& folder, const QString& fileName)
{
    using namespace file_writing;
    const QString prefix = fileName.isEmpty() ? QString() : temporaryPrefix(fileName);
    const QString takenOutPrefix = fileName.isEmpty() ? QString() : temporaryPrefix(fileName, takenOutMark);
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!takenOutPrefix.isEmpty() && name.startsWith(takenOutPrefix)) {
            // A save that ended between taking the file out of its place and
            // putting its new copy in: the file goes back while its place is
            // empty; once a copy was put in, the file taken out is the one it
            // replaced.
            if (!isLeftover(folder, name, takenOutPrefix.size()))
                continue;
            const QByteArray out = QFile::encodeName(folder + QLatin1Char('/') + name);
            const int put = putInEmptyPlace(out, QFile::encodeName(folder + QLatin1Char('/') + fileName));
            if (put == EEXIST)
                ::unlink(out.constData());
            if (put == 0 || put == EEXIST)
                ++removed;
            continue;
        }
        qsizetype markEnd = -1;
        if (!prefix.isEmpty()) {
            if (name.startsWith(prefix))
                markEnd = prefix.size();
        } else if (name.startsWith(QLatin1Char('.'))) {
            const qsizetype at = name.lastIndexOf(temporaryMark);
            if (at > 0)
                markEnd = at + temporaryMark.size();
        }
        if (markEnd < 0 || !isLeftover(folder, name, markEnd))
            continue;
        if (::unlink(QFile::encodeName(folder + QLatin1Char('/') + name).constData()) == 0)
            ++removed;
    }
    return removed;
}

void setFileExchangeForTests(bool available)
{
    file_writing::exchangeAvailable.store(available);
}

void setUnnamedTemporariesForTests(bool enabled)
{
    file_writing::unnamedTemporaries.store(enabled);
}

namespace file_writing {
namespace {

// What a new copy of a file is, once written: its descriptor is closed and
// it has a name beside the file it is to replace.
struct WrittenCopy {
    QByteArray temporary;
    quint64 device = 0;
    quint64 inode = 0;
};

// Writes, syncs and names the new copy. Where the file system allows, the
// copy has no name while it is written (a crash then leaves nothing
// behind) and is given one only once it is complete and on the disk;
// elsewhere it is written under its temporary name, which a later open or
// save of the file recognises. Throws Error; on failure nothing is left.
WrittenCopy writeNewCopy(const QString& folder, const QString& fileName, const FileBytes& bytes,
                         mode_t mode, const std::function<Error(const QString&)>& failure)
{
    const QByteArray folderNative = QFile::encodeName(folder);
    int descriptor = -1;
    bool unnamed = false;
#ifdef O_TMPFILE
    if (unnamedTemporaries.load()) {
        descriptor = ::open(folderNative.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        unnamed = descriptor >= 0;
    }
#endif
    WrittenCopy copy;
    if (!unnamed) {
        for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
            copy.temporary = QFile::encodeName(folder + QLatin1Char('/') + temporaryName(fileName));
            descriptor = ::open(copy.temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                                S_IRUSR | S_IWUSR);
            if (descriptor < 0 && errno != EEXIST)
                throw failure(errnoText(errno));
        }
        if (descriptor < 0)
            throw failure(errnoText(EEXIST));
    }
    bool open = true;
    bool named = !unnamed;
    const auto cleanUp = qScopeGuard([&] {
        if (open)
            ::close(descriptor);
        if (named)
            ::unlink(copy.temporary.constData());
    });
    if (::fchmod(descriptor, mode) != 0)
        throw failure(errnoText(errno));

    // The parts go to the file as they are, several to a call.
    const std::vector<QByteArray>& parts = bytes.parts();
    qint64 written = 0;
    size_t part = 0;
    qint64 inPart = 0;
    std::vector<iovec> vectors;
    while (written < bytes.size()) {
        vectors.clear();
        for (size_t p = part; p < parts.size() && vectors.size() < size_t(IOV_MAX); ++p) {
            const qint64 skip = p == part ? inPart : 0;
            vectors.push_back({const_cast<char*>(parts[p].constData()) + skip, size_t(parts[p].size() - skip)});
        }
        const ssize_t n = ::writev(descriptor, vectors.data(), int(vectors.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            QString reason = QStringLiteral("only %1 of %2 bytes could be written").arg(written).arg(bytes.size());
            if (error == ENOSPC || error == EDQUOT)
                reason += QStringLiteral(" (the disk is full: saving needs %1 for the new copy beside the old one).")
                              .arg(byteCount(bytes.size()));
            else if (error == EFBIG)
                reason += QStringLiteral(" (the file would be larger than this system allows; the disk may be full).");
            else
                reason += QStringLiteral(" (%1).").arg(errnoText(error));
            throw failure(reason);
        }
        written += n;
        for (qint64 left = n; left > 0;) {
            const qint64 taken = std::min(left, parts[part].size() - inPart);
            left -= taken;
            inPart += taken;
            if (inPart == parts[part].size()) {
                ++part;
                inPart = 0;
            }
        }
    }
    // Renamed before its bytes are on the disk, the new name could point at
    // an empty or partial file after a power cut: the old file is replaced
    // only by a copy the disk has confirmed.
    if (syncData(descriptor) != 0)
        throw failure(QStringLiteral("the disk did not confirm that the new copy was written (%1). The file is kept as "
                                     "it was.")
                          .arg(errnoText(errno)));
    struct stat own {};
    if (::fstat(descriptor, &own) != 0)
        throw failure(errnoText(errno));
    copy.device = quint64(own.st_dev);
    copy.inode = quint64(own.st_ino);
    if (unnamed) {
        const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(descriptor);
        for (int attempt = 0; attempt < 100 && !named; ++attempt) {
            copy.temporary = QFile::encodeName(folder + QLatin1Char('/') + temporaryName(fileName));
            if (::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, copy.temporary.constData(), AT_SYMLINK_FOLLOW) == 0
                || ::linkat(descriptor, "", AT_FDCWD, copy.temporary.constData(), AT_EMPTY_PATH) == 0)
                named = true;
            else if (errno != EEXIST)
                throw failure(errnoText(errno));
        }
        if (!named)
            throw failure(errnoText(EEXIST));
    }
    open = false;
    if (::close(descriptor) != 0)
        throw failure(errnoText(errno));
    named = false; // handed to the caller, who removes it when it is not used
    return copy;
}

// The folder holding a replaced file is synced: until then a power cut can
// bring the old file back after a save was reported done.
void syncFolderOf(const QString& folder, const std::function<Error(const QString&)>& failure)
{
    const int folderDescriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderDescriptor < 0)
        throw failure(QStringLiteral("the folder could not be synced after the new copy was put in place (%1).")
                          .arg(errnoText(errno)));
    const int synced = syncFolder(folderDescriptor);
    const int syncError = errno;
    ::close(folderDescriptor);
    if (synced != 0)
        throw failure(QStringLiteral("the disk did not confirm the new copy's place in its folder (%1).")
                          .arg(errnoText(syncError)));
}

// Whether the file now at `name` (taken out of the document's place) is the
// one the stamp describes, judged as `fileStateSince` judges the file in
// place: the same file, size and modification time where the times cannot
// hide a write, and otherwise the same bytes (the status-change time, which
// the exchange itself moved on, is not looked at).
bool takenOutIsAsKnown(const QByteArray& name, const FileStamp& known)
{
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return false;
    if (!known.timesMayHideAWrite && quint64(st.st_dev) == known.device && quint64(st.st_ino) == known.inode
        && qint64(st.st_size) == known.size && nanoseconds(st.st_mtim) == known.modifiedNs)
        return true;
    try {
        return contentHash(readFileBounded(QFile::decodeName(name), maxDatabaseFileBytes)) == known.hash;
    } catch (const Error&) {
        return false;
    }
}

struct Target {
    QString target;
    QString folder;
    QString fileName;
    bool replacing = false;
    mode_t mode = S_IRUSR | S_IWUSR;
};

Target targetOf(const QString& path, FileAccess access, const std::function<Error(const QString&)>& failure,
                qint64 size)
{
    // A file-size limit would otherwise end the program, and its unsaved
    // edits with it, in the middle of a save; ignored, it makes the write
    // fail, which is told like a full disk.
    static std::once_flag ignoreFileSizeSignal;
    std::call_once(ignoreFileSizeSignal, [] { ::signal(SIGXFSZ, SIG_IGN); });

    if (access == FileAccess::ownerOnly && isSymbolicLink(path))
        throw failure(QStringLiteral("a symbolic link stands in the file's place; Quorvel does not write a team's data "
                                     "through links."));
    Target t;
    t.target = writeTarget(path);
    const QFileInfo targetInfo(t.target);
    t.folder = targetInfo.absolutePath();
    t.fileName = targetInfo.fileName();
    struct stat existing {};
    t.replacing = ::stat(QFile::encodeName(t.target).constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A file that is replaced keeps its permissions (the user may have shared
    // it on purpose); set on the temporary file, so that the data is never
    // readable by others, not even for a moment.
    t.mode = access == FileAccess::keepExisting && t.replacing ? (existing.st_mode & 07777) : (S_IRUSR | S_IWUSR);

    // What an earlier write of this file left behind when its program ended
    // in the middle of it.
    removeLeftoverTemporaries(t.folder, t.fileName);

    // The new copy is written beside the old one, which stays whole until
    // the new one is complete: the disk needs room for both.
    if (const std::optional<qint64> room = freeBytes(t.folder); room && *room < size) {
        throw failure(QStringLiteral("there is not enough room on the disk. Saving needs %1 for the new copy, "
                                     "which is written beside the old one until it is complete; %2 %3 free. "
                                     "Make room, or save to another disk.")
                          .arg(byteCount(size), byteCount(*room),
                               *room == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    }
    return t;
}

// Whether a save of this file by another writer has it out of its place
// now (see below).
bool takenOutByAnotherSave(const Target& t)
{
    const QString prefix = temporaryPrefix(t.fileName, takenOutMark);
    const QStringList names = QDir(t.folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    return std::any_of(names.cbegin(), names.cend(), [&](const QString& name) { return name.startsWith(prefix); });
}

// The replace where the file system cannot exchange two files (some network
// and user-space ones): the file is taken out of its place under a name of
// this save (a rename, which is one step everywhere), so that no other
// writer can change it any more; what was taken out is checked against the
// stamp; and the new copy is put in with a step that fails when another
// writer's copy has meanwhile taken the empty place. A writer that finds
// the place empty because this save has the file out is told of a change,
// not of a file gone. A crash between the steps leaves the file under its
// taken-out name, which the next open or save of the file puts back.
FileState replaceByTakingOut(const Target& t, const WrittenCopy& copy, const FileStamp& known,
                             const std::function<Error(const QString&)>& failure)
{
    const QByteArray target = QFile::encodeName(t.target);
    QByteArray out;
    for (int attempt = 0; attempt < 100; ++attempt) {
        out = QFile::encodeName(t.folder + QLatin1Char('/') + temporaryName(t.fileName, takenOutMark));
        if (!entryExists(QFile::decodeName(out)))
            break;
    }
    const auto dropCopy = qScopeGuard([&] { ::unlink(copy.temporary.constData()); });
    if (::rename(target.constData(), out.constData()) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            // Another save that has the file out puts its copy in before it
            // lets go of the name it took out: looked at in this order, one
            // of the two is found.
            if (takenOutByAnotherSave(t) || entryExists(t.target))
                return FileState::changed;
            return FileState::gone;
        }
        throw failure(errnoText(error));
    }
    if (!takenOutIsAsKnown(out, known)) {
        // Someone else's file: it goes back as it was. Where yet another
        // copy has taken its place meanwhile, it is kept beside the
        // document under a name of its own, never removed.
        if (putInEmptyPlace(out, target) != 0) {
            const QString kept = distinctStampedPath(t.folder, QFileInfo(t.target).completeBaseName()
                                                         + QStringLiteral(" - kept from a save conflict - "),
                                                     QStringLiteral(".rurozu"), QDateTime::currentDateTime());
            ::rename(out.constData(), QFile::encodeName(kept).constData());
        }
        syncFolderOf(t.folder, failure);
        return FileState::changed;
    }
    const int putIn = putInEmptyPlace(copy.temporary, target);
    if (putIn == 0) {
        ::unlink(out.constData());
        syncFolderOf(t.folder, failure);
        return FileState::asKnown;
    }
    if (putIn == EEXIST) {
        // Another writer's copy took the place while the file was out: it
        // stays, and the file taken out, which it replaced, goes.
        ::unlink(out.constData());
        syncFolderOf(t.folder, failure);
        return FileState::changed;
    }
    // The copy could not be put in: the file goes back where it was.
    if (putInEmptyPlace(out, target) == EEXIST)
        ::unlink(out.constData());
    throw failure(errnoText(putIn));
}

std::function<Error(const QString&)> failureFor(const QString& path)
{
    return [path](const QString& reason) {
        return Error(QStringLiteral("Could not write the file."),
                     QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
}

} // namespace
} // namespace file_writing

void writeFileAtomically(const QString& path, const FileBytes& bytes, FileAccess access,
                         const std::function<void()>& beforeReplace)
{
    using namespace file_writing;
    const auto failure = failureFor(path);
    const Target t = targetOf(path, access, failure, bytes.size());
    const WrittenCopy copy = writeNewCopy(t.folder, t.fileName, bytes, t.mode, failure);
    bool temporaryLeft = true;
    const auto cleanUp = qScopeGuard([&] {
        if (temporaryLeft)
            ::unlink(copy.temporary.constData());
    });
    if (beforeReplace)
        beforeReplace();
    if (::rename(copy.temporary.constData(), QFile::encodeName(t.target).constData()) != 0)
        throw failure(errnoText(errno));
    temporaryLeft = false;
    syncFolderOf(t.folder, failure);
}

FileState replaceFileIfAsKnown(const QString& path, const FileBytes& bytes, FileAccess access, const FileStamp& known)
{
    using namespace file_writing;
    const auto failure = failureFor(path);
    // The caller looks at the file before it encodes the document; what
    // counts is the look as the copy takes the file's place.
    const Target t = targetOf(path, access, failure, bytes.size());
    const WrittenCopy copy = writeNewCopy(t.folder, t.fileName, bytes, t.mode, failure);
    bool temporaryLeft = true;
    const auto cleanUp = qScopeGuard([&] {
        if (temporaryLeft)
            ::unlink(copy.temporary.constData());
    });
    const QByteArray target = QFile::encodeName(t.target);
    // The copy and the file trade places in one step, and the file taken out
    // is then looked at: another writer can slip in between a check and a
    // rename, but not into the exchange. A file taken out that is not the one
    // this store last read or wrote goes back, and the save is a conflict.
    if (exchangeFiles(copy.temporary, target) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return FileState::gone;
        if (!exchangeUnsupported(error))
            throw failure(errnoText(error));
        const FileState state = replaceByTakingOut(t, copy, known, failure);
        temporaryLeft = false;
        return state;
    }
    if (takenOutIsAsKnown(copy.temporary, known)) {
        // The name now holds the old file, which is done with.
        ::unlink(copy.temporary.constData());
        temporaryLeft = false;
        syncFolderOf(t.folder, failure);
        return FileState::asKnown;
    }
    // Put back. Another writer may have exchanged in the meantime: what comes
    // out is then theirs and goes back in turn, until this store's own copy
    // is out again.
    for (int attempt = 0; attempt < 16; ++attempt) {
        if (exchangeFiles(copy.temporary, target) != 0)
            break;
        struct stat out {};
        if (::stat(copy.temporary.constData(), &out) == 0 && quint64(out.st_dev) == copy.device
            && quint64(out.st_ino) == copy.inode)
            return FileState::changed;
    }
    // Someone else's file that could not be put back is kept beside the
    // document under a name of its own, never removed.
    temporaryLeft = false;
    const QString kept = distinctStampedPath(t.folder, QFileInfo(t.target).completeBaseName()
                                                 + QStringLiteral(" - kept from a save conflict - "),
                                             QStringLiteral(".rurozu"), QDateTime::currentDateTime());
    ::rename(copy.temporary.constData(), QFile::encodeName(kept).constData());
    return FileState::changed;
}
void writePrivateFileAtomically(const QString& path, const FileBytes& bytes)
{
    writeFileAtomically(path, bytes, FileAccess::ownerOnly);
}

} // namespace qvl
