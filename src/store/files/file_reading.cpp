// Reading files whole and bounded in size, their content hashes, and the
// stamps that tell whether a file changed since it was read or written.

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

namespace file_reading {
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
    const auto startUpTo = [&](qint64 count) {
        while (qint64(threads.size()) < count && next.load() < pieces) {
            try {
                threads.emplace_back(run);
            } catch (const std::system_error&) {
                return false; // the threads already started and this one do the rest
            }
        }
        return true;
    };
    // While a starting window holds helpers back, only those the idle cores
    // allow help this thread, the rest once they are let go.
    bool canStart = startUpTo(qint64(first_frame_hold::helpersAllowed(size_t(helpers))));
    while (canStart && qint64(threads.size()) < helpers && first_frame_hold::held()) {
        const qint64 i = next.fetch_add(1);
        if (i >= pieces)
            break;
        work(i);
        canStart = startUpTo(qint64(first_frame_hold::helpersAllowed(size_t(helpers))));
    }
    if (canStart)
        startUpTo(helpers);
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
} // namespace file_reading

namespace file_reading {
namespace {

// The content is hashed in blocks of this size, and then the blocks' hashes:
// a block is small enough to be copied when it straddles two parts of bytes
// being written, so a file's hash is the same whether its bytes are one
// block or the parts they were encoded in.
constexpr qint64 hashBlockBytes = qint64(64) << 10;

// The bytes of [begin, end) of the content, in one run: in place where they
// are, else copied into `scratch`.
using BytesOfRange = std::function<const char*(qint64 begin, qint64 end, std::vector<char>& scratch)>;

size_t hashInBlocks(qint64 size, const BytesOfRange& bytesOf)
{
    std::vector<char> scratch;
    if (size <= hashBlockBytes)
        return qHashBits(size == 0 ? "" : bytesOf(0, size, scratch), size_t(size));
    // The blocks of each piece are hashed on several cores.
    const qint64 blocks = (size + hashBlockBytes - 1) / hashBlockBytes;
    const qint64 blocksPerPiece = pieceBytes / hashBlockBytes;
    std::vector<size_t> hashes(static_cast<size_t>(blocks), 0);
    forEachPiece((blocks + blocksPerPiece - 1) / blocksPerPiece, [&](qint64 piece) {
        std::vector<char> own;
        const qint64 last = std::min(blocks, (piece + 1) * blocksPerPiece);
        for (qint64 block = piece * blocksPerPiece; block < last; ++block) {
            const qint64 begin = block * hashBlockBytes;
            const qint64 end = std::min(size, begin + hashBlockBytes);
            hashes[size_t(block)] = qHashBits(bytesOf(begin, end, own), size_t(end - begin));
        }
    });
    return qHashBits(hashes.data(), hashes.size() * sizeof(size_t), size_t(size));
}

} // namespace
} // namespace file_reading

size_t contentHash(const QByteArray& bytes)
{
    return file_reading::hashInBlocks(bytes.size(), [&](qint64 begin, qint64, std::vector<char>&) {
        return bytes.constData() + begin;
    });
}

size_t contentHash(const FileBytes& bytes)
{
    const std::vector<QByteArray>& parts = bytes.parts();
    if (parts.size() == 1)
        return contentHash(parts.front());
    // Where each part starts in the content.
    std::vector<qint64> starts;
    starts.reserve(parts.size());
    qint64 at = 0;
    for (const QByteArray& part : parts) {
        starts.push_back(at);
        at += part.size();
    }
    return file_reading::hashInBlocks(bytes.size(), [&](qint64 begin, qint64 end, std::vector<char>& scratch) {
        size_t part = size_t(std::upper_bound(starts.begin(), starts.end(), begin) - starts.begin()) - 1;
        const qint64 offset = begin - starts[part];
        if (end - begin <= parts[part].size() - offset)
            return parts[part].constData() + offset;
        scratch.resize(size_t(end - begin));
        qint64 copied = 0;
        qint64 from = offset;
        while (copied < end - begin) {
            const qint64 n = std::min(end - begin - copied, parts[part].size() - from);
            std::memcpy(scratch.data() + copied, parts[part].constData() + from, size_t(n));
            copied += n;
            ++part;
            from = 0;
        }
        return const_cast<const char*>(scratch.data());
    });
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
    qint64 filled = 0;
    // Huge pages only for a file read on one thread: read in pieces, the
    // faults of small pages are spread over the cores, while a huge page can
    // make the kernel compact memory first, which held up every thread of
    // the process (the window's first frame among them) for tens of
    // milliseconds on a machine whose memory was fragmented.
    if (size <= 2 * file_reading::pieceBytes)
        preferHugePages(bytes.data(), size);
    if (size > 2 * file_reading::pieceBytes) {
        filled = file_reading::readPieces(file.handle(), bytes.data(), size);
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
FileStamp stampOfFile(const QString& path, const FileBytes& bytes)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    FileStamp stamp;
    stamp.path = path;
    stamp.hash = contentHash(bytes);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return stamp; // nothing to compare with: any file found later is read
    file_reading::fillStamp(stamp, st);
    const std::optional<qint64> resolution = file_reading::timestampResolutionNs(path, st);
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
    file_reading::fillStamp(now, st);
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
} // namespace qvl
