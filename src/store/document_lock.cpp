#include "store/document_lock.h"

#include "platform/error.h"
#include "store/backup_file_io.h"
#include "store/file_utils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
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
    const QFileInfo info(documentPath);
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
    const QString host = QSysInfo::machineHostName();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Readable by others, so that another account is told who has it.
        int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        const bool writable = descriptor >= 0;
        if (descriptor < 0)
            descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0)
            return {};
        // Only "held" means that another program has the file. Any other
        // failure (a network folder whose lock service is not running, a
        // file system that keeps no locks) means the folder takes none: the
        // note in the lock file is then the only guard.
        bool noteOnly = false;
        if (lockCall(descriptor, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                Attempt held;
                held.heldBy = readHolder(descriptor).value_or(DocumentLockHolder{});
                ::close(descriptor);
                return held;
            }
            noteOnly = true;
        }
        if (!sameFile(descriptor, lockPath)) {
            ::close(descriptor);
            continue; // released and removed meanwhile: taken afresh
        }
        if (const std::optional<DocumentLockHolder> named = readHolder(descriptor); !overNote && named) {
            const bool otherComputer = !named->host.isEmpty() && named->host != host;
            // A holder on another computer whose lock this folder's server
            // does not pass on: its file is all there is to go by. A holder
            // on this computer is asked about only where the lock could not
            // tell, and only while its program still runs: a note left by a
            // program that has ended is taken over without a question.
            if (otherComputer || (noteOnly && noteHolderRunning(named->processID))) {
                ::close(descriptor);
                Attempt held;
                held.heldBy = named;
                held.heldByNoteOnly = otherComputer;
                return held;
            }
        }
        const QByteArray text = (userName() + QLatin1Char('\n') + host + QLatin1Char('\n') + QString::number(::getpid())
                                 + QLatin1Char('\n') + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)
                                 + QLatin1Char('\n'))
                                    .toUtf8();
        if (writable) {
            if (::ftruncate(descriptor, 0) != 0 || ::pwrite(descriptor, text.constData(), size_t(text.size()), 0) < 0) {
                // The lock is held all the same; only its note is missing.
            }
        }
        Attempt taken;
        taken.lock.reset(new DocumentLock(documentPath, lockPath, descriptor, text, noteOnly));
        taken.folderTakesNoLock = noteOnly;
        return taken;
    }
    return {};
}

} // namespace qvl
