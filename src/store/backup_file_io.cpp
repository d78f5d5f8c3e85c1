#include "store/backup_file_io.h"

#include "platform/error.h"
#include "store/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QScopeGuard>
#include <QStringList>
#include <QSysInfo>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/statfs.h>
#include <pwd.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

namespace qvl {

namespace {

Error readError(const QString& path, const QString& reason)
{
    return Error(QStringLiteral("Could not read the file."),
                 QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
}

Error tooLarge(const QString& path)
{
    return readError(path, QStringLiteral("the file is too large."));
}

// Memory the kernel hands out page by page costs a fault and a clearing per
// 4 KiB the first time it is written, which for a large database is a good
// part of reading it. Asking for huge pages over the buffer, which is filled
// to its end anyway, cuts that cost; where they are not available the advice
// changes nothing.
void preferHugePages(char* data, qint64 size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (size < qint64(4 * hugePage))
        return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + std::uintptr_t(size)) & ~(hugePage - 1);
    if (end > begin)
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    Q_UNUSED(data);
    Q_UNUSED(size);
#endif
}

} // namespace

namespace backup_file_io {
namespace {

qint64 nanoseconds(const struct timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + qint64(t.tv_nsec);
}

void fillStamp(FileStamp& stamp, const struct stat& st)
{
    stamp.size = qint64(st.st_size);
    stamp.modifiedNs = nanoseconds(st.st_mtim);
    stamp.changedNs = nanoseconds(st.st_ctim);
    stamp.device = quint64(st.st_dev);
    stamp.inode = quint64(st.st_ino);
}

// How finely the file system holding `path` records modification times, as
// far as can be known. Local file systems that keep nanoseconds step with
// the kernel's clock tick (a few milliseconds; the bound leaves room for the
// tick to lag our clock) unless this file's times are whole seconds, as on
// file systems made with small inodes; FAT and exFAT keep two seconds. A
// network or user-space file system takes its times from a server whose
// clock and steps are its own: unknown.
std::optional<qint64> timestampResolutionNs(const QString& path, const struct stat& st)
{
    constexpr qint64 tick = 50'000'000;
    constexpr qint64 twoSeconds = 2'000'000'000;
    struct statfs fs {};
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return std::nullopt;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0xEF53:     // ext2, ext3, ext4
    case 0x58465342: // XFS
    case 0x9123683E: // Btrfs
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0xF2F52010: // F2FS
    case 0x2FC12FC1: // ZFS
    case 0xCA451A4E: // bcachefs
    case 0x794C7630: // overlayfs
        if (st.st_mtim.tv_nsec == 0 && st.st_ctim.tv_nsec == 0)
            return twoSeconds;
        return tick;
    case 0x4D44:     // FAT
    case 0x2011BAB0: // exFAT
        return twoSeconds;
    default:
        return std::nullopt;
    }
}

// Large files are read and hashed in pieces of this size on several
// threads: copying a database of 100 MB out of the system's cache and
// faulting in its memory is otherwise a good part of opening it, on one
// core while the others wait for the bytes.
constexpr qint64 pieceBytes = qint64(8) << 20;

// Runs `work(piece)` for every piece in [0, pieces), on the calling thread
// and a few others. `work` must not throw.
void forEachPiece(qint64 pieces, const std::function<void(qint64)>& work)
{
    std::atomic<qint64> next{0};
    const auto run = [&] {
        for (qint64 i = next.fetch_add(1); i < pieces; i = next.fetch_add(1))
            work(i);
    };
    const qint64 helpers = std::min<qint64>(pieces, std::max(1, QThread::idealThreadCount() - 1)) - 1;
    std::vector<std::thread> threads;
    for (qint64 i = 0; i < helpers; ++i) {
        try {
            threads.emplace_back(run);
        } catch (const std::system_error&) {
            break; // the threads already started and this one do the rest
        }
    }
    run();
    for (std::thread& thread : threads)
        thread.join();
}

// Fills `into` from the file's first `size` bytes, piece by piece; the
// number of bytes read from the start without a gap (less than `size` when
// the file shrank), or -1 with errno set.
qint64 readPieces(int descriptor, char* into, qint64 size)
{
    const qint64 pieces = (size + pieceBytes - 1) / pieceBytes;
    std::vector<qint64> got(static_cast<size_t>(pieces), 0);
    std::atomic<int> failure{0};
    forEachPiece(pieces, [&](qint64 piece) {
        const qint64 begin = piece * pieceBytes;
        const qint64 end = std::min(size, begin + pieceBytes);
        qint64 at = begin;
        while (at < end) {
            const ssize_t n = ::pread(descriptor, into + at, size_t(end - at), off_t(at));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                failure.store(errno);
                break;
            }
            if (n == 0)
                break; // the file shrank while it was read
            at += n;
        }
        got[size_t(piece)] = at - begin;
    });
    if (const int error = failure.load()) {
        errno = error;
        return -1;
    }
    qint64 filled = 0;
    for (qint64 piece = 0; piece < pieces; ++piece) {
        filled += got[size_t(piece)];
        if (got[size_t(piece)] < std::min(size, (piece + 1) * pieceBytes) - piece * pieceBytes)
            break;
    }
    return filled;
}

} // namespace
} // namespace backup_file_io

