#include "platform/cloud/cloudkit_web/cloudkit_web_client.h"

#include "platform/async/background.h"
#include "platform/async/files_queue.h"
#include "platform/cloud/cloudkit_web/cloudkit_web_answers.h"
#include "platform/serial_queue.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrlQuery>

#include <atomic>
#include <memory>

namespace qvl {

namespace cloudkit_web_client {

// Types kept in coroutine frames have names outside an anonymous namespace.

// A reply that is aborted, without telling anyone, when the task waiting for
// it is gone.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (!reply)
            return;
        reply->disconnect();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// `co_await` on a reply resumes the task, through its scheduler, once the
// reply has finished.
class ReplyFinished {
public:
    explicit ReplyFinished(QNetworkReply* reply) : m_reply(reply) {}
    ~ReplyFinished() { *m_alive = false; }
    ReplyFinished(const ReplyFinished&) = delete;
    ReplyFinished& operator=(const ReplyFinished&) = delete;

    bool await_ready() const noexcept { return m_reply->isFinished(); }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> h)
    {
        auto state = async_detail::stateOf(h);
        auto alive = m_alive;
        QObject::connect(
            m_reply, &QNetworkReply::finished, m_reply,
            [state, h, alive] { async_detail::resumeLater(state, h, alive); }, Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* m_reply;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// A downloaded file, opened, written in the order its parts came, closed
// and removed on the client's file queue: a slow disk never holds the
// interface thread. `file` is touched on that queue only.
struct QueuedFile {
    QString path;
    std::unique_ptr<QFile> file;
    // Of the bytes written, as they are written.
    QCryptographicHash hash{QCryptographicHash::Sha256};
    // Bytes handed to the queue and not written yet.
    std::atomic<qint64> queued{0};
    std::atomic<bool> failed{false};
};

// How much of a download may wait for the disk: past it, what arrives stays
// in the reply's bounded buffer, and the server is held back with it.
constexpr qint64 fileBacklogBytes = 4 * 1024 * 1024;

// What arrives of a reply, kept within a bound as it comes: into memory, or
// into a file through the file queue.
struct Received {
    qint64 limit = 0;
    qint64 total = 0;
    bool tooLarge = false;
    bool writeFailed = false;
    bool pastDeadline = false;
    QByteArray body;
    std::shared_ptr<QueuedFile> file;
    SerialQueue* queue = nullptr;
    // Drains again while the file's backlog holds what arrives back.
    QTimer* retry = nullptr;

    // A body announced as larger than the bound is refused before any of
    // it is read.
    void checkDeclaredLength(QNetworkReply* reply)
    {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > limit && !tooLarge) {
            tooLarge = true;
            reply->abort();
        }
    }

    // `all`: the reply has finished, and what it still holds is read
    // whatever the backlog.
    void drain(QNetworkReply* reply, bool all = false)
    {
        if (tooLarge || writeFailed || pastDeadline)
            return;
        if (file && file->failed) {
            writeFailed = true;
            reply->abort();
            return;
        }
        if (file && !all && file->queued.load() > fileBacklogBytes) {
            if (retry && !retry->isActive())
                retry->start();
            return;
        }
        if (retry)
            retry->stop();
        // No more than one byte past the bound: Qt's network thread may
        // have taken in far more than its buffer's bound when this thread
        // was held up, and a copy of all of it would double that.
        const QByteArray chunk = reply->read(std::max<qint64>(0, limit - total) + 1);
        total += chunk.size();
        if (total > limit) {
            tooLarge = true;
            reply->abort();
            return;
        }
        if (file) {
            if (chunk.isEmpty())
                return;
            file->queued += chunk.size();
            queue->async([file = file, chunk] {
                if (!file->failed && (!file->file || file->file->write(chunk) != chunk.size()))
                    file->failed = true;
                else if (!file->failed)
                    file->hash.addData(chunk);
                file->queued -= chunk.size();
            });
        } else {
            body.append(chunk);
        }
    }
};

namespace {

CloudError networkError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("This computer isn't connected to the internet."));
    case QNetworkReply::HostNotFoundError:
        return CloudError(CloudErrorCode::networkFailure, QStringLiteral("The iCloud server could not be found."));
    case QNetworkReply::ConnectionRefusedError:
        return CloudError(CloudErrorCode::networkFailure, QStringLiteral("The iCloud server refused the connection."));
    // The server was reached and did not answer: the service being slow,
    // not this computer being offline (its other calls may well work).
    // Waited for and tried again like a server that asks to wait.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return CloudError(CloudErrorCode::serviceUnavailable, QStringLiteral("The iCloud server did not answer in time."));
    case QNetworkReply::RemoteHostClosedError:
        return CloudError(CloudErrorCode::networkFailure, QStringLiteral("The connection to the iCloud server was dropped."));
    case QNetworkReply::SslHandshakeFailedError:
        return CloudError(CloudErrorCode::networkFailure,
                          QStringLiteral("The secure connection to the iCloud server could not be checked, so nothing "
                                         "was sent."));
    default:
        return CloudError(CloudErrorCode::networkFailure,
                          QStringLiteral("The connection to the iCloud server failed (network error %1).").arg(int(error)));
    }
}

bool isLoopback(const QUrl& url)
{
    const QHostAddress host(url.host());
    return host == QHostAddress(QHostAddress::LocalHost) || host == QHostAddress(QHostAddress::LocalHostIPv6);
}

// How an answer cut at its bound begins its text; `isTooLargeAnswer` knows
// it by that.
constexpr char tooLargePrefix[] = "The iCloud service sent an unreadable answer: it is larger than ";

// What Qt's network thread may hold of a body before this thread has taken
// it: without a bound, a server sending faster than this thread reads piles
// the whole body up in memory before the size check ever sees it.
constexpr qint64 replyBufferBytes = 256 * 1024;

// Runs one request to its end: the answer with any status, or the error of
// a request that got none. `received` collects the body within its bound;
// the request is given up after `deadlineMs` whether or not data moves.
Task<CloudKitWebAnswer> transfer(QNetworkAccessManager* manager, QNetworkRequest request, QByteArray method,
                                 QByteArray body, std::shared_ptr<Received> received, int deadlineMs)
{
    ReplyPtr reply(method == "GET" ? manager->get(request) : manager->post(request, body));
    QNetworkReply* raw = reply.get();
    raw->setReadBufferSize(replyBufferBytes);
    // Qt passes the size on to its network thread only once the request has
    // started, which happens on the next turn of the event loop: set before
    // that, it is lost and nothing holds the network thread back.
    QTimer::singleShot(0, raw, [raw] { raw->setReadBufferSize(replyBufferBytes); });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, received] { received->checkDeclaredLength(raw); });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, received] { received->drain(raw); });
    if (received->file) {
        received->retry = new QTimer(raw);
        received->retry->setInterval(2);
        QObject::connect(received->retry, &QTimer::timeout, raw, [raw, received] { received->drain(raw); });
    }
    auto* deadline = new QTimer(raw);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, raw, [raw, received] {
        received->pastDeadline = true;
        raw->abort();
    });
    deadline->start(deadlineMs);
    {
        ReplyFinished finished(raw);
        co_await finished;
    }
    deadline->stop();
    received->drain(raw, true);
    received->retry = nullptr;
    if (received->pastDeadline)
        throw CloudError(CloudErrorCode::serviceUnavailable, QStringLiteral("The iCloud server did not answer in time."));
    if (received->tooLarge)
        throw CloudError(CloudErrorCode::internalError,
                         QLatin1String(tooLargePrefix) + QStringLiteral("%1 MB.").arg(received->limit / (1024 * 1024)));
    if (received->writeFailed)
        throw CloudError(CloudErrorCode::internalError, QStringLiteral("A downloaded file could not be written."));
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() <= 0)
        throw networkError(raw->error());
    CloudKitWebAnswer answer;
    answer.status = status.toInt();
    answer.body = std::move(received->body);
    answer.retryAfter = raw->rawHeader("Retry-After");
    co_return answer;
}

} // namespace
} // namespace cloudkit_web_client

