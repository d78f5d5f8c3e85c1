#pragma once

#include "platform/async/task.h"
#include "platform/cloud/cloud_error.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace qvl {

class SerialQueue;

// What a download wrote: its length and the SHA-256 of its bytes.
struct CloudKitDownload {
    qint64 bytes = 0;
    QByteArray sha256;
};

// What the service answered to one request, before it is judged.
struct CloudKitWebAnswer {
    int status = 0;
    QByteArray body;
    QByteArray retryAfter; // the Retry-After header
};

// Requests to CloudKit Web Services over HTTPS, on the main thread, each
// awaited as a task. Addresses are
// "<base><container>/<development|production>/<path>" with the API token and
// the web sign-in token in the query string, as the service requires. No
// query string, token or address reaches an error text: Qt's own error texts
// name the address, so they are never used. TLS errors are never ignored.
class CloudKitWebClient : public QObject {
    Q_OBJECT
public:
    CloudKitWebClient(QString containerIdentifier, QString environment, QString apiToken, QObject* parent = nullptr);
    // Runs the file work already queued first.
    ~CloudKitWebClient() override;

    static QUrl defaultBaseAddress();
    // For tests: another service address. Refused (false, nothing changes)
    // unless it is https, or http to 127.0.0.1 or ::1.
    bool setBaseAddress(const QUrl& base);
    const QUrl& baseAddress() const { return m_base; }
    // For tests: certificate authorities trusted besides the system's, so
    // that a local TLS server with a certificate the test made can be
    // reached with every check on.
    void setExtraCertificateAuthorities(QList<QSslCertificate> authorities) { m_extraAuthorities = std::move(authorities); }

    // https, or plain http to the loopback address when `loopbackHttp`.
    static bool isAllowedAddress(const QUrl& url, bool loopbackHttp);
    // An address the service gave (an upload or download address): allowed
    // as the base address is, so plain http is taken only from a local test
    // server.
    bool isAllowedServiceAddress(const QUrl& url) const;

    void setWebAuthToken(std::optional<QString> token) { m_webAuthToken = std::move(token); }
    const std::optional<QString>& webAuthToken() const { return m_webAuthToken; }
    bool hasApiToken() const { return !m_apiToken.isEmpty(); }

    // Whether the network can be used now; while it answers false, requests
    // fail with 3 without being sent. None: always.
    void setReachability(std::function<bool()> reachable) { m_reachable = std::move(reachable); }
    // How long a request may go without any data moving (60 s).
    void setTransferTimeout(int ms) { m_timeoutMs = ms; }
    // How long a request may take in all, however the data trickles in
    // (10 minutes: a 64 MB asset on a slow line still fits).
    void setRequestDeadline(int ms) { m_deadlineMs = ms; }

    // GET (no body) or POST of JSON to `path` ("private/records/modify",
    // "public/users/caller"), with the web sign-in token unless
    // `withSignIn` is false. Throws `CloudError` 3 or 4 when no answer came,
    // also when the answer does not end within the deadline.
    Task<CloudKitWebAnswer> send(QByteArray method, QString path, QByteArray body, bool withSignIn = true);
    // `send`, then the answer of a 200 as a bounded JSON object; any other
    // status throws its cloud error. A 421 to a signed-in request is asked
    // once more first.
    Task<QJsonObject> call(QByteArray method, QString path, QJsonObject body);

    // Posts bytes to an upload address the service gave and reads its JSON.
    Task<QJsonObject> upload(QUrl address, QByteArray bytes);
    // Fetches an asset the service names into `filePath` (a new file), at
    // most `maxBytes`; a larger or refused asset throws 1 and leaves no file.
    // The file is written on the file queue, whole when this ends; the
    // answer is what it holds, so that the caller can check it against what
    // the record declares.
    Task<CloudKitDownload> download(QUrl address, QString filePath, qint64 maxBytes);

    // Where the files of downloads are opened, written and removed, in
    // order, off the interface thread; the backend queues its other file
    // work here too.
    SerialQueue& fileQueue() { return *m_files; }

    // `text` with every token this client holds blotted out.
    QString withoutTokens(QString text) const;

    // Every byte of every body received since this client was made, kept
    // or not (an answer cut at its bound, a refused download included).
    qint64 receivedBytes() const { return m_receivedBytes; }
    // Whether `error` is that of an answer cut off at its bound.
    static bool isTooLargeAnswer(const CloudError& error);

private:
    QUrl addressOf(const QString& path, bool withSignIn) const;
    QNetworkRequest request(const QUrl& address) const;
    CloudError scrubbed(const CloudError& error) const;

    QNetworkAccessManager m_manager;
    QString m_container;
    QString m_environment;
    QString m_apiToken;
    std::optional<QString> m_webAuthToken;
    QUrl m_base;
    std::function<bool()> m_reachable;
    QList<QSslCertificate> m_extraAuthorities;
    int m_timeoutMs = 60'000;
    int m_deadlineMs = 10 * 60'000;
    qint64 m_receivedBytes = 0;
    std::unique_ptr<SerialQueue> m_files;
};

} // namespace qvl
