#include "views/reports/report_web_engine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QOpenGLContext>
#include <QPointer>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <utility>
#include <vector>

// Qt's own slot for the context every window's and the web engine's contexts
// share; QOpenGLContext::globalShareContext() reads it.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace qvl {

namespace {

class ReportSchemeHandler : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    QHash<QString, QByteArray> pages;
    bool hold = false;
    std::vector<QPointer<QWebEngineUrlRequestJob>> held;

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        if (hold) {
            held.emplace_back(job);
            return;
        }
        const auto it = pages.constFind(job->requestUrl().path());
        if (it == pages.constEnd()) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* buffer = new QBuffer(job);
        buffer->setData(it.value());
        buffer->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
    }
};

// Report pages hold everything they show; nothing else is fetched.
class ReportRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme != QLatin1String(reportScheme) && scheme != QLatin1String("data"))
            info.block(true);
    }
};

QPointer<ReportSchemeHandler> handler;

} // namespace

namespace report_web_engine {
namespace {

// The shared context put in place before the application, not yet made.
QOpenGLContext* sharedContextToMake = nullptr;

} // namespace
} // namespace report_web_engine

void prepareReportWebEngine()
{
    QWebEngineUrlScheme scheme(reportScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The web engine draws in a context shared with the windows'. Made with
    // the application, as Qt would make it, it loads and starts the OpenGL
    // driver, which held the window's first frame back by tens of
    // milliseconds in every start, most of which show no report. A context
    // not yet made stands in its place, so that neither the application nor
    // the web engine's start makes one, and the first page of the web
    // engine makes it.
    if (!QOpenGLContext::globalShareContext()) {
        report_web_engine::sharedContextToMake = new QOpenGLContext;
        qt_gl_set_global_share_context(report_web_engine::sharedContextToMake);
    }
}

void makeSharedGraphicsContext()
{
    QOpenGLContext* context = std::exchange(report_web_engine::sharedContextToMake, nullptr);
    if (!context || context != QOpenGLContext::globalShareContext())
        return;
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
}

QWebEngineProfile* reportWebProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        makeSharedGraphicsContext();
        profile = new QWebEngineProfile(QCoreApplication::instance());
        handler = new ReportSchemeHandler(profile);
        profile->installUrlSchemeHandler(reportScheme, handler);
        profile->setUrlRequestInterceptor(new ReportRequestFilter(profile));
        QWebEngineSettings* settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
        settings->setAttribute(QWebEngineSettings::PrintElementBackgrounds, true);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    }
    return profile;
}

ReportPageSource::ReportPageSource(const QString& html)
{
    reportWebProfile();
    const QString path = QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".html");
    handler->pages.insert(path, html.toUtf8());
    m_url.setScheme(QLatin1String(reportScheme));
    m_url.setPath(path);
}

ReportPageSource::~ReportPageSource()
{
    if (handler)
        handler->pages.remove(m_url.path());
}

void holdReportPageRequests(bool hold)
{
    reportWebProfile();
    handler->hold = hold;
    if (!hold)
        handler->held.clear();
}

} // namespace qvl
