#include "platform/cloud/folder/folder_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>

namespace qvl {

namespace folder_lock {
namespace {

// One lock per environment folder: a mutex for the threads of this process
// and a lock file for the other programs of this computer.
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

// How long a call waits for another program of this computer, and after
// how long the wait is shown.
constexpr qint64 lockWaitMs = 10'000;
constexpr qint64 lockNoticeMs = 300;

} // namespace
} // namespace folder_lock

namespace folder_cloud_store {

QString lockWaitText()
{
    return QStringLiteral("Waiting for another copy of Quorvel on this computer\u2026");
}

QString FolderLock::pathFor(const QString& root)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)
                           + QStringLiteral("/sync-folder-locks");
    const QByteArray name =
        QCryptographicHash::hash(QDir::cleanPath(root).toUtf8(), QCryptographicHash::Sha256).toHex();
    return folder + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".lock");
}

FolderLock::FolderLock(const QString& root, const LockWaitObserver& observer)
    : m_threads(folder_lock::processLock(root))
{
    const QString path = pathFor(root);
    QDir().mkpath(QFileInfo(path).path());
    m_file = Descriptor(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_file.valid())
        throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not make %1.").arg(path));
    QElapsedTimer waited;
    waited.start();
    bool told = false;
    const auto endWait = [&] {
        if (told && observer)
            observer(false);
    };
    while (::flock(m_file.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            endWait();
            throw failure(CloudErrorCode::networkFailure, QStringLiteral("Could not lock %1.").arg(path));
        }
        if (!told && observer && waited.elapsed() > folder_lock::lockNoticeMs) {
            told = true;
            observer(true);
        }
        if (waited.elapsed() > folder_lock::lockWaitMs) {
            endWait();
            throw failure(CloudErrorCode::zoneBusy, lockWaitText());
        }
        QThread::msleep(10);
    }
    endWait();
}

FolderLock::~FolderLock()
{
    // Closing lets go; the file stays for the next holder, so that two
    // programs never lock two different files of one name.
    (void)::flock(m_file.get(), LOCK_UN);
}

} // namespace folder_cloud_store

} // namespace qvl
