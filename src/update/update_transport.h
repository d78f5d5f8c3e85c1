#pragma once

#include "platform/async/task.h"
#include "platform/error.h"

#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qvl {

// A transfer that did not complete: no connection, a time-out, a TLS
// failure, a refused redirect, or a body over its limit. The description is
// a phrase that follows "Couldn't check for updates: " or "The download
// failed: ".
class UpdateTransportError : public Error {
public:
    explicit UpdateTransportError(const QString& description);
    const QString& description() const noexcept { return detail(); }
};

struct FeedResponse {
    int status = 0;  // 0 when the answer was not HTTP
    QByteArray body;
};

struct DownloadResponse {
    int status = 0;
    QUrl finalURL;  // where the data came from, after redirects
};

// The updater's two transfers. The program uses the network; tests give
// their own.
class UpdateTransport {
public:
    virtual ~UpdateTransport() = default;
    // The feed's body, at most 1 MiB; throws UpdateTransportError.
    virtual Task<FeedResponse> fetchFeed(QUrl url) = 0;
    // Streams the body into `filePath` (created anew), at most `maxBytes`;
    // every redirect must satisfy `allowHop`. Throws UpdateTransportError;
    // a partial file is left for the caller to remove.
    virtual Task<DownloadResponse> download(QUrl url, QString filePath, qint64 maxBytes,
                                            std::function<bool(const QUrl&)> allowHop) = 0;
};

// Over one QNetworkAccessManager: system certificate authorities (or the
// given TLS configuration), TLS errors never ignored, no cache, 30 s for the
// feed and 60 s for downloads without progress.
class NetworkUpdateTransport : public QObject, public UpdateTransport {
    Q_OBJECT
public:
    static constexpr qint64 maxFeedBytes = 1024 * 1024;

    explicit NetworkUpdateTransport(QObject* parent = nullptr);
    ~NetworkUpdateTransport() override;

    // Tests trust their own certificate authority through this.
    void setTlsConfiguration(const QSslConfiguration& configuration) { m_tls = configuration; }

    Task<FeedResponse> fetchFeed(QUrl url) override;
    Task<DownloadResponse> download(QUrl url, QString filePath, qint64 maxBytes,
                                    std::function<bool(const QUrl&)> allowHop) override;

private:
    QNetworkReply* start(const QUrl& url, int timeoutMs, bool verifyRedirects);

    QNetworkAccessManager* m_manager;
    std::optional<QSslConfiguration> m_tls;
};

} // namespace qvl