size_t contentHash(const QByteArray& bytes)
{
    using backup_file_io::pieceBytes;
    const qint64 size = bytes.size();
    if (size <= pieceBytes)
        return qHashBits(bytes.constData(), size_t(size));
    // The hash of each piece, then of those hashes: the same bytes always
    // give the same value, and the pieces are hashed on several cores.
    const qint64 pieces = (size + pieceBytes - 1) / pieceBytes;
    std::vector<size_t> hashes(static_cast<size_t>(pieces), 0);
    backup_file_io::forEachPiece(pieces, [&](qint64 piece) {
        const qint64 begin = piece * pieceBytes;
        hashes[size_t(piece)] = qHashBits(bytes.constData() + begin, size_t(std::min(size, begin + pieceBytes) - begin));
    });
    return qHashBits(hashes.data(), hashes.size() * sizeof(size_t), size_t(size));
}

QByteArray readFileBounded(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw readError(path, file.errorString());
    qint64 size = file.size();
    if (size > maxBytes)
        throw readError(path, QStringLiteral("the file is too large (%1 bytes).").arg(size));

    // The size the file has now is read in chunks into memory of exactly that
    // size; what a growing file adds later is read in small pieces and
    // refused past the limit.
    constexpr qint64 chunkBytes = qint64(1) << 20;
    QByteArray bytes(qsizetype(std::max<qint64>(size, 0)), Qt::Uninitialized);
    preferHugePages(bytes.data(), size);
    qint64 filled = 0;
    if (size > 2 * backup_file_io::pieceBytes) {
        filled = backup_file_io::readPieces(file.handle(), bytes.data(), size);
        if (filled < 0)
            throw readError(path, QString::fromLocal8Bit(std::strerror(errno)));
        // The pieces leave the file's position alone: what follows is read
        // from where they ended.
        if (!file.seek(filled))
            throw readError(path, file.errorString());
        size = filled;
    }
    while (filled < size) {
        const qint64 got = file.read(bytes.data() + filled, std::min(chunkBytes, size - filled));
        if (got < 0)
            throw readError(path, file.errorString());
        if (got == 0)
            break; // the file shrank while it was read
        filled += got;
    }
    bytes.truncate(qsizetype(filled));
    char extra[16 * 1024];
    for (;;) {
        const qint64 got = file.read(extra, qint64(sizeof extra));
        if (got < 0)
            throw readError(path, file.errorString());
        if (got == 0)
            break;
        if (got > maxBytes - qint64(bytes.size()))
            throw tooLarge(path);
        bytes.append(extra, qsizetype(got));
    }
    return bytes;
}

namespace backup_file_io {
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
} // namespace backup_file_io

void setFileSyncForTests(FileSyncFunction sync)
{
    backup_file_io::testSync.store(sync);
}

