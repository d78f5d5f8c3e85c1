#include "store/backup_file_io.h"

#include "platform/error.h"
#include "store/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <QSaveFile>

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
#include <sys/stat.h>
#include <sys/statfs.h>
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

void writeFileAtomically(const QString& path, const QByteArray& bytes, FileAccess access)
{
    const auto failure = [&](const QString& reason) {
        return Error(QStringLiteral("Could not write the file."),
                     QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), reason));
    };
    if (access == FileAccess::ownerOnly && isSymbolicLink(path))
        throw failure(QStringLiteral("a symbolic link stands in the file's place; Quorvel does not write a team's data "
                                     "through links."));
    // A file that is replaced keeps its permissions; Qt gives the temporary
    // file those of the file it replaces. A document opened through a link is
    // written to the link's target, which is the file being replaced.
    const bool replacing = isPlainFile(path) || (isSymbolicLink(path) && QFileInfo(path).isFile());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failure(file.errorString());
    if (access == FileAccess::ownerOnly || !replacing) {
        if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            file.cancelWriting();
            throw failure(reason);
        }
    }
    // A write cut short (a full disk, a file-size limit) can pass unnoticed
    // through the buffered writes; the temporary file's size on disk is
    // checked before it replaces the old one, which is then kept whole.
    const bool wrote = file.write(bytes) == bytes.size() && file.flush();
    const qint64 onDisk = file.size();
    if (!wrote || onDisk != bytes.size()) {
        const QString reason = onDisk != bytes.size()
            ? QStringLiteral("only %1 of %2 bytes could be written (the disk may be full).")
                  .arg(std::max<qint64>(onDisk, 0))
                  .arg(bytes.size())
            : file.errorString();
        file.cancelWriting();
        throw failure(reason);
    }
    if (!file.commit())
        throw failure(file.errorString());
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
    struct stat st {};
    if (::stat(QFile::encodeName(stamp.path).constData(), &st) != 0)
        return false;
    FileStamp now = stamp;
    backup_file_io::fillStamp(now, st);
    if (now == stamp && !stamp.timesMayHideAWrite)
        return false;
    try {
        const QByteArray bytes = readFileBounded(stamp.path, maxBytes);
        // The bytes decide: a stamp taken when the file could not be looked
        // at has no size of its own.
        return contentHash(bytes) != stamp.hash;
    } catch (const Error&) {
        return false;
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

} // namespace qvl
