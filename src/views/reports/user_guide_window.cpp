/*
 * Shows a local guide file in a single reusable web window. showUserGuideWindow checks the file,
 * then creates the window or brings the living one forward, and userGuideWindow hands out the same
 * pointer. The constructor builds a view whose page filters navigation and shares one lazily made
 * profile. Closing the window deletes it, which clears the shared QPointer, so the next request
 * builds a new one.
 */
#include "views/reports/user_guide_window.h"

#include "ui/url_opener.h"
#include "views/reports/report_web_engine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace qvl {

namespace user_guide_window {
namespace {

// The guide's page: moves within the guide file stay; any other address is
// handed to the desktop, never loaded here.
class GuidePage : public QWebEnginePage {
public:
    GuidePage(QWebEngineProfile* profile, const QUrl& guide, QObject* parent)
        : QWebEnginePage(profile, parent), m_guide(guide.adjusted(QUrl::RemoveFragment))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        // Both sides are compared without their fragment, so a jump from guide.html to
        // guide.html#times counts as staying in the guide.
        if (!isMainFrame || url.adjusted(QUrl::RemoveFragment) == m_guide)
            return true;
        if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")
            || url.scheme() == QLatin1String("mailto"))
            openUrl(url);
        return false;
    }

private:
    QUrl m_guide;
};

QWebEngineProfile* guideProfile()
{
    // The application owns the profile, so it outlives each page built on it, as Qt requires. The
    // QPointer turns null if the application deletes it.
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        makeSharedGraphicsContext();
        profile = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings* settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }
    return profile;
}

QPointer<UserGuideWindow> shown;

} // namespace
} // namespace user_guide_window

UserGuideWindow::UserGuideWindow(const QString& guidePath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_guide(QUrl::fromLocalFile(QFileInfo(guidePath).absoluteFilePath()))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Quorvel Help"));
    setObjectName(QStringLiteral("userGuideWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QWebEngineView(this);
    m_view->setPage(new user_guide_window::GuidePage(user_guide_window::guideProfile(), m_guide, m_view));
    layout->addWidget(m_view);
    // Connected before load() so that no result is missed. m_loaded turns true on failure too;
    // only m_succeeded tells the two apart.
    connect(m_view, &QWebEngineView::loadFinished, this, [this](bool ok) {
        m_loaded = true;
        m_succeeded = ok;
    });
    connect(m_view, &QWebEngineView::titleChanged, this, [this](const QString& title) {
        // A guide without a title keeps the default window title.
        if (!title.isEmpty())
            setWindowTitle(title);
    });
    resize(900, 720);
    m_view->load(m_guide);
}

bool showUserGuideWindow(const QString& guidePath)
{
    // A missing path or a directory stops here, before a window is made.
    if (!QFileInfo(guidePath).isFile())
        return false;
    UserGuideWindow* window = user_guide_window::shown;
    if (!window) {
        window = new UserGuideWindow(guidePath);
        user_guide_window::shown = window;
    }
    window->show();
    // show() does nothing for a window already visible, so raising and activating bring it
    // forward.
    window->raise();
    window->activateWindow();
    return true;
}

UserGuideWindow* userGuideWindow()
{
    return user_guide_window::shown;
}

} // namespace qvl
