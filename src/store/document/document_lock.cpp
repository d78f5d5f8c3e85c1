#include "store/document/document_lock.h"

#include "platform/error.h"
#include "store/files/backup_file_io.h"
#include "store/files/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QRandomGenerator>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvl {

namespace document_lock {
namespace {

// The lock file names its holder in four lines: user, computer, process,
// and the moment it was taken. At most a few hundred bytes are read.
constexpr qint64 maxLockFileBytes = 4096;

std::atomic<bool> lockingEnabled{true};
std::atomic<DocumentLock::LockFunction> testLockCall{nullptr};

int lockCall(int descriptor, int operation)
{
    if (DocumentLock::LockFunction call = testLockCall.load())
        return call(descriptor, operation);
    return ::flock(descriptor, operation);
}

// The name of a process's program, as the system keeps it; empty when it
// cannot be read.
QByteArray programNameOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64).trimmed();
}

// Whether the program a note of this computer names still runs: its process
// exists and, where the system says, runs the same program as this one (a
// process ID is given again to other programs once its own has ended).
bool noteHolderRunning(qint64 pid)
{
    if (!isProcessRunning(pid))
        return false;
    if (pid == ::getpid())
        return true;
    const QByteArray theirs = programNameOf(pid);
    const QByteArray ours = programNameOf(::getpid());
    return theirs.isEmpty() || ours.isEmpty() || theirs == ours;
}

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

