/*
 * Forms and opens the web page addresses and finds the installed user guide. The plain open
 * functions report failure as false; the OrAlert variants turn that into a title and detail shown
 * by the store.
 */
#include "app/web_pages.h"

#include "store/store_face.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

#ifndef QVL_WEBSITE_BASE_URL
// Used only when the build does not define its own base address.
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
    // The two parts are joined without a separator. A base that lacks its final "/" would run the
    // key into the host name, and the result could still pass the checks below.
    const QUrl url(baseAddress + rawValue(page), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool openWebsitePage(WebsitePage page)
{
    const auto url = websitePageUrl(websiteBaseAddress(), page);
    return url && openUrl(*url);
}

bool openWebsitePage(QStringView key)
{
    // An unknown key stops here, so its text does not become part of an address.
    const auto page = websitePageFromKey(key);
    return page && openWebsitePage(*page);
}

QString websitePageFailureTitle()
{
    return QStringLiteral("Couldn't open the web page");
}

QString websitePageFailureDetail(WebsitePage page)
{
    // Forms the address again to tell the two causes apart: if that works, the opening failed; if
    // not, the base address is at fault.
    if (const auto url = websitePageUrl(websiteBaseAddress(), page)) {
        return QStringLiteral("No web browser on this computer could show %1. Open it in a browser yourself.")
            .arg(url->toString());
    }
    return QStringLiteral("The website's address in this copy of Quorvel isn't a valid web address.");
}

std::optional<QString> userGuidePath(const QString& programFolder)
{
    const QString name = QStringLiteral("UserGuide.html");
    // locate() gives an empty string when nothing is found, which the loop skips. The order of the
    // list is the order of preference.
    QStringList candidates{QStandardPaths::locate(QStandardPaths::AppDataLocation, name)};
    // An empty folder must be left out, since QDir would take it as the current working directory.
    if (!programFolder.isEmpty()) {
        const QDir folder(programFolder);
        // From a program folder /opt/app/bin this gives /opt/app/share/quorvel/UserGuide.html,
        // with the ".." resolved.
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

bool openUserGuide()
{
    const auto path = userGuidePath();
    if (!path)
        return false;
    // A desktop without a web browser still "opens" a file through its
    // launcher and shows nothing, so the program's own viewer comes first.
    if (showInUserGuideViewer(*path))
        return true;
    return openUrl(QUrl::fromLocalFile(*path));
}

QString userGuideFailureTitle()
{
    return QStringLiteral("Couldn't open Quorvel Help");
}

QString userGuideFailureDetail(const std::optional<QString>& guidePath)
{
    if (!guidePath)
        return QStringLiteral("The user guide isn't installed with this copy of Quorvel.");
    return QStringLiteral("No web browser on this computer could show the user guide. It is at %1; open it in a "
                          "browser yourself.")
        .arg(QDir::toNativeSeparators(*guidePath));
}

void openUserGuideOrAlert(StoreFace& store)
{
    // Searches again after the failure, so the detail can tell a missing guide from one that
    // nothing could show.
    if (!openUserGuide())
        store.showError(userGuideFailureTitle(), userGuideFailureDetail(userGuidePath()));
}

void openWebsitePageOrAlert(WebsitePage page, StoreFace& store)
{
    if (!openWebsitePage(page))
        store.showError(websitePageFailureTitle(), websitePageFailureDetail(page));
}

} // namespace qvl
