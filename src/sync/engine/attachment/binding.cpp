// The bound database file: its settings, following it through a rename by
// its identity, and telling it apart from its copies.

#include "sync/engine/attachment/binding.h"

#include "platform/user_defaults.h"
#include "store/store_face.h"
#include "sync/engine/engine_context.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qvl {

namespace binding {
namespace {

// The file a bookmark stands for: its path when made, and the file's
// identity on its file system, which a rename keeps. The inode number alone
// is no identity: saving replaces the file, and the file system hands the
// freed number to the next file made, a copy next to it included. The time
// the inode was born tells such a newcomer apart, where the file system
// keeps one.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    std::optional<QString> born; // seconds.nanoseconds

    // A bookmark without a birth time (the file system keeps none, or it
    // was written before they were recorded) matches on the number alone.
    bool matches(const FileIdentity& wanted) const
    {
        return device == wanted.device && inode == wanted.inode && (!wanted.born || born == wanted.born);
    }
};

std::optional<FileIdentity> identityOf(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx info {};
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0
        || !(info.stx_mask & STATX_TYPE) || !S_ISREG(info.stx_mode))
        return std::nullopt;
    FileIdentity identity{quint64(makedev(info.stx_dev_major, info.stx_dev_minor)), quint64(info.stx_ino), {}};
    if (info.stx_mask & STATX_BTIME)
        identity.born = QString::number(qint64(info.stx_btime.tv_sec)) + QLatin1Char('.')
            + QString::number(quint32(info.stx_btime.tv_nsec)).rightJustified(9, QLatin1Char('0'));
    return identity;
}

bool sameFile(const QString& path, const FileIdentity& wanted)
{
    const std::optional<FileIdentity> identity = identityOf(path);
    return identity && identity->matches(wanted);
}

bool isFile(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

} // namespace
} // namespace binding

SyncBinding::SyncBinding(EngineContext& context, UserDefaults& defaults) : m_context(context), m_defaults(defaults) {}

QString SyncBinding::standardizedPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString SyncBinding::bind(const QString& path, const QUuid& databaseID)
{
    using namespace binding;
    m_defaults.setValue(QString::fromLatin1(databaseIDKey), databaseID.toString(QUuid::WithoutBraces).toUpper());
    const QString standardized = standardizedPath(path);
    m_defaults.setValue(QString::fromLatin1(databasePathKey), standardized);
    recordBookmark(standardized);
    return standardized;
}

void SyncBinding::recordBookmark(const QString& standardized)
{
    using namespace binding;
    // The stand-in for a bookmark: the file's identity, by which a rename in
    // its folder is followed. Without one, the path alone finds the file.
    const auto identity = identityOf(standardized);
    if (!identity)
        return;
    QVariantMap bookmark;
    bookmark.insert(QStringLiteral("path"), standardized);
    bookmark.insert(QStringLiteral("device"), QString::number(identity->device));
    bookmark.insert(QStringLiteral("inode"), QString::number(identity->inode));
    if (identity->born)
        bookmark.insert(QStringLiteral("born"), *identity->born);
    const QString key = QString::fromLatin1(databaseBookmarkKey);
    if (m_defaults.value(key).toMap() != bookmark)
        m_defaults.setValue(key, bookmark);
}

void SyncBinding::refreshBookmarkAfterSave()
{
    using namespace binding;
    // Saving replaces the file, so the identity recorded when sync attached
    // names a file that is gone; without a fresh one a later rename of the
    // synced file in its folder would not be followed.
    if (!m_context.host().runsForOpenDatabase() || !m_context.store() || m_context.store()->isDirty())
        return;
    const QString current = standardizedPath(m_context.store()->currentPath());
    const QVariant stored = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (current.isEmpty() || stored.typeId() != QMetaType::QString || standardizedPath(stored.toString()) != current)
        return;
    recordBookmark(current);
}

void SyncBinding::clearBinding()
{
    m_defaults.remove(QString::fromLatin1(databaseIDKey));
    m_defaults.remove(QString::fromLatin1(databasePathKey));
    m_defaults.remove(QString::fromLatin1(databaseBookmarkKey));
}

std::optional<QUuid> SyncBinding::boundDatabaseID() const
{
    const QVariant value = m_defaults.value(QString::fromLatin1(databaseIDKey));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    const QUuid id = QUuid::fromString(value.toString());
    if (id.isNull())
        return std::nullopt;
    return id;
}

std::optional<QString> SyncBinding::resolveBoundFile() const
{
    using namespace binding;
    const QVariant bookmarkValue = m_defaults.value(QString::fromLatin1(databaseBookmarkKey));
    if (bookmarkValue.typeId() == QMetaType::QVariantMap) {
        const QVariantMap bookmark = bookmarkValue.toMap();
        const QString path = bookmark.value(QStringLiteral("path")).toString();
        bool deviceOK = false;
        bool inodeOK = false;
        FileIdentity wanted{bookmark.value(QStringLiteral("device")).toString().toULongLong(&deviceOK),
                            bookmark.value(QStringLiteral("inode")).toString().toULongLong(&inodeOK), {}};
        const QString born = bookmark.value(QStringLiteral("born")).toString();
        if (!born.isEmpty())
            wanted.born = born;
        if (!path.isEmpty() && deviceOK && inodeOK) {
            if (sameFile(path, wanted))
                return path;
            // Renamed in its folder: the file with the same identity there.
            QDirIterator entries(QFileInfo(path).absolutePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
            while (entries.hasNext()) {
                const QString candidate = entries.next();
                if (sameFile(candidate, wanted))
                    return standardizedPath(candidate);
            }
        }
    }
    const QVariant pathValue = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (pathValue.typeId() == QMetaType::QString) {
        const QString path = pathValue.toString();
        if (!path.isEmpty() && isFile(path))
            return path;
    }
    return std::nullopt;
}

bool SyncBinding::isBoundFile(const QString& path) const
{
    using namespace binding;
    const QString given = standardizedPath(path);
    if (given.isEmpty())
        return false;
    const QVariant stored = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (stored.typeId() == QMetaType::QString && standardizedPath(stored.toString()) == given)
        return true;
    const auto resolved = resolveBoundFile();
    return resolved && standardizedPath(*resolved) == given;
}

bool SyncBinding::openDatabaseIsBound() const
{
    if (!m_context.store() || !m_context.store()->db().databaseID || m_context.store()->currentPath().isEmpty())
        return false;
    const auto bound = boundDatabaseID();
    return bound && *bound == *m_context.store()->db().databaseID && isBoundFile(m_context.store()->currentPath());
}

SyncPauseReason SyncBinding::pauseReasonForOpenDatabase() const
{
    if (!m_context.store() || m_context.store()->currentPath().isEmpty())
        return SyncPauseReason::notSaved;
    if (!m_context.store()->db().databaseID)
        return SyncPauseReason::otherDatabase;
    const auto bound = boundDatabaseID();
    if (bound && *bound == *m_context.store()->db().databaseID)
        return SyncPauseReason::copyOfSyncedDatabase;
    return SyncPauseReason::otherDatabase;
}

std::optional<QString> SyncBinding::storedPath() const
{
    const QVariant path = m_defaults.value(QString::fromLatin1(databasePathKey));
    if (path.typeId() != QMetaType::QString)
        return std::nullopt;
    return path.toString();
}

std::optional<QDateTime> SyncBinding::fileDate(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    const QDateTime modified = info.lastModified().toUTC();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}

bool SyncBinding::setFolder(const std::optional<QString>& folder)
{
    if (folder == m_folder)
        return false;
    m_folder = folder;
    return true;
}

} // namespace qvl
