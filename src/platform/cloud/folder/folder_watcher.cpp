#include "platform/cloud/folder/folder_watcher.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QtDebug>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace qvl {

namespace {

// What a folder and a file are followed for: a folder for what is made,
// removed or moved in it (a file written in it is its own watch's business),
// a file for its writes; both for going away themselves.
constexpr uint32_t folderWatchMask = IN_ATTRIB | IN_MOVE | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr uint32_t fileWatchMask = IN_ATTRIB | IN_MODIFY | IN_MOVE | IN_MOVE_SELF | IN_DELETE_SELF;
// Between slices of watches added or removed the watcher reads the events
// that came meanwhile and sees whether a newer set or the end was asked for.
constexpr int watchSliceSize = 256;

} // namespace

struct FolderWatcher::Reader {
    explicit Reader(FolderWatcher* owner) : owner(owner)
    {
        inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotifyFd < 0) {
            qWarning("Changes in the sync folder cannot be followed: %s", std::strerror(errno));
            return;
        }
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (wakeFd < 0) {
            qWarning("Changes in the sync folder cannot be followed: %s", std::strerror(errno));
            ::close(std::exchange(inotifyFd, -1));
            return;
        }
        thread = std::thread([this] { run(); });
    }

    ~Reader()
    {
        if (thread.joinable()) {
            {
                const std::lock_guard lock(mutex);
                stopping = true;
            }
            wake();
            thread.join();
        }
        if (wakeFd >= 0)
            ::close(wakeFd);
    }

    void wake() const
    {
        const uint64_t one = 1;
        // A full counter already wakes the thread; nothing else can fail here.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }

    void request(QStringList paths)
    {
        if (wakeFd < 0)
            return;
        {
            const std::lock_guard lock(mutex);
            pending = std::move(paths);
            pendingNumber = ++requested;
        }
        wake();
    }

    // The watcher's thread.
    void run()
    {
        for (;;) {
            std::optional<QStringList> paths;
            quint64 number = 0;
            {
                const std::lock_guard lock(mutex);
                if (stopping)
                    break;
                paths = std::exchange(pending, std::nullopt);
                number = pendingNumber;
            }
            if (paths) {
                if (apply(*paths))
                    applied = number;
                continue;
            }
            pollfd fds[2] = {{inotifyFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                qWarning("Changes in the sync folder are no longer followed: %s", std::strerror(errno));
                break;
            }
            if (fds[1].revents & POLLIN) {
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t read = ::read(wakeFd, &count, sizeof count);
            }
            if (fds[0].revents & POLLIN)
                readEvents();
        }
        // The kernel's watches go with the descriptor, closed here so that
        // the destroying thread only waits for the end of the loop.
        byPath.clear();
        byWatch.clear();
        ::close(std::exchange(inotifyFd, -1));
    }

    // Whether the watcher should leave the set it is applying: a newer set
    // was handed over or it is to stop. Reads the events that came
    // meanwhile, so that none wait behind a long set.
    bool interrupted()
    {
        readEvents();
        const std::lock_guard lock(mutex);
        return stopping || pending.has_value();
    }

    // Makes the followed paths `paths`; false when it left before the end.
    bool apply(const QStringList& paths)
    {
        QSet<QString> wanted;
        wanted.reserve(paths.size());
        for (const QString& path : paths)
            wanted.insert(path);
        int done = 0;
        // Removed first, so that the kernel's watches are given back before
        // new ones are taken.
        std::vector<QString> gone;
        for (auto it = byPath.cbegin(); it != byPath.cend(); ++it) {
            if (!wanted.contains(it.key()))
                gone.push_back(it.key());
        }
        for (const QString& path : gone) {
            remove(path);
            if (++done % watchSliceSize == 0 && interrupted())
                return false;
        }
        // A change made between the caller's reading of the folder and the
        // watch being in place has no event: look once now. So is a path
        // that went in that time (a service moving a zone's folder away just
        // after a fetch read it): nothing follows it any more, and only a
        // look finds it gone and follows where it may come back. A path
        // that could not be followed at the set before is no news, so that
        // one never there asks for one look, not a look at every set.
        bool news = false;
        for (const QString& path : std::as_const(wanted)) {
            if (byPath.contains(path)) {
                unreachable.remove(path);
                continue;
            }
            if (add(path)) {
                unreachable.remove(path);
                news = true;
            } else if (!unreachable.contains(path)) {
                unreachable.insert(path);
                news = true;
            }
            if (++done % watchSliceSize == 0 && interrupted()) {
                followed = byPath.size();
                if (news)
                    notify();
                return false;
            }
        }
        followed = byPath.size();
        for (auto it = unreachable.begin(); it != unreachable.end();)
            it = wanted.contains(*it) ? std::next(it) : unreachable.erase(it);
        if (news)
            notify();
        return true;
    }

    bool add(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        int watch = inotify_add_watch(inotifyFd, name.constData(), folderWatchMask | IN_ONLYDIR);
        if (watch < 0 && errno == ENOTDIR)
            watch = inotify_add_watch(inotifyFd, name.constData(), fileWatchMask);
        if (watch < 0) {
            // Not there (yet): it is tried again with the next set. Out of
            // watches is worth saying, once.
            if (errno == ENOSPC && !warnedFull) {
                warnedFull = true;
                qWarning("The system's limit of followed files is reached; raise fs.inotify.max_user_watches");
            }
            return false;
        }
        byPath.insert(path, watch);
        byWatch[watch].push_back(path);
        return true;
    }

    void remove(const QString& path)
    {
        const int watch = byPath.take(path);
        const auto paths = byWatch.find(watch);
        if (paths == byWatch.end())
            return;
        std::erase(paths->second, path);
        // Two names of one file share a watch: it goes with the last.
        if (paths->second.empty()) {
            byWatch.erase(paths);
            inotify_rm_watch(inotifyFd, watch);
        }
    }

    // The kernel dropped a watch (its file went away): its paths are no
    // longer followed, and are followed again when a set names them.
    void forget(int watch)
    {
        const auto paths = byWatch.find(watch);
        if (paths == byWatch.end())
            return;
        for (const QString& path : paths->second)
            byPath.remove(path);
        byWatch.erase(paths);
        followed = byPath.size();
    }

    // The paths followed below the folders that went away in the events
    // just read given up, their watches removed: one pass over what is
    // followed, however many went (a path is looked up by each folder above
    // it, a few per path).
    void forgetBelowWentAway()
    {
        if (wentAway.empty())
            return;
        const QSet<QString> gone(wentAway.begin(), wentAway.end());
        wentAway.clear();
        QStringList below;
        for (auto it = byPath.cbegin(); it != byPath.cend(); ++it) {
            const QString& path = it.key();
            for (qsizetype cut = path.lastIndexOf(QLatin1Char('/')); cut > 0;
                 cut = path.lastIndexOf(QLatin1Char('/'), cut - 1)) {
                if (gone.contains(path.left(cut))) {
                    below << path;
                    break;
                }
            }
        }
        for (const QString& path : std::as_const(below))
            remove(path);
        followed = byPath.size();
    }

    void dropAll()
    {
        for (const auto& [watch, paths] : byWatch)
            inotify_rm_watch(inotifyFd, watch);
        byWatch.clear();
        byPath.clear();
        followed = 0;
    }

    void readEvents()
    {
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t size = ::read(inotifyFd, buffer, sizeof buffer);
            if (size <= 0)
                return;
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= size;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                at += ssize_t(sizeof event) + ssize_t(event.len);
                handle(event);
            }
            forgetBelowWentAway();
        }
    }

    void handle(const inotify_event& event)
    {
        if (event.mask & IN_IGNORED) {
            forget(event.wd);
            return;
        }
        if (event.mask & IN_Q_OVERFLOW) {
            // The kernel dropped events, maybe of watches it removed: what
            // is followed is no longer known. Start again from nothing; the
            // look this asks for hands the set over again.
            dropAll();
            notify();
            return;
        }
        notify();
        if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
            // A file moved away is not the one its path names any more, and
            // neither is anything below a folder moved away: a folder put in
            // its place (a service bringing a zone's folder back) holds other
            // files under the same names, which the next set follows.
            if (const auto paths = byWatch.find(event.wd); paths != byWatch.end())
                wentAway.insert(wentAway.end(), paths->second.begin(), paths->second.end());
            inotify_rm_watch(inotifyFd, event.wd);
            forget(event.wd);
        }
    }

    void notify()
    {
        // One delivery at a time: events that come before it is delivered
        // are told by it, as it is delivered after them.
        if (notifyPosted.exchange(true))
            return;
        FolderWatcher* const to = owner;
        QMetaObject::invokeMethod(
            to,
            [to] {
                to->m_reader->notifyPosted = false;
                Q_EMIT to->changed();
            },
            Qt::QueuedConnection);
    }

    FolderWatcher* const owner;
    int inotifyFd = -1;
    int wakeFd = -1;
    std::thread thread;
    std::atomic<bool> notifyPosted = false;
    std::atomic<qsizetype> followed = 0;
    std::atomic<quint64> applied = 0;

    mutable std::mutex mutex;
    // Guarded by `mutex`.
    std::optional<QStringList> pending;
    quint64 pendingNumber = 0;
    quint64 requested = 0;
    bool stopping = false;

    // The watcher's thread only.
    QHash<QString, int> byPath;
    // The paths of the sets handed over that could not be followed.
    QSet<QString> unreachable;
    // Folders whose watch went with them, in the events being read.
    std::vector<QString> wentAway;
    std::unordered_map<int, std::vector<QString>> byWatch;
    bool warnedFull = false;
};

FolderWatcher::FolderWatcher(QObject* parent) : QObject(parent), m_reader(std::make_unique<Reader>(this)) {}

// The reader's thread is joined before the object goes; what it posted and
// was not yet delivered goes with the object.
FolderWatcher::~FolderWatcher() = default;

void FolderWatcher::follow(QStringList paths)
{
    m_reader->request(std::move(paths));
}

qsizetype FolderWatcher::followedCount() const
{
    return m_reader->followed;
}

quint64 FolderWatcher::appliedCount() const
{
    return m_reader->applied;
}

bool FolderWatcher::isWorking() const
{
    return m_reader->thread.joinable();
}

} // namespace qvl
