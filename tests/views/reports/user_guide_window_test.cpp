// The user guide in the program's own viewer.

#include "views/reports/user_guide_window.h"

#include "app/web_pages.h"
#include "ui/url_opener.h"
#include "web_test_support.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace qvl {
namespace user_guide_window_test {
namespace {

// cleanPath folds the ".." steps away, so the path can be compared with the URL the web view
// reports.
QString shippedGuide()
{
    return QDir::cleanPath(QStringLiteral(QVL_FIXTURES_DIR "/../../resources/help/UserGuide.html"));
}

TEST(UserGuideWindow, ShowsTheShippedGuideAndKeepsOneWindow)
{
    ASSERT_TRUE(QFile::exists(shippedGuide()));
    // A missing file must give false and also leave no window behind.
    EXPECT_FALSE(showUserGuideWindow(QStringLiteral("/nonexistent/UserGuide.html")));
    EXPECT_EQ(userGuideWindow(), nullptr);

    ASSERT_TRUE(showUserGuideWindow(shippedGuide()));
    UserGuideWindow* window = userGuideWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The page loads while the event loop runs, so the result can be read only after this wait.
    // The title gets a wait of its own below, as it need not be there when loading ends.
    ASSERT_TRUE(waitUntil([&] { return window->pageLoaded(); }));
    EXPECT_TRUE(window->loadSucceeded());
    EXPECT_EQ(window->webView()->url(), QUrl::fromLocalFile(shippedGuide()));
    EXPECT_TRUE(waitUntil([&] { return window->windowTitle().contains(QStringLiteral("Quorvel")); }));

    // Help asked again brings the same window forward.
    ASSERT_TRUE(showUserGuideWindow(shippedGuide()));
    EXPECT_EQ(userGuideWindow(), window);
    // Deleting the window must also clear what userGuideWindow() returns, so that the next test
    // starts with no window and no dangling pointer.
    delete window;
    EXPECT_EQ(userGuideWindow(), nullptr);
}

// A link that leaves the guide goes to the desktop's browser; the guide
// stays where it was.
TEST(UserGuideWindow, LinksOutOfTheGuideGoToTheDesktop)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = QDir(folder.path()).filePath(QStringLiteral("UserGuide.html"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html><head><title>Guide</title></head><body><a href='https://quorvel.app/x'>site</a>"
               "<h2 id='sync'>Sync</h2></body></html>");
    // Closing writes out the buffered text before the web view reads the file.
    file.close();

    QList<QUrl> opened;
    // The opener is global and this one refers to the local list, so the previous opener is kept
    // and put back before the test returns.
    UrlOpener before = setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    ASSERT_TRUE(showUserGuideWindow(path));
    UserGuideWindow* window = userGuideWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->pageLoaded(); }));
    // Loading the address from code takes the place of a click on the link. The opener gets it
    // exactly once, and the view's URL remains the local file.
    window->webView()->load(QUrl(QStringLiteral("https://quorvel.app/x")));
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://quorvel.app/x"))});
    EXPECT_EQ(window->webView()->url(), QUrl::fromLocalFile(path));
    delete window;
    setUrlOpener(std::move(before));
}

// Help ▸ Quorvel Help with the views installed: the guide opens in the
// program, never through the desktop.
TEST(UserGuideWindow, HelpOpensTheViewerInstalledByTheViews)
{
    QList<QUrl> opened;
    UrlOpener before = setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The viewer is global like the opener, and both are restored at the end. The desktop opener
    // is replaced only to show that it gets no call.
    const UserGuideViewer previous = setUserGuideViewer([](const QString& p) { return showUserGuideWindow(p); });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("UserGuide.html"));
    // QFile::copy does not overwrite, so a copy left by an earlier run would make it fail.
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(shippedGuide(), path));
    EXPECT_TRUE(openUserGuide());
    ASSERT_NE(userGuideWindow(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
    // The window goes before the file it shows is removed.
    delete userGuideWindow();
    QFile::remove(path);
    setUserGuideViewer(previous);
    setUrlOpener(std::move(before));
}

} // namespace
} // namespace user_guide_window_test
} // namespace qvl