CloudKitWebClient::CloudKitWebClient(QString containerIdentifier, QString environment, QString apiToken,
                                     QObject* parent)
    : QObject(parent), m_container(std::move(containerIdentifier)), m_environment(std::move(environment)),
      m_apiToken(std::move(apiToken)), m_base(defaultBaseAddress()),
      m_files(std::make_unique<SerialQueue>(QStringLiteral("iCloud files")))
{
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

CloudKitWebClient::~CloudKitWebClient() = default;

QUrl CloudKitWebClient::defaultBaseAddress()
{
    return QUrl(QStringLiteral("https://api.apple-cloudkit.com/database/1/"));
}

bool CloudKitWebClient::isAllowedAddress(const QUrl& url, bool loopbackHttp)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return loopbackHttp && url.scheme() == QLatin1String("http") && cloudkit_web_client::isLoopback(url);
}

bool CloudKitWebClient::setBaseAddress(const QUrl& base)
{
    if (!isAllowedAddress(base, true))
        return false;
    m_base = base;
    if (!m_base.path().endsWith(QLatin1Char('/')))
        m_base.setPath(m_base.path() + QLatin1Char('/'));
    // A local test server is reached directly, whatever proxy is set.
    if (cloudkit_web_client::isLoopback(m_base))
        m_manager.setProxy(QNetworkProxy::NoProxy);
    return true;
}

