#include "platform/cloud/folder/folder_lock.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace qvl {

namespace folder_lock {
namespace {


// One lock per environment folder: a mutex for the threads of this process
// and a lock file for other programs and computers.
std::mutex& processLock(const QString& root)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::mutex>> locks;
    std::lock_guard lock(guard);
    auto& m = locks[root];
    if (!m)
        m = std::make_unique<std::mutex>();
    return *m;
}

// How long a lock may go without its holder's sign of life before it counts
// as abandoned, how often a holder gives one, and how long a call waits.
constexpr qint64 lockStaleMs = 30'000;
constexpr auto lockBeat = std::chrono::seconds(5);
constexpr qint64 lockWaitMs = 10'000;
// A wait longer than this is shown.
constexpr qint64 lockNoticeMs = 300;

// What this process last saw in another holder's lock file, and since when
// on this computer's own clock: the holder's clock is never compared with
// ours, only whether its stamp moves.
struct LockSighting {
    QByteArray content;
    QElapsedTimer since;
};

std::mutex& sightingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<QString, LockSighting>& sightings()
{
    static std::map<QString, LockSighting> map;
    return map;
}

} // namespace
} // namespace folder_lock

namespace folder_cloud_store {

FolderLock::FolderLock(const QString& root, const QString& computerID, const SharedAccess& access,
                       const FolderCloudStore::LockWaitObserver& observer)
    : m_threads(folder_lock::processLock(root)), m_folder(root + QStringLiteral("/locks")),
      m_path(m_folder + QStringLiteral("/held-") + computerID), m_access(access)
{
    m_owner = QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    const auto endWait = [&] {
        if (told && observer)
            observer(false);
    };
    while (!tryTake()) {
        if (!told && observer && waited.elapsed() > folder_lock::lockNoticeMs) {
            told = true;
            observer(true);
        }
        if (waited.elapsed() > folder_lock::lockWaitMs) {
            endWait();
            throw failure(CloudErrorCode::zoneBusy, QStringLiteral("Waiting for the other computer\u2026"));
        }
        QThread::msleep(10);
    }
    endWait();
    m_beat = std::thread([this] { beat(); });
}

FolderLock::~FolderLock()
{
    {
        const std::lock_guard lock(m_beatMutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_beat.join();
    // Only our own lock goes: one taken over as abandoned is another's.
    if (readLock().startsWith(ownerPrefix()))
        ::unlink(QFile::encodeName(m_path).constData());
}

QByteArray FolderLock::ownerPrefix() const
{
    return "owner " + m_owner + '\n';
}

QByteArray FolderLock::stamp() const
{
    return ownerPrefix() + "host " + QSysInfo::machineHostName().toUtf8() + "\npid "
           + QByteArray::number(qint64(::getpid())) + "\nbeat " + QByteArray::number(m_beats) + '\n';
}

QByteArray FolderLock::readLock() const
{
    return readBounded(m_path, 4096).value_or(QByteArray());
}

bool FolderLock::tryTake()
{
    {
        Descriptor fd(openNoFollow(m_path, O_WRONLY | O_CREAT | O_EXCL, m_access.fileMode));
        if (fd.valid()) {
            applyAccess(fd.get(), m_access.fileMode, m_access);
            const QByteArray content = stamp();
            if (writeFully(fd.get(), content.constData(), content.size()))
                return true;
            ::unlink(QFile::encodeName(m_path).constData());
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not write %1.").arg(m_path));
        }
        if (errno != EEXIST)
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not make %1.").arg(m_path));
    }
    if (const auto st = lstatOf(m_path); st && !S_ISREG(st->st_mode))
        throw linkFailure(m_path);
    const QByteArray content = readLock();
    if (!isAbandoned(content))
        return false;
    // Set aside under a name of our own and checked: had the holder
    // renewed it meanwhile, it is put back.
    const QString aside = m_folder + QStringLiteral("/abandoned-") + QString::fromLatin1(m_owner);
    if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(aside).constData()) != 0)
        return false;
    if (readBounded(aside, 4096).value_or(QByteArray()) != content)
        (void)::link(QFile::encodeName(aside).constData(), QFile::encodeName(m_path).constData());
    ::unlink(QFile::encodeName(aside).constData());
    return false;
}

bool FolderLock::isAbandoned(const QByteArray& content)
{
    // A holder on this computer that no longer runs is gone at once.
    const QList<QByteArray> lines = content.split('\n');
    QByteArray host;
    qint64 pid = 0;
    for (const QByteArray& line : lines) {
        if (line.startsWith("host "))
            host = line.mid(5);
        else if (line.startsWith("pid "))
            pid = line.mid(4).toLongLong();
    }
    if (pid > 0 && host == QSysInfo::machineHostName().toUtf8() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return true;
    const std::lock_guard lock(folder_lock::sightingsMutex());
    folder_lock::LockSighting& seen = folder_lock::sightings()[m_path];
    if (!seen.since.isValid() || seen.content != content) {
        seen.content = content;
        seen.since.start();
        return false;
    }
    return seen.since.elapsed() >= folder_lock::lockStaleMs;
}

void FolderLock::beat()
{
    std::unique_lock lock(m_beatMutex);
    while (!m_wake.wait_for(lock, folder_lock::lockBeat, [this] { return m_stop; })) {
        ++m_beats;
        try {
            // No flush: a stamp lost to a power cut is the holder lost too.
            writeFile(m_path, stamp(), m_access, false);
        } catch (const CloudError&) {
            // The next beat tries again; a waiter sees an old stamp at worst.
        }
    }
}
} // namespace folder_cloud_store

} // namespace qvl