void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access,
                         const std::function<void()>& beforeReplace)
{
    using namespace backup_file_io;
    // A file-size limit would otherwise end the program, and its unsaved
    // edits with it, in the middle of a save; ignored, it makes the write
    // fail, which is told like a full disk.
    static std::once_flag ignoreFileSizeSignal;
    std::call_once(ignoreFileSizeSignal, [] { ::signal(SIGXFSZ, SIG_IGN); });

    const auto failure = [&](const QString& reason) {
        return Error(QStringLiteral("Could not write the file."),
                     QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (access == FileAccess::ownerOnly && isSymbolicLink(path))
        throw failure(QStringLiteral("a symbolic link stands in the file's place; Quorvel does not write a team's data "
                                     "through links."));
    const QString target = writeTarget(path);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    struct stat existing {};
    const bool replacing = ::stat(QFile::encodeName(target).constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    // The new copy is written beside the old one, which stays whole until
    // the new one is complete: the disk needs room for both.
    if (const std::optional<qint64> room = freeBytes(folder); room && *room < bytes.size()) {
        throw failure(QStringLiteral("there is not enough room on the disk. Saving needs %1 for the new copy, "
                                     "which is written beside the old one until it is complete; %2 %3 free. "
                                     "Make room, or save to another disk.")
                          .arg(byteCount(bytes.size()), byteCount(*room),
                               *room == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    }

    QByteArray temporary = QFile::encodeName(folder + QLatin1Char('/') + targetInfo.fileName()) + ".XXXXXX";
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw failure(errnoText(errno));
    bool temporaryLeft = true;
    bool open = true;
    const auto cleanUp = qScopeGuard([&] {
        if (open)
            ::close(descriptor);
        if (temporaryLeft)
            ::unlink(temporary.constData());
    });
    // A file that is replaced keeps its permissions (the user may have shared
    // it on purpose); set on the temporary file, so that the data is never
    // readable by others, not even for a moment.
    const mode_t mode = access == FileAccess::keepExisting && replacing ? (existing.st_mode & 07777) : (S_IRUSR | S_IWUSR);
    if (::fchmod(descriptor, mode) != 0)
        throw failure(errnoText(errno));

    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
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
    }
    // Renamed before its bytes are on the disk, the new name could point at
    // an empty or partial file after a power cut: the old file is replaced
    // only by a copy the disk has confirmed.
    if (syncData(descriptor) != 0)
        throw failure(QStringLiteral("the disk did not confirm that the new copy was written (%1). The file is kept as "
                                     "it was.")
                          .arg(errnoText(errno)));
    open = false;
    if (::close(descriptor) != 0)
        throw failure(errnoText(errno));
    if (beforeReplace)
        beforeReplace();
    if (::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        throw failure(errnoText(errno));
    temporaryLeft = false;
    // The rename itself is on the disk only once the folder is: until then a
    // power cut can bring the old file back after a save was reported done.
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

FileStamp stampOfFile(const QString& path, const QByteArray& bytes)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    FileStamp stamp;
    stamp.path = path;
    stamp.hash = contentHash(bytes);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp; // nothing to compare with: any file found later is read
    backup_file_io::fillStamp(stamp, st);
    const std::optional<qint64> resolution = backup_file_io::timestampResolutionNs(path, st);
    stamp.timesMayHideAWrite = !resolution || now - stamp.modifiedNs < *resolution;
    return stamp;
}

std::optional<FileStamp> SharedFileStamp::get(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    if (m_stamp && m_stamp->path == path)
        return m_stamp;
    return std::nullopt;
}

void SharedFileStamp::set(std::optional<FileStamp> stamp)
{
    const std::lock_guard lock(m_mutex);
    m_stamp = std::move(stamp);
}

void SharedFileStamp::setWritten(const FileStamp& stamp)
{
    const std::lock_guard lock(m_mutex);
    if (!m_stamp || m_stamp->path == stamp.path)
        m_stamp = stamp;
}

bool fileChangedSince(const FileStamp& stamp, qint64 maxBytes)
{
    return fileStateSince(stamp, maxBytes) == FileState::changed;
}

FileState fileStateSince(const FileStamp& stamp, qint64 maxBytes)
{
    struct stat st {};
    if (::stat(QFile::encodeName(stamp.path).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileState::gone : FileState::asKnown;
    FileStamp now = stamp;
    backup_file_io::fillStamp(now, st);
    if (now == stamp && !stamp.timesMayHideAWrite)
        return FileState::asKnown;
    try {
        const QByteArray bytes = readFileBounded(stamp.path, maxBytes);
        // The bytes decide: a stamp taken when the file could not be looked
        // at has no size of its own.
        return contentHash(bytes) != stamp.hash ? FileState::changed : FileState::asKnown;
    } catch (const Error&) {
        return FileState::asKnown;
    }
}

void writePrivateFileAtomically(const QString& path, const QByteArray& bytes)
{
    writeFileAtomically(path, bytes, FileAccess::ownerOnly);
}

void writeIntoStoreFolder(const QString& path, const QByteArray& bytes)
{
    requireUsableFolder(QFileInfo(path).absolutePath());
    writePrivateFileAtomically(path, bytes);
}

QString backupTimeStamp(const QDateTime& moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString utcDescription(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000");
}

QString cutToUtf8Bytes(const QString& text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        qsizetype units = 1;
        qsizetype length = 3;
        if (c.unicode() < 0x80) {
            length = 1;
        } else if (c.unicode() < 0x800) {
            length = 2;
        } else if (c.isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate()) {
            units = 2;
            length = 4;
        }
        // A lone surrogate is written as the three bytes of U+FFFD.
        if (bytes + length > maxBytes)
            break;
        bytes += length;
        end += units;
    }
    return text.left(end);
}

QString distinctStampedPath(const QString& folder, const QString& givenPrefix, const QString& suffix,
                            const QDateTime& moment)
{
    const qsizetype fixedBytes = backupTimeStamp(moment).toUtf8().size() + suffix.toUtf8().size();
    const QString prefix = cutToUtf8Bytes(givenPrefix, std::max<qsizetype>(maxFileNameBytes - fixedBytes, 0));
    QDateTime when = moment;
    // Bounded: a folder holding an hour of names for one second is not worth
    // waiting on; the last candidate is then used as it is.
    for (int i = 0; i < 3600; ++i) {
        const QString path = folder + QLatin1Char('/') + prefix + backupTimeStamp(when) + suffix;
        if (!entryExists(path))
            return path;
        when = when.addSecs(1);
    }
    return folder + QLatin1Char('/') + prefix + backupTimeStamp(when) + suffix;
}

namespace backup_file_io {
namespace {

// The lock file names its holder in four lines: user, computer, process,
// and the moment it was taken. At most a few hundred bytes are read.
constexpr qint64 maxLockFileBytes = 4096;

std::atomic<bool> lockingEnabled{true};

QString userName()
{
    if (const passwd* entry = ::getpwuid(::geteuid()); entry && entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

std::optional<DocumentLockHolder> readHolder(int descriptor)
{
    char buffer[maxLockFileBytes];
    const ssize_t n = ::pread(descriptor, buffer, sizeof buffer, 0);
    if (n <= 0)
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(buffer, qsizetype(n)).split(QLatin1Char('\n'));
    if (lines.size() < 4)
        return std::nullopt;
    DocumentLockHolder holder;
    holder.user = lines.at(0).left(256);
    holder.host = lines.at(1).left(256);
    holder.processID = lines.at(2).toLongLong();
    holder.since = QDateTime::fromString(lines.at(3), Qt::ISODate);
    if (holder.user.isEmpty() && holder.host.isEmpty())
        return std::nullopt;
    return holder;
}

bool sameFile(int descriptor, const QString& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(descriptor, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace
} // namespace backup_file_io

QString DocumentLockHolder::description() const
{
    if (user.isEmpty() && host.isEmpty())
        return QStringLiteral("another program");
    QString text = user.isEmpty() ? QStringLiteral("someone") : user;
    if (!host.isEmpty())
        text += QStringLiteral(" on ") + host;
    if (since.isValid())
        text += QStringLiteral(" (since %1)").arg(since.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return text;
}

QString DocumentLock::lockFilePath(const QString& documentPath)
{
    const QFileInfo info(documentPath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

DocumentLock::DocumentLock(QString documentPath, QString lockPath, int descriptor)
    : m_documentPath(std::move(documentPath)), m_lockPath(std::move(lockPath)), m_descriptor(descriptor)
{
}

DocumentLock::~DocumentLock()
{
    // Removed while still held: a program that opened the file meanwhile
    // finds, once it gets the lock, that the file it holds is no longer the
    // one of that name, and takes the lock again.
    if (backup_file_io::sameFile(m_descriptor, m_lockPath))
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_descriptor);
}

void DocumentLock::setLockingForTests(bool enabled)
{
    backup_file_io::lockingEnabled.store(enabled);
}

DocumentLock::Attempt DocumentLock::take(const QString& documentPath, bool overNote)
{
    using namespace backup_file_io;
    if (!lockingEnabled.load())
        return {};
    const QString lockPath = lockFilePath(documentPath);
    const QByteArray native = QFile::encodeName(lockPath);
    const QString host = QSysInfo::machineHostName();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Readable by others, so that another account is told who has it.
        int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        const bool writable = descriptor >= 0;
        if (descriptor < 0)
            descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            return {};
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            Attempt held;
            held.heldBy = readHolder(descriptor).value_or(DocumentLockHolder{});
            ::close(descriptor);
            return held;
        }
        if (!sameFile(descriptor, lockPath)) {
            ::close(descriptor);
            continue; // released and removed meanwhile: taken afresh
        }
        // A holder on another computer whose lock this folder's server does
        // not pass on: its file is all there is to go by.
        if (const std::optional<DocumentLockHolder> named = readHolder(descriptor);
            !overNote && named && !named->host.isEmpty() && named->host != host) {
            ::close(descriptor);
            Attempt held;
            held.heldBy = named;
            held.heldByNoteOnly = true;
            return held;
        }
        if (writable) {
            const QByteArray text = (userName() + QLatin1Char('\n') + host + QLatin1Char('\n')
                                     + QString::number(::getpid()) + QLatin1Char('\n')
                                     + QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char('\n'))
                                        .toUtf8();
            if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, text.constData(), size_t(text.size()), 0) < 0) {
                // The lock is held all the same; only its note is missing.
            }
        }
        Attempt taken;
        taken.lock.reset(new DocumentLock(documentPath, lockPath, descriptor));
        return taken;
    }
    return {};
}

} // namespace qvl
