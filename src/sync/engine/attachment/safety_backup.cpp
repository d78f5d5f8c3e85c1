#include "sync/engine/attachment/safety_backup.h"

#include "store/database_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <map>

namespace qvl {

// Named (not file-local): a coroutine frame may hold only types with
// linkage.
namespace safety_backup {

// Resumes the awaiting task once the store's document work changes (or the
// store goes away).
class DocumentWorkChange {
public:
    explicit DocumentWorkChange(DatabaseStore& store) : m_store(&store) {}
    ~DocumentWorkChange()
    {
        *m_alive = false;
        QObject::disconnect(m_changed);
        QObject::disconnect(m_destroyed);
    }
    DocumentWorkChange(const DocumentWorkChange&) = delete;
    DocumentWorkChange& operator=(const DocumentWorkChange&) = delete;

    bool await_ready() const noexcept { return m_store.isNull(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        auto fired = std::make_shared<bool>(false);
        auto resume = [state, h, alive = m_alive, fired] {
            if (*fired || !*alive)
                return;
            *fired = true;
            async_detail::resumeLater(state, h, alive);
        };
        m_changed = QObject::connect(m_store.data(), &DatabaseStore::documentWorkChanged, m_store.data(), resume);
        m_destroyed = QObject::connect(m_store.data(), &QObject::destroyed, resume);
    }
    void await_resume() const noexcept {}

private:
    QPointer<DatabaseStore> m_store;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QMetaObject::Connection m_changed;
    QMetaObject::Connection m_destroyed;
};

// The last safety backup of each database, and when it was made. Sync that
// is turned on again and again (a peer resetting the data over and over)
// must not fill the disk with backups of the same database.
struct RecentBackup {
    QString path;
    std::chrono::steady_clock::time_point madeAt;
};

constexpr std::chrono::minutes backupInterval{1};

std::map<QString, RecentBackup>& recentBackups()
{
    static std::map<QString, RecentBackup> backups;
    return backups;
}

std::optional<QString> recentBackupOf(const QString& database)
{
    const auto it = recentBackups().find(database);
    if (it == recentBackups().end() || std::chrono::steady_clock::now() - it->second.madeAt >= backupInterval
        || !QFileInfo::exists(it->second.path))
        return std::nullopt;
    return it->second.path;
}

} // namespace safety_backup

QString safetyBackupPathFor(const QString& folder, const QString& backupName, const QString& prefix)
{
    const QFileInfo info(backupName);
    const QString base = prefix + info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QDir dir(folder);
    QString candidate = dir.filePath(base + extension);
    for (qint64 n = 2; QFileInfo::exists(candidate); ++n)
        candidate = dir.filePath(base + QLatin1Char('-') + QString::number(n) + extension);
    return candidate;
}

Task<std::optional<QString>> makeSafetyBackup(DatabaseStore& storeRef, QString prefix)
{
    QPointer<DatabaseStore> store(&storeRef);
    while (store && store->isDocumentWorkInFlight())
        co_await safety_backup::DocumentWorkChange(*store);
    if (!store)
        co_return std::nullopt;
    const QString database = store->currentPath();
    if (!database.isEmpty()) {
        if (std::optional<QString> recent = safety_backup::recentBackupOf(database))
            co_return recent;
    }
    std::optional<QString> written;
    {
        // The store serves events while it writes; no task step may run
        // inside this one meanwhile.
        ResumeHold hold;
        written = store->backUpNow();
    }
    if (!written)
        co_return std::nullopt;
    const QFileInfo info(*written);
    const QString target = safetyBackupPathFor(info.absolutePath(), info.fileName(), prefix);
    const QString made = QFile::rename(*written, target) ? target : *written;
    if (!database.isEmpty())
        safety_backup::recentBackups()[database] = {made, std::chrono::steady_clock::now()};
    co_return made;
}

std::optional<QString> safetyBackupPath(const QString& backupsFolder, const std::optional<QString>& fileName)
{
    if (!fileName || fileName->isEmpty() || backupsFolder.isEmpty())
        return std::nullopt;
    const QString& name = *fileName;
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QChar(0)))
        return std::nullopt;
    const QString path = QDir(backupsFolder).filePath(name);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    return path;
}

} // namespace qvl