bool CloudKitWebClient::isAllowedServiceAddress(const QUrl& url) const
{
    const bool localServer = m_base.scheme() == QLatin1String("http") && cloudkit_web_client::isLoopback(m_base);
    return isAllowedAddress(url, localServer);
}

QUrl CloudKitWebClient::addressOf(const QString& path, bool withSignIn) const
{
    QUrl url = m_base;
    const QString environment =
        m_environment == QLatin1String("Development") ? QStringLiteral("development") : QStringLiteral("production");
    url.setPath(m_base.path() + QString::fromLatin1(QUrl::toPercentEncoding(m_container)) + QLatin1Char('/')
                    + environment + QLatin1Char('/') + path,
                QUrl::StrictMode);
    // Tokens may hold "+", "/" and "=": encoded here so that no server reads
    // a "+" as a space.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ckAPIToken"), QString::fromLatin1(QUrl::toPercentEncoding(m_apiToken)));
    if (m_webAuthToken && withSignIn)
        query.addQueryItem(QStringLiteral("ckWebAuthToken"), QString::fromLatin1(QUrl::toPercentEncoding(*m_webAuthToken)));
    url.setQuery(query);
    return url;
}

QNetworkRequest CloudKitWebClient::request(const QUrl& address) const
{
    QNetworkRequest made(address);
    if (!m_extraAuthorities.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.addCaCertificates(m_extraAuthorities);
        made.setSslConfiguration(tls);
    }
    return made;
}

QString CloudKitWebClient::withoutTokens(QString text) const
{
    const QString blot = QStringLiteral("\u2022\u2022\u2022");
    for (const QString& token : {m_apiToken, m_webAuthToken.value_or(QString())}) {
        if (token.size() >= 4) {
            text.replace(token, blot);
            text.replace(QString::fromLatin1(QUrl::toPercentEncoding(token)), blot);
        }
    }
    return text;
}

CloudError CloudKitWebClient::scrubbed(const CloudError& error) const
{
    CloudError clean(error.code(), withoutTokens(error.description()));
    clean.setRetryAfter(error.retryAfter());
    clean.setServerRecord(error.serverRecord());
    return clean;
}

Task<CloudKitWebAnswer> CloudKitWebClient::send(QByteArray method, QString path, QByteArray body, bool withSignIn)
{
    if (m_reachable && !m_reachable())
        throw CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("This computer isn't connected to the internet."));
    QNetworkRequest request = this->request(addressOf(path, withSignIn));
    request.setTransferTimeout(m_timeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (method != "GET")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    auto received = std::make_shared<cloudkit_web_client::Received>();
    received->limit = cloudKitAnswerMaxBytes;
    std::optional<CloudError> failure;
    CloudKitWebAnswer answer;
    try {
        answer = co_await cloudkit_web_client::transfer(&m_manager, request, method, body, received, m_deadlineMs);
    } catch (const CloudError& e) {
        failure = scrubbed(e);
    }
    m_receivedBytes += received->total;
    if (failure)
        throw *failure;
    co_return answer;
}

bool CloudKitWebClient::isTooLargeAnswer(const CloudError& error)
{
    return error.code() == CloudErrorCode::internalError
        && error.description().startsWith(QLatin1String(cloudkit_web_client::tooLargePrefix));
}

