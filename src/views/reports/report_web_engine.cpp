#include "views/reports/report_web_engine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <vector>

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

void prepareReportWebEngine()
{
    QWebEngineUrlScheme scheme(reportScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme
                    | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile* reportWebProfile()
{
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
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
