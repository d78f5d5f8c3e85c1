/*
 * Keeps a list of file URLs in the user defaults, written by `record` and turned back into paths
 * by `existing`. Reading filters the list but never rewrites it, so an entry whose file is missing
 * keeps its place and shows again once the file is back. `toReopen` walks that filtered list and
 * lets `reopensAtLaunch` judge each path by suffix and folder.
 */
#include "store/document/recent_databases.h"

#include "platform/user_defaults.h"
#include "store/database_store.h"
#include "store/document/document_reading.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

namespace qvl {

namespace recent_databases {
namespace {

const QString key = QStringLiteral("qvl.recentDatabases");

// Trash folders: the desktop's trash in the data folder, and the per-volume
// ".Trash" and ".Trash-<uid>" folders.
bool isInTrash(const QString& path)
{
    const QString clean = standardizedFilePath(path);
    const QString homeTrash =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash"));
    // The added slash keeps a sibling such as "Trash-old" from matching.
    if (clean.startsWith(homeTrash + QLatin1Char('/')))
        return true;
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part == QLatin1String(".Trash") || part.startsWith(QLatin1String(".Trash-")))
            return true;
    }
    return false;
}

} // namespace
} // namespace recent_databases

void RecentDatabases::record(const QString& path)
{
    const QString text = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded);
    QStringList list = UserDefaults::standard().stringListValue(recent_databases::key);
    // Removed before the cut, so recording a known path again in a full list pushes no other entry
    // out.
    list.removeAll(text);
    list.prepend(text);
    if (list.size() > maxCount)
        list.resize(maxCount);
    UserDefaults::standard().setValue(recent_databases::key, list);
}

QStringList RecentDatabases::existing()
{
    QStringList paths;
    for (const QString& text : UserDefaults::standard().stringListValue(recent_databases::key)) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && QFileInfo::exists(path))
            paths << path;
    }
    return paths;
}

bool RecentDatabases::reopensAtLaunch(const QString& path)
{
    // Lower case lets "A.QVLBAK" match; the import extensions are compared with this form exactly.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return suffix != QLatin1String("qvlbak") && !recent_databases::isInTrash(path)
        && !DatabaseStore::importFileExtensions().contains(suffix);
}

std::optional<QString> RecentDatabases::toReopen()
{
    for (const QString& path : existing()) {
        // A newer backup or trashed file is passed over, not the end of the search.
        if (reopensAtLaunch(path))
            return path;
    }
    return std::nullopt;
}

} // namespace qvl