Task<QJsonObject> CloudKitWebClient::call(QByteArray method, QString path, QJsonObject body)
{
    const QByteArray bytes = method == "GET" ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    CloudKitWebAnswer answer = co_await send(method, path, bytes);
    // The service answers 421 now and then to a sign-in it still takes: one
    // such answer is asked again before it counts as a refusal.
    if (answer.status == 421 && m_webAuthToken)
        answer = co_await send(method, path, bytes);
    try {
        if (answer.status != 200)
            throw cloudKitRequestError(answer.status, answer.body, answer.retryAfter);
    } catch (const CloudError& e) {
        throw scrubbed(e);
    }
    // Up to 16 MB of JSON, much of it base64: read on a worker, so that the
    // window goes on answering meanwhile.
    std::optional<CloudError> failure;
    QJsonObject read;
    auto reading = [body = std::move(answer.body)] { return readCloudKitAnswer(body); };
    try {
        read = co_await runInBackground(std::move(reading));
    } catch (const CloudError& e) {
        failure = scrubbed(e);
    }
    if (failure)
        throw *failure;
    co_return read;
}

Task<QJsonObject> CloudKitWebClient::upload(QUrl address, QByteArray bytes)
{
    if (!isAllowedServiceAddress(address))
        throw CloudError(CloudErrorCode::internalError,
                         QStringLiteral("The iCloud service named an upload address that is not secure."));
    if (m_reachable && !m_reachable())
        throw CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("This computer isn't connected to the internet."));
    QNetworkRequest request = this->request(address);
    request.setTransferTimeout(m_timeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    auto received = std::make_shared<cloudkit_web_client::Received>();
    received->limit = cloudKitAnswerMaxBytes;
    try {
        const CloudKitWebAnswer answer = co_await cloudkit_web_client::transfer(
            &m_manager, request, QByteArrayLiteral("POST"), bytes, received, m_deadlineMs);
        m_receivedBytes += received->total;
        if (answer.status != 200)
            throw cloudKitRequestError(answer.status == 404 ? 400 : answer.status, answer.body, answer.retryAfter);
        // Up to 16 MB of JSON: read on a worker, as every answer is.
        auto reading = [body = answer.body] { return readCloudKitAnswer(body); };
        co_return co_await runInBackground(std::move(reading));
    } catch (const CloudError& e) {
        throw scrubbed(e);
    }
}

Task<CloudKitDownload> CloudKitWebClient::download(QUrl address, QString filePath, qint64 maxBytes)
{
    if (!isAllowedServiceAddress(address))
        throw CloudError(CloudErrorCode::internalError,
                         QStringLiteral("The iCloud service named a download address that is not secure."));
    if (m_reachable && !m_reachable())
        throw CloudError(CloudErrorCode::networkUnavailable, QStringLiteral("This computer isn't connected to the internet."));
    auto received = std::make_shared<cloudkit_web_client::Received>();
    received->limit = maxBytes;
    received->queue = m_files.get();
    received->file = std::make_shared<cloudkit_web_client::QueuedFile>();
    received->file->path = filePath;
    // Opened on the file queue, like every write after it; a file that
    // cannot be made stops the download at its first part.
    m_files->async([file = received->file] {
        file->file = std::make_unique<QFile>(file->path);
        if (!file->file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            file->file.reset();
            file->failed = true;
        }
    });
    QNetworkRequest request = this->request(address);
    request.setTransferTimeout(m_timeoutMs);
    // Asset addresses may send the client on, but never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::optional<CloudError> failure;
    try {
        const CloudKitWebAnswer answer =
            co_await cloudkit_web_client::transfer(&m_manager, request, QByteArrayLiteral("GET"), {}, received, m_deadlineMs);
        if (answer.status != 200)
            failure = cloudKitRequestError(answer.status == 404 ? 400 : answer.status, {}, answer.retryAfter);
    } catch (const CloudError& e) {
        failure = e;
    }
    // Counted whether or not the file is kept: a refused asset cost its
    // bytes all the same.
    m_receivedBytes += received->total;
    // Whole once the queue has written it; a failed one leaves no file.
    m_files->async([file = received->file, keep = !failure] {
        if (!file->file)
            return;
        file->file->close();
        if (!keep || file->failed || file->file->error() != QFileDevice::NoError) {
            file->failed = true;
            file->file->remove();
        }
        file->file.reset();
    });
    co_await idle(*m_files);
    if (!failure && received->file->failed)
        failure = CloudError(CloudErrorCode::internalError, QStringLiteral("A downloaded file could not be written."));
    if (failure)
        throw scrubbed(*failure);
    // The queue is idle: nothing writes to the hash any more.
    co_return CloudKitDownload{received->total, received->file->hash.result()};
}

} // namespace qvl