bool writeAll(int descriptor, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// Makes the lock file holding `note`, only where there is none: 0 when
// made, EEXIST when there is one, else why it could not be made. The note is
// written first and the file then given its name, so that nobody finds the
// lock file without its note; a file system without links gets the file
// made exclusively and the note written after.
int claimLockFile(const QByteArray& lockPath, const QByteArray& folder, const QByteArray& note)
{
    int descriptor = -1;
    QByteArray named;
#ifdef O_TMPFILE
    descriptor = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
#endif
    if (descriptor < 0) {
        named = lockPath + ".qvlnew-" + QByteArray::number(::getpid()) + '-'
            + QByteArray::number(QRandomGenerator::global()->generate());
        descriptor = ::open(named.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (descriptor < 0)
            return errno;
    }
    // Readable by others, so that another account is told who has it.
    ::fchmod(descriptor, 0644);
    const bool written = writeAll(descriptor, note);
    int result = EIO;
    if (written) {
        if (named.isEmpty()) {
            const QByteArray procPath = "/proc/self/fd/" + QByteArray::number(descriptor);
            result = ::linkat(AT_FDCWD, procPath.constData(), AT_FDCWD, lockPath.constData(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
        } else {
            result = ::link(named.constData(), lockPath.constData()) == 0 ? 0 : errno;
        }
    }
    ::close(descriptor);
    if (!named.isEmpty())
        ::unlink(named.constData());
    if (result == 0 || result == EEXIST)
        return result;
    const int made = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (made < 0)
        return errno;
    ::fchmod(made, 0644);
    writeAll(made, note);
    ::close(made);
    return 0;
}

// Removes the lock file while it is the one open as `descriptor` and holds
// `note`.
void removeIfOurs(int descriptor, const QString& lockPath, const QByteArray& note)
{
    QByteArray now(note.size() + 1, Qt::Uninitialized);
    const ssize_t n = ::pread(descriptor, now.data(), size_t(now.size()), 0);
    if (sameFile(descriptor, lockPath) && n == note.size() && now.left(qsizetype(n)) == note)
        ::unlink(QFile::encodeName(lockPath).constData());
}

} // namespace
} // namespace document_lock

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
    // Every path to one file (a link to it, a link to its folder) leads to
    // the one lock file beside the file itself.
    const QFileInfo given(documentPath);
    QString real = given.canonicalFilePath();
    if (real.isEmpty()) {
        const QString folder = QFileInfo(given.absolutePath()).canonicalFilePath();
        real = (folder.isEmpty() ? given.absolutePath() : folder) + QLatin1Char('/') + given.fileName();
    }
    const QFileInfo info(real);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

DocumentLock::DocumentLock(QString documentPath, QString lockPath, int descriptor, QByteArray note, bool noteOnly)
    : m_documentPath(std::move(documentPath)), m_lockPath(std::move(lockPath)), m_descriptor(descriptor),
      m_note(std::move(note)), m_noteOnly(noteOnly)
{
}

DocumentLock::~DocumentLock()
{
    // Removed while still held: a program that opened the file meanwhile
    // finds, once it gets the lock, that the file it holds is no longer the
    // one of that name, and takes the lock again. Where the note is the only
    // guard, it is removed only while it is still this program's: one that
    // took the file over meanwhile keeps its own.
    bool ours = document_lock::sameFile(m_descriptor, m_lockPath);
    if (ours && m_noteOnly) {
        QByteArray now(int(m_note.size()) + 1, Qt::Uninitialized);
        const ssize_t n = ::pread(m_descriptor, now.data(), size_t(now.size()), 0);
        ours = n == m_note.size() && now.left(qsizetype(n)) == m_note;
    }
    if (ours)
        ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_descriptor);
}

void DocumentLock::setLockingForTests(bool enabled)
{
    document_lock::lockingEnabled.store(enabled);
}

void DocumentLock::setLockCallForTests(LockFunction call)
{
    document_lock::testLockCall.store(call);
}

DocumentLock::Attempt DocumentLock::take(const QString& documentPath, bool overNote)
{
    using namespace document_lock;
    if (!lockingEnabled.load())
        return {};
    const QString lockPath = lockFilePath(documentPath);
    const QByteArray native = QFile::encodeName(lockPath);
    const QByteArray folder = QFile::encodeName(QFileInfo(lockPath).absolutePath());
    const QString host = QSysInfo::machineHostName();
    const QByteArray text = (userName() + QLatin1Char('\n') + host + QLatin1Char('\n') + QString::number(::getpid())
                             + QLatin1Char('\n') + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)
                             + QLatin1Char('\n'))
                                .toUtf8();
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The lock file is made with this program's note in one step that
        // fails when there is one already: of two programs that reach the
        // file by different paths (a user-space view of the folder, whose
        // locks are its own), only one makes it.
        const int claim = claimLockFile(native, folder, text);
        const bool created = claim == 0;
        if (!created && claim != EEXIST && !entryExists(lockPath))
            return {}; // the folder takes no lock file (read-only, say)
        const int descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0) {
            if (errno == ENOENT)
                continue; // released meanwhile: claimed afresh
            return {};
        }
        // Only "held" means that another program has the file. Any other
        // failure (a network folder whose lock service is not running, a
        // file system that keeps no locks) means the folder takes none: the
        // note in the lock file is then the guard.
        bool noteOnly = false;
        if (lockCall(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                Attempt held;
                held.heldBy = readHolder(descriptor).value_or(DocumentLockHolder{});
                if (created) {
                    // Another program locked the file just made: a lock
                    // file naming this program must not stay behind.
                    held.heldBy = DocumentLockHolder{};
                    removeIfOurs(descriptor, lockPath, text);
                }
                ::close(descriptor);
                return held;
            }
            noteOnly = true;
        }
        if (!sameFile(descriptor, lockPath)) {
            ::close(descriptor);
            continue; // released and removed meanwhile: taken afresh
        }
        const auto taken = [&] {
            Attempt result;
            result.lock.reset(new DocumentLock(documentPath, lockPath, descriptor, text, noteOnly));
            result.folderTakesNoLock = noteOnly;
            return result;
        };
        if (created)
            return taken();
        if (const std::optional<DocumentLockHolder> named = readHolder(descriptor); !overNote && named) {
            const bool otherComputer = !named->host.isEmpty() && named->host != host;
            // A holder on another computer whose lock this folder's server
            // does not pass on: its file is all there is to go by. A holder
            // on this computer is asked about while its program still runs,
            // even where the lock was granted: the lock may be one of a view
            // of the folder whose locks are its own. A note left by a program
            // that has ended is taken over without a question.
            if (otherComputer || noteHolderRunning(named->processID)) {
                ::close(descriptor);
                Attempt held;
                held.heldBy = named;
                held.heldByNoteOnly = otherComputer;
                return held;
            }
        }
        if (claim != EEXIST) {
            // A folder that takes no new file: the lock file of a program
            // that has ended is held as it is (nothing could be saved here
            // anyway).
            return taken();
        }
        // The note's holder has ended (or is taken over): its lock file is
        // moved out of the way, by a rename that only one program can make
        // of this very file, and the claim is made afresh. Moved out by
        // mistake, a new holder's lock file goes back.
        const QByteArray out = native + ".qvlold-" + QByteArray::number(::getpid()) + '-'
            + QByteArray::number(QRandomGenerator::global()->generate());
        if (::rename(native.constData(), out.constData()) == 0) {
            if (!sameFile(descriptor, QFile::decodeName(out)))
                ::link(out.constData(), native.constData());
            ::unlink(out.constData());
        }
        ::close(descriptor);
        // Taken over once: a note found next is of a program that claimed
        // the file meanwhile.
        overNote = false;
    }
    return {};
}

} // namespace qvl
