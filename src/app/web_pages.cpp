#include "app/web_pages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef QVL_WEBSITE_BASE_URL
#define QVL_WEBSITE_BASE_URL "https://quorvel.app/"
#endif

namespace qvl {

std::optional<WebsitePage> websitePageFromKey(QStringView key)
{
    return enumFromRaw<WebsitePage>(key);
}

QString websiteBaseAddress()
{
    return QStringLiteral(QVL_WEBSITE_BASE_URL);
}

std::optional<QUrl> websitePageUrl(const QString& baseAddress, WebsitePage page)
{
    const QUrl url(baseAddress + rawValue(page), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

void openWebsitePage(WebsitePage page)
{
    if (const auto url = websitePageUrl(websiteBaseAddress(), page))
        openUrl(*url);
}

void openWebsitePage(QStringView key)
{
    if (const auto page = websitePageFromKey(key))
        openWebsitePage(*page);
}

std::optional<QString> userGuidePath(const QString& programFolder)
{
    const QString name = QStringLiteral("UserGuide.html");
    QStringList candidates{QStandardPaths::locate(QStandardPaths::AppDataLocation, name)};
    if (!programFolder.isEmpty()) {
        const QDir folder(programFolder);
        candidates << QDir::cleanPath(folder.filePath(QStringLiteral("../share/quorvel/") + name))
                   << folder.filePath(name);
    }
    for (const QString& path : candidates) {
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return std::nullopt;
}

std::optional<QString> userGuidePath()
{
    return userGuidePath(QCoreApplication::applicationDirPath());
}

void openUserGuide()
{
    if (const auto path = userGuidePath())
        openUrl(QUrl::fromLocalFile(*path));
}

} // namespace qvl
