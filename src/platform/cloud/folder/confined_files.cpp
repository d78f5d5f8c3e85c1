#include "platform/cloud/folder/confined_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace qvl::folder_cloud_store {

CloudError linkFailure(const QString& path)
{
    return failure(CloudErrorCode::internalError,
                   QStringLiteral("The sync folder holds a link where a folder or file belongs: %1").arg(path));
}

std::optional<struct stat> lstatOf(const QString& path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool isOwnPlainFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

int openNoFollow(const QString& path, int flags, mode_t mode)
{
    return ::open(QFile::encodeName(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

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
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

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

void applyAccess(int fd, mode_t mode, const SharedAccess& access)
{
    // Past the umask: the folder's own access decides. A group the user is
    // not in cannot be given, and the file stays the user's then.
    if (access.group)
        (void)::fchown(fd, uid_t(-1), *access.group);
    (void)::fchmod(fd, mode);
}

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
        if (!st)
            return;
        if (S_ISLNK(st->st_mode))
            throw linkFailure(current);
    }
}

void makeConfinedFolder(const QString& base, const QString& path, const SharedAccess& access)
{
    requireNoLinksBelow(base, path);
    QString current = base;
    const QStringList parts = path.mid(base.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QByteArray native = QFile::encodeName(current);
        if (::mkdir(native.constData(), access.folderMode) == 0) {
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

bool removeTree(const QString& path)
{
    const auto st = lstatOf(path);
    if (!st)
        return true;
    const QByteArray native = QFile::encodeName(path);
    if (!S_ISDIR(st->st_mode))
        return ::unlink(native.constData()) == 0;
    const QStringList children =
        QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    bool ok = true;
    for (const QString& child : children)
        ok = removeTree(path + QLatin1Char('/') + child) && ok;
    return ::rmdir(native.constData()) == 0 && ok;
}

std::optional<QByteArray> readBounded(const QString& path, qint64 limit)
{
    Descriptor fd(openNoFollow(path, O_RDONLY | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !isOwnPlainFile(st) || st.st_size > limit)
        return std::nullopt;
    // The size it had, then on in small steps in case it grew meanwhile.
    QByteArray bytes;
    qint64 step = std::min<qint64>(st.st_size, limit) + 1;
    for (;;) {
        const qint64 want = std::min<qint64>(step, limit + 1 - bytes.size());
        if (want <= 0)
            break;
        const qsizetype at = bytes.size();
        bytes.resize(at + want);
        const ssize_t n = ::read(fd.get(), bytes.data() + at, std::size_t(want));
        if (n < 0 && errno == EINTR) {
            bytes.resize(at);
            continue;
        }
        if (n < 0)
            return std::nullopt;
        bytes.resize(at + n);
        if (n == 0)
            break;
        step = readStep;
    }
    if (bytes.size() > limit)
        return std::nullopt;
    return bytes;
}

StagedFiles::~StagedFiles()
{
    for (const auto& [temporary, path] : m_staged)
        ::unlink(QFile::encodeName(temporary).constData());
}

void StagedFiles::stage(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + QStringLiteral(".tmp-") + QUuid::createUuid().toString(QUuid::Id128);
    Descriptor fd(openNoFollow(temporary, O_WRONLY | O_CREAT | O_EXCL, m_access.fileMode));
    bool ok = fd.valid();
    if (ok) {
        applyAccess(fd.get(), m_access.fileMode, m_access);
        ok = writeFully(fd.get(), bytes.constData(), bytes.size());
    }
    if (!ok) {
        ::unlink(QFile::encodeName(temporary).constData());
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(path));
    }
    if (!m_flushFolder)
        m_flushFolder = std::make_unique<Descriptor>(openNoFollow(QFileInfo(path).path(), O_RDONLY | O_DIRECTORY));
    m_staged.emplace_back(temporary, path);
}

void StagedFiles::publish(bool flush)
{
    if (m_staged.empty())
        return;
    if (flush && m_flushFolder && m_flushFolder->valid())
        ::syncfs(m_flushFolder->get());
    std::optional<QString> failed;
    for (const auto& [temporary, path] : m_staged) {
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
            ::unlink(QFile::encodeName(temporary).constData());
            failed = path;
        }
    }
    m_staged.clear();
    if (failed)
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(*failed));
}

void writeFile(const QString& path, const QByteArray& bytes, const SharedAccess& access, bool flush)
{
    StagedFiles files(access);
    files.stage(path, bytes);
    files.publish(flush);
}

} // namespace qvl::folder_cloud_store
